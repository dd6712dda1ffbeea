#pragma once
// One completed answer of a lesson, as the lesson engine keeps it for undo, and the small
// rules around match-pairs outcomes.
#include "shared/managers/learning_session_answer_event.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/managers/word_progress_snapshot.h"
#include "shared/models/learning_session_word_outcome.h"

#include <map>
#include <optional>
#include <vector>

namespace tavirol {

enum class RepetitionActionType { remember, almost, dontRemember, match };

// By position the term store turns these into the history characters of remember, almost,
// match pairs and don't remember; the engine uses only the last two.
enum class LearningProgressChangeType { remember, almost, matchPairsRemember, dontRemember };

struct RepetitionAction {
    RepetitionActionType type = RepetitionActionType::remember;
    RepetitionWordCardType cardType = RepetitionWordCardType::originFirst;
    LearningSessionAnswerEvent event = LearningSessionAnswerEvent::ignored;
    std::optional<LearningSessionWordOutcome> outcome;             // none for a match-pairs action
    std::vector<LearningSessionWordOutcome> matchPairsOutcomes;    // one per card term, match pairs only
    std::vector<WordProgressSnapshot> snapshots;                   // the terms before the answer
    WordRef word;                                                  // the card's word
    std::vector<WordRef> words;                                    // the card's words, or empty

    static RepetitionAction rememberCard(const RepetitionWordCard& card, LearningSessionAnswerEvent event,
                                         std::vector<WordProgressSnapshot> snapshots);
    static RepetitionAction almostCard(const RepetitionWordCard& card, LearningSessionAnswerEvent event,
                                       std::vector<WordProgressSnapshot> snapshots);
    static RepetitionAction dontRememberCard(const RepetitionWordCard& card, LearningSessionAnswerEvent event,
                                             std::vector<WordProgressSnapshot> snapshots);

    // The card rebuilt from this action (for undo).
    CardRef toCard() const;
};

namespace RepetitionActions {

// One outcome per card term, by its mistakes (looked up by local id; absent counts as 0):
// none -> remember, exactly one -> almost, more -> don't remember.
std::vector<LearningSessionWordOutcome> resolveMatchPairsOutcomes(
    const std::vector<WordRef>& words, const std::map<std::int64_t, int>& mistakesByWordId);

// The answer event of a match-pairs card: no outcomes -> ignored; all remember -> swipeCorrect;
// any don't remember -> swipeIncorrect; otherwise ignored.
LearningSessionAnswerEvent sessionEventForOutcomes(const std::vector<LearningSessionWordOutcome>& outcomes);

}  // namespace RepetitionActions

}  // namespace tavirol
