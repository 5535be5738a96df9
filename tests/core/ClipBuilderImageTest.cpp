/*
 * Feeds images, built in memory and encoded, to ClipBuilder as blobs, then decodes what comes back
 * to check its format, size and orientation. halves and translucent build known pictures,
 * withExifOrientation adds a rotation tag, and crc32 with pngChunk hand-build a PNG whose header
 * claims far more pixels than its data holds. Each test checks thumbnail, imageSize or makeItem on
 * good, turned, damaged or oversized input.
 */
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace {

namespace T = PasteboardTypes;

// The format comes from the reader's look at the bytes, so it reports what the thumbnail really
// is, not a label.
struct Decoded {
    QByteArray format;
    QImage image;
};

// The format is read before the image, since both come from the same reader over the buffer.
Decoded decoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    return {format, reader.read()};
}

// An opaque image whose left half is blue and right half red.
QImage halves(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    // The red fill comes first and the left half is painted blue over it; for odd widths, integer
    // division makes the red half wider.
    QImage image(width, height, format);
    image.fill(Qt::red);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::blue);
    return image;
}

// A quarter-height band of 60-alpha green across the top gives the image real translucent pixels.
QImage translucent(int width, int height) {
    QImage image = halves(width, height, QImage::Format_ARGB32);
    QPainter(&image).fillRect(0, 0, width, height / 4, QColor(0, 255, 0, 60));
    return image;
}

// `jpeg` with an EXIF block (APP1, big-endian TIFF) that holds only the orientation tag:
// 3 turns the image by 180°, 6 by 90° clockwise, 8 by 90° counter-clockwise.
QByteArray withExifOrientation(QByteArray jpeg, char orientation) {
    // The segment is assembled from fixed hex pieces around the single orientation byte.
    QByteArray exif = QByteArray::fromHex("FFE10022") + QByteArray("Exif\0\0", 6) +
                      QByteArray::fromHex(
                          "4D4D002A00000008"
                          "0001"
                          "0112000300000001"
                          "00") +
                      orientation +
                      QByteArray::fromHex(
                          "0000"
                          "00000000");
    // Offset 2 skips the two-byte start-of-image marker, where the segment must follow.
    jpeg.insert(2, exif);  // right after the start-of-image marker
    return jpeg;
}

// A bitwise, reflected CRC-32, which PNG readers check on every chunk; a wrong value would make
// them reject the file before its size is read.
uint32_t crc32(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is XORed in only for set bits.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    auto bigEndian = [](uint32_t value) {
        const uint32_t be = qToBigEndian(value);
        return QByteArray(reinterpret_cast<const char*>(&be), 4);
    };
    // Each chunk is laid out as its length, type, data, then a CRC over type and data, with both
    // numbers big-endian.
    return bigEndian(uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A well-formed PNG header that claims `side` × `side` RGBA pixels, followed by a few
// bytes of image data: small to store, enormous to decode.
QByteArray decompressionBomb(uint32_t side) {
    const uint32_t be = qToBigEndian(side);
    const QByteArray sideBytes(reinterpret_cast<const char*>(&be), 4);
    // The side is written twice, for the width and the height.
    const QByteArray header = sideBytes + sideBytes + QByteArray::fromHex("0806000000");
    // qCompress puts a 4-byte length before the zlib stream, and mid(4) strips it so IDAT holds a
    // bare stream.
    const QByteArray pixels = qCompress(QByteArray(4096, '\0')).mid(4);  // zlib stream only
    return QByteArray::fromHex("89504E470D0A1A0A") + pngChunk("IHDR", header) +
           pngChunk("IDAT", pixels) + pngChunk("IEND", QByteArray());
}

// These loose thresholds tolerate JPEG colour bleed near the blue–red edge.
bool isBluish(QRgb pixel) {
    return qBlue(pixel) > 180 && qRed(pixel) < 80;
}
bool isReddish(QRgb pixel) {
    return qRed(pixel) > 180 && qBlue(pixel) < 80;
}

QDateTime someTime() {
    // A fixed creation time keeps the built items the same on every run.
    return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
}

}  // namespace

// The longest side is scaled to 400 unless it is already smaller, and the aspect ratio is kept:
// 4000×3000 gives 400×300, 300×1000 gives 120×400 and 1000×1 gives 400×1. The output is JPEG
// unless the image format has an alpha channel, even when every pixel is opaque.
TEST(ClipBuilderImageTest, ThumbnailFitsTheLongestSideAndIsJpegUnlessTheImageHasAlpha) {
    struct Case {
        const char* name;
        QString type;
        QByteArray data;
        QByteArray format;
        QSize size;
    };
    // A 1000×800 grey image gives 400×320, showing that single-channel JPEGs are handled.
    QImage gray(1000, 800, QImage::Format_Grayscale8);
    gray.fill(128);
    QImage opaqueAlpha(300, 1000, QImage::Format_ARGB32);
    opaqueAlpha.fill(Qt::white);
    const Case cases[] = {
        {"opaque photo",
         T::jpeg,
         TestImages::encoded(halves(4000, 3000), "jpeg"),
         "jpeg",
         {400, 300}},
        {"translucent PNG",
         T::png,
         TestImages::encoded(translucent(1200, 900), "png"),
         "png",
         {400, 300}},
        {"opaque PNG", T::png, TestImages::encoded(halves(1200, 900), "png"), "jpeg", {400, 300}},
        {"declared alpha, every pixel opaque",
         T::png,
         TestImages::encoded(opaqueAlpha, "png"),
         "png",
         {120, 400}},
        {"small image keeps its size",
         T::png,
         TestImages::encoded(halves(100, 50), "png"),
         "jpeg",
         {100, 50}},
        {"thin strip keeps one row",
         T::png,
         TestImages::encoded(halves(1000, 1), "png"),
         "jpeg",
         {400, 1}},
        {"grayscale JPEG", T::jpeg, TestImages::encoded(gray, "jpeg"), "jpeg", {400, 320}},
        {"translucent TIFF",
         T::tiff,
         TestImages::encoded(translucent(500, 500), "tiff"),
         "png",
         {400, 400}},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> thumbnail =
            ClipBuilder::thumbnail({ContentBlob(c.type, c.data)});
        ASSERT_TRUE(thumbnail) << c.name;
        const Decoded result = decoded(*thumbnail);
        EXPECT_EQ(result.format, c.format) << c.name;
        EXPECT_EQ(result.image.size(), c.size) << c.name;
    }
}

// A 400×300 image already fits, so it is not resized; the thumbnail must be byte-identical to Qt's
// own quality-80 JPEG of the same pixels.
TEST(ClipBuilderImageTest, JpegThumbnailUsesQuality80) {
    QImage noisy(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x) {
            noisy.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
        }
    }
    const QByteArray source = TestImages::encoded(noisy, "png");
    const std::optional<QByteArray> thumbnail =
        ClipBuilder::thumbnail({ContentBlob(T::png, source)});
    ASSERT_TRUE(thumbnail);
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    ASSERT_TRUE(writer.write(noisy));
    EXPECT_EQ(*thumbnail, expected);
}

