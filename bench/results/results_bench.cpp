// The whole-course reading of the lesson results (first study day, week progress) over a
// real database file of 3,000 lessons of 60 answers, next to raw SQLite selects of the
// newest and of all lesson records in the same file.
#include "base/time/clock.h"
#include "features/flashcards_learning_result/course_lessons_reader.h"
#include "main/isar_collections.h"
#include "services/isar/isar.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace tavirol {
namespace {

const Instant kNow = Instant::fromMicros(1'750'000'000LL * Instant::kMicrosPerSecond);
constexpr const char* kUser = "bench-user";

struct Fixture {
    QTemporaryDir dir;
    std::int64_t courseId = 0;
    Fixture() {
        clockPod.overrideWith(std::make_shared<ManualClock>(kNow));
        auto db = isar::Isar::open({.directory = dir.path(), .schemas = isarCollections()});
        LearningCourse course = LearningCourse::create(QStringLiteral("en"), QStringLiteral("en-de"), QStringLiteral("de"),
                                                       QString::fromLatin1(kUser));
        db->writeTxn([&] {
            auto courses = db->collection<LearningCourse>();
            courseId = courses.put(course);
            auto sessions = db->collection<FlashcardsSession>();
            for (int i = 0; i < 3000; ++i) {
                FlashcardsSession s;
                s.userId = QString::fromLatin1(kUser);
                s.languagePairString = QStringLiteral("en-de");
                s.sessionStartedAt = kNow.addMinutes(-static_cast<std::int64_t>(i) * 170);
                s.sessionUpdatedAt = s.sessionStartedAt;
                s.completedAt = s.sessionStartedAt.addMinutes(5);
                s.completionStatus = SessionCompletionStatus::completed;
                s.timeZoneOffsetMinutes = 0;
                for (int k = 0; k < 60; ++k) {
                    WordFlashcardsSessionStats a;
                    a.wordIsarId = (i * 37 + k) % 50'000 + 1;
                    a.outcome = k % 5 == 0 ? LearningSessionWordOutcome::dontRemember : LearningSessionWordOutcome::remember;
                    a.wasRemembered = k % 5 != 0;
                    a.isNewWord = k % 7 == 0;
                    a.answeredAt = s.sessionStartedAt.addSeconds(k * 4);
                    a.responseMs = 2000 + k;
                    a.cardType = RepetitionWordCardType::originFirst;
                    s.wordStats.push_back(a);
                }
                const std::int64_t id = sessions.put(s);
                sessions.setLink(id, "course", courseId);
            }
        });
    }
    CourseLessonsQuery query() const {
        return CourseLessonsQuery{dir.path(), QStringLiteral("isar_db"), courseId, QString::fromLatin1(kUser), kNow};
    }
    QString file() const { return isar::Isar::fileFor(dir.path(), QStringLiteral("isar_db")); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// What the worker does for the first study day.
void BM_Results_FirstStudyDay(benchmark::State& state) {
    const auto q = fixture().query();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LearningStatsCalculations::isFirstStudyDay(CourseLessonsReader::read(q)));
    }
}
BENCHMARK(BM_Results_FirstStudyDay)->Unit(benchmark::kMillisecond);

// What the worker does for the week step.
void BM_Results_WeekProgress(benchmark::State& state) {
    const auto q = fixture().query();
    for (auto _ : state) {
        const WeekProgress w = LearningStatsCalculations::weekProgress(13, q.now, CourseLessonsReader::read(q));
        benchmark::DoNotOptimize(w.total());
    }
}
BENCHMARK(BM_Results_WeekProgress)->Unit(benchmark::kMillisecond);

void rawSelect(benchmark::State& state, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().file().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) bytes += sqlite3_column_bytes(st, 0);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB/iter"] = static_cast<double>(bytes) / 1048576.0 / static_cast<double>(state.iterations());
    sqlite3_close(db);
}

// Baselines: the newest record and every record, as raw selects.
void BM_Raw_NewestRecord(benchmark::State& state) {
    rawSelect(state, "SELECT \"wordStats\" FROM \"FlashcardsSession\" ORDER BY \"sessionStartedAt\" DESC LIMIT 1");
}
BENCHMARK(BM_Raw_NewestRecord)->Unit(benchmark::kMicrosecond);
void BM_Raw_AllRecords(benchmark::State& state) {
    rawSelect(state, "SELECT \"wordStats\" FROM \"FlashcardsSession\"");
}
BENCHMARK(BM_Raw_AllRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
