/*
 * Checks Paster, which puts a stored clip or a stack of clips on the pasteboard, marks them used
 * in the history store, and presses the paste key through a key sender only when pasting is both
 * asked for and allowed. Fakes stand in for the pasteboard, the workspace and the key sender.
 * RecordingScheduler holds scheduled work, so that tests can look at the delays before running it.
 * The fixture saves the pasteboard contents each time the fake key sender pastes. A
 * ClipboardMonitor shares the store and pasteboard, which lets the tests check that the paster's
 * own writes are not recorded as new copies.
 */
#include "app/capture/ClipboardMonitor.h"
#include "app/common/MainThreadScheduler.h"
#include "app/paste/Paster.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "app/support/HistoryFixture.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/HistoryStoreTestSupport.h"
#include "core/PasteboardTypes.h"
#include "platform/fake/FakeKeySender.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <algorithm>

// QString lives in the global namespace, so gtest's lookup finds this printer and failure messages
// show the text quoted.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace std::chrono_literals;
namespace Types = PasteboardTypes;

// Keeps what is scheduled instead of running it; `runAll` runs it in due order.
class RecordingScheduler : public MainThreadScheduler {
public:
    struct Task {
        std::chrono::milliseconds delay;
        std::function<void()> run;
    };

    // Nothing runs here; the task waits for runAll.
    void schedule(std::chrono::milliseconds delay, std::function<void()> task) override {
        tasks_.append({delay, std::move(task)});
    }

    QList<std::chrono::milliseconds> delays() const {
        QList<std::chrono::milliseconds> delays;
        for (const Task& task : tasks_) {
            delays << task.delay;
        }
        return delays;
    }

    // The list is taken out first, so any task scheduled while these run waits for the next
    // runAll. The stable sort keeps scheduling order among equal delays.
    void runAll() {
        QList<Task> due = std::exchange(tasks_, {});
        std::stable_sort(due.begin(), due.end(),
                         [](const Task& a, const Task& b) { return a.delay < b.delay; });
        for (const Task& task : due) {
            task.run();
        }
    }

private:
    QList<Task> tasks_;
};

// A fixed creation time. The tests need it to be earlier than any last-used time the paster sets.
const QDateTime kCopiedAt(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// One item offered as plain text, RTF and HTML, all with the same text.
QList<ContentBlob> richText(const QByteArray& text) {
    return {{Types::plainText, text},
            {Types::rtf, "{\\rtf1 " + text + "}"},
            {Types::html, "<p>" + text + "</p>"}};
}

class PasterTest : public HistoryFixture {
protected:
    // The setup stops if the base fixture failed. The paster is given the monitor, so its writes
    // can be reported there. onPaste takes a snapshot of the pasteboard at each key press.
    void SetUp() override {
        HistoryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        monitor_ = std::make_unique<ClipboardMonitor>(
            *store_, pasteboard_, workspace_, settings_,
            [](const QList<ContentBlob>&) { return std::nullopt; });
        paster_ = std::make_unique<Paster>(*store_, *monitor_, settings_, keys_, scheduler_);
        keys_.onPaste = [this] { pastedItems_ << pasteboard_.items(); };
    }

    // On failure the expectation fails and an empty ClipItem is returned, so the test goes on
    // without an id.
    ClipItem stored(const QList<ContentBlob>& blobs) {
        Result<ClipItem> recorded = store_->record(
            ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt, kCopiedAt), blobs);
        EXPECT_TRUE(recorded) << recorded.error().message.toStdString();
        return recorded.value_or(ClipItem());
    }

    // A clip that is missing from the store, or a failed read, gives a default ClipItem's
    // lastUsedAt.
    QDateTime lastUsed(const ClipItem& clip) {
        return store_->item(*clip.id).value_or(std::nullopt).value_or(ClipItem()).lastUsedAt;
    }

    // The types of each item on the clipboard.
    static QList<QStringList> typesOf(const QList<PasteboardItem>& items) {
        QList<QStringList> types;
        for (const PasteboardItem& item : items) {
            types << item.types;
        }
        return types;
    }

    // The first plain text of each paste, in the order the paste key was pressed.
    QStringList pastedTexts() const {
        QStringList texts;
        for (const QList<PasteboardItem>& items : pastedItems_) {
            // "-" marks a paste whose first item had no plain text.
            texts << QString::fromUtf8(items.value(0).dataForType(Types::plainText).value_or("-"));
        }
        return texts;
    }

    FakePasteboard pasteboard_;
    FakeWorkspace workspace_;
    FakeKeySender keys_;
    RecordingScheduler scheduler_;
    std::unique_ptr<ClipboardMonitor> monitor_;
    std::unique_ptr<Paster> paster_;
    QList<QList<PasteboardItem>> pastedItems_;
    int beforePasteCalls_ = 0;
    // Checks at call time that no paste has happened yet.
    std::function<void()> beforePaste_ = [this] {
        ++beforePasteCalls_;
        // The panel is hidden before anything is pasted.
        EXPECT_TRUE(pastedItems_.isEmpty());
    };
};

