/*
 * Checks PasteboardWriter::write, which groups a flat list of content blobs into pasteboard items
 * by their index and can add a TIFF copy of an item's image, and plainTextOnly, which trims a blob
 * list down to text. A FakePasteboard counts writes and change numbers, so each test can check
 * that exactly one write happened.
 */
#include "app/paste/PasteboardWriter.h"

#include "core/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <QImage>

namespace {

namespace Types = PasteboardTypes;

// Returns an invalid QSize when the item has no TIFF, and 0 × 0 when the TIFF data does not
// decode.
QSize tiffSize(const PasteboardItem& item) {
    const std::optional<QByteArray> tiff = item.dataForType(Types::tiff);
    return tiff ? QImage::fromData(*tiff, "TIFF").size() : QSize();
}

TEST(PasteboardWriterTest, AnEmptyListClearsThePasteboard) {
    FakePasteboard pasteboard;
    // The old content is put there by a simulated copy, which leaves writeCount at 0. That is why
    // one write is expected afterwards.
    pasteboard.simulateCopy({PasteboardItem{{Types::plainText}, {{Types::plainText, "old"}}}});
    const int64_t before = pasteboard.changeCount();
    PasteboardWriter::write({}, pasteboard);
    EXPECT_TRUE(pasteboard.items().isEmpty());
    EXPECT_EQ(pasteboard.writeCount(), 1);
    EXPECT_GT(pasteboard.changeCount(), before);
}

TEST(PasteboardWriterTest, BlobsAreGroupedIntoItemsByIndexInOrder) {
    FakePasteboard pasteboard;
    // The indices 1, 0, 1, 5, 1 give items in index order 0, 1, 5. Index 1 keeps type.a at the
    // place it first appeared, but with the data of its later blob.
    PasteboardWriter::write({{"type.a", "A", 1},
                             {"type.b", "B", 0},
                             {"type.c", "C", 1},
                             {"type.d", "D", 5},
                             {"type.a", "A2", 1}},
                            pasteboard);
    const QList<PasteboardItem> items = pasteboard.items();
    ASSERT_EQ(items.size(), 3) << "a gap in the numbering makes no item";
    EXPECT_EQ(items[0].types, QStringList{"type.b"});
    EXPECT_EQ(items[1].types, (QStringList{"type.a", "type.c"}));
    EXPECT_EQ(items[1].dataForType("type.a"), "A2") << "the later blob of a repeated type wins";
    EXPECT_EQ(items[2].types, QStringList{"type.d"});
}

TEST(PasteboardWriterTest, CompressedImagesGetATiffSupplement) {
    const QByteArray png = TestImages::solid({7, 5}, Qt::darkCyan, "PNG");
    const QByteArray jpeg = TestImages::solid({9, 4}, Qt::darkCyan, "JPEG");
    FakePasteboard pasteboard;
    // Item by item: 0 gets a 7 × 5 TIFF; 1 has no image; 2 already has a TIFF; in 3 the corrupt
    // JPEG comes first, fails, and the PNG after it is not tried; in 4 the empty PNG is skipped
    // and the JPEG converted; in 5 the upper-case TIFF type does not count as TIFF.
    PasteboardWriter::write(
        {
            {Types::png, png, 0},
            {Types::plainText, "no image here", 1},
            {Types::png, png, 2},
            {Types::tiff, "stored tiff", 2},
            {Types::jpeg, "\xff\xd8 corrupt", 3},
            {Types::png, png, 3},
            {Types::png, "", 4},
            {Types::jpeg, jpeg, 4},
            {Types::tiff.toUpper(), "not TIFF by name", 5},
            {Types::png, png, 5},
        },
        pasteboard);
    const QList<PasteboardItem> items = pasteboard.items();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0].types, (QStringList{Types::png, Types::tiff}));
    EXPECT_EQ(items[0].dataForType(Types::png), png);
    EXPECT_EQ(tiffSize(items[0]), QSize(7, 5));
    EXPECT_EQ(items[1].types, QStringList{Types::plainText});
    EXPECT_EQ(items[2].dataForType(Types::tiff), "stored tiff") << "an existing TIFF is kept";
    EXPECT_FALSE(items[3].dataForType(Types::tiff)) << "only the first image is tried";
    EXPECT_EQ(tiffSize(items[4]), QSize(9, 4)) << "empty image data is passed over";
    EXPECT_EQ(tiffSize(items[5]), QSize(7, 5));
}

TEST(PasteboardWriterTest, PlainTextOnlyKeepsTextAndFileReferences) {
    using List = QList<ContentBlob>;
    const ContentBlob rtf{Types::rtf, "{\\rtf1}", 0};
    const ContentBlob text{Types::plainText, "hello", 0};
    const ContentBlob file{Types::fileURL, "file:///tmp/a", 1};
    const ContentBlob png{Types::png, "png", 0};
    const ContentBlob tiff{Types::tiff, "tiff", 0};
    const ContentBlob shouting{Types::plainText.toUpper(), "HELLO", 0};
    // The rich-text blob is dropped, and the plain text is placed before the file URL.
    EXPECT_EQ(PasteboardWriter::plainTextOnly(List{rtf, file, text}), (List{text, file}));
    // A list with no plain text comes back whole. The upper-case plain-text type is not matched as
    // text, so that list is unchanged too.
    EXPECT_EQ(PasteboardWriter::plainTextOnly(List{png, tiff}), (List{png, tiff}));
    EXPECT_EQ(PasteboardWriter::plainTextOnly(List{file}), (List{file}));
    EXPECT_EQ(PasteboardWriter::plainTextOnly(List{shouting, png}), (List{shouting, png}));
    EXPECT_EQ(PasteboardWriter::plainTextOnly(List{}), List{});
}

}  // namespace
