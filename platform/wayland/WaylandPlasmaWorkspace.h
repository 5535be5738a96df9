#pragma once

#include "core/Error.h"
#include "platform/Workspace.h"
#include "platform/xdg/DesktopEntries.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

class IconTheme;
class WaylandConnection;
struct org_kde_plasma_window_management;
struct org_kde_plasma_window;
struct wl_array;

// The desktop on KDE Plasma. The windows and the active one come from KWin's
// org_kde_plasma_window_management, on a connection and thread of its own; an app's id is its
// window's app id, its name the Name of its desktop entry. KWin offers that protocol only to
// a program whose installed desktop entry runs it by its absolute path and lists the protocol
// under X-KDE-Wayland-Interfaces; elsewhere no window is known and `frontmostApplication` is
// none. Same contract as WaylandWorkspace: every call may come from any
// thread.
class WaylandPlasmaWorkspace : public Workspace {
public:
    // Connects to `socket` (empty: $WAYLAND_DISPLAY). Fails only when no compositor answers.
    static Result<std::unique_ptr<WaylandPlasmaWorkspace>> open(const QByteArray& socket = {});
    ~WaylandPlasmaWorkspace() override;

    // Whether the compositor tells which window is active.
    bool knowsWindows() const { return manager_ != nullptr; }
    bool knowsFrontmostApplication() const override { return knowsWindows(); }

    // The app of the window in the active state; none when none is active or nothing tells.
    std::optional<AppIdentity> frontmostApplication() const override;
    // The front app (see WaylandClipboardSource): unknown when two windows are active at once,
    // or once the compositor announced more windows than are followed.
    ClipboardSource clipboardSource(int64_t changeCount) const override;
    // The apps with windows, one entry per app id.
    QList<AppIdentity> runningApplications() const override;
    // From the freedesktop icon theme by the file's MIME type (see FileIconRenderer).
    std::optional<QByteArray> iconPNG(const QString& path) const override;

private:
    // What the compositor told about one window; counted once its initial state is complete.
    struct Window {
        org_kde_plasma_window* handle = nullptr;
        QString appId;
        bool active = false;
        bool complete = false;
    };

    explicit WaylandPlasmaWorkspace(std::unique_ptr<WaylandConnection> connection);
    static void onWindowWithUuid(void* data, org_kde_plasma_window_management* manager, uint32_t id,
                                 const char* uuid);
    static void onAppId(void* data, org_kde_plasma_window* handle, const char* appId);
    static void onState(void* data, org_kde_plasma_window* handle, uint32_t flags);
    static void onInitialState(void* data, org_kde_plasma_window* handle);
    static void onUnmapped(void* data, org_kde_plasma_window* handle);
    // Applies `change` to the window of `handle`, under the lock.
    template <typename Change>
    void update(org_kde_plasma_window* handle, Change change);
    AppIdentity appIdentity(const QString& appId) const;

    std::unique_ptr<WaylandConnection> connection_;
    org_kde_plasma_window_management* manager_ = nullptr;
    mutable std::mutex mutex_;
    // Every window the compositor announced and has not unmapped, in the order it did.
    QList<Window> windows_;
    // Whether a window was announced past the cap and is not followed.
    bool overflowed_ = false;
    std::unique_ptr<IconTheme> iconTheme_;
    DesktopEntries entries_;
};
