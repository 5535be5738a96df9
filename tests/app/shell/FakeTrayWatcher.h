/*
 * Stands in for a panel's StatusNotifierWatcher on a given bus. start() claims the watcher's
 * well-known name and serves this object at its path, and handleMessage then answers the calls
 * that tray icons and readers make. Each registration appends the item's bus name to items, and
 * the property calls report that list as RegisteredStatusNotifierItems. A test can therefore wait
 * for items to fill and then talk to the first item directly.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>

// A StatusNotifierItem host as a desktop's panel runs it: the watcher that tray icons register
// with, on a private session bus. It only remembers who registered.
class FakeTrayWatcher : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString path = QStringLiteral("/StatusNotifierWatcher");

    explicit FakeTrayWatcher(QDBusConnection bus) : bus_(std::move(bus)) {}

    // Short-circuits: when the name cannot be claimed, the object is never registered and start()
    // reports false.
    bool start() { return bus_.registerService(service) && bus_.registerVirtualObject(path, this); }

    // The bus names of the registered items.
    QStringList items;

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/>"
            "</method>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == "RegisterStatusNotifierItem") {
            const QString item = message.arguments().value(0).toString();
            // An item may register with an object path instead of a name. Then the sender's unique
            // bus name stands for it, so items holds a name a reader can call in both cases.
            items.append(item.startsWith('/') ? message.service() : item);
            connection.send(message.createReply());
            return true;
        }
        // Rebuilt on every message so RegisteredStatusNotifierItems reflects the registrations
        // made so far.
        const QVariantMap properties{{"IsStatusNotifierHostRegistered", true},
                                     {"ProtocolVersion", 0},
                                     {"RegisteredStatusNotifierItems", items}};
        if (message.member() == "Get") {
            // Argument 1 is the property name, and argument 0 is the interface. An unknown name
            // yields an invalid variant inside the reply.
            const QVariant value = properties.value(message.arguments().value(1).toString());
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (message.member() == "GetAll") {
            connection.send(message.createReply(properties));
            return true;
        }
        // Every other member, Set included, is left unhandled.
        return false;
    }

private:
    QDBusConnection bus_;
};
