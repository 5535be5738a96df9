/*
 * Gives each test a throwaway home for running the brimwell executable as a child process. The
 * constructor lays out the config, data and runtime folders inside the temporary folder.
 * environment() points a process at those folders. run() starts the executable in that
 * environment, waits for it, and collects what it printed and how it ended.
 */
#include "BrimwellHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

BrimwellHome::BrimwellHome() {
    QDir().mkpath(configHome());
    QDir().mkpath(dataHome());
    QDir().mkpath(runtimeDir());
    // Under the XDG Base Directory rules, the runtime folder must be owner-only (0700), so it is
    // restricted before any run uses it.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment BrimwellHome::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root());
    environment.insert("XDG_CONFIG_HOME", configHome());
    environment.insert("XDG_DATA_HOME", dataHome());
    environment.insert("XDG_RUNTIME_DIR", runtimeDir());
    environment.remove("PASTEHOLD_LOG");
    environment.remove("PASTEHOLD_DEBUG");
    return environment;
}

BrimwellHome::Run BrimwellHome::run(const QStringList& arguments) const {
    return run(arguments, environment());
}

BrimwellHome::Run BrimwellHome::run(const QStringList& arguments,
                                    const QProcessEnvironment& environment) const {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(BRIMWELL_EXECUTABLE, arguments);
    Run result;
    // waitForFinished gives false on a timeout or a failed start. The child is then killed and
    // given five more seconds, so that its output can still be read below.
    result.finished = process.waitForFinished(60'000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5'000);
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    // A crash or a kill reports -1 instead of exitCode(), which has no meaning after an abnormal
    // exit.
    result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}
