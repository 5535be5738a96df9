#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A small X client for tests: it makes windows that look like other apps' windows, plays the
// window manager's part on the root window where a test needs one, records the key events its
// windows receive, and runs real X clients (xdotool, setxkbmap) against the same display.
class X11TestApp {
public:
    struct WindowTraits {
        QString instanceName;
        QString className;
        QString gtkApplicationId;
        QString kdeDesktopFile;
        // "_NET_WM_WINDOW_TYPE_..." name; empty leaves the type unset.
        QString windowType;
        std::optional<uint32_t> pid;
    };

    struct KeyEvent {
        bool press = false;
        xcb_keycode_t key = 0;
        uint16_t state = 0;
        xcb_window_t window = XCB_WINDOW_NONE;
    };

    explicit X11TestApp(const QString& display);
    ~X11TestApp();

    bool isConnected() const;
    xcb_window_t root() const { return root_; }

    // A mapped top-level window with the given properties that reports key events.
    xcb_window_t createWindow(const WindowTraits& traits);
    // A mapped child of `parent`.
    xcb_window_t createChild(xcb_window_t parent);
    void destroyWindow(xcb_window_t window);

    // Sets or removes a WINDOW-list property on the root, as a window manager does
    // (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST).
    void setRootWindows(const char* property, const QList<xcb_window_t>& windows);
    void removeRootProperty(const char* property);
    void setFocus(xcb_window_t window);
    // Makes `window` the owner of the CLIPBOARD selection, as a copy in it would.
    void takeClipboard(xcb_window_t window);
    xcb_window_t focus();

    // The key events this app's windows received from requests the server handled before
    // this call (a round trip makes sure they have all arrived), oldest first; each is
    // returned once.
    QList<KeyEvent> takeKeyEvents();

    // The modifier and lock bits the server's keyboard has now.
    uint16_t modifierState();
    // Whether `key` is down now.
    bool isKeyDown(xcb_keycode_t key);

    // Whether this client could grab `key` with `modifiers` on the root window now (it lets
    // go at once); false while another client holds that grab.
    bool canGrabKey(xcb_keycode_t key, uint16_t modifiers);

    // Returns once the server has handled this client's requests, so that other clients see
    // their effects. Every call above that changes something ends with it.
    void sync();

    // Runs `program` with `arguments` against this display; true when it exited with 0.
    testing::AssertionResult run(const QString& program, const QStringList& arguments);

private:
    xcb_atom_t atom(const char* name);
    void setText(xcb_window_t window, const char* property, const char* type,
                 const QByteArray& text);

    QString display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};
