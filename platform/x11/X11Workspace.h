#pragma once

#include "core/Error.h"
#include "platform/Workspace.h"
#include "platform/xdg/DesktopEntries.h"

#include <xcb/xcb.h>
#include <QString>
#include <memory>
#include <mutex>

class IconTheme;
class X11Desktop;
struct X11WindowIdentity;

// The desktop on X11 as an EWMH window manager publishes it. An app's id is the one its
// window gives (see X11WindowIdentity); its name is the Name of its desktop entry, else its
// WM_CLASS class. Every call may come from any thread; calls that talk to the X server take
// turns on its one connection.
class X11Workspace : public Workspace {
public:
    // Connects to `display` (":N"; empty: $DISPLAY).
    static Result<std::unique_ptr<X11Workspace>> open(const QString& display);
    ~X11Workspace() override;

    // The app of _NET_ACTIVE_WINDOW; without a window manager that publishes it, the app of
    // the window holding the input focus.
    std::optional<AppIdentity> frontmostApplication() const override;

    // The apps of _NET_CLIENT_LIST (empty without a window manager) whose windows are normal
    // windows or dialogs, leaving out this process's own windows; the first window of an app
    // id names it.
    QList<AppIdentity> runningApplications() const override;

    // From the freedesktop icon theme by the file's MIME type (see FileIconRenderer): the
    // application's icon theme and search paths as they were when the workspace was opened.
    std::optional<QByteArray> iconPNG(const QString& path) const override;

private:
    explicit X11Workspace(std::unique_ptr<X11Desktop> desktop);

    AppIdentity appIdentity(const X11WindowIdentity& window) const;
    bool isRegularWindow(xcb_window_t window) const;
    bool isOwnWindow(xcb_window_t window) const;

    // Held while `desktop_` is used: its connection serves one thread at a time.
    mutable std::mutex mutex_;
    std::unique_ptr<X11Desktop> desktop_;
    std::unique_ptr<IconTheme> iconTheme_;
    DesktopEntries entries_;
};
