#pragma once
// The standard review curve: a term's score becomes the wait before its next review, from
// 5 minutes (score 4 and below) up to 120666 minutes (score 25 and above). It also gives
// the retention of a term between two reviews, falling linearly from 1 at the last review
// to 0 at four review intervals after it.
#include "base/time/instant.h"

#include <chrono>

namespace tavirol {

class SpacedRepetition {
public:
    // The golden ratio, computed once.
    static double phi();

    // (phi^x - 1) * 2.5 + 2
    static double strengthOfMemory(double x);
    // 0 for a negative score; else -S * ln 0.75 / ln 2.718 for the score capped at 25,
    // rounded to two decimals.
    static double calculateMinutes(double score);
    // The wait in whole minutes: the minutes truncated, never fewer than 5.
    static std::int64_t waitMinutes(double score);
    static Instant calculateNextRepetitionDate(Instant from, double score);

    // From last to now, truncated to whole seconds.
    static std::chrono::seconds calculateElapsedDuration(Instant last);
    // Four times the span from last to next, the span truncated to whole seconds first.
    static std::chrono::seconds calculateTotalDuration(Instant last, Instant next);
    // Between 0 and 1; 0 when the total duration is below one second.
    static double calculateCurrentRetentionRate(Instant last, Instant next);
    // Total minus elapsed, never negative.
    static std::chrono::seconds calculateDurationToTotalRetention(Instant last, Instant next);
};

}  // namespace tavirol
