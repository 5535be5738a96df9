#include "app/common/RelativeTime.h"

namespace {

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kWeek = 7 * kDay;

}  // namespace

QString shortRelativeTime(const QDateTime& date, const QDateTime& now, const QLocale& locale) {
    // Integer division truncates toward zero, so 59.9 s is still "now".
    const qint64 seconds = date.msecsTo(now) / 1000;
    if (seconds < kMinute) {
        return QStringLiteral("now");
    }
    if (seconds < kHour) {
        return QString::number(seconds / kMinute) + QStringLiteral("m ago");
    }
    if (seconds < kDay) {
        return QString::number(seconds / kHour) + QStringLiteral("h ago");
    }
    if (seconds < kWeek) {
        return QString::number(seconds / kDay) + QStringLiteral("d ago");
    }
    return locale.toString(date.toLocalTime().date(), QLocale::ShortFormat);
}
