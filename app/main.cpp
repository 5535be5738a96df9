#include "app/cli/CommandLine.h"
#include "app/cli/DetachedClipboardServer.h"
#include "app/cli/LaunchOptions.h"
#include "app/common/AppTranslations.h"
#include "app/common/CaptureLog.h"
#include "app/common/MainThreadScheduler.h"
#include "app/preferences/FeedUpdater.h"
#include "app/preferences/UpdateController.h"
#include "app/settings/AppSettings.h"
#include "app/settings/LegacyMigration.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/InstanceRestorer.h"
#include "app/shell/InstanceServer.h"
#include "app/shell/InstanceSocket.h"
#include "app/shell/MessageBoxDialogs.h"
#include "app/shell/StatusItemController.h"
#include "core/XdgDirectories.h"
#include "platform/DesktopBackend.h"
#include "platform/x11/X11Pasteboard.h"

#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QQuickWindow>
#include <QThread>
#include <QUrl>
#include <cstdio>

namespace {

QStringList argumentsAfterProgram(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

int serveRestoredClip(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    X11Pasteboard* clipboard = nullptr;
    return DetachedClipboardServer::serve(
        [&]() -> Result<std::unique_ptr<Pasteboard>> {
            Result<std::unique_ptr<X11Pasteboard>> connected = X11Pasteboard::create();
            if (!connected) {
                return std::unexpected(connected.error());
            }
            clipboard = connected->get();
            return std::unique_ptr<Pasteboard>(std::move(*connected));
        },
        [&] { return clipboard->ownsSelection(); }, [&] { clipboard->waitUntilSelectionLost(); });
}

int runCommands(int argc, char** argv, AppSettings& settings,
                const QList<CommandLine::Command>& commands) {
    QCoreApplication application(argc, argv);
    QFile standardOutput;
    QFile standardError;
    standardOutput.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                        QFileDevice::DontCloseHandle);
    standardError.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                       QFileDevice::DontCloseHandle);
    DetachedClipboardServer detached(QCoreApplication::applicationFilePath());
    InstanceRestorer restorer(detached);
    CommandLine commandLine(settings, restorer, standardOutput, standardError);
    return commandLine.run(commands);
}

void writeAll(FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// How long a later start waits for an app that holds the instance lock but does not listen
// yet (it is starting).
constexpr int kStartingAppWaitMs = 15'000;

// The arguments that are URLs (the desktop entry starts "brimwell %u").
QStringList urlArguments(const QStringList& arguments) {
    QStringList urls;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(u'-') && !QUrl(argument).scheme().isEmpty()) {
            urls.append(argument);
        }
    }
    return urls;
}

// PASTEHOLD_DEBUG is exactly "1".
bool isDebugRun() {
    return qgetenv("PASTEHOLD_DEBUG") == "1";
}

// The one place that picks the desktop backend. A Wayland session whose compositor lacks
// the clipboard data-control protocol runs on X11 through XWayland, and says so once: in the
// trace when it is on, else as a line on standard error; `*notice` keeps it for the tray.
Result<DesktopSession> openDesktopSession(QString* notice) {
    Result<DesktopSession> session = DesktopBackend::openDesktopSession(notice);
    if (notice->isEmpty()) {
        return session;
    }
    if (CaptureLog::enabled()) {
        CaptureLog::debug([&] { return *notice; });
    } else {
        writeAll(stderr, (QStringLiteral("brimwell: ") + *notice + u'\n').toUtf8());
    }
    return session;
}

// Says why the app cannot run; the status to end with.
int failToRun(const QString& message) {
    writeAll(stderr, (QStringLiteral("brimwell: ") + message + u'\n').toUtf8());
    return 1;
}

// Hands the request of this start to the running app.
int forwardToRunningApp(const QString& folder, const InstanceMessage& request) {
    const QDeadlineTimer deadline(kStartingAppWaitMs);
    for (;;) {
        const Result<void> sent = InstanceSocket::send(folder, request);
        if (sent) {
            return 0;
        }
        if (!sent.error().is(ErrorDomain::instance, InstanceSocket::kNoInstance) ||
            deadline.hasExpired()) {
            return failToRun(QStringLiteral("cannot reach the running app: ") +
                             sent.error().message);
        }
        QThread::msleep(50);
    }
}

