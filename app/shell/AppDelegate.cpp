/*
 * Wires the running app together. launch applies the theme and opens the history database. It then
 * builds the capture, paste, panel and tray controllers, connects their callbacks, grabs the
 * global shortcut, starts monitoring, and finally schedules the first panel or the welcome card.
 * Most callbacks capture a QPointer to this object and do nothing once it is gone. Panel, tray,
 * URL and instance-message requests all lead into the same show, hide, settings, pause and clear
 * methods. Controllers are built only after the store opens, and the view model and tray exist
 * before their callbacks are connected.
 */
#include "app/shell/AppDelegate.h"

#include "app/capture/ClipboardKeeper.h"
#include "app/capture/ClipboardMonitor.h"
#include "app/capture/ExclusionsModel.h"
#include "app/cli/ClipTransfer.h"
#include "app/common/CaptureLog.h"
#include "app/common/MainThreadScheduler.h"
#include "app/common/SignalHub.h"
#include "app/ocr/ImageOCR.h"
#include "app/panel/HistoryImageProvider.h"
#include "app/panel/HistoryPanelController.h"
#include "app/panel/HistoryViewModel.h"
#include "app/panel/QuickLookController.h"
#include "app/panel/ShelfBackground.h"
#include "app/panel/SymbolImageProvider.h"
#include "app/paste/Paster.h"
#include "app/preferences/LoginItem.h"
#include "app/preferences/SettingsWindowController.h"
#include "app/preferences/ThemeController.h"
#include "app/preferences/WelcomeController.h"
#include "app/settings/AppSettings.h"
#include "app/settings/KeyboardShortcuts.h"
#include "app/settings/SettingsKey.h"
#include "app/shell/AppDialogs.h"
#include "app/shell/ReduceMotion.h"
#include "app/shell/StatusItemController.h"
#include "app/shell/ToastController.h"
#include "app/shell/Updater.h"
#include "app/shell/WorkAreaEdge.h"
#include "app/sync/SyncController.h"
#include "core/HistoryStore.h"
#include "platform/DesktopSession.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QQmlEngine>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// A build without an update feed leaves updating to the distribution and offers no update
// commands: no tray entry, no panel menu entry (the settings hide their update rows too).
bool offersUpdates(const Updater* updater) {
    // A null updater counts as a build without a feed.
    return updater != nullptr && updater->offersUpdates();
}

}  // namespace

