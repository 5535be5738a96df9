#include "platform/wayland/WaylandKeySender.h"

#include "platform/TerminalApps.h"
#include "platform/wayland/WaylandConnection.h"
#include "virtual-keyboard-unstable-v1-client.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>
#include <QLoggingCategory>
#include <chrono>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcKeys, "brimwell.keys")

// A keymap larger than this from the seat is not taken; real ones are some 60 KiB.
constexpr uint32_t kMaxKeymapBytes = 4u << 20;
constexpr uint32_t kEvdevOffset = 8;

QByteArray readKeymap(int fd, uint32_t size) {
    QByteArray keymap;
    if (size > 0 && size <= kMaxKeymapBytes) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            keymap = QByteArray(static_cast<const char*>(mapped), qsizetype(size));
            munmap(mapped, size);
        }
    }
    close(fd);
    return keymap;
}

struct SeatKeymap {
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    QByteArray keymap;
};

void onKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        static_cast<SeatKeymap*>(data)->keymap = readKeymap(fd, size);
    } else {
        close(fd);
    }
}

void onCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    // Only the capabilities announced while setting up matter.
    auto* state = static_cast<SeatKeymap*>(data);
    if (state && (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !state->keyboard) {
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

uint32_t modifierMask(xkb_keymap* keymap, const char* name) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : 1u << index;
}

uint32_t keyTyping(xkb_keymap* keymap, xkb_keysym_t keysym) {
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

uint32_t nowMilliseconds() {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace

Result<std::unique_ptr<WaylandKeySender>> WaylandKeySender::open(const QByteArray& socket,
                                                                 FrontAppId frontAppId) {
    Result<std::unique_ptr<WaylandConnection>> connection = WaylandConnection::connect(socket);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<WaylandKeySender> sender(
        new WaylandKeySender(std::move(*connection), std::move(frontAppId)));
    if (!sender->setUp()) {
        qCInfo(lcKeys) << "the compositor offers no virtual keyboard: paste is left to the user";
    }
    sender->connection_->start();
    return sender;
}

WaylandKeySender::WaylandKeySender(std::unique_ptr<WaylandConnection> connection,
                                   FrontAppId frontAppId)
    : connection_(std::move(connection)), frontAppId_(std::move(frontAppId)) {}

WaylandKeySender::~WaylandKeySender() {
    connection_->stop();
    if (keyboard_) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    }
    if (seat_) {
        wl_seat_destroy(seat_);
    }
}

// Binds the seat and the virtual keyboard, and gives the keyboard its keymap. False when
// the compositor offers no virtual keyboard or no usable keymap.
bool WaylandKeySender::setUp() {
    auto* manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        connection_->bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    seat_ = static_cast<wl_seat*>(connection_->bind(&wl_seat_interface, 4));
    if (!manager || !seat_) {
        if (manager) {
            zwp_virtual_keyboard_manager_v1_destroy(manager);
        }
        return false;
    }
    SeatKeymap seat{seat_, nullptr, {}};
    static const wl_seat_listener seatListener = {
        .capabilities = &onCapabilities,
        .name = [](void*, wl_seat*, const char*) {},
    };
    wl_seat_add_listener(seat_, &seatListener, &seat);
    connection_->roundTrip();
    connection_->roundTrip();
    if (seat.keyboard) {
        wl_keyboard_release(seat.keyboard);
    }
    wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(seat_), nullptr);

    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        seat.keymap.isEmpty()
            ? xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS)
            : xkb_keymap_new_from_string(context.get(), seat.keymap.constData(),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    if (!keymap) {
        zwp_virtual_keyboard_manager_v1_destroy(manager);
        return false;
    }
    keys_ = {keyTyping(keymap.get(), XKB_KEY_v), modifierMask(keymap.get(), XKB_MOD_NAME_CTRL),
             modifierMask(keymap.get(), XKB_MOD_NAME_SHIFT)};
    std::unique_ptr<char, decltype(&free)> text(
        xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &free);
    const int fd = memfd_create("brimwell-keymap", MFD_CLOEXEC);
    const size_t size = text ? strlen(text.get()) + 1 : 0;
    if (fd < 0 || size == 0 || keys_.v == 0 || write(fd, text.get(), size) != ssize_t(size)) {
        if (fd >= 0) {
            close(fd);
        }
        zwp_virtual_keyboard_manager_v1_destroy(manager);
        return false;
    }
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat_);
    zwp_virtual_keyboard_manager_v1_destroy(manager);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
    close(fd);
    if (!connection_->roundTrip()) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
        keyboard_ = nullptr;
        return false;
    }
    return true;
}

void WaylandKeySender::rememberActiveWindow() {
    rememberedAppId_ = frontAppId_ ? frontAppId_() : std::nullopt;
}

void WaylandKeySender::sendPaste() {
    if (!keyboard_) {
        return;
    }
    const bool terminal = rememberedAppId_ && TerminalApps::isTerminal(*rememberedAppId_);
    const uint32_t modifiers = keys_.controlMask | (terminal ? keys_.shiftMask : 0);
    const uint32_t key = keys_.v - kEvdevOffset;
    zwp_virtual_keyboard_v1* keyboard = keyboard_;
    connection_->post([keyboard, modifiers, key] {
        const uint32_t time = nowMilliseconds();
        zwp_virtual_keyboard_v1_modifiers(keyboard, modifiers, 0, 0, 0);
        zwp_virtual_keyboard_v1_key(keyboard, time, key, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(keyboard, time + 1, key, WL_KEYBOARD_KEY_STATE_RELEASED);
        zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    });
}
