// One keystroke in the word list's search field over 50,000 terms (search, tab and filter
// pass, the shown order and the tab counts) against sorting the same terms once in the
// same order. A keystroke must fit in one 60 Hz frame (16 ms) and cost less than the sort.
#include "features/word_list/word_list_context.h"
#include "shared/models/word_isar_sort_by.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

constexpr int kWordListBenchTerms = 50'000;

const std::vector<WordRef>& benchDeck() {
    static const std::vector<WordRef> terms = [] {
        std::mt19937 rng(42);
        const char answers[] = {'1', '2', '3', '0', '1', '1', '0', '9'};
        const char* words[] = {"haus", "Baum", "élan", "wasser", "zeit", "apfel", "&amp;Co", "straße"};
        std::vector<WordRef> out;
        out.reserve(kWordListBenchTerms);
        for (int i = 0; i < kWordListBenchTerms; ++i) {
            auto w = std::make_shared<WordIsar>();
            w->id = i + 1;
            w->userId = QStringLiteral("u1");
            w->text = QString::fromUtf8(words[rng() % 8]) + QString::number(rng() % 100000);
            w->translation = QStringLiteral("translation %1").arg(i);
            const int len = static_cast<int>(rng() % 12);
            for (int k = 0; k < len; ++k) w->repetitions.append(QLatin1Char(answers[rng() % 8]));
            w->createdAt = Instant::fromMicros(static_cast<std::int64_t>(rng() % 1'000'000) * 1'000'000);
            w->lastRepetitionDate = w->createdAt.addSeconds(rng() % 100000);
            w->nextRepetitionDate = w->lastRepetitionDate.addMinutes(rng() % 100000);
            w->source = static_cast<WordIsarSource>(rng() % 11);
            out.push_back(std::move(w));
        }
        return out;
    }();
    return terms;
}

// The same order the view shows (the default, newest first).
void BM_SortedIndexes(benchmark::State& state) {
    std::vector<WordIsar> copies;
    for (const auto& t : benchDeck()) copies.push_back(*t);
    for (auto _ : state) {
        auto idx = WordIsarSortBys::sortedIndexes(WordIsarSortBy::createDateDesc, copies);
        benchmark::DoNotOptimize(idx.data());
    }
}
BENCHMARK(BM_SortedIndexes)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
    WordListScope scope(std::nullopt, benchDeck());
    scope.context().setStatusTab(WordListStatusTab::learning);
    scope.context().toggleFilter(WordListFilter::practisedOneToFour);
    scope.context().toggleFilter(WordListFilter::sourceMine);
    // Warm: texts, statistics, the tab and filter pass and the order are cached per deck.
    benchmark::DoNotOptimize(scope.derived().shownTerms());
    const QString typed[] = {QStringLiteral("ha"), QStringLiteral("hau"), QStringLiteral("haus1")};
    std::size_t i = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        scope.context().setSearchQuery(typed[i++ % 3]);
        const auto terms = scope.derived().shownTerms();
        const auto counts = scope.derived().statusCounts();
        shown = terms->size();
        benchmark::DoNotOptimize(counts);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
