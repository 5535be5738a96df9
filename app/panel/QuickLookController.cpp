#include "app/panel/QuickLookController.h"

#include "app/common/QmlViews.h"
#include "app/panel/PreviewContent.h"
#include "app/panel/PreviewFile.h"
#include "app/panel/PreviewRenderer.h"
#include "app/preferences/ThemeController.h"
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

namespace {

Q_LOGGING_CATEGORY(lcPreview, "brimwell.preview")

// The name of the app the desktop opens `mimeType` with, or failing that one of the types it
// is a kind of (a C source file opens in the text editor).
std::optional<QString> desktopAppName(const QString& mimeType) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    const QStringList types =
        type.isValid() ? QStringList{type.name()} + type.allAncestors() : QStringList{mimeType};
    for (const QString& candidate : types) {
        const std::optional<QString> id = MimeApps::defaultApp(candidate);
        if (!id) {
            continue;
        }
        const QString appId = id->chopped(QStringLiteral(".desktop").size());
        if (const std::optional<DesktopEntries::Entry> entry =
                DesktopEntries().entryForApp(appId)) {
            return entry->name;
        }
    }
    return std::nullopt;
}

}  // namespace

QuickLookController::QuickLookController(QQmlEngine& engine, ThemeController& theme,
                                         QObject* parent)
    : QuickLookController(engine, theme, Desktop(), parent) {}

QuickLookController::QuickLookController(QQmlEngine& engine, ThemeController& theme,
                                         Desktop desktop, QObject* parent)
    : QObject(parent),
      engine_(engine),
      theme_(theme),
      desktop_(std::move(desktop)),
      picture_(std::make_shared<PreviewImageProvider::Picture>()) {
    if (!desktop_.openUrl) {
        desktop_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
    if (!desktop_.appName) {
        desktop_.appName = desktopAppName;
    }
    if (!desktop_.icons) {
        ownIcons_ = IconTheme::fromApplication();
        desktop_.icons = ownIcons_.get();
    }
    engine_.addImageProvider(PreviewImageProvider::providerId, new PreviewImageProvider(picture_));
}

QuickLookController::~QuickLookController() {
    // The window's own teardown sends events; they must not reach a filter being destroyed.
    if (window_) {
        window_->removeEventFilter(this);
    }
    delete window_.data();
}

void QuickLookController::toggle(const ClipItem& item, const QList<ContentBlob>& blobs) {
    if (visible_) {
        close();
        return;
    }
    if (!load(item, blobs) || !ensureWindow()) {
        return;
    }
    emit contentChanged();
    window_->resize(windowSize());
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void QuickLookController::close() {
    if (window_) {
        window_->hide();
    }
}

bool QuickLookController::isVisible() const {
    return visible_;
}

bool QuickLookController::load(const ClipItem& item, const QList<ContentBlob>& blobs) {
    PreviewRenderer::Style style;
    style.devicePixelRatio = devicePixelRatio();
    style.pictureBounds = (maxWindowSize * style.devicePixelRatio);
    std::optional<PreviewPage> page;
    bool document = false;
    std::optional<QUrl> file;
    QByteArray data;
    QString name;
    if (item.kind == ClipKind::file) {
        file = PreviewContent::firstFile(item, blobs);
        if (file) {
            page = PreviewRenderer::renderFile(*file, *desktop_.icons, style);
        }
    } else {
        for (const PreviewRepresentation& candidate : PreviewContent::candidates(blobs)) {
            page = PreviewRenderer::render(candidate, style);
            if (page) {
                document = candidate.format == PreviewRepresentation::Format::html ||
                           candidate.format == PreviewRepresentation::Format::pdf;
                data = candidate.data;
                name = PreviewContent::fileName(item, candidate.extension);
                break;
            }
        }
    }
    if (!page) {
        return false;
    }
    title_ = item.title;
    page_ = std::move(*page);
    isDocument_ = document;
    file_ = file;
    fileData_ = data;
    previewFileName_ = name;
    picture_->set(page_.image);
    ++pictureGeneration_;
    const std::optional<QString> app = desktop_.appName(page_.mimeType);
    openLabel_ = app ? tr("Open in %1").arg(*app) : tr("Open");
    return true;
}

bool QuickLookController::ensureWindow() {
    if (window_) {
        return true;
    }
    QQmlComponent component(&engine_, qmlViewUrl(QStringLiteral("PreviewWindow.qml")));
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject*>(this))},
         {QStringLiteral("theme"), QVariant::fromValue(static_cast<QObject*>(&theme_))}});
    window_ = qobject_cast<QQuickWindow*>(object);
    if (!window_) {
        qCWarning(lcPreview) << "preview window not created:" << component.errorString();
        delete object;
        return false;
    }
    window_->installEventFilter(this);
    connect(window_, &QWindow::visibleChanged, this, &QuickLookController::setVisible);
    return true;
}

void QuickLookController::setVisible(bool visible) {
    if (visible_ == visible) {
        return;
    }
    visible_ = visible;
    emit visibleChanged(visible);
}

bool QuickLookController::eventFilter(QObject* watched, QEvent* event) {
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
    std::optional<QUrl> url = file_;
    if (!url) {
        const Result<QString> folder = desktop_.previewFolder.isEmpty()
                                           ? PreviewFile::folder()
                                           : Result<QString>(desktop_.previewFolder);
        const Result<QString> written =
            folder ? PreviewFile::write(*folder, previewFileName_, fileData_) : folder;
        if (!written) {
            qCWarning(lcPreview) << "preview file not written:" << written.error().message;
            return;
        }
        url = QUrl::fromLocalFile(*written);
    }
    close();
    if (!desktop_.openUrl(*url)) {
        qCWarning(lcPreview) << "the desktop did not open" << url->toDisplayString();
    }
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
            content = minWindowSize + QSize(60, 60);
            break;
    }
    if (page_.mode == PreviewPage::Mode::image && !isDocument_) {
        // A picture keeps its shape: shrunk as a whole to fit the largest window.
        const QSize limit(maxWindowSize.width(), maxWindowSize.height() - barHeight);
        const QSize picture = pictureSize().scaled(limit, Qt::KeepAspectRatio);
        content = (pictureSize().width() > limit.width() || pictureSize().height() > limit.height())
                      ? picture + QSize(0, barHeight)
                      : content;
    }
    return content.boundedTo(maxWindowSize).expandedTo(minWindowSize);
}

QSize QuickLookController::textSize() const {
    // The text view's margin on each side, as PreviewText.qml draws it.
    constexpr int margin = 12;
    // Enough of the text to fill the largest window.
    constexpr qsizetype measuredChars = 4096;
    const QRect bounds(0, 0, maxWindowSize.width() - 2 * margin, maxWindowSize.height());
    const QRect used = QFontMetrics(QGuiApplication::font())
                           .boundingRect(bounds, Qt::TextWordWrap, page_.text.left(measuredChars));
    return used.size() + QSize(2 * margin, 2 * margin);
}

qreal QuickLookController::devicePixelRatio() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::max<qreal>(1, screen->devicePixelRatio()) : 1;
}
