/*
 * Tests the static helpers of ClipBuilder that turn a list of pasteboard ContentBlobs into a
 * ClipItem. These helpers tidy the blobs, choose a clip kind, pull out text, the preferred image
 * and file URLs, and build titles, subtitles, file sizes and hashes. Most tests are tables of Case
 * rows, and each row's name or types are streamed into the failure message so a failing row can be
 * found. The makeItem tests check that these pieces combine into one item. The file tests write
 * real files in a QTemporaryDir because sizes are read from disk.
 */
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

namespace T = PasteboardTypes;

// kind() treats this type as other even when text or an image sits beside it, and with an app name
// the clip is named "<app> object".
const QString kNative = QStringLiteral("com.apple.iWork.TSPNativeData");
// An unknown type: it falls through to other and, with no app name, the clip is named by the raw
// type string.
const QString kPrivate = QStringLiteral("com.example.private");

// The default data "x" is non-empty, so normalized() never drops the blob for being empty;
// itemIndex keeps blobs from different pasteboard items apart.
ContentBlob blob(const QString& type, const QByteArray& data = "x", int64_t itemIndex = 0) {
    return ContentBlob(type, data, itemIndex);
}

// Every blob gets index 0 and the same data, so the kind cases differ only in their types and the
// order of those types.
QList<ContentBlob> blobsOfTypes(const QStringList& types) {
    QList<ContentBlob> blobs;
    for (const QString& type : types) {
        blobs.append(blob(type));
    }
    return blobs;
}

// A fixed UTC instant with non-zero milliseconds, so createdAt and lastUsedAt can be compared
// exactly.
QDateTime someTime() {
    return QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
}

}  // namespace

// Empty blobs are dropped only for image types such as png and jpeg, not for plain text or unknown
// types. A tiff is dropped when a non-empty compressed image (png, heic) is present. An empty png
// does not count, so the tiff beside it stays.
TEST(ClipBuilderTest, NormalizedDropsEmptyImagesAndTiffTwinsOfCompressedImages) {
    struct Case {
        const char* name;
        QList<ContentBlob> input;
        QList<ContentBlob> expected;
    };
    const ContentBlob png = blob(T::png, "png"), tiff = blob(T::tiff, "tiff");
    const ContentBlob text = blob(T::plainText, "t"), emptyText = blob(T::plainText, "");
    const ContentBlob emptyPng = blob(T::png, ""), emptyJpeg = blob(T::jpeg, "");
    const ContentBlob heic = blob(T::heic, "heic"), emptyOther = blob(kPrivate, "");
    // The second tiff has itemIndex 1, which shows that the tiff rule reaches across items.
    const Case cases[] = {
        {"png tiff text", {png, tiff, text}, {png, text}},
        {"empty png keeps tiff", {emptyPng, tiff}, {tiff}},
        {"tiff alone", {tiff}, {tiff}},
        {"empty text stays", {emptyText}, {emptyText}},
        {"empty other type stays", {emptyOther, emptyJpeg}, {emptyOther}},
        {"heic drops every tiff", {tiff, heic, blob(T::tiff, "t2", 1)}, {heic}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipBuilder::normalized(c.input), c.expected) << c.name;
    }
}

// Rule order decides, not blob order. A fileURL wins from either position. The native type beats
// text and images. An image (even a tiff after plain text) beats text. rtf, html and rtfd make
// richText. A bare url type, an unknown type and an empty list all give other.
TEST(ClipBuilderTest, KindTakesTheFirstMatchingRule) {
    struct Case {
        QStringList types;
        ClipKind expected;
    };
    const Case cases[] = {
        {{T::fileURL, T::png}, ClipKind::file},
        {{T::png, T::fileURL}, ClipKind::file},
        {{kNative, T::plainText}, ClipKind::other},
        {{kNative, T::png}, ClipKind::other},
        {{T::plainText, T::tiff}, ClipKind::image},
        {{T::rtf, T::plainText}, ClipKind::richText},
        {{T::html}, ClipKind::richText},
        {{T::rtfd}, ClipKind::richText},
        {{T::plainText}, ClipKind::text},
        {{kPrivate}, ClipKind::other},
        {{T::url}, ClipKind::other},
        {{}, ClipKind::other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipBuilder::kind(blobsOfTypes(c.types)), c.expected)
            << c.types.join(", ").toStdString();
    }
}

