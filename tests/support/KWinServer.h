#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QProcess;

// A private headless KWin (kwin_wayland on a virtual 1280 x 1024 output) for one test suite:
// its own runtime, data, configuration and cache folders, no lock screen; torn down with the
// object, and killed with a test process that dies. Without a session bus it has no global
// shortcuts; given one (a test's private bus), it serves them there as Plasma's KWin does,
// owning org.kde.kglobalaccel.
// KWin offers its restricted protocols only to programs whose desktop entry runs them by
// absolute path and lists the protocols under X-KDE-Wayland-Interfaces: each `Grant` writes
// such an entry into KWin's private data folder. Real Wayland clients reach it through
// `environment()`.
class KWinServer {
public:
    // The restricted protocols `interfaces` offered to the program `executable`.
    struct Grant {
        QString executable;
        QStringList interfaces;
    };

    // Starts KWin with `grants`, on the session bus at `sessionBus` when one is given; waits
    // until it accepts clients.
    explicit KWinServer(const QList<Grant>& grants = {}, const QString& sessionBus = {});
    ~KWinServer();

    // Whether the compositor is up and accepting clients.
    bool isRunning() const { return !socket_.isEmpty(); }

    // The absolute path of its socket; WAYLAND_DISPLAY may name it as is.
    QString socket() const { return socket_; }

    // This process's environment with XDG_RUNTIME_DIR and WAYLAND_DISPLAY set to this
    // compositor and DISPLAY unset, for the clients a test starts.
    QProcessEnvironment environment() const;

    // What went wrong when it did not start (which program is missing, or KWin's own output),
    // for a test's message.
    QString failure() const { return failure_; }

private:
    bool writeGrants(const QList<Grant>& grants);
    bool start(const QString& kwin, const QProcessEnvironment& environment, bool shortcuts);

    QTemporaryDir folder_;
    std::unique_ptr<QProcess> process_;
    QString socket_;
    QString failure_;
};
