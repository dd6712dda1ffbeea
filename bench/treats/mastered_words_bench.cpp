// The mastered-term count of the treats ladders over 50,000 answer histories, against a
// plain loop of the history score over the same texts.
#include "shared/models/word_isar.h"
#include "shared/services/treats_past_progress/treats_past_progress.h"

#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

// Times two ways of going through one shared list of random answer histories: a single call that
// counts the mastered ones, and a loop that adds up the score of each. The list is generated on
// first use from a fixed seed and then kept, so both benchmarks read the same strings. One
// iteration covers the whole list, so the reported time is per 50,000 histories.
constexpr int kHistories = 50000;

const std::vector<QString>& histories() {
    static const std::vector<QString> all = [] {
        std::mt19937_64 random(11);
        const char answers[] = {'0', '1', '2', '3'};
        std::vector<QString> out;
        out.reserve(kHistories);
        for (int i = 0; i < kHistories; ++i) {
            QString h;
            // The length runs from 1 to 40, so no history is empty: a draw of 79 gives 40, a draw
            // of 80 gives 1.
            const int length = 1 + static_cast<int>(random() % 40);
            for (int j = 0; j < length; ++j) h.append(QLatin1Char(answers[random() % 4]));
            if (random() % 10 == 0) h.append(QLatin1Char('9'));  // a tenth learned
            out.push_back(h);
        }
        return out;
    }();
    return all;
}

void BM_CountMasteredWords(benchmark::State& state) {
    const auto& all = histories();
    for (auto _ : state) benchmark::DoNotOptimize(countMasteredWords(all));
    state.SetLabel("50000 histories");
}
BENCHMARK(BM_CountMasteredWords)->Unit(benchmark::kMillisecond);

void BM_RepetitionsScoreLoop(benchmark::State& state) {
    // Fetched before the loop, so that building the list on first use is not timed.
    const auto& all = histories();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& h : all) sum += repetitionsScoreOf(h);
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel("50000 histories");
}
BENCHMARK(BM_RepetitionsScoreLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol

BENCHMARK_MAIN();
