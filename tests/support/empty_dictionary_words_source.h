/*
 * Stands in for the dictionary where a test needs one but not its content. Each fetch ignores its
 * arguments and ends without awaiting anything, so its task is already finished when the caller
 * gets it.
 */
#pragma once
// A dictionary that answers every request with nothing; tests override what they need.
#include "shared/services/collections/collection_notifier.h"

namespace tavirol::test {

// Left open for derivation: a test overrides the one fetch it cares about and the others stay
// empty.
class EmptyDictionaryWordsSource : public DictionaryWordsSource {
public:
    QCoro::Task<CollectionWordsPageResult> fetchCollectionWordsPage(QString, std::int64_t, LanguagePair, std::int64_t,
                                                                    bool) override {
        co_return CollectionWordsPageResult{};
    }
    QCoro::Task<CollectionWordsPageResult> fetchLexemeSenseSearchPage(std::vector<QString>, std::vector<std::int64_t>,
                                                                      std::int64_t, LanguagePair) override {
        co_return CollectionWordsPageResult{};
    }
    QCoro::Task<CollectionWordsPageResult> fetchOnboardingPicks(std::vector<QString>, std::vector<std::int64_t>,
                                                                std::vector<QString>, LanguagePair) override {
        co_return CollectionWordsPageResult{};
    }
    QCoro::Task<std::map<std::int64_t, TermInformation>> fetchSenseInformationBatch(
        LanguagePair, std::vector<std::int64_t>,
        std::optional<std::map<std::int64_t, ExploreCollectionWordViewData>>) override {
        // An empty map is a normal answer, not an error: asking for three senses gives no entries
        // and throws nothing.
        co_return std::map<std::int64_t, TermInformation>{};
    }
};

}  // namespace tavirol::test
