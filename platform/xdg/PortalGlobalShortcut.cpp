/*
 * Binds one global shortcut through the desktop portal's GlobalShortcuts interface over D-Bus.
 * setShortcut either opens a session with CreateSession or calls BindShortcuts on an open one.
 * Both calls go through request, which starts listening on the predicted request path before it
 * sends, and each response slot acts only when the message path equals sessionRequest_ or
 * bindRequest_. Activated and Closed signals count only when they come from the portal's current
 * owner and name session_. Every refusal goes through fail, which closes the session and sets
 * available_ to false; no code in the class sets it back to true.
 */
#include "platform/xdg/PortalGlobalShortcut.h"

#include "platform/x11/QtKeySym.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcPortal, "brimwell.shortcut")

const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// A session closed again this soon after being reopened is not reopened once more.
constexpr qint64 kReopenQuietMsecs = 60'000;

// One entry of BindShortcuts' list: (id, properties).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

}  // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace {

// Writes a shortcut as a D-Bus structure (sa{sv}). The reader below must take the same fields in
// the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerTypes() {
    // The static local runs the lambda once per process, so building several objects registers the
    // types only once. Registration has to come before the constructor's connect.
    static const bool registered = [] {
        // The Activated slot names it; a connection finds the slot's types by name.
        qRegisterMetaType<QDBusObjectPath>();
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Whether the `shortcuts` of a portal's answer (a(sa{sv})) names this app's shortcut.
bool listsShortcut(const QVariant& shortcuts) {
    // A nested D-Bus value arrives as a QDBusArgument. Anything else, including an invalid
    // QVariant for a missing key, counts as not listing the shortcut.
    if (!shortcuts.canConvert<QDBusArgument>()) {
        return false;
    }
    const QDBusArgument argument = shortcuts.value<QDBusArgument>();
    // Checking the signature first keeps the line below from demarshalling an answer of another
    // shape.
    if (argument.currentSignature() != QLatin1String("a(sa{sv})")) {
        return false;
    }
    QList<PortalShortcut> list;
    argument >> list;
    return std::any_of(list.cbegin(), list.cend(), [](const PortalShortcut& shortcut) {
        return shortcut.id == QLatin1String(PortalGlobalShortcut::shortcutId);
    });
}

QString portalName() {
    return QString::fromLatin1(PortalGlobalShortcut::serviceName);
}

QString portalPath() {
    return QString::fromLatin1(PortalGlobalShortcut::objectPath);
}

// Where the portal puts the object of a request or session that `bus` names with `token`:
// the caller's unique name without its ':' and with '_' for '.'.
QString handlePath(const QDBusConnection& bus, const QString& kind, const QString& token) {
    // For example, a unique name ":1.42" with kind "request" and token "brimwell3" gives
    // "/org/freedesktop/portal/desktop/request/1_42/brimwell3".
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    return portalPath() + u'/' + kind + u'/' + sender + u'/' + token;
}

// Whether the portal's name has an owner or the bus can start one.
bool portalReachable(const QDBusConnection& bus) {
    QDBusConnectionInterface* daemon = bus.interface();
    if (daemon == nullptr) {
        return false;
    }
    // value() blocks until the bus daemon answers. An error reply reads as false, so the list of
    // activatable names is checked next.
    if (daemon->isServiceRegistered(portalName()).value()) {
        return true;
    }
    return daemon->activatableServiceNames().value().contains(portalName());
}

}  // namespace

PortalGlobalShortcut::PortalGlobalShortcut(QDBusConnection bus, QObject* parent)
    : GlobalShortcut(parent), bus_(std::move(bus)) {
    registerTypes();
    // Returning here leaves available_ false without calling fail, so the constructor emits no
    // canGrabChanged.
    if (!bus_.isConnected() || !portalReachable(bus_)) {
        available_ = false;
        qCInfo(lcPortal) << "no desktop portal on the session bus: no global shortcut";
        return;
    }
    // Receives Activated for every session of the interface; onActivated keeps only this object's
    // session and id. If the connect fails, available_ goes false through fail.
    if (!bus_.connect(
            portalName(), portalPath(), kShortcutsInterface, QStringLiteral("Activated"), this,
            SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap, QDBusMessage)))) {
        fail(QStringLiteral("cannot listen for the shortcut's activation"));
    }
}

