#pragma once
// The paging search behind the pick-terms grid: pages of 15 senses from the dictionary's
// sense search, without excluded senses and without any sense or key already seen.
#include "dictionary_pick_terms_state.h"

#include <QCoroTask>
#include <QSet>
#include <vector>

namespace tavirol {

class DictionaryPickTermsSearchSession {
public:
    static constexpr int kPageSize = 15;

    // Only ids above 0 are excluded.
    DictionaryPickTermsSearchSession(std::vector<QString> collectionLevels, LearningCourse course,
                                     const std::vector<std::int64_t>& excludeSenseIds, int targetCount);

    // Records the suggestions' keys and positive sense ids as seen.
    void seed(const std::vector<PickSuggestion>& suggestions);
    // New suggestions; empty only when the search has no more.
    QCoro::Task<std::vector<PickSuggestion>> loadNextNonEmptyPage();
    // The initial list followed by new suggestions until the target count or the end.
    QCoro::Task<std::vector<PickSuggestion>> preloadUntilReady(std::vector<PickSuggestion> initial);
    // New suggestions the backend chose for the interests (one request; paging untouched).
    QCoro::Task<std::vector<PickSuggestion>> loadOnboardingPicks(std::vector<QString> interests);

    bool hasMorePages() const { return hasMorePages_; }
    std::int64_t lastPage() const { return lastPage_; }

private:
    LanguagePair pair() const;
    std::vector<std::int64_t> excludedList() const;

    std::vector<QString> collectionLevels_;
    LearningCourse course_;
    int targetCount_;
    QSet<std::int64_t> excluded_;
    QSet<std::int64_t> seenSenseIds_;
    QSet<QString> seenKeys_;
    std::int64_t lastPage_ = 0;
    bool hasMorePages_ = true;
};

}  // namespace tavirol