TEST(ClipBuilderImageTest, ExifOrientationTurnsSizeAndThumbnailAsAViewerShowsThem) {
    const QByteArray plain = TestImages::encoded(halves(600, 400), "jpeg");
    struct Case {
        char orientation;
        QSize size;
        QSize thumbnailSize;
        bool blueOnTop;   // checked for quarter turns
        bool blueOnLeft;  // checked otherwise
    };
    // Widths follow the viewer's turned image: 600×400 scales to 400×267 (266.7 rounded), and a
    // quarter turn swaps both sizes. Orientation 6 moves the blue left half to the top, 8 moves it
    // to the bottom and 3 moves it to the right.
    const Case cases[] = {
        {1, {600, 400}, {400, 267}, false, true},
        {3, {600, 400}, {400, 267}, false, false},
        {6, {400, 600}, {267, 400}, true, false},
        {8, {400, 600}, {267, 400}, false, false},
    };
    for (const Case& c : cases) {
        const QList<ContentBlob> blobs{
            ContentBlob(T::jpeg, withExifOrientation(plain, c.orientation))};
        EXPECT_EQ(ClipBuilder::imageSize(blobs), c.size) << int(c.orientation);
        const std::optional<QByteArray> thumbnail = ClipBuilder::thumbnail(blobs);
        ASSERT_TRUE(thumbnail) << int(c.orientation);
        const QImage image = decoded(*thumbnail).image;
        ASSERT_EQ(image.size(), c.thumbnailSize) << int(c.orientation);
        const int w = image.width(), h = image.height();
        // For tall results the pixel is sampled an eighth of the way down, and otherwise an eighth
        // of the way in from the left, well away from the colour edge.
        if (c.size.height() > c.size.width()) {
            EXPECT_EQ(isBluish(image.pixel(w / 2, h / 8)), c.blueOnTop) << int(c.orientation);
            EXPECT_EQ(isReddish(image.pixel(w / 2, h / 8)), !c.blueOnTop) << int(c.orientation);
        } else {
            EXPECT_EQ(isBluish(image.pixel(w / 8, h / 2)), c.blueOnLeft) << int(c.orientation);
            EXPECT_EQ(isReddish(image.pixel(w / 8, h / 2)), !c.blueOnLeft) << int(c.orientation);
        }
    }
    // makeItem reports the turned size both in the subtitle and in the pixel fields.
    const ClipItem item =
        ClipBuilder::makeItem({ContentBlob(T::jpeg, withExifOrientation(plain, 6))}, std::nullopt,
                              std::nullopt, someTime());
    EXPECT_EQ(item.subtitle, "400 × 600");
    EXPECT_EQ(item.pixelWidth, 400);
    EXPECT_EQ(item.pixelHeight, 600);
}

