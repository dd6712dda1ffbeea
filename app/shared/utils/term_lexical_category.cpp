/*
 * Converts word categories to and from their names, stored numbers, backend codes and display
 * texts. The two tables are indexed by the enum's numeric value, which ties them to its order.
 * Reading text is the tolerant direction: fromString tries the plain names, then a normalised
 * code, then the names once more in camel case, and settles on unknown when nothing fits.
 */
#include "shared/utils/term_lexical_category.h"

#include "shared/extensions/string_ext.h"

#include <QHash>
#include <array>

namespace tavirol {

namespace {

// Entry i must be the name of the enum value i. Inserting or moving an entry shifts the names and
// the meaning of stored numbers alike, and kBackendCodes has to change with it.
constexpr std::array kCategoryNames = {
    "noun",       "verb",        "adjective",   "adverb",      "article",   "auxiliaryVerb", "conjunction",
    "determiner", "exclamation", "linkingVerb", "modalVerb",   "number",    "ordinalNumber", "preposition",
    "pronoun",    "idiom",       "phrasalVerb", "phrase",      "unknown",   "properNoun",    "onomatopoeia",
};

// Several categories share a code, so the way back loses detail: idiom is sent as "mwe", which
// fromString reads as phrase.
constexpr std::array kBackendCodes = {
    "noun", "verb", "adj", "adv", "determiner", "particle", "conj", "determiner", "interj", "verb", "verb",
    "num",  "num",  "prep", "pronoun", "mwe", "mwe", "mwe", "", "prop_noun", "ono",
};

}  // namespace

namespace TermLexicalCategories {

QString name(TermLexicalCategory c) { return QString::fromLatin1(kCategoryNames[static_cast<std::size_t>(c)]); }
QString toString(TermLexicalCategory c) { return QStringLiteral("TermLexicalCategory.") + name(c); }

TermLexicalCategory fromStored(std::optional<int> byte) {
    // The bounds are tested before the cast: with 21 names, 0 to 20 are accepted, and a missing or
    // other number reads as unknown.
    if (!byte || *byte < 0 || *byte >= static_cast<int>(kCategoryNames.size())) return TermLexicalCategory::unknown;
    return static_cast<TermLexicalCategory>(*byte);
}

TermLexicalCategory fromString(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return TermLexicalCategory::unknown;
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i) {
        const auto c = static_cast<TermLexicalCategory>(i);
        // Ignores letter case, so "phrasalverb" is found here; the later passes could not restore
        // its inner capital.
        if (c != TermLexicalCategory::unknown && trimmed.compare(QLatin1String(kCategoryNames[i]), Qt::CaseInsensitive) == 0)
            return c;
    }
    // Normalise to a code: separators to one "-", only ASCII letters and "-" kept.
    QString code;
    bool inSeparator = false;
    for (const QChar ch : trimmed) {
        const bool separator = ch == u'.' || ch == u'_' || ch == u'-' || ch.isSpace();
        if (separator) {
            if (!inSeparator) code.append(QLatin1Char('-'));
            inSeparator = true;
            continue;
        }
        // Also reset by characters that are then dropped, so "adj-2-x" yields "adj--x"; the next
        // loop joins such doubled hyphens.
        inSeparator = false;
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z')) code.append(ch);
    }
    QString collapsed;
    for (const QChar ch : code) {
        if (ch == u'-' && collapsed.endsWith(QLatin1Char('-'))) continue;
        collapsed.append(ch);
    }
    while (collapsed.startsWith(QLatin1Char('-'))) collapsed.remove(0, 1);
    while (collapsed.endsWith(QLatin1Char('-'))) collapsed.chop(1);
    // Lower case is what the keys below are written in: "Adj. 2" arrives here as "Adj" and is
    // looked up as "adj", and "prop_noun" as "prop-noun".
    collapsed = collapsed.toLower();
    if (collapsed.isEmpty()) return TermLexicalCategory::unknown;

    using C = TermLexicalCategory;
    // Keys must be in the normalised form, lower-case letters with single inner hyphens, or they
    // can never match. The map is consulted before the camel-case pass, so an entry here wins over
    // a category name.
    static const QHash<QString, C> codes{
        {"noun", C::noun},           {"prop-noun", C::properNoun},     {"verb", C::verb},
        {"adj", C::adjective},       {"adv", C::adverb},               {"num", C::number},
        {"mwe", C::phrase},          {"interj", C::exclamation},       {"interjection", C::exclamation},
        {"exclamation", C::exclamation}, {"pronoun", C::pronoun},      {"prep", C::preposition},
        {"conj", C::conjunction},    {"particle", C::auxiliaryVerb},   {"determiner", C::determiner},
        {"ono", C::onomatopoeia},    {"postpos-adj", C::adjective},    {"pren-adj", C::adjective},
        {"na-adj", C::adjective},    {"prop-adj", C::adjective},       {"proverb", C::phrase},
        {"pers-pron", C::pronoun},   {"abbr", C::phrase},              {"contraction", C::phrase},
        {"collocation", C::phrase},  {"idiom", C::idiom},              {"jukugo", C::phrase},
        {"possess-det", C::determiner}, {"possess-pron", C::pronoun}, {"indef-pron", C::pronoun},
        {"dem-pron", C::pronoun},    {"ja-aux", C::verb},              {"ja-part", C::auxiliaryVerb},
    };
    if (const auto it = codes.constFind(collapsed); it != codes.constEnd()) return *it;
    // The names table has no hyphens, so a code of several words has to be rejoined before this
    // comparison, which is case-sensitive.
    const QString camel = StringExt::kebabToCamelCase(collapsed);
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i) {
        const auto c = static_cast<TermLexicalCategory>(i);
        if (c != C::unknown && camel == QLatin1String(kCategoryNames[i])) return c;
    }
    return C::unknown;
}

// The two special words, "interjection" and "particle", are also keys in fromString, so they read
// back as the same categories.
QString displayName(TermLexicalCategory c) {
    switch (c) {
    case TermLexicalCategory::unknown: return {};
    case TermLexicalCategory::exclamation: return QStringLiteral("interjection");
    case TermLexicalCategory::auxiliaryVerb: return QStringLiteral("particle");
    default: return StringExt::camelToKebabCase(name(c)).replace(QLatin1Char('-'), QLatin1Char(' '));
    }
}

QString backendCode(TermLexicalCategory c) { return QString::fromLatin1(kBackendCodes[static_cast<std::size_t>(c)]); }

}  // namespace TermLexicalCategories

}  // namespace tavirol
