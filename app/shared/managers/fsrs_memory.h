#pragma once
// The FSRS-6 memory model: starting state, the state after a review, recall probability
// and the interval for a wanted retention. Pure arithmetic over 21 parameters; what depends
// on the parameters alone is computed once, when the model is made.
#include "shared/models/memory_state.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tavirol {

class FsrsMemory {
public:
    static constexpr int kParameterCount = 21;
    using Parameters = std::array<double, kParameterCount>;

    static constexpr double kMinStability = 0.001;
    static constexpr double kMaxStability = 36500.0;
    static constexpr double kMinDifficulty = 1.0;
    static constexpr double kMaxDifficulty = 10.0;

    // The published FSRS-6 default parameters.
    static const Parameters& defaultParameters();

    FsrsMemory() : FsrsMemory(defaultParameters()) {}
    explicit FsrsMemory(const Parameters& w);

    const Parameters& parameters() const { return w_; }

    // A JSON array of exactly 21 finite numbers with w0…w3 and w20 above 0; none otherwise.
    static std::optional<Parameters> validParameters(const Json& value);

    // State after the first review of a term with the given rating (1 … 4).
    MemoryState first(int rating) const;
    // State after a review with the given rating, elapsedDays calendar days after the last one.
    MemoryState next(const MemoryState& state, int rating, int elapsedDays) const;
    // Probability of recall after elapsedDays for a term of the given stability.
    double recall(double stability, double elapsedDays) const;
    // Days until recall falls to the given retention.
    double intervalDays(double stability, double retention) const;

    bool operator==(const FsrsMemory& other) const { return w_ == other.w_; }

private:
    double w(int i) const { return w_[static_cast<std::size_t>(i)]; }
    double startingDifficulty(int rating) const;
    // The stability after a review with rating g (1 … 4), before clamping.
    double nextStability(double s, double d, int g, int elapsedDays) const;
    // The same for s and d in range, several times faster, within a few units in the last place.
    double ordinaryNextStability(double s, double d, int g, int elapsedDays) const;
    double decay() const { return -w(20); }
    static double clampStability(double s) {
        if (!std::isfinite(s)) return kMinStability;
        return std::clamp(s, kMinStability, kMaxStability);
    }
    static double clampDifficulty(double d) {
        if (!std::isfinite(d)) return 5.0;
        return std::clamp(d, kMinDifficulty, kMaxDifficulty);
    }

    Parameters w_;
    // Derived from the parameters alone.
    double factor_ = 0;                 // 0.9^(1/decay) - 1
    double inverseDecay_ = 0;           // 1/decay
    double startingDifficulty_[4]{};    // by rating 1 … 4
    double sameDayGrowth_[4]{};         // e^(w17 * (rating - 3 + w18)), by rating
    double meanReversionTarget_ = 0;    // w7 * startingDifficulty(4)
    double expW8_ = 0;                  // e^w8
    double shortTermLapseDivisor_ = 0;  // e^(w17 * w18)
};

}  // namespace tavirol
