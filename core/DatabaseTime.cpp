/*
 * Writes and reads the fixed-width UTC timestamp text. toText turns the time into UTC first, then
 * prints fields padded with zeros. fromText checks the length, then the separator at each
 * position, then reads each digit field. Finally it lets QDate and QTime reject impossible values,
 * so only text in exactly that layout is accepted.
 */
#include "core/DatabaseTime.h"

#include <array>

namespace {

constexpr qsizetype kTextLength = 23;  // "yyyy-MM-dd HH:mm:ss.SSS"

// The number written in the `width` ASCII digits at `from`, or -1 when one is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype width) {
    int value = 0;
    for (qsizetype i = from; i < from + width; ++i) {
        const char16_t c = text[i].unicode();
        // Any other character gives -1, including digits from other scripts. A -1 field then fails
        // the year or validity checks below.
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

QString DatabaseTime::toText(const QDateTime& time) {
    if (!time.isValid()) {
        return {};
    }
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    // The year is checked after the switch to UTC, because a local time late on the last day of
    // 9999 can fall in year 10000 in UTC.
    if (date.year() < 1 || date.year() > 9999) {
        return {};
    }
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(), date.month(),
                             date.day(), clock.hour(), clock.minute(), clock.second(),
                             clock.msec());
}

std::optional<QDateTime> DatabaseTime::fromText(QStringView text) {
    if (text.size() != kTextLength) {
        return std::nullopt;
    }
    // These are the positions that the format string in toText writes its separators at.
    constexpr std::array<std::pair<qsizetype, char16_t>, 6> separators{
        {{4, u'-'}, {7, u'-'}, {10, u' '}, {13, u':'}, {16, u':'}, {19, u'.'}}};
    for (const auto& [at, separator] : separators) {
        if (text[at] != separator) {
            return std::nullopt;
        }
    }
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int msec = digitsAt(text, 20, 3);
    // Qt takes negative years as dates before Christ, so a non-digit must not reach QDate.
    if (year < 1 || !QDate::isValid(year, month, day) ||
        !QTime::isValid(hour, minute, second, msec)) {
        return std::nullopt;
    }
    // The result is marked as UTC, matching how toText wrote it.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}
