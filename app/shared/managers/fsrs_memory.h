#pragma once
// The FSRS-6 memory model: starting state, the state after a review, recall probability
// and the interval for a wanted retention. Pure arithmetic over 21 parameters.
#include "shared/models/memory_state.h"
#include "shared/utils/json.h"

#include <array>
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

    FsrsMemory() : w_(defaultParameters()) {}
    explicit FsrsMemory(const Parameters& w) : w_(w) {}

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

    bool operator==(const FsrsMemory&) const = default;

private:
    double w(int i) const { return w_[static_cast<std::size_t>(i)]; }
    double startingDifficulty(int rating) const;
    double decay() const { return -w(20); }
    double factor() const;
    static double clampStability(double s);
    static double clampDifficulty(double d);

    Parameters w_;
};

}  // namespace tavirol
