#pragma once

#include "app/common/SerialQueue.h"
#include "app/panel/PreviewImageProvider.h"
#include "app/panel/PreviewPage.h"
#include "app/panel/PreviewRenderer.h"
#include "core/ClipItem.h"
#include "core/ContentBlob.h"
#include "core/Error.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HistoryStore;
class IconTheme;
class QQmlEngine;
class ThemeController;

// The preview of one clip in the app's own window, drawn from the clip's representations in
// memory: an image (PNG, JPEG, HEIC, TIFF), the first page of a PDF, RTF's text, HTML laid
// out without fetching anything it refers to, or plain text, in that order of preference
// (a representation that does not draw gives way to the next); a file clip shows its first
// file. Drawing happens on a thread of its own, so the app keeps running meanwhile; the
// window opens when the page is ready. A clip whose drawing fails or outlasts the deadline
// shows as text: its plain text, else its HTML's markup. Space or Escape in the preview
// closes it. A file is written only when the user opens the clip in another app: into the
// private preview folder (user-only), named "clip-<id>.<extension>"; a file clip opens the
// file itself. Such a file goes when its clip leaves the history, and the folder's preview
// files go when the controller is made (at the app's start). Main thread; the
// collaborators must outlive it.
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
        // How long drawing a preview may take before the clip is shown as text.
        std::chrono::milliseconds drawDeadline{2000};
    };

    // `store` tells which clips are still in the history.
    QuickLookController(QQmlEngine& engine, ThemeController& theme, HistoryStore& store,
                        QObject* parent = nullptr);
    QuickLookController(QQmlEngine& engine, ThemeController& theme, HistoryStore& store,
                        Desktop desktop, QObject* parent = nullptr);
    ~QuickLookController() override;

    // Closes the open preview, or drops the one being drawn; otherwise starts drawing `item`
    // from `blobs` (its representations as loaded by the caller; empty when loading failed)
    // and returns at once. The window then shows in front of every window and with the
    // keyboard. A clip with nothing previewable opens nothing.
    void toggle(const ClipItem& item, const QList<ContentBlob>& blobs);
    // Closes the preview and drops the one being drawn; nothing when there is neither.
    Q_INVOKABLE void close();
    bool isVisible() const;
    // Whether a preview is being drawn: it shows (or, with nothing previewable, does not)
    // when this turns false.
    bool isDrawing() const { return drawing_; }

    // Removes the preview files written for clips that are no longer in the history. A file
    // whose clip cannot be looked up now stays until the next call. Runs on every history
    // change notice; callers that delete clips without one call it after deleting.
    void removeFilesOfDeletedClips();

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
    // What a preview shows and what "Open in" opens: the file of a file clip, else `data`
    // written as `previewFileName`.
    struct Prepared {
        PreviewPage page;
        bool isDocument = false;
        std::optional<QUrl> file;
        QByteArray data;
        QString previewFileName;
    };

    // The page for the clip, drawn on any thread; none when nothing is previewable.
    static std::optional<Prepared> prepare(const ClipItem& item, const QList<ContentBlob>& blobs,
                                           const PreviewRenderer::Style& style,
                                           const IconTheme& icons);
    // The clip as text without drawing: its plain text, else its HTML's markup.
    static std::optional<Prepared> prepareText(const ClipItem& item,
                                               const QList<ContentBlob>& blobs);
    void startDrawing(const ClipItem& item, const QList<ContentBlob>& blobs);
    // Whether `drawing` is the one under way, which then is over.
    bool endDrawing(int drawing);
    // The worker's page for `drawing`; the clip's text instead when it comes too late.
    void drawn(int drawing, std::optional<Prepared> prepared);
    void present(std::optional<Prepared> prepared);
    Result<QString> previewFolder() const;
    bool ensureWindow();
    void setVisible(bool visible);
    qreal devicePixelRatio() const;
    // The room the text needs in the largest window, margins included.
    QSize textSize() const;

    QQmlEngine& engine_;
    ThemeController& theme_;
    HistoryStore& store_;
    Desktop desktop_;
    std::unique_ptr<IconTheme> ownIcons_;
    std::shared_ptr<PreviewImageProvider::Picture> picture_;
    QPointer<QQuickWindow> window_;
    bool visible_ = false;

    // The drawing under way: its number (the newest drawing's, shared with the worker so
    // that drawings already dropped are skipped), its clip, when it is late, and what shows
    // if it is.
    bool drawing_ = false;
    int drawingNumber_ = 0;
    std::shared_ptr<std::atomic<int>> newestDrawing_;
    // The clip being drawn and its representations, kept to show it as text when the
    // drawing is late.
    ClipItem drawingItem_;
    QList<ContentBlob> drawingBlobs_;
    QDeadlineTimer deadline_;

    QString title_;
    std::optional<int64_t> clipId_;
    PreviewPage page_;
    bool isDocument_ = false;
    QString openLabel_;
    int pictureGeneration_ = 0;
    std::optional<QUrl> file_;
    QByteArray fileData_;
    QString previewFileName_;
    // The preview files written, by clip id.
    QHash<int64_t, QStringList> writtenFiles_;

    // Last: its destruction waits for the drawing under way, while the rest still exists.
    SerialQueue drawQueue_;
};
