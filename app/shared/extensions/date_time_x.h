#pragma once
// Helpers on date-times. A QDateTime is read in its own representation: a local one gives
// its local calendar day, a UTC one its UTC calendar day.
#include "base/time/instant.h"

#include <QDateTime>

namespace tavirol::DateTimeX {

// Local 00:00:00 of the date's own year, month and day; on a day whose clocks jump over
// midnight, its first moment (01:00 where 00:00 to 01:00 is skipped). Always valid.
QDateTime startOfDay(const QDateTime& dt);
// Local 23:59:59.999999 of the date's own day, or the last moment before the next day
// starts (microseconds need an Instant).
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
