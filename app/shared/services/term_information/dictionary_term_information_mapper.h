#pragma once
// Turning dictionary answers into TermInformation records: choosing the sense that best fits
// what was typed, one record per lexeme-and-sense pair, the other senses as alternatives,
// and the transcription to show. Pure functions; every record made belongs to the caller.
#include "api/dictionaries/dictionaries_models.h"
#include "shared/models/term_information.h"

#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

struct DictionarySenseSelection {
    const DictionaryResult* result = nullptr;  // both point into the answer they were chosen from
    const DictionarySense* sense = nullptr;
};

struct DictionaryTermInformationBundle {
    TermInformation main;
    std::vector<TermInformation> alternatives;  // best first
    bool operator==(const DictionaryTermInformationBundle&) const = default;
};

enum class DictionaryLookupMode { forward, reverse };

namespace TranscriptionSelector {
// The transcription to show: the first non-blank of the priority types ("simple_ipa",
// "simple_ipa_gb", "latin", "cyrillic", "hangul", "pinyin", "katakana", "hiragana"), else
// the first non-blank value in the map's order; trimmed.
std::optional<QString> pickPreferredValue(const TextMap& transcriptions);
// The type's place in the priority list (trimmed, lower-cased), 8 for any other type.
int priorityIndex(const QString& type);
}  // namespace TranscriptionSelector

// The inputs that every lookup-answer function shares.
struct DictionaryMappingContext {
    DictionaryLookupMode mode = DictionaryLookupMode::forward;
    QString query;  // trimmed
    std::optional<QString> expectedTranslation;
    QString languageCode;
    QString translationLanguageCode;
};

namespace DictionaryTermInformationMapper {
// Expected translation at once; else the reverse match, the lemma match, the first sense
// with content. The selection points into `response`.
std::optional<DictionarySenseSelection> selectBestSense(DictionaryLookupMode mode, const QString& query,
                                                        const DictionaryLookupResponse& response,
                                                        const std::optional<QString>& expectedTranslation = {});
// One record and its score (the sense's frequency).
std::pair<TermInformation, double> mapSelection(const DictionaryMappingContext& context,
                                                const DictionarySenseSelection& selection);
// Every sense as a record, without repeats, highest score first (stable).
std::vector<TermInformation> mapAll(const DictionaryMappingContext& context, const DictionaryLookupResponse& response);
DictionaryTermInformationBundle mapBundle(const DictionaryMappingContext& context,
                                          const DictionaryLookupResponse& response,
                                          const DictionarySenseSelection& selection);
// "sense-<result>-<sense>" when both ids are set, else text|translation|definition normalised.
QString identityOf(const TermInformation& record);
// Trimmed, empty items dropped, repeats that differ only in letter case dropped.
std::vector<QString> withoutRepeats(const std::vector<QString>& items);
}  // namespace DictionaryTermInformationMapper

// The rules for one sense's details (the term-information service's).
namespace SenseDetailsMapper {
DictionaryTermInformationBundle mapSenseDetailsToBundle(std::optional<TermLexicalCategory> requestCategory,
                                                        const QString& requestText,
                                                        const QString& requestTranslation,
                                                        const QString& originCode,
                                                        const DictionarySenseDetailsResponse& response,
                                                        const QString& translationCode);
// The example with a positive id and a translation first, then id only, then translation only.
std::optional<DictionarySenseExample> selectBestExample(const std::vector<DictionarySenseExample>& examples);
}  // namespace SenseDetailsMapper

}  // namespace tavirol
