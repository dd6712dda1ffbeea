#pragma once
// What a term grid shows, made by one of six factories from a text, a dictionary record or
// a saved term, and the rules around it: the translations of an alternative card, the key
// of a card, the language codes of related words and whether they can be opened.
#include "features/term_view/term_heading.h"
#include "shared/models/language_pair.h"
#include "shared/models/locale_code.h"
#include "shared/models/term_information.h"
#include "shared/models/term_repetition.h"
#include "shared/models/word_isar.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavirol {

struct TermViewGridData {
    QString text;
    QString translation;
    QStringList translationAlternatives;
    std::optional<LocaleCode> locale;
    QString prefix;
    TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown;
    std::optional<QString> lexicalCategoryLabel;
    QString transcription;  // as stored for display
    std::optional<QString> definition;
    std::optional<QString> example;
    QStringList synonyms, antonyms, collocations;
    std::vector<TermRepetition> answers;
    bool isLoading = false;
    std::optional<QString> picture;
    std::optional<QString> pictureLabel;
    std::optional<TermInformation> termInformation;
    std::optional<WordIsar> term;
    TermViewHeadingMode headingMode = TermViewHeadingMode::term;
    bool soundsLike = false;

    // ---- the six factories ----
    static TermViewGridData fromText(bool isLoading, std::optional<LocaleCode> locale, const QString& text,
                                     const QString& translation = {},
                                     TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown);
    static TermViewGridData fromTermInformation(const TermInformation& information, bool isLoading = false);
    // `information`: the term's linked record, when it has one.
    static TermViewGridData fromTerm(const WordIsar& term, const std::optional<TermInformation>& information,
                                     bool isLoading);
    static TermViewGridData asAlternativeTermInformation(const TermInformation& information, bool isLoading);
    static TermViewGridData asAlternativeForTranslationTermInformation(const TermInformation& information,
                                                                       bool isLoading);
    static TermViewGridData fromTermInformationWithOverrides(const TermInformation& information,
                                                             TermViewHeadingMode mode, const QString& text,
                                                             const QString& translation,
                                                             const QStringList& translationAlternatives,
                                                             std::optional<QString> prefix = std::nullopt,
                                                             std::optional<QString> pictureLabel = std::nullopt);

    // The example after the display normaliser; empty counts as none.
    QString normalizedExample() const;
    // The languages of related words: the record's, else the term's pair, else the locale.
    std::optional<QString> relatedSourceLanguageCode() const;
    std::optional<QString> relatedTranslationLanguageCode() const;
    // The record's trimmed text when it equals the grid's text ignoring case, else the text.
    QString soundsLikeText() const;
};

namespace TermViewGrids {

struct ResolvedTranslations {
    std::optional<QString> main;
    QStringList further;
};
// The main translation of an alternative card and the further ones.
ResolvedTranslations resolveTermTranslations(const TermInformation& information);

// "sense-<result>-<sense>" when both ids are known, else "term-<id>".
QString cardKey(const TermInformation& information);
inline constexpr double kCollapsedCardHeight = 130;

// Related words open only in the language being learned: the code's part before the first
// "-" or "_", lower-cased, against the locale's language (deprecated codes read as current).
bool canOpenRelatedWordIn(const std::optional<QString>& sourceLanguageCode, const std::optional<LocaleCode>& locale);

}  // namespace TermViewGrids

}  // namespace tavirol
