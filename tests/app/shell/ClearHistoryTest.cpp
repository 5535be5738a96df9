#include "app/shell/TrayDesktop.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "support/WaitUntil.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>

namespace {

// What the clear-history question shows, and what it answers when `button` is clicked.
QStringList clearDialog(const QString& button) {
    XvfbServer server;
    if (!server.isRunning()) {
        ADD_FAILURE() << server.isRunning().message();
        return {};
    }
    QProcess probe;
    QProcessEnvironment environment = server.environment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    probe.setProcessEnvironment(environment);
    probe.start(BRIMWELL_CLEAR_DIALOG_PROBE, {button});
    if (!probe.waitForFinished(120'000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "the probe failed: " << probe.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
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

// Stores one text clip per title, the ones in `pinned` pinned.
void storeClips(const BrimwellHome& home, const QStringList& titles, const QStringList& pinned) {
    ASSERT_TRUE(QDir().mkpath(home.historyFolder()));
    auto store = HistoryStore::open(home.historyFile());
    ASSERT_TRUE(store.has_value());
    for (const QString& title : titles) {
        ClipItem item;
        item.createdAt = item.lastUsedAt = QDateTime::currentDateTimeUtc();
        item.title = title;
        item.hash = QString::number(qHash(title), 16).rightJustified(64, u'0');
        const Result<ClipItem> recorded =
            (*store)->record(item, {{PasteboardTypes::plainText, title.toUtf8(), 0}});
        ASSERT_TRUE(recorded.has_value() && recorded->id.has_value());
        if (pinned.contains(title)) {
            ASSERT_TRUE((*store)->setPinned(*recorded->id, true).has_value());
        }
    }
}

QStringList storedTitles(const BrimwellHome& home) {
    auto store = HistoryStore::open(home.historyFile());
    EXPECT_TRUE(store.has_value());
    QStringList titles;
    for (const ClipItem& item : (*store)->allItems().value_or(QList<ClipItem>())) {
        titles.append(item.title);
    }
    titles.sort();
    return titles;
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
        storeClips(desktop.home(), clips, {"pinned note"});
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
