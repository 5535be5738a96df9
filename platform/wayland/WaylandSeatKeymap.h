#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>

class WaylandConnection;
struct wl_seat;
struct xkb_keymap;

// The keymap a seat's keyboard uses, as the compositor hands it to its clients, compiled with
// xkbcommon. Keys are numbered as XKB numbers them: the evdev code plus 8.
class WaylandSeatKeymap {
public:
    // XKB key numbers are evdev codes shifted by this much.
    static constexpr uint32_t kEvdevOffset = 8;

    // Asks the compositor for the keymap of `seat` (bound at version 3 or later) in two round
    // trips on `connection`, before its start. A seat without a keyboard, or one whose keymap
    // is not XKB text or is larger than the bound, gets the keymap xkbcommon builds from the
    // XKB_DEFAULT_* settings instead. None when the keymap does not compile.
    static std::optional<WaylandSeatKeymap> read(WaylandConnection& connection, wl_seat* seat);

    // The first key that types `keysym` at the base level of the first layout; 0 when none.
    uint32_t keyTyping(uint32_t keysym) const;
    // The mask of the modifier named `name` (XKB_MOD_NAME_*); 0 when the keymap has none.
    uint32_t modifierMask(const char* name) const;
    // The keymap as XKB text, terminated by a NUL as the Wayland protocols pass it.
    QByteArray text() const;

private:
    explicit WaylandSeatKeymap(std::shared_ptr<xkb_keymap> keymap) : keymap_(std::move(keymap)) {}

    std::shared_ptr<xkb_keymap> keymap_;
};
