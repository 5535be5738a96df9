/*
 * Starts a dbus-daemon with a configuration written to a temporary folder, and reads the address
 * it prints. connect opens named Qt connections to that address and records each name, so the
 * destructor can close them before stopping the daemon.
 */
#include "support/PrivateSessionBus.h"

#include <sys/prctl.h>
#include <QFile>
#include <QProcess>
#include <csignal>

namespace {

// A session bus that lets everyone talk to everyone, as the desktop's does, but has no
// service folders: the daemon starts nothing on a name's first use.
constexpr const char* kConfiguration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

PrivateSessionBus::PrivateSessionBus() : process_(std::make_unique<QProcess>()) {
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Standard error is discarded; standard output stays readable because the address arrives
    // there.
    process_->setStandardErrorFile(QProcess::nullDevice());
    const QString configuration = folder_.filePath(QStringLiteral("session.conf"));
    QFile file(configuration);
    // flush puts the whole configuration on disk before the daemon reads it.
    if (!folder_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(kConfiguration) < 0 ||
        !file.flush()) {
        failure_ = QStringLiteral("cannot write the bus configuration in ") + folder_.path();
        return;
    }
    // --print-address=1 writes the address and a newline to descriptor 1, standard output.
    process_->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!process_->waitForStarted(30'000)) {
        failure_ = QStringLiteral("cannot start dbus-daemon: ") + process_->errorString();
        return;
    }
    // Waits until a whole line is in, giving up after 30 seconds with no new output; address_ then
    // stays empty and failure_ says so.
    while (!process_->canReadLine() && process_->waitForReadyRead(30'000)) {
    }
    address_ = QString::fromLocal8Bit(process_->readLine()).trimmed();
    if (address_.isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon printed no address");
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    // Closes every connection connect handed out before the daemon they point at goes.
    for (const QString& name : connections_) {
        QDBusConnection::disconnectFromBus(name);
    }
    process_->terminate();
    if (!process_->waitForFinished(10'000)) {
        process_->kill();
        process_->waitForFinished();
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name) {
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}
