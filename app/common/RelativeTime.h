#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// How long ago `date` was at `now`, in the fewest characters: "now" under a minute (and
// for a date after `now`), then whole minutes ("5m ago"), hours ("3h ago") and days
// ("6d ago") up to a week, then the date alone in `locale`'s short date format, in local
// time. Counts are truncated, never rounded. The words are those of the installed
// translation (context "RelativeTime"), English without one.
QString shortRelativeTime(const QDateTime& date, const QDateTime& now,
                          const QLocale& locale = QLocale());
