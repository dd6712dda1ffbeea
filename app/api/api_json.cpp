#include "api/api_json.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace tavirol {
namespace json {

QString typeName(const Json& value) { return QString::fromLatin1(value.type_name()); }

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json* present(const Json& object, const char* key) {
    const Json* m = member(object, key);
    return (m && !m->is_null()) ? m : nullptr;
}

static JsonReadException wrongType(const char* key, const char* expected, const Json& got) {
    return JsonReadException(QStringLiteral("\"%1\" must be %2, not %3")
                                 .arg(QString::fromLatin1(key), QString::fromLatin1(expected), typeName(got)));
}

QString requiredString(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) throw JsonReadException(QStringLiteral("missing required \"%1\"").arg(QString::fromLatin1(key)));
    if (!m->is_string()) throw wrongType(key, "a text", *m);
    return str(m->get<std::string>());
}

std::optional<QString> optionalString(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) return std::nullopt;
    if (!m->is_string()) throw wrongType(key, "a text", *m);
    return str(m->get<std::string>());
}

QString stringOr(const Json& object, const char* key, const QString& fallback) {
    return optionalString(object, key).value_or(fallback);
}

std::int64_t requiredInt(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) throw JsonReadException(QStringLiteral("missing required \"%1\"").arg(QString::fromLatin1(key)));
    if (!m->is_number_integer()) throw wrongType(key, "an integer", *m);
    return m->get<std::int64_t>();
}

std::optional<std::int64_t> optionalInt(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) return std::nullopt;
    if (!m->is_number_integer()) throw wrongType(key, "an integer", *m);
    return m->get<std::int64_t>();
}

std::optional<std::int64_t> optionalNumberTrunc(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) return std::nullopt;
    if (m->is_number_integer()) return m->get<std::int64_t>();
    if (m->is_number_float()) {
        const double d = m->get<double>();
        if (!std::isfinite(d)) throw wrongType(key, "a finite number", *m);
        return static_cast<std::int64_t>(std::trunc(d));
    }
    throw wrongType(key, "a number", *m);
}

std::int64_t numberTruncOr(const Json& object, const char* key, std::int64_t fallback) {
    return optionalNumberTrunc(object, key).value_or(fallback);
}

bool boolOr(const Json& object, const char* key, bool fallback) {
    const Json* m = present(object, key);
    if (!m) return fallback;
    if (!m->is_boolean()) throw wrongType(key, "a boolean", *m);
    return m->get<bool>();
}

const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object())
        throw JsonReadException(
            QStringLiteral("%1 must be an object, not %2").arg(QString::fromLatin1(what), typeName(value)));
    return value;
}

std::vector<QString> textItems(const Json& array) {
    std::vector<QString> out;
    if (!array.is_array()) return out;
    for (const auto& item : array)
        if (item.is_string()) out.push_back(str(item.get<std::string>()));
    return out;
}

}  // namespace json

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
        frac = frac.left(6).leftJustified(6, QLatin1Char('0'));
        micros = frac.toLongLong();
    }
    const QDate date(year, month, day);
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
    const std::int64_t extraMicros = instant.micros - ms * Instant::kMicrosPerMilli;
    QString out = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extraMicros != 0) out += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    return out + QLatin1Char('Z');
}

}  // namespace iso8601

namespace base64 {
QByteArray decode(const QString& text) {
    if (text.isEmpty()) return {};
    return QByteArray::fromBase64(text.toLatin1());
}
}  // namespace base64

}  // namespace tavirol
