/*
 * Shows the quick-look window for one clip. toggle starts a drawing: prepare runs later on
 * drawQueue_, and its result comes back to drawn through the application's event loop, while a
 * single-shot timer races it. drawingNumber_, mirrored in the atomic newestDrawing_, marks the
 * current drawing, so late or cancelled results are dropped, and endDrawing lets exactly one of
 * drawn and the timer present. present stores the page, puts its image into the Picture shared
 * with PreviewImageProvider and sizes the window. openInDefaultApp writes a preview file when
 * needed, and writtenFiles_ keeps those names per clip so they are deleted once the store no
 * longer has the clip.
 */
#include "app/panel/QuickLookController.h"

#include "app/common/QmlViews.h"
#include "app/common/SignalHub.h"
#include "app/panel/PreviewContent.h"
#include "app/panel/PreviewFile.h"
#include "app/panel/PreviewRenderer.h"
#include "app/preferences/ThemeController.h"
#include "core/HistoryStore.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"
#include "platform/xdg/MimeApps.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcPreview, "brimwell.preview")

// The name of the app the desktop opens `mimeType` with, or failing that one of the types it
// is a kind of (a C source file opens in the text editor).
std::optional<QString> desktopAppName(const QString& mimeType) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    // The type's own name comes first and then its ancestors; an unknown name is tried as it
    // stands.
    const QStringList types =
        type.isValid() ? QStringList{type.name()} + type.allAncestors() : QStringList{mimeType};
    for (const QString& candidate : types) {
        const std::optional<QString> id = MimeApps::defaultApp(candidate);
        if (!id) {
            continue;
        }
        // DesktopEntries is looked up by the id without its ".desktop" ending.
        const QString appId = id->chopped(QStringLiteral(".desktop").size());
        if (const std::optional<DesktopEntries::Entry> entry =
                DesktopEntries().entryForApp(appId)) {
            return entry->name;
        }
    }
    return std::nullopt;
}

}  // namespace

// Delegates with a default Desktop, whose empty hooks the other constructor fills in.
QuickLookController::QuickLookController(QQmlEngine& engine, ThemeController& theme,
                                         HistoryStore& store, QObject* parent)
    : QuickLookController(engine, theme, store, Desktop(), parent) {}

