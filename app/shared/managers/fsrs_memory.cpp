#include "shared/managers/fsrs_memory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

namespace {

// exp and log for the review step, inlined and table-driven: a few times faster than the
// library's pow, within a few units in the last place of it. Inputs they are not made for
// (non-finite, not positive, huge) go to the library.
class StepMath {
public:
    static const StepMath& instance() {
        static const StepMath math;
        return math;
    }

    double exp(double x) const {
        // x = (k + j/N) ln2 + r with |r| <= ln2/(2N); e^x = 2^k 2^(j/N) e^r.
        if (!(std::abs(x) < 704.0)) return std::exp(x);
        const double shifted = x * kInvLn2N + kShift;
        const std::uint64_t ki = std::bit_cast<std::uint64_t>(shifted);
        const double kd = shifted - kShift;
        const double r = (x - kd * kLn2HiN) - kd * kLn2LoN;  // kd * kLn2HiN is exact
        const double scale = std::bit_cast<double>(expTable_[ki % kExpN] + (ki << (52 - kExpBits)));
        const double r2 = r * r;
        const double tail = r + r2 * (0.5 + r * (1.0 / 6)) + r2 * r2 * ((1.0 / 24) + r * (1.0 / 120));
        return scale + scale * tail;
    }

    double log(double x) const {
        // x = 2^k z with z in [0.6875, 1.375), z near the centre c of one of N parts of that
        // range: log x = k ln2 + log c + log1p((z - c) / c).
        const std::uint64_t ix = std::bit_cast<std::uint64_t>(x);
        if (ix - kSmallestNormal >= kInfinity - kSmallestNormal) return std::log(x);  // not positive and normal
        const std::uint64_t tmp = ix - kLogOffset;
        const std::size_t i = (tmp >> (52 - kLogBits)) % kLogN;
        const double k = static_cast<double>(static_cast<std::int64_t>(tmp) >> 52);
        const double z = std::bit_cast<double>(ix - (tmp & (std::uint64_t{0xfff} << 52)));
        const LogPart& part = logTable_[i];
        const double r = (z - part.centre) * part.inverse;  // the difference is exact
        const double r2 = r * r;
        const double p = r2 * ((-0.5 + r * (1.0 / 3)) + r2 * (-0.25 + r * 0.2));
        return (k * kLn2Hi + part.logCentre) + (r + (k * kLn2Lo + p));
    }

    // x^y for x > 0.
    double pow(double x, double y) const { return y == 0.0 ? 1.0 : exp(y * log(x)); }

private:
    static constexpr int kExpBits = 7;
    static constexpr std::size_t kExpN = std::size_t{1} << kExpBits;
    static constexpr double kInvLn2N = 0x1.71547652b82fep0 * kExpN;
    static constexpr double kShift = 0x1.8p52;
    static constexpr double kLn2HiN = 0x1.62e42fefa0000p-1 / kExpN;  // 17 trailing zero bits
    static constexpr double kLn2LoN = 0x1.cf79abc9e3b3ap-40 / kExpN;
    static constexpr int kLogBits = 8;  // |r| < 2^-9: the series to r^5 is exact to 1e-17
    static constexpr std::uint64_t kSmallestNormal = 0x0010000000000000;
    static constexpr std::uint64_t kInfinity = 0x7ff0000000000000;
    static constexpr std::size_t kLogN = std::size_t{1} << kLogBits;
    static constexpr std::uint64_t kLogOffset = 0x3fe6000000000000;  // 0.6875
    static constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;           // 11 bits of k stay exact
    static constexpr double kLn2Lo = 0x1.ef35793c76730p-45;

    struct LogPart {
        double centre;
        double inverse;
        double logCentre;
    };

    StepMath() {
        for (std::size_t j = 0; j < kExpN; ++j) {
            // 2^(j/N) with j taken out of the mantissa's top bits, where the index adds it back.
            expTable_[j] = std::bit_cast<std::uint64_t>(std::exp2(static_cast<double>(j) / kExpN)) -
                           (static_cast<std::uint64_t>(j) << (52 - kExpBits));
        }
        for (std::size_t i = 0; i < kLogN; ++i) {
            const double start = std::bit_cast<double>(kLogOffset + (static_cast<std::uint64_t>(i) << (52 - kLogBits)));
            const double end = std::bit_cast<double>(kLogOffset + (static_cast<std::uint64_t>(i + 1) << (52 - kLogBits)));
            const double centre = 0.5 * (start + end);
            logTable_[i] = {centre, 1.0 / centre, std::log(centre)};
        }
    }

