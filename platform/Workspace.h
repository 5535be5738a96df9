#pragma once

#include "platform/AppIdentity.h"
#include "platform/ClipboardSource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// What the desktop knows about applications and files.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The app that owns the active window; none when no window is active. Any thread: the
    // default `clipboardSource` asks it on the clipboard's own thread.
    virtual std::optional<AppIdentity> frontmostApplication() const = 0;

    // Whether this desktop tells which app is in front at all. Where it does not, excluded
    // apps cannot be recognised (concealed copies are still never recorded).
    virtual bool knowsFrontmostApplication() const { return true; }

    // Who made change `changeCount` of the clipboard. Asked on the clipboard's thread as the
    // change is reported (within Pasteboard::changed), or on the thread of the poll that
    // noticed it; answers from what the desktop tells at once, never waiting for the main
    // thread. Where the desktop names the clipboard's owner (X11), the app of that owner;
    // elsewhere, and as this default does, the front app.
    virtual ClipboardSource clipboardSource(int64_t changeCount) const {
        Q_UNUSED(changeCount);
        return {frontmostApplication(), false};
    }

    // The regular apps that have windows, one entry per app id, in no set order. Any thread:
    // the capture engine asks it on the clipboard's thread when a copy's source is unknown.
    virtual QList<AppIdentity> runningApplications() const = 0;

    // A 128 x 128 PNG of the icon the desktop shows for the file at `path` (by its type),
    // with a generic icon as the fallback; none only when no icon can be drawn at all.
    virtual std::optional<QByteArray> iconPNG(const QString& path) const = 0;
};