PortalGlobalShortcut::~PortalGlobalShortcut() {
    // Sends Close without waiting for a reply, so the portal drops the session even though this
    // object is gone.
    closeSession();
}

bool PortalGlobalShortcut::setShortcut(const QKeySequence& keys) {
    // Empty text means the portal cannot be told these keys (not exactly one key, or a key with no
    // XKB name). The keys are then dropped, so shortcut() reads empty.
    if (!available_ || triggerText(keys).isEmpty()) {
        keys_ = QKeySequence();
        return false;
    }
    keys_ = keys;
    // A portal that bound the shortcut with the session changes its keys only in the
    // desktop's settings: binding again would send the user there and bind nothing.
    if (!session_.isEmpty() && !boundWithSession_) {
        bind();
    } else if (session_.isEmpty() && sessionRequest_.isEmpty()) {
        createSession();
    }
    // Returns available_ rather than true, because bind or createSession may already have called
    // fail synchronously, from inside request.
    return available_;
}

void PortalGlobalShortcut::clear() {
    keys_ = QKeySequence();
    // Both session_ and sessionRequest_ end up empty, so the next setShortcut takes the
    // createSession branch.
    closeSession();
}

QKeySequence PortalGlobalShortcut::shortcut() const {
    return available_ ? keys_ : QKeySequence();
}

QString PortalGlobalShortcut::triggerText(const QKeySequence& keys) {
    // Only a single chord is accepted. An empty sequence or a two-step sequence such as Ctrl+K,
    // Ctrl+C gives empty text.
    if (keys.count() != 1) {
        return {};
    }
    const QKeyCombination combination = keys[0];
    const std::optional<xkb_keysym_t> keysym = QtKeySym::keysymOf(combination.key());
    // xkb_keysym_get_name returns the name's length, or -1 for an unknown keysym. The zeroed
    // buffer keeps the name terminated.
    char name[64] = {};
    if (!keysym || xkb_keysym_get_name(*keysym, name, sizeof name) <= 0) {
        return {};
    }
    QStringList parts;
    // The fixed order decides the text, not the order the keys were pressed in. For example,
    // Alt+Ctrl+F1 gives "CTRL+ALT+F1".
    for (const auto& [modifier, text] :
         {std::pair{Qt::ControlModifier, "CTRL"}, std::pair{Qt::AltModifier, "ALT"},
          std::pair{Qt::ShiftModifier, "SHIFT"}, std::pair{Qt::MetaModifier, "LOGO"}}) {
        if (combination.keyboardModifiers() & modifier) {
            parts.append(QLatin1String(text));
        }
    }
    parts.append(QString::fromLatin1(name));
    return parts.join(u'+');
}

QString PortalGlobalShortcut::nextToken() {
    // Pre-increment makes the first token "brimwell1", then "brimwell2", and so on, so no two
    // calls in one process share a handle token.
    static std::atomic<int> counter{0};
    return QStringLiteral("brimwell%1").arg(++counter);
}

