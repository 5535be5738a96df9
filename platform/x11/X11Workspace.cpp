/*
 * Answers which app is in front, which apps are running and which app made a clipboard copy, by
 * reading window properties through two X11Desktop connections and naming each app through
 * DesktopEntries. frontmostApplication and runningApplications use `desktop_` under `mutex_`.
 * clipboardSource uses `sourceDesktop_` under `sourceMutex_`, and the helpers it calls
 * (processSource, windowsOf, activeWindowSource) read only `sourceDesktop_`, so they run under
 * that lock. Each locked call first discards the events queued on its connection. A clipboard copy
 * is traced from its owner window to a process, then to that process's windows or its executable
 * under /proc, and otherwise to the active window.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/x11/X11Desktop.h"
#include "platform/xdg/FileIconRenderer.h"
#include "platform/xdg/IconTheme.h"

#include <limits.h>
#include <unistd.h>
#include <QFile>
#include <QSet>
#include <QSysInfo>

namespace {

// Most windows looked at for the windows of the clipboard owner's process.
constexpr qsizetype kMaxOwnerCandidates = 4096;
// /proc/<pid>/comm holds at most 16 bytes; a little room for its newline.
constexpr qint64 kMaxCommBytes = 64;

// The name of the program that process `pid` runs: the file name of its executable, else
// the name the kernel keeps for it; empty when the process is gone or hidden from us.
QString programName(uint32_t pid) {
    // For pid 1234 this is "/proc/1234".
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    char target[PATH_MAX];
    // readlink adds no terminating NUL, so `length` bounds the copy. A length equal to the buffer
    // size may be a cut-off path and is treated like a failure (-1), falling through to comm.
    const ssize_t length = readlink(proc + "/exe", target, sizeof target);
    if (length > 0 && length < static_cast<ssize_t>(sizeof target)) {
        const QString path = QFile::decodeName(QByteArray(target, length));
        // With no '/', lastIndexOf gives -1 and mid(0) keeps the whole path. The 10 chopped below
        // is the length of " (deleted)".
        const QString name = path.mid(path.lastIndexOf('/') + 1);
        // An executable replaced while it runs reads as "<path> (deleted)".
        return name.endsWith(QLatin1String(" (deleted)")) ? name.chopped(10) : name;
    }
    // Reached when the link cannot be read or did not fit.
    QFile comm(QString::fromLatin1(proc + "/comm"));
    if (!comm.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Reads at most kMaxCommBytes; trimmed() drops the trailing newline.
    return QString::fromUtf8(comm.read(kMaxCommBytes)).trimmed();
}

}  // namespace

// Opens two separate connections to the same display, so clipboardSource never waits on `mutex_`.
// If either open fails, its error is returned, and any connection already made is destroyed with
// its Result.
Result<std::unique_ptr<X11Workspace>> X11Workspace::open(const QString& display,
                                                         ClipboardOwner clipboardOwner) {
    auto desktop = X11Desktop::open(display);
    if (!desktop) {
        return std::unexpected(desktop.error());
    }
    auto sourceDesktop = X11Desktop::open(display);
    if (!sourceDesktop) {
        return std::unexpected(sourceDesktop.error());
    }
    return std::unique_ptr<X11Workspace>(new X11Workspace(
        std::move(*desktop), std::move(*sourceDesktop), std::move(clipboardOwner)));
}

// The icon theme is taken once, here, and is not refreshed afterwards.
X11Workspace::X11Workspace(std::unique_ptr<X11Desktop> desktop,
                           std::unique_ptr<X11Desktop> sourceDesktop, ClipboardOwner clipboardOwner)
    : desktop_(std::move(desktop)),
      sourceDesktop_(std::move(sourceDesktop)),
      clipboardOwner_(std::move(clipboardOwner)),
      iconTheme_(IconTheme::fromApplication()) {}

X11Workspace::~X11Workspace() = default;

// A window without a readable identity gives no app.
std::optional<AppIdentity> X11Workspace::frontmostApplication() const {
    std::lock_guard lock(mutex_);
    desktop_->discardEvents();
    const auto window = desktop_->windowIdentity(desktop_->activeWindow());
    if (!window) {
        return std::nullopt;
    }
    return appIdentity(*window);
}

// The owner callback runs before `sourceMutex_` is taken, so it never runs under that lock. No
// owner, XCB_WINDOW_NONE, or an owner missing from clientPids all fall back to the active window.
ClipboardSource X11Workspace::clipboardSource(int64_t changeCount) const {
    const std::optional<xcb_window_t> owner =
        clipboardOwner_ ? clipboardOwner_(changeCount) : std::nullopt;
    std::lock_guard lock(sourceMutex_);
    sourceDesktop_->discardEvents();
    if (owner && *owner != XCB_WINDOW_NONE) {
        const QHash<xcb_window_t, uint32_t> pids = sourceDesktop_->clientPids({*owner});
        if (const auto pid = pids.constFind(*owner); pid != pids.cend()) {
            return processSource(*pid);
        }
    }
    return activeWindowSource();
}

// Apps are deduplicated by appId in clientWindows order, so the first regular window of an id
// names it.
QList<AppIdentity> X11Workspace::runningApplications() const {
    std::lock_guard lock(mutex_);
    desktop_->discardEvents();
    QList<AppIdentity> apps;
    QSet<QString> seen;
    for (const xcb_window_t window : desktop_->clientWindows()) {
        if (!isRegularWindow(*desktop_, window) || isOwnWindow(*desktop_, window)) {
            continue;
        }
        const auto identity = desktop_->windowIdentity(window);
        if (!identity || seen.contains(identity->appId)) {
            continue;
        }
        seen.insert(identity->appId);
        apps.append(appIdentity(*identity));
    }
    return apps;
}

std::optional<QByteArray> X11Workspace::iconPNG(const QString& path) const {
    return FileIconRenderer::iconPNG(*iconTheme_, path);
}

// Naming order is the desktop entry's Name, then the WM_CLASS class, then the appId itself.
AppIdentity X11Workspace::appIdentity(const X11WindowIdentity& window) const {
    const auto name = entries_.nameForApp(window.appId, window.className, window.instanceName);
    if (name) {
        return {window.appId, *name};
    }
    return {window.appId, window.className.isEmpty() ? window.appId : window.className};
}

// Checks run in this order: this process gives none; a viewable window returns at once; a dock or
// desktop window gives none, even if a hidden window was also seen; then the first hidden window;
// then the executable.
ClipboardSource X11Workspace::processSource(uint32_t pid) const {
    if (pid == static_cast<uint32_t>(getpid())) {
        return ClipboardSource{};
    }
    const X11Desktop& desktop = *sourceDesktop_;
    // A shown window names the app best; a hidden one (a password manager that hid its
    // window as it copied) still names it.
    std::optional<AppIdentity> hidden;
    bool showsPanel = false;
    for (const xcb_window_t window : windowsOf(pid)) {
        if (isPanel(desktop, window)) {
            showsPanel = true;
            continue;
        }
        const auto identity = desktop.windowIdentity(window);
        if (!identity) {
            continue;
        }
        if (desktop.isViewable(window)) {
            return ClipboardSource{appIdentity(*identity), false};
        }
        if (!hidden) {
            hidden = appIdentity(*identity);
        }
    }
    if (showsPanel) {
        return ClipboardSource{};
    }
    if (hidden) {
        return ClipboardSource{std::move(hidden), false};
    }
    return ClipboardSource{executableIdentity(pid), false};
}

// Example: active 0x1, client list [0x1,0x2], top-level [0x2,0x3] gives candidates
// [0x1,0x1,0x2,0x2,0x3]. If all three windows belong to `pid`, the result is [0x1,0x2,0x3].
QList<xcb_window_t> X11Workspace::windowsOf(uint32_t pid) const {
    const X11Desktop& desktop = *sourceDesktop_;
    QList<xcb_window_t> candidates{desktop.activeWindow()};
    candidates += desktop.clientWindows();
    candidates += desktop.topLevelWindows();
    candidates.removeAll(XCB_WINDOW_NONE);
    // Only the first kMaxOwnerCandidates candidates are kept, so the active and listed windows
    // survive the cut first.
    candidates.resize(std::min(candidates.size(), kMaxOwnerCandidates));
    const QHash<xcb_window_t, uint32_t> pids = desktop.clientPids(candidates);
    QList<xcb_window_t> windows;
    for (const xcb_window_t window : candidates) {
        // A window absent from `pids` reads as 0.
        if (pids.value(window) == pid && !windows.contains(window)) {
            windows.append(window);
        }
    }
    return windows;
}

// A dock, a desktop, this app's own window, or a window without identity gives an empty source.
ClipboardSource X11Workspace::activeWindowSource() const {
    const X11Desktop& desktop = *sourceDesktop_;
    const xcb_window_t active = desktop.activeWindow();
    if (isPanel(desktop, active) || isOwnWindow(desktop, active)) {
        return {};
    }
    const auto identity = desktop.windowIdentity(active);
    if (!identity) {
        return {};
    }
    return {appIdentity(*identity), false};
}

// Tries the single desktop entry that runs the program. Otherwise the program name is the id,
// named by an entry with that id if one exists, else by the program name itself.
std::optional<AppIdentity> X11Workspace::executableIdentity(uint32_t pid) const {
    const QString program = programName(pid);
    if (program.isEmpty()) {
        return std::nullopt;
    }
    if (std::optional<AppIdentity> app = entries_.appRunning(program)) {
        return app;
    }
    return AppIdentity{program, entries_.nameForApp(program, program, {}).value_or(program)};
}

bool X11Workspace::isRegularWindow(const X11Desktop& desktop, xcb_window_t window) {
    const QList<xcb_atom_t> types = desktop.windowTypes(window);
    // A window without a type is a normal window (or a dialog, when transient).
    return types.isEmpty() ||
           types.contains(desktop.atom(X11Desktop::Atom::NetWmWindowTypeNormal)) ||
           types.contains(desktop.atom(X11Desktop::Atom::NetWmWindowTypeDialog));
}

bool X11Workspace::isPanel(const X11Desktop& desktop, xcb_window_t window) {
    const QList<xcb_atom_t> types = desktop.windowTypes(window);
    return types.contains(desktop.atom(X11Desktop::Atom::NetWmWindowTypeDock)) ||
           types.contains(desktop.atom(X11Desktop::Atom::NetWmWindowTypeDesktop));
}

// A matching pid counts as this process only when the window's host is empty or equals this
// machine's host name.
bool X11Workspace::isOwnWindow(const X11Desktop& desktop, xcb_window_t window) {
    const auto pid = desktop.windowPid(window);
    if (!pid || *pid != static_cast<uint32_t>(getpid())) {
        return false;
    }
    // A process id names a process on one host only.
    const QString host = desktop.clientMachine(window);
    return host.isEmpty() || host == QSysInfo::machineHostName();
}
