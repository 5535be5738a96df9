#pragma once

#include "support/KWinServer.h"
#include "support/PrivateSessionBus.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

// KDE Plasma's desktop portal, real and headless, for one test: on a private session bus, a
// KWin that serves global shortcuts there (org.kde.kglobalaccel), Plasma's portal backend
// (xdg-desktop-portal-kde) and the portal (xdg-desktop-portal) choosing it as a Plasma session
// does (XDG_CURRENT_DESKTOP=KDE). Each program has private folders; all are stopped with the
// object, and killed with a test process that dies. KWin grants this test program its fake
// input (org_kde_kwin_fake_input), so that a test presses real keys.
class KdePortalStack {
public:
    // Starts every program in turn; waits until the portal answers on the bus.
    KdePortalStack();
    ~KdePortalStack();

    // Whether every program is up; when not, `failure` says which and why (a missing program
    // names its Debian package).
    bool isRunning() const { return failure_.isEmpty(); }
    QString failure() const { return failure_; }

    // The bus, for the clients a test connects.
    PrivateSessionBus& bus() { return bus_; }

    // Presses `keys` (Linux key codes, modifiers first) together on KWin's keyboard, through
    // its fake input, then releases them; true once KWin has taken the events.
    bool pressKeys(const QList<quint32>& keys);

    // The keys kglobalaccel holds for `action` of `component` (Qt key codes with modifiers);
    // empty when none or unknown.
    QList<int> shortcutKeys(const QString& component, const QString& action);

    // Sets those keys as System Settings does when the user records others.
    bool setShortcutKeys(const QString& component, const QString& action, const QList<int>& keys);

private:
    // Starts `program` with `environment`, its output into `log` in the private folder; waits
    // until `busName` has an owner on the bus.
    bool start(QProcess& process, const QString& program, const QString& busName,
               const QString& log);
    QString logTail(const QString& log) const;

    PrivateSessionBus bus_;
    QTemporaryDir folder_;
    std::unique_ptr<KWinServer> kwin_;
    std::unique_ptr<QProcess> backend_;
    std::unique_ptr<QProcess> portal_;
    QString failure_;
};
