#pragma once

#include "app/cli/LaunchOptions.h"
#include "app/shell/InstanceMessage.h"
#include "app/shell/MenuActions.h"
#include "core/ClipItem.h"
#include "core/Error.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class AppDialogs;
class AppSettings;
class ClipboardKeeper;
class ClipboardMonitor;
class DesktopEntries;
class ExclusionsModel;
class QQmlEngine;
class SettingsWindowController;
class ThemeController;
class UpdateController;
class HistoryViewModel;
class IconTheme;
class HistoryPanelController;
class HistoryStore;
class MainThreadScheduler;
class QQmlEngine;
class QuickLookController;
class ThemeController;
class Paster;
class StatusItemController;
class SyncController;
class QQmlEngine;
class ToastController;
class Updater;
class WelcomeController;
struct DesktopSession;

// The running app: opens the history, builds every long-lived controller once and wires
// them to each other, and owns the commands that several places trigger (toggle the panel,
// pause, clear, settings, quit) and the URL commands of the "brimwell" scheme. Main thread;
// the collaborators must outlive it.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    struct Collaborators {
        AppSettings& settings;
        DesktopSession& session;
        AppDialogs& dialogs;
        MainThreadScheduler& scheduler;
        // None until the app can look for updates.
        Updater* updater = nullptr;
        // What the settings window's update rows show; none hides them.
        UpdateController* updateController = nullptr;
    };

    // From a start with --show to the panel.
    static constexpr int firstViewDelayMsecs = 300;
    // From a first launch to its note.
    static constexpr int welcomeDelayMsecs = 400;

    // `debugRun`: URL commands are obeyed even when "allowURLCommands" is off.
    AppDelegate(LaunchOptions options, Collaborators collaborators, bool debugRun,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence: the history opened, cleared when it is not to be kept, trimmed;
    // every controller built and connected; the shortcut grabbed; recording started; the
    // first view scheduled. When the history cannot be opened, cleared or trimmed, the alert
    // is shown and the failure returned, and nothing else is built.
    Result<void> launch();

    // Handles the URL commands in `urls`, in order, under the "allowURLCommands" gate.
    void openUrls(const QStringList& urls);

    // Answers a later `brimwell` (see InstanceServer).
    Result<void> handle(const InstanceMessage& message);

    // The global shortcut's and a later `brimwell`'s command: hides the visible panel, else
    // shows it at the tray icon.
    void togglePanel();
    void showPanel();
    // Shows the panel and hides it `hideAfterSeconds` later (at most a day); a missing,
    // negative or non-finite time leaves it open.
    void showPanelFor(std::optional<double> hideAfterSeconds);
    // Hides the panel and shows the settings window, built on the first call, in front.
    void showSettings();
    // Asks, then clears the history as the answer says, and announces the change.
    void confirmClearHistory();
    // Inverts the pause and shows it on the tray icon; returns the new state.
    bool togglePause();

    // Pastes `items` in order and reports it; empties the stack when the pastes went ahead.
    void pasteStack(const QList<ClipItem>& items, bool plainText);
    // "Pasting 1 item", "Pasting 3 items".
    static QString pasteStackText(int count);

    // The commands the panel's menu offers.
    MenuActions menuActions();

    HistoryStore* store() const { return store_.get(); }
    HistoryPanelController* panel() const { return panel_.get(); }
    StatusItemController* statusItem() const { return statusItem_.get(); }
    ToastController* toast() const { return toast_.get(); }
    ClipboardMonitor* monitor() const { return monitor_.get(); }
    WelcomeController* welcome() const { return welcome_.get(); }
    HistoryViewModel* viewModel() const { return viewModel_.get(); }
    SettingsWindowController* settingsWindow() const { return settingsWindow_.get(); }
    ThemeController* theme() const { return theme_.get(); }
    // The engine every Qt Quick view of the app is built on.
    QQmlEngine* engine() const { return engine_.get(); }

private:
    Result<void> openHistory();
    void openListing();
    void buildControllers();
    void buildPanel();
    void connectViewModel();
    void connectStatusItem();
    void registerShortcut();
    void showPanelAt(const QRect& anchor);
    void scheduleFirstView();
    void showWhereTheAppLives();
    void checkForUpdates();
    // Where the panel and the toasts open: at the tray icon, else beside the desktop's panel
    // on the screen under the pointer (WorkAreaEdge).
    QRect anchor() const;

    LaunchOptions options_;
    AppSettings& settings_;
    DesktopSession& session_;
    AppDialogs& dialogs_;
    MainThreadScheduler& scheduler_;
    Updater* updater_;
    UpdateController* updateController_;
    bool debugRun_;
    QString databasePath_;
    // The one engine of every Qt Quick view; declared before the views built on it, so it
    // outlives them.
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<ToastController> toast_;
    std::unique_ptr<WelcomeController> welcome_;
    std::unique_ptr<HistoryStore> store_;
    // The panel's own read-only connection to the history; none when it could not be opened.
    std::unique_ptr<HistoryStore> listing_;
    std::unique_ptr<SyncController> sync_;
    std::unique_ptr<ClipboardMonitor> monitor_;
    std::unique_ptr<ClipboardKeeper> keeper_;
    std::unique_ptr<Paster> paster_;
    std::unique_ptr<DesktopEntries> desktopEntries_;
    std::unique_ptr<IconTheme> iconTheme_;
    std::unique_ptr<HistoryViewModel> viewModel_;
    // Outlives the views that bind to it.
    std::unique_ptr<ThemeController> theme_;
    std::unique_ptr<QuickLookController> quickLook_;
    std::unique_ptr<HistoryPanelController> panel_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::unique_ptr<ExclusionsModel> exclusions_;
    std::unique_ptr<SettingsWindowController> settingsWindow_;
};
