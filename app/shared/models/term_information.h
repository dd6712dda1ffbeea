#pragma once
// TermInformation: one term's dictionary details for one language pair (part of speech,
// transcriptions, definition, example, related words, the dictionary picture, the user's
// own picture, translations fetched on demand), stored in the collection "TermInformation".
// A term links to at most one record. Records made by a dictionary lookup also carry the
// lookup's result and sense ids and an override suggestion, which are never stored.
#include "base/time/instant.h"
#include "services/isar/isar.h"
#include "shared/models/record_id.h"
#include "shared/models/term_proficiency.h"
#include "shared/utils/compact_optional.h"
#include "shared/utils/term_lexical_category.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

class UiTranslator;

namespace TermLexicalCategories {
// The translation of "models.lexicalCategory.<name>" when there is one, else displayName;
// empty for unknown.
QString localizedName(TermLexicalCategory c, const UiTranslator& translator);
QString localizedName(TermLexicalCategory c);  // through the application's translator
}  // namespace TermLexicalCategories

// One transcription of a term: its system ("simple_ipa", "pinyin", ...) and its text; both
// trimmed when made with make().
struct TermTranscription {
    QString type;
    QString value;

    static TermTranscription make(const QString& type, const QString& value) {
        return {type.trimmed(), value.trimmed()};
    }
    QString trimmedValue() const { return value.trimmed(); }
    QString normalizedType() const { return type.trimmed().toLower(); }
    bool hasValue() const { return !value.trimmed().isEmpty(); }
    // "IPA", "Broad", "Pinyin", ...; other types as their lower-case words; none when empty.
    std::optional<QString> displayLabel() const;
    // "TermTranscription(type: <type>, value: <value>)"
    QString toString() const;

    bool operator==(const TermTranscription&) const = default;
};
void to_json(isar::Json& j, const TermTranscription& t);
void from_json(const isar::Json& j, TermTranscription& t);

// The key of additionalInformations that holds when the dictionary context was last checked.
inline const QString kDictionaryContextCheckedAtKey = QStringLiteral("dictionaryContextCheckedAt");

// What create() takes besides the four texts; each defaults as a new record does.
struct TermInformationDetails {
    TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown;
    TermProficiency proficiency = TermProficiency::unknown;
    std::optional<QString> transcription;
    std::vector<TermTranscription> transcriptionEntries;
    QString definition;
    QString example;
    std::optional<QString> prefix;
    std::vector<QString> synonyms;
    std::vector<QString> antonyms;
    std::vector<QString> collocations;
    std::optional<QString> englishEquivalent;
    std::optional<std::int64_t> publicImageAssetId;
    std::optional<QString> publicImageFullUrl;
    std::optional<QString> publicImageThumbUrl;
    std::optional<QString> definitionTranslation;
    std::optional<QString> exampleTranslation;
    std::vector<QString> additionalInformations;
    std::vector<QString> translationAlternatives;
    std::optional<QString> termOverrideSuggestion;
    std::optional<std::int64_t> dictionaryResultId;
    std::optional<std::int64_t> dictionarySenseId;
    std::optional<std::int64_t> dictionaryExampleId;
};

// Tens of thousands of these are held at once and most optional details are absent or empty,
// so those members are CompactOptional / CompactVector (one pointer each); the lists that
// are usually filled (synonyms, translation alternatives) stay plain vectors.
struct TermInformation {
    std::int64_t id = kUnsavedRecordId;
    QString text;                                    // "text"
    QString language;                                // "language"
    QString translation;                             // "translation"
    QString translationLanguage;                     // "translationLanguage"
    TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown;  // "lexicalCategory"
    TermProficiency proficiency = TermProficiency::unknown;              // "proficiency"
    CompactOptional<QString> transcription;          // "transcription"
    CompactVector<TermTranscription> transcriptions;  // "transcriptions"
    QString definition;                              // "definition"
    QString example;                                 // "example"
    CompactOptional<QString> prefix;                 // "prefix"
    std::vector<QString> synonyms;                   // "synonyms"
    CompactVector<QString> antonyms;                 // "antonyms"
    CompactVector<QString> collocations;             // "collocations"
    CompactOptional<QString> englishEquivalent;      // "englishEquivalent"
    CompactOptional<std::int64_t> publicImageAssetId;  // "publicImageAssetId"
    CompactOptional<QString> publicImageFullUrl;     // "publicImageFullUrl"
    CompactOptional<QString> publicImageThumbUrl;    // "publicImageThumbUrl"
    CompactOptional<QString> ownPictureId;           // "ownPictureId"
    CompactOptional<QString> ownPictureFullUrl;      // "ownPictureFullUrl"
    CompactOptional<QString> ownPictureThumbUrl;     // "ownPictureThumbUrl"
    CompactOptional<QString> ownPictureFile;         // "ownPictureFile": a bare file name
    CompactOptional<Instant> ownPictureChangedAt;    // "ownPictureChangedAt"
    CompactOptional<QString> definitionTranslation;  // "definitionTranslation"
    CompactOptional<QString> exampleTranslation;     // "exampleTranslation"
    CompactVector<QString> additionalInformations;   // "additionalInformations": key, value, key, ...
    Instant createdAt;                               // "createdAt"
    std::vector<QString> translationAlternatives;    // "translationAlternatives"
    // Filled by lookups only; never stored.
    CompactOptional<QString> termOverrideSuggestion;
    CompactOptional<std::int64_t> dictionaryResultId;
    CompactOptional<std::int64_t> dictionarySenseId;
    CompactOptional<std::int64_t> dictionaryExampleId;  // "dictionaryExampleId" (stored)

