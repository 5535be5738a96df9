/*
 * Tests PortalGlobalShortcut against FakePortal, a D-Bus virtual object that registers the
 * portal's service name on its own private-bus connection. FakePortal answers CreateSession and
 * BindShortcuts as the GlobalShortcuts portal does: a reply holding a request path, then a
 * Response signal on that path with a code and results. Test fields choose the codes and whether
 * the session binds at creation. The fake records sessions, offered and bound shortcuts and closed
 * paths for the assertions. The fixture starts the portal before each test, and every client gets
 * a freshly named connection so the portal can tell senders apart.
 */
#include "platform/xdg/PortalGlobalShortcut.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

namespace {

// The object path the portal serves and sends Activated from; request and session paths live under
// it.
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One BindShortcuts entry as the portal received it.
struct BoundShortcut {
    QString id;
    QString preferredTrigger;
};

// One entry of the `shortcuts` a portal answers with: (id, properties).
struct AnswerShortcut {
    QString id;
    QVariantMap properties;
};

}  // namespace

// Q_DECLARE_METATYPE specializes a template in the global namespace, so the anonymous namespace is
// closed around it; QVariant::fromValue needs it to hold lists of AnswerShortcut.
Q_DECLARE_METATYPE(AnswerShortcut)

namespace {

// Marshals one answer entry as an (sa{sv}) struct; the registrations in FakePortal's constructor
// use this operator and the next one.
QDBusArgument& operator<<(QDBusArgument& argument, const AnswerShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AnswerShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// A desktop portal offering GlobalShortcuts, as KDE Plasma's does, on its own connection: it
// answers every request at once with the Response a test chose.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {
        // Registers both the element and the list, so the list goes out as a(sa{sv}) inside
        // Response results.
        qDBusRegisterMetaType<AnswerShortcut>();
        qDBusRegisterMetaType<QList<AnswerShortcut>>();
    }

    // Holding the portal's well-known name and serving every path under kPortalPath with SubPath
    // lets one object also take calls on request and session paths, Close among them.
    bool start() {
        return bus_.registerService(QLatin1String(PortalGlobalShortcut::serviceName)) &&
               bus_.registerVirtualObject(kPortalPath, this, QDBusConnection::SubPath);
    }

    // The Response code for each kind of request; an error name makes the call itself fail.
    uint sessionResponse = 0;
    uint bindResponse = 0;
    QString sessionError;
    // Whether CreateSession binds the shortcuts it is given and lists them, as Plasma 5.27's
    // portal does.
    bool bindsAtCreation = false;
    // Whether BindShortcuts answers success with an empty list, as Plasma 5.27's portal does.
    bool bindsNothing = false;

    // Session paths handed out, in order; a reopened session adds a second one.
    QStringList sessions;
    // The shortcuts CreateSession was given, and those BindShortcuts was given.
    QList<BoundShortcut> offered;
    QList<BoundShortcut> bound;
    // Object paths Close was called on.
    QStringList closed;

    // Emits Activated for `session` and `id`, as the portal does on a key press.
    void activate(const QString& session, const QString& id) {
        // The arguments follow Activated's signature: session path, shortcut id, a timestamp and
        // an empty options map. The signal leaves on this instance's own connection, so an
        // impostor instance sends it from a different unique name.
        QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, kShortcuts, "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1)
               << QVariantMap();
        bus_.send(signal);
    }

    // Emits Closed for `session`, as the portal does when the desktop ends it.
    void closeSession(const QString& session) {
        // Closed is sent from the session's own path on the Session interface, where a client
        // listens for the end of its session.
        bus_.send(QDBusMessage::createSignal(session, "org.freedesktop.portal.Session", "Closed")
                  << QVariantMap());
    }