// `expected` is use's return value. `written` holds the types of each item on the pasteboard
// afterwards, and `delays` the scheduled delays before they run.
struct UseCase {
    const char* name;
    QList<ContentBlob> clip;
    bool plainText;
    bool paste;
    bool pasteAutomatically;
    bool trusted;
    bool preferPlainText;
    bool expected;
    QList<QStringList> written;
    QStringList keyCalls;  // once the scheduled tasks have run
    QList<std::chrono::milliseconds> delays;
};

TEST_F(PasterTest, UseWritesMarksUsedAndPastesOnlyWhenAllowed) {
    const QList<ContentBlob> files = {{Types::fileURL, "file:///tmp/a.txt", 0},
                                      {Types::plainText, "/tmp/a.txt", 0},
                                      {Types::html, "<a>a.txt</a>", 0},
                                      {Types::fileURL, "file:///tmp/b.txt", 1}};
    const QStringList fullRich = {Types::plainText, Types::rtf, Types::html};
    const QStringList pasted = {"sendPaste"};
    // clang-format off
    const QList<UseCase> cases = {
        {"copy only: no permission check, no paste", richText("Dear Ada"),
         false, false, true, false, false, false, {fullRich}, {}, {}},
        {"paste with auto-paste and permission", richText("Dear Ada"),
         false, true, true, true, false, true, {fullRich}, pasted, {50ms}},
        {"paste with auto-paste off", richText("Dear Ada"),
         false, true, false, true, false, false, {fullRich}, {}, {}},
        {"paste without permission asks for it", richText("Dear Ada"),
         false, true, true, false, false, false, {fullRich}, {"requestTrust"}, {}},
        {"plain text asked for", richText("Dear Ada"),
         true, false, true, true, false, false, {{Types::plainText}}, {}, {}},
        {"plain text preferred by the settings", richText("Dear Ada"),
         false, true, true, true, true, true, {{Types::plainText}}, pasted, {50ms}},
        {"plain text of files keeps the file URLs and the items", files,
         true, false, true, true, false, false,
         {{Types::plainText, Types::fileURL}, {Types::fileURL}}, {}, {}},
        {"an image is written whole when plain text is preferred", {{Types::png, TestImages::solid({24, 16}, Qt::darkMagenta)}},
         false, false, true, true, true, false, {{Types::png, Types::tiff}}, {}, {}},
        {"a clip without representations clears the clipboard", {},
         false, true, true, true, false, true, {}, pasted, {50ms}},
    };
    // clang-format on
    for (const UseCase& test : cases) {
        SCOPED_TRACE(test.name);
        set(SettingsKey::pasteAutomatically, test.pasteAutomatically);
        set(SettingsKey::preferPlainText, test.preferPlainText);
        // Each case sets both settings, the trust state and the counters afresh, so no case
        // depends on the one before it.
        keys_.trusted = test.trusted;
        keys_.calls.clear();
        beforePasteCalls_ = 0;
        // Emptied for each case, so the count of 1 checked below refers to this case's clip alone.
        ASSERT_TRUE(store_->clear(false));
        const ClipItem clip = stored(test.clip);
        const int writesBefore = pasteboard_.writeCount();

        EXPECT_EQ(paster_->use(clip, test.plainText, test.paste, beforePaste_), test.expected);
        // Exactly one write happens, even when use returns false or the clip has no
        // representations.
        EXPECT_EQ(pasteboard_.writeCount(), writesBefore + 1);
        EXPECT_EQ(typesOf(pasteboard_.items()), test.written);
        // The monitor knows the paster's change number, which is why the poll below records
        // nothing.
        EXPECT_EQ(monitor_->lastChangeCount(), pasteboard_.changeCount());
        EXPECT_GT(lastUsed(clip), kCopiedAt);
        EXPECT_EQ(beforePasteCalls_, test.expected ? 1 : 0);
        EXPECT_EQ(scheduler_.delays(), test.delays);
        // No key is sent until the scheduled task runs; pasting happens once, 50 ms later.
        EXPECT_EQ(keys_.pasteCount(), 0);
        scheduler_.runAll();
        EXPECT_EQ(keys_.calls, test.keyCalls);

        // The monitor does not take the paster's own write for a copy.
        monitor_->poll();
        monitor_->waitUntilIdle();
        // Still one clip, created at kCopiedAt, so the write was not stored as a new copy.
        EXPECT_EQ(store_->count().value_or(-1), 1);
        EXPECT_EQ(store_->item(*clip.id).value_or(std::nullopt).value_or(ClipItem()).createdAt,
                  kCopiedAt);
        pastedItems_.clear();
    }
}