    using Details = TermInformationDetails;

    // A new, unsaved record: text, translation, definition and example trimmed, the optional
    // texts trimmed when given, the language codes kept as given, the transcription entries
    // copied, createdAt the clock's present time, no own picture.
    static TermInformation create(const QString& language, const QString& text, const QString& translation,
                                  const QString& translationLanguage, Details details = {});
    // A new, unsaved record with this one's fields (a new createdAt, no id), the own
    // picture included.
    TermInformation copy() const;

    // ---- Pictures -------------------------------------------------------------------------
    std::optional<QString> dictionaryThumbnailImageUrl() const;
    std::optional<QString> dictionaryLargeImageUrl() const;
    // The own picture's waiting file path (in the pictures folder) or address; a file whose
    // folder is not known yet gives none, so the dictionary picture shows.
    std::optional<QString> ownThumbnailImageUrl() const;
    std::optional<QString> ownLargeImageUrl() const;
    std::optional<QString> preferredThumbnailImageUrl() const;
    std::optional<QString> preferredLargeImageUrl() const;
    bool hasOwnPicture() const;

    // ---- Transcriptions, part of speech, translations -------------------------------------
    // The transcriptions to show, formatted for the language; English shows one IPA entry
    // (British first for en-GB).
    std::vector<QString> displayTranscriptionValues() const;
    // Those values joined with " • "; none when there are none.
    std::optional<QString> displayTranscription() const;
    bool hasTranscriptionData() const;
    std::optional<QString> displayLexicalCategory() const;
    std::optional<QString> displayLexicalCategory(const UiTranslator& translator) const;
    // The translation and the alternatives, trimmed, without empty texts or repeats in
    // another letter case.
    std::vector<QString> allTranslations() const;
    bool hasUsableTranslation() const { return !allTranslations().empty(); }
    // "sense-<result id>-<sense id>" when both ids are set.
    std::optional<QString> dictionarySenseKey() const;

    // ---- The dictionary-context check time in additionalInformations ---------------------
    std::optional<QString> getAdditionalInformationValue() const;
    void upsertAdditionalInformation(const QString& value);
    void addAdditionalInformation(const QString& value);

    // "TermInformation: id: ..., text: ..., ..."
    QString toString() const;

    static const isar::CollectionSchema<TermInformation>& isarSchema();

    bool operator==(const TermInformation&) const = default;
};

// Tests of how complete a record's dictionary details are.
namespace TermInformationCompleteness {
bool needsEnhancement(const TermInformation& i);
bool isComplete(const TermInformation& i);
bool isDictionaryContextSatisfied(const TermInformation& i);
bool hasDictionaryContextData(const TermInformation& i);
bool hasExampleData(const TermInformation& i);
bool hasRelationsData(const TermInformation& i);
bool isDictionaryContextChecked(const TermInformation& i);
}  // namespace TermInformationCompleteness

// The query conditions of the collection.
namespace TermInformationQuery {
isar::Condition textEqualTo(const QString& value);         // ignoring case (Unicode folding)
isar::Condition translationEqualTo(const QString& value);  // ignoring case
isar::Condition languageEqualTo(const QString& value);     // case-sensitive
isar::Condition translationLanguageEqualTo(const QString& value);
isar::Condition idEqualTo(std::int64_t id);
isar::Condition ownPictureFileEqualTo();  // the empty text
isar::Condition ownPictureFileIsNotNull();
// The "ownPictureFile" values of the matching records alone.
std::vector<std::optional<QString>> ownPictureFileProperty(const isar::Query<TermInformation>& query);
}  // namespace TermInformationQuery

}  // namespace tavirol
