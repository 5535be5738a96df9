/*
 * Drives X11GlobalShortcut against a private Xvfb server, with a separate test client that sends
 * keys through xdotool, reads the modifier state and records the key events that reach its
 * windows. Each test opens a shortcut, hooks a counter to its activated signal, sets a key
 * sequence, presses keys and polls until the counter moves. Whether a combination is grabbed is
 * seen indirectly: a grabbed key never reaches the focused window, and app.canGrabKey fails for
 * it. The last test checks the Qt key and modifier translation on its own.
 */
#include "X11TestApp.h"
#include "platform/x11/QtKeySym.h"
#include "platform/x11/X11GlobalShortcut.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

namespace {

// The key codes of the server's default (US) keymap.
constexpr xcb_keycode_t kKeyV = 55;
constexpr xcb_keycode_t kKeyK = 45;
constexpr xcb_keycode_t kDvorakKeyV = 60;

// Each test gets a fresh server, and members are built in declaration order, so server exists
// before app connects to its display.
class X11GlobalShortcutTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        ASSERT_TRUE(app.isConnected());
    }

    // Returns null when opening fails, after a non-fatal failure, so callers still need
    // ASSERT_TRUE on the result. The streamed message, and with it error(), is only evaluated when
    // the expectation fails, that is, when there is no value.
    std::unique_ptr<X11GlobalShortcut> openShortcut() {
        auto shortcut = X11GlobalShortcut::open(server.display());
        EXPECT_TRUE(shortcut.has_value()) << qPrintable(shortcut.error().message);
        return shortcut ? std::move(*shortcut) : nullptr;
    }

    // Counts the activations of `shortcut`.
    int* count(GlobalShortcut& shortcut) {
        // Both the slot's capture and counters own the int, so the returned raw pointer stays
        // valid for the whole test.
        auto counter = std::make_shared<int>(0);
        counters.push_back(counter);
        QObject::connect(&shortcut, &GlobalShortcut::activated, [counter] { ++*counter; });
        return counter.get();
    }

    // The key events that reached a focused window of an ordinary app after the last call:
    // a key that a shortcut grabs never gets there.
    QList<X11TestApp::KeyEvent> pressesAtFocusedWindow() {
        QList<X11TestApp::KeyEvent> presses;
        // takeKeyEvents drains the recorded events, so each call sees only what arrived since the
        // previous one. Releases are dropped.
        for (const auto& event : app.takeKeyEvents()) {
            if (event.press) {
                presses.append(event);
            }
        }
        return presses;
    }

    XvfbServer server;
    X11TestApp app{server.display()};
    std::vector<std::shared_ptr<int>> counters;
};

// After one plain activation, the loop toggles one lock per case and presses again: activation
// must not depend on the Lock or Mod2 bits that these toggles set.
TEST_F(X11GlobalShortcutTest, PressActivatesWhateverTheStateOfCapsLockAndNumLock) {
    auto shortcut = openShortcut();
    ASSERT_TRUE(shortcut);
    int* activations = count(*shortcut);
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    EXPECT_EQ(shortcut->shortcut(), GlobalShortcut::defaultOpenPanel());
    EXPECT_EQ(shortcut->displayText(), "Shift+Super+V");

    ASSERT_TRUE(app.run("xdotool", {"key", "--clearmodifiers", "shift+super+v"}));
    ASSERT_TRUE(waitUntil([&] { return *activations == 1; }));

    // Each toggle flips one lock, and locksOn is the state expected afterwards: Caps gives LOCK,
    // Num adds MOD_2, Caps off leaves MOD_2, Num off returns to 0. That tries every combination of
    // the two locks.
    struct Case {
        const char* toggle;
        uint16_t locksOn;
    } cases[] = {
        {"Caps_Lock", XCB_MOD_MASK_LOCK},                  // Caps Lock on
        {"Num_Lock", XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2},  // both on
        {"Caps_Lock", XCB_MOD_MASK_2},                     // Num Lock on
        {"Num_Lock", 0},                                   // both off again
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app.run("xdotool", {"key", c.toggle}));
        ASSERT_EQ(app.modifierState(), c.locksOn) << c.toggle;
        // Taking the count before each press makes a missed activation fail its own case; for
        // example, before 2 expects 3.
        const int before = *activations;
        ASSERT_TRUE(app.run("xdotool", {"key", "shift+super+v"}));
        EXPECT_TRUE(waitUntil([&] { return *activations == before + 1; })) << "locks " << c.locksOn;
    }
}

