/*
 * Converts ISO-8601 text to instants and back, and Base64 text to bytes. An Instant counts
 * microseconds but QDateTime stops at milliseconds, so both directions leave the calendar work to
 * QDateTime and treat the finer digits separately.
 */
#include "api/api_json.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace tavirol {
namespace iso8601 {

std::optional<Instant> parse(const QString& input) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d{1,9}))?)?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const auto m = re.match(input);
    if (!m.hasMatch()) return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    QString frac = m.captured(7);
    std::int64_t micros = 0;
    if (!frac.isEmpty()) {
        // Brings the fraction to exactly six digits: "5" becomes "500000", and "123456789" is cut,
        // not rounded, to "123456".
        frac = frac.left(6).leftJustified(6, QLatin1Char('0'));
        micros = frac.toLongLong();
    }
    const QDate date(year, month, day);
    // The time is built without its fraction, which is added once at the end. The validity check
    // then refuses what the pattern lets through, such as month 13.
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QString zone = m.captured(8);
    QDateTime dt;
    if (zone.isEmpty()) {
        dt = QDateTime(date, time);
    } else if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
        dt = QDateTime(date, time, QTimeZone::utc());
    } else {
        QString z = zone;
        // Without the colon, hours and minutes sit at fixed places: "+05:30" becomes "+0530", so 5
        // * 3600 + 30 * 60 gives 19800 seconds. "+02" has no minutes and counts them as 0.
        z.remove(QLatin1Char(':'));
        const int sign = z.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int hh = z.mid(1, 2).toInt();
        const int mm = z.size() >= 5 ? z.mid(3, 2).toInt() : 0;
        dt = QDateTime(date, time, QTimeZone(sign * (hh * 3600 + mm * 60)));
    }
    if (!dt.isValid()) return std::nullopt;
    return Instant::fromMillis(dt.toMSecsSinceEpoch()).addMicros(micros);
}

QString toUtcString(Instant instant) {
    const std::int64_t ms = instant.millis();
    // The part below a millisecond: 1234567 microseconds give 1234 ms and 567 left over, so the
    // seconds read "01.234567". Padding to three digits writes 7 as "007".
    const std::int64_t extraMicros = instant.micros - ms * Instant::kMicrosPerMilli;
    QString out = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extraMicros != 0) out += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    return out + QLatin1Char('Z');
}

}  // namespace iso8601

namespace base64 {
QByteArray decode(const QString& text) {
    if (text.isEmpty()) return {};
    // Qt's default decoding skips characters outside the alphabet, so malformed text gives bytes
    // rather than a failure.
    return QByteArray::fromBase64(text.toLatin1());
}
}  // namespace base64

}  // namespace tavirol
