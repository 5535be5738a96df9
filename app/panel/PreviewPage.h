#pragma once

#include <QImage>
#include <QString>

// What the preview window shows for one clip, ready to draw.
struct PreviewPage {
    enum class Mode { image, text, file };

    Mode mode = Mode::text;
    // image: the picture (decoded image, PDF page or drawn document); file: the file's icon.
    QImage image;
    // text: the text shown.
    QString text;
    // file: the file's name and its size as people read it (empty when unknown).
    QString fileName;
    QString fileDetail;
    // The MIME type of what "Open in" hands to the desktop.
    QString mimeType;
};
