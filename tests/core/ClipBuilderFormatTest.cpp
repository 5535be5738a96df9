/*
 * Checks three pieces of text formatting against fixed tables: byte counts in decimal units,
 * descriptions of a clip from its pasteboard types and source app, and the names the core gives to
 * the types it knows.
 */
#include "core/ByteCountFormatter.h"
#include "core/ClipBuilder.h"
#include "core/TypeDescription.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <limits>

// Below 1000 bytes the count is exact, with "byte" for ±1. From 1000 up, units step by 1000: KB
// shows whole numbers, MB one decimal and GB and above up to two. For example, 999 999 rounds up
// into "1 MB" rather than "1000 KB", and 1 500 and 2 500 both give "2 KB". Zero reads "Zero KB",
// and negatives keep their sign at both int64 extremes.
TEST(ClipBuilderFormatTest, ByteCountsUseDecimalFileUnits) {
    struct Case {
        int64_t bytes;
        const char* expected;
    };
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1023, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {2500, "2 KB"},
        {4000, "4 KB"},
        {999'499, "999 KB"},
        {999'999, "1 MB"},
        {1'000'000, "1 MB"},
        {1'234'567, "1.2 MB"},
        {1'250'000, "1.2 MB"},
        {1'350'000, "1.4 MB"},
        {52'428'800, "52.4 MB"},
        {999'950'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'500'000'000, "1.5 GB"},
        {2'000'000'000'000, "2 TB"},
        {1'234'000'000'000'000, "1.23 PB"},
        {std::numeric_limits<int64_t>::max(), "9.22 EB"},
        {-1, "-1 byte"},
        {-1'234'567, "-1.2 MB"},
        {std::numeric_limits<int64_t>::min(), "-9.22 EB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteCountFormatter::fileString(c.bytes), QString::fromUtf8(c.expected))
            << c.bytes;
    }
}

// The first type with a known description wins, and a MIME parameter such as charset does not stop
// a match. With none known, a non-empty app name gives "<app> object", otherwise the first raw
// type, and an empty list with no app gives "Clipboard item".
TEST(ClipBuilderFormatTest, DescribeNamesTheFirstDescribedTypeThenFallsBack) {
    struct Case {
        QStringList types;
        std::optional<QString> appName;
        QString expected;
    };
    const Case cases[] = {
        {{}, std::nullopt, "Clipboard item"},
        {{}, "Editor", "Editor object"},
        {{"dyn.ah62d4rv4gu8y"}, std::nullopt, "dyn.ah62d4rv4gu8y"},
        {{"dyn.ah62d4rv4gu8y"}, "Editor", "Editor object"},
        {{"dyn.ah62d4rv4gu8y"}, "", "dyn.ah62d4rv4gu8y"},
        {{"dyn.x", "application/pdf"}, "Viewer", "PDF document"},
        {{"chromium/x-web-custom-data", "text/plain;charset=utf-8"},
         std::nullopt,
         "Plain text document"},
        {{"com.example.private", "public.png"}, "Editor", "PNG image"},
        {{"public.utf8-plain-text"}, std::nullopt, "Plain text"},
        {{"application/x-pdf"}, std::nullopt, "PDF document"},
        {{"com.example.private", "application/x-no-such-type"},
         std::nullopt,
         "com.example.private"},
    };
    // MIME descriptions follow the default locale; these expectations are the English ones.
    const QLocale previous;
    // Switching the default locale affects the whole process, so the previous one is restored
    // after the loop.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        EXPECT_EQ(ClipBuilder::describe(c.types, c.appName), c.expected)
            << c.types.join(", ").toStdString();
    }
    QLocale::setDefault(previous);
}

// Each listed core type must have a name starting with a capital. Types without a description
// return nullopt rather than the raw type.
TEST(ClipBuilderFormatTest, EveryTypeTheCoreKnowsHasAName) {
    for (const char* type : {"public.utf8-plain-text", "public.rtf", "com.apple.flat-rtfd",
                             "public.html", "public.png", "public.tiff", "public.jpeg",
                             "public.heic", "public.heif", "public.file-url", "public.url"}) {
        const std::optional<QString> name = TypeDescription::of(type);
        ASSERT_TRUE(name) << type;
        EXPECT_TRUE(name->front().isUpper()) << type;
    }
    EXPECT_EQ(TypeDescription::of("org.nspasteboard.ConcealedType"), std::nullopt);
    EXPECT_EQ(TypeDescription::of("UTF8_STRING"), std::nullopt);
}
