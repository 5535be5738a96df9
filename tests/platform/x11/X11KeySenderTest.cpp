/*
 * Tests X11KeySender, which types a paste keystroke into a window it remembered earlier. The
 * fixture opens a sender on a fresh Xvfb server, and activate stands in for a window manager by
 * setting _NET_ACTIVE_WINDOW on the root and the input focus. Each test creates windows with class
 * traits, calls rememberActiveWindow and then sendPaste. It then checks through takeKeyEvents
 * which window got which V presses with which modifiers, where the focus ended, and that no key
 * stays down. One test runs a real window manager instead.
 */
#include "X11TestApp.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11KeySender.h"
#include "support/PeerProgram.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

namespace {

// Key codes of the server's default (US) keymap.
constexpr xcb_keycode_t kKeyV = 55;
constexpr xcb_keycode_t kControlL = 37;
constexpr xcb_keycode_t kShiftL = 50;
constexpr xcb_keycode_t kSuperL = 133;
constexpr xcb_keycode_t kAltL = 64;
constexpr xcb_keycode_t kDvorakKeyV = 60;

using KeyEvent = X11TestApp::KeyEvent;

// server, app and sender are built in that order. The sender opens in SetUp so that a failure
// aborts the test with its error message.
class X11KeySenderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        ASSERT_TRUE(app.isConnected());
        auto opened = X11KeySender::open(server.display());
        ASSERT_TRUE(opened.has_value()) << qPrintable(opened.error().message);
        sender = std::move(*opened);
    }

    // Plays the window manager's part: `window` is the active one and has the focus.
    void activate(xcb_window_t window) {
        app.setRootWindows("_NET_ACTIVE_WINDOW", {window});
        app.setFocus(window);
    }

    // The presses of V that `window` received, with the modifiers each was pressed with.
    static QList<uint16_t> pastesAt(const QList<KeyEvent>& events, xcb_window_t window,
                                    xcb_keycode_t keyV = kKeyV) {
        // Masking with 0xff keeps only the modifier bits. keyV lets layout tests look for V at
        // another key code. A Ctrl+V into window gives {CONTROL}, and Ctrl+Shift+V gives {CONTROL
        // | SHIFT}.
        QList<uint16_t> modifiers;
        for (const KeyEvent& event : events) {
            if (event.press && event.window == window && event.key == keyV) {
                modifiers.append(event.state & 0xff);
            }
        }
        return modifiers;
    }

    XvfbServer server;
    X11TestApp app{server.display()};
    std::unique_ptr<X11KeySender> sender;
};

// The paste must reach the remembered editor even though the panel has the focus. It must come as
// exactly four events, give the focus back, and leave no key or modifier down.
TEST_F(X11KeySenderTest, CtrlVGoesToTheRememberedWindowAndEveryKeyIsReleased) {
    EXPECT_TRUE(sender->isTrusted());
    sender->requestTrust();
    const xcb_window_t editor = app.createWindow({"gedit", "Gedit", {}, {}, {}, {}});
    const xcb_window_t panel = app.createWindow({"brimwell", "Brimwell", {}, {}, {}, {}});
    activate(editor);
    sender->rememberActiveWindow();
    // Our panel takes the focus; pasting hands it back to the editor first.
    activate(panel);

    sender->sendPaste();
    const QList<KeyEvent> events = app.takeKeyEvents();
    // X reports the modifier state from before each event. So Ctrl's press carries 0, and Ctrl's
    // release still carries CONTROL.
    const QList<KeyEvent> expected{{true, kControlL, 0, editor},
                                   {true, kKeyV, XCB_MOD_MASK_CONTROL, editor},
                                   {false, kKeyV, XCB_MOD_MASK_CONTROL, editor},
                                   {false, kControlL, XCB_MOD_MASK_CONTROL, editor}};
    ASSERT_EQ(events.size(), expected.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].press, expected[i].press) << i;
        EXPECT_EQ(events[i].key, expected[i].key) << i;
        EXPECT_EQ(events[i].state & 0xff, expected[i].state) << i;
        EXPECT_EQ(events[i].window, expected[i].window) << i;
    }
    EXPECT_EQ(app.focus(), editor);
    EXPECT_EQ(app.modifierState(), 0);
    EXPECT_FALSE(app.isKeyDown(kControlL));
    EXPECT_FALSE(app.isKeyDown(kKeyV));

    // A stack pastes several times into the same remembered window.
    activate(panel);
    sender->sendPaste();
    EXPECT_EQ(pastesAt(app.takeKeyEvents(), editor), QList<uint16_t>{XCB_MOD_MASK_CONTROL});

    // Once the remembered window is gone, the paste goes to the active window.
    app.destroyWindow(editor);
    activate(panel);
    sender->sendPaste();
    EXPECT_EQ(pastesAt(app.takeKeyEvents(), panel), QList<uint16_t>{XCB_MOD_MASK_CONTROL});
}

