#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <optional>

// The XDG desktop portal's Settings interface as a test sets it up: answers ReadOne (and
// the older Read) from `values`, or never answers, or only knows Read like portals before
// version 2. Register it with `serve` on a connection of its own.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // What the portal answers, by key of "org.freedesktop.appearance".
    QHash<QString, QVariant> values;
    bool answers = true;
    bool knowsReadOne = true;

    // Takes the portal's name and path on `bus`.
    bool serve(QDBusConnection bus) {
        bus_ = bus;
        return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // Emits SettingChanged for `key` of `group` with `value`, from `bus` (the portal's own
    // connection when not given).
    void announce(const QString& group, const QString& key, const QVariant& value,
                  std::optional<QDBusConnection> from = std::nullopt) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        from.value_or(bus_).send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        if (!knowsReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return answer(group, key);
    }

    QDBusVariant Read(const QString& group, const QString& key) {
        // Read wraps the value in one more variant.
        return QDBusVariant(QVariant::fromValue(answer(group, key)));
    }

private:
    QDBusVariant answer(const QString& group, const QString& key) {
        if (!answers) {
            setDelayedReply(true);
            return {};
        }
        if (group != QLatin1String("org.freedesktop.appearance") || !values.contains(key)) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(values.value(key));
    }

    QDBusConnection bus_{QString()};
};
