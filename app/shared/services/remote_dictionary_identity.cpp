/*
 * Chooses between several sources for a term's dictionary ids, passing every candidate through one
 * validity check so that 0 or a negative number never wins over a real id. The hydrate overload
 * for a whole term decides whether anything can be filled, and the other overload does the
 * filling.
 */
#include "shared/services/remote_dictionary_identity.h"

namespace tavirol {

std::optional<std::int64_t> normalizeRemoteSenseId(std::optional<std::int64_t> id) {
    if (id && *id >= 1) return id;
    return std::nullopt;
}

ResolvedDictionaryIds resolveRemoteDictionaryIds(const TermInformation& information,
                                                 std::optional<std::int64_t> explicitRemoteSenseId,
                                                 std::optional<std::int64_t> explicitRemoteLexemeId) {
    ResolvedDictionaryIds out;
    out.senseId = normalizeRemoteSenseId(explicitRemoteSenseId);
    // An explicit 0 with 42 in the information gives 42; if neither is valid the result is none.
    if (!out.senseId) out.senseId = normalizeRemoteSenseId(information.dictionarySenseId);
    out.lexemeId = normalizeRemoteSenseId(explicitRemoteLexemeId);
    if (!out.lexemeId) out.lexemeId = normalizeRemoteSenseId(information.dictionaryResultId);
    return out;
}

void hydrateTermInformationDictionaryIdsFromWord(const WordIsar& term, TermInformation& info) {
    if (!normalizeRemoteSenseId(info.dictionarySenseId)) {
        // An invalid id in the details is replaced when the term has a valid one, and otherwise
        // stays as it was.
        if (const auto sense = normalizeRemoteSenseId(term.remoteSenseId)) info.dictionarySenseId = sense;
    }
    if (!normalizeRemoteSenseId(info.dictionaryResultId)) {
        if (const auto lexeme = normalizeRemoteSenseId(term.remoteLexemeId)) info.dictionaryResultId = lexeme;
    }
}

void hydrateTermInformationDictionaryIdsFromWord(WordIsar& term) {
    if (!term.information) return;
    // Missing here means both absent from the details and available from the term.
    const bool senseMissing = !normalizeRemoteSenseId(term.information->dictionarySenseId) &&
                              normalizeRemoteSenseId(term.remoteSenseId);
    const bool lexemeMissing = !normalizeRemoteSenseId(term.information->dictionaryResultId) &&
                               normalizeRemoteSenseId(term.remoteLexemeId);
    if (!senseMissing && !lexemeMissing) return;  // nothing to fill: keep the shared record
    TermInformation info = *term.information;
    hydrateTermInformationDictionaryIdsFromWord(term, info);
    term.information = std::move(info);
}

}  // namespace tavirol
