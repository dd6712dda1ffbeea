/*
 * Fetches pages of senses and keeps only what the grid has not had yet. The paging search and the
 * onboarding picks go through the same mapper with the same excluded and seen sets, so neither
 * repeats the other's words. The position in the search lives in lastPage_ and hasMorePages_,
 * which only loadNextNonEmptyPage() changes.
 */
#include "dictionary_pick_terms_search_session.h"

#include "dictionary_pick_terms_mapper.h"
#include "shared/services/collections/collection_notifier.h"

#include <algorithm>

namespace tavirol {

DictionaryPickTermsSearchSession::DictionaryPickTermsSearchSession(std::vector<QString> collectionLevels,
                                                                   LearningCourse course,
                                                                   const std::vector<std::int64_t>& excludeSenseIds,
                                                                   int targetCount)
    : collectionLevels_(std::move(collectionLevels)), course_(std::move(course)), targetCount_(targetCount) {
    for (auto id : excludeSenseIds)
        if (id > 0) excluded_.insert(id);
}

void DictionaryPickTermsSearchSession::seed(const std::vector<PickSuggestion>& suggestions) {
    for (const auto& s : suggestions) {
        seenKeys_.insert(s->key);
        // A suggestion without a backend item has no sense id, so it is recognised later by its
        // key alone.
        if (s->collectionItem && s->collectionItem->senseId > 0) seenSenseIds_.insert(s->collectionItem->senseId);
    }
}

LanguagePair DictionaryPickTermsSearchSession::pair() const {
    const auto [learning, translation] = course_.canonicalCodes();
    return LanguagePair{LanguagePair::localeFromCode(learning), LanguagePair::localeFromCode(translation)};
}

std::vector<std::int64_t> DictionaryPickTermsSearchSession::excludedList() const {
    std::vector<std::int64_t> out(excluded_.begin(), excluded_.end());
    // A QSet has no fixed order; sorting makes equal exclusions give equal requests.
    std::sort(out.begin(), out.end());
    return out;
}

// Goes on past pages whose items are all filtered out, so an empty result tells the caller that
// the search has ended. Calls must not overlap: the position moves only after the answer arrives,
// so two at once would ask for the same page.
QCoro::Task<std::vector<PickSuggestion>> DictionaryPickTermsSearchSession::loadNextNonEmptyPage() {
    std::vector<PickSuggestion> result;
    auto source = dictionaryWordsSourcePod.get();
    const LanguagePair languages = pair();
    while (hasMorePages_ && result.empty()) {
        const std::int64_t requested = lastPage_ + 1;
        auto fetch = source->fetchLexemeSenseSearchPage(collectionLevels_, excludedList(), requested, languages);
        const CollectionWordsPageResult page = co_await fetch;
        // The position advances even if the answer reports a lower page: asked for 4 and told 0,
        // it becomes 4 and the next request is 5. Told 6, it jumps ahead and asks for 7.
        lastPage_ = std::max(page.page, requested);
        hasMorePages_ = page.hasNext;
        for (const auto& item : page.items)
            if (auto s = DictionaryPickTermsMapper::mapCollectionItemToSearchSuggestion(excluded_, item, languages,
                                                                                      seenSenseIds_, seenKeys_))
                result.push_back(std::move(*s));
        if (page.items.empty() && !page.hasNext) break;
    }
    co_return result;
}

QCoro::Task<std::vector<PickSuggestion>> DictionaryPickTermsSearchSession::preloadUntilReady(
    std::vector<PickSuggestion> initial) {
    std::vector<PickSuggestion> list = std::move(initial);
    // Pages are added whole, so the list can pass the target: with a target of 15, 6 initial and 8
    // new make 14, and another page of 10 gives 24. The initial list is not recorded as seen here;
    // that takes a call to seed() beforehand.
    while (hasMorePages_ && static_cast<int>(list.size()) < targetCount_) {
        auto next = loadNextNonEmptyPage();
        const auto page = co_await next;
        if (page.empty()) break;
        list.insert(list.end(), page.begin(), page.end());
    }
    co_return list;
}

QCoro::Task<std::vector<PickSuggestion>> DictionaryPickTermsSearchSession::loadOnboardingPicks(
    std::vector<QString> interests) {
    auto source = dictionaryWordsSourcePod.get();
    const LanguagePair languages = course_.languagePair();
    auto fetch = source->fetchOnboardingPicks(collectionLevels_, excludedList(), std::move(interests), languages);
    const CollectionWordsPageResult page = co_await fetch;
    std::vector<PickSuggestion> result;
    for (const auto& item : page.items)
        if (auto s = DictionaryPickTermsMapper::mapCollectionItemToSearchSuggestion(excluded_, item, languages,
                                                                                  seenSenseIds_, seenKeys_))
            result.push_back(std::move(*s));
    co_return result;
}

}  // namespace tavirol
