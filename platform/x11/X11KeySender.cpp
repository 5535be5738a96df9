#include "platform/x11/X11KeySender.h"

#include "platform/TerminalApps.h"
#include "platform/x11/KeyboardLayout.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Reply.h"

#include <xcb/xtest.h>
#include <QElapsedTimer>
#include <QThread>

namespace {

// The keys of the US layout, used where the current layout has no key for the symbol.
constexpr xcb_keycode_t kUsKeyV = 55;
constexpr xcb_keycode_t kUsKeyControlL = 37;
constexpr xcb_keycode_t kUsKeyShiftL = 50;
// How long the window manager gets to activate the target before the keys go out anyway.
constexpr qint64 kActivationTimeoutMs = 300;
constexpr unsigned long kActivationPollMs = 5;
// Source indication of a _NET_ACTIVE_WINDOW request made for the user (a pager's).
constexpr uint32_t kSourcePager = 2;

}  // namespace

Result<std::unique_ptr<X11KeySender>> X11KeySender::open(const QString& display) {
    auto desktop = X11Desktop::open(display);
    if (!desktop) {
        return std::unexpected(desktop.error());
    }
    const xcb_query_extension_reply_t* xtest =
        xcb_get_extension_data((*desktop)->connection(), &xcb_test_id);
    if (xtest == nullptr || !xtest->present) {
        return std::unexpected(
            Error(QStringLiteral("the X server %1 has no XTest extension").arg(display)));
    }
    return std::unique_ptr<X11KeySender>(new X11KeySender(std::move(*desktop)));
}

X11KeySender::X11KeySender(std::unique_ptr<X11Desktop> desktop) : desktop_(std::move(desktop)) {}

X11KeySender::~X11KeySender() = default;

void X11KeySender::rememberActiveWindow() {
    desktop_->discardEvents();
    remembered_ = desktop_->activeWindow();
}

void X11KeySender::sendPaste() {
    desktop_->discardEvents();
    xcb_window_t target = remembered_;
    if (target != XCB_WINDOW_NONE && desktop_->windowExists(target)) {
        activate(target);
    } else {
        target = desktop_->activeWindow();
    }
    const auto identity = desktop_->windowIdentity(target);
    const bool terminal = identity && (TerminalApps::isTerminal(identity->appId) ||
                                       TerminalApps::isTerminal(identity->className) ||
                                       TerminalApps::isTerminal(identity->instanceName));

    const auto layout = KeyboardLayout::read(desktop_->connection());
    xcb_keycode_t keyV = kUsKeyV;
    xcb_keycode_t control = kUsKeyControlL;
    xcb_keycode_t shift = kUsKeyShiftL;
    if (layout) {
        keyV = layout->keyInActiveLayout(XKB_KEY_v).value_or(kUsKeyV);
        control = layout->keysFor(XKB_KEY_Control_L).value(0, kUsKeyControlL);
        shift = layout->keysFor(XKB_KEY_Shift_L).value(0, kUsKeyShiftL);
        releaseHeldModifiers(*layout);
    }

    fakeKey(XCB_KEY_PRESS, control);
    if (terminal) {
        fakeKey(XCB_KEY_PRESS, shift);
    }
    fakeKey(XCB_KEY_PRESS, keyV);
    fakeKey(XCB_KEY_RELEASE, keyV);
    if (terminal) {
        fakeKey(XCB_KEY_RELEASE, shift);
    }
    fakeKey(XCB_KEY_RELEASE, control);
    desktop_->sync();
}

void X11KeySender::activate(xcb_window_t window) {
    xcb_connection_t* connection = desktop_->connection();
    if (!desktop_->hasWindowManager()) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = desktop_->atom(X11Desktop::Atom::NetActiveWindow);
    message.data.data32[0] = kSourcePager;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(connection, 0, desktop_->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kActivationTimeoutMs) {
        if (desktop_->activeWindow() == window &&
            desktop_->isInside(desktop_->inputFocus(), window)) {
            return;
        }
        QThread::msleep(kActivationPollMs);
    }
}

void X11KeySender::releaseHeldModifiers(const KeyboardLayout& layout) {
    xcb_connection_t* connection = desktop_->connection();
    X11Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (!keymap) {
        return;
    }
    // Held keys are not pressed again afterwards: a key released by the user meanwhile would
    // then stay down.
    for (int key = 8; key < 256; ++key) {
        const bool down = (keymap->keys[key / 8] >> (key % 8)) & 1;
        if (down && layout.isModifierKey(static_cast<xcb_keycode_t>(key))) {
            fakeKey(XCB_KEY_RELEASE, static_cast<xcb_keycode_t>(key));
        }
    }
}

void X11KeySender::fakeKey(uint8_t type, xcb_keycode_t key) {
    xcb_test_fake_input(desktop_->connection(), type, key, XCB_CURRENT_TIME, desktop_->root(), 0, 0,
                        XCB_NONE);
}
