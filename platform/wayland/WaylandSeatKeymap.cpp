/*
 * Reads the keymap a seat's keyboard uses and compiles it with xkbcommon. seatKeymap puts a seat
 * listener on the seat. Its capabilities event binds a keyboard, and that keyboard's keymap event
 * copies the shared-memory keymap into a SeatKeyboard on seatKeymap's stack. Two round trips let
 * both events arrive before that stack data goes away. read then compiles the text it got, or
 * xkbcommon's default keymap when none came, and the compiled keymap answers key and modifier
 * lookups.
 */
#include "platform/wayland/WaylandSeatKeymap.h"

#include "platform/wayland/WaylandConnection.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>
#include <cstdlib>
#include <cstring>

namespace {

// A keymap larger than this from the seat is not taken; real ones are some 60 KiB.
constexpr uint32_t kMaxKeymapBytes = 4u << 20;

// The fd is closed on every path, because the client owns the descriptor it receives. The result
// is empty when size is 0, when size is above kMaxKeymapBytes, or when mmap fails.
QByteArray readKeymap(int fd, uint32_t size) {
    QByteArray keymap;
    if (size > 0 && size <= kMaxKeymapBytes) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // Copies the bytes so the mapping can be released at once.
            keymap = QByteArray(static_cast<const char*>(mapped), qsizetype(size));
            munmap(mapped, size);
        }
    }
    close(fd);
    return keymap;
}

struct SeatKeyboard {
    wl_keyboard* keyboard = nullptr;
    QByteArray keymap;
};

// A keymap in any other format is left empty, so read falls back to the default keymap. Its fd is
// still closed.
void onKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        static_cast<SeatKeyboard*>(data)->keymap = readKeymap(fd, size);
    } else {
        close(fd);
    }
}

void onCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    // Only the capabilities announced while reading matter.
    auto* state = static_cast<SeatKeyboard*>(data);
    // The null check applies after seatKeymap clears the seat's user data: a later capabilities
    // event then does nothing. The keyboard check keeps a repeated capabilities event from binding
    // a second keyboard.
    if (state && (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !state->keyboard) {
        // Every slot is filled, even though only keymap matters, because libwayland calls the slot
        // of whichever event arrives.
        static const wl_keyboard_listener listener = {
            .keymap = &onKeymap,
            .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
            .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
            .key = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
            .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t) {},
            .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
        };
        state->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(state->keyboard, &listener, data);
    }
}

QByteArray seatKeymap(WaylandConnection& connection, wl_seat* seat) {
    SeatKeyboard state;
    static const wl_seat_listener seatListener = {
        .capabilities = &onCapabilities,
        .name = [](void*, wl_seat*, const char*) {},
    };
    wl_seat_add_listener(seat, &seatListener, &state);
    // The first round trip delivers capabilities, which requests the keyboard. The second delivers
    // the keymap event sent to that new keyboard. This must run before the connection is started,
    // so that these events are dispatched here.
    connection.roundTrip();
    connection.roundTrip();
    if (state.keyboard) {
        wl_keyboard_release(state.keyboard);
    }
    // `state` dies with this frame, and the listener stays attached to the seat. Clearing the user
    // data makes later events see null.
    wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(seat), nullptr);
    return state.keymap;
}

}  // namespace

std::optional<WaylandSeatKeymap> WaylandSeatKeymap::read(WaylandConnection& connection,
                                                         wl_seat* seat) {
    const QByteArray text = seatKeymap(connection, seat);
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    if (!context) {
        return std::nullopt;
    }
    // Empty text means no keyboard, a non-XKB format, an oversized keymap or a failed map. With
    // null names, xkbcommon builds the keymap from its XKB_DEFAULT_* settings.
    xkb_keymap* keymap =
        !text.isEmpty()
            ? xkb_keymap_new_from_string(context.get(), text.constData(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                         XKB_KEYMAP_COMPILE_NO_FLAGS)
            : xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        return std::nullopt;
    }
    return WaylandSeatKeymap(std::shared_ptr<xkb_keymap>(keymap, &xkb_keymap_unref));
}

// Keycodes are scanned in ascending order at layout 0, level 0. A keysym reachable only at a
// shifted level therefore gives 0, unless some key has it at its base level.
uint32_t WaylandSeatKeymap::keyTyping(uint32_t keysym) const {
    xkb_keymap* keymap = keymap_.get();
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
         ++key) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, key, 0, 0, &syms);
        for (int i = 0; i < count; ++i) {
            if (syms[i] == keysym) {
                return key;
            }
        }
    }
    return 0;
}

uint32_t WaylandSeatKeymap::modifierMask(const char* name) const {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap_.get(), name);
    // The mask is one bit at the modifier's index, e.g. index 2 gives 4.
    return index == XKB_MOD_INVALID ? 0 : 1u << index;
}

QByteArray WaylandSeatKeymap::text() const {
    std::unique_ptr<char, decltype(&free)> text(
        xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &free);
    // The length counts one byte past strlen, so the NUL is part of the bytes. A null string from
    // xkbcommon gives an empty array.
    return text ? QByteArray(text.get(), qsizetype(strlen(text.get()) + 1)) : QByteArray();
}