// Terminal windows, recognised from their window traits, get Ctrl+Shift+V, and every other window
// gets Ctrl+V. Each window is destroyed after its case, so the next case remembers a new one.
TEST_F(X11KeySenderTest, TerminalsGetCtrlShiftV) {
    const struct Case {
        X11TestApp::WindowTraits window;
        bool terminal;
    } cases[] = {
        {{"gnome-terminal-server", "Gnome-terminal", "org.gnome.Terminal", {}, {}, {}}, true},
        {{"konsole", "konsole", {}, "org.kde.konsole", {}, {}}, true},
        {{"kitty", "kitty", {}, {}, {}, {}}, true},
        {{"Alacritty", "Alacritty", {}, {}, {}, {}}, true},
        {{"xterm", "XTerm", {}, {}, {}, {}}, true},
        {{"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", {}, {}, {}, {}}, true},
        {{"gedit", "Gedit", "org.gnome.gedit", {}, {}, {}}, false},
        {{"navigator", "firefox", {}, {}, {}, {}}, false},
    };
    for (const Case& c : cases) {
        const xcb_window_t window = app.createWindow(c.window);
        activate(window);
        sender->rememberActiveWindow();
        sender->sendPaste();
        const uint16_t modifiers = XCB_MOD_MASK_CONTROL | (c.terminal ? XCB_MOD_MASK_SHIFT : 0);
        EXPECT_EQ(pastesAt(app.takeKeyEvents(), window), QList<uint16_t>{modifiers})
            << qPrintable(c.window.className);
        EXPECT_EQ(app.modifierState(), 0) << qPrintable(c.window.className);
        EXPECT_FALSE(app.isKeyDown(kShiftL));
        app.destroyWindow(window);
    }
}

// The paste uses the key code that types v on the active layout. The French case, like the Russian
// one, expects the US key code.
TEST_F(X11KeySenderTest, TheKeyIsTheOneThatTypesVOnTheCurrentLayout) {
    const xcb_window_t editor = app.createWindow({"gedit", "Gedit", {}, {}, {}, {}});
    activate(editor);
    sender->rememberActiveWindow();
    const struct Case {
        QStringList layout;
        xcb_keycode_t keyV;
    } cases[] = {
        {{"-layout", "us", "-variant", "dvorak"}, kDvorakKeyV},
        // No key types v on a Russian layout: the US position is used.
        {{"-layout", "ru"}, kKeyV},
        {{"-layout", "fr"}, kKeyV},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app.run("setxkbmap", c.layout));
        sender->sendPaste();
        EXPECT_EQ(pastesAt(app.takeKeyEvents(), editor, c.keyV),
                  QList<uint16_t>{XCB_MOD_MASK_CONTROL})
            << qPrintable(c.layout.join(' '));
    }
}

// Super and Alt held by the user must not appear in the paste's modifier state, and they must not
// stay down afterwards.
TEST_F(X11KeySenderTest, ModifiersTheUserStillHoldsDoNotMixIn) {
    const xcb_window_t editor = app.createWindow({"gedit", "Gedit", {}, {}, {}, {}});
    activate(editor);
    sender->rememberActiveWindow();
    ASSERT_TRUE(app.run("xdotool", {"keydown", "super", "alt"}));
    ASSERT_TRUE(app.isKeyDown(kSuperL) && app.isKeyDown(kAltL));

    sender->sendPaste();
    EXPECT_EQ(pastesAt(app.takeKeyEvents(), editor), QList<uint16_t>{XCB_MOD_MASK_CONTROL});
    EXPECT_FALSE(app.isKeyDown(kSuperL));
    EXPECT_FALSE(app.isKeyDown(kAltL));
    EXPECT_EQ(app.modifierState(), 0);
}

TEST_F(X11KeySenderTest, AWindowManagerReactivatesTheRememberedWindow) {
    PeerProcess windowManager(QStringLiteral("evilwm"));
    // "fixed" is the one font xfonts-base is sure to give; evilwm's default needs more.
    ASSERT_TRUE(windowManager.start({"-fn", "fixed"}, server.environment()));
    auto desktop = X11Desktop::open(server.display());
    ASSERT_TRUE(desktop.has_value());
    // Polls until the desktop reports a window manager, so the activations below go through it.
    ASSERT_TRUE(windowManager.waitUntil([&] { return (*desktop)->hasWindowManager(); }));

    const xcb_window_t editor = app.createWindow({"gedit", "Gedit", {}, {}, {}, {}});
    const xcb_window_t browser = app.createWindow({"navigator", "firefox", {}, {}, {}, {}});
    // --sync makes the tool wait until the activation has taken effect, so the remembered window
    // is really the editor.
    ASSERT_TRUE(app.run("xdotool", {"windowactivate", "--sync", QString::number(editor)}));
    sender->rememberActiveWindow();
    ASSERT_TRUE(app.run("xdotool", {"windowactivate", "--sync", QString::number(browser)}));
    ASSERT_EQ((*desktop)->activeWindow(), browser);

    sender->sendPaste();
    const QList<KeyEvent> events = app.takeKeyEvents();
    EXPECT_EQ(pastesAt(events, editor), QList<uint16_t>{XCB_MOD_MASK_CONTROL});
    EXPECT_TRUE(pastesAt(events, browser).isEmpty());
    // The paste also made the window manager's active window the editor again, not only the focus.
    EXPECT_EQ((*desktop)->activeWindow(), editor);
}

}  // namespace
