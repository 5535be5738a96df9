/*
 * Sends each notification as an asynchronous Notify call. The reply carries the id the service
 * gave that notification, and the next call passes it as the id to replace. A failed reply is
 * logged once per notifier and otherwise ignored, so notify never blocks or reports errors.
 */
#include "platform/xdg/FreedesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcNotify, "brimwell.notify")

// The urgency hint's "low".
constexpr uchar kLowUrgency = 0;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QString appName, QString desktopEntry,
                                         QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      appName_(std::move(appName)),
      desktopEntry_(std::move(desktopEntry)) {}

FreedesktopNotifier::~FreedesktopNotifier() = default;

void FreedesktopNotifier::notify(const QString& summary, const QString& iconName,
                                 std::chrono::milliseconds timeout) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QString::fromLatin1(serviceName), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("transient"), true},
                            {QStringLiteral("urgency"), QVariant::fromValue(kLowUrgency)},
                            {QStringLiteral("suppress-sound"), true},
                            {QStringLiteral("desktop-entry"), desktopEntry_}};
    // The timeout is clamped into the int the call carries and kept at 1 or more. In the
    // notification spec, 0 means never expire and -1 means the server's default.
    const qint64 milliseconds = std::min<qint64>(timeout.count(), std::numeric_limits<int>::max());
    // Arguments follow the Notify signature: app name, id to replace, icon, summary, empty body,
    // no actions, hints, timeout. A notify made before the previous reply arrives still carries
    // the older id.
    call << appName_ << lastId_ << iconName << summary << QString() << QStringList() << hints
         << int(std::max<qint64>(milliseconds, 1));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &FreedesktopNotifier::onNotified);
}

void FreedesktopNotifier::onNotified(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    if (!reply.isError()) {
        lastId_ = reply.value();
        return;
    }
    if (!std::exchange(failureTraced_, true)) {
        qCInfo(lcNotify).noquote() << "no desktop notifications, so no confirmations are shown:"
                                   << reply.error().message();
    }
}