TEST(ClipBuilderImageTest, BadImageDataGivesNoSizeOrNoThumbnailButNeverFails) {
    const QByteArray png = TestImages::encoded(halves(800, 600), "png");
    const QByteArray jpeg = TestImages::encoded(halves(800, 600), "jpeg");
    struct Case {
        const char* name;
        QString type;
        QByteArray data;
        std::optional<QSize> size;
        bool thumbnail;
    };
    // The size comes from the header alone, so some rows give a size but no thumbnail. A truncated
    // PNG fails to decode, while a truncated JPEG still decodes. The content decides the format,
    // so PNG bytes labelled as JPEG work, and the bomb's 30000×30000 header gives a size while
    // decoding is refused.
    const Case cases[] = {
        {"garbage", T::png, QByteArray("this is not an image at all"), std::nullopt, false},
        {"empty", T::png, QByteArray(), std::nullopt, false},
        {"random bytes after a PNG signature", T::png,
         QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(500, '\x7f'), std::nullopt, false},
        {"PNG header only", T::png, png.left(33), std::nullopt, false},
        {"truncated PNG", T::png, png.left(png.size() / 2), QSize(800, 600), false},
        // A JPEG decodes as far as its data goes, the rest grey, as photo viewers show it.
        {"truncated JPEG", T::jpeg, jpeg.left(jpeg.size() / 2), QSize(800, 600), true},
        {"JPEG cut before its scan", T::jpeg, jpeg.left(200), std::nullopt, false},
        {"PNG bytes labelled JPEG", T::jpeg, png, QSize(800, 600), true},
        {"HEIC that is not one", T::heic, QByteArray(64, '\0'), std::nullopt, false},
        // Decoding would need 3.6 GB, far above the image allocation limit.
        {"decompression bomb", T::png, decompressionBomb(30000), QSize(30000, 30000), false},
    };
    for (const Case& c : cases) {
        const QList<ContentBlob> blobs{ContentBlob(c.type, c.data)};
        EXPECT_EQ(ClipBuilder::imageSize(blobs), c.size) << c.name;
        const std::optional<QByteArray> thumbnail = ClipBuilder::thumbnail(blobs);
        EXPECT_EQ(thumbnail.has_value(), c.thumbnail) << c.name;
        if (thumbnail) {
            // Every row that yields a thumbnail comes from the 800×600 source, so it must be
            // 400×300.
            EXPECT_EQ(decoded(*thumbnail).image.size(), QSize(400, 300)) << c.name;
        }
    }
}

TEST(ClipBuilderImageTest, MakeItemOfAnImageMeasuresAndThumbnailsIt) {
    const QList<ContentBlob> blobs{ContentBlob(T::png, TestImages::encoded(halves(40, 30), "png"))};
    const ClipItem item = ClipBuilder::makeItem(blobs, "org.gimp.GIMP", "GIMP", someTime());
    EXPECT_EQ(item.kind, ClipKind::image);
    EXPECT_EQ(item.title, "Image");
    EXPECT_EQ(item.subtitle, "40 × 30");
    EXPECT_EQ(item.pixelWidth, 40);
    EXPECT_EQ(item.pixelHeight, 30);
    // byteSize equals the one blob's data length, because the image is the clip's only blob.
    EXPECT_EQ(item.byteSize, blobs[0].data.size());
    ASSERT_TRUE(item.thumbnail);
    EXPECT_EQ(decoded(*item.thumbnail).format, "jpeg");
    EXPECT_EQ(item.fileCount, 0);
}

TEST(ClipBuilderImageTest, MakeItemOfAnUnreadableImageKeepsItWithoutSizeOrThumbnail) {
    // The data carries the PNG signature text but is not a PNG, so the clip stays an image with an
    // empty subtitle and no size or thumbnail.
    const ClipItem item = ClipBuilder::makeItem({ContentBlob(T::png, "\x89PNG broken")},
                                                std::nullopt, std::nullopt, someTime());
    EXPECT_EQ(item.kind, ClipKind::image);
    EXPECT_EQ(item.title, "Image");
    EXPECT_EQ(item.subtitle, "");
    EXPECT_FALSE(item.pixelWidth || item.pixelHeight || item.thumbnail);
    // The hash covers the raw bytes, so it is made even when decoding fails.
    EXPECT_EQ(item.hash.size(), 64);
}

TEST(ClipBuilderImageTest, MakeItemOfAnOtherClipThumbnailsItsImageWithoutMeasuringIt) {
    // A non-image, non-volatile private type beside the PNG makes the clip "other", titled from
    // the app name.
    const QList<ContentBlob> blobs{
        ContentBlob("com.apple.iWork.TSPNativeData", "native"),
        ContentBlob(T::png, TestImages::encoded(translucent(800, 200), "png"))};
    const ClipItem item = ClipBuilder::makeItem(blobs, std::nullopt, "Keynote", someTime());
    EXPECT_EQ(item.kind, ClipKind::other);
    EXPECT_EQ(item.title, "Keynote object");
    ASSERT_TRUE(item.thumbnail);
    const Decoded thumbnail = decoded(*item.thumbnail);
    EXPECT_EQ(thumbnail.format, "png");
    // The 800×200 translucent PNG gives a PNG thumbnail of 400×100, yet no pixel size is recorded
    // for an "other" clip.
    EXPECT_EQ(thumbnail.image.size(), QSize(400, 100));
    EXPECT_FALSE(item.pixelWidth || item.pixelHeight);
}
