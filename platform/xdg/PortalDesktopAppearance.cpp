/*
 * Tracks the desktop's colour scheme and accent through the XDG portal's Settings interface. The
 * constructor subscribes to SettingChanged and starts two asynchronous reads. Each reply, and each
 * later signal, goes through take, which checks the value and emits changed only when the stored
 * value differs. pendingReads_ counts the first reads, so settled fires once both have finished.
 */
#include "platform/xdg/PortalDesktopAppearance.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <cmath>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kAccentColor = QStringLiteral("accent-color");

// The value inside the variants a reply wraps it in: one for ReadOne and SettingChanged,
// two for the older Read. Never more than two.
QVariant unwrapped(QVariant value) {
    // A Read reply's variant holding a variant holding 1 is peeled twice to the uint 1. Anything
    // wrapped deeper stays wrapped, and the type checks then reject it.
    for (int depth = 0; depth < 2 && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// The scheme a "color-scheme" value names; none when it is not a uint32. Numbers other
// than 1 and 2 mean no preference.
std::optional<DesktopAppearance::ColorScheme> schemeOf(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<uint>()) {
        return std::nullopt;
    }
    // 0 and every unknown number become noPreference.
    switch (value.toUInt()) {
        case 1:
            return DesktopAppearance::ColorScheme::dark;
        case 2:
            return DesktopAppearance::ColorScheme::light;
        default:
            return DesktopAppearance::ColorScheme::noPreference;
    }
}

// The accent an "accent-color" value names, itself none when a component is outside 0..1;
// none at all when the value is not a (ddd) structure.
std::optional<std::optional<QColor>> accentOf(const QVariant& value) {
    // A D-Bus structure arrives still marshalled, as a QDBusArgument, and its signature is checked
    // before anything is read from it.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)")) {
        return std::nullopt;
    }
    double red = -1;
    double green = -1;
    double blue = -1;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    for (double component : {red, green, blue}) {
        if (!std::isfinite(component) || component < 0 || component > 1) {
            // This is an outer value holding an empty accent: take then clears the stored accent
            // rather than ignoring the value.
            return std::optional<QColor>();
        }
    }
    return std::optional<QColor>(QColor::fromRgbF(
        static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue)));
}

}  // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QObject* parent)
    : PortalDesktopAppearance(QDBusConnection::sessionBus(), kDefaultTimeout, parent) {}

PortalDesktopAppearance::PortalDesktopAppearance(const QDBusConnection& bus,
                                                 std::chrono::milliseconds timeout, QObject* parent)
    : DesktopAppearance(parent), bus_(bus), timeout_(timeout) {
    // Without a bus nothing is asked and pendingReads_ stays 0, so hasSettled is true at once and
    // settled is never emitted.
    if (!bus_.isConnected()) {
        return;
    }
    // Qt D-Bus finds the slot's parameter types by name, which needs them registered.
    qRegisterMetaType<QDBusVariant>();
    if (!bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)))) {
        qWarning("Brimwell: cannot follow the desktop portal's appearance settings: %s",
                 qPrintable(bus_.lastError().message()));
    }
    // Set before the calls are sent. A retry with Read does not add to it, because the failed
    // ReadOne returns before counting down.
    pendingReads_ = 2;
    read(kColorScheme, QStringLiteral("ReadOne"));
    read(kAccentColor, QStringLiteral("ReadOne"));
}

PortalDesktopAppearance::~PortalDesktopAppearance() {
    if (bus_.isConnected()) {
        bus_.disconnect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
}

void PortalDesktopAppearance::read(const QString& key, const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call << kGroup << key;
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(call, static_cast<int>(timeout_.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, key, method] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // Portals before version 2 only know Read.
        if (reply.isError() && reply.error().type() == QDBusError::UnknownMethod &&
            method != QLatin1String("Read")) {
            read(key, QStringLiteral("Read"));
            return;
        }
        if (!reply.isError()) {
            take(key, reply.argumentAt(0));
        }
        // Errors other than a missing method leave the current values but still count toward
        // settled.
        if (--pendingReads_ == 0) {
            emit settled();
        }
    });
}

void PortalDesktopAppearance::onSettingChanged(const QString& group, const QString& key,
                                               const QDBusVariant& value) {
    if (group == kGroup) {
        // Wrapping the QDBusVariant in a QVariant lets unwrapped peel one level, as for a ReadOne
        // reply.
        take(key, QVariant::fromValue(value));
    }
}

void PortalDesktopAppearance::take(const QString& key, const QVariant& value) {
    const QVariant inner = unwrapped(value);
    if (key == kColorScheme) {
        const auto scheme = schemeOf(inner);
        // A rejected value leaves the scheme as it was, and an unchanged one emits nothing.
        if (scheme && *scheme != scheme_) {
            scheme_ = *scheme;
            emit changed();
        }
    } else if (key == kAccentColor) {
        const auto accent = accentOf(inner);
        if (accent && *accent != accent_) {
            accent_ = *accent;
            emit changed();
        }
    }
}
