/*
 * Checks the plain value types behind clips: kind names, content blobs, stored content rows, clip
 * items and the pasteboard type sets. Each test pins one rule other code leans on, such as which
 * fields take part in equality and hashing, or that a conversion loses nothing.
 */
#include "core/ClipContentRow.h"
#include "core/ClipItem.h"
#include "core/ClipKind.h"
#include "core/ContentBlob.h"
#include "core/PasteboardTypes.h"

#include <gtest/gtest.h>
#include <QSet>
#include <unordered_set>

TEST(ClipKindTest, NamesRoundTripAndOnlyExactNamesMakeAKind) {
    for (auto kind :
         {ClipKind::text, ClipKind::richText, ClipKind::image, ClipKind::file, ClipKind::other}) {
        EXPECT_EQ(ClipKinds::fromRawValue(ClipKinds::rawValue(kind)), kind);
    }
    EXPECT_EQ(ClipKinds::fromRawValue("richText"), ClipKind::richText);
    // Names must match exactly, so a change of case, a leading space, an empty name or a plural
    // gives no kind.
    for (const char* name : {"Text", "RICHTEXT", "richtext", "", " text", "images"}) {
        EXPECT_FALSE(ClipKinds::fromRawValue(QString::fromLatin1(name))) << name;
    }
}

TEST(ContentBlobTest, ItemIndexTakesPartInEqualityAndHashing) {
    // The two blobs have the same type and data and differ only in item index. If itemIndex were
    // left out of operator== or of either hash, the sets would hold one entry instead of two. QSet
    // uses qHash and unordered_set uses std::hash.
    ContentBlob first(PasteboardTypes::png, "same", 0);
    ContentBlob second(PasteboardTypes::png, "same", 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(QSet<ContentBlob>({first, second, first}).size(), 2);
    EXPECT_EQ((std::unordered_set<ContentBlob>{first, second, first}.size()), 2u);
}

TEST(ClipContentRowTest, BlobToRowAndBackIsLossless) {
    ContentBlob blob(PasteboardTypes::html, "<b>x</b>", 3);
    // The row keeps the item id beside the blob's fields, and blob() rebuilds a blob equal to the
    // one it came from.
    ClipContentRow row(7, blob);
    EXPECT_EQ(row.itemId, 7);
    EXPECT_EQ(row.itemIndex, 3);
    EXPECT_EQ(row.blob(), blob);
}

TEST(ClipItemTest, DefaultsLeaveEveryOptionalAbsentAndEqualityIsFieldwise) {
    ClipItem item;
    item.createdAt = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    item.lastUsedAt = item.createdAt;
    item.title = "t";
    item.hash = "h";
    EXPECT_FALSE(item.id || item.text || item.ocrText || item.sourceBundleId || item.pinOrder ||
                 item.thumbnail || item.pixelWidth || item.pixelHeight);
    ClipItem other = item;
    EXPECT_EQ(item, other);
    // A thumbnail that is present but empty differs from an absent one, so optional fields compare
    // by presence as well as by value.
    other.thumbnail = QByteArray();
    EXPECT_NE(item, other);
}

TEST(PasteboardTypesTest, SetsHoldWhatTheyPromise) {
    EXPECT_TRUE(PasteboardTypes::imageTypes().contains("public.tiff"));
    // TIFF counts as an image type but not as a compressed one.
    EXPECT_FALSE(PasteboardTypes::compressedImageTypes().contains("public.tiff"));
    EXPECT_TRUE(PasteboardTypes::nativeObjectTypes().contains("com.apple.iWork.TSPNativeData"));
    EXPECT_TRUE(PasteboardTypes::privateMarkers().contains(PasteboardTypes::concealed));
    // The first volatile prefix matches a type name that extends it, but not the native-object
    // type, so prefix matching leaves that type alone.
    EXPECT_TRUE(QString("com.apple.iWork.pasteboardState.x")
                    .startsWith(PasteboardTypes::volatileTypePrefixes().first()));
    EXPECT_FALSE(QString("com.apple.iWork.TSPNativeData")
                     .startsWith(PasteboardTypes::volatileTypePrefixes().first()));
}
