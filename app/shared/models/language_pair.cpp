/*
 * Converts between language-pair texts and locales, and normalises the codes in course keys. Pair
 * texts are read by two routes: fromString fills in a default country for a bare code, while the
 * canonical functions trim the text, add no country and go through localeFromCode.
 * LanguagePairX::stringValue writes the text back from both locales. LegacyLanguagePairNormalizer
 * works on text alone and builds no locale. The lookup tables are constant arrays that become
 * hashes and sets on first use and are then shared.
 */
#include "shared/models/language_pair.h"

#include <QSet>

namespace tavirol {

namespace {

QString trimmedCopy(const QString& s) { return s.trimmed(); }

// An empty subtag and the word null in any letter case both mean no country, so fromString reads
// en-null as en without one.
bool isNullSubtag(const QString& s) { return s.isEmpty() || s.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0; }

struct Row {
    const char* key;
    const char* value;
};

// Preferred default countries; they win over the general table.
constexpr Row kPreferredCountries[] = {
    {"en", "US"}, {"zh", "CN"}, {"es", "ES"}, {"fr", "FR"}, {"pt", "PT"}, {"ar", "SA"},
};

// The rows for en, zh, es, fr, pt and ar are also in kPreferredCountries, which defaultCountryFor
// asks first: a bare en therefore gives US, not the GB listed here.
constexpr Row kDefaultCountries[] = {
    {"sq", "AL"}, {"ar", "SA"}, {"hy", "AM"}, {"az", "AZ"}, {"be", "BY"}, {"bg", "BG"}, {"hr", "HR"},
    {"cs", "CZ"}, {"nl", "NL"}, {"en", "GB"}, {"et", "EE"}, {"fi", "FI"}, {"fr", "FR"}, {"lg", "UG"},
    {"ka", "GE"}, {"de", "DE"}, {"el", "GR"}, {"ht", "HT"}, {"he", "IL"}, {"hi", "IN"}, {"hu", "HU"},
    {"is", "IS"}, {"id", "ID"}, {"ga", "IE"}, {"it", "IT"}, {"ja", "JP"}, {"kk", "KZ"}, {"ky", "KG"},
    {"ko", "KR"}, {"lo", "LA"}, {"lv", "LV"}, {"lt", "LT"}, {"mk", "MK"}, {"mg", "MG"}, {"ms", "MY"},
    {"mt", "MT"}, {"mi", "NZ"}, {"zh", "CN"}, {"mn", "MN"}, {"ne", "NP"}, {"no", "NO"}, {"fa", "IR"},
    {"pl", "PL"}, {"pt", "PT"}, {"ro", "RO"}, {"ru", "RU"}, {"sm", "WS"}, {"sr", "RS"}, {"si", "LK"},
    {"sk", "SK"}, {"sl", "SI"}, {"so", "SO"}, {"st", "LS"}, {"es", "ES"}, {"sw", "TZ"}, {"sv", "SE"},
    {"tg", "TJ"}, {"th", "TH"}, {"tr", "TR"}, {"tk", "TM"}, {"uk", "UA"}, {"uz", "UZ"}, {"vi", "VN"},
    {"af", "ZA"}, {"am", "ET"}, {"ay", "BO"}, {"bm", "ML"}, {"bn", "BD"}, {"bs", "BA"}, {"ny", "MW"},
    {"da", "DK"}, {"dv", "MV"}, {"ee", "GH"}, {"km", "KH"}, {"my", "MM"}, {"ak", "GH"},
};
// Stops the build when a row is added or dropped without changing the count.
static_assert(std::size(kDefaultCountries) == 76);

// Codes that course keys keep as they are.
constexpr const char* kKeptCodes[] = {
    "zh-Hans", "zh-Hant", "en-US", "en-GB", "pt-PT", "pt-BR", "es-ES",
    "es-MX",   "fr-FR",   "fr-CA", "sr-Latn", "sr-Cyrl", "nb", "nn",
};
static_assert(std::size(kKeptCodes) == 14);

// Bare codes that course keys complete with a region or script.
constexpr Row kRegionalDefaults[] = {
    {"en", "en-US"}, {"es", "es-ES"}, {"pt", "pt-PT"}, {"fr", "fr-FR"},
    {"sr", "sr-Cyrl"}, {"zh", "zh-Hans"}, {"no", "nb"},
};

// Languages that course keys name by their bare code.
constexpr const char* kBaseOnly[] = {
    "de", "it", "da", "sv", "ca", "fi", "br", "nl", "is", "gl", "ga", "lb", "cy", "eu", "eo", "la",
    "mt", "gd", "mk", "bg", "hu", "el", "sq", "ro", "fy", "lv", "lt", "et", "hr", "pl", "sk", "sl",
    "cs", "ru", "uk", "be", "he", "ar", "uz", "fa", "tr", "vi", "hy", "az", "ka", "kk", "ky", "tg",
    "tt", "tk", "ku", "mn", "ja", "ko", "th", "ml", "id", "fil", "ms", "jv", "lo", "mi", "ne", "or",
    "ps", "sa", "sm", "sd", "si", "su", "ug", "km", "hi", "bn", "ta", "pa", "gu", "kn", "mr", "te",
    "ur", "af", "lg", "ha", "rw", "ln", "mg", "om", "sn", "so", "st", "sw", "ti", "ts", "xn", "yo",
    "zu", "am", "bm", "ny", "ig", "ee", "ak", "gn", "ht", "qu", "yi", "as", "ay", "co", "dv",
};
static_assert(std::size(kBaseOnly) == 111);

// Holds the same 24 codes as isScriptBasedLanguageCode in language_rules.cpp; change both
// together, or the two checks will disagree about a language.
constexpr const char* kScriptBased[] = {
    "zh", "ja", "ko", "th", "ar", "he", "hi", "bn", "ta", "te", "kn", "ml",
    "gu", "mr", "pa", "ur", "my", "km", "lo", "si", "ka", "am", "ne", "hy",
};

template <std::size_t N>
QHash<QString, QString> toHash(const Row (&rows)[N]) {
    QHash<QString, QString> h;
    for (const auto& r : rows) {
        // The first row of a repeated key wins; a plain insert would let the last one replace it.
        if (!h.contains(QLatin1String(r.key))) h.insert(QString::fromLatin1(r.key), QString::fromLatin1(r.value));
    }
    return h;
}

template <std::size_t N>
QSet<QString> toSet(const char* const (&codes)[N]) {
    QSet<QString> s;
    for (const char* c : codes) s.insert(QString::fromLatin1(c));
    return s;
}

// Returns a reference to one static hash, built on the first call. defaultCountryFor calls this
// once for constFind and again for cend, and those iterators can be compared because both come
// from the same object.
const QHash<QString, QString>& preferredCountries() {
    static const auto h = toHash(kPreferredCountries);
    return h;
}
const QHash<QString, QString>& defaultCountries() {
    static const auto h = toHash(kDefaultCountries);
    return h;
}
const QHash<QString, QString>& regionalDefaults() {
    static const auto h = toHash(kRegionalDefaults);
    return h;
}
const QSet<QString>& keptCodes() {
    static const auto s = toSet(kKeptCodes);
    return s;
}
const QSet<QString>& baseOnly() {
    static const auto s = toSet(kBaseOnly);
    return s;
}
const QSet<QString>& scriptBased() {
    static const auto s = toSet(kScriptBased);
    return s;
}

// One side of a pair text as fromString reads it.
LocaleCode lenientLocale(const QString& part) {
    const QStringList subtags = part.split(QLatin1Char('-'));
    // A bare code gets its default country, so en becomes en with US. With a dash present no
    // default is added, even where the country is empty.
    if (subtags.size() == 1) return LocaleCode(part, LanguagePair::defaultCountryFor(part));
    const QString& country = subtags.at(1);
    return LocaleCode(subtags.at(0), isNullSubtag(country) ? QString() : country);
}

}  // namespace

InvalidLanguagePairError::InvalidLanguagePairError(const QString& text)
    : AppError(QStringLiteral("Invalid language pair string: ") + text) {}

LanguagePair LanguagePair::defaultPair() {
    return {LocaleCode(QStringLiteral("en"), QStringLiteral("US")), LocaleCode(QStringLiteral("es"), QStringLiteral("ES"))};
}

// Matches the code exactly as written: EN is in neither table and gives an empty string, as does a
// code without a row.
QString LanguagePair::defaultCountryFor(const QString& languageCode) {
    if (auto it = preferredCountries().constFind(languageCode); it != preferredCountries().cend()) return *it;
    if (auto it = defaultCountries().constFind(languageCode); it != defaultCountries().cend()) return *it;
    return {};
}

LanguagePair LanguagePair::fromString(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('_'));
    // Neither side is trimmed or checked for being empty, so _es passes here although
    // tryFromCanonicalString refuses it.
    if (parts.size() != 2) throw InvalidLanguagePairError(text);
    return {lenientLocale(parts.at(0)), lenientLocale(parts.at(1))};
}

