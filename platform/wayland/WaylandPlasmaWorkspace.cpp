/*
 * Tracks the windows of KDE Plasma through its window-management protocol to tell which app is
 * active, which apps are running, and which app a copy came from. `open` binds the manager only
 * when the compositor announces windows by UUID. Its listener handles `window_with_uuid` alone,
 * and two round trips let the windows and their first states arrive before the connection's thread
 * starts. Each window gets its own object and listener, whose handlers update that window's entry
 * in `windows_` under `mutex_`. The queries read the same list under the same lock and count a
 * window only once its initial state has arrived. Unmapping removes the entry and destroys the
 * window object.
 */
#include "platform/wayland/WaylandPlasmaWorkspace.h"

#include "plasma-window-management-client.h"
#include "platform/wayland/WaylandClipboardSource.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/xdg/FileIconRenderer.h"
#include "platform/xdg/IconTheme.h"

namespace {

// Windows tracked at most; a compositor announcing more is not followed further.
constexpr qsizetype kMaxWindows = 4096;
// `onAppId` cuts longer app ids to this many bytes.
constexpr qsizetype kMaxAppIdBytes = 1024;
// KWin names windows by a UUID (under 40 characters); a window under a far longer name is
// not followed.
constexpr size_t kMaxUuidBytes = 128;
// The version that announces windows by UUID, and the highest whose events this code knows.
constexpr uint32_t kMinVersion = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_WINDOW_WITH_UUID_SINCE_VERSION;
// The version asked for when binding, so no event newer than the ones this code handles is sent.
constexpr uint32_t kMaxVersion = 16;

// Stands for every event this workspace does not need.
constexpr auto ignore = [](auto...) {};

}  // namespace

Result<std::unique_ptr<WaylandPlasmaWorkspace>> WaylandPlasmaWorkspace::open(
    const QByteArray& socket) {
    Result<std::unique_ptr<WaylandConnection>> connection = WaylandConnection::connect(socket);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<WaylandPlasmaWorkspace> workspace(
        new WaylandPlasmaWorkspace(std::move(*connection)));
    const std::optional<WaylandConnection::Global> global =
        workspace->connection_->global(org_kde_plasma_window_management_interface.name);
    // Without the global, or with an older version, `manager_` stays null; the workspace is still
    // returned and reports no windows.
    if (global && global->version >= kMinVersion) {
        workspace->manager_ = static_cast<org_kde_plasma_window_management*>(
            workspace->connection_->bind(&org_kde_plasma_window_management_interface, kMaxVersion));
    }
    if (workspace->manager_) {
        // The static listener is shared; the workspace pointer passed with it tells the handlers
        // which instance is meant.
        static const org_kde_plasma_window_management_listener listener = {
            .show_desktop_changed = ignore,
            .window = ignore,
            .stacking_order_changed = ignore,
            .stacking_order_uuid_changed = ignore,
            .window_with_uuid = &WaylandPlasmaWorkspace::onWindowWithUuid,
        };
        org_kde_plasma_window_management_add_listener(workspace->manager_, &listener,
                                                      workspace.get());
        // The windows, then each one's initial state.
        workspace->connection_->roundTrip();
        // The first round trip delivered the windows, and their get_window_by_uuid requests; this
        // second one delivers each window's initial events.
        workspace->connection_->roundTrip();
    }
    // Started only after the round trips, so the handlers above ran on this thread first.
    workspace->connection_->start();
    return workspace;
}

WaylandPlasmaWorkspace::WaylandPlasmaWorkspace(std::unique_ptr<WaylandConnection> connection)
    : connection_(std::move(connection)), iconTheme_(IconTheme::fromApplication()) {}

WaylandPlasmaWorkspace::~WaylandPlasmaWorkspace() {
    // Stopped before the window objects are destroyed, so no handler runs against them.
    connection_->stop();
    for (const Window& window : windows_) {
        org_kde_plasma_window_destroy(window.handle);
    }
    if (manager_) {
        org_kde_plasma_window_management_destroy(manager_);
    }
}