// Only what needs no database is built here: the QML engine, the toast and the welcome card. The
// toast's accent colour is read through theme_ at each call and is invalid until launch creates
// the theme.
AppDelegate::AppDelegate(LaunchOptions options, Collaborators collaborators, bool debugRun,
                         QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      settings_(collaborators.settings),
      session_(collaborators.session),
      dialogs_(collaborators.dialogs),
      scheduler_(collaborators.scheduler),
      updater_(collaborators.updater),
      updateController_(collaborators.updateController),
      debugRun_(debugRun),
      engine_(std::make_unique<QQmlEngine>()),
      toast_(std::make_unique<ToastController>(
          session_.notifier.get(), &ReduceMotion::requested,
          [this] { return theme_ ? theme_->accentColor() : QColor(); })),
      welcome_(std::make_unique<WelcomeController>(
          settings_, *session_.keySender, *engine_,
          WelcomeController::Desktop{&StatusItemController::trayAvailable,
                                     &ReduceMotion::requested})) {}

AppDelegate::~AppDelegate() = default;

Result<void> AppDelegate::launch() {
    // The theme is applied before anything else, so it is in force before any window or dialog
    // appears, the launch-failure dialog included.
    theme_ = std::make_unique<ThemeController>(settings_);
    theme_->apply();
    if (Result<void> opened = openHistory(); !opened) {
        // A partly opened store is dropped, the failure is shown and returned, and nothing below
        // runs, so no controller is built.
        store_.reset();
        dialogs_.showLaunchFailure(opened.error().message);
        return opened;
    }
    buildControllers();
    connectViewModel();
    connectStatusItem();
    if (updater_ != nullptr) {
        // The callback can fire long after launch, so it checks the QPointer; statusItem_ exists
        // by then because connectStatusItem has run.
        updater_->setOnUpdateFound([self = QPointer(this)](const QString& version) {
            if (self) {
                self->statusItem_->setAvailableUpdate(version);
                self->toast_->show(tr("Brimwell %1 is available").arg(version),
                                   ToastController::updateSymbol, self->anchor());
            }
        });
    }
    registerShortcut();
    monitor_->start();
    keeper_->start();
    // When the panel is shown at launch, the updater is not started.
    if (!options_.showPanelOnLaunch && updater_ != nullptr) {
        updater_->start();
    }
    if (!offersUpdates(updater_)) {
        CaptureLog::debug(
            [] { return QStringLiteral("no update feed in this build: no update commands"); });
    }
    // The poll interval is printed in seconds, so a 500 ms interval reads "polled every 0.5 s".
    CaptureLog::debug([&] {
        const QString watching = monitor_->pasteboard().reportsChanges()
                                     ? QStringLiteral("as it reports each change")
                                     : QStringLiteral("polled every %1 s")
                                           .arg(ClipboardMonitor::pollInterval.count() / 1000.0);
        return QStringLiteral("started, watching the clipboard ") + watching +
               QStringLiteral(", history at ") + databasePath_;
    });
    ImageOCR::traceIfUnavailable();
    // Scheduled last, so the panel or welcome card appears only once every controller is running.
    scheduleFirstView();
    return {};
}

Result<void> AppDelegate::openHistory() {
    // databasePath_ is kept for the read-only listing connection and the start-up log.
    Result<QString> path = HistoryStore::databaseURL();
    if (!path) {
        return std::unexpected(path.error());
    }
    databasePath_ = *path;
    Result<std::unique_ptr<HistoryStore>> store = HistoryStore::open(databasePath_);
    if (!store) {
        return std::unexpected(store.error());
    }
    store_ = std::move(*store);
    openListing();
    // With persistence off, history left from the last run is cleared at each launch, passing
    // true, which the log line describes as clearing unpinned history. A failed clear fails the
    // whole launch.
    if (!settings_.boolValue(SettingsKey::persistHistory)) {
        if (Result<void> cleared = store_->clear(true); !cleared) {
            return cleared;
        }
        CaptureLog::debug(
            [] { return QStringLiteral("persistence off: cleared unpinned history at launch"); });
    }
    // Retention runs once here with the current UTC time; only its failure is used, not the count
    // trimmed.
    const Result<int64_t> trimmed =
        store_->applyRetention(settings_.retentionPolicy(), QDateTime::currentDateTimeUtc());
    if (!trimmed) {
        return std::unexpected(trimmed.error());
    }
    return {};
}

// The panel lists and searches through a read-only connection of its own, so a listing
// never holds up a recording; without one it shares the writer's.
void AppDelegate::openListing() {
    // A failure here is not fatal: listing_ stays null and the view model is handed store_
    // instead.
    Result<std::unique_ptr<HistoryStore>> listing = HistoryStore::openReadOnly(databasePath_);
    if (listing) {
        listing_ = std::move(*listing);
        return;
    }
    CaptureLog::debug([&] {
        return QStringLiteral("panel lists through the recording connection: ") +
               listing.error().message;
    });
}

void AppDelegate::buildControllers() {
    // The order matters. The monitor needs the store, the keeper and paster need the monitor, and
    // the view model needs the desktop entries and icon theme built just before it.
    sync_ = std::make_unique<SyncController>(*store_, settings_, Clock(),
                                             SyncController::systemDeviceName());
    monitor_ = std::make_unique<ClipboardMonitor>(*store_, *session_.pasteboard,
                                                  *session_.workspace, settings_);
    keeper_ = std::make_unique<ClipboardKeeper>(*session_.pasteboard, *store_, *monitor_);
    paster_ =
        std::make_unique<Paster>(*store_, *monitor_, settings_, *session_.keySender, scheduler_);
    desktopEntries_ = std::make_unique<DesktopEntries>();
    iconTheme_ = IconTheme::fromApplication();
    viewModel_ = std::make_unique<HistoryViewModel>(*store_, listing_ ? *listing_ : *store_,
                                                    *desktopEntries_, *iconTheme_);
    // buildPanel needs viewModel_ and iconTheme_, which its image providers are given by
    // reference.
    buildPanel();
    ThemeController* theme = theme_.get();
    // The palette is read through a lambda, so each icon refresh asks the theme for the palette
    // current at that moment.
    statusItem_ = std::make_unique<StatusItemController>(StatusItemController::Desktop{
        .appearance = theme->desktop(),
        .trayColors = session_.trayColors.get(),
        .palette = [theme] { return theme->platformPalette(); },
    });
    // The platform's palette changes unannounced by the desktop; the theme notices it.
    connect(theme, &ThemeController::lookChanged, statusItem_.get(),
            &StatusItemController::refreshIcon);
    // Once the welcome card closes, a toast says where the app lives and which keys open it.
    connect(welcome_.get(), &WelcomeController::closed, this, &AppDelegate::showWhereTheAppLives);
    exclusions_ =
        std::make_unique<ExclusionsModel>(settings_, *session_.workspace, *session_.keySender);
}

void AppDelegate::buildPanel() {
    // The engine takes ownership of each provider passed as a raw pointer.
    engine_->addImageProvider(HistoryImageProvider::providerId,
                              new HistoryImageProvider(*viewModel_));
    engine_->addImageProvider(SymbolImageProvider::providerId,
                              new SymbolImageProvider(*iconTheme_));
    quickLook_ = std::make_unique<QuickLookController>(*engine_, *theme_, *store_);
    // shortcutText captures the settings by reference rather than this. It re-reads the shortcut
    // on every call, so the panel shows the current choice.
    AppSettings& settings = settings_;
    panel_ = std::make_unique<HistoryPanelController>(HistoryPanelController::Collaborators{
        .model = *viewModel_,
        .store = *store_,
        .engine = *engine_,
        .theme = *theme_,
        .quickLook = *quickLook_,
        .activator = session_.windowActivator.get(),
        .shortcutText =
            [&settings] {
                return settings.shortcuts().displayText(KeyboardShortcuts::openPanel());
            },
        .reduceMotion = &ReduceMotion::requested,
        .reduceTransparency = &ShelfBackgrounds::reduceTransparencyRequested,
    });
    // The menu closures reach back into this object through a QPointer.
    panel_->setMenuActions(menuActions());
}

void AppDelegate::connectViewModel() {
    const QPointer self(this);
    // The callback given to use may run later, so it checks self again; the panel is also hidden
    // at once. The toast says Pasted or Copied depending on what use returns.
    viewModel_->setOnActivate([self](const ClipItem& item, bool plainText) {
        if (!self) {
            return;
        }
        const bool pasted = self->paster_->use(item, plainText, true, [self] {
            if (self) {
                self->panel_->hide();
            }
        });
        self->panel_->hide();
        self->toast_->show(pasted ? tr("Pasted") : tr("Copied"), ToastController::checkmarkSymbol,
                           self->anchor());
    });
    // The plain-text copy passes false as use's third argument with an empty callback; its toast
    // never depends on the result.
    viewModel_->setOnCopyPlainText([self](const ClipItem& item) {
        if (!self) {
            return;
        }
        self->paster_->use(item, true, false, [] {});
        self->panel_->hide();
        self->toast_->show(tr("Copied as plain text"), ToastController::copySymbol, self->anchor());
    });
    viewModel_->setOnPasteStack([self](const QList<ClipItem>& items, bool plainText) {
        if (self) {
            self->pasteStack(items, plainText);
        }
    });
}

void AppDelegate::pasteStack(const QList<ClipItem>& items, bool plainText) {
    const QPointer self(this);
    // When pasteStack returns false the stack is kept and a warning is shown; it is cleared only
    // when pasteStack returns true.
    const bool ok = paster_->pasteStack(items, plainText, [self] {
        if (self) {
            self->panel_->hide();
        }
    });
    panel_->hide();
    if (!ok) {
        toast_->show(tr("Turn on auto-paste to paste the stack"), ToastController::warningSymbol,
                     anchor());
        return;
    }
    toast_->show(pasteStackText(int(items.size())), ToastController::stackSymbol, anchor());
    viewModel_->clearStack();
}

QString AppDelegate::pasteStackText(int count) {
    // The singular is written out; other counts use tr's %n plural forms, so 3 gives "Pasting 3
    // items".
    return count == 1 ? tr("Pasting %1 item").arg(count) : tr("Pasting %n items", nullptr, count);
}

void AppDelegate::connectStatusItem() {
    const QPointer self(this);
    statusItem_->setOnLeftClick([self](const QRect& anchor) {
        if (self) {
            // A left click toggles the panel, showing it at the clicked icon's anchor rect.
            self->panel_->isVisible() ? self->panel_->hide() : self->showPanelAt(anchor);
        }
    });
    statusItem_->setOnShowHistory([self] {
        if (self) {
            self->showPanelAt(self->anchor());
        }
    });
    // The shortcut is read again each time the tray asks, so a changed or cleared shortcut shows
    // without a restart.
    statusItem_->setShowHistoryShortcut([self] {
        return self ? GlobalShortcut::displayText(
                          self->settings_.shortcuts().shortcut(KeyboardShortcuts::openPanel()))
                    : QString();
    });
    statusItem_->setOnSettings([self] {
        if (self) {
            self->showSettings();
        }
    });
    // Returns the new paused state to the status item; the panel menu's togglePause pushes the
    // same state through setPaused instead.
    statusItem_->setOnTogglePause([self] {
        if (!self) {
            return false;
        }
        self->monitor_->setPaused(!self->monitor_->isPaused());
        self->viewModel_->setPaused(self->monitor_->isPaused());
        return self->monitor_->isPaused();
    });
    statusItem_->setOnClearHistory([self] {
        if (self) {
            self->confirmClearHistory();
        }
    });
    statusItem_->setOnCheckForUpdates([self] {
        if (self) {
            self->checkForUpdates();
        }
    });
    // Without an update feed the tray is told that no update command is offered.
    statusItem_->setUpdatesOffered(offersUpdates(updater_));
    statusItem_->setOnQuit([] { QCoreApplication::quit(); });
    statusItem_->show();
}

void AppDelegate::registerShortcut() {
    GlobalShortcut& shortcut = *session_.globalShortcut;
    const QKeySequence keys = settings_.shortcuts().shortcut(KeyboardShortcuts::openPanel());
    // An empty sequence means the user cleared the shortcut, so nothing is grabbed; a failed grab
    // is only logged.
    if (!keys.isEmpty() && !shortcut.setShortcut(keys)) {
        CaptureLog::debug([&] {
            return QStringLiteral("shortcut ") + GlobalShortcut::displayText(keys) +
                   QStringLiteral(" could not be grabbed");
        });
    }
    // The signal is connected even when nothing was grabbed, so a later grab on the same object
    // toggles the panel without connecting again.
    connect(&shortcut, &GlobalShortcut::activated, this, &AppDelegate::togglePanel);
}

void AppDelegate::scheduleFirstView() {
    const QPointer self(this);
    // A launch that asks for the panel takes precedence; otherwise the welcome card is scheduled
    // only while hasSeenWelcome is false.
    if (options_.showPanelOnLaunch) {
        scheduler_.schedule(std::chrono::milliseconds(firstViewDelayMsecs), [self] {
            if (self) {
                self->showPanelFor(self->options_.hideAfterSeconds);
            }
        });
    } else if (!settings_.boolValue(SettingsKey::hasSeenWelcome)) {
        scheduler_.schedule(std::chrono::milliseconds(welcomeDelayMsecs), [self] {
            if (self) {
                self->welcome_->show();
            }
        });
    }
}

// After the welcome card, points at where the app now lives and how it opens.
void AppDelegate::showWhereTheAppLives() {
    // The wording depends on whether a system tray exists; without one it names the shortcut and
    // running brimwell.
    const QString keys = settings_.shortcuts().displayText(KeyboardShortcuts::openPanel());
    const QString text =
        StatusItemController::trayAvailable()
            ? tr("Brimwell is in the system tray; %1 opens the history").arg(keys)
            : tr("No system tray: %1 or running brimwell opens the history").arg(keys);
    toast_->show(text, ToastController::checkmarkSymbol, anchor());
}

void AppDelegate::openUrls(const QStringList& urls) {
    // debugRun_ lets URLs through even when allowURLCommands is off.
    if (!settings_.boolValue(SettingsKey::allowURLCommands) && !debugRun_) {
        CaptureLog::debug([] { return QStringLiteral("url ignored: allowURLCommands is off"); });
        return;
    }
    for (const QString& text : urls) {
        const QUrl url(text);
        if (url.scheme().toLower() != u"brimwell") {
            continue;
        }
        const QString command = url.host().toLower();
        if (command == u"show") {
            showPanel();
        } else if (command == u"hide") {
            panel_->hide();
        } else if (command == u"settings") {
            showSettings();
        } else {
            CaptureLog::debug([&] {
                return QStringLiteral("url ") + text + QStringLiteral(": unknown command");
            });
        }
    }
}

Result<void> AppDelegate::handle(const InstanceMessage& message) {
    // toggle, show and urls always succeed. Only restore falls through to decode a payload, and a
    // payload that does not decode whole is rejected with an error and nothing is put on the
    // pasteboard.
    switch (message.kind) {
        case InstanceMessage::Kind::toggle:
            togglePanel();
            return {};
        case InstanceMessage::Kind::show:
            showPanelFor(message.hideAfterSeconds());
            return {};
        case InstanceMessage::Kind::urls:
            openUrls(message.urlList());
            return {};
        case InstanceMessage::Kind::restore:
            break;
    }
    const std::optional<QList<ContentBlob>> blobs = ClipTransfer::decode(message.payload);
    if (!blobs) {
        return std::unexpected(Error(tr("the clip did not arrive whole")));
    }
    paster_->putOnPasteboard(*blobs);
    return {};
}

void AppDelegate::showPanelFor(std::optional<double> hideAfterSeconds) {
    showPanel();
    // A missing, NaN, infinite or negative delay leaves the panel open; 0 schedules an immediate
    // hide.
    if (!hideAfterSeconds || !std::isfinite(*hideAfterSeconds) || *hideAfterSeconds < 0) {
        return;
    }
    // A day at the most: longer than anyone waits, and far inside a timer's range.
    const double seconds = std::min(*hideAfterSeconds, 86'400.0);
    const QPointer self(this);
    // After the cap, seconds * 1000 is at most 86'400'000, well inside qint64; 2.5 seconds becomes
    // 2500 ms.
    scheduler_.schedule(std::chrono::milliseconds(qint64(seconds * 1000)), [self] {
        if (self) {
            self->panel_->hide();
        }
    });
}

void AppDelegate::togglePanel() {
    panel_->isVisible() ? panel_->hide() : showPanel();
}

void AppDelegate::showPanel() {
    showPanelAt(anchor());
}

void AppDelegate::showPanelAt(const QRect& anchor) {
    // The window the user works in is the paste's target; once the panel is open it is the
    // panel itself.
    if (!panel_->isVisible()) {
        session_.keySender->rememberActiveWindow();
    }
    panel_->show(anchor);
}

void AppDelegate::showSettings() {
    panel_->hide();
    // The settings window is built on first use and then kept. If LoginItem fails, nullopt is
    // passed in its place.
    if (!settingsWindow_) {
        Result<LoginItem> loginItem = LoginItem::forThisApp();
        const QPointer self(this);
        // canGrab and knowsFrontmostApplication are read only once, when the window is first
        // built.
        settingsWindow_ =
            std::make_unique<SettingsWindowController>(SettingsWindowController::Collaborators{
                .engine = *engine_,
                .settings = settings_,
                .exclusions = *exclusions_,
                .sync = *sync_,
                .theme = *theme_,
                .keySender = *session_.keySender,
                .shortcut = *session_.globalShortcut,
                .desktopEntries = *desktopEntries_,
                .iconTheme = iconTheme_.get(),
                .loginItem = loginItem ? std::optional(*loginItem) : std::nullopt,
                .updates = updateController_,
                .shortcutsGrabbable = session_.globalShortcut->canGrab(),
                .frontAppKnown = session_.workspace->knowsFrontmostApplication(),
                .clearHistory =
                    [self] {
                        if (self) {
                            self->confirmClearHistory();
                        }
                    },
                .reduceMotion = &ReduceMotion::requested,
                .ocrUnavailable = &ImageOCR::unavailableText,
            });
    }
    settingsWindow_->showSettings();
}

void AppDelegate::confirmClearHistory() {
    panel_->hide();
    // The panel is hidden before the dialog. The clear choice passes true, as at launch, and any
    // other non-cancel choice passes false.
    const AppDialogs::ClearChoice choice = dialogs_.confirmClearHistory();
    if (choice == AppDialogs::ClearChoice::cancel) {
        return;
    }
    // A failed clear leaves what is left; the panel reloads it either way.
    [[maybe_unused]] const Result<void> cleared =
        store_->clear(choice == AppDialogs::ClearChoice::clear);
    SignalHub::postHistoryDidChange();
}

// Keeps the monitor, the tray and the view model in the same paused state; the panel menu uses it.
bool AppDelegate::togglePause() {
    monitor_->setPaused(!monitor_->isPaused());
    statusItem_->setPaused(monitor_->isPaused());
    viewModel_->setPaused(monitor_->isPaused());
    return monitor_->isPaused();
}

MenuActions AppDelegate::menuActions() {
    const QPointer self(this);
    MenuActions actions{
        .settings =
            [self] {
                if (self) {
                    self->showSettings();
                }
            },
        .togglePause = [self] { return self ? self->togglePause() : false; },
        .clearHistory =
            [self] {
                if (self) {
                    self->confirmClearHistory();
                }
            },
        .quit = [] { QCoreApplication::quit(); },
    };
    if (offersUpdates(updater_)) {
        actions.checkForUpdates = [self] {
            if (self) {
                self->panel_->hide();
                self->checkForUpdates();
            }
        };
    }
    return actions;
}

void AppDelegate::checkForUpdates() {
    // A null updater makes this a no-op; updateController_ is not involved.
    if (updater_ != nullptr) {
        updater_->checkNow();
    }
}

QRect AppDelegate::anchor() const {
    // Prefers the tray icon's rect. If statusItem_ is null or its rect is empty, the anchor comes
    // from the screen under the cursor, then from the primary screen, and with no screen at all it
    // is an empty rect.
    if (const QRect tray = statusItem_ != nullptr ? statusItem_->anchor() : QRect();
        !tray.isEmpty()) {
        return tray;
    }
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? WorkAreaEdge::anchor(screen->geometry(), screen->availableGeometry())
                             : QRect();
}