// Blob order decides here: the first plainText blob is used, so the result is "one" and not "two".
// With no such blob the result is nullopt, and empty data gives an empty string rather than
// nullopt.
TEST(ClipBuilderTest, PlainTextIsTheFirstPlainTextBlobWithInvalidBytesReplaced) {
    EXPECT_EQ(ClipBuilder::plainText({blob(T::html, "<b>")}), std::nullopt);
    EXPECT_EQ(ClipBuilder::plainText(
                  {blob(T::html, "<b>"), blob(T::plainText, "one"), blob(T::plainText, "two", 1)}),
              QString("one"));
    EXPECT_EQ(ClipBuilder::plainText({blob(T::plainText, "")}), QString(""));
    EXPECT_EQ(ClipBuilder::plainText({blob(T::plainText, "caf\xc3\xa9")}), QString("café"));
    // The literal is split because 'b' is a hex digit and "\xffb" would be read as one escape; the
    // explicit length 4 keeps the bytes a, 0xFF, b, 0xC3. Here 0xFF is never valid UTF-8, and 0xC3
    // is a lead byte with nothing after it.
    const std::optional<QString> repaired =
        ClipBuilder::plainText({blob(T::plainText, QByteArray("a\xff"
                                                              "b\xc3",
                                                              4))});
    ASSERT_TRUE(repaired);
    // Only the start and end are checked, so the exact number of U+FFFD characters produced for
    // the cut-off 0xC3 is not pinned.
    EXPECT_TRUE(repaired->startsWith(QStringLiteral("a\uFFFDb")));
    EXPECT_TRUE(repaired->endsWith(QChar(0xFFFD)));
}

// The ranking is png, then jpeg, then heif, then tiff, whatever the blob order. Of two pngs the
// first (png1) wins, and with no image type the result is nullopt.
TEST(ClipBuilderTest, ImageBlobFollowsTypePreferenceNotBlobOrder) {
    const ContentBlob tiff = blob(T::tiff, "t"), jpeg = blob(T::jpeg, "j"),
                      heif = blob(T::heif, "h");
    const ContentBlob png1 = blob(T::png, "p1", 1), png2 = blob(T::png, "p2", 2);
    EXPECT_EQ(ClipBuilder::imageBlob({tiff, jpeg, png1, png2}), png1);
    EXPECT_EQ(ClipBuilder::imageBlob({tiff, heif, jpeg}), jpeg);
    EXPECT_EQ(ClipBuilder::imageBlob({tiff, heif}), heif);
    EXPECT_EQ(ClipBuilder::imageBlob({tiff}), tiff);
    EXPECT_EQ(ClipBuilder::imageBlob({blob(T::plainText)}), std::nullopt);
}

// Only fileURL blobs are read, so the plainText blob holding a file URL is ignored. Surrounding
// white space and a trailing newline are trimmed, and %20 decodes to a space. The blob with the
// 0xFF byte and the blank blob are both skipped, which leaves 2 URLs out of 5 blobs.
TEST(ClipBuilderTest, FileURLsKeepEveryParsableFileURLBlobInOrder) {
    const QList<ContentBlob> blobs{
        blob(T::fileURL, "file:///home/ann/a.txt\n", 0),
        blob(T::plainText, "file:///not/a/file/url", 0),
        blob(T::fileURL, QByteArray("file:///bad\xff", 12), 1),
        blob(T::fileURL, "  \t", 2),
        blob(T::fileURL, "  file:///home/ann/b%20c.pdf  ", 3),
    };
    const QList<QUrl> urls = ClipBuilder::fileURLs(blobs);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile(), "/home/ann/a.txt");
    EXPECT_EQ(urls[1].toLocalFile(), "/home/ann/b c.pdf");
}

