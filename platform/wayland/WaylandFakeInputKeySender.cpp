/*
 * Sends a synthetic Ctrl+V, or Ctrl+Shift+V when the remembered app is a terminal, through KWin's
 * fake-input protocol on a Wayland connection of its own. `open` connects and runs `setUp` once.
 * `setUp` binds and authenticates the fake input and finds the evdev codes of the three keys in
 * the seat's keymap; then the connection's thread is started. When `setUp` fails, `fakeInput_`
 * stays null, so the sender is untrusted and `sendPaste` does nothing. `rememberActiveWindow` must
 * run before `sendPaste`, which reads the remembered app id to pick the chord and posts the key
 * events to the connection's thread.
 */
#include "platform/wayland/WaylandFakeInputKeySender.h"

#include "fake-input-client.h"
#include "platform/TerminalApps.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandSeatKeymap.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>
#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcFakeInput, "brimwell.keys")

// The first version with keyboard_key.
constexpr uint32_t kKeyboardVersion = 4;

// The evdev code of the key typing `keysym` in `keymap`, else `fallback`.
uint32_t evdevKey(const std::optional<WaylandSeatKeymap>& keymap, uint32_t keysym,
                  uint32_t fallback) {
    // A missing keymap, or a symbol that no key types, gives 0 here, which ends in the fallback
    // below.
    const uint32_t key = keymap ? keymap->keyTyping(keysym) : 0;
    // The keymap's codes sit `kEvdevOffset` above evdev codes, so subtracting converts them; any
    // code not above the offset, 0 included, takes the US-position fallback, e.g. no keymap gives
    // KEY_V.
    return key > WaylandSeatKeymap::kEvdevOffset ? key - WaylandSeatKeymap::kEvdevOffset : fallback;
}

}  // namespace

Result<std::unique_ptr<WaylandFakeInputKeySender>> WaylandFakeInputKeySender::open(
    const QByteArray& socket, const QString& application, FrontAppId frontAppId) {
    Result<std::unique_ptr<WaylandConnection>> connection = WaylandConnection::connect(socket);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    std::unique_ptr<WaylandFakeInputKeySender> sender(
        new WaylandFakeInputKeySender(std::move(*connection), std::move(frontAppId)));
    // A failed set-up is no error: the sender is still returned, reporting untrusted.
    if (!sender->setUp(application)) {
        qCInfo(lcFakeInput)
            << "the compositor grants no fake input (KWin's): paste is left to the user";
    }
    // Started only after `setUp`, so its binds and round trip run on this thread first.
    sender->connection_->start();
    return sender;
}

WaylandFakeInputKeySender::WaylandFakeInputKeySender(std::unique_ptr<WaylandConnection> connection,
                                                     FrontAppId frontAppId)
    : connection_(std::move(connection)), frontAppId_(std::move(frontAppId)) {}

WaylandFakeInputKeySender::~WaylandFakeInputKeySender() {
    // The connection's thread is stopped before the fake input it posts to is destroyed.
    connection_->stop();
    if (fakeInput_) {
        org_kde_kwin_fake_input_destroy(fakeInput_);
    }
}

// Binds the fake input and learns the keys from the seat's keymap. False when KWin does not
// grant fake input with keys, or broke the connection.
bool WaylandFakeInputKeySender::setUp(const QString& application) {
    uint32_t version = 0;
    auto* fakeInput = static_cast<org_kde_kwin_fake_input*>(
        connection_->bind(&org_kde_kwin_fake_input_interface, kKeyboardVersion, &version));
    if (!fakeInput) {
        return false;
    }
    // Below version 4 there is no keyboard_key request, so the bound object is useless and
    // released.
    if (version < kKeyboardVersion) {
        org_kde_kwin_fake_input_destroy(fakeInput);
        return false;
    }
    // The seat is bound only to read its keymap, and is released right after.
    auto* seat = static_cast<wl_seat*>(connection_->bind(&wl_seat_interface, 4));
    const std::optional<WaylandSeatKeymap> keymap =
        seat ? WaylandSeatKeymap::read(*connection_, seat) : std::nullopt;
    if (seat) {
        wl_seat_destroy(seat);
    }
    // Brace order follows the `Keys` fields: control, shift, v.
    keys_ = {evdevKey(keymap, XKB_KEY_Control_L, KEY_LEFTCTRL),
             evdevKey(keymap, XKB_KEY_Shift_L, KEY_LEFTSHIFT), evdevKey(keymap, XKB_KEY_v, KEY_V)};
    const QByteArray reason =
        QCoreApplication::translate("WaylandFakeInputKeySender", "paste the chosen clip").toUtf8();
    org_kde_kwin_fake_input_authenticate(fakeInput, application.toUtf8().constData(),
                                         reason.constData());
    // The round trip sends the authentication and confirms the connection survived it; only then
    // is `fakeInput_` set, which is what makes `isTrusted` true.
    if (!connection_->roundTrip()) {
        org_kde_kwin_fake_input_destroy(fakeInput);
        return false;
    }
    fakeInput_ = fakeInput;
    return true;
}

void WaylandFakeInputKeySender::rememberActiveWindow() {
    // Without a `FrontAppId` nothing is remembered, so `sendPaste` sends plain Ctrl+V.
    rememberedAppId_ = frontAppId_ ? frontAppId_() : std::nullopt;
}

void WaylandFakeInputKeySender::sendPaste() {
    if (!fakeInput_) {
        return;
    }
    const bool terminal = rememberedAppId_ && TerminalApps::isTerminal(*rememberedAppId_);
    // Copies are captured so the posted lambda touches no member from the connection's thread.
    const Keys keys = keys_;
    org_kde_kwin_fake_input* fakeInput = fakeInput_;
    connection_->post([fakeInput, keys, terminal] {
        const auto key = [fakeInput](uint32_t code, wl_keyboard_key_state state) {
            org_kde_kwin_fake_input_keyboard_key(fakeInput, code, state);
        };
        // Keys nest: Ctrl, Shift, V go down in that order and come up in reverse, so V is pressed
        // while every modifier is held.
        key(keys.control, WL_KEYBOARD_KEY_STATE_PRESSED);
        if (terminal) {
            key(keys.shift, WL_KEYBOARD_KEY_STATE_PRESSED);
        }
        key(keys.v, WL_KEYBOARD_KEY_STATE_PRESSED);
        key(keys.v, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (terminal) {
            key(keys.shift, WL_KEYBOARD_KEY_STATE_RELEASED);
        }
        key(keys.control, WL_KEYBOARD_KEY_STATE_RELEASED);
    });
}
