#include "app/capture/ClipboardKeeper.h"
#include "app/capture/ClipboardMonitor.h"
#include "app/support/HistoryFixture.h"
#include "core/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/TestItems.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace {

namespace Types = PasteboardTypes;
using TestItems::item;

const PasteboardItem kPublic = item({{Types::plainText, "public"}, {Types::html, "<b>public</b>"}});

// The keeper over a real database, with the monitor recording from a fake clipboard.
class ClipboardKeeperTest : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        monitor_ = std::make_unique<ClipboardMonitor>(
            *store_, pasteboard_, workspace_, settings_,
            [](const QList<ContentBlob>&) { return std::nullopt; });
        keeper_ = std::make_unique<ClipboardKeeper>(pasteboard_, *store_, *monitor_);
        QObject::connect(monitor_.get(), &ClipboardMonitor::changeHandled,
                         [this](qint64 count, qint64) { handled_ = count; });
        QObject::connect(keeper_.get(), &ClipboardKeeper::kept, [this](qint64 id) { kept_ << id; });
        keeper_->start();
        monitor_->start();
    }

    // Another program copies `items`; returns once the monitor has dealt with the copy.
    void copy(const PasteboardItem& copied) {
        pasteboard_.simulateCopy({copied});
        ASSERT_TRUE(waitUntil([&] { return handled_ == pasteboard_.changeCount(); }));
    }

    // Copied, read and recorded, but the monitor's word of it not yet delivered.
    void copyAndRecordQuietly(const PasteboardItem& copied) {
        pasteboard_.simulateCopy({copied});
        monitor_->waitUntilIdle();
    }

    ClipItem newest() const {
        const Result<QList<ClipItem>> listed = store_->recent(1);
        EXPECT_TRUE(listed && !listed->isEmpty());
        return listed && !listed->isEmpty() ? listed->first() : ClipItem();
    }

    FakePasteboard pasteboard_;
    FakeWorkspace workspace_;
    std::unique_ptr<ClipboardMonitor> monitor_;
    std::unique_ptr<ClipboardKeeper> keeper_;
    int64_t handled_ = -1;
    QList<qint64> kept_;
};

TEST_F(ClipboardKeeperTest, AVanishedCopyIsServedAsRecordedAndNotRecordedAgain) {
    copy(kPublic);
    const ClipItem recorded = newest();

    pasteboard_.simulateOwnerExit();
    EXPECT_EQ(pasteboard_.items(), QList{kPublic});
    EXPECT_EQ(kept_, QList<qint64>{*recorded.id});
    EXPECT_EQ(monitor_->lastChangeCount(), pasteboard_.changeCount())
        << "our own write is taken as seen";

    monitor_->poll();
    monitor_->waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(store_->count().value_or(-1), 1);
    EXPECT_EQ(newest(), recorded) << "the served clip is not recorded again";
}

TEST_F(ClipboardKeeperTest, ACopyThatWasNotRecordedIsNeverServed) {
    struct Case {
        const char* name;
        PasteboardItem copied;
        bool paused;
    };
    const QList<Case> cases = {
        {"concealed", item({{Types::plainText, "hunter2"}, {Types::concealed, ""}}), false},
        {"paused", item({{Types::plainText, "while paused"}}), true},
        {"empty", PasteboardItem(), false},
    };
    copy(kPublic);
    for (const Case& c : cases) {
        monitor_->setPaused(c.paused);
        copy(c.copied);
        monitor_->setPaused(false);
        pasteboard_.simulateOwnerExit();
        EXPECT_TRUE(pasteboard_.items().isEmpty()) << c.name;
    }
    EXPECT_EQ(pasteboard_.writeCount(), 0);
    EXPECT_TRUE(kept_.isEmpty());
    EXPECT_EQ(newest().title, "public") << "the older clip stays the newest, unserved";
}

TEST_F(ClipboardKeeperTest, AnOwnerGoneBeforeItsCopyWasRecordedIsServedOnceItIs) {
    copyAndRecordQuietly(kPublic);
    pasteboard_.simulateOwnerExit();
    EXPECT_TRUE(pasteboard_.items().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !kept_.isEmpty(); }));
    EXPECT_EQ(pasteboard_.items(), QList{kPublic});

    // A copy made in between wins: the keeper never writes over it.
    const PasteboardItem next = item({{Types::plainText, "next"}});
    copyAndRecordQuietly(item({{Types::plainText, "gone"}}));
    pasteboard_.simulateOwnerExit();
    pasteboard_.simulateCopy({next});
    ASSERT_TRUE(waitUntil([&] { return handled_ == pasteboard_.changeCount(); }));
    EXPECT_EQ(pasteboard_.items(), QList{next});
    EXPECT_EQ(kept_.size(), 1);
}

TEST_F(ClipboardKeeperTest, HandOversAreAnsweredOnceTheCopyIsDealtWith) {
    copy(kPublic);
    const int64_t recorded = pasteboard_.changeCount();
    pasteboard_.simulateHandOverRequest();
    copy(item({{Types::plainText, "hunter2"}, {Types::concealed, ""}}));
    const int64_t concealed = pasteboard_.changeCount();
    pasteboard_.simulateHandOverRequest();

    // Asked before the monitor has dealt with the copy: the answer waits for it.
    copyAndRecordQuietly(item({{Types::plainText, "fresh"}}));
    const int64_t fresh = pasteboard_.changeCount();
    pasteboard_.simulateHandOverRequest();
    EXPECT_EQ(pasteboard_.handOverAnswers().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return pasteboard_.handOverAnswers().size() == 3; }));

    using Answer = std::pair<int64_t, bool>;
    EXPECT_EQ(pasteboard_.handOverAnswers(),
              (QList<Answer>{{recorded, true}, {concealed, false}, {fresh, true}}));
}

}  // namespace
