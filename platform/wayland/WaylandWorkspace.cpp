/*
 * Follows the compositor's toplevel windows through wlr foreign-toplevel management on a
 * connection of its own. Each handle's events accumulate in pending_, which only the connection's
 * thread touches. At every done event the pending app id and activation are copied under mutex_
 * into toplevels_, which the query methods read from any thread and map to desktop-entry names.
 * open binds the manager and does two round trips before starting the connection, so the windows
 * already open are known on return.
 */
#include "platform/wayland/WaylandWorkspace.h"

#include "platform/wayland/WaylandClipboardSource.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/xdg/FileIconRenderer.h"
#include "platform/xdg/IconTheme.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

namespace {

// Toplevels tracked at most; a compositor announcing more is not followed further.
constexpr qsizetype kMaxToplevels = 4096;
// App ids are cut to this many bytes before UTF-8 decoding.
constexpr qsizetype kMaxAppIdBytes = 1024;

// No-op handlers fill the slots for title and outputs, since libwayland calls every slot whose
// event arrives.
void ignoreString(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void ignoreOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

}  // namespace

// Fails only when the connection fails. A compositor without the manager still gives a workspace,
// whose knowsWindows is false.
Result<std::unique_ptr<WaylandWorkspace>> WaylandWorkspace::open(const QByteArray& socket) {
    Result<std::unique_ptr<WaylandConnection>> connection = WaylandConnection::connect(socket);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<WaylandWorkspace> workspace(new WaylandWorkspace(std::move(*connection)));
    workspace->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        workspace->connection_->bind(&zwlr_foreign_toplevel_manager_v1_interface, 2));
    if (workspace->manager_) {
        static const zwlr_foreign_toplevel_manager_v1_listener listener = {
            .toplevel = &WaylandWorkspace::onToplevel,
            .finished = &WaylandWorkspace::onFinished,
        };
        zwlr_foreign_toplevel_manager_v1_add_listener(workspace->manager_, &listener,
                                                      workspace.get());
        // The first round trip brings one toplevel event per open window. The second brings each
        // window's app_id, state and done, so toplevels_ is filled before the thread starts.
        workspace->connection_->roundTrip();
        workspace->connection_->roundTrip();
    }
    // From here on, events are dispatched on the connection's own thread.
    workspace->connection_->start();
    return workspace;
}

WaylandWorkspace::WaylandWorkspace(std::unique_ptr<WaylandConnection> connection)
    : connection_(std::move(connection)), iconTheme_(IconTheme::fromApplication()) {}

WaylandWorkspace::~WaylandWorkspace() {
    // The connection is stopped first so that no callback runs while the handles are destroyed.
    // Closed handles were already destroyed in onClosed, and refused ones in onToplevel.
    connection_->stop();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        zwlr_foreign_toplevel_handle_v1_destroy(it.key());
    }
    if (manager_) {
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    }
}

void WaylandWorkspace::onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                  zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WaylandWorkspace*>(data);
    // pending_ holds every followed handle until it closes, so the cap counts open windows. A
    // handle past the cap is destroyed at once and gets no events. overflowed_ is never cleared,
    // so clipboardSource reports the list as incomplete from then on.
    if (self->pending_.size() >= kMaxToplevels) {
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        // Only overflowed_ needs the lock, since other threads read it. pending_ is never locked
        // because only this thread touches it.
        std::lock_guard lock(self->mutex_);
        self->overflowed_ = true;
        return;
    }
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        .title = &ignoreString,
        .app_id = &WaylandWorkspace::onAppId,
        .output_enter = &ignoreOutput,
        .output_leave = &ignoreOutput,
        .state = &WaylandWorkspace::onState,
        .done = &WaylandWorkspace::onDone,
        .closed = &WaylandWorkspace::onClosed,
    };
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, data);
    self->pending_.insert(handle, {});
}

void WaylandWorkspace::onFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    auto* self = static_cast<WaylandWorkspace*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(self->manager_);
    self->manager_ = nullptr;
}

