#pragma once

#include "core/Error.h"
#include "platform/Workspace.h"
#include "platform/xdg/DesktopEntries.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

class IconTheme;
class WaylandConnection;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct wl_array;

// The desktop on a Wayland compositor. The windows and the active one come from
// zwlr_foreign_toplevel_manager_v1 (wlroots compositors: sway, Hyprland, labwc, ...), on a
// connection and thread of its own; an app's id is its toplevel's app id, its name the Name
// of its desktop entry. Where the compositor offers no such protocol (GNOME; KDE Plasma has
// WaylandPlasmaWorkspace), no window is known: `frontmostApplication` is none, so excluded
// apps cannot be recognised there. Every call may come from any thread.
class WaylandWorkspace : public Workspace {
public:
    // Connects to `socket` (empty: $WAYLAND_DISPLAY). Fails only when no compositor answers.
    static Result<std::unique_ptr<WaylandWorkspace>> open(const QByteArray& socket = {});
    ~WaylandWorkspace() override;

    // Whether the compositor tells which window is active.
    bool knowsWindows() const { return manager_ != nullptr; }
    bool knowsFrontmostApplication() const override { return knowsWindows(); }

    // The app of the activated toplevel; none when none is activated or nothing tells.
    std::optional<AppIdentity> frontmostApplication() const override;
    // The front app (see WaylandClipboardSource): unknown when two toplevels are activated at
    // once, or once the compositor announced more toplevels than are followed.
    ClipboardSource clipboardSource(int64_t changeCount) const override;
    // The apps with toplevels, one entry per app id.
    QList<AppIdentity> runningApplications() const override;
    // From the freedesktop icon theme by the file's MIME type (see FileIconRenderer).
    std::optional<QByteArray> iconPNG(const QString& path) const override;

private:
    // What the compositor last told about one toplevel, complete at its `done` event.
    struct Toplevel {
        QString appId;
        bool activated = false;
    };
    struct PendingToplevel {
        Toplevel pending;
        bool known = false;
    };

    explicit WaylandWorkspace(std::unique_ptr<WaylandConnection> connection);
    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                           zwlr_foreign_toplevel_handle_v1* handle);
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
    static void onAppId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId);
    static void onState(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* state);
    static void onDone(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    static void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    AppIdentity appIdentity(const QString& appId) const;

    std::unique_ptr<WaylandConnection> connection_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    // The connection's thread only.
    QHash<zwlr_foreign_toplevel_handle_v1*, PendingToplevel> pending_;
    mutable std::mutex mutex_;
    // Toplevels as of their last `done`, in the order they appeared.
    QList<std::pair<zwlr_foreign_toplevel_handle_v1*, Toplevel>> toplevels_;
    // Whether a toplevel was announced past the cap and is not followed.
    bool overflowed_ = false;
    std::unique_ptr<IconTheme> iconTheme_;
    DesktopEntries entries_;
};
