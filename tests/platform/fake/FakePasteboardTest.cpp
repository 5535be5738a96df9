#include "core/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"

#include <gtest/gtest.h>

namespace {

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
    Result<PasteboardContents> copied = pasteboard.read();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->changeCount, 1);
    EXPECT_EQ(copied->types, (QStringList{PasteboardTypes::plainText, PasteboardTypes::concealed}));
    EXPECT_EQ(copied->items, QList{secret});

    pasteboard.write({textItem("a"), textItem("b")});
    EXPECT_EQ(pasteboard.changeCount(), 2);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(pasteboard.writeCount(), 1);
    EXPECT_EQ(pasteboard.items(), (QList{textItem("a"), textItem("b")}));
    EXPECT_EQ(pasteboard.read()->types, QStringList{PasteboardTypes::plainText});

    pasteboard.write({});
    EXPECT_EQ(pasteboard.changeCount(), 3);
    EXPECT_TRUE(pasteboard.read()->items.isEmpty());
}

TEST(FakePasteboardTest, InjectedReadErrorsFailTheNextReadsOnly) {
    FakePasteboard pasteboard;
    pasteboard.simulateCopy({textItem("x")});
    pasteboard.failReads(Error("owner gone", ErrorDomain::pasteboard, Pasteboard::kOwnerTimedOut),
                         2);
    for (int i = 0; i < 2; ++i) {
        Result<PasteboardContents> failed = pasteboard.read();
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, Pasteboard::kOwnerTimedOut);
    }
    ASSERT_TRUE(pasteboard.read());
    EXPECT_EQ(pasteboard.read()->items, QList{textItem("x")});
}

}  // namespace
