/*
 * Tests shortRelativeTime, which labels a moment against a given now. Under a minute it gives
 * "now", then whole minutes, hours and days below a week, and after that a short date in the
 * locale. The second test installs MarkingTranslator, so each word shows the context, source text
 * and count given to translation.
 */
#include "app/common/RelativeTime.h"

#include "app/support/MarkingTranslator.h"

#include <gtest/gtest.h>

namespace {

TEST(RelativeTimeTest, CountsWholeUnitsUpToAWeek) {
    const QDateTime now(QDate(2025, 3, 21), QTime(12, 0), Qt::UTC);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Units are counted by truncation, so 299 seconds is 4m and not 5m. A moment in the future
    // (-3600) is still "now".
    const std::pair<qint64, const char*> rows[] = {
        {-3600, "now"},     {0, "now"},        {59, "now"},        {60, "1m ago"},
        {299, "4m ago"},    {300, "5m ago"},   {3599, "59m ago"},  {3600, "1h ago"},
        {86399, "23h ago"}, {86400, "1d ago"}, {604799, "6d ago"},
    };
    for (const auto& [seconds, expected] : rows) {
        EXPECT_EQ(shortRelativeTime(now.addSecs(-seconds), now, english), expected) << seconds;
    }
    EXPECT_EQ(shortRelativeTime(now.addMSecs(-59999), now, english), "now") << "truncated";
    // At 604800 seconds, exactly seven days, the label becomes the date: 14 March 2025 in the US
    // short form.
    EXPECT_EQ(shortRelativeTime(now.addSecs(-604800), now, english), "3/14/25")
        << "a week or more: the short date";
    EXPECT_EQ(shortRelativeTime(now.addSecs(-604800), now, QLocale(QLocale::German)), "14.03.25");
}

// The words come from the installed translation, with the count for its plural forms; the
// date of an older clip from the user's locale.
TEST(RelativeTimeTest, WordsComeFromTheTranslationAndDatesFromTheLocale) {
    const QDateTime now(QDate(2025, 3, 21), QTime(12, 0), Qt::UTC);
    const MarkingTranslator translation;
    const std::pair<qint64, const char*> rows[] = {
        {30, "[RelativeTime|now|-1]"},
        {300, "[RelativeTime|5m ago|5]"},
        {7200, "[RelativeTime|2h ago|2]"},
        {3 * 86400, "[RelativeTime|3d ago|3]"},
    };
    for (const auto& [seconds, expected] : rows) {
        EXPECT_EQ(shortRelativeTime(now.addSecs(-seconds), now), expected) << seconds;
    }
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Fourteen days back from 21 March gives 7 March, shown in the German default locale set just
    // above.
    const QString date = shortRelativeTime(now.addSecs(-14 * 86400), now);
    QLocale::setDefault(saved);
    EXPECT_EQ(date, "07.03.25");
}

}  // namespace
