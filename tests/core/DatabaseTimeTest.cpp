/*
 * Tests the DatabaseTime text form: UTC, to the millisecond, with a fixed-width "yyyy-MM-dd
 * HH:mm:ss.zzz" layout, so string order matches time order. Parsing the text gives back the same
 * instant, marked as UTC. Invalid or out-of-range times give empty text, and any text that strays
 * from the layout gives nullopt.
 */
#include "core/DatabaseTime.h"

#include <gtest/gtest.h>
#include <QTimeZone>

// A +02:00 time at 02:30 is written as 00:30 UTC. -1 ms is the last millisecond of 1969, and years
// 1 and 9999 are the two ends of the range.
TEST(DatabaseTimeTest, TextIsFixedWidthUtcToTheMillisecond) {
    const struct {
        QDateTime time;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC), "2024-05-01 12:00:00.000"},
        {QDateTime(QDate(2024, 7, 1), QTime(2, 30, 5, 7), QTimeZone(7200)),
         "2024-07-01 00:30:05.007"},
        {QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC), "1969-12-31 23:59:59.999"},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), "0001-01-01 00:00:00.000"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
         "9999-12-31 23:59:59.999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DatabaseTime::toText(c.time), QString::fromLatin1(c.text));
        const auto parsed = DatabaseTime::fromText(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, c.time);
        // The parsed value must carry UTC itself, not only stand for the same instant, so its ISO
        // form ends in Z.
        EXPECT_TRUE(parsed->toString(Qt::ISODateWithMs).endsWith(QLatin1Char('Z')));
    }
    // Because the width is fixed, ".999" sorts before "01.000", just as 999 ms comes before 1000
    // ms.
    EXPECT_LT(DatabaseTime::toText(QDateTime::fromMSecsSinceEpoch(999, Qt::UTC)),
              DatabaseTime::toText(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC)));
}

// Years 0 and 10000 fall outside the four-digit range. The parser refuses missing or extra
// fraction digits, a T or comma separator, impossible dates or hours, and year 0000. It also
// refuses non-digits, a sign and a trailing Z.
TEST(DatabaseTimeTest, AnythingElseIsRefused) {
    EXPECT_TRUE(DatabaseTime::toText(QDateTime()).isEmpty());
    EXPECT_TRUE(
        DatabaseTime::toText(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)).isEmpty());
    EXPECT_TRUE(DatabaseTime::toText(QDateTime(QDate(0, 12, 31), QTime(0, 0), Qt::UTC)).isEmpty());
    for (const char* text :
         {"", "2024-05-01 12:00:00", "2024-05-01 12:00:00.0000", "2024-05-01T12:00:00.000",
          "2024-05-01 12:00:00,000", "2024-02-30 12:00:00.000", "2024-05-01 24:00:00.000",
          "0000-05-01 12:00:00.000", "2024-05-01 12:00:0x.000", "+024-05-01 12:00:00.000",
          "2024-05-01 12:00:00.00Z"}) {
        EXPECT_EQ(DatabaseTime::fromText(QString::fromLatin1(text)), std::nullopt) << text;
    }
    // Arabic-Indic digits count as digits in Unicode, yet only ASCII digits are accepted.
    EXPECT_EQ(DatabaseTime::fromText(QStringLiteral("2024-05-01 12:00:00.\u0661\u0662\u0663")),
              std::nullopt);
}
