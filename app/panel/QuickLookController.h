#pragma once

#include "core/ClipItem.h"
#include "core/ContentBlob.h"

#include <QList>
#include <QObject>

class QQmlEngine;
class ThemeController;

// The preview of one clip in the app's own window, drawn from the clip's representations in
// memory: an image, a PDF where Qt can draw it, rich text, HTML or plain text, in that
// order of preference; a file clip shows its first file. Space or Escape in the preview
// closes it. A file is written only when the user opens the clip in another app: into the
// private preview folder (user-only), named "clip-<id>.<extension>". Main thread; the
// collaborators must outlive it.
class QuickLookController : public QObject {
    Q_OBJECT

public:
    QuickLookController(QQmlEngine& engine, ThemeController& theme, QObject* parent = nullptr);
    ~QuickLookController() override;

    // Closes the open preview; otherwise shows `item` from `blobs` (its representations as
    // loaded by the caller; empty when loading failed). A clip with nothing previewable
    // opens nothing.
    void toggle(const ClipItem& item, const QList<ContentBlob>& blobs);
    // Closes the preview; nothing when it is closed.
    void close();
    bool isVisible() const;

signals:
    void visibleChanged(bool visible);

private:
    QQmlEngine& engine_;
    ThemeController& theme_;
    bool visible_ = false;
};
