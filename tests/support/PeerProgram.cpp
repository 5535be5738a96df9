/*
 * Runs external programs for tests and turns each outcome into a gtest assertion result whose
 * message names the program and quotes its standard error. run starts a program and waits for it
 * to end. PeerProcess keeps one running beside the test, and its waitUntil polls a test's
 * condition while watching whether the program has already ended.
 */
#include "support/PeerProgram.h"

#include "support/WaitUntil.h"

#include <QStandardPaths>

namespace {

QString said(QProcess& process) {
    // Only standard error, which QProcess keeps apart from standard output by default; trimmed, so
    // a lone newline counts as nothing.
    const QByteArray error = process.readAllStandardError().trimmed();
    return error.isEmpty() ? QStringLiteral("(nothing on standard error)")
                           : QString::fromLocal8Bit(error);
}

testing::AssertionResult failure(const QString& program, const QString& what) {
    return testing::AssertionFailure() << program.toStdString() << " " << what.toStdString();
}

}  // namespace

namespace PeerProgram {

testing::AssertionResult isInstalled(const QString& program) {
    if (!QStandardPaths::findExecutable(program).isEmpty()) {
        return testing::AssertionSuccess();
    }
    return failure(program,
                   QStringLiteral("is not installed (scripts/install-deps installs the tools "
                                  "the tests run)"));
}

testing::AssertionResult run(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment,
                             std::chrono::milliseconds timeout) {
    if (auto installed = isInstalled(program); !installed) {
        return installed;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The timeout applies to starting and again to finishing, so a run can last up to twice it.
    if (!process.waitForStarted(int(timeout.count()))) {
        return failure(program, QStringLiteral("did not start: ") + process.errorString());
    }
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        // After the kill, waits with QProcess's default limit so the program's output can still be
        // read.
        process.waitForFinished();
        return failure(program, QStringLiteral("did not finish within %1 ms: %2")
                                    .arg(timeout.count())
                                    .arg(said(process)));
    }
    // A crash fails even when the exit code reads 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return failure(
            program,
            QStringLiteral("failed (status %1): %2").arg(process.exitCode()).arg(said(process)));
    }
    return testing::AssertionSuccess();
}

}  // namespace PeerProgram

PeerProcess::~PeerProcess() {
    if (process_.state() != QProcess::NotRunning) {
        // A SIGKILL: some peers (evilwm) sit out a SIGTERM until their next X event.
        process_.kill();
        process_.waitForFinished(5000);
    }
}

testing::AssertionResult PeerProcess::start(const QStringList& arguments,
                                            const QProcessEnvironment& environment) {
    if (auto installed = PeerProgram::isInstalled(program_); !installed) {
        return installed;
    }
    process_.setProcessEnvironment(environment);
    process_.start(program_, arguments);
    if (!process_.waitForStarted(10'000)) {
        return failure(program_, QStringLiteral("did not start: ") + process_.errorString());
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult PeerProcess::waitUntil(const std::function<bool()>& condition,
                                                std::chrono::milliseconds timeout) {
    bool held = false;
    ::waitUntil(
        [&] {
            // held keeps the condition's last result, so success is told apart from the program
            // ending; the condition is checked first, so one that holds on the poll where the
            // program ends still counts as success.
            held = condition();
            return held || process_.state() == QProcess::NotRunning;
        },
        timeout);
    if (held) {
        return testing::AssertionSuccess();
    }
    if (process_.state() == QProcess::NotRunning) {
        return failure(program_, QStringLiteral("ended at once (status %1): %2")
                                     .arg(process_.exitCode())
                                     .arg(said(process_)));
    }
    return failure(program_, QStringLiteral("ran, but what the test waits for did not happen "
                                            "within %1 ms")
                                 .arg(timeout.count()));
}
