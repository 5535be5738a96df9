#include "support/PrivateSessionBus.h"

#include "support/PeerProgram.h"

#include <QDeadlineTimer>
#include <QUuid>

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : connections_) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(30000);
    }
}

testing::AssertionResult PrivateSessionBus::start() {
    if (auto installed = PeerProgram::isInstalled("dbus-daemon"); !installed) {
        return installed;
    }
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted(30000)) {
        return testing::AssertionFailure()
               << "dbus-daemon did not start: " << daemon_.errorString().toStdString();
    }
    const QDeadlineTimer deadline(30000);
    while (!daemon_.canReadLine() && !deadline.hasExpired() &&
           daemon_.state() == QProcess::Running) {
        daemon_.waitForReadyRead(1000);
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) {
        return testing::AssertionFailure() << "dbus-daemon printed no address: "
                                           << daemon_.readAllStandardError().toStdString();
    }
    return testing::AssertionSuccess();
}

QDBusConnection PrivateSessionBus::connect() {
    const QString name = "test-bus-" + QUuid::createUuid().toString(QUuid::Id128);
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}
