#pragma once

#include "platform/DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>

class QDBusPendingCallWatcher;

// Desktop notifications through org.freedesktop.Notifications on a session bus: transient
// (kept out of the notification history), low urgency, no sound, tied to the app's desktop
// entry. A notification still open is replaced rather than stacked. Calls never wait for the
// service. Main thread.
class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT

public:
    // The service's bus name, object path and interface.
    static constexpr const char* serviceName = "org.freedesktop.Notifications";
    static constexpr const char* objectPath = "/org/freedesktop/Notifications";

    // `appName` and `desktopEntry` (without ".desktop") name the app to the service.
    FreedesktopNotifier(QDBusConnection bus, QString appName, QString desktopEntry,
                        QObject* parent = nullptr);
    ~FreedesktopNotifier() override;

    void notify(const QString& summary, const QString& iconName,
                std::chrono::milliseconds timeout) override;

private:
    void onNotified(QDBusPendingCallWatcher* call);

    QDBusConnection bus_;
    QString appName_;
    QString desktopEntry_;
    // The id of the last notification, which the next one replaces; 0 for none.
    uint lastId_ = 0;
    bool failureTraced_ = false;
};
