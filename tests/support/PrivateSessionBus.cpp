#include "support/PrivateSessionBus.h"

#include <sys/prctl.h>
#include <QProcess>
#include <csignal>

PrivateSessionBus::PrivateSessionBus() : process_(std::make_unique<QProcess>()) {
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!process_->waitForStarted(30'000)) {
        failure_ = QStringLiteral("cannot start dbus-daemon: ") + process_->errorString();
        return;
    }
    while (!process_->canReadLine() && process_->waitForReadyRead(30'000)) {
    }
    address_ = QString::fromLocal8Bit(process_->readLine()).trimmed();
    if (address_.isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon printed no address");
    }
}

PrivateSessionBus::~PrivateSessionBus() {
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
