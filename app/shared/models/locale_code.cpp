/*
 * Builds locales whose deprecated language and region codes are already replaced, so that equality
 * and hashing treat "iw" and "he" as one language. The constructor passes both codes through the
 * tables below; fromSubtags reuses it and then adds the script exactly as given.
 */
#include "shared/models/locale_code.h"

namespace tavirol {

namespace {
// Deprecated subtags of the language-subtag registry that have a preferred value.
struct Replacement {
    const char* from;
    const char* to;
};
constexpr Replacement kLanguages[] = {
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"},
};
constexpr Replacement kCountries[] = {
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
};

// The match is exact in case, so "IW" stays "IW". One pass is enough because no replacement is
// itself a deprecated entry of the same table.
template <std::size_t N>
QString replace(const Replacement (&table)[N], const QString& code) {
    if (code.size() != 2) return code;
    for (const auto& r : table) {
        if (code == QLatin1String(r.from)) return QString::fromLatin1(r.to);
    }
    return code;
}
}  // namespace

QString LocaleCode::canonicalLanguage(const QString& code) { return replace(kLanguages, code); }
QString LocaleCode::canonicalCountry(const QString& code) { return replace(kCountries, code); }

LocaleCode::LocaleCode(const QString& language, const QString& country)
    : languageCode(canonicalLanguage(language)), countryCode(canonicalCountry(country)) {}

LocaleCode LocaleCode::fromSubtags(const QString& language, const QString& script, const QString& country) {
    LocaleCode l(language, country);
    l.scriptCode = script;
    return l;
}

QString LocaleCode::toString() const {
    QString out = languageCode;
    if (hasScript()) out += QLatin1Char('_') + scriptCode;
    if (hasCountry()) out += QLatin1Char('_') + countryCode;
    return out;
}

}  // namespace tavirol
