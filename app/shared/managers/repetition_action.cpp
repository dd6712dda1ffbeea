/*
 * Turns a judged card into a stored answer and back again, and boils the mistakes of a match-pairs
 * card down to one result. The three card factories go through fromCard, which copies what toCard
 * later needs to rebuild the card. For match pairs, mistake counts first become one outcome per
 * term, and that list then becomes a single answer event.
 */
#include "shared/managers/repetition_action.h"

#include <algorithm>

namespace tavirol {

namespace {
// The caller must take the snapshots before the answer is applied: word and words share the card's
// term objects, so they show later changes, while snapshots hold copied values. matchPairsOutcomes
// stays empty here.
RepetitionAction fromCard(RepetitionActionType type, LearningSessionWordOutcome outcome,
                          const RepetitionWordCard& card, LearningSessionAnswerEvent event,
                          std::vector<WordProgressSnapshot> snapshots) {
    RepetitionAction a;
    a.type = type;
    a.cardType = card.type();
    a.event = event;
    a.outcome = outcome;
    a.snapshots = std::move(snapshots);
    a.word = card.word();
    // A card without a list is stored as an empty vector, which toCard turns back into none.
    a.words = card.words().value_or(std::vector<WordRef>{});
    return a;
}
}  // namespace

RepetitionAction RepetitionAction::rememberCard(const RepetitionWordCard& card, LearningSessionAnswerEvent event,
                                                std::vector<WordProgressSnapshot> snapshots) {
    return fromCard(RepetitionActionType::remember, LearningSessionWordOutcome::remember, card, event,
                    std::move(snapshots));
}

RepetitionAction RepetitionAction::almostCard(const RepetitionWordCard& card, LearningSessionAnswerEvent event,
                                              std::vector<WordProgressSnapshot> snapshots) {
    return fromCard(RepetitionActionType::almost, LearningSessionWordOutcome::almost, card, event,
                    std::move(snapshots));
}

RepetitionAction RepetitionAction::dontRememberCard(const RepetitionWordCard& card, LearningSessionAnswerEvent event,
                                                    std::vector<WordProgressSnapshot> snapshots) {
    return fromCard(RepetitionActionType::dontRemember, LearningSessionWordOutcome::dontRemember, card, event,
                    std::move(snapshots));
}

// Gives a new object, so comparing it by pointer with the card that was answered fails. Throws
// std::invalid_argument when cardType needs a term and word is null.
CardRef RepetitionAction::toCard() const {
    return RepetitionWordCard::fromData(cardType, word, words.empty() ? std::nullopt : std::optional(words));
}

namespace RepetitionActions {

std::vector<LearningSessionWordOutcome> resolveMatchPairsOutcomes(
    const std::vector<WordRef>& words, const std::map<std::int64_t, int>& mistakesByWordId) {
    std::vector<LearningSessionWordOutcome> out;
    out.reserve(words.size());
    // Each position gets an outcome, even a null term, which counts as no mistakes, so the result
    // lines up with words by index. With mistakes {7: 1, 9: 3}, terms 7, 8, 9 give almost,
    // remember, dontRemember.
    for (const auto& w : words) {
        int mistakes = 0;
        if (w) {
            if (auto it = mistakesByWordId.find(w->id); it != mistakesByWordId.end()) mistakes = it->second;
        }
        out.push_back(mistakes < 1    ? LearningSessionWordOutcome::remember
                      : mistakes == 1 ? LearningSessionWordOutcome::almost
                                      : LearningSessionWordOutcome::dontRemember);
    }
    return out;
}

LearningSessionAnswerEvent sessionEventForOutcomes(const std::vector<LearningSessionWordOutcome>& outcomes) {
    // Must come first: all_of is true for an empty range, so no outcomes would otherwise count as
    // swipeCorrect.
    if (outcomes.empty()) return LearningSessionAnswerEvent::ignored;
    const auto is = [](LearningSessionWordOutcome want) {
        return [want](LearningSessionWordOutcome o) { return o == want; };
    };
    if (std::all_of(outcomes.begin(), outcomes.end(), is(LearningSessionWordOutcome::remember))) {
        return LearningSessionAnswerEvent::swipeCorrect;
    }
    if (std::any_of(outcomes.begin(), outcomes.end(), is(LearningSessionWordOutcome::dontRemember))) {
        return LearningSessionAnswerEvent::swipeIncorrect;
    }
    // Reached when at least one term is almost and none is dontRemember, as in {remember, almost}.
    return LearningSessionAnswerEvent::ignored;
}

}  // namespace RepetitionActions

}  // namespace tavirol
