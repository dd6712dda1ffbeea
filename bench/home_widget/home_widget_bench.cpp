// Choosing the widget's terms from a deck of 50,000 (a tenth of them learned):
// HomeWidgetWords.of (one filter, then a partial sort only as far as the 60 terms need)
// against a full std::sort of the same terms' review times, in the same run. The choice
// should stay under 1 ms.
#include "shared/services/home_widget/home_widget_word.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

const std::vector<WordRef>& bigDeck() {
    static const std::vector<WordRef> deck = [] {
        std::mt19937 random(7);
        std::uniform_int_distribution<std::int64_t> seconds(0, 90LL * 24 * 3600);
        std::vector<WordRef> out;
        out.reserve(50'000);
        for (int i = 0; i < 50'000; ++i) {
            auto term = std::make_shared<WordIsar>();
            term->text = QStringLiteral("word %1").arg(i);
            term->translation = QStringLiteral("translation %1").arg(i);
            term->repetitions = i % 10 == 0 ? QStringLiteral("1129") : QStringLiteral("112");
            term->id = i + 1;
            term->nextRepetitionDate = Instant::fromMicros(seconds(random) * Instant::kMicrosPerSecond);
            out.push_back(std::move(term));
        }
        return out;
    }();
    return deck;
}

void BM_HomeWidgetWords_Of(benchmark::State& state) {
    const auto& deck = bigDeck();
    for (auto _ : state) {
        auto words = HomeWidgetWords::of(deck);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_HomeWidgetWords_Of)->Unit(benchmark::kMillisecond);

void BM_HomeWidgetWords_FullSortBaseline(benchmark::State& state) {
    const auto& deck = bigDeck();
    for (auto _ : state) {
        std::vector<Instant> times;
        times.reserve(deck.size());
        for (const auto& t : deck) times.push_back(t->nextRepetitionDate);
        std::sort(times.begin(), times.end());
        benchmark::DoNotOptimize(times);
    }
}
BENCHMARK(BM_HomeWidgetWords_FullSortBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
