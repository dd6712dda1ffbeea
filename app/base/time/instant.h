#pragma once
// An instant in microseconds since 1970-01-01T00:00:00Z. Stored records keep microseconds;
// QDateTime keeps only milliseconds, so calendar and formatting work converts on demand.
#include <QDateTime>
#include <QTimeZone>
#include <compare>
#include <cstdint>

namespace tavirol {

struct Instant {
    std::int64_t micros = 0;  // since the Unix epoch, UTC

    static constexpr std::int64_t kMicrosPerMilli = 1000;
    static constexpr std::int64_t kMicrosPerSecond = 1000 * 1000;
    static constexpr std::int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
    static constexpr std::int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
    static constexpr std::int64_t kMicrosPerDay = 24 * kMicrosPerHour;

    static constexpr Instant fromMicros(std::int64_t us) { return Instant{us}; }
    static constexpr Instant fromMillis(std::int64_t ms) { return Instant{ms * kMicrosPerMilli}; }
    static Instant fromDateTime(const QDateTime& dt) { return fromMillis(dt.toMSecsSinceEpoch()); }

    constexpr std::int64_t millis() const {
        // floor division so that instants before 1970 round towards the past
        return micros >= 0 ? micros / kMicrosPerMilli : -((-micros + kMicrosPerMilli - 1) / kMicrosPerMilli);
    }
    // Local time (the process's time zone).
    QDateTime toLocal() const { return QDateTime::fromMSecsSinceEpoch(millis()); }
    QDateTime toUtc() const { return QDateTime::fromMSecsSinceEpoch(millis(), QTimeZone::utc()); }
    QDateTime toZone(const QTimeZone& zone) const { return QDateTime::fromMSecsSinceEpoch(millis(), zone); }

    constexpr Instant addMicros(std::int64_t us) const { return Instant{micros + us}; }
    constexpr Instant addSeconds(std::int64_t s) const { return Instant{micros + s * kMicrosPerSecond}; }
    constexpr Instant addMinutes(std::int64_t m) const { return Instant{micros + m * kMicrosPerMinute}; }
    constexpr Instant addDays(std::int64_t d) const { return Instant{micros + d * kMicrosPerDay}; }

    constexpr auto operator<=>(const Instant&) const = default;
};

}  // namespace tavirol
