/*
 * Picks who made a copy from the active windows: unknown when several are active or some windows
 * are unfollowed, none without an id, else `identify`'s app.
 */
#include "platform/wayland/WaylandClipboardSource.h"

namespace WaylandClipboardSource {

ClipboardSource fromActiveWindows(const QStringList& activeAppIds, bool followsAllWindows,
                                  const std::function<AppIdentity(const QString&)>& identify) {
    if (activeAppIds.size() > 1 || !followsAllWindows) {
        return {std::nullopt, true};
    }
    if (activeAppIds.isEmpty() || activeAppIds.constFirst().isEmpty()) {
        return {};
    }
    return {identify(activeAppIds.constFirst()), false};
}

}  // namespace WaylandClipboardSource
