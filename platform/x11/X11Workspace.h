#pragma once

#include "core/Error.h"
#include "platform/Workspace.h"
#include "platform/xdg/DesktopEntries.h"

#include <xcb/xcb.h>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class IconTheme;
class X11Desktop;
struct X11WindowIdentity;

// The desktop on X11 as an EWMH window manager publishes it. An app's id is the one its
// window gives (see X11WindowIdentity); its name is the Name of its desktop entry, else its
// WM_CLASS class. Every call may come from any thread; calls that talk to the X server take
// turns on its one connection, except `clipboardSource`, which has a connection of its own.
class X11Workspace : public Workspace {
public:
    // The window that owned the CLIPBOARD selection at change `changeCount` of the clipboard;
    // none once the clipboard has moved past that change or when its owner is not known.
    using ClipboardOwner = std::function<std::optional<xcb_window_t>(int64_t changeCount)>;

    // Connects to `display` (":N"; empty: $DISPLAY). `clipboardOwner` tells whose copy each
    // change is (X11Pasteboard::ownerOfChange); without it no owner is known.
    static Result<std::unique_ptr<X11Workspace>> open(const QString& display,
                                                      ClipboardOwner clipboardOwner = {});
    ~X11Workspace() override;

    // The app of _NET_ACTIVE_WINDOW; without a window manager that publishes it, the app of
    // the window holding the input focus.
    std::optional<AppIdentity> frontmostApplication() const override;

    // The app of the process that owns the clipboard at that change, as the server tells
    // (X-Resource): the app named by the first of that process's shown windows (its active
    // window first); else none when it shows a dock or a desktop; else the app named by its
    // first hidden window; else, for a process without such windows (xclip), the app of the
    // one desktop entry that runs its executable (DesktopEntries::appRunning), else the
    // executable's file name as the id (named by a desktop entry of that id, else by itself).
    // None when that process is this app, and when it has exited and left no window that
    // names it: the server knows the process that connected, and xclip and xsel serve their
    // copy from a child they fork as that process exits; the copy is then known not to be the
    // active window's, and its program cannot be named. When the owner cannot be traced to a
    // process on this host (no X-Resource, a client of another host, an owner already gone,
    // none known), the app of the active window, unless that window is a dock, a desktop or
    // one of this app's. Never unknown.
    ClipboardSource clipboardSource(int64_t changeCount) const override;

    // The apps of _NET_CLIENT_LIST (empty without a window manager) whose windows are normal
    // windows or dialogs, leaving out this process's own windows; the first window of an app
    // id names it.
    QList<AppIdentity> runningApplications() const override;

    // From the freedesktop icon theme by the file's MIME type (see FileIconRenderer): the
    // application's icon theme and search paths as they were when the workspace was opened.
    std::optional<QByteArray> iconPNG(const QString& path) const override;

private:
    X11Workspace(std::unique_ptr<X11Desktop> desktop, std::unique_ptr<X11Desktop> sourceDesktop,
                 ClipboardOwner clipboardOwner);

    AppIdentity appIdentity(const X11WindowIdentity& window) const;
    ClipboardSource processSource(uint32_t pid) const;
    // The windows made by the process `pid`: its active window first, then the windows the
    // window manager lists, then the top-level ones.
    QList<xcb_window_t> windowsOf(uint32_t pid) const;
    ClipboardSource activeWindowSource() const;
    std::optional<AppIdentity> executableIdentity(uint32_t pid) const;
    static bool isRegularWindow(const X11Desktop& desktop, xcb_window_t window);
    static bool isPanel(const X11Desktop& desktop, xcb_window_t window);
    static bool isOwnWindow(const X11Desktop& desktop, xcb_window_t window);

    // Held while `desktop_` is used: its connection serves one thread at a time.
    mutable std::mutex mutex_;
    std::unique_ptr<X11Desktop> desktop_;
    // The clipboard's thread's own connection, so that a copy never waits for a caller on
    // another thread; held under `sourceMutex_`.
    mutable std::mutex sourceMutex_;
    std::unique_ptr<X11Desktop> sourceDesktop_;
    ClipboardOwner clipboardOwner_;
    std::unique_ptr<IconTheme> iconTheme_;
    DesktopEntries entries_;
};