// Tells script from country by length when there are two subtags: four characters make the second
// a script, as in zh-Hans, and another length makes it a country, as in en-US. A bare code stays
// without a country, unlike in fromString.
LocaleCode LanguagePair::localeFromCode(const QString& code) {
    const QStringList subtags = code.split(QLatin1Char('-'));
    if (subtags.size() == 1) return LocaleCode(code);
    if (subtags.size() == 2) {
        const QString& second = subtags.at(1);
        if (second.size() == 4) return LocaleCode::fromSubtags(subtags.at(0), second, {});
        return LocaleCode(subtags.at(0), isNullSubtag(second) ? QString() : second);
    }
    // Three subtags are taken in the order language, script, country, as in sr-Latn-RS; a fourth
    // and later ones are dropped.
    return LocaleCode::fromSubtags(subtags.at(0), subtags.at(1), subtags.at(2));
}

std::optional<LanguagePair> LanguagePair::tryFromCanonicalString(const QString& text) {
    QStringList parts = text.trimmed().split(QLatin1Char('_'));
    // Trimming comes before the emptiness test, so a side made of blanks fails like an empty one.
    // Bad input gives nullopt here, and fromCanonicalString turns that into the exception.
    for (auto& p : parts) p = trimmedCopy(p);
    if (parts.size() != 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty()) return std::nullopt;
    return LanguagePair{localeFromCode(parts.at(0)), localeFromCode(parts.at(1))};
}

