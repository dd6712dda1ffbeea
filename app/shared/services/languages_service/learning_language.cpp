/*
 * Builds language entries from backend models or locales, names them and orders or filters lists
 * of them. English names come from a fixed table, looked up by the full code and then by its first
 * part. For other interface languages the translator is asked for the variant, then for the base
 * language, before the given name is used. The tag made from a locale serves both for building
 * entries and for filtering them, so the two agree on its form.
 */
#include "shared/services/languages_service/learning_language.h"

#include "api/client_environment.h"
#include "shared/models/language_pair.h"

#include <QHash>
#include <algorithm>

namespace tavirol {

// Keys must be in the form normalisedCase produces, or the lookup misses them. "en-US" is the one
// regional entry; other regions share the name of their language.
const std::vector<std::pair<const char*, const char*>>& languageDisplayNames() {
    static const std::vector<std::pair<const char*, const char*>> table = {
        {"af", "Afrikaans"}, {"ak", "Akan"}, {"am", "Amharic"}, {"ar", "Arabic"}, {"as", "Assamese"},
        {"ay", "Aymara"}, {"az", "Azerbaijani"}, {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"bm", "Bambara"},
        {"bn", "Bengali"}, {"bs", "Bosnian"}, {"ca", "Catalan"}, {"co", "Corsican"}, {"cs", "Czech"},
        {"cy", "Welsh"}, {"da", "Danish"}, {"de", "German"}, {"dv", "Dhivehi"}, {"ee", "Ewe"},
        {"el", "Greek"}, {"en", "English"}, {"en-US", "American English"}, {"eo", "Esperanto"},
        {"es", "Spanish"}, {"et", "Estonian"}, {"eu", "Basque"}, {"fa", "Persian"}, {"fi", "Finnish"},
        {"fr", "French"}, {"fy", "Western Frisian"}, {"ga", "Irish"}, {"gd", "Scottish Gaelic"},
        {"gl", "Galician"}, {"gn", "Guarani"}, {"gu", "Gujarati"}, {"ha", "Hausa"}, {"he", "Hebrew"},
        {"hi", "Hindi"}, {"hr", "Croatian"}, {"ht", "Haitian Creole"}, {"hu", "Hungarian"}, {"hy", "Armenian"},
        {"id", "Indonesian"}, {"ig", "Igbo"}, {"is", "Icelandic"}, {"it", "Italian"}, {"ja", "Japanese"},
        {"jv", "Javanese"}, {"jw", "Javanese"}, {"ka", "Georgian"}, {"kk", "Kazakh"}, {"km", "Khmer"},
        {"kn", "Kannada"}, {"ko", "Korean"}, {"ku", "Kurdish"}, {"ky", "Kyrgyz"}, {"la", "Latin"},
        {"lb", "Luxembourgish"}, {"lg", "Ganda"}, {"ln", "Lingala"}, {"lo", "Lao"}, {"lt", "Lithuanian"},
        {"lv", "Latvian"}, {"mg", "Malagasy"}, {"mi", "Maori"}, {"mk", "Macedonian"}, {"ml", "Malayalam"},
        {"mn", "Mongolian"}, {"mr", "Marathi"}, {"ms", "Malay"}, {"mt", "Maltese"}, {"my", "Myanmar"},
        {"ne", "Nepali"}, {"nl", "Dutch"}, {"no", "Norwegian"}, {"ny", "Chichewa"}, {"om", "Oromo"},
        {"or", "Oriya"}, {"pa", "Panjabi"}, {"pl", "Polish"}, {"pt", "Portuguese"}, {"ps", "Pushto"},
        {"qu", "Quechua"}, {"ro", "Romanian"}, {"ru", "Russian"}, {"rw", "Kinyarwanda"}, {"sa", "Sanskrit"},
        {"sd", "Sindhi"}, {"si", "Sinhala"}, {"sk", "Slovak"}, {"sl", "Slovenian"}, {"sm", "Samoan"},
        {"sn", "Shona"}, {"so", "Somali"}, {"sq", "Albanian"}, {"sr", "Serbian"}, {"st", "Southern Sotho"},
        {"su", "Sundanese"}, {"sv", "Swedish"}, {"sw", "Swahili"}, {"ta", "Tamil"}, {"te", "Telugu"},
        {"tg", "Tajik"}, {"th", "Thai"}, {"ti", "Tigrinya"}, {"tk", "Turkmen"}, {"tl", "Tagalog"},
        {"ts", "Tsonga"}, {"tt", "Tatar"}, {"tr", "Turkish"}, {"ug", "Uighur"}, {"uk", "Ukrainian"},
        {"ur", "Urdu"}, {"uz", "Uzbek"}, {"vi", "Vietnamese"}, {"xh", "Xhosa"}, {"yi", "Yiddish"},
        {"yo", "Yoruba"}, {"zh", "Chinese"}, {"zu", "Zulu"},
    };
    return table;
}

namespace {

// Built from the table on first use and kept, so later lookups do not scan the pairs.
const QHash<QString, QString>& displayNameIndex() {
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        for (const auto& [code, name] : languageDisplayNames()) h.insert(QString::fromLatin1(code), QString::fromUtf8(name));
        return h;
    }();
    return index;
}

// Catches a country stored as the word "null" in any letter case, which would otherwise end up in
// a code such as "pt-null".
bool isNullText(const QString& s) { return s.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0; }

// "EN-us" -> "en-US", "zh-hant" -> "zh-Hant".
QString normalisedCase(const QString& code) {
    // Splits at hyphens alone. After the first part, length decides: two letters are a region,
    // four a script, and other lengths stay unchanged, as in "es-419".
    QStringList parts = code.split(QLatin1Char('-'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString& p = parts[i];
        if (i == 0) p = p.toLower();
        else if (p.size() == 2) p = p.toUpper();
        else if (p.size() == 4) p = p.left(1).toUpper() + p.mid(1).toLower();
    }
    return parts.join(QLatin1Char('-'));
}

bool isEnglishInterface(const QString& uiLocale) {
    // Takes the part before the first hyphen or underscore, so "en-GB" and "en_GB" both count as
    // English.
    const QString language = uiLocale.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    return LocaleCode::canonicalLanguage(language.toLower()) == QStringLiteral("en");
}

// A translation that is empty or equal to its key counts as missing and comes back empty, which
// lets localizedName try its next choice.
QString usable(const QString& key) {
    const auto translator = uiTranslatorPod.get();
    const QString text = translator->translate(key);
    return (text.isEmpty() || text == key) ? QString() : text;
}

}  // namespace

// An explicit code wins. Otherwise "pt" with country "BR" gives "pt-BR", while an empty country or
// the text "null" leaves "pt".
QString LearningLanguage::fullLanguageCode() const {
    if (!code.isEmpty()) return code;
    if (countryCode && !countryCode->isEmpty() && !isNullText(*countryCode)) return languageCode + QLatin1Char('-') + *countryCode;
    return languageCode;
}

LocaleCode LearningLanguage::locale() const { return LanguagePair::localeFromCode(fullLanguageCode()); }

// "EN-us" is normalised to "en-US" and gives "American English"; "pt-BR" has no row and falls back
// to "pt", "Portuguese"; an unknown "xx-YY" gives "XX".
QString LearningLanguage::displayNameForCode(const QString& code) {
    const QString normalised = normalisedCase(code);
    const auto& index = displayNameIndex();
    if (auto it = index.constFind(normalised); it != index.cend()) return *it;
    const QString first = normalised.section(QLatin1Char('-'), 0, 0);
    if (auto it = index.constFind(first); it != index.cend()) return *it;
    return first.toUpper();
}

// For "zh-Hant-TW" on a non-English interface this tries the variant key ending in "zh_Hant_TW",
// then the base key ending in "zh", then returns displayName. The code goes into the keys in the
// letter case it came in.
QString LearningLanguage::localizedName(const QString& code, const QString& displayName, const QString& uiLocale) {
    if (isEnglishInterface(uiLocale)) return displayName;
    if (code.contains(QLatin1Char('-'))) {
        QString variant = code;
        variant.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (QString t = usable(QStringLiteral("languages_pages.languageVariantNames.") + variant); !t.isEmpty()) return t;
    }
    const QString base = code.section(QLatin1Char('-'), 0, 0);
    if (QString t = usable(QStringLiteral("languages_pages.languageNames.") + base); !t.isEmpty()) return t;
    return displayName;
}

// Call it on an entry that still has its untranslated name: on an English interface, or when no
// translation exists, the present name is returned as it is. The native name does not change.
LearningLanguage LearningLanguage::namedIn(const QString& uiLocale) const {
    LearningLanguage copy = *this;
    copy.name = localizedName(fullLanguageCode(), name, uiLocale);
    return copy;
}

LearningLanguage LearningLanguage::fromPublicLanguage(const PublicLanguageModel& model, const QString& uiLocale) {
    LearningLanguage l;
    l.code = model.code;
    const QStringList parts = model.code.split(QLatin1Char('-'));
    // Splitting yields at least one part even for an empty code, so the first part can be read
    // without a check.
    l.languageCode = parts.at(0);
    // A four-letter second part is a script, not a country. "pt-BR" gives BR, "zh-Hant" gives no
    // country, and "zh-Hant-TW" takes TW from the third part.
    if (parts.size() == 2 && parts.at(1).size() != 4) l.countryCode = parts.at(1).toUpper();
    else if (parts.size() >= 3) l.countryCode = parts.at(2).toUpper();
    // A code with a trailing hyphen, such as "pt-", yields an empty country, which is stored as
    // none.
    if (l.countryCode && l.countryCode->isEmpty()) l.countryCode.reset();
    // The first non-blank of the model's name, its native name and the table name is used, so an
    // entry with a blank name still shows something.
    QString display = model.name.trimmed();
    if (display.isEmpty()) display = model.nativeName.trimmed();
    if (display.isEmpty()) display = displayNameForCode(model.code);
    l.nativeName = model.nativeName.trimmed().isEmpty() ? display : model.nativeName;
    l.name = localizedName(model.code, display, uiLocale);
    l.rtl = model.rtl;
    l.parentCode = model.parentCode;
    l.audioGroups = model.audioGroups;
    return l;
}

// Joins language, script and region in that order and leaves out empty parts. Language and region
// are put in canonical form; the script is taken as given.
QString localeTagOf(const LocaleCode& locale) {
    QString out = LocaleCode::canonicalLanguage(locale.languageCode);
    if (!locale.scriptCode.isEmpty()) out += QLatin1Char('-') + locale.scriptCode;
    const QString region = LocaleCode::canonicalCountry(locale.countryCode);
    if (!region.isEmpty()) out += QLatin1Char('-') + region;
    return out;
}

// Both names come from the English table, with no translation; namedIn can translate the result
// afterwards.
LearningLanguage LearningLanguage::fromLocale(const LocaleCode& locale) {
    LearningLanguage l;
    l.code = localeTagOf(locale);
    l.languageCode = LocaleCode::canonicalLanguage(locale.languageCode);
    const QString region = LocaleCode::canonicalCountry(locale.countryCode);
    if (!region.isEmpty()) l.countryCode = region;
    l.name = l.nativeName = displayNameForCode(l.code);
    return l;
}

namespace LearningLanguageList {

// The position in this list is the sort rank, so reordering it reorders the catalogue.
const std::vector<QString>& priorityCodes() {
    static const std::vector<QString> codes = {
        QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("ja"), QStringLiteral("ko"),
        QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("it"), QStringLiteral("pt"),
        QStringLiteral("tr"), QStringLiteral("zh"), QStringLiteral("ru")};
    return codes;
}

// Compares whole tags exactly: the locale "en-US" removes the entry "en-US" but keeps "en" and
// "en-GB". The remaining entries keep their order.
std::vector<LearningLanguage> filterSomeLocales(const std::vector<LearningLanguage>& list,
                                                const std::vector<LocaleCode>& locales) {
    QStringList codes;
    for (const auto& l : locales) codes << localeTagOf(l);
    std::vector<LearningLanguage> out;
    for (const auto& entry : list)
        if (!codes.contains(entry.fullLanguageCode())) out.push_back(entry);
    return out;
}

void sort(std::vector<LearningLanguage>& list) {
    const auto& codes = priorityCodes();
    // Ranks by language alone, so variants stand together: "es-MX" shares rank 1 with "es" and
    // comes before Japanese at 2. A language outside the list gets 11, the list's size, and
    // follows Russian at 10.
    const auto rank = [&](const LearningLanguage& l) {
        const auto it = std::find(codes.begin(), codes.end(), l.languageCode);
        return it == codes.end() ? codes.size() : static_cast<std::size_t>(it - codes.begin());
    };
    // Entries equal in both rank and name have no fixed order, as std::sort is not stable.
    std::sort(list.begin(), list.end(), [&](const LearningLanguage& a, const LearningLanguage& b) {
        const auto ra = rank(a);
        const auto rb = rank(b);
        if (ra != rb) return ra < rb;
        return a.name < b.name;  // code units, case-sensitive
    });
}

}  // namespace LearningLanguageList

}  // namespace tavirol
