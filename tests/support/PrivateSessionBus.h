#pragma once

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus session bus of the test's own (dbus-daemon), for talking to fake desktop
// services without touching the user's. Each `connect` opens a further connection, as a
// separate program would; all of them close with the bus.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();

    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Starts the daemon; fails naming it when it is missing or prints no address.
    testing::AssertionResult start();

    // A new connection to the bus, or a disconnected one when that fails.
    QDBusConnection connect();

private:
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};