    // No introspection data; clients here call the methods by name.
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Close only needs an empty reply; its path is recorded.
        if (message.member() == "Close") {
            closed.append(message.path());
            connection.send(message.createReply());
            return true;
        }
        // Both calls carry their options map last, so the last argument is read. mapOf accepts it
        // either already converted or still a raw QDBusArgument.
        const QVariantMap options =
            mapOf(message.arguments().value(message.arguments().size() - 1));
        // The caller's unique name loses its leading colon and has its dots turned into
        // underscores, e.g. :1.42 becomes 1_42. Joined with the client's handle_token, this gives
        // a request path the client can predict and watch for Response.
        QString sender = message.service().mid(1).replace('.', '_');
        const QString request =
            kPortalPath + "/request/" + sender + "/" + options.value("handle_token").toString();
        if (message.member() == "CreateSession") {
            if (!sessionError.isEmpty()) {
                connection.send(message.createErrorReply(sessionError, "no shortcuts here"));
                return true;
            }
            // The session path is built the same way from session_handle_token, so the client's
            // fixed token ends the handle.
            const QString session = kPortalPath + "/session/" + sender + "/" +
                                    options.value("session_handle_token").toString();
            sessions.append(session);
            // Shortcuts offered at creation are recorded even when they are not bound, so tests
            // can check the preferred trigger.
            const QList<BoundShortcut> given = readShortcuts(options.value("shortcuts"));
            offered.append(given);
            QVariantMap results{{"session_handle", session}};
            // Echoing the offered shortcuts back in the results tells the client they are bound
            // already.
            if (bindsAtCreation) {
                results.insert("shortcuts", listOf(given));
            }
            respond(connection, message, request, sessionResponse, results);
            return true;
        }
        if (message.member() == "BindShortcuts") {
            // BindShortcuts takes the session handle first and the shortcut array second.
            bound.append(readShortcuts(message.arguments().value(1)));
            respond(connection, message, request, bindResponse,
                    bindsNothing ? QVariantMap{{"shortcuts", listOf({})}} : QVariantMap{});
            return true;
        }
        return false;
    }

private:
    static QVariantMap mapOf(const QVariant& value) {
        // A value Qt already converted, such as a map, is used as it is; only a raw argument is
        // demarshalled.
        if (!value.canConvert<QDBusArgument>()) {
            return value.toMap();
        }
        QVariantMap map;
        value.value<QDBusArgument>() >> map;
        return map;
    }

    static QList<BoundShortcut> readShortcuts(const QVariant& value) {
        QList<BoundShortcut> shortcuts;
        // Anything that is not a raw D-Bus argument yields no shortcuts.
        if (!value.canConvert<QDBusArgument>()) {
            return shortcuts;
        }
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString id;
            QVariantMap properties;
            argument.beginStructure();
            argument >> id >> properties;
            argument.endStructure();
            // Only preferred_trigger is kept from each shortcut's properties.
            shortcuts.append({id, properties.value("preferred_trigger").toString()});
        }
        argument.endArray();
        return shortcuts;
    }

    // The `shortcuts` of an answer (a(sa{sv})), each with the trigger it was given.
    static QVariant listOf(const QList<BoundShortcut>& shortcuts) {
        QList<AnswerShortcut> list;
        for (const BoundShortcut& shortcut : shortcuts) {
            list.append({shortcut.id,
                         {{"description", "Open the clipboard history"},
                          {"trigger_description", shortcut.preferredTrigger}}});
        }
        return QVariant::fromValue(list);
    }

    static void respond(const QDBusConnection& connection, const QDBusMessage& call,
                        const QString& request, uint code, const QVariantMap& results) {
        // The reply naming the request path goes out before the Response signal on the same
        // connection, so the client learns the path first.
        connection.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response =
            QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        // Code 0 is success; under the portal standard 1 means the user cancelled and 2 means
        // another failure.
        response << code << results;
        connection.send(response);
    }

    QDBusConnection bus_;
};

class PortalGlobalShortcutTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.isRunning()) << bus_.failure().toStdString();
        ASSERT_TRUE(portal_.start());
    }

    // A client on its own connection, as the app is.
    std::unique_ptr<PortalGlobalShortcut> client() {
        // A fresh connection name for each client gives it its own unique name, and so its own
        // request and session paths.
        return std::make_unique<PortalGlobalShortcut>(bus_.connect(nextName()));
    }

    // The counter is shared by the portal, impostors and clients across all tests, so no two
    // connections get the same name.
    static QString nextName() {
        static int counter = 0;
        return QStringLiteral("portal-test-%1").arg(++counter);
    }

    PrivateSessionBus bus_;
    // Built from bus_, which has to be declared first so it exists when this connection is made.
    FakePortal portal_{bus_.connect(nextName())};
};

