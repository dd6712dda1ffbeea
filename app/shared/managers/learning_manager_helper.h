#pragma once
// Lesson planning without state: which terms go into a lesson, in which order, and as
// which cards. Used at every lesson start and by the previews of the next lesson.
#include "base/time/instant.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/learning_session_word_outcome.h"
#include "shared/models/user_preference.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace tavirol {

// The lesson size: 0 for no limit, 25 by default, otherwise 15 … 100.
struct LearningSessionLimits {
    static constexpr std::int64_t kNoLimit = 0;
    static constexpr std::int64_t kDefaultLimit = 25;
    static constexpr std::int64_t kMinLimit = 15;
    static constexpr std::int64_t kMaxLimit = 100;

    static constexpr bool isNoLimit(std::int64_t limit) { return limit == kNoLimit; }
    static constexpr std::int64_t clampLimit(std::int64_t limit) {
        if (limit == kNoLimit) return kNoLimit;
        if (limit < kMinLimit) return kMinLimit;
        if (limit > kMaxLimit) return kMaxLimit;
        return limit;
    }
    static constexpr std::int64_t clampLimitedLimit(std::int64_t limit) {
        return limit == kNoLimit ? kDefaultLimit : clampLimit(limit);
    }
    // 0 for an unlimited lesson, otherwise the clamped preference.
    static std::int64_t limitFor(const FlashcardLearningPreferences& prefs) {
        return prefs.isUnlimitedSession ? kNoLimit : clampLimitedLimit(prefs.sessionWordsLimit);
    }
};

struct LearningStackPlan {
    std::vector<CardRef> cards;          // in showing order, first card first
    std::vector<WordRef> scheduledWords;  // the distinct terms the cards cover

    std::size_t plannedWordsCount() const { return scheduledWords.size(); }
    bool isEmpty() const { return cards.empty(); }
};

class LearningManagerHelper {
public:
    using CardType = RepetitionWordCardType;
    using SuitableWords = std::map<CardType, std::vector<WordRef>>;

    // Filling mode, displayable content, then the limit's number of highest-priority terms.
    static std::vector<WordRef> prepareWordsByMode(const std::vector<WordRef>& words,
                                                   FlashcardLearningDeckFillingMode mode, std::int64_t limit);
    // Drops learned terms; in spaced-repetition mode also the terms not yet due.
    static std::vector<WordRef> filterWordsForLearningMode(const std::vector<WordRef>& words,
                                                           FlashcardLearningDeckFillingMode mode);
    // Random: shuffled. Recommended: new terms first, then by next review, earliest first.
    static std::vector<WordRef> orderWordsForSession(const std::vector<WordRef>& words, FlashcardLearningOrder order);
    static LearningStackPlan buildStackPlan(const std::vector<WordRef>& orderedWords,
                                            const FlashcardLearningPreferences& prefs, bool isScriptBasedLanguage);

    // What the plan of a lesson without a limit reads of a term, taken at one moment. A worker
    // plans on these while the interface thread may change the term objects in place: of the
    // terms themselves it then reads only their ids, which a stored term never changes.
    struct TermPlanFacts {
        Instant nextRepetitionDate;
        double score = 0;      // of the answer history
        bool learned = false;  // the history holds a learned mark
        bool text = false;     // the term's text to show is not blank
        bool translation = false;  // nor its translation
    };
    static TermPlanFacts planFactsOf(const WordIsar& word);
    static std::vector<TermPlanFacts> planFactsOf(const std::vector<WordRef>& words);
    // The positions of the terms prepareWordsByMode keeps with no limit, in the same order.
    static std::vector<std::size_t> unlimitedLessonPositions(const std::vector<TermPlanFacts>& facts,
                                                             FlashcardLearningDeckFillingMode mode);
    // The plan buildStackPlan makes of these terms, from their facts (one per term, else
    // std::invalid_argument).
    static LearningStackPlan buildStackPlan(const std::vector<WordRef>& orderedWords,
                                            const std::vector<TermPlanFacts>& facts,
                                            const FlashcardLearningPreferences& prefs, bool isScriptBasedLanguage);
    // The position of the term findNextWordDueForReview gives, from the terms' facts.
    static std::optional<std::size_t> nextDueForReviewPosition(const std::vector<TermPlanFacts>& facts);

    static bool isCardTypeEnabled(const FlashcardLearningPreferences& prefs, CardType type);
    static bool isWordSuitableForCardType(const WordIsar& word, CardType type);
    static bool hasPlayableContentForCardType(const WordIsar& word, CardType type);
    static std::optional<CardType> fallbackCardTypeForWord(const WordIsar& word, const std::vector<CardType>& baseTypes);
    static std::vector<double> recalculateProportions(const std::vector<double>& weights);
    static std::vector<CardRef> createMatchPairsCards(const std::vector<WordRef>& words,
                                                      const FlashcardLearningPreferences& prefs,
                                                      std::optional<std::size_t> cardsCount = std::nullopt);
    static std::vector<CardRef> createOneOfFourCards(const std::vector<WordRef>& words,
                                                     const FlashcardLearningPreferences& prefs, bool noBasicCards,
                                                     std::optional<std::size_t> cardsCount,
                                                     const SuitableWords& suitableWords);
    // The term text or the translation is not blank.
    static bool hasDisplayableLearningContent(const WordIsar& word);
    // The display form of the term text (of the translation) is not blank.
    static bool hasDisplayableText(const WordIsar& word);
    static bool hasDisplayableTranslation(const WordIsar& word);
    // The not-learned, displayable term with the earliest next review (the later one on a tie).
    static WordRef findNextWordDueForReview(const std::vector<WordRef>& words);
    // One outcome per card term by its mistakes: 0 remember, 1 almost, more don't remember.
    static std::vector<LearningSessionWordOutcome> resolveMatchPairsOutcomes(
        const std::vector<WordRef>& words, const std::map<std::int64_t, int>& mistakesByWordId);

    // Steps exposed for tests and previews.
    static double calculateWordPriority(const WordIsar& word, Instant now);
    static std::vector<WordRef> selectPriorityWords(const std::vector<WordRef>& words, std::size_t count);
    static std::size_t calculateSpecialCardsCount(std::size_t wordsCount);
    static std::vector<CardRef> mergeSpecialCards(const std::vector<CardRef>& cards,
                                                  const std::vector<CardRef>& specialCards);
    static std::vector<WordRef> extractScheduledWords(const std::vector<CardRef>& cards);
    // A basic card of the given type; throws std::invalid_argument "Expected a base card type"
    // for the other types.
    static CardRef createBaseCard(const WordRef& word, CardType type);

    // Reseeds the shuffles of this thread (tests).
    static void seedRandom(std::uint64_t seed);
    // The state of this thread's shuffles: work moved to another thread takes it along and
    // hands back where it ended, so that a seeded sequence stays the same.
    static std::mt19937_64 randomState();
    static void setRandomState(const std::mt19937_64& state);
};

}  // namespace tavirol
