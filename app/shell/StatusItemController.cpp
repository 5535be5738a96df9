/*
 * Builds the tray icon and its menu once, then forwards each menu entry and left click to the
 * callback set for it, doing nothing where none is set. The icon is redrawn through refreshIcon
 * when the pause state, the colour scheme or the tray's announced colours change: chooseIconColor
 * picks a colour, paperclipIcon tints the bundled drawing, and both go to a TrayIconEngine with
 * the symbolic name when the theme has it.
 */
#include "app/shell/StatusItemController.h"

#include "app/shell/TrayIconEngine.h"
#include "platform/TrayColors.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>

namespace {

const QString kPaperclip = QStringLiteral(":/brimwell/shell/icons/paperclip.svg");

// The paperclip's shape at `size` pixels, black on transparent; empty when it cannot be
// drawn.
QImage paperclipShape(int size) {
    // Rendering at the target size through the reader draws the vector shape at that size instead
    // of scaling a bitmap; a missing resource gives a null image.
    QImageReader reader(kPaperclip);
    reader.setScaledSize({size, size});
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

StatusItemController::StatusItemController(Desktop desktop, QObject* parent)
    : QObject(parent), desktop_(std::move(desktop)) {
    // The menu has no parent, since a QObject cannot parent a widget; the destructor deletes it.
    menu_ = new QMenu();
    showHistoryAction_ = menu_->addAction(showHistoryText(QString()));
    menu_->addSeparator();
    QAction* settings = menu_->addAction(tr("Settings…"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    pauseAction_ = menu_->addAction(tr("Pause Recording"));
    QAction* clear = menu_->addAction(tr("Clear History…"));
    menu_->addSeparator();
    updateAction_ = menu_->addAction(tr("Check for Updates…"));
    QAction* quit = menu_->addAction(tr("Quit Brimwell"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // ApplicationShortcut makes Ctrl+, and Ctrl+Q work while any of the app's windows has focus,
    // and the menu lists them in its shortcut column.
    for (QAction* action : {settings, quit}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    connect(showHistoryAction_, &QAction::triggered, this, [this] {
        if (onShowHistory_) {
            onShowHistory_();
        }
    });
    // The shortcut can change while the app runs; the text after a tab is the menu's
    // shortcut column, and shows without making the menu grab the keys.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        showHistoryAction_->setText(
            showHistoryText(showHistoryShortcut_ ? showHistoryShortcut_() : QString()));
    });
    connect(settings, &QAction::triggered, this, [this] {
        if (onSettings_) {
            onSettings_();
        }
    });
    connect(pauseAction_, &QAction::triggered, this, &StatusItemController::togglePause);
    connect(clear, &QAction::triggered, this, [this] {
        if (onClearHistory_) {
            onClearHistory_();
        }
    });
    connect(updateAction_, &QAction::triggered, this, [this] {
        if (onCheckForUpdates_) {
            onCheckForUpdates_();
        }
    });
    connect(quit, &QAction::triggered, this, [this] {
        if (onQuit_) {
            onQuit_();
        }
    });

    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(tr("Brimwell"));
    tray_->setContextMenu(menu_);
    refreshIcon();
    connect(&desktop_.appearance, &DesktopAppearance::changed, this,
            &StatusItemController::refreshIcon);
    if (desktop_.trayColors != nullptr) {
        connect(desktop_.trayColors, &TrayColors::changed, this,
                &StatusItemController::refreshIcon);
    }
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The second of two quick clicks comes as a double click; it toggles again.
                const bool leftClick =
                    reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
                // Middle clicks and context-menu requests are ignored here; the tray shows the
                // menu itself.
                if (!leftClick || !onLeftClick_) {
                    return;
                }
                // A StatusNotifierItem host reports no geometry; the click's position is then
                // the best anchor there is.
                const QRect geometry = anchor();
                // A 1×1 rectangle at the cursor stands in for missing geometry, so the callback
                // always gets a non-empty anchor.
                onLeftClick_(geometry.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : geometry);
            });
}

QString StatusItemController::showHistoryText(const QString& shortcut) {
    const QString title = tr("Show Clipboard History");
    return shortcut.isEmpty() ? title : title + u'\t' + shortcut;
}

StatusItemController::~StatusItemController() {
    delete menu_;
}

void StatusItemController::show() {
    tray_->show();
}

bool StatusItemController::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QRect StatusItemController::anchor() const {
    return tray_->isVisible() ? tray_->geometry() : QRect();
}

void StatusItemController::setPaused(bool paused) {
    paused_ = paused;
    pauseAction_->setText(paused ? tr("Resume Recording") : tr("Pause Recording"));
    refreshIcon();
}

void StatusItemController::setAvailableUpdate(const QString& version) {
    updateAction_->setText(tr("Update to %1…").arg(version));
}

void StatusItemController::setUpdatesOffered(bool offered) {
    updateAction_->setVisible(offered);
}

void StatusItemController::setNotice(const QString& notice) {
    tray_->setToolTip(notice.isEmpty() ? tr("Brimwell") : tr("Brimwell: %1").arg(notice));
}

QString StatusItemController::toolTip() const {
    return tray_->toolTip();
}

void StatusItemController::togglePause() {
    if (onTogglePause_) {
        // Without a callback nothing changes; with one, its answer, not a local flip, sets the
        // entry's text and the icon.
        setPaused(onTogglePause_());
    }
}

QIcon StatusItemController::paperclipIcon(const QColor& color, double opacity) {
    QIcon icon;
    // Draws at 19 and 38 pixels, one per device-pixel scale, so a 2× screen gets a sharp pixmap; a
    // scale whose image fails is skipped, and if both fail the icon is empty.
    for (const int scale : {1, 2}) {
        QImage shape = paperclipShape(iconBox * scale);
        if (shape.isNull()) {
            continue;
        }
        QImage tinted(shape.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter painter(&tinted);
        // Opacity applies while the shape is copied, so when paused the shape's alpha drops to 0.4
        // of the original.
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, shape);
        painter.setOpacity(1.0);
        // SourceIn keeps each pixel's alpha and replaces its colour, turning the black shape into
        // `color` at the already reduced opacity.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), color);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(tinted));
    }
    return icon;
}

QColor StatusItemController::chooseIconColor(const std::optional<QColor>& trayColor,
                                             DesktopAppearance::ColorScheme scheme,
                                             const QPalette& desktopPalette) {
    if (trayColor) {
        return *trayColor;
    }
    const QColor text = desktopPalette.color(QPalette::WindowText);
    // Example: a dark scheme with palette text of lightness 0.2 gives white, and a light scheme
    // with lightness 0.9 gives black; where palette and scheme agree, or no scheme is set, the
    // text colour is used.
    const bool lightText = text.lightnessF() > 0.5;
    switch (scheme) {
        case DesktopAppearance::ColorScheme::dark:
            return lightText ? text : QColor(Qt::white);
        case DesktopAppearance::ColorScheme::light:
            return lightText ? QColor(Qt::black) : text;
        case DesktopAppearance::ColorScheme::noPreference:
            break;
    }
    return text;
}

void StatusItemController::refreshIcon() {
    // The tray's announced colour wins over the palette; the palette is asked afresh, so a call
    // after a palette change picks it up.
    const QColor color = chooseIconColor(
        desktop_.trayColors != nullptr ? desktop_.trayColors->normalColor() : std::nullopt,
        desktop_.appearance.colorScheme(), desktop_.palette());
    // Hosts find the name only where the app is installed; elsewhere they get the drawing.
    const QString name = paused_ ? pausedSymbolicIconName : symbolicIconName;
    // The engine gets an empty name when the theme lacks the icon, leaving only the drawing.
    tray_->setIcon(QIcon(new TrayIconEngine(QIcon::hasThemeIcon(name) ? name : QString(),
                                            paperclipIcon(color, paused_ ? pausedOpacity : 1.0))));
}
