// The settings window on a real X server, with fake desktop seams, for tests that drive it
// with real key presses. Usage: settings_probe_window <folder> [<shortcut taken by others>].
// The folder holds the settings, the history and the data folder. The probe prints, one
// per line: "recorder <x> <y>" (the recorder field's centre in the window) once the window
// is exposed, then "recording 0|1", "shortcut <text>", "message <text>" and
// "grab <text>" as they change.
#include "app/capture/ExclusionsModel.h"
#include "app/preferences/SettingsWindowController.h"
#include "app/preferences/ThemeController.h"
#include "app/settings/AppSettings.h"
#include "app/sync/SyncController.h"
#include "core/HistoryStore.h"
#include "platform/fake/FakeGlobalShortcut.h"
#include "platform/fake/FakeKeySender.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/xdg/DesktopEntries.h"

#include <QApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace {

// Builds the real settings window controller from a settings file and history store in the given
// folder, with fake workspace, key sender and global shortcut standing in for the desktop.
// Handlers on the shortcut recorder echo its changes to stdout, flushing each line so a test
// reading the pipe sees it at once. A 50 ms poll waits for the window to be exposed and the
// recorder field to be laid out, reports the field's centre a single time, then stops. After that
// the event loop just runs.
void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: settings_probe_window <folder> [<taken shortcut>]\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Set before any of the objects below are built, so the data folder they use lies inside the
    // probe's folder.
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    AppSettings settings(folder.filePath(QStringLiteral("settings")));
    settings.registerDefaults();
    Result<std::unique_ptr<HistoryStore>> store =
        HistoryStore::open(folder.filePath(QStringLiteral("history.sqlite")));
    // A store that fails to open prints its error and exits with 1, apart from the 2 used for a
    // bad command line.
    if (!store) {
        std::fputs(qPrintable(store.error().message + "\n"), stderr);
        return 1;
    }
    FakeWorkspace workspace;
    FakeKeySender keySender;
    FakeGlobalShortcut shortcut;
    // The optional second argument is parsed as key-sequence text and becomes the only sequence
    // the fake reports as held by others.
    if (argc > 2) {
        shortcut.takenByOthers = {QKeySequence(QString::fromLocal8Bit(argv[2]))};
    }
    // The fake starts out holding the open-panel shortcut stored in the settings, which are the
    // registered defaults on a fresh folder.
    shortcut.setShortcut(settings.shortcuts().shortcut(KeyboardShortcuts::openPanel()));
    DesktopEntries entries;
    QQmlEngine engine;
    SyncController sync(**store, settings, Clock(), QStringLiteral("Probe"),
                        folder.filePath(QStringLiteral("home")));
    ExclusionsModel exclusions(settings, workspace, keySender);
    ThemeController theme(settings);
    SettingsWindowController controller(SettingsWindowController::Collaborators{
        .engine = engine,
        .settings = settings,
        .exclusions = exclusions,
        .sync = sync,
        .theme = theme,
        .keySender = keySender,
        .shortcut = shortcut,
        .desktopEntries = entries,
        .reduceMotion = [] { return true; },
    });
    if (controller.window() == nullptr) {
        return 1;
    }
    ShortcutRecorder& recorder = *controller.general().recorder();
    // The fake's grab text is printed with every recording change, so a test sees what the grab
    // holds as recording starts and ends.
    QObject::connect(&recorder, &ShortcutRecorder::recordingChanged, [&] {
        say(QStringLiteral("recording %1").arg(recorder.isRecording() ? 1 : 0));
        say(QStringLiteral("grab ") + shortcut.displayText());
    });
    QObject::connect(&recorder, &ShortcutRecorder::shortcutChanged,
                     [&] { say(QStringLiteral("shortcut ") + recorder.displayText()); });
    QObject::connect(&recorder, &ShortcutRecorder::messageChanged,
                     [&] { say(QStringLiteral("message ") + recorder.message()); });
    controller.showSettings(SettingsTab::general);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QQuickWindow* window = controller.window();
        auto* field = window->findChild<QQuickItem*>(QStringLiteral("shortcutRecorder"));
        // Before layout the field can have zero width, and its centre would then be wrong.
        if (!window->isExposed() || field == nullptr || field->width() <= 0) {
            return;
        }
        poll.stop();
        // Scene coordinates are the window's own: a 200×30 field at (10, 40) gives "recorder 110
        // 55".
        const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
        say(QStringLiteral("recorder %1 %2").arg(qRound(centre.x())).arg(qRound(centre.y())));
    });
    poll.start(50);
    return QApplication::exec();
}