QuickLookController::QuickLookController(QQmlEngine& engine, ThemeController& theme,
                                         HistoryStore& store, Desktop desktop, QObject* parent)
    : QObject(parent),
      engine_(engine),
      theme_(theme),
      store_(store),
      desktop_(std::move(desktop)),
      picture_(std::make_shared<PreviewImageProvider::Picture>()),
      newestDrawing_(std::make_shared<std::atomic<int>>(0)),
      drawQueue_(QStringLiteral("preview")) {
    // Each hook left empty gets the real desktop behaviour; a supplied hook is kept as it is.
    if (!desktop_.openUrl) {
        desktop_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
    if (!desktop_.appName) {
        desktop_.appName = desktopAppName;
    }
    if (!desktop_.icons) {
        // ownIcons_ owns a theme created here, so the raw pointer in desktop_.icons stays valid as
        // long as the controller does.
        ownIcons_ = IconTheme::fromApplication();
        desktop_.icons = ownIcons_.get();
    }
    // The engine takes the provider, and picture_ is shared so it stays valid whichever of the two
    // is destroyed first.
    engine_.addImageProvider(PreviewImageProvider::providerId, new PreviewImageProvider(picture_));
    // Files of an earlier run belong to clips this run may no longer have.
    const Result<QString> folder = previewFolder();
    // When the folder cannot be found, `cleared` stays a success, so nothing is cleared and
    // nothing is logged.
    const Result<void> cleared = folder ? PreviewFile::clear(*folder) : Result<void>();
    if (!cleared) {
        qCWarning(lcPreview) << "preview files not removed:" << cleared.error().message;
    }
    // Each change to the history may have deleted clips whose preview files are still on disk.
    connect(&SignalHub::instance(), &SignalHub::historyDidChange, this,
            &QuickLookController::removeFilesOfDeletedClips);
}

QuickLookController::~QuickLookController() {
    // Drawings still queued are skipped; the queue waits for the one under way.
    newestDrawing_->store(++drawingNumber_);
    // The window's own teardown sends events; they must not reach a filter being destroyed.
    if (window_) {
        window_->removeEventFilter(this);
    }
    // QPointer gives null if the window is already gone, and deleting null does nothing.
    delete window_.data();
}

void QuickLookController::toggle(const ClipItem& item, const QList<ContentBlob>& blobs) {
    // A toggle while drawing counts as a close and cancels the drawing.
    if (visible_ || drawing_) {
        close();
        return;
    }
    startDrawing(item, blobs);
}

void QuickLookController::close() {
    if (drawing_) {
        drawing_ = false;
        // With drawing_ false and the number moved on, endDrawing refuses both the late result and
        // the timer.
        newestDrawing_->store(++drawingNumber_);
    }
    if (window_) {
        window_->hide();
    }
}

bool QuickLookController::isVisible() const {
    return visible_;
}

void QuickLookController::startDrawing(const ClipItem& item, const QList<ContentBlob>& blobs) {
    PreviewRenderer::Style style;
    style.devicePixelRatio = devicePixelRatio();
    // The bounds are in device pixels: for example, a largest window of 1000 by 700 at ratio 2
    // gives 2000 by 1400.
    style.pictureBounds = (maxWindowSize * style.devicePixelRatio);
    const int drawing = ++drawingNumber_;
    newestDrawing_->store(drawing);
    drawing_ = true;
    drawingItem_ = item;
    deadline_.setRemainingTime(desktop_.drawDeadline);
    drawingBlobs_ = blobs;
    // The task gets copies of the item, blobs and style, plus the icon pointer. It holds
    // newestDrawing_ through a shared_ptr so the counter outlives the controller, and `self` is a
    // QPointer that becomes null if the controller is destroyed.
    drawQueue_.async([self = QPointer(this), newest = newestDrawing_, drawing, item, blobs, style,
                      icons = desktop_.icons] {
        // Skips the work when a newer drawing or a close came first while this task waited in the
        // queue.
        if (newest->load() != drawing) {
            return;
        }
        std::optional<Prepared> prepared = prepare(item, blobs, style, *icons);
        // The result is posted to the application object's thread. `self` is checked there, since
        // the controller may have been destroyed meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, drawing, prepared = std::move(prepared)]() mutable {
                if (self) {
                    self->drawn(drawing, std::move(prepared));
                }
            },
            Qt::QueuedConnection);
    });
    // Whichever of this timer and drawn reaches endDrawing first handles the drawing; the other
    // finds drawing_ false and returns.
    QTimer::singleShot(desktop_.drawDeadline, this, [this, drawing] {
        if (endDrawing(drawing)) {
            qCWarning(lcPreview) << "the preview is drawn too slowly; shown as text";
            // The text fallback uses the item and blobs kept by startDrawing, and exchange frees
            // the blobs.
            present(prepareText(drawingItem_, std::exchange(drawingBlobs_, {})));
        }
    });
}

bool QuickLookController::endDrawing(int drawing) {
    // Only the current, still-running drawing ends here, and it ends at most once.
    if (!drawing_ || drawing != drawingNumber_) {
        return false;
    }
    drawing_ = false;
    return true;
}

void QuickLookController::drawn(int drawing, std::optional<Prepared> prepared) {
    if (!endDrawing(drawing)) {
        return;
    }
    // A result that comes after the deadline but before the timer has run is still shown as text.
    if (deadline_.hasExpired()) {
        qCWarning(lcPreview) << "the preview was drawn too slowly; shown as text";
        present(prepareText(drawingItem_, std::exchange(drawingBlobs_, {})));
        return;
    }
    drawingBlobs_.clear();
    present(std::move(prepared));
}

std::optional<QuickLookController::Prepared> QuickLookController::prepare(
    const ClipItem& item, const QList<ContentBlob>& blobs, const PreviewRenderer::Style& style,
    const IconTheme& icons) {
    // File clips show their first file; a file clip without one shows nothing.
    if (item.kind == ClipKind::file) {
        const std::optional<QUrl> file = PreviewContent::firstFile(item, blobs);
        if (!file) {
            return std::nullopt;
        }
        return Prepared{.page = PreviewRenderer::renderFile(*file, icons, style),
                        .isDocument = false,
                        .file = file,
                        .data = {},
                        .previewFileName = {}};
    }
    // The first candidate that renders wins. When none do, the text fallback below takes over.
    for (const PreviewRepresentation& candidate : PreviewContent::candidates(blobs)) {
        if (std::optional<PreviewPage> page = PreviewRenderer::render(candidate, style)) {
            return Prepared{
                .page = std::move(*page),
                .isDocument = candidate.format == PreviewRepresentation::Format::html ||
                              candidate.format == PreviewRepresentation::Format::pdf,
                .file = std::nullopt,
                .data = candidate.data,
                .previewFileName = PreviewContent::fileName(item, candidate.extension),
            };
        }
    }
    return prepareText(item, blobs);
}

