#pragma once

#include <QByteArray>
#include <QString>

// One representation of a clip that the preview can show: its bytes, how they are drawn,
// and the extension of the file they are written to when the clip is opened in another app.
struct PreviewRepresentation {
    enum class Format { image, pdf, rtf, html, plainText };

    Format format = Format::plainText;
    QString type;       // the type identifier, e.g. "public.png"
    QString extension;  // "png", "jpg", "heic", "tiff", "pdf", "rtf", "html" or "txt"
    QByteArray data;    // never empty

    bool operator==(const PreviewRepresentation&) const = default;
};
