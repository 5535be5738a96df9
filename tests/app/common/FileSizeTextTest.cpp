/*
 * Tests FileSizeText::text, which turns a byte count into text for a locale. German gets its
 * decimal comma and unit names, English and the C locale get exactly
 * ByteCountFormatter::fileString, and the form without a locale uses the default locale.
 */
#include "app/common/FileSizeText.h"

#include "core/ByteCountFormatter.h"

#include <gtest/gtest.h>

namespace {

TEST(FileSizeTextTest, GermanUsesItsDecimalCommaAndUnitNames) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // Units are powers of 1000 with a varying number of decimals. For example, 1,500,000 bytes
    // shows as 1,5 MB, while 12,345 shows as 12 kB with no decimals.
    const std::pair<int64_t, const char*> rows[] = {
        {532, "532 Bytes"},
        {12'345, "12 kB"},
        {1'500'000, "1,5 MB"},
        {2'340'000'000, "2,34 GB"},
    };
    for (const auto& [bytes, expected] : rows) {
        EXPECT_EQ(FileSizeText::text(bytes, german), QString::fromUtf8(expected)) << bytes;
    }
}

TEST(FileSizeTextTest, EnglishKeepsTheFormattersText) {
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()}) {
        for (const int64_t bytes : {int64_t(0), int64_t(1), int64_t(532), int64_t(12'345),
                                    int64_t(1'500'000), int64_t(2'340'000'000)}) {
            EXPECT_EQ(FileSizeText::text(bytes, locale), ByteCountFormatter::fileString(bytes))
                << locale.name().toStdString() << " " << bytes;
        }
    }
}

TEST(FileSizeTextTest, FollowsTheDefaultLocale) {
    // The default locale is saved and restored so later tests keep the locale they started with.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = FileSizeText::text(1'500'000);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString english = FileSizeText::text(1'500'000);
    QLocale::setDefault(saved);
    EXPECT_EQ(german, "1,5 MB");
    // The same count gives different text only because the default locale changed between the two
    // calls.
    EXPECT_EQ(english, "1.5 MB");
}

}  // namespace
