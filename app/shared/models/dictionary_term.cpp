/*
 * Keeps a term's texts per language and builds the term list from English rows. Reads and writes
 * of both maps go through languageDataCode, so codes that share a data code reach the same entry.
 * The locale-facing methods first reduce their argument with canonical, then use the plain getters
 * and setters.
 */
#include "shared/models/dictionary_term.h"

#include "shared/extensions/string_ext.h"
#include "shared/models/locale_code.h"
#include "shared/utils/language_data_code.h"

namespace tavirol {

namespace {

// When two keys share a data code one value survives, and which one depends on QHash's unspecified
// order. Values are copied untrimmed and may be empty, which is why the getters test for empty
// text.
QHash<QString, QString> keyedByDataCode(const QHash<QString, QString>& map) {
    QHash<QString, QString> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) out.insert(languageDataCode(it.key()), it.value());
    return out;
}

QString canonical(const QString& localeLanguageCode) { return LocaleCode::canonicalLanguage(localeLanguageCode); }

// Text of spaces only is trimmed to nothing and so removes the entry.
void setOrRemove(QHash<QString, QString>& map, const QString& languageCode, const std::optional<QString>& text) {
    const QString code = languageDataCode(languageCode);
    const QString value = text ? text->trimmed() : QString();
    if (value.isEmpty())
        map.remove(code);
    else
        map.insert(code, value);
}

}  // namespace

DictionaryTerm::DictionaryTerm(QString key, QString englishText, const QHash<QString, QString>& translations,
                               const QHash<QString, QString>& examplesOfUse)
    : key_(std::move(key)),
      englishText_(englishText.trimmed()),
      translations_(keyedByDataCode(translations)),
      examplesOfUse_(keyedByDataCode(examplesOfUse)) {}

std::optional<QString> DictionaryTerm::getTranslation(const QString& languageCode) const {
    const QString stored = translations_.value(languageDataCode(languageCode));
    // replace edits in place, so it runs on a copy and the stored text keeps its entity.
    if (!stored.isEmpty()) return QString(stored).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // Reached only when no translation is stored; the code must be exactly "en" as passed in.
    if (languageCode == QLatin1String("en") && !englishText_.isEmpty()) return englishText_;
    return std::nullopt;
}

QString DictionaryTerm::getTranslationValue(const QString& localeLanguageCode) const {
    return StringExt::capitalizeString(getTranslation(canonical(localeLanguageCode)).value_or(QString()));
}

std::optional<QString> DictionaryTerm::getExampleOfUse(const QString& languageCode) const {
    const QString stored = examplesOfUse_.value(languageDataCode(languageCode));
    if (stored.isEmpty()) return std::nullopt;
    return stored;
}

QString DictionaryTerm::getExampleOfUseValue(const QString& localeLanguageCode) const {
    return StringExt::capitalizeString(getExampleOfUse(canonical(localeLanguageCode)).value_or(QString()));
}

// There is no English fallback here: a term with only its English text gives false for "en",
// although getTranslation returns that text.
bool DictionaryTerm::hasTranslation(const QString& languageCode) const {
    return !translations_.value(languageDataCode(languageCode)).isEmpty();
}

// "run_fast_verb" yields "verb"; a key without "_" is looked up whole.
TermLexicalCategory DictionaryTerm::lexicalCategory() const {
    const auto at = key_.lastIndexOf(QLatin1Char('_'));
    return TermLexicalCategories::fromString(at < 0 ? key_ : key_.mid(at + 1));
}

void DictionaryTerm::setTranslation(const QString& languageCode, const std::optional<QString>& text) {
    setOrRemove(translations_, languageCode, text);
}

void DictionaryTerm::setExampleOfUse(const QString& languageCode, const std::optional<QString>& text) {
    setOrRemove(examplesOfUse_, languageCode, text);
}

// The first column is not compared with the key, so the caller has to pass the row that belongs to
// this term.
void DictionaryTerm::updateFromCsv(const QStringList& row, const QString& localeLanguageCode) {
    const QString code = canonical(localeLanguageCode);
    setTranslation(code, row.size() > 1 ? row.at(1) : QString());
    setExampleOfUse(code, row.size() > 2 ? row.at(2) : QString());
}

// The hash maps a key to its index in the result; indexes stay valid because entries are never
// removed. Rows with keys a, b, a give two terms: the second a at index 0 and b at index 1.
std::vector<DictionaryTermRef> dictionaryTermsFromEnglishRows(const std::vector<QStringList>& rows) {
    std::vector<DictionaryTermRef> out;
    QHash<QString, std::size_t> at;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.size() < 2) continue;
        auto term = std::make_shared<DictionaryTerm>(DictionaryTerm::fromEn(row.at(0), row.at(1)));
        // Keys are compared as they stand in the row, without trimming.
        if (auto it = at.find(row.at(0)); it != at.end()) {
            out[*it] = std::move(term);
        } else {
            at.insert(row.at(0), out.size());
            out.push_back(std::move(term));
        }
    }
    return out;
}

}  // namespace tavirol
