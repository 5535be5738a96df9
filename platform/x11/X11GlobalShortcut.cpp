/*
 * Turns one key chord into an X key grab on the root window and emits `activated` when it is
 * pressed. Key events arrive on the `desktop_` connection, whose socket a QSocketNotifier watches
 * so that `readEvents` runs on Qt's event loop. The keyboard layout, which maps the keysym to
 * keycodes, is read over the second connection, `keyboard_`. `grab` and `ungrab` must see the same
 * `grabbedKeys_`, `modifiers_` and `numLockMask_`, so `setShortcut` releases the old grab before
 * it changes them.
 */
#include "platform/x11/X11GlobalShortcut.h"

#include "platform/x11/KeyboardLayout.h"
#include "platform/x11/QtKeySym.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Reply.h"

#include <QSocketNotifier>

namespace {

// The eight modifier bits of a key event's state; the bits above them hold the XKB group.
constexpr uint16_t kModifierBits = 0xff;

}  // namespace

// Both connections go to the same display; if either fails, the whole open fails.
Result<std::unique_ptr<X11GlobalShortcut>> X11GlobalShortcut::open(const QString& display,
                                                                   QObject* parent) {
    auto desktop = X11Desktop::open(display);
    if (!desktop) {
        return std::unexpected(desktop.error());
    }
    auto keyboard = X11Desktop::open(display);
    if (!keyboard) {
        return std::unexpected(keyboard.error());
    }
    return std::unique_ptr<X11GlobalShortcut>(
        new X11GlobalShortcut(std::move(*desktop), std::move(*keyboard), parent));
}

X11GlobalShortcut::X11GlobalShortcut(std::unique_ptr<X11Desktop> desktop,
                                     std::unique_ptr<X11Desktop> keyboard, QObject* parent)
    : GlobalShortcut(parent),
      desktop_(std::move(desktop)),
      keyboard_(std::move(keyboard)),
      notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(desktop_->connection()),
                                                  QSocketNotifier::Read)) {
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11GlobalShortcut::readEvents);
}

X11GlobalShortcut::~X11GlobalShortcut() {
    // The notifier goes first so that no `readEvents` runs while the grab is being released.
    notifier_.reset();
    ungrab();
    xcb_flush(desktop_->connection());
}

bool X11GlobalShortcut::setShortcut(const QKeySequence& keys) {
    clear();
    // Only a single chord is accepted; an empty sequence or a multi-chord sequence is rejected
    // after the old grab is cleared.
    if (keys.count() != 1) {
        return false;
    }
    const QKeyCombination combination = keys[0];
    const auto keysym = QtKeySym::keysymOf(combination.key());
    if (!keysym) {
        return false;
    }
    keysym_ = *keysym;
    modifiers_ = QtKeySym::modifierMaskOf(combination.keyboardModifiers());
    if (!grab()) {
        // Resetting the keysym leaves the object cleared, as it was before the failed call, with
        // an empty `shortcut_`.
        keysym_ = XKB_KEY_NoSymbol;
        return false;
    }
    shortcut_ = QKeySequence(combination);
    // The grab's round trips may have queued events that the socket will not announce again.
    QMetaObject::invokeMethod(this, &X11GlobalShortcut::readEvents, Qt::QueuedConnection);
    return true;
}

void X11GlobalShortcut::clear() {
    ungrab();
    xcb_flush(desktop_->connection());
    shortcut_ = QKeySequence();
    keysym_ = XKB_KEY_NoSymbol;
    lastRelease_.reset();
}

QKeySequence X11GlobalShortcut::shortcut() const {
    return shortcut_;
}

bool X11GlobalShortcut::grab() {
    xcb_connection_t* connection = desktop_->connection();
    const auto layout = KeyboardLayout::read(keyboard_->connection());
    if (!layout) {
        return false;
    }
    const QList<xcb_keycode_t> keys = layout->keysFor(keysym_);
    if (keys.isEmpty()) {
        return false;
    }
    numLockMask_ = layout->modifierMaskOf(XKB_KEY_Num_Lock);
    // When no modifier carries Num Lock, or the layout puts it on Lock, Mod2 is assumed.
    if (numLockMask_ == 0 || numLockMask_ == XCB_MOD_MASK_LOCK) {
        numLockMask_ = XCB_MOD_MASK_2;
    }
    // Each key is grabbed under all four combinations of Caps Lock and Num Lock, so the shortcut
    // fires whichever of them is on. Two keycodes therefore give eight grabs.
    const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask_,
                              static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_)};
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t key : keys) {
        for (const uint16_t lock : locks) {
            cookies.append(xcb_grab_key_checked(connection, 0, desktop_->root(), modifiers_ | lock,
                                                key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    // Recorded before the checks, so `ungrab` can release the grabs that did succeed when another
    // one fails.
    grabbedKeys_ = keys;
    bool refused = false;
    // Every cookie is checked, even after the first error, so no error reply is left unread.
    for (const xcb_void_cookie_t cookie : cookies) {
        X11Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
        refused = refused || error != nullptr;
    }
    // Any refused grab, such as one another client already holds, undoes all of them, so there is
    // never a partial grab.
    if (refused) {
        ungrab();
        xcb_flush(connection);
        return false;
    }
    return true;
}

void X11GlobalShortcut::ungrab() {
    // Must match the masks used in `grab`, which is why `modifiers_` and `numLockMask_` only
    // change after this has run.
    const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask_,
                              static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_)};
    for (const xcb_keycode_t key : grabbedKeys_) {
        for (const uint16_t lock : locks) {
            xcb_ungrab_key(desktop_->connection(), key, desktop_->root(), modifiers_ | lock);
        }
    }
    grabbedKeys_.clear();
}

void X11GlobalShortcut::readEvents() {
    xcb_connection_t* connection = desktop_->connection();
    // Drains everything xcb has queued, not just one event, because the notifier fires only when
    // new bytes arrive on the socket.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        handle(event);
        std::free(event);
    }
    if (xcb_connection_has_error(connection) != 0 && notifier_) {
        // The server is gone: nothing will ever arrive again.
        notifier_->setEnabled(false);
    }
}

void X11GlobalShortcut::handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // Bits above the eight modifiers, and the lock bits, are masked off so that Caps Lock,
            // Num Lock and the XKB group do not prevent a match.
            const uint16_t modifiers =
                press->state & kModifierBits & ~(XCB_MOD_MASK_LOCK | numLockMask_);
            // An auto-repeat delivers a release and a press with the same keycode and time.
            // Example: a release of key 38 at time 5000 followed by a press of key 38 at time 5000
            // is a repeat and does not emit.
            const bool repeat =
                lastRelease_ && *lastRelease_ == std::pair(press->detail, press->time);
            if (grabbedKeys_.contains(press->detail) && modifiers == modifiers_ && !repeat) {
                emit activated();
            }
            break;
        }
        case XCB_KEY_RELEASE: {
            const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event);
            if (grabbedKeys_.contains(release->detail)) {
                lastRelease_ = std::pair(release->detail, release->time);
            }
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
            // A keyboard mapping change can move the keysym to other keycodes, so the grab is
            // redone with a fresh layout; if that fails, the shortcut is dropped entirely.
            if (mapping->request != XCB_MAPPING_POINTER && !grabbedKeys_.isEmpty()) {
                ungrab();
                if (!grab()) {
                    clear();
                }
            }
            break;
        }
        default:
            break;
    }
}
