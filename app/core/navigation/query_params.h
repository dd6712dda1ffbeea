#pragma once
// The known query parameters of a location, and lenient integer parsing of query values.
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

namespace tavirol {

enum class QueryParam { showGift, collectionId };


// A camelCase name in snake case: every capital A-Z becomes "_" and the lower-case letter
// (no "_" before a leading capital); digits and other characters stay as they are.
QString camelToSnakeCase(const QString& name);

QString name(QueryParam p);
// The query key of the parameter: its name in snake case ("show_gift").
QString queryKey(QueryParam p);

// The query of a location as a map; a key given several times keeps its last value.
QMap<QString, QString> queryMapOf(const QUrl& location);

// Parses an integer the lenient way: surrounding white space, an optional sign, decimal
// digits or "0x" and hexadecimal digits. None when the text is absent or does not parse.
std::optional<qint64> parseIntLenient(const std::optional<QString>& text);

class QueryParams {
public:
    static QueryParams fromUri(const QUrl& location);
    std::optional<QString> get(QueryParam p) const;
    // None when absent; true only for the exact text "true".
    std::optional<bool> getBool(QueryParam p) const;

private:
    QMap<QueryParam, QString> values_;
};

}  // namespace tavirol
