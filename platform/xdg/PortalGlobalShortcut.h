#pragma once

#include "platform/GlobalShortcut.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QString>
#include <QVariantMap>

class QDBusMessage;
class QDBusObjectPath;
class QDBusPendingCall;

// The global shortcut through the desktop portal (org.freedesktop.portal.GlobalShortcuts, which
// KDE Plasma offers): one portal session, in which the shortcut "openPanel" is bound with the
// keys asked for as its preferred trigger. The desktop has the last word: it may ask the user
// first, and the user may change the trigger in the desktop's settings. Where no portal offers
// the interface, or it refuses the session or the binding, or answers without binding the
// shortcut, `canGrab` turns false (with `canGrabChanged`) and nothing is grabbed. When the
// desktop closes the session, a new one is opened and the keys bound again; a session closed
// again within a minute of that is taken as a refusal. Signals are believed only from the
// portal's own bus name, and `activated` only for this object's session and shortcut id.
// Main thread.
//
// Plasma 5.27 binds only the shortcuts a session is opened with (its BindShortcuts binds
// nothing and opens System Settings instead), and names their group after the session's
// token when the app has no app id, as apps outside a sandbox have not: so the session is
// opened with the shortcut and a fixed token, and is not bound again, not even for other keys,
// when the portal's answer already lists it. The keys are then changed in System Settings.
class PortalGlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    // The portal's bus name and object path.
    static constexpr const char* serviceName = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
    // The id of the one shortcut this app binds.
    static constexpr const char* shortcutId = "openPanel";
    // The token of every session: the group of shortcuts the desktop keeps for this app.
    static constexpr const char* sessionToken = "brimwell";

    // Uses the portal on `bus`; the session is opened by the first `setShortcut`. `canGrab` is
    // false from the start when the bus is not connected or nothing owns or can start the
    // portal's name.
    explicit PortalGlobalShortcut(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalGlobalShortcut() override;

    // Asks the portal to bind `keys` (one key with modifiers). False when the portal is known
    // to be missing or to have refused, or the key has no portal name; true otherwise, since
    // the answer comes later: a refusal then turns `canGrab` false.
    bool setShortcut(const QKeySequence& keys) override;
    // Ends the session; a later `setShortcut` opens a new one.
    void clear() override;
    // The keys last asked for while the portal has not refused; empty when none.
    QKeySequence shortcut() const override;
    bool canGrab() const override { return available_; }

    // The portal's text for `keys` ("SHIFT+LOGO+v": modifiers CTRL, ALT, SHIFT, LOGO, then the
    // key's XKB name); empty when it is not one key with a name.
    static QString triggerText(const QKeySequence& keys);

    // The session's object path once the portal has opened it; empty before.
    QString sessionHandle() const { return session_; }

private slots:
    void onSessionResponse(uint response, const QVariantMap& results, const QDBusMessage& message);
    void onBindResponse(uint response, const QVariantMap& results, const QDBusMessage& message);
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options, const QDBusMessage& message);
    void onSessionClosed(const QVariantMap& details, const QDBusMessage& message);

private:
    void createSession();
    void bind();
    // The shortcut list of CreateSession's and BindShortcuts' calls, for the keys asked for.
    QVariant shortcutList() const;
    // Closes the session at the portal, then forgets it.
    void closeSession();
    // Forgets the session and any request under way, without telling the portal.
    void forgetSession();
    // Sends `call` on `bus_`, which answers with the path of a request whose Response the slot
    // `responseSlot` receives; returns the path it listens on (empty when it cannot listen).
    QString request(QDBusMessage call, const QString& token, const char* responseSlot);
    // A fresh handle token, unique within this process.
    static QString nextToken();
    // The portal refused or is missing: nothing is grabbed from now on.
    void fail(const QString& reason);
    // Whether `message` comes from the portal's own bus name.
    bool isFromPortal(const QDBusMessage& message) const;

    QDBusConnection bus_;
    bool available_ = true;
    QKeySequence keys_;
    QString session_;
    // Whether the portal's answer to the session listed the shortcut as bound.
    bool boundWithSession_ = false;
    QString sessionRequest_;
    QString bindRequest_;
    // Started when a session the desktop closed is opened again.
    QElapsedTimer reopened_;
};