    std::array<std::uint64_t, kExpN> expTable_{};
    std::array<LogPart, kLogN> logTable_{};
};

}  // namespace

MemoryState FsrsMemory::next(const MemoryState& state, int rating, int elapsedDays) const {
    const int g = std::clamp(rating, 1, 4);
    const double s = state.stability;
    const double d = state.difficulty;
    // A state in range takes the table-driven functions; every base of a power is then
    // positive and finite. Any other state takes the library's.
    const bool ordinary = s > 0.0 && s <= 4 * kMaxStability && d > 0.0 && d <= 4 * kMaxDifficulty;
    const double nextS = ordinary ? ordinaryNextStability(s, d, g, elapsedDays) : nextStability(s, d, g, elapsedDays);
    const double nextD = meanReversionTarget_ + (1.0 - w(7)) * (d - w(6) * (g - 3) * (10.0 - d) / 9.0);
    return MemoryState{clampStability(nextS), clampDifficulty(nextD)};
}

double FsrsMemory::nextStability(double s, double d, int g, int elapsedDays) const {
    if (elapsedDays > 0) {
        const double r = recall(s, elapsedDays);
        if (g == 1) {
            const double longTerm =
                w(11) * std::pow(d, -w(12)) * (std::pow(s + 1.0, w(13)) - 1.0) * std::exp(w(14) * (1.0 - r));
            const double shortTerm = s / shortTermLapseDivisor_;
            return std::min(longTerm, shortTerm);
        }
        const double hardPenalty = g == 2 ? w(15) : 1.0;
        const double easyBonus = g == 4 ? w(16) : 1.0;
        return s * (1.0 + expW8_ * (11.0 - d) * std::pow(s, -w(9)) * (std::exp(w(10) * (1.0 - r)) - 1.0) *
                              hardPenalty * easyBonus);
    }
    // Same calendar day: the short-term formula. A pass (hard or good) never lowers stability.
    double growth = sameDayGrowth_[g - 1] * std::pow(s, -w(19));
    if (g == 2 || g == 3) growth = std::max(growth, 1.0);
    return s * growth;
}

// nextStability's formulas in logarithms, for s and d positive and finite:
//   recall r = e^(decay (ln(s + factor t) - ln s)),
//   a lapse's long-term stability w11 (e^(w13 ln(s + 1)) - 1) e^(-w12 ln d + w14 (1 - r)),
//   a pass's growth e^(w8 - w9 ln s) (11 - d) (e^(w10 (1 - r)) - 1).
double FsrsMemory::ordinaryNextStability(double s, double d, int g, int elapsedDays) const {
    const StepMath& math = StepMath::instance();
    if (elapsedDays > 0) {
        // ln(1 + factor t / s) as a difference of logarithms: both are worked out side by side,
        // with no division before them.
        const double logS = math.log(s);
        const double r = math.exp(decay() * (math.log(s + factor_ * elapsedDays) - logS));
        if (g == 1) {
            const double growth = w(11) * (math.pow(s + 1.0, w(13)) - 1.0);
            const double longTerm = growth * math.exp(-w(12) * math.log(d) + w(14) * (1.0 - r));
            const double shortTerm = s / shortTermLapseDivisor_;
            return std::min(longTerm, shortTerm);
        }
        // Everything but the recall term first, so that little waits for it.
        const double gain = math.exp(w(8) - w(9) * logS) * (11.0 - d) * (g == 2 ? w(15) : 1.0) * (g == 4 ? w(16) : 1.0);
        return s * (1.0 + gain * (math.exp(w(10) * (1.0 - r)) - 1.0));
    }
    double growth = sameDayGrowth_[g - 1] * math.pow(s, -w(19));
    if (g == 2 || g == 3) growth = std::max(growth, 1.0);
    return s * growth;
}

}  // namespace tavirol
