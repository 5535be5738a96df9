/*
 * Brings up the portal chain for one test in a fixed order, returning from the constructor with
 * failure_ set at the first step that fails. The steps are a private session bus, then a KWin on
 * that bus granted fake input for this test program. Then come the portal backend and the portal,
 * each launched by start and awaited by bus name, and finally a check that the portal offers
 * GlobalShortcuts. pressKeys drives KWin's keyboard over Wayland, while shortcutKeys and
 * setShortcutKeys talk to kglobalaccel over the bus. The destructor stops the portal, then the
 * backend, then KWin; the bus, declared first, is destroyed last.
 */
#include "support/KdePortalStack.h"

#include "support/WaitUntil.h"

#include <sys/prctl.h>
#include <wayland-client.h>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <cstring>

#include "fake-input-client.h"

namespace {

const QString kBackendName = QStringLiteral("org.freedesktop.impl.portal.desktop.kde");
const QString kPortalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kGlobalAccelName = QStringLiteral("org.kde.kglobalaccel");
const QString kPackages = QStringLiteral(
    "(Debian packages xdg-desktop-portal, xdg-desktop-portal-kde and kwin-wayland, see "
    "scripts/install-deps)");
constexpr std::chrono::seconds kStartDeadline(120);
// The first version of KWin's fake input with keyboard keys.
constexpr uint32_t kKeyboardVersion = 4;

// The first of `candidates` that is an executable file; empty when none is.
QString firstExecutable(const QStringList& candidates) {
    for (const QString& path : candidates) {
        if (QFileInfo(path).isExecutable()) {
            return path;
        }
    }
    return {};
}

// Where Debian puts the backend: the multiarch library folder's libexec.
QStringList backendCandidates() {
    // The fixed libexec path first, then one candidate per folder under /usr/lib in the listing's
    // order; firstExecutable keeps the first executable one.
    QStringList candidates{QStringLiteral("/usr/libexec/xdg-desktop-portal-kde")};
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString& folder : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        candidates.append(lib.filePath(folder + QStringLiteral("/libexec/xdg-desktop-portal-kde")));
    }
    return candidates;
}

QStringList actionId(const QString& component, const QString& action) {
    // kglobalaccel names an action by four strings: here the component and action, the other two
    // left empty, for both shortcut calls below.
    return {component, action, QString(), QString()};
}

}  // namespace

