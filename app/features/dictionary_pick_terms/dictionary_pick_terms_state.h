#pragma once
// The pick-terms flow's values: a suggested word, the parameters that open a flow (and key
// its view model), and the flow's state with the values derived from it.
#include "shared/models/dictionary_term.h"
#include "shared/models/explore_collection_word.h"
#include "shared/models/learning_course.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// The most words one submit takes.
inline constexpr int kPickTermsBatchLimit = 100;

struct DictionaryPickTermsSuggestion {
    QString key;  // the key of its dictionary term
    std::shared_ptr<const DictionaryTerm> term;
    bool isPicked = false;
    std::optional<ExploreCollectionWordViewData> collectionItem;

    static DictionaryPickTermsSuggestion fromCollectionItem(const ExploreCollectionWordViewData& item,
                                                            DictionaryTerm term);
    // The term's text under the language data code, "" when none.
    QString getText(const QString& languageCode) const;
    QString prefix() const { return collectionItem ? collectionItem->prefix.trimmed() : QString(); }
    QString latinTranscription() const {
        return collectionItem ? collectionItem->transliteration.trimmed() : QString();
    }
};
// Suggestions are immutable and compared by identity.
using PickSuggestion = std::shared_ptr<const DictionaryPickTermsSuggestion>;

struct DictionaryPickTermsParams {
    int targetCount = 15;
    std::optional<QString> targetCollectionId;
    bool isOnboarding = false;
    std::vector<QString> collectionLevels;
    std::optional<QString> learningLanguageCode;
    std::optional<QString> translationLanguageCode;
    std::vector<PickSuggestion> initialSuggestions;  // by identity

    bool operator==(const DictionaryPickTermsParams&) const = default;
    auto operator<=>(const DictionaryPickTermsParams& o) const {
        return std::tie(targetCount, targetCollectionId, isOnboarding, collectionLevels, learningLanguageCode,
                        translationLanguageCode, initialSuggestions) <=>
               std::tie(o.targetCount, o.targetCollectionId, o.isOnboarding, o.collectionLevels,
                        o.learningLanguageCode, o.translationLanguageCode, o.initialSuggestions);
    }
};

struct DictionaryPickTermsViewModelState {
    std::vector<PickSuggestion> suggestions;  // display order
    int targetCount = 0;
    std::optional<QString> targetCollectionId;
    bool allSuggestionsShown = false;
    bool isOnboarding = false;
    std::vector<QString> collectionLevels;
    std::optional<QString> learningLanguageCode;
    std::optional<QString> translationLanguageCode;

    static DictionaryPickTermsViewModelState fromParams(const DictionaryPickTermsParams& params);

    std::vector<PickSuggestion> pickedSuggestions() const;
    int pickedCount() const;
    std::vector<std::shared_ptr<const DictionaryTerm>> pickedTerms() const;
    std::vector<ExploreCollectionWordViewData> pickedCollectionItems() const;
    // min(target, 100) in onboarding; otherwise 1 (0 for a target of 0 or less).
    int requiredPickCount() const;
    bool isCompleted() const { return pickedCount() >= requiredPickCount(); }
    bool isLimitReached() const { return pickedCount() >= kPickTermsBatchLimit; }
    bool isBatchLimitReached() const { return isLimitReached(); }
    // The course of both language codes, else none.
    std::optional<LearningCourse> learningCourse() const;
    // Onboarding search that ended with fewer suggestions than the target count.
    bool shouldSkipOnboardingTermsPicker() const;

    bool operator==(const DictionaryPickTermsViewModelState&) const = default;
};

}  // namespace tavirol
