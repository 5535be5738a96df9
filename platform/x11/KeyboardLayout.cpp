#include "platform/x11/KeyboardLayout.h"

#include "platform/x11/X11Reply.h"

#include <xkbcommon/xkbcommon-x11.h>

Result<KeyboardLayout> KeyboardLayout::read(xcb_connection_t* connection) {
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        return std::unexpected(Error(QStringLiteral("the X server has no usable XKB extension")));
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) {
        return std::unexpected(Error(QStringLiteral("the X server names no core keyboard")));
    }
    KeyboardLayout layout;
    // The keymap comes from the server: no include paths or environment settings are needed.
    layout.context_.reset(xkb_context_new(static_cast<xkb_context_flags>(
        XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    if (layout.context_) {
        layout.keymap_.reset(xkb_x11_keymap_new_from_device(layout.context_.get(), connection,
                                                            device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    if (layout.keymap_) {
        layout.state_.reset(
            xkb_x11_state_new_from_device(layout.keymap_.get(), connection, device));
    }
    if (!layout.state_) {
        return std::unexpected(Error(QStringLiteral("cannot read the keyboard's keymap")));
    }

    X11Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (mapping) {
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                if (const xcb_keycode_t key = keys[modifier * perModifier + i]; key != 0) {
                    layout.modifierKeys_[modifier].append(key);
                }
            }
        }
    }
    return layout;
}

std::optional<xcb_keycode_t> KeyboardLayout::keyInActiveLayout(xkb_keysym_t keysym) const {
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_.get());
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_.get()); key <= last && key <= 255;
         ++key) {
        const xkb_layout_index_t active = xkb_state_key_get_layout(state_.get(), key);
        if (active != XKB_LAYOUT_INVALID && typesAtLevel(key, active, 0, keysym)) {
            return static_cast<xcb_keycode_t>(key);
        }
    }
    return std::nullopt;
}

QList<xcb_keycode_t> KeyboardLayout::keysFor(xkb_keysym_t keysym) const {
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_.get());
    QList<xcb_keycode_t> unshifted;
    QList<xcb_keycode_t> shifted;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_.get()); key <= last && key <= 255;
         ++key) {
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_.get(), key);
        for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
            if (typesAtLevel(key, layout, 0, keysym)) {
                unshifted.append(static_cast<xcb_keycode_t>(key));
                break;
            }
            const xkb_level_index_t levels =
                xkb_keymap_num_levels_for_key(keymap_.get(), key, layout);
            for (xkb_level_index_t level = 1; level < levels; ++level) {
                if (typesAtLevel(key, layout, level, keysym) &&
                    !shifted.contains(static_cast<xcb_keycode_t>(key))) {
                    shifted.append(static_cast<xcb_keycode_t>(key));
                }
            }
        }
    }
    return unshifted.isEmpty() ? shifted : unshifted;
}

uint16_t KeyboardLayout::modifierMaskOf(xkb_keysym_t keysym) const {
    const QList<xcb_keycode_t> keys = keysFor(keysym);
    uint16_t mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (const xcb_keycode_t key : keys) {
            if (modifierKeys_[modifier].contains(key)) {
                mask |= static_cast<uint16_t>(1u << modifier);
            }
        }
    }
    return mask;
}

bool KeyboardLayout::isModifierKey(xcb_keycode_t key) const {
    for (const QList<xcb_keycode_t>& keys : modifierKeys_) {
        if (keys.contains(key)) {
            return true;
        }
    }
    return false;
}

bool KeyboardLayout::typesAtLevel(xkb_keycode_t key, xkb_layout_index_t layout,
                                  xkb_level_index_t level, xkb_keysym_t keysym) const {
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), key, layout, level, &symbols);
    for (int i = 0; i < count; ++i) {
        if (symbols[i] == keysym) {
            return true;
        }
    }
    return false;
}
