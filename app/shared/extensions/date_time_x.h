#pragma once
// Helpers on date-times. A QDateTime is read in its own representation: a local one gives
// its local calendar day, a UTC one its UTC calendar day.
#include "base/time/instant.h"

#include <QDateTime>

namespace tavirol::DateTimeX {

// The day bounds of the date's own year, month and day in the process's time zone. They
// are found from instants alone (an instant has one local time), never by turning a local
// time back into an instant: where the clocks go back the wall-clock time repeats, and the
// C library's choice between the two instants depends on its earlier conversions.
//
// The start of the day: the earliest instant whose local date is that day (where midnight
// repeats, its first occurrence; on a day whose clocks jump over midnight, its first moment,
// 01:00 where 00:00 to 01:00 is skipped; for a day the clocks skip whole, the next day's
// start). Always valid.
Instant startOfDayInstant(const QDateTime& dt);
// The same as a local date-time. Prefer startOfDayInstant for a bound: with Qt 6.4 a local
// date-time in a repeated hour keeps its instant only when the two differ in daylight time.
QDateTime startOfDay(const QDateTime& dt);
// The last microsecond of the day: the next day's start less 1 µs (local 23:59:59.999999
// where the next day starts at midnight, its second occurrence where the last hour repeats).
Instant endOfDay(const QDateTime& dt);
// Whether year, month and day agree, each date read in its own representation.
bool isSameDay(const QDateTime& a, const QDateTime& b);
// isSameDay with the current local time (of the application clock).
bool isToday(const QDateTime& dt);
// Whether the date lies before the current instant (of the application clock).
bool isPast(const QDateTime& dt);
// Whole days from 1970-01-01 to the date's own calendar day: that day at 00:00 UTC,
// in milliseconds since the epoch, divided by 86 400 000.
qint64 calendarDayNumber(const QDateTime& dt);
// The same for an instant read as local time.
qint64 calendarDayNumber(Instant instant);

}  // namespace tavirol::DateTimeX
