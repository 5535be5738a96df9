/*
 * Tests the helpers that choose and prepare what a preview shows. They pass clips and blobs built
 * in memory straight to PreviewContent's static functions, so no window or disk is used.
 * candidates ranks a clip's blobs by a fixed type preference. firstFile and fileName name what a
 * file clip or a written preview refers to. decodeImage and decodeText turn raw bytes into an
 * image or text held under fixed size limits.
 */
#include "app/panel/PreviewContent.h"
#include "core/PasteboardTypes.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace {

using Format = PreviewRepresentation::Format;

// Builds a clip with only id and kind set. The default id 7 suits tests that do not care about
// naming, and std::nullopt models a clip that has no id.
ClipItem clip(ClipKind kind, std::optional<int64_t> id = 7) {
    ClipItem item;
    item.id = id;
    item.kind = kind;
    return item;
}

// One row of the preference table: the blobs in the order the clipboard offered them, the types
// candidates must return in order, and the extension of the best one.
struct ChoiceCase {
    const char* name;
    QList<ContentBlob> blobs;
    QStringList expectedTypes;
    QString firstExtension;
};

// The representations are tried best first, whatever order the clipboard gave them in;
// empty data never counts.
TEST(PreviewContentTest, CandidatesFollowThePreferenceOrder) {
    // The image blobs hold real encoded pictures so that they are not empty. The TIFF is listed
    // first in its case to show that ranking goes by type, not by input position.
    const QByteArray png = TestImages::solid(QSize(4, 4));
    const QByteArray tiff = TestImages::solid(QSize(4, 4), Qt::red, "TIFF");
    const QList<ChoiceCase> cases{
        {"png before tiff",
         {{PasteboardTypes::tiff, tiff}, {PasteboardTypes::png, png}},
         {PasteboardTypes::png, PasteboardTypes::tiff},
         "png"},
        {"rtf before plain text",
         {{PasteboardTypes::plainText, "hi"}, {PasteboardTypes::rtf, "{\\rtf1 hi}"}},
         {PasteboardTypes::rtf, PasteboardTypes::plainText},
         "rtf"},
        {"html before plain text",
         {{PasteboardTypes::plainText, "hi"}, {PasteboardTypes::html, "<b>hi</b>"}},
         {PasteboardTypes::html, PasteboardTypes::plainText},
         "html"},
        {"plain text as txt",
         {{PasteboardTypes::plainText, "hi"}},
         {PasteboardTypes::plainText},
         "txt"},
        {"jpeg, heic and pdf",
         {{QStringLiteral("com.adobe.pdf"), "%PDF"},
          {PasteboardTypes::heic, "h"},
          {PasteboardTypes::jpeg, "j"}},
         {PasteboardTypes::jpeg, PasteboardTypes::heic, QStringLiteral("com.adobe.pdf")},
         "jpg"},
        {"empty data is skipped",
         {{PasteboardTypes::png, QByteArray()}, {PasteboardTypes::plainText, "hi"}},
         {PasteboardTypes::plainText},
         "txt"},
        {"first blob of a type",
         {{PasteboardTypes::plainText, "one"}, {PasteboardTypes::plainText, "two"}},
         {PasteboardTypes::plainText},
         "txt"},
    };
    // SCOPED_TRACE names the failing case, since all the cases share one loop.
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PreviewRepresentation> found = PreviewContent::candidates(c.blobs);
        QStringList types;
        for (const PreviewRepresentation& r : found) {
            types.append(r.type);
            // Every returned candidate must carry data, which checks the skipped empty PNG beyond
            // the type list.
            EXPECT_FALSE(r.data.isEmpty());
        }
        EXPECT_EQ(types, c.expectedTypes);
        // ASSERT ends this case before first() could be called on an empty list.
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found.first().extension, c.firstExtension);
    }
    // The duplicate-type case again, now checking which blob wins: the first one, "one", tagged as
    // plain text.
    const QList<PreviewRepresentation> text = PreviewContent::candidates(
        {{PasteboardTypes::plainText, "one"}, {PasteboardTypes::plainText, "two"}});
    EXPECT_EQ(text.first().data, "one");
    EXPECT_EQ(text.first().format, Format::plainText);
}