QString PortalGlobalShortcut::request(QDBusMessage call, const QString& token,
                                      const char* responseSlot) {
    // Listening before the call: the portal may answer before its reply arrives.
    const QString expected = handlePath(bus_, QStringLiteral("request"), token);
    if (!bus_.connect(portalName(), expected, kRequestInterface, QStringLiteral("Response"), this,
                      responseSlot)) {
        fail(QStringLiteral("cannot listen for the portal's answer"));
        return {};
    }
    // The watcher is parented to this object, so it is deleted with it even if no reply ever
    // arrives.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, expected, responseSlot](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // The portal's reply carries the object path of the request it created.
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isError()) {
                    fail(reply.error().name() + QStringLiteral(": ") + reply.error().message());
                    return;
                }
                // An older portal picks its own path: the answer comes there instead.
                const QString actual = reply.value().path();
                // The path matches the prediction, so the connect made before the call already
                // receives the Response.
                if (actual == expected) {
                    return;
                }
                // The connection on the predicted path stays in place, but its messages are
                // ignored, because the pending field below then holds the actual path.
                bus_.connect(portalName(), actual, kRequestInterface, QStringLiteral("Response"),
                             this, responseSlot);
                // The lambda does not know which request it serves, so it moves whichever pending
                // field still equals the predicted path. A field that forgetSession cleared in the
                // meantime stays empty.
                for (QString* pending : {&sessionRequest_, &bindRequest_}) {
                    if (*pending == expected) {
                        *pending = actual;
                    }
                }
            });
    // The path is returned before the reply arrives. The caller stores it as the pending path that
    // its response slot compares against.
    return expected;
}

QVariant PortalGlobalShortcut::shortcutList() const {
    // Holds a single entry with id shortcutId, whose preferred_trigger is triggerText(keys_).
    // Empty keys would give an empty trigger, which is why createSession adds the list only when
    // keys_ is set.
    const QList<PortalShortcut> shortcuts{
        {QString::fromLatin1(shortcutId),
         {{QStringLiteral("description"), tr("Open the clipboard history")},
          {QStringLiteral("preferred_trigger"), triggerText(keys_)}}}};
    return QVariant::fromValue(shortcuts);
}

void PortalGlobalShortcut::createSession() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalName(), portalPath(), kShortcutsInterface, QStringLiteral("CreateSession"));
    const QString token = nextToken();
    QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("session_handle_token"), QString::fromLatin1(sessionToken)}};
    if (!keys_.isEmpty()) {
        options.insert(QStringLiteral("shortcuts"), shortcutList());
    }
    call << options;
    sessionRequest_ =
        request(call, token, SLOT(onSessionResponse(uint, QVariantMap, QDBusMessage)));
}

void PortalGlobalShortcut::bind() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalName(), portalPath(), kShortcutsInterface, QStringLiteral("BindShortcuts"));
    const QString token = nextToken();
    // The arguments follow BindShortcuts' order: session handle, shortcut list, parent window
    // (empty for none) and options.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << shortcutList() << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    bindRequest_ = request(call, token, SLOT(onBindResponse(uint, QVariantMap, QDBusMessage)));
}

void PortalGlobalShortcut::closeSession() {
    // Only an open session gets a Close. A CreateSession still pending is forgotten rather than
    // cancelled, and onSessionResponse's path check then drops its late answer.
    if (!session_.isEmpty()) {
        bus_.asyncCall(QDBusMessage::createMethodCall(portalName(), session_, kSessionInterface,
                                                      QStringLiteral("Close")));
    }
    forgetSession();
}

void PortalGlobalShortcut::forgetSession() {
    if (!session_.isEmpty()) {
        bus_.disconnect(portalName(), session_, kSessionInterface, QStringLiteral("Closed"), this,
                        SLOT(onSessionClosed(QVariantMap, QDBusMessage)));
    }
    session_.clear();
    // Cleared so that the next session decides again, from its own answer, whether binding is
    // needed.
    boundWithSession_ = false;
    sessionRequest_.clear();
    bindRequest_.clear();
}

