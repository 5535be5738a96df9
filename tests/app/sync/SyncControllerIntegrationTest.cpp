/*
 * Builds two complete computers, each with its own history database, settings and SyncController,
 * pointed at one shared folder. It checks that a copy travels from the first to the second, and
 * that a pin and a second copy travel back. SignalHub carries the history changes. copy() and
 * pin() post a change as the monitor would, and the test counts the change the receiving side
 * posts when it merges.
 */
#include "SyncControllerTestSupport.h"

#include "app/common/SignalHub.h"

using namespace SyncControllerTesting;

namespace {

// One computer as the app builds it: a history database file, its own settings, and a
// sync controller on the shared folder.
class SyncedComputer {
public:
    // Enabling sync starts passes. finishPasses lets them complete before the test uses the
    // computer.
    explicit SyncedComputer(const QString& sharedFolder) {
        controller_.setFolderPath(sharedFolder);
        controller_.setEnabled(true);
        finishPasses(controller_);
    }

    HistoryStore& store() { return *store_; }
    SyncController& controller() { return controller_; }

    // A copy made here, announced as the monitor announces it.
    ClipItem copy(const QString& text, const QDateTime& at) {
        const ClipItem stored = recorded(*store_, textCopy(text, at));
        SignalHub::postHistoryDidChange();
        return stored;
    }

    void pin(const ClipItem& item) {
        ASSERT_TRUE(store_->setPinned(*item.id, true));
        SignalHub::postHistoryDidChange();
    }

    void syncNow() {
        controller_.tick();
        finishPasses(controller_);
    }

private:
    // Members are built in declaration order, and each depends on those above it. The settings and
    // database live in dir_, and the controller takes the store and settings by reference.
    QTemporaryDir dir_;
    AppSettings settings_{dir_.path() + "/config"};
    std::unique_ptr<HistoryStore> store_ =
        HistoryStore::open(dir_.path() + "/history.sqlite").value();
    SyncController controller_{*store_, settings_, Clock(), QStringLiteral("Test"), dir_.path()};
};

TEST(SyncControllerIntegrationTest, TwoComputersExchangeAClipAndAPin) {
    QTemporaryDir shared;
    const QString folder = shared.path() + "/Brimwell";
    SyncedComputer first(folder);
    SyncedComputer second(folder);
    // Each controller reads its device id from its own settings, so each computer writes its own
    // file in the shared folder.
    ASSERT_NE(first.controller().deviceId(), second.controller().deviceId());

    const ClipItem copied = first.copy("written on the first computer", at(10));
    // The first computer must write its file before the second syncs. The order of the syncNow
    // calls decides what each side can see.
    first.syncNow();
    SignalCounter secondHeard(&SignalHub::instance(), &SignalHub::historyDidChange);
    second.syncNow();
    // Exactly one history change is posted on the second side when its pass merges the arrived
    // clip.
    EXPECT_EQ(secondHeard.count(), 1);
    const std::optional<ClipItem> arrived = findByHash(second.store(), copied.hash);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->text, copied.text);
    EXPECT_EQ(arrived->title, copied.title);
    EXPECT_EQ(arrived->createdAt, copied.createdAt);
    EXPECT_FALSE(arrived->pinned);
    // The stored blobs must match across the two databases, not just the text and title.
    EXPECT_EQ(second.store().contents(*arrived->id).value(),
              first.store().contents(*copied.id).value());

    second.pin(*arrived);
    const ClipItem answer = second.copy("an answer from the second", at(20));
    second.syncNow();
    first.syncNow();
    const std::optional<ClipItem> pinnedThere = findByHash(first.store(), copied.hash);
    ASSERT_TRUE(pinnedThere);
    EXPECT_TRUE(pinnedThere->pinned);
    EXPECT_EQ(pinnedThere->pinOrder, 1);
    EXPECT_TRUE(findByHash(first.store(), answer.hash));

    for (SyncedComputer* computer : {&first, &second}) {
        EXPECT_EQ(computer->controller().peerCount(), 1);
        EXPECT_EQ(computer->store().count().value(), 2);
        EXPECT_EQ(computer->controller().statusText(), "1 other computer · synced now");
    }
    // Two files, one per computer: no temporary or leftover file remains in the shared folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

}  // namespace
