#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// The text form of a timestamp in the history database: "yyyy-MM-dd HH:mm:ss.SSS" in UTC,
// Gregorian calendar, ASCII digits. Every text has the same width, so comparing two texts
// orders the times they stand for. Milliseconds are the finest unit kept.
namespace DatabaseTime {

// The text of `time` (any time zone) in UTC; empty when `time` is invalid or its UTC year
// lies outside 1 to 9999, which the fixed-width form cannot order.
QString toText(const QDateTime& time);

// The UTC time that `text` spells in exactly that form; none for any other text.
std::optional<QDateTime> fromText(QStringView text);

}  // namespace DatabaseTime