// Gives no candidate for no blobs, for an empty blob of a previewable type, or when only unranked
// types such as rtfd and a private type are present.
TEST(PreviewContentTest, NothingPreviewableGivesNoCandidate) {
    EXPECT_TRUE(PreviewContent::candidates({}).isEmpty());
    EXPECT_TRUE(PreviewContent::candidates({{PasteboardTypes::png, QByteArray()}}).isEmpty());
    EXPECT_TRUE(PreviewContent::candidates(
                    {{QStringLiteral("com.example.private"), "x"}, {PasteboardTypes::rtfd, "rtfd"}})
                    .isEmpty());
}

// Only a file clip yields a URL, and the first fileURL blob wins over the later one and over the
// plain-text name beside it.
TEST(PreviewContentTest, AFileClipPreviewsItsFirstFile) {
    const QList<ContentBlob> blobs{{PasteboardTypes::plainText, "a.txt"},
                                   {PasteboardTypes::fileURL, "file:///home/u/a.txt", 0},
                                   {PasteboardTypes::fileURL, "file:///home/u/b.png", 1}};
    EXPECT_EQ(PreviewContent::firstFile(clip(ClipKind::file), blobs),
              QUrl(QStringLiteral("file:///home/u/a.txt")));
    // A file clip without any fileURL blob gives nullopt rather than reading its plain text as a
    // path.
    EXPECT_EQ(PreviewContent::firstFile(clip(ClipKind::file), {{PasteboardTypes::plainText, "x"}}),
              std::nullopt);
    EXPECT_EQ(PreviewContent::firstFile(clip(ClipKind::text), blobs), std::nullopt);
}

// The name is "clip-", the id, a dot and the extension, so id 42 with png gives clip-42.png; a
// clip without an id uses 0.
TEST(PreviewContentTest, FileNamesCarryTheClipIdAndExtension) {
    EXPECT_EQ(PreviewContent::fileName(clip(ClipKind::image, 42), "png"), "clip-42.png");
    EXPECT_EQ(PreviewContent::fileName(clip(ClipKind::text, std::nullopt), "txt"), "clip-0.txt");
}

// A 400×100 image in a 200×200 bound is scaled by half, keeping its aspect ratio, to give 200×50.
TEST(PreviewContentTest, ImagesAreDecodedWithinBounds) {
    const QImage big =
        PreviewContent::decodeImage(TestImages::solid(QSize(400, 100)), QSize(200, 200));
    EXPECT_EQ(big.size(), QSize(200, 50));
    // A 40×10 TIFF already fits the bound and is not enlarged; bytes that are no image give a null
    // image.
    const QImage small = PreviewContent::decodeImage(
        TestImages::solid(QSize(40, 10), Qt::red, "TIFF"), QSize(200, 200));
    EXPECT_EQ(small.size(), QSize(40, 10));
    EXPECT_TRUE(PreviewContent::decodeImage("not an image", QSize(200, 200)).isNull());
}

// An image wider than the limits is refused before any pixel is decoded.
TEST(PreviewContentTest, OversizedImagesAreRefused) {
    // One pixel tall but maxImageSide + 1 wide is still refused: the width alone is over the
    // limit.
    const QByteArray wide = TestImages::solid(QSize(PreviewContent::maxImageSide + 1, 1));
    EXPECT_TRUE(PreviewContent::decodeImage(wide, QSize(200, 200)).isNull());
    // Exactly maxImageSide wide is accepted and then scaled down to the 200-pixel bound.
    const QByteArray limit = TestImages::solid(QSize(PreviewContent::maxImageSide, 1));
    EXPECT_EQ(PreviewContent::decodeImage(limit, QSize(200, 200)).width(), 200);
}

TEST(PreviewContentTest, TextIsDecodedAsUtf8AndCut) {
    // The invalid byte becomes U+FFFD instead of failing the whole decode, and the valid
    // multi-byte sequence decodes normally.
    EXPECT_EQ(PreviewContent::decodeText("caf\xc3\xa9 \xff"), QStringLiteral("café \uFFFD"));
    // Ten characters over the limit are cut back to exactly maxTextChars.
    const QString longText =
        PreviewContent::decodeText(QByteArray(PreviewContent::maxTextChars + 10, 'a'));
    EXPECT_EQ(longText.size(), PreviewContent::maxTextChars);
}

}  // namespace