int runApp(int argc, char** argv, AppSettings& settings, const QString& settingsFolder,
           const LaunchOptions& options, const QStringList& urls) {
    const Result<QString> folder = InstanceSocket::folder();
    if (!folder) {
        return failToRun(folder.error().message);
    }
    InstanceServer instance(*folder, [&settings] { return settings.capturePolicy().maxBytes; });
    const Result<bool> claimed = instance.claim();
    if (!claimed) {
        return failToRun(claimed.error().message);
    }
    if (!*claimed) {
        const InstanceMessage request = !urls.isEmpty() ? InstanceMessage::urls(urls)
                                        : options.showPanelOnLaunch
                                            ? InstanceMessage::show(options.hideAfterSeconds)
                                            : InstanceMessage{InstanceMessage::Kind::toggle, {}};
        return forwardToRunningApp(*folder, request);
    }

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return failToRun(
            QStringLiteral("no desktop to run on (neither DISPLAY nor "
                           "WAYLAND_DISPLAY is set); the commands of brimwell "
                           "--help need none"));
    }
    // Qt Quick's software renderer draws the panel's first frame in about half the time and
    // memory of the OpenGL path; a QT_QUICK_BACKEND the user sets still wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimwell"));
    // The installed desktop entry's name: Wayland desktops match windows and notifications
    // to the app's entry and icon by it.
    QApplication::setDesktopFileName(QStringLiteral("com.quenmarsh.brimwell"));
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("brimwell"), QIcon(QStringLiteral(":/brimwell/icons/brimwell.svg"))));
    QApplication::setQuitOnLastWindowClosed(false);
    // Before any window, alert or tray menu exists, so that all of them speak the language.
    const AppTranslations translations;
    QString notice;
    Result<DesktopSession> session = openDesktopSession(&notice);
    if (!session) {
        return failToRun(QStringLiteral("cannot reach the desktop: ") + session.error().message);
    }
    if (const Result<void> listening = instance.listen(); !listening) {
        return failToRun(listening.error().message);
    }
    MessageBoxDialogs dialogs;
    MainThreadScheduler scheduler;
    QNetworkAccessManager network;
    UpdateController updates(settings, network, UpdateController::builtInConfig(settingsFolder));
    FeedUpdater updater(updates);
    AppDelegate delegate(options, {settings, *session, dialogs, scheduler, &updater, &updates},
                         isDebugRun());
    if (const Result<void> launched = delegate.launch(); !launched) {
        return failToRun(QStringLiteral("could not open the clipboard history: ") +
                         launched.error().message);
    }
    delegate.statusItem()->setNotice(notice);
    instance.setHandler([&](const InstanceMessage& message) { return delegate.handle(message); });
    if (!urls.isEmpty()) {
        delegate.openUrls(urls);
    }
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments = argumentsAfterProgram(argc, argv);
    if (!arguments.isEmpty() && arguments.first() == DetachedClipboardServer::kServeArgument) {
        return serveRestoredClip(argc, argv);
    }

    const Result<QString> settingsFolder = AppSettings::defaultFolder();
    const Result<QString> legacySettingsFile = LegacyMigration::defaultLegacySettingsFile();
    if (!settingsFolder || !legacySettingsFile) {
        const Error& error = settingsFolder ? legacySettingsFile.error() : settingsFolder.error();
        writeAll(stderr,
                 (QStringLiteral("cannot open settings: ") + error.message + u'\n').toUtf8());
        return 1;
    }
    AppSettings settings(*settingsFolder);
    // Without a data folder there is nothing to move; the history reports the failure when
    // it is opened.
    LegacyMigration::run(settings, *legacySettingsFile,
                         XdgDirectories::dataHome().value_or(QString()));
    settings.registerDefaults();

    const LaunchOptions::Parsed parsed = LaunchOptions::parse(arguments);
    switch (parsed.action) {
        case LaunchOptions::Parsed::Action::exit:
            writeAll(stdout, parsed.standardOutput);
            writeAll(stderr, parsed.standardError);
            return 0;
        case LaunchOptions::Parsed::Action::runCommands:
            return runCommands(argc, argv, settings, parsed.commands);
        case LaunchOptions::Parsed::Action::startApp:
            break;
    }
    CaptureLog::setEnabled(parsed.options.debugLogging);
    return runApp(argc, argv, settings, *settingsFolder, parsed.options, urlArguments(arguments));
}
