// The streak calendar's computations over 3,000 lessons of 60 answers each: the words per
// day (distinct terms per lesson day) and the 182 cells of the activity grid, against a
// plain loop that only walks the same answer entries and sums their term ids.
#include "features/streak_calendar/streak_calendar_model.h"

#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

constexpr int kLessons = 3000;
constexpr int kAnswers = 60;

const std::vector<FlashcardsSession>& lessons() {
    static const std::vector<FlashcardsSession> all = [] {
        std::mt19937_64 random(7);
        std::vector<FlashcardsSession> out;
        out.reserve(kLessons);
        const Instant start = Instant::fromDateTime(QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::LocalTime));
        for (int i = 0; i < kLessons; ++i) {
            FlashcardsSession s;
            // about four lessons a day over two years, half of them with a stored offset
            s.sessionStartedAt = start.addMinutes(i * 6 * 60 + static_cast<std::int64_t>(random() % 300));
            if (i % 2) s.timeZoneOffsetMinutes = 60;
            s.wordStats.resize(kAnswers);
            for (auto& e : s.wordStats) e.wordIsarId = static_cast<std::int64_t>(random() % 5000);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return all;
}

void BM_WordsByDay(benchmark::State& state) {
    const auto& all = lessons();
    for (auto _ : state) benchmark::DoNotOptimize(StreakCalendarModel::wordsByDay(all));
    state.SetLabel("3000 lessons x 60 answers");
}
BENCHMARK(BM_WordsByDay)->Unit(benchmark::kMillisecond);

void BM_RecentCells(benchmark::State& state) {
    const auto words = StreakCalendarModel::wordsByDay(lessons());
    DaySet studied;
    for (const auto& [day, count] : words) studied.insert(day);
    DaySet frozen;
    for (auto d : studied) frozen.insert(d + 1);
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::LocalTime));
    for (auto _ : state) {
        benchmark::DoNotOptimize(StreakCalendarModel::recentCells(frozen, studied, words, now));
        benchmark::DoNotOptimize(StreakCalendarModel::recentTotals(studied, words, now));
    }
}
BENCHMARK(BM_RecentCells)->Unit(benchmark::kMillisecond);

// The floor: walking the same entries once, without grouping or counting.
void BM_PlainLoop(benchmark::State& state) {
    const auto& all = lessons();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& s : all)
            for (const auto& e : s.wordStats) sum += *e.wordIsarId + s.sessionStartedAt.micros / 86'400'000'000;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
