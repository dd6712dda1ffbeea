/*
 * Reduces decorated text to one sentence by peeling layers from the outside in.
 * normalizeForDisplay() drops a surrounding code fence, then clean() removes outer quotes,
 * brackets and separators. What is left is split where one quoted candidate ends and the next
 * begins, and the first part that survives a second clean() is returned. Missing or blank input
 * gives the empty text.
 */
#include "shared/models/example_text_normalizer.h"

#include "shared/utils/json.h"

#include <QRegularExpression>
#include <QStringList>

namespace tavirol::ExampleTextNormalizer {

namespace {

bool isWhite(QChar c) { return c.isSpace(); }

QString stripFence(const QString& t) {
    const QString fence = QStringLiteral("```");
    // Six characters are the least that hold both fences; in four backticks the two would overlap
    // and the length passed to mid() would be negative.
    if (t.size() < 6 || !t.startsWith(fence) || !t.endsWith(fence)) return t;
    const QString inner = t.mid(3, t.size() - 6).trimmed();
    const qsizetype nl = inner.indexOf(QLatin1Char('\n'));
    if (nl < 0) return inner;
    const QString first = inner.left(nl).trimmed();
    const QString rest = inner.mid(nl + 1).trimmed();
    // A first line without a space counts as a language tag: "json" above "Hi there" is dropped,
    // while a first line of several words stays.
    if (!first.isEmpty() && !first.contains(QLatin1Char(' '))) return rest;
    return inner;
}

bool removeOuterPairsOnce(QString& t) {
    static const std::pair<char16_t, char16_t> pairs[] = {
        {u'"', u'"'}, {u'\'', u'\''}, {u'`', u'`'}, {u'\u201C', u'\u201D'},
        {u'\u2018', u'\u2019'}, {u'[', u']'}, {u'{', u'}'}, {u'(', u')'},
    };
    bool removed = false;
    for (const auto& [open, close] : pairs) {
        if (t.size() >= 2 && t.front() == QChar(open) && t.back() == QChar(close)) {
            t = t.mid(1, t.size() - 2).trimmed();
            removed = true;
        }
    }
    return removed;
}

bool isEdgePunct(QChar c) { return c == u',' || c == u';' || c == u':' || isWhite(c); }

bool hasMeaningful(const QString& t) {
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) return true;
        if (u > 0x7F && !c.isSpace()) return true;
    }
    return false;
}

QString clean(const QString& input) {
    QString t = input.trimmed();
    if (t.isEmpty()) return t;
    qsizetype b = 0, e = t.size();
    while (b < e && t.at(b) == u'\\') ++b;
    while (e > b && t.at(e - 1) == u'\\') --e;
    t = t.mid(b, e - b).trimmed();
    bool changed = true;
    // Stripping one layer can expose another, so both steps repeat until neither changes anything:
    // "(Hello)," loses its comma first, then its brackets. Each change shortens the text, so the
    // loop ends.
    while (changed && !t.isEmpty()) {
        changed = false;
        while (t.size() >= 2 && removeOuterPairsOnce(t)) changed = true;
        qsizetype s = 0, n = t.size();
        while (s < n && isEdgePunct(t.at(s))) ++s;
        while (n > s && isEdgePunct(t.at(n - 1))) --n;
        if (s > 0 || n < t.size()) {
            t = t.mid(s, n - s).trimmed();
            changed = true;
        }
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    t = t.replace(spaces, QStringLiteral(" ")).trimmed();
    // Text of ASCII punctuation alone, such as "...", counts as empty.
    if (!hasMeaningful(t)) return {};
    return t;
}

std::optional<QString> jsonCandidate(const QString& t) {
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return std::nullopt;
    const auto parsed = Json::parse(t.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.empty()) return std::nullopt;
    for (const auto& item : parsed) {
        if (!item.is_string()) continue;
        QString c = clean(QString::fromStdString(item.get<std::string>()));
        if (!c.isEmpty()) return c;
    }
    return std::nullopt;
}

}  // namespace

QString normalizeForDisplay(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return {};
    const QString cleaned = clean(stripFence(text->trimmed()));
    if (auto c = jsonCandidate(cleaned)) return *c;
    // The outer brackets and quotes are already gone here: ["Hi there","Bye"] arrives as Hi
    // there","Bye, and splitting at the quote, comma, quote leaves Hi there as the first
    // candidate.
    static const QRegularExpression seam(QStringLiteral("['\"]\\s*,\\s*['\"]"));
    const QStringList candidates = cleaned.contains(seam) ? cleaned.split(seam) : QStringList{cleaned};
    for (const QString& c : candidates) {
        QString cc = clean(c);
        if (!cc.isEmpty()) return cc;
    }
    return cleaned;
}

}  // namespace tavirol::ExampleTextNormalizer
