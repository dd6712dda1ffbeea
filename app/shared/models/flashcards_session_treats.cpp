/*
 * Turns a lesson's answers into treat counts and amounts. fromActions reduces the actions to a
 * summary, and fromTotals prices that summary and sets it against the treats awarded.
 */
#include "shared/models/flashcards_session_treats.h"

namespace tavirol {

SessionTreatSummary SessionTreatSummary::fromActions(const std::vector<RepetitionAction>& actions,
                                                     SessionCompletionStatus status) {
    SessionTreatSummary s;
    for (const auto& a : actions) {
        const bool answered = a.outcome.has_value() || !a.matchPairsOutcomes.empty();
        if (!answered) continue;
        ++s.answers;
        // std::all_of is true for an empty list, so without the emptiness test a match-pairs card
        // that has just an overall outcome would count as correct.
        const bool objective =
            a.event == LearningSessionAnswerEvent::typingCorrect ||
            a.event == LearningSessionAnswerEvent::oneOfFourCorrect ||
            (a.cardType == RepetitionWordCardType::matchPairs && !a.matchPairsOutcomes.empty() &&
             std::all_of(a.matchPairsOutcomes.begin(), a.matchPairsOutcomes.end(),
                         [](auto o) { return o == LearningSessionWordOutcome::remember; }));
        if (objective) ++s.objectiveCorrect;
    }
    s.completed = status == SessionCompletionStatus::completed;
    return s;
}

SessionTreatsTally SessionTreatsTally::fromTotals(const SessionTreatSummary& summary, std::int64_t sessionAwarded,
                                                  std::int64_t dailyStudyAwarded, const TreatsAmounts& amounts) {
    SessionTreatsTally t;
    t.answers = std::min(summary.answers, kMaxAnswers);
    // Correct answers are held to the capped answer count, so 600 answers with 550 correct become
    // 500 and 500. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    t.correctAnswers = std::clamp<std::int64_t>(summary.objectiveCorrect, 0, std::max<std::int64_t>(t.answers, 0));
    t.answerTreats = t.answers * amounts.answer;
    t.correctTreats = t.correctAnswers * amounts.objectiveCorrect;
    t.packFinishedTreats = summary.completed ? amounts.packFinished : 0;
    // With 40 treats earned and 30 awarded, 10 are withheld; a larger award gives 0.
    t.withheldTreats = std::max<std::int64_t>(0, t.answerTreats + t.correctTreats + t.packFinishedTreats - sessionAwarded);
    t.dailyStudyTreats = dailyStudyAwarded;
    return t;
}

}  // namespace tavirol
