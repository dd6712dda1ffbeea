#include "shared/extensions/date_time_x.h"

#include "base/time/clock.h"

#include <QTimeZone>

namespace tavirol::DateTimeX {

QDateTime startOfDay(const QDateTime& dt) { return QDateTime(dt.date(), QTime(0, 0), Qt::LocalTime); }

Instant endOfDay(const QDateTime& dt) {
    const QDateTime last(dt.date(), QTime(23, 59, 59, 999), Qt::LocalTime);
    return Instant::fromDateTime(last).addMicros(999);
}

bool isSameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

bool isToday(const QDateTime& dt) { return isSameDay(dt, clockPod().now().toLocal()); }

bool isPast(const QDateTime& dt) { return Instant::fromDateTime(dt) < clockPod().now(); }

qint64 calendarDayNumber(const QDateTime& dt) {
    const QDateTime utcMidnight(dt.date(), QTime(0, 0), QTimeZone::utc());
    return utcMidnight.toMSecsSinceEpoch() / 86'400'000;
}

qint64 calendarDayNumber(Instant instant) { return calendarDayNumber(instant.toLocal()); }

}  // namespace tavirol::DateTimeX
