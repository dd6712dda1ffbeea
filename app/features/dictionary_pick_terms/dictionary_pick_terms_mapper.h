#pragma once
// Which backend items become pick-terms suggestions.
#include "dictionary_pick_terms_state.h"
#include "shared/models/language_pair.h"

#include <QSet>
#include <optional>

namespace tavirol::DictionaryPickTermsMapper {

// Both the text and the translation are non-empty once trimmed and lower-cased.
bool isPickTermsCandidateValid(const ExploreCollectionWordViewData& item);

// A suggestion for a search item, or none: a valid candidate with a positive sense id that
// is not excluded, whose sense id and key were not seen (each recorded as seen when it
// passes its own check).
std::optional<PickSuggestion> mapCollectionItemToSearchSuggestion(const QSet<std::int64_t>& excludedSenseIds,
                                                                 const ExploreCollectionWordViewData& item,
                                                                 const LanguagePair& pair,
                                                                 QSet<std::int64_t>& seenSenseIds,
                                                                 QSet<QString>& seenKeys);

}  // namespace tavirol::DictionaryPickTermsMapper