std::optional<QuickLookController::Prepared> QuickLookController::prepareText(
    const ClipItem& item, const QList<ContentBlob>& blobs) {
    // A file clip has no text fallback.
    if (item.kind == ClipKind::file) {
        return std::nullopt;
    }
    const QList<PreviewRepresentation> candidates = PreviewContent::candidates(blobs);
    // Plain text comes before HTML source.
    for (const PreviewRepresentation::Format format :
         {PreviewRepresentation::Format::plainText, PreviewRepresentation::Format::html}) {
        const auto found =
            std::find_if(candidates.begin(), candidates.end(),
                         [format](const PreviewRepresentation& r) { return r.format == format; });
        if (found != candidates.end()) {
            return Prepared{.page = PreviewRenderer::renderSource(*found),
                            .isDocument = false,
                            .file = std::nullopt,
                            .data = found->data,
                            .previewFileName = PreviewContent::fileName(item, found->extension)};
        }
    }
    return std::nullopt;
}

void QuickLookController::present(std::optional<Prepared> prepared) {
    // Nothing to show, or no window, leaves the window as it was.
    if (!prepared || !ensureWindow()) {
        return;
    }
    title_ = drawingItem_.title;
    clipId_ = drawingItem_.id;
    page_ = std::move(prepared->page);
    isDocument_ = prepared->isDocument;
    file_ = std::move(prepared->file);
    fileData_ = std::move(prepared->data);
    previewFileName_ = std::move(prepared->previewFileName);
    // The new generation changes pictureSource's URL, so QML asks the provider again instead of
    // reusing its cached image.
    picture_->set(page_.image);
    ++pictureGeneration_;
    const std::optional<QString> app = desktop_.appName(page_.mimeType);
    openLabel_ = app ? tr("Open in %1").arg(*app) : tr("Open");
    emit contentChanged();
    window_->resize(windowSize());
    window_->show();
    window_->raise();
    window_->requestActivate();
}

// The window is created on first use and reused from then on.
bool QuickLookController::ensureWindow() {
    if (window_) {
        return true;
    }
    QQmlComponent component(&engine_, qmlViewUrl(QStringLiteral("PreviewWindow.qml")));
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject*>(this))},
         {QStringLiteral("theme"), QVariant::fromValue(static_cast<QObject*>(&theme_))}});
    window_ = qobject_cast<QQuickWindow*>(object);
    // An object that is not a QQuickWindow is deleted, and the next present tries again.
    if (!window_) {
        qCWarning(lcPreview) << "preview window not created:" << component.errorString();
        delete object;
        return false;
    }
    window_->installEventFilter(this);
    // visible_ follows the window itself, including hides that do not come from close().
    connect(window_, &QWindow::visibleChanged, this, &QuickLookController::setVisible);
    return true;
}

void QuickLookController::setVisible(bool visible) {
    // visibleChanged is emitted only on a real change.
    if (visible_ == visible) {
        return;
    }
    visible_ = visible;
    emit visibleChanged(visible);
}

bool QuickLookController::eventFilter(QObject* watched, QEvent* event) {
    // Events of other objects always pass through.
    if (watched != window_) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Escape) {
            // A held key's repeats belong to the press that opened the preview.
            if (!key->isAutoRepeat()) {
                close();
            }
            // Repeats are consumed too, so the window's QML never sees them.
            return true;
        }
    } else if (event->type() == QEvent::Close) {
        // Closing only hides: the window is reused, and it never counts as the app's last.
        close();
        return true;
    }
    return false;
}

void QuickLookController::openInDefaultApp() {
    // A file clip opens the file itself; any other clip is first written to a preview file.
    std::optional<QUrl> url = file_;
    if (!url) {
        const Result<QString> folder = previewFolder();
        const Result<QString> written =
            folder ? PreviewFile::write(*folder, previewFileName_, fileData_) : folder;
        if (!written) {
            qCWarning(lcPreview) << "preview file not written:" << written.error().message;
            return;
        }
        // Each name is recorded once per clip so removeFilesOfDeletedClips can delete it later;
        // clips without an id are not tracked.
        if (clipId_ && !writtenFiles_.value(*clipId_).contains(previewFileName_)) {
            writtenFiles_[*clipId_].append(previewFileName_);
        }
        url = QUrl::fromLocalFile(*written);
    }
    // The preview is closed before the desktop opens the file.
    close();
    if (!desktop_.openUrl(*url)) {
        qCWarning(lcPreview) << "the desktop did not open" << url->toDisplayString();
    }
}