// One held press must activate exactly once: neither the auto-repeats of V nor the releases may
// add activations.
TEST_F(X11GlobalShortcutTest, NeitherReleaseNorAutoRepeatActivates) {
    auto shortcut = openShortcut();
    ASSERT_TRUE(shortcut);
    int* activations = count(*shortcut);
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));

    ASSERT_TRUE(app.run("xdotool", {"keydown", "shift+super+v"}));
    ASSERT_TRUE(waitUntil([&] { return *activations >= 1; }));
    // Hold the keys well past the server's auto-repeat delay; it repeats V meanwhile.
    waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    ASSERT_TRUE(app.run("xdotool", {"keyup", "v", "super", "shift"}));
    ASSERT_TRUE(app.run("xdotool", {"key", "shift+super+v"}));
    ASSERT_TRUE(waitUntil([&] { return *activations >= 2; }));
    // Anything the release or the repeats caused would come before the second press.
    EXPECT_FALSE(waitUntil([&] { return *activations > 2; }, std::chrono::milliseconds(1000)));
    EXPECT_EQ(*activations, 2);
}

// The focused editor shows which keys escape the grab. After the default is replaced by
// Ctrl+Alt+K, Shift+Super+V reaches it and Ctrl+Alt+K does not. After clear(), Ctrl+Alt+K reaches
// it again without activating.
TEST_F(X11GlobalShortcutTest, ANewShortcutReplacesTheOldOneAndClearReleasesIt) {
    auto shortcut = openShortcut();
    ASSERT_TRUE(shortcut);
    int* activations = count(*shortcut);
    const xcb_window_t editor = app.createWindow({"gedit", "Gedit", {}, {}, {}, {}});
    app.setFocus(editor);
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));

    const QKeySequence other(Qt::ControlModifier | Qt::AltModifier | Qt::Key_K);
    ASSERT_TRUE(shortcut->setShortcut(other));
    EXPECT_EQ(shortcut->displayText(), "Ctrl+Alt+K");
    ASSERT_TRUE(app.run("xdotool", {"key", "shift+super+v"}));
    // The old combination is no longer grabbed: it reaches the focused window.
    auto presses = pressesAtFocusedWindow();
    ASSERT_FALSE(presses.isEmpty());
    EXPECT_EQ(presses.last().key, kKeyV);
    // Masking with 0xff keeps the eight modifier bits of the event state and drops the
    // pointer-button and group bits. Shift plus Mod4 is the Shift+Super press.
    EXPECT_EQ(presses.last().state & 0xff, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);

    ASSERT_TRUE(app.run("xdotool", {"key", "ctrl+alt+k"}));
    ASSERT_TRUE(waitUntil([&] { return *activations == 1; }));
    presses = pressesAtFocusedWindow();
    EXPECT_TRUE(presses.isEmpty() || presses.last().key != kKeyK);

    shortcut->clear();
    EXPECT_TRUE(shortcut->shortcut().isEmpty());
    EXPECT_TRUE(shortcut->displayText().isEmpty());
    ASSERT_TRUE(app.run("xdotool", {"key", "ctrl+alt+k"}));
    presses = pressesAtFocusedWindow();
    ASSERT_FALSE(presses.isEmpty());
    EXPECT_EQ(presses.last().key, kKeyK);
    EXPECT_EQ(*activations, 1);
}

// A combination that one instance holds cannot be taken by another. The refusal also drops what
// the refused instance held before, F9 here, which the holder can then take.
TEST_F(X11GlobalShortcutTest, AShortcutThatAnotherClientHoldsIsRefused) {
    auto holder = openShortcut();
    auto second = openShortcut();
    ASSERT_TRUE(holder && second);
    ASSERT_TRUE(holder->setShortcut(GlobalShortcut::defaultOpenPanel()));

    const QKeySequence f9(Qt::Key_F9);
    ASSERT_TRUE(second->setShortcut(f9));
    EXPECT_FALSE(second->setShortcut(GlobalShortcut::defaultOpenPanel()));
    EXPECT_TRUE(second->shortcut().isEmpty());
    // The refused call released the earlier shortcut too: the holder can take it now.
    EXPECT_TRUE(holder->setShortcut(f9));

    holder->clear();
    int* activations = count(*second);
    ASSERT_TRUE(second->setShortcut(GlobalShortcut::defaultOpenPanel()));
    ASSERT_TRUE(app.run("xdotool", {"key", "shift+super+v"}));
    EXPECT_TRUE(waitUntil([&] { return *activations == 1; }));
}

