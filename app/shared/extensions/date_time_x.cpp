#include "shared/extensions/date_time_x.h"

#include "base/time/clock.h"

#include <QTimeZone>

#include <algorithm>
#include <optional>

namespace tavirol::DateTimeX {

namespace {

constexpr qint64 kMsPerHour = 3'600'000;
// No offset from UTC, present or past (local mean times included), comes near 26 hours.
constexpr qint64 kWindowMs = 26 * kMsPerHour;

// The local wall clock minus UTC at an instant, in milliseconds. Only instants are turned
// into local time here (the C library's localtime, which has one answer for each instant);
// a local time is never turned back into an instant, which is where a repeated wall-clock
// time has two answers and the C library's choice depends on its earlier conversions.
qint64 offsetAt(qint64 ms) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).toMSecsSinceEpoch() - ms;
}

// The earliest instant whose local date is `day` or later: the day's start, or for a day
// the clocks skip (Apia, 30 December 2011) the next day's. The instants from 26 hours
// before the day's midnight in UTC (before it under any offset) are walked an hour at a
// time; within a stretch where the offset stays the local date rises with the instant, and
// a change of offset inside an hour is found by halving.
qint64 firstMsOnOrAfter(const QDate& day) {
    const qint64 midnight = QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // The earliest instant of [from, to], where the offset is `offset`, whose local time is
    // the day's midnight or later.
    const auto earliestIn = [midnight](qint64 from, qint64 to, qint64 offset) -> std::optional<qint64> {
        const qint64 t = std::max(from, midnight - offset);
        return t <= to ? std::optional<qint64>(t) : std::nullopt;
    };
    qint64 from = midnight - kWindowMs;
    qint64 offsetFrom = offsetAt(from);
    while (from < midnight + kWindowMs) {
        const qint64 to = from + kMsPerHour;
        const qint64 offsetTo = offsetAt(to);
        if (offsetFrom == offsetTo) {
            if (const auto t = earliestIn(from, to, offsetFrom)) return *t;
        } else {
            qint64 before = from;  // offsetFrom holds here
            qint64 after = to;     // offsetTo holds from here on
            while (after - before > 1) {
                const qint64 middle = before + (after - before) / 2;
                if (offsetAt(middle) == offsetFrom) before = middle;
                else after = middle;
            }
            if (const auto t = earliestIn(from, before, offsetFrom)) return *t;
            if (const auto t = earliestIn(after, to, offsetTo)) return *t;
        }
        from = to;
        offsetFrom = offsetTo;
    }
    return midnight + kWindowMs;  // not reached: the local date there is the day or later
}

}  // namespace

Instant startOfDayInstant(const QDateTime& dt) { return Instant::fromMillis(firstMsOnOrAfter(dt.date())); }

QDateTime startOfDay(const QDateTime& dt) { return startOfDayInstant(dt).toLocal(); }

Instant endOfDay(const QDateTime& dt) { return Instant::fromMillis(firstMsOnOrAfter(dt.date().addDays(1))).addMicros(-1); }

bool isSameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

bool isToday(const QDateTime& dt) { return isSameDay(dt, clockPod().now().toLocal()); }

bool isPast(const QDateTime& dt) { return Instant::fromDateTime(dt) < clockPod().now(); }

qint64 calendarDayNumber(const QDateTime& dt) {
    const QDateTime utcMidnight(dt.date(), QTime(0, 0), QTimeZone::utc());
    return utcMidnight.toMSecsSinceEpoch() / 86'400'000;
}

qint64 calendarDayNumber(Instant instant) { return calendarDayNumber(instant.toLocal()); }

}  // namespace tavirol::DateTimeX
