/*
 * Starts a headless sway with a written configuration, using a temporary folder as its XDG runtime
 * directory, and waits until its Wayland socket accepts connections. The socket path it finds is
 * the running flag; otherwise failure_ holds the reason. environment() points later clients at the
 * same runtime folder, the socket and, when present, the sway IPC socket. The destructor
 * terminates sway and kills it after five seconds.
 */
#include "support/SwayServer.h"

#include "support/UnixSocket.h"
#include "support/WaitUntil.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

SwayServer::SwayServer(const QString& extraConfig) : process_(std::make_unique<QProcess>()) {
    const QString runtime = folder_.filePath(QStringLiteral("run"));
    // The runtime folder must be owner-only (0700); if it cannot be made or restricted,
    // construction stops with socket_ empty.
    if (!folder_.isValid() || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        failure_ = QStringLiteral("cannot make a runtime folder");
        return;
    }
    const QString config = folder_.filePath(QStringLiteral("sway.conf"));
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("cannot write the sway configuration");
        return;
    }
    configFile.write("output HEADLESS-1 resolution 1280x720\nxwayland enable\n");
    configFile.write(extraConfig.toUtf8() + "\n");
    configFile.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The host's displays are removed, and the wlroots variables choose the headless backend, no
    // input devices and software rendering.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // sway must die with a test process that crashes; unshare execs it, keeping the signal.
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QStringList arguments{QStringLiteral("sway"), QStringLiteral("-c"), config};
    // As root, unshare runs sway in a new user namespace with this user mapped to uid and gid 1000
    // there, giving unshare --user --map-user=1000 --map-group=1000 sway -c config.
    if (geteuid() == 0) {
        arguments = QStringList{QStringLiteral("--user"), QStringLiteral("--map-user=1000"),
                                QStringLiteral("--map-group=1000")} +
                    arguments;
        process_->start(QStringLiteral("unshare"), arguments);
    } else {
        process_->start(arguments.takeFirst(), arguments);
    }
    if (!process_->waitForStarted(10000)) {
        failure_ = QStringLiteral("cannot start sway: %1").arg(process_->errorString());
        return;
    }
    const QString socket = runtime + QStringLiteral("/wayland-1");
    const QString fallback = runtime + QStringLiteral("/wayland-0");
    // Either socket name will do. The wait also ends if sway exits, so a sway that crashes fails
    // at once instead of after 30 seconds.
    const bool up = waitUntil(
        [&] {
            return acceptsConnections(socket) || acceptsConnections(fallback) ||
                   process_->state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    if (!up || process_->state() == QProcess::NotRunning) {
        // Only the last 2000 characters of sway's merged output are kept.
        failure_ = QStringLiteral("sway did not start: ") +
                   QString::fromLocal8Bit(process_->readAll()).right(2000);
        return;
    }
    // Checked again because either name could have ended the wait.
    socket_ = acceptsConnections(socket) ? socket : fallback;
}

SwayServer::~SwayServer() {
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }
}

QProcessEnvironment SwayServer::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString runtime = folder_.filePath(QStringLiteral("run"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
    // The IPC socket's name is not fixed, so it is found by pattern. QDir::System is needed
    // because a socket is not a regular file. When none exists yet, SWAYSOCK keeps whatever value
    // the host had.
    const QStringList ipc =
        QDir(runtime).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (!ipc.isEmpty()) {
        environment.insert(QStringLiteral("SWAYSOCK"), runtime + "/" + ipc.first());
    }
    return environment;
}