TEST_F(X11GlobalShortcutTest, OnlyASingleKeyWithModifiersCanBeSet) {
    auto shortcut = openShortcut();
    ASSERT_TRUE(shortcut);
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    for (const QKeySequence& keys :
         {QKeySequence(),
          QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_A), QKeyCombination(Qt::Key_B)),
          QKeySequence(Qt::ShiftModifier | Qt::Key_Shift),
          QKeySequence(Qt::MetaModifier | Qt::Key_MediaPlay)}) {
        EXPECT_FALSE(shortcut->setShortcut(keys)) << qPrintable(keys.toString());
        // Only the first refusal finds the default still set; every later iteration starts from an
        // empty shortcut, which a refusal leaves empty.
        EXPECT_TRUE(shortcut->shortcut().isEmpty());
    }
}

// A layout switch must move the grab onto the key code that now types V. canGrabKey returning
// false means another client, here the shortcut, already holds the combination.
TEST_F(X11GlobalShortcutTest, TheGrabFollowsTheKeyWhenTheLayoutChanges) {
    auto shortcut = openShortcut();
    ASSERT_TRUE(shortcut);
    int* activations = count(*shortcut);
    ASSERT_TRUE(shortcut->setShortcut(GlobalShortcut::defaultOpenPanel()));
    const uint16_t shiftSuper = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
    EXPECT_FALSE(app.canGrabKey(kKeyV, shiftSuper));
    // On Dvorak, V sits where the US layout has the full stop.
    ASSERT_TRUE(app.run("setxkbmap", {"-layout", "us", "-variant", "dvorak"}));
    // Polled, because the grab moves only once the keymap change has been noticed. Afterwards the
    // US key code is free again.
    ASSERT_TRUE(waitUntil([&] { return !app.canGrabKey(kDvorakKeyV, shiftSuper); }));
    EXPECT_TRUE(app.canGrabKey(kKeyV, shiftSuper));
    ASSERT_TRUE(app.run("xdotool", {"key", "shift+super+v"}));
    EXPECT_TRUE(waitUntil([&] { return *activations == 1; }));
}

// Named keys map to X keysyms, with PageUp as Prior. Modifier keys, unknown keys and MediaPlay
// give none. Alt maps to Mod1 and Meta to Mod4, while the keypad modifier adds no bit.
TEST(QtKeySymTest, QtKeysAndModifiersMapToTheirXNames) {
    const std::pair<Qt::Key, xkb_keysym_t> keys[] = {
        {Qt::Key_V, XKB_KEY_v},          {Qt::Key_0, XKB_KEY_0},
        {Qt::Key_F5, XKB_KEY_F5},        {Qt::Key_F35, XKB_KEY_F35},
        {Qt::Key_Space, XKB_KEY_space},  {Qt::Key_Return, XKB_KEY_Return},
        {Qt::Key_PageUp, XKB_KEY_Prior}, {Qt::Key_Odiaeresis, XKB_KEY_odiaeresis},
        {Qt::Key_Slash, XKB_KEY_slash},  {Qt::Key_Escape, XKB_KEY_Escape},
    };
    for (const auto& [key, keysym] : keys) {
        EXPECT_EQ(QtKeySym::keysymOf(key), keysym) << key;
    }
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Meta, Qt::Key_unknown, Qt::Key_MediaPlay}) {
        EXPECT_FALSE(QtKeySym::keysymOf(key)) << key;
    }
    EXPECT_EQ(QtKeySym::modifierMaskOf(Qt::ShiftModifier | Qt::MetaModifier),
              XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
    EXPECT_EQ(QtKeySym::modifierMaskOf(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier),
              XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
}

}  // namespace