TEST_F(PortalGlobalShortcutTest, BindsOpenPanelWithTheDefaultAsPreferredTrigger) {
    const std::unique_ptr<PortalGlobalShortcut> shortcut = client();
    EXPECT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    ASSERT_TRUE(waitUntil([&] { return !portal_.bound.isEmpty(); }));
    // Exactly one session and one bind, with the same openPanel offered to both calls.
    EXPECT_EQ(portal_.sessions.size(), 1);
    EXPECT_EQ(shortcut->sessionHandle(), portal_.sessions.value(0));
    // The session's token is the same at every start: the desktop keeps the user's keys by it.
    EXPECT_TRUE(shortcut->sessionHandle().endsWith("/brimwell"));
    for (const QList<BoundShortcut>* given : {&portal_.offered, &portal_.bound}) {
        ASSERT_EQ(given->size(), 1);
        EXPECT_EQ(given->value(0).id, "openPanel");
        // The default Shift+Meta+V in the portal's trigger text.
        EXPECT_EQ(given->value(0).preferredTrigger, "SHIFT+LOGO+v");
    }
    EXPECT_TRUE(shortcut->canGrab());
    EXPECT_EQ(shortcut->shortcut(), GlobalShortcut::defaultOpenPanel());
}

TEST_F(PortalGlobalShortcutTest, ASessionOpenedWithTheShortcutIsNotBoundAgain) {
    // As Plasma 5.27's portal: the session binds; BindShortcuts would bind nothing.
    portal_.bindsAtCreation = true;
    portal_.bindsNothing = true;
    const std::unique_ptr<PortalGlobalShortcut> shortcut = client();
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    ASSERT_TRUE(waitUntil([&] { return !shortcut->sessionHandle().isEmpty(); }));
    const QKeySequence other(Qt::ControlModifier | Qt::AltModifier | Qt::Key_F5);
    // Changing the keys afterwards makes no BindShortcuts call: bound stays empty, and the same
    // session still activates.
    EXPECT_TRUE(shortcut->setShortcut(other));
    int activations = 0;
    QObject::connect(shortcut.get(), &GlobalShortcut::activated, [&] { ++activations; });
    portal_.activate(shortcut->sessionHandle(), "openPanel");
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }));
    EXPECT_TRUE(portal_.bound.isEmpty());
    EXPECT_EQ(portal_.sessions.size(), 1);
    EXPECT_TRUE(shortcut->canGrab());
    EXPECT_EQ(shortcut->shortcut(), other);
}

TEST_F(PortalGlobalShortcutTest, OnlyOurSessionAndShortcutFromThePortalActivate) {
    const std::unique_ptr<PortalGlobalShortcut> shortcut = client();
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    ASSERT_TRUE(waitUntil([&] { return !portal_.bound.isEmpty(); }));
    int activations = 0;
    QObject::connect(shortcut.get(), &GlobalShortcut::activated, [&] { ++activations; });
    const QString session = shortcut->sessionHandle();

    // Another name on the bus sending the portal's signal is not the portal.
    FakePortal impostor(bus_.connect(nextName()));
    impostor.activate(session, "openPanel");
    // openPanel from the portal, but for a session path that is not this client's.
    portal_.activate(kPortalPath + "/session/other/brimwell1", "openPanel");
    // The right session, but an unknown shortcut id.
    portal_.activate(session, "somethingElse");
    portal_.activate(session, "openPanel");
    ASSERT_TRUE(waitUntil([&] { return activations >= 1; }));
    // The ones that must be ignored went first; a second pass of events lets any stray arrive.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // Only the last of the four signals counts.
    EXPECT_EQ(activations, 1);
}

TEST_F(PortalGlobalShortcutTest, ARefusalMeansTheShortcutCannotBeGrabbed) {
    struct Case {
        const char* name;
        QString sessionError;
        uint sessionResponse;
        uint bindResponse;
        bool bindsNothing;
    };
    // Each case fails at a different step: the CreateSession call errors, its Response refuses
    // with 2, BindShortcuts answers 1 for a cancel, or BindShortcuts succeeds with an empty list.
    const Case cases[] = {
        {"the call fails", "org.freedesktop.DBus.Error.UnknownMethod", 0, 0, false},
        {"the session is refused", {}, 2, 0, false},
        {"the user cancels the binding", {}, 0, 1, false},
        {"the portal answers success with nothing bound", {}, 0, 0, true},
    };
    for (const Case& c : cases) {
        portal_.sessionError = c.sessionError;
        portal_.sessionResponse = c.sessionResponse;
        portal_.bindResponse = c.bindResponse;
        portal_.bindsNothing = c.bindsNothing;
        // The portal's settings carry over between cases, so each case sets all four; a new client
        // starts each case with no session.
        const std::unique_ptr<PortalGlobalShortcut> shortcut = client();
        QList<bool> changes;
        QObject::connect(shortcut.get(), &GlobalShortcut::canGrabChanged,
                         [&](bool canGrab) { changes.append(canGrab); });
        shortcut->setShortcut(GlobalShortcut::defaultOpenPanel());
        ASSERT_TRUE(waitUntil([&] { return !shortcut->canGrab(); })) << c.name;
        // canGrab drops to false once, and afterwards setShortcut refuses at once instead of
        // asking the portal again.
        EXPECT_EQ(changes, QList<bool>{false}) << c.name;
        EXPECT_TRUE(shortcut->shortcut().isEmpty()) << c.name;
        EXPECT_FALSE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel())) << c.name;
    }
}

