#pragma once

#include "platform/AppIdentity.h"
#include "platform/ClipboardSource.h"

#include <QStringList>
#include <functional>

// Who made a copy on a compositor that names no clipboard owner: the app of the one active
// window, as far as the windows it announced tell.
namespace WaylandClipboardSource {

// Unknown when more than one window is active (`activeAppIds` holds one id per active window,
// an empty id for a window without one) or when the compositor announced windows that are not
// followed (`followsAllWindows` false): the active one may be among them. Otherwise the app of
// the active window, named by `identify`; none when no window is active or it has no id.
ClipboardSource fromActiveWindows(const QStringList& activeAppIds, bool followsAllWindows,
                                  const std::function<AppIdentity(const QString&)>& identify);

}  // namespace WaylandClipboardSource