void WaylandWorkspace::onAppId(void* data, zwlr_foreign_toplevel_handle_v1* handle,
                               const char* appId) {
    auto* self = static_cast<WaylandWorkspace*>(data);
    self->pending_[handle].pending.appId =
        QString::fromUtf8(QByteArray(appId).left(kMaxAppIdBytes));
}

void WaylandWorkspace::onState(void* data, zwlr_foreign_toplevel_handle_v1* handle,
                               wl_array* state) {
    auto* self = static_cast<WaylandWorkspace*>(data);
    bool activated = false;
    const auto* states = static_cast<const uint32_t*>(state->data);
    // The state is an array of uint32 enum values, and the window is activated when any of them is
    // ACTIVATED. For example, {maximized, activated} gives true and an empty array gives false.
    for (size_t i = 0; i < state->size / sizeof(uint32_t); ++i) {
        activated = activated || states[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    }
    self->pending_[handle].pending.activated = activated;
}

void WaylandWorkspace::onDone(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WaylandWorkspace*>(data);
    // A window seen before is updated in place, so toplevels_ keeps the order of first appearance.
    // A new one is appended.
    const Toplevel toplevel = self->pending_.value(handle).pending;
    std::lock_guard lock(self->mutex_);
    for (auto& [known, state] : self->toplevels_) {
        if (known == handle) {
            state = toplevel;
            return;
        }
    }
    self->toplevels_.append({handle, toplevel});
}

void WaylandWorkspace::onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WaylandWorkspace*>(data);
    // The handle leaves both pending_ and toplevels_, so its pointer cannot be matched after it is
    // destroyed.
    self->pending_.remove(handle);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    std::lock_guard lock(self->mutex_);
    self->toplevels_.removeIf([handle](const auto& entry) { return entry.first == handle; });
}

AppIdentity WaylandWorkspace::appIdentity(const QString& appId) const {
    // The name comes from the desktop entries by app id, with no instance name, and falls back to
    // the id. For example, "foo" with no entry gives the name "foo".
    return {appId, entries_.nameForApp(appId, appId, {}).value_or(appId)};
}

std::optional<AppIdentity> WaylandWorkspace::frontmostApplication() const {
    QString appId;
    {
        std::lock_guard lock(mutex_);
        // When several windows are activated, the last one in toplevels_ with a non-empty id wins.
        // Only the id is read under the lock; the name lookup happens after the lock is released.
        for (const auto& [handle, toplevel] : toplevels_) {
            if (toplevel.activated && !toplevel.appId.isEmpty()) {
                appId = toplevel.appId;
            }
        }
    }
    if (appId.isEmpty()) {
        return std::nullopt;
    }
    return appIdentity(appId);
}

ClipboardSource WaylandWorkspace::clipboardSource(int64_t) const {
    QStringList active;
    bool overflowed = false;
    {
        std::lock_guard lock(mutex_);
        // Activated windows with an empty app id are collected too. !overflowed tells
        // WaylandClipboardSource whether this list covers every window.
        for (const auto& [handle, toplevel] : toplevels_) {
            if (toplevel.activated) {
                active.append(toplevel.appId);
            }
        }
        overflowed = overflowed_;
    }
    return WaylandClipboardSource::fromActiveWindows(
        active, !overflowed, [this](const QString& appId) { return appIdentity(appId); });
}

QList<AppIdentity> WaylandWorkspace::runningApplications() const {
    QStringList appIds;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, toplevel] : toplevels_) {
            // Empty ids are skipped, and duplicates are dropped by a linear search, keeping the
            // first-seen order.
            if (!toplevel.appId.isEmpty() && !appIds.contains(toplevel.appId)) {
                appIds.append(toplevel.appId);
            }
        }
    }
    QList<AppIdentity> apps;
    for (const QString& appId : appIds) {
        apps.append(appIdentity(appId));
    }
    return apps;
}

std::optional<QByteArray> WaylandWorkspace::iconPNG(const QString& path) const {
    return FileIconRenderer::iconPNG(*iconTheme_, path);
}