TEST_F(PasterTest, UseWritesNothingForAClipWithoutIdOrWhoseContentsCannotBeLoaded) {
    // A clip that was never recorded has no id.
    ClipItem unsaved = ClipBuilder::makeItem(richText("never stored"), {}, {}, kCopiedAt);
    EXPECT_FALSE(paster_->use(unsaved, false, true, beforePaste_));

    const ClipItem clip = stored(richText("stored"));
    {
        // Another program's write lock no longer stops a read; a table gone from under the
        // store does.
        HistoryStoreTesting::RawDatabase other(databasePath());
        // Renamed back inside the block, so later checks and the fixture's cleanup see the normal
        // schema.
        ASSERT_EQ(other.exec("ALTER TABLE contents RENAME TO contents_away"), SQLITE_OK);
        EXPECT_FALSE(paster_->use(clip, false, true, beforePaste_));
        ASSERT_EQ(other.exec("ALTER TABLE contents_away RENAME TO contents"), SQLITE_OK);
    }
    // Neither failure wrote, scheduled or pressed anything.
    EXPECT_EQ(pasteboard_.writeCount(), 0);
    EXPECT_EQ(beforePasteCalls_, 0);
    EXPECT_EQ(scheduler_.delays(), QList<std::chrono::milliseconds>());
    EXPECT_TRUE(keys_.calls.isEmpty());
}

TEST_F(PasterTest, AStackIsMarkedUsedAtOnceThenEachClipIsWrittenAndPastedInTurn) {
    const ClipItem first = stored(richText("first"));
    const ClipItem second = stored(richText("second"));
    const ClipItem third = stored(richText("third"));

    // One beforePaste call for the whole stack. The pastes are spaced 200 ms apart, starting at
    // 100 ms.
    EXPECT_TRUE(paster_->pasteStack({first, second, third}, false, beforePaste_));
    EXPECT_EQ(beforePasteCalls_, 1);
    EXPECT_EQ(scheduler_.delays(), (QList{100ms, 300ms, 500ms}));
    // Nothing is written up front; each clip is written by its own scheduled task just before its
    // paste.
    EXPECT_EQ(pasteboard_.writeCount(), 0);
    for (const ClipItem& clip : {first, second, third}) {
        EXPECT_GT(lastUsed(clip), kCopiedAt);
    }

    scheduler_.runAll();
    // Each paste saw only its own clip on the pasteboard.
    EXPECT_EQ(pastedTexts(), (QStringList{"first", "second", "third"}));
    EXPECT_EQ(typesOf(pastedItems_.value(1)),
              (QList<QStringList>{{Types::plainText, Types::rtf, Types::html}}));
    EXPECT_EQ(pasteboard_.writeCount(), 3);
    EXPECT_EQ(monitor_->lastChangeCount(), pasteboard_.changeCount());
}