void WaylandPlasmaWorkspace::onWindowWithUuid(void* data, org_kde_plasma_window_management* manager,
                                              uint32_t, const char* uuid) {
    auto* self = static_cast<WaylandPlasmaWorkspace*>(data);
    // A null name is dropped, and so is an over-long one: `qstrnlen` scans at most 129 bytes, so a
    // 129-byte name is dropped and a 128-byte name is kept.
    if (!uuid || qstrnlen(uuid, kMaxUuidBytes + 1) > kMaxUuidBytes) {
        return;
    }
    {
        std::lock_guard lock(self->mutex_);
        // Past 4096 windows, `overflowed_` is set, and `clipboardSource` later passes the active
        // list on as incomplete.
        if (self->windows_.size() >= kMaxWindows) {
            self->overflowed_ = true;
            return;
        }
    }
    static const org_kde_plasma_window_listener listener = {
        .title_changed = ignore,
        .app_id_changed = &WaylandPlasmaWorkspace::onAppId,
        .state_changed = &WaylandPlasmaWorkspace::onState,
        .virtual_desktop_changed = ignore,
        .themed_icon_name_changed = ignore,
        .unmapped = &WaylandPlasmaWorkspace::onUnmapped,
        .initial_state = &WaylandPlasmaWorkspace::onInitialState,
        .parent_window = ignore,
        .geometry = ignore,
        .icon_changed = ignore,
        .pid_changed = ignore,
        .virtual_desktop_entered = ignore,
        .virtual_desktop_left = ignore,
        .application_menu = ignore,
        .activity_entered = ignore,
        .activity_left = ignore,
        .resource_name_changed = ignore,
    };
    org_kde_plasma_window* handle =
        org_kde_plasma_window_management_get_window_by_uuid(manager, uuid);
    org_kde_plasma_window_add_listener(handle, &listener, data);
    // A new window starts incomplete, inactive and without an app id until its events arrive.
    Window window;
    window.handle = handle;
    std::lock_guard lock(self->mutex_);
    // Only this handler appends, all on the connection's thread, so the count checked above still
    // holds here despite the unlock.
    self->windows_.append(window);
}

template <typename Change>
void WaylandPlasmaWorkspace::update(org_kde_plasma_window* handle, Change change) {
    std::lock_guard lock(mutex_);
    // Events for a handle not in the list, e.g. one skipped by the limits, change nothing.
    for (Window& window : windows_) {
        if (window.handle == handle) {
            change(window);
            return;
        }
    }
}

void WaylandPlasmaWorkspace::onAppId(void* data, org_kde_plasma_window* handle, const char* appId) {
    const QString id = QString::fromUtf8(QByteArray(appId).left(kMaxAppIdBytes));
    static_cast<WaylandPlasmaWorkspace*>(data)->update(handle,
                                                       [&](Window& window) { window.appId = id; });
}

void WaylandPlasmaWorkspace::onState(void* data, org_kde_plasma_window* handle, uint32_t flags) {
    // Only the active bit of the state flags is kept.
    const bool active = flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE;
    static_cast<WaylandPlasmaWorkspace*>(data)->update(
        handle, [&](Window& window) { window.active = active; });
}

void WaylandPlasmaWorkspace::onInitialState(void* data, org_kde_plasma_window* handle) {
    // Until this event the window is skipped by every query, since its app id and state may still
    // be missing.
    static_cast<WaylandPlasmaWorkspace*>(data)->update(
        handle, [](Window& window) { window.complete = true; });
}

void WaylandPlasmaWorkspace::onUnmapped(void* data, org_kde_plasma_window* handle) {
    auto* self = static_cast<WaylandPlasmaWorkspace*>(data);
    {
        std::lock_guard lock(self->mutex_);
        // The entry is removed under the lock before the object is destroyed, so no query meets a
        // dangling handle.
        self->windows_.removeIf([handle](const Window& window) { return window.handle == handle; });
    }
    org_kde_plasma_window_destroy(handle);
}

AppIdentity WaylandPlasmaWorkspace::appIdentity(const QString& appId) const {
    // The display name comes from `entries_`, falling back to the app id itself.
    return {appId, entries_.nameForApp(appId, appId, {}).value_or(appId)};
}

std::optional<AppIdentity> WaylandPlasmaWorkspace::frontmostApplication() const {
    QString appId;
    {
        std::lock_guard lock(mutex_);
        for (const Window& window : windows_) {
            // With several complete, active windows, the last one in the list wins.
            if (window.complete && window.active && !window.appId.isEmpty()) {
                appId = window.appId;
            }
        }
    }
    // No complete, active window with an app id gives nothing.
    if (appId.isEmpty()) {
        return std::nullopt;
    }
    return appIdentity(appId);
}

// The change-count argument is not used; the answer is the windows active now.
ClipboardSource WaylandPlasmaWorkspace::clipboardSource(int64_t) const {
    QStringList active;
    bool overflowed = false;
    {
        std::lock_guard lock(mutex_);
        for (const Window& window : windows_) {
            if (window.complete && window.active) {
                // Unlike `frontmostApplication`, empty app ids are kept here.
                active.append(window.appId);
            }
        }
        overflowed = overflowed_;
    }
    return WaylandClipboardSource::fromActiveWindows(
        active, !overflowed, [this](const QString& appId) { return appIdentity(appId); });
}

QList<AppIdentity> WaylandPlasmaWorkspace::runningApplications() const {
    QStringList appIds;
    {
        std::lock_guard lock(mutex_);
        for (const Window& window : windows_) {
            // Duplicates are dropped, and the first-seen order is kept.
            if (window.complete && !window.appId.isEmpty() && !appIds.contains(window.appId)) {
                appIds.append(window.appId);
            }
        }
    }
    QList<AppIdentity> apps;
    for (const QString& appId : appIds) {
        // Identities are built after the lock is released.
        apps.append(appIdentity(appId));
    }
    return apps;
}

std::optional<QByteArray> WaylandPlasmaWorkspace::iconPNG(const QString& path) const {
    return FileIconRenderer::iconPNG(*iconTheme_, path);
}
