// The memory bar's state for a large word list against the bare retention arithmetic it
// wraps, and fitting a heading's longest word against measuring the words alone.
#include "features/term_view/term_heading.h"
#include "features/term_view/term_memory.h"
#include "shared/managers/fsrs_memory.h"
#include "shared/managers/spaced_repetition.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

// Times two pairs of benchmarks, each pair working on the same inputs. Term records and headings
// come from generators with fixed seeds, built before the timed loop, so both sides of a pair see
// identical data and only the loop body is measured. Each iteration folds its results into one sum
// and passes it to DoNotOptimize, which keeps the compiler from dropping the work. The fixed kNow
// stands in for the clock, so ages and due times are the same in every run.
const Instant kNow = Instant::fromMicros(1'750'000'000LL * Instant::kMicrosPerSecond);

std::vector<TermMemoryInputs> makeTerms(std::size_t n) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int64_t> lastHours(1, 24 * 90);
    std::uniform_int_distribution<std::int64_t> spanHours(1, 24 * 60);
    std::vector<TermMemoryInputs> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        TermMemoryInputs in;
        in.lastReview = kNow.addSeconds(-lastHours(rng) * 3600);
        // The next review lies 1 hour to 60 days after the last one, which is itself 1 hour to 90
        // days before kNow, so the set mixes overdue and upcoming terms: reviewed 100 hours ago
        // with a span of 40 is 60 hours overdue.
        in.nextReview = in.lastReview.addSeconds(spanHours(rng) * 3600);
        // Even indexes get a stability from 0.5 to 298.5 (i = 302 gives 2.5). Odd ones keep none,
        // which sends half the terms down each branch of the bare loop.
        if (i % 2 == 0) in.memoryStability = 0.5 + static_cast<double>(i % 300);
        // Multiples of 40 are even, so the 1,250 new terms all come from the half with a
        // stability.
        in.isNew = i % 40 == 0;
        in.learned = i % 97 == 0;
        out.push_back(in);
    }
    return out;
}

void BM_MemoryBarState(benchmark::State& state) {
    const auto terms = makeTerms(50'000);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& t : terms) {
            const auto r = TermMemory::retention(t, kNow);
            const auto drain = TermMemory::drainMillis(t, kNow);
            const auto bucket = TermMemory::bucketOf(r, t.learned);
            // Each of the three results feeds the sum, so none can be optimized away. The
            // remainder keeps the drain time from swamping the other two, and an empty retention
            // counts as 0.
            sum += r.value_or(0) + static_cast<double>(drain % 7) + bucket.barColor.redF();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MemoryBarState)->Unit(benchmark::kMillisecond);

// The arithmetic alone: the standard curve, or FSRS recall and the 10 % interval.
void BM_BareRetentionLoop(benchmark::State& state) {
    const auto terms = makeTerms(50'000);
    const FsrsMemory model;
    for (auto _ : state) {
        double sum = 0;
        for (const auto& t : terms) {
            if (t.isNew) continue;
            if (!t.memoryStability) {
                // The curve falls in a straight line to zero over four review intervals. With 10
                // hours between reviews and 20 elapsed, total is 144,000 s, elapsed 72,000 s and
                // the result 0.5.
                const auto total = 4 * ((t.nextReview.micros - t.lastReview.micros) / Instant::kMicrosPerSecond);
                const auto elapsed = (kNow.micros - t.lastReview.micros) / Instant::kMicrosPerSecond;
                // A total below one second would divide by zero, so it counts as 0. The clamp
                // catches terms past the end of the curve: 50 hours elapsed on a 10-hour interval
                // gives -0.25, which becomes 0.
                sum += total < 1 ? 0.0 : std::clamp(double(total - elapsed) / double(total), 0.0, 1.0);
            } else {
                // Whole minutes divided by 1,440 give fractional days: 36 hours is 2,160 minutes,
                // or 1.5 days.
                const double days = double((kNow.micros - t.lastReview.micros) / Instant::kMicrosPerMinute) / 1440.0;
                sum += model.recall(*t.memoryStability, days) + model.intervalDays(*t.memoryStability, 0.1);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareRetentionLoop)->Unit(benchmark::kMillisecond);

QStringList headings() {
    std::mt19937_64 rng(3);
    const QStringList words{"bank", "Donaudampfschifffahrt", "institution", "river", "extraordinarily", "cat",
                            "Geschwindigkeitsbegrenzung", "a", "unbelievable", "shore"};
    // Both bounds of the distribution are inclusive, hence the size minus one.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(words.size()) - 1);
    QStringList out;
    for (int i = 0; i < 1000; ++i)
        out << words[pick(rng)] + QLatin1Char(' ') + words[pick(rng)] + QLatin1Char(' ') + words[pick(rng)];
    return out;
}

void BM_FitLongestWord(benchmark::State& state) {
    const auto texts = headings();
    QFont font;
    font.setPixelSize(24);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& t : texts) sum += TermHeading::fitLongestWord(t, font, 200);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FitLongestWord)->Unit(benchmark::kMillisecond);

// Measuring each word of the same headings, with nothing else.
void BM_RawHorizontalAdvance(benchmark::State& state) {
    const auto texts = headings();
    QFont font;
    font.setPixelSize(24);
    for (auto _ : state) {
        // Built inside the timed loop, so each pass over the headings also pays for constructing
        // the metrics.
        const QFontMetricsF metrics(font);
        double sum = 0;
        for (const auto& t : texts)
            for (const auto& w : t.split(QLatin1Char(' '))) sum += metrics.horizontalAdvance(w);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RawHorizontalAdvance)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol

// Font metrics need a GUI application (run with QT_QPA_PLATFORM=offscreen).
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