TEST_F(PortalGlobalShortcutTest, ASessionTheDesktopClosesIsReopenedOnceThenGivenUp) {
    const std::unique_ptr<PortalGlobalShortcut> shortcut = client();
    QList<bool> changes;
    QObject::connect(shortcut.get(), &GlobalShortcut::canGrabChanged,
                     [&](bool canGrab) { changes.append(canGrab); });
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    ASSERT_TRUE(waitUntil([&] { return portal_.bound.size() == 1; }));

    // Only the portal closes our session: the same signal from another name changes nothing.
    FakePortal impostor(bus_.connect(nextName()));
    // The impostor's Closed goes first; acting on it would have opened a session beyond the two
    // counted below.
    impostor.closeSession(shortcut->sessionHandle());
    portal_.closeSession(shortcut->sessionHandle());
    // Reopening means a new CreateSession and a new BindShortcuts with the same preferred trigger.
    ASSERT_TRUE(waitUntil([&] { return portal_.bound.size() == 2; }));
    EXPECT_EQ(portal_.sessions.size(), 2);
    EXPECT_EQ(shortcut->sessionHandle(), portal_.sessions.value(1));
    EXPECT_EQ(portal_.bound[1].preferredTrigger, "SHIFT+LOGO+v");
    int activations = 0;
    QObject::connect(shortcut.get(), &GlobalShortcut::activated, [&] { ++activations; });
    portal_.activate(shortcut->sessionHandle(), "openPanel");
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
    EXPECT_TRUE(changes.isEmpty());

    // Closed again at once: the desktop does not want it, and the app stops asking.
    portal_.closeSession(shortcut->sessionHandle());
    ASSERT_TRUE(waitUntil([&] { return !shortcut->canGrab(); }));
    EXPECT_EQ(changes, QList<bool>{false});
    // No third session: after the second close the client stops, emitting false once.
    EXPECT_EQ(portal_.sessions.size(), 2);
}

TEST(PortalGlobalShortcutAbsentTest, WithoutAPortalNothingCanBeGrabbed) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.failure().toStdString();
    // No connection holds the portal's name on this bus, so the client's calls cannot be answered.
    PortalGlobalShortcut shortcut(bus.connect("portal-absent"));
    EXPECT_FALSE(shortcut.canGrab());
    EXPECT_FALSE(shortcut.setShortcut(GlobalShortcut::defaultOpenPanel()));
    EXPECT_TRUE(shortcut.shortcut().isEmpty());

    // A connection by a name that was never opened is not connected, and nothing can be grabbed
    // through it.
    PortalGlobalShortcut disconnected(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_FALSE(disconnected.canGrab());
}

TEST(PortalGlobalShortcutTriggerTest, KeysAreNamedAsThePortalNamesThem) {
    // Modifiers come first as SHIFT, CTRL, ALT or LOGO, then the key as a lower-case letter or a
    // name such as F5 or space. An empty sequence, or one of more than one chord, gives an empty
    // string.
    const std::pair<QKeySequence, QString> cases[] = {
        {QKeySequence(Qt::ShiftModifier | Qt::MetaModifier | Qt::Key_V), "SHIFT+LOGO+v"},
        {QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_F5), "CTRL+ALT+F5"},
        {QKeySequence(Qt::MetaModifier | Qt::Key_Space), "LOGO+space"},
        {QKeySequence(), ""},
        {QKeySequence(Qt::Key_A, Qt::Key_B), ""},
    };
    for (const auto& [keys, text] : cases) {
        EXPECT_EQ(PortalGlobalShortcut::triggerText(keys), text) << keys.toString().toStdString();
    }
}

}  // namespace
