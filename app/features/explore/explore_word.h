#pragma once
// One dictionary word of Explore outside the deck: the batched details requests of many
// words (fixed steps of 100 so that keys stay stable while a list grows), their provider,
// and the content of a word card built from a word and its details.
#include "base/di/pod_family.h"
#include "shared/components/word_card.h"
#include "shared/models/explore_collection_word.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"
#include "shared/models/user_preference.h"

#include <map>
#include <vector>

namespace tavirol {

struct ExploreWordDetailsRequest {
    std::vector<std::int64_t> senseIds;
    LanguagePair pair;
    bool operator==(const ExploreWordDetailsRequest&) const = default;
    // Orders requests for the provider's table.
    bool operator<(const ExploreWordDetailsRequest& other) const;
};

// One request per step of 100 words from the start; the last, shorter step only when
// `includePartial` is set.
std::vector<ExploreWordDetailsRequest> exploreWordDetailsRequests(const std::vector<ExploreCollectionWordViewData>& words,
                                                                  bool includePartial, const LanguagePair& pair);

// Sense id to details; an empty map on any failure (logged under "explore-word-details").
// Dropped when nobody watches a request.
extern const FuturePodFamily<ExploreWordDetailsRequest, std::map<std::int64_t, TermInformation>> exploreWordDetailsProvider;

// The word card of a word with the user's display choices and its details, if any.
WordCardContent exploreWordCardContent(const ExploreCollectionWordViewData& word, const WordListPreferences& preferences,
                                       const TermInformation* information, const LanguagePair& pair);

}  // namespace tavirol
