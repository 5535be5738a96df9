#include "app/panel/SymbolImageProvider.h"
#include "platform/xdg/IconTheme.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Every opaque pixel of `image` has `color`'s hue; false for an empty image.
bool drawnIn(const QImage& image, const QColor& color) {
    // Only fully opaque pixels are compared, and by RGB alone, so antialiased edge pixels with
    // partial alpha never fail the check.
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                ++covered;
                if (pixel.rgb() != color.rgb()) {
                    return false;
                }
            }
        }
    }
    return covered > 0;
}

// Strips the scheme and host, so the provider sees the id the way the QML engine passes it. The
// size the provider reports must match the image it returns.
QImage request(SymbolImageProvider& provider, const QString& source, QSize size = {24, 24}) {
    const QString prefix = QStringLiteral("image://symbol/");
    EXPECT_TRUE(source.startsWith(prefix)) << source.toStdString();
    QSize reported;
    const QImage image = provider.requestImage(source.mid(prefix.size()), &reported, size);
    EXPECT_EQ(reported, image.size());
    return image;
}

TEST(SymbolImageProviderTest, EverySymbolIsDrawnInTheColourAskedForWithOrWithoutATheme) {
    IconTheme none(QString(), {}, {});
    // The expectations are the same whether or not a desktop icon theme is present.
    IconTheme desktop(QStringLiteral("Adwaita"), {QStringLiteral("/usr/share/icons")}, {});
    for (IconTheme* icons : {&none, &desktop}) {
        SymbolImageProvider provider(*icons);
        for (const char* symbol : {"photo", "doc", "pin.fill", "text.viewfinder"}) {
            SCOPED_TRACE(symbol);
            const QColor colour(0x6e, 0x6e, 0x73);
            const QImage image =
                request(provider, SymbolImageProvider::source(QString::fromLatin1(symbol), colour));
            ASSERT_FALSE(image.isNull());
            // Fits inside the requested 24 × 24 on its longer side.
            EXPECT_LE(std::max(image.width(), image.height()), 24);
            EXPECT_TRUE(drawnIn(image, colour));
        }
    }
}

TEST(SymbolImageProviderTest, UnknownSymbolsBadColoursAndHugeSizesAreRefusedOrBounded) {
    IconTheme none(QString(), {}, {});
    SymbolImageProvider provider(none);
    // Each of these is refused: an unknown symbol, a named colour, a missing colour, five hex
    // digits, and a path containing "..".
    EXPECT_TRUE(provider.requestImage(QStringLiteral("rocket/ffffff"), nullptr, {}).isNull());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("photo/white"), nullptr, {}).isNull());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("photo"), nullptr, {}).isNull());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("photo/fffff"), nullptr, {}).isNull());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("../photo/ffffff"), nullptr, {}).isNull());

    // Eight hex digits put the alpha first: "80ffffff" is white at alpha 128. A request of 100000
    // × 100000 is shrunk to at most maxSize.
    const QImage huge =
        provider.requestImage(QStringLiteral("photo/80ffffff"), nullptr, QSize(100000, 100000));
    ASSERT_FALSE(huge.isNull());
    EXPECT_LE(std::max(huge.width(), huge.height()), SymbolImageProvider::maxSize);
    // An empty requested size gets defaultSize on the longer side.
    const QImage unsized = provider.requestImage(QStringLiteral("doc/000000"), nullptr, {});
    EXPECT_EQ(std::max(unsized.width(), unsized.height()), SymbolImageProvider::defaultSize);
    // The alpha comes first in the source text: 128 gives "80", followed by "ff0000" for red.
    EXPECT_EQ(SymbolImageProvider::source(QStringLiteral("doc"), QColor(255, 0, 0, 128)),
              QStringLiteral("image://symbol/doc/80ff0000"));
}

}  // namespace