// Titles come from the text excerpt and fall back to "Text" or "Rich text". Subtitles name the
// rich format (rtfd also shows RTF), or give the image size as "W × H". A pdf is described even
// when an app is known. The native and unknown types take "<app> object", and an empty app name
// counts as none.
TEST(ClipBuilderTest, TitlesAndSubtitlesOfTextImageAndOtherClips) {
    struct Case {
        const char* name;
        QList<ContentBlob> blobs;
        std::optional<QString> text;
        std::optional<QSize> size;
        std::optional<QString> appName;
        QString title;
        QString subtitle;
    };
    // 250 characters are cut to 199 plus an ellipsis, 200 in all.
    const QString longLine(250, u'a');
    const Case cases[] = {
        {"text", {blob(T::plainText)}, "\n  hello   world\nmore", {}, {}, "hello world", ""},
        {"blank text", {blob(T::plainText)}, " \t\n ", {}, {}, "Text", ""},
        {"long text", {blob(T::plainText)}, longLine, {}, {}, QString(199, u'a') + u'…', ""},
        {"rtf", {blob(T::rtf), blob(T::html), blob(T::plainText)}, "Hi", {}, {}, "Hi", "RTF"},
        {"html no text", {blob(T::html)}, {}, {}, {}, "Rich text", "HTML"},
        {"rtfd blank", {blob(T::rtfd)}, "  ", {}, {}, "Rich text", "RTF"},
        {"image", {blob(T::png)}, {}, QSize(640, 480), {}, "Image", "640 × 480"},
        {"image no size", {blob(T::png)}, {}, {}, {}, "Image", ""},
        {"native with app", {blob(kNative)}, {}, {}, "Keynote", "Keynote object", "Keynote object"},
        {"native with text",
         {blob(kNative), blob(T::plainText)},
         "Slide 1",
         {},
         "Keynote",
         "Slide 1",
         "Keynote object"},
        {"native no app", {blob(kNative), blob(T::png)}, {}, {}, {}, "PNG image", "PNG image"},
        {"native empty app", {blob(kNative)}, {}, {}, "", kNative, kNative},
        {"pdf", {blob("application/pdf")}, {}, {}, "Viewer", "PDF document", "PDF document"},
        {"private type", {blob(kPrivate)}, {}, {}, "Tool", "Tool object", "Tool object"},
        {"private type no app", {blob(kPrivate)}, {}, {}, {}, kPrivate, kPrivate},
    };
    for (const Case& c : cases) {
        // kind is worked out from the blobs rather than written in each row, so each row also
        // checks which branch its blobs reach.
        const ClipKind kind = ClipBuilder::kind(c.blobs);
        EXPECT_EQ(ClipBuilder::title(c.blobs, kind, c.text, {}, c.appName), c.title) << c.name;
        EXPECT_EQ(ClipBuilder::subtitle(c.blobs, kind, c.size, {}, c.appName), c.subtitle)
            << c.name;
    }
}

// One file is named by its file name, several by "N files", none by "File". The subtitle joins the
// upper-cased extension or the total size with the names, using " · ". A zero size or a missing
// extension is left out. Sizes use steps of 1000: 1500 + 2500 gives "4 KB", and 1,234,567 gives
// "1.2 MB".
TEST(ClipBuilderTest, FileTitlesAndSubtitlesNameTheFilesAndTheirTotalSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QFile closes when the lambda returns, so the bytes are on disk before any size is read.
    auto makeFile = [&](const QString& name, qsizetype size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return QUrl::fromLocalFile(file.fileName());
    };
    const QUrl pdf = makeFile("report.pdf", 0);
    const QUrl plain = makeFile("README", 0);
    const QUrl hidden = makeFile(".profile", 10);
    const QUrl a = makeFile("a.txt", 1500), b = makeFile("b.txt", 2500);
    const QUrl big = makeFile("notes.md", 1'234'567);
    const QUrl missing = QUrl::fromLocalFile(dir.filePath("gone.jpg"));
    // This name is 234 characters long and the file is never created, so its size is 0, the
    // subtitle is only "TXT" and the title is cut to 199 characters plus an ellipsis.
    const QString longName = QString(230, u'n') + ".txt";
    const QUrl longFile = QUrl::fromLocalFile(dir.filePath(longName));

    struct Case {
        const char* name;
        QList<QUrl> files;
        QString title;
        QString subtitle;
    };
    const Case cases[] = {
        {"empty pdf", {pdf}, "report.pdf", "PDF"},
        {"no extension, no size", {plain}, "README", ""},
        {"hidden file has no extension", {hidden}, ".profile", "10 bytes"},
        {"extension and size", {big}, "notes.md", "MD · 1.2 MB"},
        {"missing file counts 0", {missing}, "gone.jpg", "JPG"},
        {"two files", {a, b}, "2 files", "4 KB · a.txt, b.txt"},
        {"two empty files", {pdf, plain}, "2 files", "report.pdf, README"},
        {"no file", {}, "File", ""},
        {"long name", {longFile}, longName.left(199) + u'…', "TXT"},
    };
    // Only the kind and the file list passed in drive the result; this single blob is not parsed.
    const QList<ContentBlob> blobs{blob(T::fileURL)};
    for (const Case& c : cases) {
        EXPECT_EQ(ClipBuilder::title(blobs, ClipKind::file, {}, c.files, {}), c.title) << c.name;
        EXPECT_EQ(ClipBuilder::subtitle(blobs, ClipKind::file, {}, c.files, {}), c.subtitle)
            << c.name;
    }
    // A folder is named by its last component and sized by its own entry, not its contents.
    const QUrl folder = QUrl::fromLocalFile(dir.path() + "/");
    EXPECT_EQ(ClipBuilder::title(blobs, ClipKind::file, {}, {folder}, {}),
              QDir(dir.path()).dirName());
    EXPECT_EQ(ClipBuilder::fileSize(folder), QFileInfo(dir.path()).size());
    QList<QUrl> many;
    // The 40 names are 11 characters each, joined by ", ", which is far past 200 characters. None
    // of the files exists, so the total size is 0 and the subtitle is only names, cut to 199
    // characters plus an ellipsis.
    for (int i = 0; i < 40; ++i) {
        many.append(
            QUrl::fromLocalFile(dir.filePath(QString("file-%1.txt").arg(i, 2, 10, QChar('0')))));
    }
    const QString manySubtitle = ClipBuilder::subtitle(blobs, ClipKind::file, {}, many, {});
    EXPECT_TRUE(manySubtitle.startsWith("file-00.txt, file-01.txt")) << manySubtitle.toStdString();
    EXPECT_EQ(manySubtitle.size(), 200);
    EXPECT_TRUE(manySubtitle.endsWith(u'…'));
}

