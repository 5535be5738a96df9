#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A desktop notification service (org.freedesktop.Notifications) as a test sets it up: it
// keeps every Notify call and answers with ids counting from 1, or replaces the id asked for.
// Register it with `serve` on a connection of its own.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as received.
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout = 0;
    };

    QList<Notification> received;

    // Takes the service's name and path on `bus`.
    bool serve(QDBusConnection bus) {
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // The summaries received, in order.
    QStringList summaries() const {
        QStringList all;
        for (const Notification& notification : received) {
            all.append(notification.summary);
        }
        return all;
    }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList&,
                const QVariantMap& hints, int timeout) {
        received.append({appName, replacesId, icon, summary, body, hints, timeout});
        return replacesId != 0 ? replacesId : ++lastId_;
    }

private:
    uint lastId_ = 0;
};
