#pragma once

#include "core/Error.h"
#include "platform/GlobalShortcut.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QSocketNotifier;
class X11Desktop;

// A system-wide shortcut on X11: a passive grab of the key with its modifiers on the root
// window, also with Caps Lock, Num Lock and both on, through a connection of its own whose
// events are read on the thread that created the object (the main thread). Auto-repeat
// (a release and a press with the same time stamp) does not activate. When the keyboard
// mapping changes, the grab moves to the keys that now type the shortcut's symbol.
class X11GlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    // Connects to `display` (":N"; empty: $DISPLAY). Nothing is grabbed yet.
    static Result<std::unique_ptr<X11GlobalShortcut>> open(const QString& display,
                                                           QObject* parent = nullptr);
    ~X11GlobalShortcut() override;

    bool setShortcut(const QKeySequence& keys) override;
    void clear() override;
    QKeySequence shortcut() const override;

private:
    X11GlobalShortcut(std::unique_ptr<X11Desktop> desktop, std::unique_ptr<X11Desktop> keyboard,
                      QObject* parent);

    // Grabs the keys that type `keysym_` with `modifiers_` in every lock combination; on any
    // refusal releases what it grabbed and returns false.
    bool grab();
    void ungrab();
    void readEvents();
    void handle(const xcb_generic_event_t* event);

    // Grabs and reads key events; stays a core-protocol client, so that the server tells it
    // of keyboard mapping changes with MappingNotify.
    std::unique_ptr<X11Desktop> desktop_;
    // Reads the keymap through XKB, which would silence MappingNotify on `desktop_`.
    std::unique_ptr<X11Desktop> keyboard_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QKeySequence shortcut_;
    xkb_keysym_t keysym_ = XKB_KEY_NoSymbol;
    uint16_t modifiers_ = 0;
    uint16_t numLockMask_ = XCB_MOD_MASK_2;
    QList<xcb_keycode_t> grabbedKeys_;
    // The last release of a grabbed key; a press at the same time is auto-repeat.
    std::optional<std::pair<xcb_keycode_t, xcb_timestamp_t>> lastRelease_;
};