// Only a local file URL is measured. A missing file, a non-file scheme (even when its path names
// the real file) and an empty URL all give 0.
TEST(ClipBuilderTest, FileSizeReadsAttributesAndFallsBackToZero) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("seven"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1234567");
    file.close();
    EXPECT_EQ(ClipBuilder::fileSize(QUrl::fromLocalFile(file.fileName())), 7);
    EXPECT_EQ(ClipBuilder::fileSize(QUrl::fromLocalFile(dir.filePath("missing"))), 0);
    EXPECT_EQ(ClipBuilder::fileSize(QUrl("https://example.com/" + dir.filePath("seven"))), 0);
    EXPECT_EQ(ClipBuilder::fileSize(QUrl()), 0);
}

// The text and the title come from the blob of item 0, and the title is its first line. byteSize
// adds the data of both items (17 + 10). The hash covers every blob, so leaving out the second
// blob changes it.
TEST(ClipBuilderTest, MakeItemOfTwoTextItemsTakesTextFromTheFirstAndCountsBoth) {
    const QList<ContentBlob> blobs{blob(T::plainText, "first line\nsecond", 0),
                                   blob(T::plainText, "other item", 1)};
    const ClipItem item = ClipBuilder::makeItem(blobs, "org.example.Editor", "Editor", someTime());
    EXPECT_EQ(item.id, std::nullopt);
    EXPECT_EQ(item.createdAt, someTime());
    EXPECT_EQ(item.lastUsedAt, someTime());
    EXPECT_EQ(item.kind, ClipKind::text);
    EXPECT_EQ(item.text, QString("first line\nsecond"));
    EXPECT_EQ(item.title, "first line");
    EXPECT_EQ(item.subtitle, "");
    EXPECT_EQ(item.sourceBundleId, QString("org.example.Editor"));
    EXPECT_EQ(item.byteSize, 17 + 10);
    EXPECT_EQ(item.hash, ClipBuilder::hash(blobs));
    EXPECT_NE(item.hash, ClipBuilder::hash({blobs[0]}));
    EXPECT_FALSE(item.pinned || item.pinOrder || item.ocrText || item.thumbnail ||
                 item.pixelWidth || item.pixelHeight);
    EXPECT_EQ(item.fileCount, 0);
}

// A fileURL blob makes the kind file even next to a png blob. fileCount counts the two fileURL
// blobs. No thumbnail or pixel size is produced, and a missing source bundle stays nullopt.
TEST(ClipBuilderTest, MakeItemOfFilesCountsThemAndMakesNoThumbnail) {
    const QList<ContentBlob> blobs{blob(T::fileURL, "file:///tmp/a.txt", 0),
                                   blob(T::fileURL, "file:///tmp/b.txt", 1),
                                   blob(T::png, "not really a png", 0)};
    const ClipItem item = ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt, someTime());
    EXPECT_EQ(item.kind, ClipKind::file);
    EXPECT_EQ(item.fileCount, 2);
    EXPECT_EQ(item.title, "2 files");
    EXPECT_EQ(item.sourceBundleId, std::nullopt);
    EXPECT_EQ(item.text, std::nullopt);
    EXPECT_FALSE(item.thumbnail || item.pixelWidth || item.pixelHeight);
}

// With no blobs, both title and subtitle fall back to "Clipboard item", byteSize is 0, and the
// hash is still fixed to one exact value.
TEST(ClipBuilderTest, MakeItemOfNothingIsAnOtherClipNamedClipboardItem) {
    const ClipItem item = ClipBuilder::makeItem({}, std::nullopt, std::nullopt, someTime());
    EXPECT_EQ(item.kind, ClipKind::other);
    EXPECT_EQ(item.title, "Clipboard item");
    EXPECT_EQ(item.subtitle, "Clipboard item");
    EXPECT_EQ(item.byteSize, 0);
    EXPECT_EQ(item.hash, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_FALSE(item.thumbnail);
}
