// The studied days and the current streak recomputed after one lesson save, over a course
// of 1,500 lessons of 20 answers each: reading only each lesson's start, offset and
// whether it has answers, against the same query decoding whole records. The save itself
// (one more answer on the newest lesson) is not timed; both report the median and the
// 99th percentile of single recomputes.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "services/isar/isar_service.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/streak_stats_calculations_service.h"
#include "support/bench_database.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace tavirol {
namespace {

constexpr int kLessons = 1'500;
constexpr int kAnswers = 20;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<IsarService> service;
    LearningCourse course;
    FlashcardsSession newest;

    Fixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        service = bench::openBenchDatabase(dir.path());
        auto& db = *service->published();
        course = LearningCourse::create(QStringLiteral("en-US"), QStringLiteral("en-US_es-ES"), QStringLiteral("es-ES"),
                                        QStringLiteral("user"));
        db.writeTxn([&] { db.collection<LearningCourse>().put(course); });
        // One lesson a day (some days two), ending today.
        const Instant now = clockPod().now();
        std::vector<FlashcardsSession> lessons;
        for (int i = 0; i < kLessons; ++i) {
            FlashcardsSession s = FlashcardsSession::create(QStringLiteral("en-US_es-ES"));
            s.userId = QStringLiteral("user");
            // Whole-number arithmetic, cut towards zero: the last lesson and the one before it
            // both give 0 days, the next gives -18 / 10 = -1, and the first gives -13491 / 10 =
            // -1349. No day from 0 to -1349 is left out, so the 1,500 lessons cover 1,350 days in
            // a row.
            s.sessionStartedAt = now.addDays(-(kLessons - 1 - i) * 9 / 10);
            s.sessionUpdatedAt = s.sessionStartedAt;
            for (int a = 0; a < kAnswers; ++a) {
                // The word ids run from 0 to 1499 * 20 + 19 = 29999 without repeats. The fixture
                // stores no terms, so they point to no record.
                s.wordStats.push_back({.answeredAt = s.sessionStartedAt.addSeconds(a * 10),
                                       .cardType = RepetitionWordCardType::originFirst,
                                       .isNewWord = a % 3 == 0,
                                       .outcome = LearningSessionWordOutcome::remember,
                                       .responseMs = 1500,
                                       .wasRemembered = true,
                                       .wordIsarId = i * kAnswers + a});
            }
            lessons.push_back(std::move(s));
        }
        db.writeTxn([&] {
            auto collection = db.collection<FlashcardsSession>();
            collection.putAll(lessons);
            for (const auto& s : lessons) collection.setLink(s.id, "course", course.id);
        });
        // Copied after putAll, so the copy carries the stored id and saveOneLesson replaces this
        // record instead of adding another.
        newest = lessons.back();
    }

    // What every answer does: the newest lesson stored again with one more entry.
    void saveOneLesson() {
        auto& db = *service->published();
        WordFlashcardsSessionStats entry = newest.wordStats.back();
        entry.answeredAt = clockPod().now();
        newest.wordStats.push_back(entry);
        // The whole record is written again and is one answer longer each time: in a full run its
        // 20 answers grow to 320 over the 300 iterations of the first benchmark, and the second
        // goes on from there to 420.
        db.writeTxn([&] { db.collection<FlashcardsSession>().put(newest); });
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    // With 300 samples 0.99 gives index 297; with the 100 of the whole-record benchmark it gives
    // 99, the slowest sample.
    const auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

// Runs one way of recomputing against the shared fixture. recompute takes the database and the
// course and returns the streak length, which is reported so that the two ways can be compared for
// the same result.
template <class Recompute>
void measure(benchmark::State& state, Recompute recompute) {
    auto& f = fixture();
    std::vector<double> micros;
    std::int64_t length = 0;
    for (auto _ : state) {
        // Saved before t0, so each recompute meets a changed lesson and not the unchanged data of
        // the previous round.
        f.saveOneLesson();
        const auto t0 = std::chrono::steady_clock::now();
        length = recompute(*f.service->published(), f.course);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        // The library takes seconds here: 250 microseconds are passed as 0.00025.
        state.SetIterationTime(micros.back() / 1e6);
    }
    state.counters["streak"] = static_cast<double>(length);
    reportPercentiles(state, micros);
}

void BM_StreakRecompute_StartsOnly(benchmark::State& state) {
    measure(state, [](isar::Isar& db, const LearningCourse& course) {
        std::vector<StreakSession> sessions;
        static QObject context;
        // The reader is kept across iterations, so its construction falls into the first timed
        // recompute only, and it keeps the course id of that first call. context is declared
        // before it and is therefore destroyed after it.
        static LessonStartsReader reader(fixture().service->published(), course.id, QStringLiteral("user"), &context);
        for (const auto& row : reader.read()) {
            if (row.hasEntries) sessions.push_back(StreakStatsCalculationsService::streakSessionOf(row.start, row.offsetMinutes));
        }
        const Instant now = clockPod().now();
        const DaySet days = StreakStatsCalculationsService::studiedDays(sessions, now);
        return StreakStatsCalculationsService::calculateCurrentStreak(days, now).length;
    });
}
// UseManualTime makes the library use the times given to SetIterationTime; otherwise the save
// would be counted.
BENCHMARK(BM_StreakRecompute_StartsOnly)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_StreakRecompute_WholeRecords(benchmark::State& state) {
    measure(state, [](isar::Isar& db, const LearningCourse& course) {
        // The condition on the link keeps lessons whose linked course has this id and is not
        // deleted.
        const auto lessons =
            db.collection<FlashcardsSession>()
                .filter(FlashcardsSessionQuery::userIdEqualTo(QStringLiteral("user")) &&
                        isar::Condition::link("course", LearningCourseQuery::idEqualTo(course.id) &&
                                                            LearningCourseQuery::deletedAtIsNull()))
                .sortByDesc("sessionStartedAt")
                .findAll();
        const Instant now = clockPod().now();
        const DaySet days =
            StreakStatsCalculationsService::studiedDays(StreakStatsCalculationsService::streakSessionsOf(lessons), now);
        return StreakStatsCalculationsService::calculateCurrentStreak(days, now).length;
    });
}
BENCHMARK(BM_StreakRecompute_WholeRecords)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace
}  // namespace tavirol
