/*
 * Sends a synthetic Ctrl+V, or Ctrl+Shift+V for a remembered terminal app, through a wlroots-style
 * virtual keyboard on a Wayland connection of its own. `open` connects and runs `setUp` once
 * before starting the connection's thread. `setUp` binds the manager and the seat and reads the
 * seat's keymap. It hands that keymap to a new virtual keyboard through a memfd and keeps the
 * keycode of "v" and the Ctrl and Shift modifier masks. Modifiers are sent as a mask state around
 * one press and release of V, not as key presses. A failed `setUp` leaves `keyboard_` null, so the
 * sender is untrusted and `sendPaste` returns at once.
 */
#include "platform/wayland/WaylandKeySender.h"

#include "platform/TerminalApps.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandSeatKeymap.h"
#include "virtual-keyboard-unstable-v1-client.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>
#include <QLoggingCategory>
#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcKeys, "brimwell.keys")

uint32_t nowMilliseconds() {
    // Milliseconds are truncated to 32 bits, the width of a key event's timestamp, so the value
    // wraps around.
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
    // The sender is returned even then; it just reports untrusted.
    if (!sender->setUp()) {
        qCInfo(lcKeys) << "the compositor offers no virtual keyboard";
    }
    sender->connection_->start();
    return sender;
}

WaylandKeySender::WaylandKeySender(std::unique_ptr<WaylandConnection> connection,
                                   FrontAppId frontAppId)
    : connection_(std::move(connection)), frontAppId_(std::move(frontAppId)) {}

WaylandKeySender::~WaylandKeySender() {
    // Stopped first, so no posted paste is still using the keyboard when it is destroyed.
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
    // The seat is kept for the keyboard's lifetime and released in the destructor, even when
    // set-up fails below.
    seat_ = static_cast<wl_seat*>(connection_->bind(&wl_seat_interface, 4));
    if (!manager || !seat_) {
        if (manager) {
            zwp_virtual_keyboard_manager_v1_destroy(manager);
        }
        return false;
    }
    // A nullopt here means the seat yields no keymap, and with no keymap no virtual keyboard is
    // made.
    const std::optional<WaylandSeatKeymap> keymap = WaylandSeatKeymap::read(*connection_, seat_);
    if (!keymap) {
        zwp_virtual_keyboard_manager_v1_destroy(manager);
        return false;
    }
    // Brace order follows the `Keys` fields: the keycode of "v", then the Ctrl mask, then the
    // Shift mask.
    keys_ = {keymap->keyTyping(XKB_KEY_v), keymap->modifierMask(XKB_MOD_NAME_CTRL),
             keymap->modifierMask(XKB_MOD_NAME_SHIFT)};
    const QByteArray text = keymap->text();
    // The keymap text is passed to the compositor as a file descriptor, so it is first written
    // into an in-memory file.
    const int fd = memfd_create("brimwell-keymap", MFD_CLOEXEC);
    // Any failure aborts set-up: no memfd, empty keymap text, no key that types "v" (keyTyping
    // gave 0), or a short write; the fd is closed on that path.
    if (fd < 0 || text.isEmpty() || keys_.v == 0 ||
        write(fd, text.constData(), size_t(text.size())) != ssize_t(text.size())) {
        if (fd >= 0) {
            close(fd);
        }
        zwp_virtual_keyboard_manager_v1_destroy(manager);
        return false;
    }
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat_);
    // The manager is needed only for the create request, so it is released at once.
    zwp_virtual_keyboard_manager_v1_destroy(manager);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   uint32_t(text.size()));
    close(fd);
    // The round trip confirms the compositor took the keymap; on failure the keyboard is dropped
    // and nulled, so `isTrusted` is false.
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
    // A terminal gets controlMask | shiftMask; any other app gets controlMask alone.
    const uint32_t modifiers = keys_.controlMask | (terminal ? keys_.shiftMask : 0);
    // `keys_.v` is a keymap keycode; key requests take it minus `kEvdevOffset`.
    const uint32_t key = keys_.v - WaylandSeatKeymap::kEvdevOffset;
    zwp_virtual_keyboard_v1* keyboard = keyboard_;
    connection_->post([keyboard, modifiers, key] {
        const uint32_t time = nowMilliseconds();
        // The modifier state is set before the key; latched, locked and group are left at 0.
        zwp_virtual_keyboard_v1_modifiers(keyboard, modifiers, 0, 0, 0);
        zwp_virtual_keyboard_v1_key(keyboard, time, key, WL_KEYBOARD_KEY_STATE_PRESSED);
        // The release is stamped 1 ms after the press so the two events stay ordered.
        zwp_virtual_keyboard_v1_key(keyboard, time + 1, key, WL_KEYBOARD_KEY_STATE_RELEASED);
        // The modifiers are cleared afterwards so Ctrl does not stay held.
        zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    });
}
