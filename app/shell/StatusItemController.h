#pragma once

#include "platform/DesktopAppearance.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class TrayColors;

// The app's tray icon: an upright paperclip in the tray's own colours, dimmed while recording
// is paused, never in the app's chosen look. A StatusNotifierItem host is given the installed
// symbolic icon's name and tints it itself; the drawing beside it (all an XEmbed tray uses) is
// in the colour the tray announces, else in the desktop's text colour, and follows both. A left
// click (activation "Trigger") reports the icon's geometry to `onLeftClick`; the context menu holds
// "Show Clipboard History" (with the open-panel shortcut's text beside it, for hosts that open the
// menu on any click), "Settings…" (Ctrl+,), the pause entry, "Clear History…", the update entry
// (unless the app offers no updates) and "Quit Brimwell" (Ctrl+Q). Works with a StatusNotifierItem
// host and with an XEmbed tray. Main thread.
class StatusItemController : public QObject {
    Q_OBJECT

public:
    // Box and drawing size of the icon, in device-independent pixels.
    static constexpr int iconBox = 19;
    static constexpr double pausedOpacity = 0.4;
    // The symbolic icons in the hicolor theme, as installed with the app.
    static inline const QString symbolicIconName = QStringLiteral("brimwell-symbolic");
    static inline const QString pausedSymbolicIconName = QStringLiteral("brimwell-paused-symbolic");

    // Where the icon's colours come from; each change the collaborators announce redraws it.
    struct Desktop {
        // The desktop's light or dark choice; must outlive the controller.
        DesktopAppearance& appearance;
        // The colours an XEmbed tray announces; none: no tray announces any. Must outlive the
        // controller.
        TrayColors* trayColors = nullptr;
        // The desktop's own palette, not the app's chosen look; asked at every redraw.
        std::function<QPalette()> palette;
    };

    explicit StatusItemController(Desktop desktop, QObject* parent = nullptr);
    ~StatusItemController() override;

    // Absent callbacks make their command do nothing.
    void setOnLeftClick(std::function<void(const QRect& anchor)> callback) {
        onLeftClick_ = std::move(callback);
    }
    void setOnShowHistory(std::function<void()> callback) { onShowHistory_ = std::move(callback); }
    // The open-panel shortcut's text ("Shift+Super+V"; empty: none), asked as the menu opens.
    void setShowHistoryShortcut(std::function<QString()> text) {
        showHistoryShortcut_ = std::move(text);
    }
    void setOnSettings(std::function<void()> callback) { onSettings_ = std::move(callback); }
    // Returns the new paused state.
    void setOnTogglePause(std::function<bool()> callback) { onTogglePause_ = std::move(callback); }
    void setOnClearHistory(std::function<void()> callback) {
        onClearHistory_ = std::move(callback);
    }
    void setOnCheckForUpdates(std::function<void()> callback) {
        onCheckForUpdates_ = std::move(callback);
    }
    void setOnQuit(std::function<void()> callback) { onQuit_ = std::move(callback); }

    // Puts the icon in the tray.
    void show();
    // Whether a tray host runs in this session.
    static bool trayAvailable();

    // The icon's geometry on screen where the tray host reports one; empty otherwise.
    QRect anchor() const;

    // Retitles the pause entry ("Resume Recording" while paused) and dims the icon.
    void setPaused(bool paused);
    // Retitles the update entry to "Update to " + version + "…".
    void setAvailableUpdate(const QString& version);
    // Shows or hides the update entry; shown until told otherwise.
    void setUpdatesOffered(bool offered);
    // Adds `notice` (what the app cannot do on this desktop) to the icon's tooltip; empty
    // leaves the tooltip "Brimwell".
    void setNotice(const QString& notice);
    QString toolTip() const;

    // The pause entry's command: asks `onTogglePause` and shows its answer.
    void togglePause();

    QMenu* menu() const { return menu_; }
    QAction* showHistoryAction() const { return showHistoryAction_; }
    QAction* pauseAction() const { return pauseAction_; }
    QAction* updateAction() const { return updateAction_; }
    bool paused() const { return paused_; }

    // The first entry's text: its title, then a tab and `shortcut` (the menu's shortcut
    // column) unless that is empty.
    static QString showHistoryText(const QString& shortcut);

    // The paperclip drawn in `color` in a box of `box` pixels, at `opacity`.
    static QIcon paperclipIcon(const QColor& color, double opacity);

    // The drawing's colour: the tray's, else the desktop palette's text colour, made light on
    // a dark desktop and dark on a light one where the palette disagrees with the scheme.
    static QColor chooseIconColor(const std::optional<QColor>& trayColor,
                                  DesktopAppearance::ColorScheme scheme,
                                  const QPalette& desktopPalette);

    // Draws the icon again in the desktop's and the tray's current colours; for a change of
    // the desktop's palette, which no collaborator announces.
    void refreshIcon();

private:
    Desktop desktop_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* showHistoryAction_ = nullptr;
    QAction* pauseAction_ = nullptr;
    QAction* updateAction_ = nullptr;
    bool paused_ = false;
    std::function<void(const QRect&)> onLeftClick_;
    std::function<void()> onShowHistory_;
    std::function<QString()> showHistoryShortcut_;
    std::function<void()> onSettings_;
    std::function<bool()> onTogglePause_;
    std::function<void()> onClearHistory_;
    std::function<void()> onCheckForUpdates_;
    std::function<void()> onQuit_;
};
