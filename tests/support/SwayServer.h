#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

// A private headless sway for one test suite: its own runtime folder, no input devices, a
// 1280 x 720 output and XWayland; torn down with the object, and killed with a test process
// that dies. As root it runs in a user namespace, since sway refuses to run as root. Real
// Wayland clients (wl-copy, wl-paste, wtype, Qt windows) reach it through `environment()`.
class SwayServer {
public:
    // Starts sway with the configuration lines `extraConfig` added; waits until it accepts
    // clients.
    explicit SwayServer(const QString& extraConfig = {});
    ~SwayServer();

    // Whether the compositor is up and accepting clients.
    bool isRunning() const { return !socket_.isEmpty(); }

    // The absolute path of its socket; WAYLAND_DISPLAY may name it as is.
    QString socket() const { return socket_; }

    // This process's environment with XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK set to
    // this compositor and DISPLAY unset, for the clients a test starts.
    QProcessEnvironment environment() const;

    // What went wrong when it did not start (sway's own output), for a test's message.
    QString failure() const { return failure_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<QProcess> process_;
    QString socket_;
    QString failure_;
};
