#pragma once

#include "app/panel/PreviewImageProvider.h"
#include "app/panel/PreviewPage.h"
#include "core/ClipItem.h"
#include "core/ContentBlob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class IconTheme;
class QQmlEngine;
class ThemeController;

// The preview of one clip in the app's own window, drawn from the clip's representations in
// memory: an image (PNG, JPEG, HEIC, TIFF), the first page of a PDF, RTF's text, HTML laid
// out without fetching anything it refers to, or plain text, in that order of preference
// (a representation that does not draw gives way to the next); a file clip shows its first
// file. Space or Escape in the preview closes it. A file is written only when the user opens
// the clip in another app: into the private preview folder (user-only), named
// "clip-<id>.<extension>"; a file clip opens the file itself. Main thread; the collaborators
// must outlive it.
class QuickLookController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    // "image" (pictureSource at pictureSize; scrolled when isDocument, else fitted), "text"
    // or "file" (pictureSource is its icon).
    Q_PROPERTY(QString mode READ mode NOTIFY contentChanged)
    Q_PROPERTY(QString pictureSource READ pictureSource NOTIFY contentChanged)
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY contentChanged)
    Q_PROPERTY(bool isDocument READ isDocument NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY contentChanged)
    Q_PROPERTY(QString fileDetail READ fileDetail NOTIFY contentChanged)
    // "Open in <app>", or "Open" when the desktop names no app for the type.
    Q_PROPERTY(QString openLabel READ openLabel NOTIFY contentChanged)
    // The window's size for the content shown.
    Q_PROPERTY(QSize windowSize READ windowSize NOTIFY contentChanged)

public:
    // The largest and smallest preview window, and the height of its button bar.
    static constexpr QSize maxWindowSize{640, 480};
    static constexpr QSize minWindowSize{360, 240};
    static constexpr int barHeight = 48;

    // What the controller asks of the desktop; an empty member takes the real desktop.
    struct Desktop {
        // Hands a file to the desktop's app for it (QDesktopServices::openUrl).
        std::function<bool(const QUrl& url)> openUrl;
        // The name of the app that opens `mimeType` (mimeapps.list and desktop entries).
        std::function<std::optional<QString>(const QString& mimeType)> appName;
        // Where preview files go (PreviewFile::folder()).
        QString previewFolder;
        // The icon theme of file icons (the application's).
        IconTheme* icons = nullptr;
    };

    QuickLookController(QQmlEngine& engine, ThemeController& theme, QObject* parent = nullptr);
    QuickLookController(QQmlEngine& engine, ThemeController& theme, Desktop desktop,
                        QObject* parent = nullptr);
    ~QuickLookController() override;

    // Closes the open preview; otherwise shows `item` from `blobs` (its representations as
    // loaded by the caller; empty when loading failed), in front of every window and with
    // the keyboard. A clip with nothing previewable opens nothing.
    void toggle(const ClipItem& item, const QList<ContentBlob>& blobs);
    // Closes the preview; nothing when it is closed.
    Q_INVOKABLE void close();
    bool isVisible() const;

    // Hands what the preview shows to the desktop's app for its type and closes the preview:
    // a file clip's file itself, otherwise the shown representation written to the preview
    // folder. Nothing is opened when the file cannot be written.
    Q_INVOKABLE void openInDefaultApp();

    // The preview's window; null until the first preview.
    QQuickWindow* window() const { return window_; }

    QString title() const { return title_; }
    QString mode() const;
    QString pictureSource() const;
    QSize pictureSize() const;
    bool isDocument() const { return isDocument_; }
    QString text() const { return page_.text; }
    QString fileName() const { return page_.fileName; }
    QString fileDetail() const { return page_.fileDetail; }
    QString openLabel() const { return openLabel_; }
    QSize windowSize() const;

signals:
    void visibleChanged(bool visible);
    void contentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the page from the clip; false when nothing is previewable.
    bool load(const ClipItem& item, const QList<ContentBlob>& blobs);
    bool ensureWindow();
    void setVisible(bool visible);
    qreal devicePixelRatio() const;
    // The room the text needs in the largest window, margins included.
    QSize textSize() const;

    QQmlEngine& engine_;
    ThemeController& theme_;
    Desktop desktop_;
    std::unique_ptr<IconTheme> ownIcons_;
    std::shared_ptr<PreviewImageProvider::Picture> picture_;
    QPointer<QQuickWindow> window_;
    bool visible_ = false;

    QString title_;
    PreviewPage page_;
    bool isDocument_ = false;
    QString openLabel_;
    int pictureGeneration_ = 0;
    // What "Open in" opens: the file of a file clip, else the bytes written as fileName_.
    std::optional<QUrl> file_;
    QByteArray fileData_;
    QString previewFileName_;
};
