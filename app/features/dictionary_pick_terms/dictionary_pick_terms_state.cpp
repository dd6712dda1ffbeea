/*
 * Holds the grid's suggestions and derives everything about the picks from them. A suggestion's
 * own isPicked flag is the single record of a pick, so counts, terms and items are computed on
 * each call and cannot drift from the list.
 */
#include "dictionary_pick_terms_state.h"

#include <algorithm>

namespace tavirol {

DictionaryPickTermsSuggestion DictionaryPickTermsSuggestion::fromCollectionItem(const ExploreCollectionWordViewData& item,
                                                                                DictionaryTerm term) {
    DictionaryPickTermsSuggestion s;
    // The key must be read before the next line moves the term away.
    s.key = term.key();
    s.term = std::make_shared<const DictionaryTerm>(std::move(term));
    s.collectionItem = item;
    return s;
}

// A suggestion without a term, or a term without this language, gives an empty string.
QString DictionaryPickTermsSuggestion::getText(const QString& languageCode) const {
    return term ? term->getTranslation(languageCode).value_or(QString()) : QString();
}

DictionaryPickTermsViewModelState DictionaryPickTermsViewModelState::fromParams(const DictionaryPickTermsParams& p) {
    DictionaryPickTermsViewModelState s;
    s.suggestions = p.initialSuggestions;
    s.targetCount = p.targetCount;
    s.targetCollectionId = p.targetCollectionId;
    s.isOnboarding = p.isOnboarding;
    s.collectionLevels = p.collectionLevels;
    s.learningLanguageCode = p.learningLanguageCode;
    s.translationLanguageCode = p.translationLanguageCode;
    return s;
}

std::vector<PickSuggestion> DictionaryPickTermsViewModelState::pickedSuggestions() const {
    std::vector<PickSuggestion> out;
    std::copy_if(suggestions.begin(), suggestions.end(), std::back_inserter(out),
                 [](const PickSuggestion& s) { return s->isPicked; });
    return out;
}

int DictionaryPickTermsViewModelState::pickedCount() const {
    return static_cast<int>(
        std::count_if(suggestions.begin(), suggestions.end(), [](const PickSuggestion& s) { return s->isPicked; }));
}

std::vector<std::shared_ptr<const DictionaryTerm>> DictionaryPickTermsViewModelState::pickedTerms() const {
    std::vector<std::shared_ptr<const DictionaryTerm>> out;
    for (const auto& s : suggestions)
        if (s->isPicked) out.push_back(s->term);
    return out;
}

// Can be shorter than pickedTerms(), because a picked suggestion without a backend item is left
// out; the two lists must not be matched by index.
std::vector<ExploreCollectionWordViewData> DictionaryPickTermsViewModelState::pickedCollectionItems() const {
    std::vector<ExploreCollectionWordViewData> out;
    for (const auto& s : suggestions)
        if (s->isPicked && s->collectionItem) out.push_back(*s->collectionItem);
    return out;
}

// Onboarding asks for the full target, capped at the batch limit because more could not be picked.
// Elsewhere one pick is enough, whatever the target: 15 gives 1. A target of zero or below is
// returned as it is, so no pick is demanded.
int DictionaryPickTermsViewModelState::requiredPickCount() const {
    const int n = std::min(targetCount, kPickTermsBatchLimit);
    if (isOnboarding) return n;
    return n > 0 ? 1 : n;
}

std::optional<LearningCourse> DictionaryPickTermsViewModelState::learningCourse() const {
    if (!learningLanguageCode || !translationLanguageCode) return std::nullopt;
    return LearningCourse::fromCodes(*learningLanguageCode, *translationLanguageCode);
}

// True only once the search has ended short of the target: 9 suggestions for a target of 15 can
// never satisfy it. While more may come, the same 9 give false.
bool DictionaryPickTermsViewModelState::shouldSkipOnboardingTermsPicker() const {
    return isOnboarding && !targetCollectionId && allSuggestionsShown &&
           static_cast<int>(suggestions.size()) < targetCount;
}

}  // namespace tavirol