TEST_F(PasterTest, AStackPassesOverClipsWithoutIdOrContentsAndCanBeReducedToPlainText) {
    const ClipItem first = stored(richText("first"));
    const ClipItem gone = stored(richText("gone"));
    const ClipItem third = stored(richText("third"));
    ASSERT_TRUE(store_->remove(*gone.id));
    const ClipItem empty = stored({});
    const ClipItem unsaved = ClipBuilder::makeItem(richText("unsaved"), {}, {}, kCopiedAt);

    // The unsaved clip, the removed one and the one without contents are passed over. The delays
    // follow the two clips that remain, 100 and 300 ms, and plain text keeps only the text type.
    EXPECT_TRUE(paster_->pasteStack({unsaved, first, gone, empty, third}, true, beforePaste_));
    EXPECT_EQ(scheduler_.delays(), (QList{100ms, 300ms}));
    scheduler_.runAll();
    EXPECT_EQ(pastedTexts(), (QStringList{"first", "third"}));
    EXPECT_EQ(typesOf(pastedItems_.value(1)), QList<QStringList>{{Types::plainText}});
}

// With auto-paste off, only the first clip that can be loaded is written, once, and the result is
// false. Even so, every loadable clip in the stack is marked used.
TEST_F(PasterTest, AStackThatCannotBePastedPutsAtMostItsFirstClipOnTheClipboard) {
    const ClipItem gone = stored(richText("gone"));
    ASSERT_TRUE(store_->remove(*gone.id));
    const ClipItem second = stored(richText("second"));
    const ClipItem third = stored(richText("third"));

    set(SettingsKey::pasteAutomatically, false);
    EXPECT_FALSE(paster_->pasteStack({gone, second, third}, false, beforePaste_));
    EXPECT_EQ(pasteboard_.writeCount(), 1);
    EXPECT_EQ(pasteboard_.items().value(0).dataForType(Types::plainText), "second");
    EXPECT_EQ(monitor_->lastChangeCount(), pasteboard_.changeCount());
    EXPECT_GT(lastUsed(second), kCopiedAt);
    EXPECT_GT(lastUsed(third), kCopiedAt);
    EXPECT_TRUE(keys_.calls.isEmpty());

    set(SettingsKey::pasteAutomatically, true);
    // Without trust the key sender is asked for permission, and nothing new is written.
    keys_.trusted = false;
    EXPECT_FALSE(paster_->pasteStack({second, third}, false, beforePaste_));
    EXPECT_EQ(pasteboard_.writeCount(), 1);
    EXPECT_EQ(keys_.calls, QStringList{"requestTrust"});

    keys_.trusted = true;
    // A stack with no loadable clip writes nothing and never calls beforePaste.
    EXPECT_FALSE(paster_->pasteStack({gone}, false, beforePaste_));
    EXPECT_EQ(pasteboard_.writeCount(), 1);
    EXPECT_EQ(beforePasteCalls_, 0);
    EXPECT_EQ(scheduler_.delays(), QList<std::chrono::milliseconds>());
}

// The scheduled tasks do not depend on the Paster object. With the paster gone, the monitor's
// change number stays where it was before the write.
TEST_F(PasterTest, AScheduledStackStillWritesAndPastesWhenThePasterIsGone) {
    const ClipItem clip = stored(richText("outlives the paster"));
    const int64_t seen = monitor_->lastChangeCount();
    EXPECT_TRUE(paster_->pasteStack({clip}, false, beforePaste_));
    paster_.reset();

    scheduler_.runAll();
    EXPECT_EQ(pastedTexts(), QStringList{"outlives the paster"});
    EXPECT_EQ(monitor_->lastChangeCount(), seen);
}

}  // namespace
