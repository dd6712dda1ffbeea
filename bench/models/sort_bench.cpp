// Sorting a deck of 50,000 terms by each of the sixteen orders, and the answer statistics
// of every term, and each order as the word list shows it. A sort should fit in one 60 Hz
// frame (16 ms).
#include "shared/models/term_answer_stats.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_isar_sort_by.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace tavirol {
namespace {

constexpr int kTerms = 50'000;

const std::vector<WordIsar>& deck() {
    static const std::vector<WordIsar> terms = [] {
        std::mt19937 rng(42);
        const char answers[] = {'1', '2', '3', '0', '1', '1', '0', '9'};
        const char* words[] = {"haus", "Baum", "élan", "wasser", "zeit", "apfel", "&amp;Co", "straße"};
        std::vector<WordIsar> out;
        out.reserve(kTerms);
        for (int i = 0; i < kTerms; ++i) {
            WordIsar w;
            w.id = i + 1;
            w.userId = QStringLiteral("u1");
            w.text = QString::fromUtf8(words[rng() % 8]) + QString::number(rng() % 100000);
            w.translation = QStringLiteral("translation %1").arg(i);
            const int len = static_cast<int>(rng() % 12);  // about one term in twelve unpractised
            for (int k = 0; k < len; ++k) w.repetitions.append(QLatin1Char(answers[rng() % 8]));
            w.createdAt = Instant::fromMicros(static_cast<std::int64_t>(rng() % 1'000'000) * 1'000'000);
            w.lastRepetitionDate = w.createdAt.addSeconds(rng() % 100000);
            w.nextRepetitionDate = w.lastRepetitionDate.addMinutes(rng() % 100000);
            out.push_back(std::move(w));
        }
        return out;
    }();
    return terms;
}

void BM_SortIndexes(benchmark::State& state) {
    const auto order = static_cast<WordIsarSortBy>(state.range(0));
    const auto& terms = deck();
    for (auto _ : state) {
        auto idx = WordIsarSortBys::sortedIndexes(order, terms);
        benchmark::DoNotOptimize(idx.data());
    }
    state.SetLabel(WordIsarSortBys::name(order).toStdString());
}

void BM_SortCopy(benchmark::State& state) {
    const auto order = static_cast<WordIsarSortBy>(state.range(0));
    const auto& terms = deck();
    for (auto _ : state) {
        auto sorted = WordIsarSortBys::sort(order, terms);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetLabel(WordIsarSortBys::name(order).toStdString());
}

// Each of the sixteen orders as the list shows it: the order of indexes over the list's own
// shared records (read in place, never copied), then the shown list of those records.
void BM_SortForList(benchmark::State& state) {
    const auto order = static_cast<WordIsarSortBy>(state.range(0));
    static const std::vector<std::shared_ptr<WordIsar>> shared = [] {
        std::vector<std::shared_ptr<WordIsar>> out;
        out.reserve(deck().size());
        for (const auto& w : deck()) out.push_back(std::make_shared<WordIsar>(w));
        return out;
    }();
    for (auto _ : state) {
        const auto idx = WordIsarSortBys::sortedIndexes(order, shared);
        std::vector<std::shared_ptr<WordIsar>> shown;
        shown.reserve(idx.size());
        for (const std::size_t i : idx) shown.push_back(shared[i]);
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetLabel(WordIsarSortBys::name(order).toStdString());
}

void BM_AnswerStatsAll(benchmark::State& state) {
    const auto& terms = deck();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& w : terms) sum += TermAnswerStats::of(w).correctCount;
        benchmark::DoNotOptimize(sum);
    }
}

// The display text of every term: the key of the alphabetical orders.
void BM_DisplayTextAll(benchmark::State& state) {
    const auto& terms = deck();
    for (auto _ : state) {
        qsizetype sum = 0;
        for (const auto& w : terms) sum += WordIsarX::displayText(w).size();
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_DisplayTextAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortIndexes)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortCopy)->DenseRange(0, 15, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortForList)->DenseRange(0, WordIsarSortBys::kCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerStatsAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
