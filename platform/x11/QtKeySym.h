#pragma once

#include <xkbcommon/xkbcommon.h>
#include <Qt>
#include <cstdint>
#include <optional>

// Qt's names of keys and modifiers in the X server's terms.
namespace QtKeySym {

// The key symbol of the key Qt calls `key` (Qt::Key_V gives "v", Qt::Key_F5 "F5"); none for a
// modifier key alone or a key this layer cannot grab.
std::optional<xkb_keysym_t> keysymOf(Qt::Key key);

// The X modifier bits of Qt's Shift, Control, Alt and Meta (Meta is the Super key, Mod4).
// Qt::KeypadModifier and Qt::GroupSwitchModifier have no bit.
uint16_t modifierMaskOf(Qt::KeyboardModifiers modifiers);

}  // namespace QtKeySym
