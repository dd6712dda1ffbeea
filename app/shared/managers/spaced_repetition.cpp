/*
 * Maps a score to a waiting time along an exponential curve, and measures how much of a term's
 * retention is left at the current time. Scheduling runs from calculateMinutes through waitMinutes
 * to calculateNextRepetitionDate. The retention methods work from the last and next review times
 * instead, and read the clock on each call, so two calls can differ.
 */
#include "shared/managers/spaced_repetition.h"

#include "base/time/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavirol {

namespace {

// Rounds to two decimals the way fixed two-decimal formatting does: the nearest value
// with two decimals, exact ties going up.
double roundToTwoDecimals(double v) {
    const double scaled = v * 100.0;
    // fma gives the rounding error of the product, so zero means scaled is exact and a .5 is a
    // real tie. For 0.125, scaled is 12.5 and the result is 0.13, where "%.2f" would usually give
    // 0.12.
    if (std::fma(v, 100.0, -scaled) == 0.0 && scaled - std::floor(scaled) == 0.5) {
        return (std::floor(scaled) + 1.0) / 100.0;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return std::strtod(buf, nullptr);
}

std::chrono::seconds wholeSeconds(std::int64_t micros) {
    return std::chrono::seconds(micros / Instant::kMicrosPerSecond);  // truncates toward zero
}

}  // namespace

double SpacedRepetition::phi() {
    static const double value = (1.0 + std::sqrt(5.0)) / 2.0;
    return value;
}

double SpacedRepetition::strengthOfMemory(double x) { return (std::pow(phi(), x) - 1.0) * 2.5 + 2.0; }

double SpacedRepetition::calculateMinutes(double score) {
    if (score < 0) return 0.0;
    // The cap goes before the power, which keeps the result small enough for the integer cast in
    // waitMinutes.
    const double x = std::min(score, 25.0);
    const double minutes = -strengthOfMemory(x) * std::log(0.75) / std::log(2.718);
    return roundToTwoDecimals(minutes);
}

std::int64_t SpacedRepetition::waitMinutes(double score) {
    // Score 5 gives about 7.83, so 7 minutes; score 4 gives about 4.79, cut to 4 and then raised
    // to 5.
    auto minutes = static_cast<std::int64_t>(std::trunc(calculateMinutes(score)));
    if (minutes == 0) minutes = 1;
    if (minutes < 5) minutes = 5;
    return minutes;
}

Instant SpacedRepetition::calculateNextRepetitionDate(Instant from, double score) {
    return from.addMinutes(waitMinutes(score));
}

std::chrono::seconds SpacedRepetition::calculateElapsedDuration(Instant last) {
    return wholeSeconds(clockPod().now().micros - last.micros);
}

std::chrono::seconds SpacedRepetition::calculateTotalDuration(Instant last, Instant next) {
    return wholeSeconds(next.micros - last.micros) * 4;
}

double SpacedRepetition::calculateCurrentRetentionRate(Instant last, Instant next) {
    const auto total = calculateTotalDuration(last, next).count();
    // Guards the division below, and also covers a next review that is not after the last.
    if (total < 1) return 0.0;
    const auto elapsed = calculateElapsedDuration(last).count();
    // With reviews 100 seconds apart the total is 400, so 100 seconds after the last one the rate
    // is 0.75. The clamp handles a last review in the future (above 1) and one long past (below
    // 0).
    return std::clamp(static_cast<double>(total - elapsed) / static_cast<double>(total), 0.0, 1.0);
}

std::chrono::seconds SpacedRepetition::calculateDurationToTotalRetention(Instant last, Instant next) {
    const auto rest = calculateTotalDuration(last, next) - calculateElapsedDuration(last);
    return std::max(rest, std::chrono::seconds(0));
}

}  // namespace tavirol