LanguagePair LanguagePair::fromCanonicalString(const QString& text) {
    auto pair = tryFromCanonicalString(text);
    if (!pair) throw InvalidLanguagePairError(text);
    return *pair;
}

LanguagePair LanguagePair::fromLanguageCodes(const QString& originCode, const QString& translationCode) {
    return {localeFromCode(originCode), localeFromCode(translationCode)};
}

QString LanguagePair::toString() const {
    return QStringLiteral("LanguagePair(translationLanguage: ") + translationLanguage.toString() +
           QStringLiteral(", originLanguage: ") + originLanguage.toString() + QStringLiteral(")");
}

namespace LocaleX {

// Writes the subtags in the order localeFromCode reads them, so that sr-Latn-RS splits back into
// the same three parts.
QString fullLanguageCode(const LocaleCode& locale) {
    QString out = locale.languageCode;
    if (locale.hasScript()) out += QLatin1Char('-') + locale.scriptCode;
    if (locale.hasCountry()) out += QLatin1Char('-') + locale.countryCode;
    return out;
}

bool isScriptBased(const LocaleCode& locale) { return scriptBased().contains(locale.languageCode.toLower()); }

}  // namespace LocaleX

namespace LanguagePairX {

QString stringValue(const LanguagePair& pair) {
    return LocaleX::fullLanguageCode(pair.originLanguage) + QLatin1Char('_') +
           LocaleX::fullLanguageCode(pair.translationLanguage);
}

// Looks up the language code alone, so en-US and en-GB get the same name.
QString formatDisplayText(const LanguagePair& pair, const std::function<QString(const QString&)>& translate) {
    const QString prefix = QStringLiteral("languages_pages.languageNames.");
    return translate(prefix + pair.originLanguage.languageCode) + QStringLiteral(" → ") +
           translate(prefix + pair.translationLanguage.languageCode);
}

bool isLegacyFormat(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('_'));
    return parts.size() == 2 && !parts.at(0).contains(QLatin1Char('-')) && !parts.at(1).contains(QLatin1Char('-'));
}

}  // namespace LanguagePairX

// Codes are matched case-sensitively, and applying the function twice changes nothing more,
// because each regional default is itself a kept code. Thus en-AU becomes en-US, de-AT becomes de,
// and my, which is in none of the three tables used here, is returned unchanged.
QString LegacyLanguagePairNormalizer::normalizeCode(const QString& code) {
    // The kept codes must be tested first: en-GB would otherwise be cut to en and become en-US.
    if (keptCodes().contains(code)) return code;
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    const QString base = dash < 0 ? code : code.left(dash);
    if (auto it = regionalDefaults().constFind(base); it != regionalDefaults().cend()) return *it;
    if (baseOnly().contains(base)) return base;
    return code;
}

QString LegacyLanguagePairNormalizer::normalize(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('_'));
    // A key without exactly one underscore is returned untouched rather than refused, so callers
    // that need a valid key must check its form themselves. With one underscore, en_de-AT becomes
    // en-US_de.
    if (parts.size() != 2) return key;
    return normalizeCode(parts.at(0)) + QLatin1Char('_') + normalizeCode(parts.at(1));
}

}  // namespace tavirol
