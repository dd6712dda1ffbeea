/*
 * Builds the grid's data from plain text, a dictionary record or a saved term. The factories that
 * take a record start from one common copy of its fields and then override what differs, so the
 * order of assignments decides which source wins. The language and sounds-like helpers work
 * afterwards on the finished data, falling back from the record to the term and, for the source
 * language, to the locale. Malformed language pairs on a term are treated as absent instead of
 * failing.
 */
#include "features/term_view/term_view_grid_data.h"

#include "shared/models/example_text_normalizer.h"

#include <QRegularExpression>

namespace tavirol {

namespace {

QStringList toList(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

// Does not trim, so the caller trims first if spaces should count as empty.
std::optional<QString> nonEmpty(const QString& s) {
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

// The fields every factory takes from a record.
TermViewGridData fromRecord(const TermInformation& i) {
    TermViewGridData g;
    g.text = i.text;
    g.translation = i.translation;
    // An empty language leaves the locale unset, and the source language then has no locale to
    // fall back on.
    if (!i.language.isEmpty()) g.locale = LanguagePair::localeFromCode(i.language);
    g.prefix = i.prefix.value_or(QString());
    g.lexicalCategory = i.lexicalCategory;
    g.lexicalCategoryLabel = i.displayLexicalCategory();
    g.transcription = i.displayTranscription().value_or(QString());
    g.definition = i.definition;
    g.example = i.example;
    g.synonyms = toList(i.synonyms);
    g.antonyms = toList(i.antonyms);
    g.collocations = toList(i.collocations);
    g.picture = i.preferredLargeImageUrl();
    // Keeps the full record beside the copied fields, because the translation sections, the
    // related-word languages and the sounds-like text read it later.
    g.termInformation = i;
    return g;
}

// The term's pair; none for a malformed stored pair text.
std::optional<LanguagePair> pairOf(const WordIsar& term) {
    try {
        return WordIsarX::languagePair(term);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

TermViewGridData TermViewGridData::fromText(bool isLoading, std::optional<LocaleCode> locale, const QString& text,
                                            const QString& translation, TermLexicalCategory lexicalCategory) {
    TermViewGridData g;
    g.isLoading = isLoading;
    g.locale = std::move(locale);
    g.text = text;
    g.translation = translation;
    g.lexicalCategory = lexicalCategory;
    // For an unknown category the label stays unset instead of naming it.
    if (lexicalCategory != TermLexicalCategory::unknown)
        g.lexicalCategoryLabel = TermLexicalCategories::localizedName(lexicalCategory);
    return g;
}

TermViewGridData TermViewGridData::fromTermInformation(const TermInformation& information, bool isLoading) {
    auto g = fromRecord(information);
    // Added here and not in the common copy, since the alternative cards and the overrides supply
    // their own list.
    g.translationAlternatives = toList(information.translationAlternatives);
    g.isLoading = isLoading;
    g.soundsLike = true;
    return g;
}

// The record, when given, fills the fields first; the term then replaces the text, translation and
// example. Definition, synonyms, picture and the like remain the record's, and are empty without
// one.
TermViewGridData TermViewGridData::fromTerm(const WordIsar& term, const std::optional<TermInformation>& information,
                                            bool isLoading) {
    TermViewGridData g = information ? fromRecord(*information) : TermViewGridData{};
    g.text = WordIsarX::displayText(term);
    g.translation = WordIsarX::displayTranslation(term);
    g.example = WordIsarX::displayExample(term);
    // With a malformed pair the locale taken from the record stays, or none if there is no record.
    if (auto pair = pairOf(term)) g.locale = pair->originLanguage;
    if (information) g.translationAlternatives = toList(information->translationAlternatives);
    g.answers = WordIsarX::repetitionsList(term);
    g.term = term;
    g.isLoading = isLoading;
    g.soundsLike = true;
    return g;
}

// Splits the record's translations into a main one and the rest: with "a", "b" and "c" the card
// gets "a" as translation and "b", "c" as alternatives. If nothing resolves, the record's
// untrimmed translation is used.
TermViewGridData TermViewGridData::asAlternativeTermInformation(const TermInformation& information, bool isLoading) {
    auto g = fromRecord(information);
    const auto resolved = TermViewGrids::resolveTermTranslations(information);
    g.translation = resolved.main.value_or(information.translation);
    g.translationAlternatives = resolved.further;
    g.isLoading = isLoading;
    g.headingMode = TermViewHeadingMode::translation;
    return g;
}

TermViewGridData TermViewGridData::asAlternativeForTranslationTermInformation(const TermInformation& information,
                                                                              bool isLoading) {
    // Takes over the resolved translations and changes only the heading mode, so both kinds of
    // alternative card split translations alike.
    auto g = asAlternativeTermInformation(information, isLoading);
    g.headingMode = TermViewHeadingMode::term;
    return g;
}

TermViewGridData TermViewGridData::fromTermInformationWithOverrides(const TermInformation& information,
                                                                    TermViewHeadingMode mode, const QString& text,
                                                                    const QString& translation,
                                                                    const QStringList& translationAlternatives,
                                                                    std::optional<QString> prefix,
                                                                    std::optional<QString> pictureLabel) {
    auto g = fromRecord(information);
    g.text = text;
    g.translation = translation;
    g.translationAlternatives = translationAlternatives;
    g.headingMode = mode;
    // No prefix given keeps the record's; an empty string given removes it.
    if (prefix) g.prefix = *prefix;
    g.pictureLabel = std::move(pictureLabel);
    return g;
}

QString TermViewGridData::normalizedExample() const { return ExampleTextNormalizer::normalizeForDisplay(example); }

// A language of only spaces on the record counts as missing and passes on to the term's pair, then
// to the locale.
std::optional<QString> TermViewGridData::relatedSourceLanguageCode() const {
    if (termInformation && !termInformation->language.trimmed().isEmpty()) return termInformation->language.trimmed();
    if (term)
        if (auto pair = pairOf(*term)) return LocaleX::fullLanguageCode(pair->originLanguage);
    if (locale) return LocaleX::fullLanguageCode(*locale);
    return std::nullopt;
}

// Has no locale as last resort: the locale stands for the term's own language and says nothing
// about the translation's.
std::optional<QString> TermViewGridData::relatedTranslationLanguageCode() const {
    if (termInformation && !termInformation->translationLanguage.trimmed().isEmpty())
        return termInformation->translationLanguage.trimmed();
    if (term)
        if (auto pair = pairOf(*term)) return LocaleX::fullLanguageCode(pair->translationLanguage);
    return std::nullopt;
}

QString TermViewGridData::soundsLikeText() const {
    if (termInformation) {
        const auto recordText = termInformation->text.trimmed();
        // With "Haus" on the record and "haus " in the grid the result is "Haus", so the record's
        // spelling wins. A different text, such as one set by an override, is returned as it is.
        if (!recordText.isEmpty() && recordText.toLower() == text.trimmed().toLower()) return recordText;
    }
    return text;
}

// Prefers the record's full list; the single translation field, trimmed, serves only when that
// list is empty, and main stays unset if it is blank too.
TermViewGrids::ResolvedTranslations TermViewGrids::resolveTermTranslations(const TermInformation& information) {
    const auto all = information.allTranslations();
    if (!all.empty()) {
        ResolvedTranslations r{all.front(), {}};
        if (all.size() > 1) r.further = QStringList(all.begin() + 1, all.end());
        return r;
    }
    return {nonEmpty(information.translation.trimmed()), {}};
}

// A record with id 42 and no sense key gives "term-42".
QString TermViewGrids::cardKey(const TermInformation& information) {
    if (auto key = information.dictionarySenseKey()) return *key;
    return QStringLiteral("term-") + QString::number(information.id);
}

bool TermViewGrids::canOpenRelatedWordIn(const std::optional<QString>& sourceLanguageCode,
                                         const std::optional<LocaleCode>& locale) {
    if (!sourceLanguageCode || !locale) return false;
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    // "pt-BR" and "pt_BR" both give "pt"; a code starting with a separator gives an empty base and
    // is refused below.
    const QString base = sourceLanguageCode->section(separator, 0, 0).toLower();
    if (base.isEmpty()) return false;
    // Both sides pass through the same canonical form and lower-casing, so differences in case or
    // region do not prevent a match.
    return LocaleCode::canonicalLanguage(base).toLower() ==
           LocaleCode::canonicalLanguage(locale->languageCode.toLower()).toLower();
}

}  // namespace tavirol
