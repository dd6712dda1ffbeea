#pragma once
// The records of the backend's dictionary family: lookups (forward, reverse, pair and the
// two-step progressive lookup), sense details, sense pages, translations and respellings.
//
// Answers are read leniently: texts are trimmed and empty when absent, numbers cut to
// integers and 0 when absent, text lists and maps empty when absent or of another kind;
// only a value of the wrong JSON type (a number where a text belongs, say) fails the whole
// answer with JsonReadException. Maps keep the order of the answer.
#include "api/api_json.h"
#include "api/public_api/public_image.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

// An ordered map of texts (transcription type to transcription, feature to value).
using TextMap = std::vector<std::pair<QString, QString>>;

struct DictionarySenseExample {
    std::int64_t id = 0;
    QString text;
    QString translation;
    static DictionarySenseExample fromJson(const Json& j);
    bool operator==(const DictionarySenseExample&) const = default;
};
using DictionarySenseDetailsExample = DictionarySenseExample;

struct DictionarySense {
    std::int64_t id = 0;
    QString text;         // the definition
    QString translation;  // the definition translated
    TextMap transcriptions;
    std::vector<DictionarySenseExample> examples;
    std::vector<QString> lexemeTranslations;
    std::vector<QString> synonyms;
    std::vector<QString> antonyms;
    std::vector<QString> collocations;
    double frequency = 0;
    std::optional<PublicImage> image;
    static DictionarySense fromJson(const Json& j);
    bool operator==(const DictionarySense&) const = default;
};

struct DictionaryResult {
    std::int64_t id = 0;
    QString lemma;
    QString posCode;
    std::vector<DictionarySense> senses;
    QString prefix;
    TextMap formGrammarFeatures;
    TextMap grammarFeatures;
    static DictionaryResult fromJson(const Json& j);
    bool operator==(const DictionaryResult&) const = default;
};

// The service's refusal of a lookup text.
struct DictionaryValidationError {
    QString code;
    QString message;
    std::optional<QString> detectedLanguage;
    std::optional<QString> expectedLanguage;
    bool isWordNotFound() const { return code == QLatin1String("word_not_found"); }
    bool isLanguageMismatch() const { return code == QLatin1String("language_mismatch"); }
    bool operator==(const DictionaryValidationError&) const = default;
};

struct DictionaryLookupContinuation {
    bool required = false;
    std::optional<QString> token;
    bool operator==(const DictionaryLookupContinuation&) const = default;
};

struct DictionaryLookupResponse {
    std::vector<DictionaryResult> results;
    // Only a refusal with both a code and a message counts.
    std::optional<DictionaryValidationError> validationError;
    std::optional<DictionaryLookupContinuation> continuation;
    static DictionaryLookupResponse fromJson(const Json& j);
    bool operator==(const DictionaryLookupResponse&) const = default;
};

struct DictionarySenseDetailsPayload {
    std::int64_t id = 0;
    QString text;
    QString senseTextTranslation;
    TextMap transcriptions;
    std::vector<DictionarySenseDetailsExample> examples;
    std::vector<QString> lexemeTranslations;
    std::vector<QString> synonyms;
    std::vector<QString> antonyms;
    std::vector<QString> collocations;
    std::optional<PublicImage> image;
    static DictionarySenseDetailsPayload fromJson(const Json& j);
    bool operator==(const DictionarySenseDetailsPayload&) const = default;
};

struct DictionarySenseDetailsResponse {
    std::int64_t id = 0;
    QString languageCode;
    QString translationLanguageCode;
    QString lemma;
    QString pos;
    QString prefix;
    QString postfix;
    DictionarySenseDetailsPayload sense;  // read from an empty object when absent
    static DictionarySenseDetailsResponse fromJson(const Json& j);
    bool operator==(const DictionarySenseDetailsResponse&) const = default;
};

struct BackendLexemeSenseDto {
    std::int64_t senseId = 0;  // always positive in a page that was read
    QString text;
    QString lemmaTranslation;
    QString pos;
    TextMap transcriptions;
    QString prefix;
    QString postfix;
    std::optional<PublicImage> image;
    static BackendLexemeSenseDto fromJson(const Json& j);
    bool operator==(const BackendLexemeSenseDto&) const = default;
};

struct LexemeSensesPageResponse {
    std::vector<BackendLexemeSenseDto> items;
    bool hasNext = false;  // only a JSON true
    std::int64_t page = 1;
    std::int64_t pageSize = 20;
    static LexemeSensesPageResponse fromJson(const Json& j);
    bool operator==(const LexemeSensesPageResponse&) const = default;
};

struct DictionaryLexemeSenseSearchRequest {
    QString languageCode;
    QString translationLanguageCode;
    std::int64_t page = 1;
    std::int64_t pageSize = 15;
    std::vector<std::int64_t> excludeSenseIds;
    std::vector<QString> collectionLevels;  // written only when not empty
    Json toJson() const;
};

struct DictionaryOnboardingPicksRequest {
    QString languageCode;
    QString translationLanguageCode;
    std::int64_t limit = 18;
    std::vector<QString> collectionLevels;
    std::vector<QString> interests;
    std::vector<std::int64_t> excludeSenseIds;
    Json toJson() const;
};

struct DictionaryTranslationResponse {
    QString translation;
    static DictionaryTranslationResponse fromJson(const Json& j);
};

// The display texts of a validation error.
struct ValidationErrorMessage {
    QString title;
    QString description;
    bool operator==(const ValidationErrorMessage&) const = default;
};

// Which stored text of a term the service translates.
enum class TermContentType { definition, example };
QString toString(TermContentType t);  // "TermContentType.<name>"

// One word to respell: its text and, when known, its transcription.
struct RespellItem {
    QString text;
    QString transcription;
};

namespace dictionary_json {
// The readers of the family, exposed for the records built on them elsewhere.
QString text(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);
std::int64_t integer(const Json& object, const char* key, std::int64_t whenAbsent = 0);
double real(const Json& object, const char* key);
TextMap textMap(const Json& object, const char* key);
std::vector<QString> textList(const Json& object, const char* key);
std::vector<std::int64_t> integerList(const Json& object, const char* key);
bool isTrue(const Json& object, const char* key);
}  // namespace dictionary_json

}  // namespace tavirol
