#pragma once

#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// Real programs that tests run as peers (Xvfb, xclip, xdotool, setxkbmap, evilwm, sqlite3).
// A peer that is not installed, or that ends at once, fails the test at once with a
// message naming it, instead of letting the test wait out its timeout.
namespace PeerProgram {

// Success when `program` is on PATH; otherwise a failure naming it.
testing::AssertionResult isInstalled(const QString& program);

// Runs `program` to its end with `environment`; success when it exits with status 0 within
// `timeout`. A failure names the program and says what went wrong, with what it wrote to
// standard error.
testing::AssertionResult run(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment,
                             std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace PeerProgram

// A peer that runs beside a test (a window manager) until the object goes.
class PeerProcess {
public:
    explicit PeerProcess(QString program) : program_(std::move(program)) {}
    ~PeerProcess();

    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts the program with `environment`; fails naming it when it is not installed or
    // cannot start.
    testing::AssertionResult start(const QStringList& arguments,
                                   const QProcessEnvironment& environment);

    // Runs the event loop until `condition` holds. Fails at once, naming the program and
    // quoting its standard error, when the program ends first; fails after `timeout`.
    testing::AssertionResult waitUntil(
        const std::function<bool()>& condition,
        std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    QString program_;
    QProcess process_;
};
