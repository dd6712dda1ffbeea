// Lesson planning over a large deck, and the FSRS-6 step per call. The FSRS figure is
// compared with the reference implementation by compare_fsrs.sh beside this file.
#include "base/time/clock.h"
#include "shared/managers/fsrs_memory.h"
#include "shared/managers/learning_manager_helper.h"

#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

const Instant kNow = Instant::fromMicros(1'750'000'000LL * Instant::kMicrosPerSecond);

// A deck like a long-time user's: mostly reviewed terms with varied histories, some new,
// some learned, some with an FSRS-6 memory state, due dates spread around now.
std::vector<WordRef> makeDeck(std::size_t n) {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> historyLength(0, 14);
    std::uniform_int_distribution<int> answer(0, 9);
    std::uniform_int_distribution<std::int64_t> dueOffsetHours(-24 * 60, 24 * 30);
    std::vector<WordRef> deck;
    deck.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto w = std::make_shared<WordIsar>();
        w->id = static_cast<std::int64_t>(i + 1);
        w->text = QStringLiteral("term %1").arg(i);
        w->translation = QStringLiteral("translation %1").arg(i);
        const int len = historyLength(rng);
        for (int k = 0; k < len; ++k) {
            const int a = answer(rng);
            w->repetitions += a < 6 ? u'1' : a < 8 ? u'2' : a < 9 ? u'0' : u'3';
        }
        if (i % 50 == 0) w->repetitions += u'9';
        if (i % 3 == 0 && !w->repetitions.isEmpty()) {
            w->memoryStability = 0.5 + static_cast<double>(i % 200);
            w->memoryDifficulty = 1.0 + static_cast<double>(i % 9);
        }
        w->nextRepetitionDate = kNow.addSeconds(dueOffsetHours(rng) * 3600);
        w->lastRepetitionDate = w->nextRepetitionDate.addDays(-3);
        deck.push_back(std::move(w));
    }
    return deck;
}

void planLesson(benchmark::State& state, std::int64_t limit, FlashcardLearningDeckFillingMode mode) {
    clockPod.overrideWith(std::make_shared<ManualClock>(kNow));
    const auto deck = makeDeck(static_cast<std::size_t>(state.range(0)));
    FlashcardLearningPreferences prefs;
    prefs.deckFillingMode = mode;
    std::size_t cards = 0;
    for (auto _ : state) {
        const auto words = LearningManagerHelper::prepareWordsByMode(deck, mode, limit);
        const auto ordered = LearningManagerHelper::orderWordsForSession(words, FlashcardLearningOrder::recommended);
        const auto plan = LearningManagerHelper::buildStackPlan(ordered, prefs, false);
        cards = plan.cards.size();
        benchmark::DoNotOptimize(cards);
    }
    state.counters["cards"] = static_cast<double>(cards);
    PodRegistry::resetAll();
}

// The default lesson: 25 terms of highest priority among the due terms.
void BM_LessonStack_Default25(benchmark::State& state) {
    planLesson(state, LearningSessionLimits::kDefaultLimit, FlashcardLearningDeckFillingMode::spacedRepetition);
}
BENCHMARK(BM_LessonStack_Default25)->Arg(50'000)->Unit(benchmark::kMillisecond);

// An unlimited lesson over every term that is not learned: the plan covers the whole deck.
void BM_LessonStack_UnlimitedAll(benchmark::State& state) {
    planLesson(state, LearningSessionLimits::kNoLimit, FlashcardLearningDeckFillingMode::all);
}
BENCHMARK(BM_LessonStack_UnlimitedAll)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The same calls as fsrs_reference/time_next.js makes on ts-fsrs.
void BM_FsrsNext(benchmark::State& state) {
    const FsrsMemory memory;
    struct Case { MemoryState s; int rating; int t; };
    std::vector<Case> cases;
    for (int i = 0; i < 1024; ++i) {
        cases.push_back({{0.5 + (i % 97) * 3.1, 1 + (i % 9) + 0.37}, 1 + (i % 3), 1 + (i % 60)});
    }
    std::size_t i = 0;
    double sink = 0;
    for (auto _ : state) {
        const Case& c = cases[i++ & 1023];
        sink += memory.next(c.s, c.rating, c.t).stability;
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_FsrsNext);

}  // namespace
}  // namespace tavirol

BENCHMARK_MAIN();
