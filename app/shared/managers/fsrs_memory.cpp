#include "shared/managers/fsrs_memory.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

const FsrsMemory::Parameters& FsrsMemory::defaultParameters() {
    static const Parameters kDefaults = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                         0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                         1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
    return kDefaults;
}

std::optional<FsrsMemory::Parameters> FsrsMemory::validParameters(const Json& value) {
    if (!value.is_array() || value.size() != static_cast<std::size_t>(kParameterCount)) return std::nullopt;
    Parameters out{};
    for (int i = 0; i < kParameterCount; ++i) {
        const auto& v = value[static_cast<std::size_t>(i)];
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        out[static_cast<std::size_t>(i)] = d;
    }
    for (int i : {0, 1, 2, 3, 20}) {
        if (out[static_cast<std::size_t>(i)] <= 0.0) return std::nullopt;
    }
    return out;
}

FsrsMemory::FsrsMemory(const Parameters& w) : w_(w) {
    inverseDecay_ = 1.0 / decay();
    factor_ = std::pow(0.9, inverseDecay_) - 1.0;
    for (int g = 1; g <= 4; ++g) {
        startingDifficulty_[g - 1] = w_[4] - std::exp(w_[5] * (g - 1)) + 1.0;
        sameDayGrowth_[g - 1] = std::exp(w_[17] * (g - 3 + w_[18]));
    }
    meanReversionTarget_ = w_[7] * startingDifficulty_[3];
    expW8_ = std::exp(w_[8]);
    shortTermLapseDivisor_ = std::exp(w_[17] * w_[18]);
}

double FsrsMemory::startingDifficulty(int rating) const {
    return startingDifficulty_[std::clamp(rating, 1, 4) - 1];
}

double FsrsMemory::clampStability(double s) {
    if (!std::isfinite(s)) return kMinStability;
    return std::clamp(s, kMinStability, kMaxStability);
}

double FsrsMemory::clampDifficulty(double d) {
    if (!std::isfinite(d)) return 5.0;
    return std::clamp(d, kMinDifficulty, kMaxDifficulty);
}

MemoryState FsrsMemory::first(int rating) const {
    const int g = std::clamp(rating, 1, 4);
    return MemoryState{clampStability(w(g - 1)), clampDifficulty(startingDifficulty(g))};
}

double FsrsMemory::recall(double stability, double elapsedDays) const {
    const double t = std::max(elapsedDays, 0.0);
    return std::pow(1.0 + factor_ * t / stability, decay());
}

double FsrsMemory::intervalDays(double stability, double retention) const {
    return stability / factor_ * (std::pow(retention, inverseDecay_) - 1.0);
}

MemoryState FsrsMemory::next(const MemoryState& state, int rating, int elapsedDays) const {
    const int g = std::clamp(rating, 1, 4);
    const double s = state.stability;
    const double d = state.difficulty;

    double nextS;
    if (elapsedDays > 0) {
        const double r = recall(s, elapsedDays);
        if (g == 1) {
            const double longTerm =
                w(11) * std::pow(d, -w(12)) * (std::pow(s + 1.0, w(13)) - 1.0) * std::exp(w(14) * (1.0 - r));
            const double shortTerm = s / shortTermLapseDivisor_;
            nextS = std::min(longTerm, shortTerm);
        } else {
            const double hardPenalty = g == 2 ? w(15) : 1.0;
            const double easyBonus = g == 4 ? w(16) : 1.0;
            nextS = s * (1.0 + expW8_ * (11.0 - d) * std::pow(s, -w(9)) * (std::exp(w(10) * (1.0 - r)) - 1.0) *
                                   hardPenalty * easyBonus);
        }
    } else {
        // Same calendar day: the short-term formula. A pass (hard or good) never lowers stability.
        double growth = sameDayGrowth_[g - 1] * std::pow(s, -w(19));
        if (g == 2 || g == 3) growth = std::max(growth, 1.0);
        nextS = s * growth;
    }

    const double nextD = meanReversionTarget_ + (1.0 - w(7)) * (d - w(6) * (g - 3) * (10.0 - d) / 9.0);
    return MemoryState{clampStability(nextS), clampDifficulty(nextD)};
}

}  // namespace tavirol
