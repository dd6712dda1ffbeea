// The practice card's data over a large deck, run at every change of the deck, next to the
// lesson planning it is built on (the same deck, the same run).
#include "base/time/clock.h"
#include "shared/components/practice_card.h"
#include "shared/managers/learning_manager_helper.h"

#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

const Instant kNow = Instant::fromMicros(1'750'000'000LL * Instant::kMicrosPerSecond);

// A long-time user's deck: varied histories, some new, some learned, due dates around now.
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

// The reference: planning the default lesson of 25 terms.
void BM_LessonStack_Default25(benchmark::State& state) {
    clockPod.overrideWith(std::make_shared<ManualClock>(kNow));
    const auto deck = makeDeck(static_cast<std::size_t>(state.range(0)));
    FlashcardLearningPreferences prefs;
    for (auto _ : state) {
        const auto words = LearningManagerHelper::prepareWordsByMode(deck, prefs.deckFillingMode, 25);
        const auto ordered = LearningManagerHelper::orderWordsForSession(words, FlashcardLearningOrder::recommended);
        const auto plan = LearningManagerHelper::buildStackPlan(ordered, prefs, false);
        benchmark::DoNotOptimize(plan.cards.size());
    }
    PodRegistry::resetAll();
}
BENCHMARK(BM_LessonStack_Default25)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The practice card's data with the default limit (the card computes it on the interface
// thread at every deck change).
void BM_PracticeCardData_Default(benchmark::State& state) {
    clockPod.overrideWith(std::make_shared<ManualClock>(kNow));
    const auto deck = makeDeck(static_cast<std::size_t>(state.range(0)));
    const LearningCourse course = LearningCourse::create(QStringLiteral("en"), QStringLiteral("en-de"), QStringLiteral("de"));
    FlashcardLearningPreferences prefs;
    prefs.isUnlimitedSession = false;  // a limited lesson at its default size
    std::int64_t planned = 0;
    for (auto _ : state) {
        const PracticeCardData d = buildPracticeCardData(course, deck, prefs, kNow);
        planned = d.plannedWordsCount;
        benchmark::DoNotOptimize(planned);
    }
    state.counters["planned"] = static_cast<double>(planned);
    PodRegistry::resetAll();
}
BENCHMARK(BM_PracticeCardData_Default)->Arg(50'000)->Unit(benchmark::kMillisecond);

// Unlimited lessons plan the whole deck; the card runs this in a worker after a quiet time.
void BM_PracticeCardData_Unlimited(benchmark::State& state) {
    clockPod.overrideWith(std::make_shared<ManualClock>(kNow));
    const auto deck = makeDeck(static_cast<std::size_t>(state.range(0)));
    const LearningCourse course = LearningCourse::create(QStringLiteral("en"), QStringLiteral("en-de"), QStringLiteral("de"));
    FlashcardLearningPreferences prefs;
    prefs.isUnlimitedSession = true;
    prefs.deckFillingMode = FlashcardLearningDeckFillingMode::all;
    for (auto _ : state) {
        const PracticeCardData d = buildPracticeCardData(course, deck, prefs, kNow);
        benchmark::DoNotOptimize(d.plannedWordsCount);
    }
    PodRegistry::resetAll();
}
BENCHMARK(BM_PracticeCardData_Unlimited)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
