/*
 * Picks the known query parameters out of a location and reads their values. fromUri decodes the
 * query into a map and keeps the entries whose key equals queryKey of a known parameter; get and
 * getBool then read the stored texts. parseIntLenient stands apart and turns an optional text into
 * a number.
 */
#include "core/navigation/query_params.h"

#include <QUrlQuery>
#include <cctype>

namespace tavirol {

QString camelToSnakeCase(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            if (i > 0) out += QLatin1Char('_');
            out += c.toLower();
        } else {
            out += c;
        }
    }
    // Also lowers capitals outside A-Z, which got no underscore: "É" becomes "é".
    return out.toLower();
}

QString name(QueryParam p) {
    switch (p) {
    case QueryParam::showGift: return QStringLiteral("showGift");
    case QueryParam::collectionId: return QStringLiteral("collectionId");
    }
    return {};
}

QString queryKey(QueryParam p) { return camelToSnakeCase(name(p)); }

QMap<QString, QString> queryMapOf(const QUrl& location) {
    QMap<QString, QString> map;
    const QUrlQuery query(location);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) map.insert(key, value);
    return map;
}

std::optional<qint64> parseIntLenient(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString s = text->trimmed();
    if (s.isEmpty()) return std::nullopt;
    bool negative = false;
    if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) {
        negative = s.startsWith(QLatin1Char('-'));
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(QLatin1String("0x")) || s.startsWith(QLatin1String("0X"))) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty()) return std::nullopt;
    for (const QChar c : s) {
        // toLongLong alone would accept more, such as the second sign in "--5". A non-ASCII
        // character is replaced by 'g', which isxdigit rejects.
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128 : std::isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g');
        if (!ok) return std::nullopt;
    }
    bool ok = false;
    // Only the magnitude is parsed: "-0x1F" gives 31 here and -31 below. A magnitude above the
    // qint64 maximum gives none, which also excludes the minimum value.
    const qint64 v = s.toLongLong(&ok, base);
    if (!ok) return std::nullopt;
    return negative ? -v : v;
}

QueryParams QueryParams::fromUri(const QUrl& location) {
    QueryParams params;
    const auto map = queryMapOf(location);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        for (QueryParam p : {QueryParam::showGift, QueryParam::collectionId}) {
            if (queryKey(p) == it.key()) {
                params.values_.insert(p, it.value());
                break;
            }
        }
    }
    return params;
}

std::optional<QString> QueryParams::get(QueryParam p) const {
    const auto it = values_.constFind(p);
    if (it == values_.cend()) return std::nullopt;
    return *it;
}

std::optional<bool> QueryParams::getBool(QueryParam p) const {
    const auto v = get(p);
    if (!v) return std::nullopt;
    // A present value such as "" or "1" gives false, not none.
    return *v == QLatin1String("true");
}

}  // namespace tavirol