void QuickLookController::removeFilesOfDeletedClips() {
    // With nothing written, the store is never consulted.
    if (writtenFiles_.isEmpty()) {
        return;
    }
    const Result<QString> folder = previewFolder();
    if (!folder) {
        return;
    }
    for (auto entry = writtenFiles_.begin(); entry != writtenFiles_.end();) {
        const Result<std::optional<ClipItem>> stored = store_.item(entry.key());
        // Lookup errors and clips still stored keep their entry. Only clips the store reports as
        // absent lose their files.
        if (!stored || *stored) {
            ++entry;
            continue;
        }
        for (const QString& name : std::as_const(entry.value())) {
            if (const Result<void> removed = PreviewFile::remove(*folder, name); !removed) {
                qCWarning(lcPreview) << "preview file not removed:" << removed.error().message;
            }
        }
        // The entry is dropped even when a removal failed, and erase returns the next entry to
        // visit.
        entry = writtenFiles_.erase(entry);
    }
}

Result<QString> QuickLookController::previewFolder() const {
    // A non-empty desktop_.previewFolder overrides the runtime folder.
    return desktop_.previewFolder.isEmpty() ? PreviewFile::folder()
                                            : Result<QString>(desktop_.previewFolder);
}

QString QuickLookController::mode() const {
    switch (page_.mode) {
        case PreviewPage::Mode::image:
            return QStringLiteral("image");
        case PreviewPage::Mode::text:
            return QStringLiteral("text");
        case PreviewPage::Mode::file:
            return QStringLiteral("file");
    }
    // Reached only for a mode outside the listed cases.
    return QStringLiteral("text");
}

QString QuickLookController::pictureSource() const {
    if (page_.image.isNull()) {
        return QString();
    }
    return QStringLiteral("image://%1/%2")
        .arg(PreviewImageProvider::providerId)
        .arg(pictureGeneration_);
}

QSize QuickLookController::pictureSize() const {
    // Rendered pictures are in device pixels and are divided back to logical size: 1280 by 960 at
    // ratio 2 becomes 640 by 480. File icons are taken as they are.
    const qreal ratio = page_.mode == PreviewPage::Mode::file ? 1 : devicePixelRatio();
    return (QSizeF(page_.image.size()) / ratio).toSize();
}

QSize QuickLookController::windowSize() const {
    QSize content;
    switch (page_.mode) {
        case PreviewPage::Mode::image:
            content = pictureSize() + QSize(0, barHeight);
            break;
        case PreviewPage::Mode::text:
            content = textSize() + QSize(0, barHeight);
            break;
        case PreviewPage::Mode::file:
            // File pages get a fixed size just above the smallest window.
            content = minWindowSize + QSize(60, 60);
            break;
    }
    // A picture larger than the limit is scaled as a whole: with a limit of 1000 by 700, a 2000 by
    // 1000 picture becomes 1000 by 500 plus the bar. Documents are only cut by the bounds below.
    if (page_.mode == PreviewPage::Mode::image && !isDocument_) {
        // A picture keeps its shape: shrunk as a whole to fit the largest window.
        const QSize limit(maxWindowSize.width(), maxWindowSize.height() - barHeight);
        const QSize picture = pictureSize().scaled(limit, Qt::KeepAspectRatio);
        content = (pictureSize().width() > limit.width() || pictureSize().height() > limit.height())
                      ? picture + QSize(0, barHeight)
                      : content;
    }
    // Every mode ends within the largest window and no smaller than the smallest.
    return content.boundedTo(maxWindowSize).expandedTo(minWindowSize);
}

QSize QuickLookController::textSize() const {
    // The text view's margin on each side, as PreviewText.qml draws it.
    constexpr int margin = 12;
    // Enough of the text to fill the largest window.
    constexpr qsizetype measuredChars = 4096;
    // The wrap width leaves room for the margins on both sides.
    const QRect bounds(0, 0, maxWindowSize.width() - 2 * margin, maxWindowSize.height());
    // The height follows the wrapped text and may exceed the bounds; windowSize caps it
    // afterwards.
    const QRect used = QFontMetrics(QGuiApplication::font())
                           .boundingRect(bounds, Qt::TextWordWrap, page_.text.left(measuredChars));
    return used.size() + QSize(2 * margin, 2 * margin);
}

qreal QuickLookController::devicePixelRatio() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The ratio is never below 1, and it is 1 when there is no screen.
    return screen ? std::max<qreal>(1, screen->devicePixelRatio()) : 1;
}
