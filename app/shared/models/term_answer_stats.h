#pragma once
// How often a term was answered right, almost and wrong, and its last answer, read from
// its answer history. Learned marks count nowhere.
#include "shared/models/term_repetition.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

struct WordIsar;

struct TermAnswerStats {
    std::int64_t correctCount = 0;  // remember and match pairs
    std::int64_t almostCount = 0;
    std::int64_t wrongCount = 0;
    std::optional<TermRepetition> lastAnswer;  // newest answer that is not a learned mark

    static TermAnswerStats of(const WordIsar& term);
    static TermAnswerStats fromRepetitions(const std::vector<TermRepetition>& answers);
    static TermAnswerStats fromHistory(const QString& history);

    std::int64_t total() const { return correctCount + almostCount + wrongCount; }
    bool isPractised() const { return total() >= 1; }
    // (correct + 0.5 * almost) / total; none when not practised.
    std::optional<double> successRate() const;
    // successRate * 100 rounded half away from zero; none when not practised.
    std::optional<std::int64_t> successPercent() const;

    bool operator==(const TermAnswerStats&) const = default;
};

}  // namespace tavirol
