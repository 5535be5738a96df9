#pragma once

#include "core/Error.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>
#include <QList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// The keyboard as the X server maps it at the moment of `read` (XKB through xkbcommon-x11,
// and the core modifier map): which keys type a symbol, and which modifier bit a key sets.
class KeyboardLayout {
public:
    // Reads the core keyboard's keymap, its state (the active layout) and the modifier map.
    // An error when the server has no usable XKB extension.
    static Result<KeyboardLayout> read(xcb_connection_t* connection);

    // The key that types `keysym` with no modifier in the layout that is active now; none when
    // no key of that layout does.
    std::optional<xcb_keycode_t> keyInActiveLayout(xkb_keysym_t keysym) const;

    // Every key that types `keysym` with no modifier in any layout; when none does, every key
    // that types it at some shift level.
    QList<xcb_keycode_t> keysFor(xkb_keysym_t keysym) const;

    // The modifier bits (XCB_MOD_MASK_*) that the keys typing `keysym` set (Num_Lock gives
    // Mod2 on most keyboards); 0 when none.
    uint16_t modifierMaskOf(xkb_keysym_t keysym) const;

    // Whether `key` sets one of the eight modifiers (Shift, Control, Alt, Super, ...).
    bool isModifierKey(xcb_keycode_t key) const;

private:
    struct XkbDeleter {
        void operator()(xkb_context* context) const { xkb_context_unref(context); }
        void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
        void operator()(xkb_state* state) const { xkb_state_unref(state); }
    };

    KeyboardLayout() = default;
    bool typesAtLevel(xkb_keycode_t key, xkb_layout_index_t layout, xkb_level_index_t level,
                      xkb_keysym_t keysym) const;

    std::unique_ptr<xkb_context, XkbDeleter> context_;
    std::unique_ptr<xkb_keymap, XkbDeleter> keymap_;
    std::unique_ptr<xkb_state, XkbDeleter> state_;
    // The keys of each of the eight modifiers (Shift, Lock, Control, Mod1 ... Mod5).
    std::array<QList<xcb_keycode_t>, 8> modifierKeys_;
};
