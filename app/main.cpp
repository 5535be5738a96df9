#include "app/cli/CommandLine.h"
#include "app/cli/DetachedClipboardServer.h"
#include "app/cli/LaunchOptions.h"
#include "app/common/CaptureLog.h"
#include "app/settings/AppSettings.h"
#include "app/settings/LegacyMigration.h"
#include "core/XdgDirectories.h"
#include "platform/x11/X11Pasteboard.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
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
    DetachedClipboardServer restorer(QCoreApplication::applicationFilePath());
    CommandLine commandLine(settings, restorer, standardOutput, standardError);
    return commandLine.run(commands);
}

void writeAll(FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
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
    std::puts("Brimwell: the app is not built yet.");
    return 0;
}