KdePortalStack::KdePortalStack()
    : backend_(std::make_unique<QProcess>()), portal_(std::make_unique<QProcess>()) {
    const QString portal = firstExecutable({QStringLiteral("/usr/libexec/xdg-desktop-portal")});
    const QString backend = firstExecutable(backendCandidates());
    if (portal.isEmpty() || backend.isEmpty()) {
        failure_ = QStringLiteral("%1 is not installed %2")
                       .arg(portal.isEmpty() ? QStringLiteral("xdg-desktop-portal")
                                             : QStringLiteral("xdg-desktop-portal-kde"),
                            kPackages);
        return;
    }
    // bus_ is declared before every other member, so it has already started, or failed, before
    // this body runs.
    if (!bus_.isRunning()) {
        failure_ = bus_.failure();
        return;
    }
    if (!folder_.isValid()) {
        failure_ = QStringLiteral("cannot make the portals' private folder");
        return;
    }
    // The grant names this test executable, so KWin advertises org_kde_kwin_fake_input to
    // pressKeys's connection; passing the bus also turns KWin's global shortcuts on.
    kwin_ = std::make_unique<KWinServer>(
        QList<KWinServer::Grant>{
            {QCoreApplication::applicationFilePath(), {QStringLiteral("org_kde_kwin_fake_input")}}},
        bus_.address());
    if (!kwin_->isRunning()) {
        failure_ = kwin_->failure();
        return;
    }
    // KWin serves kglobalaccel once its input is up, a moment after it accepts clients.
    QDBusConnection watcher = bus_.connect(QStringLiteral("kde-portal-stack"));
    if (!waitUntil([&] { return watcher.interface()->isServiceRegistered(kGlobalAccelName); },
                   kStartDeadline)) {
        failure_ = QStringLiteral("KWin did not take %1 on the bus").arg(kGlobalAccelName);
        return;
    }
    // The backend must own its bus name before the portal starts; the || stops at the first
    // program that fails, whose start has already set failure_.
    if (!start(*backend_, backend, kBackendName, QStringLiteral("backend.log")) ||
        !start(*portal_, portal, kPortalName, QStringLiteral("portal.log"))) {
        return;
    }
    const QDBusMessage introspection = watcher.call(
        QDBusMessage::createMethodCall(
            kPortalName, QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")),
        QDBus::Block, 60'000);
    // Without a reply within 60 seconds the message has no arguments, value(0) gives an empty
    // string, and the check fails as for a portal lacking the interface.
    if (!introspection.arguments().value(0).toString().contains(
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"))) {
        failure_ = QStringLiteral("the portal offers no GlobalShortcuts: ") +
                   logTail(QStringLiteral("portal.log"));
    }
}

KdePortalStack::~KdePortalStack() {
    // Each program stops before the ones it relies on: the portal, the backend, then KWin, whose
    // own destructor stops its process.
    for (QProcess* process : {portal_.get(), backend_.get()}) {
        if (process->state() == QProcess::NotRunning) {
            continue;
        }
        process->terminate();
        if (!process->waitForFinished(10'000)) {
            process->kill();
            process->waitForFinished(1'000);
        }
    }
    kwin_.reset();
}

bool KdePortalStack::start(QProcess& process, const QString& program, const QString& busName,
                           const QString& log) {
    // Starting from KWin's client environment points the programs at its runtime folder and
    // socket, with DISPLAY removed.
    QProcessEnvironment environment = kwin_->environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    // The backend opens no window for shortcuts; Qt 5's Wayland platform is not installed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Both programs share these folders; mkpath on an existing folder succeeds without change.
    for (const char* name : {"home", "config", "cache", "data"}) {
        QDir().mkpath(folder_.filePath(QString::fromLatin1(name)));
    }
    environment.insert(QStringLiteral("HOME"), folder_.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder_.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder_.filePath(QStringLiteral("data")));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder_.path());
    // Standard output truncates the log and standard error appends to the same file, so one log
    // holds both.
    process.setStandardOutputFile(folder_.filePath(log));
    process.setStandardErrorFile(folder_.filePath(log), QIODevice::Append);
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(program, {});
    if (!process.waitForStarted(30'000)) {
        failure_ = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return false;
    }
    QDBusConnection watcher = bus_.connect(QStringLiteral("kde-portal-stack"));
    const bool up = waitUntil(
        [&] {
            return watcher.interface()->isServiceRegistered(busName) ||
                   process.state() == QProcess::NotRunning;
        },
        kStartDeadline);
    // A process that exited also ends the wait, so its state is checked again to tell that from
    // the name being taken in time.
    if (!up || process.state() == QProcess::NotRunning) {
        failure_ =
            QStringLiteral("%1 did not take %2 on the bus: %3").arg(program, busName, logTail(log));
        return false;
    }
    return true;
}

QString KdePortalStack::logTail(const QString& log) const {
    QFile file(folder_.filePath(log));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("(no output)");
    }
    // Reads the last 2000 bytes: a 5000-byte log is read from offset 3000, a 300-byte one from
    // offset 0.
    file.seek(std::max<qint64>(0, file.size() - 2000));
    return QString::fromLocal8Bit(file.read(2000));
}

bool KdePortalStack::pressKeys(const QList<quint32>& keys) {
    // A new connection on each call, by KWin's absolute socket path, closed again before
    // returning.
    wl_display* display = wl_display_connect(QFile::encodeName(kwin_->socket()).constData());
    if (display == nullptr) {
        return false;
    }
    org_kde_kwin_fake_input* input = nullptr;
    // The global handler binds fake input at version 4 when KWin offers at least that, storing the
    // proxy through data into input; removals are ignored.
    static const wl_registry_listener listener{
        [](void* data, wl_registry* registry, uint32_t name, const char* interface,
           uint32_t version) {
            if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
                version >= kKeyboardVersion) {
                *static_cast<org_kde_kwin_fake_input**>(data) =
                    static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
                        registry, name, &org_kde_kwin_fake_input_interface, kKeyboardVersion));
            }
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &input);
    // The roundtrip makes KWin announce its globals and returns after the handler above has seen
    // each, so input is set here only if KWin granted it.
    bool pressed = wl_display_roundtrip(display) >= 0 && input != nullptr;
    if (pressed) {
        org_kde_kwin_fake_input_authenticate(input, "Brimwell tests", "press a global shortcut");
        // Pressed in order, released in reverse: keys {Ctrl, Alt, T} go down Ctrl, Alt, T and up
        // T, Alt, Ctrl, so the modifiers are held around the last key.
        for (quint32 key : keys) {
            org_kde_kwin_fake_input_keyboard_key(input, key, WL_KEYBOARD_KEY_STATE_PRESSED);
        }
        for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
            org_kde_kwin_fake_input_keyboard_key(input, *key, WL_KEYBOARD_KEY_STATE_RELEASED);
        }
        // Flushes the key requests and returns once KWin has handled them; its result becomes the
        // answer.
        pressed = wl_display_roundtrip(display) >= 0;
        org_kde_kwin_fake_input_destroy(input);
    }
    // Reached on every path after connecting, whether or not any keys were sent.
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return pressed;
}

QList<int> KdePortalStack::shortcutKeys(const QString& component, const QString& action) {
    const QDBusReply<QList<int>> keys =
        bus_.connect(QStringLiteral("kde-portal-stack"))
            .call(QDBusMessage::createMethodCall(kGlobalAccelName, QStringLiteral("/kglobalaccel"),
                                                 QStringLiteral("org.kde.KGlobalAccel"),
                                                 QStringLiteral("shortcut"))
                  << actionId(component, action));
    // An error reply, a timeout or a reply of another type leaves the reply invalid, which gives
    // an empty list.
    return keys.isValid() ? keys.value() : QList<int>();
}

bool KdePortalStack::setShortcutKeys(const QString& component, const QString& action,
                                     const QList<int>& keys) {
    const QDBusMessage reply =
        bus_.connect(QStringLiteral("kde-portal-stack"))
            .call(QDBusMessage::createMethodCall(kGlobalAccelName, QStringLiteral("/kglobalaccel"),
                                                 QStringLiteral("org.kde.KGlobalAccel"),
                                                 QStringLiteral("setForeignShortcut"))
                  << actionId(component, action) << QVariant::fromValue(keys));
    // True on any normal reply; an error from kglobalaccel or no answer gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}
