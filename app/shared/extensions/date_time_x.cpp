#include "shared/extensions/date_time_x.h"

#include "base/time/clock.h"

#include <QTimeZone>

namespace tavirol::DateTimeX {

// QDate's own bounds: where the clocks jump over midnight (00:00 to 01:00) the day starts at
// its first valid moment, whereas a QDateTime built at 00:00 local would be invalid there.
QDateTime startOfDay(const QDateTime& dt) { return dt.date().startOfDay(Qt::LocalTime); }

Instant endOfDay(const QDateTime& dt) { return Instant::fromDateTime(dt.date().endOfDay(Qt::LocalTime)).addMicros(999); }

bool isSameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

bool isToday(const QDateTime& dt) { return isSameDay(dt, clockPod().now().toLocal()); }

bool isPast(const QDateTime& dt) { return Instant::fromDateTime(dt) < clockPod().now(); }

qint64 calendarDayNumber(const QDateTime& dt) {
    const QDateTime utcMidnight(dt.date(), QTime(0, 0), QTimeZone::utc());
    return utcMidnight.toMSecsSinceEpoch() / 86'400'000;
}

qint64 calendarDayNumber(Instant instant) { return calendarDayNumber(instant.toLocal()); }

}  // namespace tavirol::DateTimeX
