#pragma once
// The backend dictionary's ids of a term (sense and lexeme) and of its dictionary details:
// which ids a new term takes, and copying a term's ids into details that lack them. An id
// below 1 counts as none everywhere.
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"

#include <optional>

namespace tavirol {

struct ResolvedDictionaryIds {
    std::optional<std::int64_t> lexemeId;
    std::optional<std::int64_t> senseId;
    bool operator==(const ResolvedDictionaryIds&) const = default;
};

// The id when it is at least 1.
std::optional<std::int64_t> normalizeRemoteSenseId(std::optional<std::int64_t> id);

// Each id independently: the explicit one when valid, else the information's when valid.
ResolvedDictionaryIds resolveRemoteDictionaryIds(const TermInformation& information,
                                                 std::optional<std::int64_t> explicitRemoteSenseId = std::nullopt,
                                                 std::optional<std::int64_t> explicitRemoteLexemeId = std::nullopt);

// Fills the information's missing ids (the given record, else the term's linked one) from
// the term's valid ids; valid ids already there stay. In memory only.
void hydrateTermInformationDictionaryIdsFromWord(WordIsar& term);
void hydrateTermInformationDictionaryIdsFromWord(const WordIsar& term, TermInformation& termInformation);

}  // namespace tavirol