void PortalGlobalShortcut::onSessionResponse(uint response, const QVariantMap& results,
                                             const QDBusMessage& message) {
    // Drops answers for requests that are no longer pending, such as one that forgetSession
    // cleared or one from an earlier request path.
    if (message.path() != sessionRequest_ || sessionRequest_.isEmpty()) {
        return;
    }
    sessionRequest_.clear();
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // The session_handle may arrive as an object path or as a string, and both are accepted.
    const QString session = handle.canConvert<QDBusObjectPath>()
                                ? handle.value<QDBusObjectPath>().path()
                                : handle.toString();
    // Any response other than 0, and any success that names no session, ends portal use through
    // fail.
    if (response != 0 || session.isEmpty()) {
        fail(QStringLiteral("the portal refused a session (response %1)").arg(response));
        return;
    }
    session_ = session;
    // Listens for Closed on the new session. forgetSession disconnects this same signal and slot.
    bus_.connect(portalName(), session_, kSessionInterface, QStringLiteral("Closed"), this,
                 SLOT(onSessionClosed(QVariantMap, QDBusMessage)));
    // When the answer already lists the shortcut, no BindShortcuts follows. For example, reopening
    // a session whose group still holds the shortcut binds nothing again.
    boundWithSession_ = listsShortcut(results.value(QStringLiteral("shortcuts")));
    if (!keys_.isEmpty() && !boundWithSession_) {
        bind();
    }
}

void PortalGlobalShortcut::onBindResponse(uint response, const QVariantMap& results,
                                          const QDBusMessage& message) {
    if (message.path() != bindRequest_ || bindRequest_.isEmpty()) {
        return;
    }
    bindRequest_.clear();
    if (response != 0) {
        fail(QStringLiteral("the portal refused the shortcut (response %1)").arg(response));
        return;
    }
    // An answer that lists what is bound and leaves the shortcut out has bound nothing.
    const auto shortcuts = results.constFind(QStringLiteral("shortcuts"));
    // An answer without a shortcuts entry is taken as success. Only a list that leaves the
    // shortcut out counts as a refusal.
    if (shortcuts != results.cend() && !listsShortcut(*shortcuts)) {
        fail(QStringLiteral("the portal answered without binding the shortcut"));
    }
}

void PortalGlobalShortcut::onActivated(const QDBusObjectPath& session, const QString& id,
                                       qulonglong, const QVariantMap&,
                                       const QDBusMessage& message) {
    // Ignores activations while unavailable, with no session, for another session or id, or after
    // clear. These cheap checks run before isFromPortal's blocking owner lookup.
    if (!available_ || session_.isEmpty() || session.path() != session_ ||
        id != QLatin1String(shortcutId) || keys_.isEmpty()) {
        return;
    }
    if (isFromPortal(message)) {
        emit activated();
    }
}

void PortalGlobalShortcut::onSessionClosed(const QVariantMap&, const QDBusMessage& message) {
    if (session_.isEmpty() || message.path() != session_ || !isFromPortal(message)) {
        return;
    }
    // Forgets the session without sending Close, because the portal has already closed it.
    forgetSession();
    // reopened_ is invalid until the first reopen, so the first close always reopens. For example,
    // a close 30 s after a reopen fails, while a close 90 s after it reopens again and restarts
    // the timer.
    if (reopened_.isValid() && !reopened_.hasExpired(kReopenQuietMsecs)) {
        fail(QStringLiteral("the desktop keeps closing the shortcut's session"));
        return;
    }
    qCInfo(lcPortal) << "the desktop closed the shortcut's session: opening a new one";
    reopened_.start();
    createSession();
}

// Only the portal itself: any client on the bus can send a signal that looks like its.
bool PortalGlobalShortcut::isFromPortal(const QDBusMessage& message) const {
    // serviceOwner blocks until the daemon answers. A signal's service() is its sender's unique
    // name, so it is compared with the owner's unique name.
    return message.service() == bus_.interface()->serviceOwner(portalName()).value();
}

void PortalGlobalShortcut::fail(const QString& reason) {
    qCInfo(lcPortal).noquote() << "no global shortcut through the desktop portal:" << reason;
    // Closing here also clears sessionRequest_ and bindRequest_, so no response arriving later can
    // act.
    closeSession();
    // The exchange makes canGrabChanged fire only on the first fail, however often fail is called.
    const bool wasAvailable = std::exchange(available_, false);
    if (wasAvailable) {
        emit canGrabChanged(false);
    }
}
