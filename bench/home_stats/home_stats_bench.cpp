// The home statistics' hot paths: DeckStats::count on 50,000 terms split into the part on the
// calling thread (building the worker's input and mapping its answer back) and the worker's
// count, against a plain loop that only reads each term's history and two times; and
// SessionStats::of over 3,000 lessons of 60 answers, against a plain loop over their answers.
#include "features/home/home_stats_data.h"

#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

constexpr int kTerms = 50000;
constexpr int kLessons = 3000;
constexpr int kAnswers = 60;
const Instant kNow = Instant::fromDateTime(QDateTime(QDate(2026, 7, 1), QTime(12, 0)));

const std::vector<WordRef>& deck() {
    static const std::vector<WordRef> all = [] {
        std::mt19937_64 random(11);
        const QString histories[] = {QString(), QStringLiteral("1"), QStringLiteral("1012"), QStringLiteral("00120"),
                                     QStringLiteral("11229"), QStringLiteral("0100110")};
        std::vector<WordRef> out;
        out.reserve(kTerms);
        for (int i = 0; i < kTerms; ++i) {
            auto w = std::make_shared<WordIsar>();
            w->id = i;
            w->text = QStringLiteral("term %1").arg(i);
            w->repetitions = histories[random() % 6];
            w->lastRepetitionDate = kNow.addMinutes(-std::int64_t(random() % 100000));
            w->nextRepetitionDate = kNow.addMinutes(std::int64_t(random() % 20000) - 10000);
            out.push_back(std::move(w));
        }
        return out;
    }();
    return all;
}

const std::vector<FlashcardsSession>& lessons() {
    static const std::vector<FlashcardsSession> all = [] {
        std::mt19937_64 random(7);
        std::vector<FlashcardsSession> out;
        out.reserve(kLessons);
        const Instant start = kNow.addDays(-730);
        for (int i = 0; i < kLessons; ++i) {
            FlashcardsSession s;
            s.sessionStartedAt = start.addMinutes(i * 6 * 60 + std::int64_t(random() % 300));
            s.sessionUpdatedAt = s.sessionStartedAt.addMinutes(std::int64_t(random() % 20));
            s.wordStats.resize(kAnswers);
            for (auto& e : s.wordStats) {
                e.wordIsarId = std::int64_t(random() % 5000);
                e.outcome = LearningSessionWordOutcome(random() % 3);
            }
            out.push_back(std::move(s));
        }
        return out;
    }();
    return all;
}

// The calling thread's part: the triples, then the answer mapped back onto the deck.
void BM_DeckStatsCallingThread(benchmark::State& state) {
    const auto& terms = deck();
    const DeckFactsOutput facts = countDeckFacts(DeckStats::transferInput(terms, kNow));
    for (auto _ : state) {
        auto input = DeckStats::transferInput(terms, kNow);
        benchmark::DoNotOptimize(input);
        benchmark::DoNotOptimize(DeckStats::fromFacts(terms, facts));
    }
    state.SetLabel("50000 terms");
}
BENCHMARK(BM_DeckStatsCallingThread)->Unit(benchmark::kMillisecond);

void BM_DeckStatsWorker(benchmark::State& state) {
    const auto input = DeckStats::transferInput(deck(), kNow);
    for (auto _ : state) benchmark::DoNotOptimize(countDeckFacts(input));
    state.SetLabel("50000 terms");
}
BENCHMARK(BM_DeckStatsWorker)->Unit(benchmark::kMillisecond);

// The floor: reading each term's history and two times once.
void BM_PlainDeckLoop(benchmark::State& state) {
    const auto& terms = deck();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& w : terms) sum += w->repetitions.size() + w->lastRepetitionDate.millis() + w->nextRepetitionDate.millis();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainDeckLoop)->Unit(benchmark::kMillisecond);

void BM_SessionStats(benchmark::State& state) {
    const auto& all = lessons();
    for (auto _ : state) benchmark::DoNotOptimize(SessionStats::of(all, 400, kNow));
    state.SetLabel("3000 lessons x 60 answers");
}
BENCHMARK(BM_SessionStats)->Unit(benchmark::kMillisecond);

// The floor for SessionStats: walking the same answers once, reading each term id and outcome.
void BM_PlainLessonLoop(benchmark::State& state) {
    const auto& all = lessons();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& s : all)
            for (const auto& e : s.wordStats) sum += *e.wordIsarId + static_cast<int>(*e.outcome);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainLessonLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
