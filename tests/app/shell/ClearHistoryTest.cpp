#include "app/shell/TrayDesktop.h"
#include "app/support/ProbeOutput.h"
#include "app/support/StoredClips.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"

#include <gtest/gtest.h>

namespace {

// What the clear-history question shows, and what it answers when `button` is clicked.
QStringList clearDialog(const QString& button) {
    return probeOutputOnXvfb(BRIMWELL_CLEAR_DIALOG_PROBE, {button});
}

TEST(ClearHistoryDialogTest, AsksWithThreeButtonsAndAnswersWithTheOneClicked) {
    const QStringList shown = {
        "title Brimwell",
        "text Clear clipboard history?",
        "informative Pinned items are kept. This cannot be undone.",
        "button Clear",
        "button Cancel",
        "button Clear Including Pinned",
        "default Clear",
        "escape Cancel",
    };
    const struct {
        QString button;
        QString choice;
    } cases[] = {
        {"Clear", "choice clear"},
        {"Cancel", "choice cancel"},
        {"Clear Including Pinned", "choice clearIncludingPinned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        EXPECT_EQ(clearDialog(c.button), shown + QStringList{c.choice});
    }
}

// Opens the question from the tray menu's "Clear History…" and returns its window; empty
// when it did not come up.
QString openClearQuestion(TrayDesktop& desktop) {
    QRect icon;
    if (!waitUntil([&] {
            icon = desktop.trayIcon();
            return !icon.isEmpty();
        })) {
        ADD_FAILURE() << "the tray icon never showed";
        return {};
    }
    const QStringList named = {"--onlyvisible", "--name", "^Brimwell$"};
    const QStringList before = desktop.search(named);
    desktop.xdotool({"mousemove", "--sync", QString::number(icon.center().x()),
                     QString::number(icon.center().y()), "click", "3"});
    if (!waitUntil([&] { return desktop.menuVisible(); })) {
        ADD_FAILURE() << "the tray menu did not open";
        return {};
    }
    // Without an update feed the entry above "Quit Brimwell" (the last) is "Clear History…".
    desktop.xdotool({"key", "--delay", "100", "Up", "Up", "Return"});
    QString question;
    waitUntil([&] {
        for (const QString& window : desktop.search(named)) {
            if (!before.contains(window)) {
                question = window;
            }
        }
        return !question.isEmpty();
    });
    return question;
}

// The question of the real app, answered from the keyboard, against its history file: the
// default button keeps the pinned clips, the next one keeps everything, the last one
// clears everything. A copy made after the answer shows the app went on recording.
TEST(ClearHistoryTest, EachAnswerLeavesTheHistoryItSays) {
    const QStringList clips = {"old note", "old link", "pinned note"};
    const struct {
        const char* answer;
        QStringList keys;
        QStringList left;
    } cases[] = {
        {"Return: Clear, the default", {"Return"}, {"pinned note"}},
        {"Tab then Space: Cancel, the second", {"Tab", "space"}, clips},
        {"Tab twice then Space: Clear Including Pinned, the third", {"Tab", "Tab", "space"}, {}},
        {"Escape: Cancel", {"Escape"}, clips},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        TrayDesktop desktop;
        ASSERT_TRUE(desktop.isRunning());
        storeTextClips(desktop.home(), clips, {"pinned note"});
        ASSERT_TRUE(desktop.startApp());
        const QString question = openClearQuestion(desktop);
        ASSERT_FALSE(question.isEmpty()) << "no question came up";
        ASSERT_TRUE(desktop.xdotool(
            QStringList{"windowfocus", "--sync", question, "key", "--delay", "100"} + c.keys));
        ASSERT_TRUE(waitUntil([&] {
            return !desktop.search({"--onlyvisible", "--name", "^Brimwell$"}).contains(question);
        })) << "the question stayed open";
        // The answer is carried out before the app reads the clipboard again.
        ASSERT_TRUE(Xclip(desktop.server()).copy({}, "copied after the answer"));
        ASSERT_TRUE(desktop.waitForTrace("title=\"copied after the answer\""));
        QStringList expected = c.left + QStringList{"copied after the answer"};
        expected.sort();
        EXPECT_EQ(storedTitles(desktop.home()), expected);
    }
}

}  // namespace
