/*
 * Tests of PasteStack on its own, over an app catalog built on an empty desktop. Clips are built
 * by hand with just an id and a title. The tests check the stacked ids and items, the rows that
 * RowLog records from the stack's list model, and how often `changed` fires.
 */
#include "app/panel/HistoryListModel.h"
#include "app/panel/PasteStack.h"
#include "app/panel/RowLog.h"
#include "app/panel/SourceAppCatalog.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"

#include <gtest/gtest.h>

namespace {

// Only the id and the title are set, which is all these tests read back.
ClipItem clip(int64_t id, const QString& title) {
    ClipItem item;
    item.id = id;
    item.title = title;
    return item;
}

QStringList titles(const QList<ClipItem>& items) {
    QStringList result;
    for (const ClipItem& item : items) {
        result << item.title;
    }
    return result;
}

// A stack over an empty desktop; `log` records what the stack bar's list is told.
class PasteStackTest : public testing::Test {
protected:
    DesktopEntries entries_;
    IconTheme icons_{QString(), {}, {}};
    // Members are built in declaration order, so the catalog exists before the stack that uses it.
    SourceAppCatalog apps_{entries_, icons_};
    PasteStack stack_{apps_, Clock()};
    // The log and the signal counter are attached before any test body runs, so every change is
    // recorded.
    RowLog log_{stack_.model()};
    int changes_ = 0;
    QMetaObject::Connection counted_ =
        QObject::connect(&stack_, &PasteStack::changed, [this] { ++changes_; });
};

TEST_F(PasteStackTest, ClipsStackInTheOrderChosenAndLeaveByToggleRemoveOrClear) {
    stack_.toggle(clip(3, "c"));
    stack_.toggle(clip(1, "a"));
    stack_.toggle(clip(2, "b"));
    stack_.toggle(ClipItem()) /* without id: nothing */;
    // The clip without an id was ignored, so three toggles gave three changes and three appends.
    EXPECT_EQ(stack_.ids(), (QList<int64_t>{3, 1, 2}));
    EXPECT_EQ(titles(stack_.items()), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(stack_.model()->count(), 3);
    EXPECT_EQ(changes_, 3);
    EXPECT_EQ(log_.lines, (QStringList{"insert 0-0", "insert 1-1", "insert 2-2"}));

    log_.lines.clear();
    stack_.toggle(clip(1, "a"));
    // An id that is not stacked produces no log line and no `changed` signal.
    stack_.remove(99);
    EXPECT_EQ(stack_.ids(), (QList<int64_t>{3, 2}));
    EXPECT_EQ(log_.lines, (QStringList{"remove 1-1", "shortcutBadge 1-1"}));
    EXPECT_TRUE(stack_.contains(2));
    EXPECT_FALSE(stack_.contains(1));
    EXPECT_FALSE(stack_.item(1));
    EXPECT_EQ(stack_.item(2)->title, "b");

    stack_.remove(3);
    EXPECT_EQ(titles(stack_.items()), QStringList{"b"});
    stack_.clear();
    stack_.clear();
    EXPECT_TRUE(stack_.isEmpty());
    EXPECT_EQ(stack_.model()->count(), 0);
    // Three adds, one toggle off, one remove and one clear make six changes; the second clear adds
    // none.
    EXPECT_EQ(changes_, 6) << "a clear of an empty stack changes nothing";
}

TEST_F(PasteStackTest, ListedCopiesReplaceTheStackedOnesRowByRow) {
    stack_.toggle(clip(1, "a"));
    stack_.toggle(clip(2, "b"));
    log_.lines.clear();
    ClipItem pinned = clip(2, "b");
    pinned.pinned = true;
    // Id 7 is not stacked and is ignored. Only row 1, the pinned copy of "b", differs, so only
    // that row changes.
    stack_.refresh({clip(7, "unstacked"), pinned, clip(1, "a")});
    EXPECT_EQ(log_.lines, QStringList{"change 1-1"});
    EXPECT_TRUE(stack_.items().at(1).pinned);
    EXPECT_EQ(stack_.ids(), (QList<int64_t>{1, 2})) << "the paste order stays";
    stack_.refresh({});
    EXPECT_EQ(titles(stack_.items()), (QStringList{"a", "b"}))
        << "a clip no longer listed keeps its last known copy";
    EXPECT_EQ(changes_, 2) << "a refresh adds and takes out nothing";
}

}  // namespace
