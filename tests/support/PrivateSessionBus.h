#pragma once

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

// A private D-Bus session bus for one test: its own dbus-daemon, torn down with the object, so
// that fake desktop services can own their well-known names without touching the desktop the
// tests run in. It starts no service on demand: only what a test starts itself is on it, even
// where the machine has real desktop services installed (a portal, kglobalaccel).
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    // Whether the daemon is up; when not, `failure` says why.
    bool isRunning() const { return !address_.isEmpty(); }
    QString failure() const { return failure_; }

    // The address, for DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return address_; }

    // A new connection of this process to the bus, under the connection name `name`; it is
    // closed with the bus.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir folder_;
    std::unique_ptr<QProcess> process_;
    QString address_;
    QString failure_;
    QStringList connections_;
};
