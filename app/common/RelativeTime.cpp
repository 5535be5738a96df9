/*
 * Picks the largest whole unit below a week for the elapsed seconds, and past a week shows the
 * date.
 */
#include "app/common/RelativeTime.h"

#include <QCoreApplication>

namespace {

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kWeek = 7 * kDay;

}  // namespace

QString shortRelativeTime(const QDateTime& date, const QDateTime& now, const QLocale& locale) {
    // Integer division truncates toward zero, so 59.9 s is still "now".
    const qint64 seconds = date.msecsTo(now) / 1000;
    // A date in the future gives negative seconds and so also shows as "now".
    if (seconds < kMinute) {
        return QCoreApplication::translate("RelativeTime", "now");
    }
    if (seconds < kHour) {
        // The count goes to translate as n, which picks the plural form and fills %n: 150 s gives
        // 2, so "2m ago".
        return QCoreApplication::translate("RelativeTime", "%nm ago", nullptr,
                                           int(seconds / kMinute));
    }
    if (seconds < kDay) {
        return QCoreApplication::translate("RelativeTime", "%nh ago", nullptr,
                                           int(seconds / kHour));
    }
    if (seconds < kWeek) {
        return QCoreApplication::translate("RelativeTime", "%nd ago", nullptr, int(seconds / kDay));
    }
    // Seven days or more: the local calendar date in the locale's short format.
    return locale.toString(date.toLocalTime().date(), QLocale::ShortFormat);
}
