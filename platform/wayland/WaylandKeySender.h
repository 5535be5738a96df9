#pragma once

#include "core/Error.h"
#include "platform/KeySender.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class WaylandConnection;
struct zwp_virtual_keyboard_v1;
struct wl_seat;

// Synthetic paste on Wayland through a virtual keyboard (zwp_virtual_keyboard_manager_v1,
// offered by wlroots compositors), on a connection and thread of its own. The keyboard gets
// the seat's own keymap when the seat has a keyboard (so the user's layout is not switched),
// else the keymap xkbcommon builds from the XKB_DEFAULT_* settings. Ctrl+V, or Ctrl+Shift+V
// when the app that was active is a terminal emulator, is pressed on the key that types "v"
// in the first layout. The compositor gives the focus back to the window that had it when
// our panel closes, so no window is re-activated here. Where the compositor offers no
// virtual keyboard (GNOME, KDE Plasma), `isTrusted` is false; on KDE Plasma see
// WaylandFakeInputKeySender.
class WaylandKeySender : public KeySender {
public:
    // The app id of the active window, or none; asked when the active window is remembered.
    using FrontAppId = std::function<std::optional<QString>()>;

    // Connects to `socket` (empty: $WAYLAND_DISPLAY). Fails only when no compositor answers.
    static Result<std::unique_ptr<WaylandKeySender>> open(const QByteArray& socket,
                                                          FrontAppId frontAppId);
    ~WaylandKeySender() override;

    bool isTrusted() const override { return keyboard_ != nullptr; }
    void requestTrust() override {}
    void rememberActiveWindow() override;
    // Queues the key presses on the connection's thread; returns at once.
    void sendPaste() override;

private:
    struct Keys {
        uint32_t v = 0;
        uint32_t controlMask = 0;
        uint32_t shiftMask = 0;
    };

    WaylandKeySender(std::unique_ptr<WaylandConnection> connection, FrontAppId frontAppId);
    bool setUp();

    std::unique_ptr<WaylandConnection> connection_;
    FrontAppId frontAppId_;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    Keys keys_;
    std::optional<QString> rememberedAppId_;
};
