#pragma once

#include "platform/AppIdentity.h"

#include <optional>

// Who made a copy, as far as the desktop tells.
struct ClipboardSource {
    // The app that made it; none when the desktop names none: nothing was in front, or the
    // copy came from a dock, a panel, the desktop or this app itself.
    std::optional<AppIdentity> app;
    // The desktop's account of its windows could not tell who made it: two windows were
    // active at once, or more windows were announced than are followed. `app` is none then.
    bool unknown = false;

    bool operator==(const ClipboardSource&) const = default;
};
