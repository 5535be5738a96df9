#include "core/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"

#include <gtest/gtest.h>

namespace {

constexpr qsizetype kBudget = 1 << 20;

PasteboardItem textItem(const QByteArray& text) {
    PasteboardItem item;
    item.setData(PasteboardTypes::plainText, text);
    return item;
}

TEST(FakePasteboardTest, CopiesAndWritesMoveTheCounterOnceAndOnlyCopiesEmitChanged) {
    FakePasteboard pasteboard;
    int changed = 0;
    QObject::connect(&pasteboard, &Pasteboard::changed, [&changed] { ++changed; });
    EXPECT_EQ(pasteboard.changeCount(), 0);

    PasteboardItem secret = textItem("hunter2");
    pasteboard.simulateCopy({secret}, {PasteboardTypes::concealed});
    EXPECT_EQ(pasteboard.changeCount(), 1);
    EXPECT_EQ(changed, 1);
    Result<PasteboardContents> copied = pasteboard.read(kBudget);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->changeCount, 1);
    EXPECT_EQ(copied->types, (QStringList{PasteboardTypes::plainText, PasteboardTypes::concealed}));
    EXPECT_EQ(copied->items, QList{secret});

    pasteboard.write({textItem("a"), textItem("b")});
    EXPECT_EQ(pasteboard.changeCount(), 2);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(pasteboard.writeCount(), 1);
    EXPECT_EQ(pasteboard.items(), (QList{textItem("a"), textItem("b")}));
    EXPECT_EQ(pasteboard.read(kBudget)->types, QStringList{PasteboardTypes::plainText});

    pasteboard.write({});
    EXPECT_EQ(pasteboard.changeCount(), 3);
    EXPECT_TRUE(pasteboard.read(kBudget)->items.isEmpty());
}

TEST(FakePasteboardTest, InjectedReadErrorsFailTheNextReadsOnly) {
    FakePasteboard pasteboard;
    pasteboard.simulateCopy({textItem("x")});
    pasteboard.failReads(Error("owner gone", ErrorDomain::pasteboard, Pasteboard::kOwnerTimedOut),
                         2);
    for (int i = 0; i < 2; ++i) {
        Result<PasteboardContents> failed = pasteboard.read(kBudget);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, Pasteboard::kOwnerTimedOut);
    }
    ASSERT_TRUE(pasteboard.read(kBudget));
    EXPECT_EQ(pasteboard.read(kBudget)->items, QList{textItem("x")});
}

TEST(FakePasteboardTest, AReadPastItsByteBudgetKeepsTheTypesAndSaysSo) {
    FakePasteboard pasteboard;
    pasteboard.simulateCopy({textItem("12345"), textItem("678")});
    Result<PasteboardContents> whole = pasteboard.read(8);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->exceedsByteBudget);
    EXPECT_EQ(whole->items, (QList{textItem("12345"), textItem("678")}));

    Result<PasteboardContents> over = pasteboard.read(7);
    ASSERT_TRUE(over);
    EXPECT_TRUE(over->exceedsByteBudget);
    EXPECT_EQ(over->types, QStringList{PasteboardTypes::plainText});
    ASSERT_EQ(over->items.size(), 2);
    EXPECT_TRUE(over->items[0].data.isEmpty());
    EXPECT_EQ(pasteboard.readCount(), 2);
    EXPECT_EQ(pasteboard.lastReadBudget(), 7);
}

}  // namespace
