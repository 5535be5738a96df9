#include "platform/fake/FakeGlobalShortcut.h"
#include "platform/fake/FakeKeySender.h"
#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>

TEST(GlobalShortcutTest, DisplayTextListsCtrlAltShiftMetaThenTheKey) {
    FakeGlobalShortcut shortcut;
    EXPECT_EQ(shortcut.displayText(), "");
    const struct {
        QKeySequence keys;
        const char* text;
    } cases[] = {
        {GlobalShortcut::defaultOpenPanel(), "Shift+Super+V"},
        {QKeySequence(Qt::META | Qt::SHIFT | Qt::ALT | Qt::CTRL | Qt::Key_F5),
         "Ctrl+Alt+Shift+Super+F5"},
        {QKeySequence(Qt::CTRL | Qt::Key_Space), "Ctrl+Space"},
        {QKeySequence(Qt::Key_F12), "F12"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(shortcut.setShortcut(c.keys));
        EXPECT_EQ(shortcut.displayText(), c.text);
        // The text reads back as the same shortcut.
        EXPECT_EQ(GlobalShortcut::fromText(c.text), c.keys);
    }
    // Qt's own form, which the settings file holds, reads the same.
    EXPECT_EQ(GlobalShortcut::fromText("Shift+Meta+V"), GlobalShortcut::defaultOpenPanel());
}

TEST(FakeGlobalShortcutTest, ActivatesOnlyOnItsCurrentShortcut) {
    FakeGlobalShortcut shortcut;
    int activations = 0;
    QObject::connect(&shortcut, &GlobalShortcut::activated, [&] { ++activations; });
    EXPECT_FALSE(shortcut.trigger());

    ASSERT_TRUE(shortcut.setShortcut(GlobalShortcut::defaultOpenPanel()));
    EXPECT_TRUE(shortcut.trigger());
    const QKeySequence other(Qt::CTRL | Qt::ALT | Qt::Key_H);
    ASSERT_TRUE(shortcut.setShortcut(other));
    EXPECT_FALSE(shortcut.press(GlobalShortcut::defaultOpenPanel()));
    EXPECT_TRUE(shortcut.press(other));

    shortcut.takenByOthers.append(GlobalShortcut::defaultOpenPanel());
    EXPECT_FALSE(shortcut.setShortcut(GlobalShortcut::defaultOpenPanel()));
    EXPECT_TRUE(shortcut.shortcut().isEmpty());
    EXPECT_FALSE(shortcut.press(other));
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(shortcut.requested.size(), 3);
}

TEST(FakeKeySenderTest, RecordsCallsInOrderAndRunsThePasteHook) {
    FakeKeySender sender;
    int seen = 0;
    sender.onPaste = [&] { seen = sender.pasteCount(); };
    sender.trusted = false;
    EXPECT_FALSE(sender.isTrusted());
    sender.requestTrust();
    sender.rememberActiveWindow();
    sender.sendPaste();
    sender.sendPaste();
    EXPECT_EQ(sender.calls,
              QStringList({"requestTrust", "rememberActiveWindow", "sendPaste", "sendPaste"}));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(sender.trustRequests(), 1);
    EXPECT_EQ(sender.rememberCount(), 1);
}

TEST(FakeWorkspaceTest, AnswersWhatTheTestSet) {
    FakeWorkspace workspace;
    EXPECT_FALSE(workspace.frontmostApplication());
    workspace.setFrontmost(AppIdentity{"org.keepassxc.KeePassXC", "KeePassXC"});
    workspace.running = {{"firefox", "Firefox"}};
    workspace.icons.insert("/a.txt", "text-icon");
    EXPECT_EQ(workspace.frontmostApplication()->name, "KeePassXC");
    EXPECT_EQ(workspace.runningApplications().size(), 1);
    EXPECT_EQ(workspace.iconPNG("/a.txt"), QByteArray("text-icon"));
    EXPECT_EQ(workspace.iconPNG("/b.txt"), QByteArray("fake-icon"));
    workspace.defaultIcon.reset();
    EXPECT_FALSE(workspace.iconPNG("/c.txt"));
    EXPECT_EQ(workspace.iconRequests(), QStringList({"/a.txt", "/b.txt", "/c.txt"}));
}
