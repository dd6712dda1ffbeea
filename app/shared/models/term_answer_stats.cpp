/*
 * Folds an answer history into counts per outcome and derives a success rate from them. Both ways
 * in, a list of answers or the stored text with one character per answer, run through the same
 * counting step from front to back, so the last one counted ends up as the last answer.
 */
#include "shared/models/term_answer_stats.h"

#include "shared/models/word_isar.h"

#include <cmath>

namespace tavirol {

namespace {
inline void count(TermAnswerStats& s, TermRepetition r) {
    switch (r) {
        case TermRepetition::remember:
        case TermRepetition::matchPairs: ++s.correctCount; break;
        case TermRepetition::almost: ++s.almostCount; break;
        case TermRepetition::dontRemember: ++s.wrongCount; break;
        // Returning skips the assignment below: remember, almost, learned leaves almost as the
        // last answer.
        case TermRepetition::learned: return;
    }
    s.lastAnswer = r;
}
}  // namespace

TermAnswerStats TermAnswerStats::of(const WordIsar& term) { return fromHistory(term.repetitions); }

TermAnswerStats TermAnswerStats::fromRepetitions(const std::vector<TermRepetition>& answers) {
    TermAnswerStats s;
    for (TermRepetition r : answers) count(s, r);
    return s;
}

TermAnswerStats TermAnswerStats::fromHistory(const QString& history) {
    TermAnswerStats s;
    for (QChar c : history) count(s, TermRepetitions::fromChar(c));
    return s;
}

std::optional<double> TermAnswerStats::successRate() const {
    if (!isPractised()) return std::nullopt;
    // 3 right, 1 almost and 1 wrong give 3.5 / 5 = 0.7. The check above keeps the total from being
    // zero.
    return (static_cast<double>(correctCount) + 0.5 * static_cast<double>(almostCount)) / static_cast<double>(total());
}

std::optional<std::int64_t> TermAnswerStats::successPercent() const {
    const auto rate = successRate();
    if (!rate) return std::nullopt;
    // 1 right and 7 wrong give 12.5, which becomes 13.
    return static_cast<std::int64_t>(std::round(*rate * 100.0));
}

}  // namespace tavirol
