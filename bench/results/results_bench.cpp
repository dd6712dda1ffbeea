// The lesson results over a real database file of 50,000 terms and 3,000 lessons of 60
// answers: from the creation of the flow's view model to its summary holding the newest
// record (the record read from the file, as when the engine has no ended lesson), and on to
// every loader done; the whole-course readings of the worker (first study day, week
// progress); next to raw SQLite selects of the newest and of all lesson records in the same
// file.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "features/flashcards_learning_result/course_lessons_reader.h"
#include "features/flashcards_learning_result/flashcards_learning_result_notifier.h"
#include "services/isar/isar_service.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/repositories/words_repository.h"
#include "support/bench_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace tavirol {
namespace {

const Instant kNow = Instant::fromMicros(1'750'000'000LL * Instant::kMicrosPerSecond);
constexpr const char* kUser = "bench-user";
constexpr int kTerms = 50'000;
constexpr int kLessons = 3'000;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<IsarService> service;
    LearningCourse course;

    Fixture() {
        clockPod.overrideWith(std::make_shared<ManualClock>(kNow));
        service = bench::openBenchDatabase(dir.path());
        SignedInUser user;
        user.uid = QString::fromLatin1(kUser);
        currentUserPod().signIn(user);

        auto& db = *service->published();
        course = LearningCourse::create(QStringLiteral("en"), QStringLiteral("en-de"), QStringLiteral("de"),
                                        QString::fromLatin1(kUser));
        std::vector<WordIsar> terms;
        terms.reserve(kTerms);
        for (int i = 0; i < kTerms; ++i) {
            WordIsar w = WordIsar::create(QString::fromLatin1(kUser), {.languagePair = course.languagePair()});
            w.text = QStringLiteral("word %1").arg(i);
            w.translation = QStringLiteral("Wort %1").arg(i);
            w.repetitions = i % 3 == 0 ? QStringLiteral("222222") : QStringLiteral("1101");
            w.lastRepetitionDate = kNow.addDays(-1);
            w.nextRepetitionDate = kNow.addDays(2);
            terms.push_back(std::move(w));
        }
        db.writeTxn([&] {
            course.id = db.collection<LearningCourse>().put(course);
            auto words = db.collection<WordIsar>();
            words.putAll(terms);
            for (const auto& t : terms) words.setLink(t.id, "course", course.id);
            auto sessions = db.collection<FlashcardsSession>();
            for (int i = 0; i < kLessons; ++i) {
                FlashcardsSession s;
                s.userId = QString::fromLatin1(kUser);
                s.languagePairString = QStringLiteral("en-de");
                s.sessionStartedAt = kNow.addMinutes(-static_cast<std::int64_t>(i) * 170 - 6);
                s.sessionUpdatedAt = s.sessionStartedAt;
                s.completedAt = s.sessionStartedAt.addMinutes(5);
                s.completionStatus = SessionCompletionStatus::completed;
                s.timeZoneOffsetMinutes = 0;
                for (int k = 0; k < 60; ++k) {
                    WordFlashcardsSessionStats a;
                    a.wordIsarId = terms[std::size_t((i * 37 + k) % kTerms)].id;
                    a.outcome = k % 5 == 0 ? LearningSessionWordOutcome::dontRemember : LearningSessionWordOutcome::remember;
                    a.wasRemembered = k % 5 != 0;
                    a.isNewWord = k % 7 == 0;
                    a.answeredAt = s.sessionStartedAt.addSeconds(k * 4);
                    a.responseMs = 2000 + k;
                    a.cardType = RepetitionWordCardType::originFirst;
                    s.wordStats.push_back(a);
                }
                const std::int64_t id = sessions.put(s);
                sessions.setLink(id, "course", course.id);
            }
        });
    }
    CourseLessonsQuery query() const {
        return CourseLessonsQuery{service->databaseFolder(), IsarService::instanceName(), course.id,
                                  QString::fromLatin1(kUser), kNow};
    }
    QString file() const { return isar::Isar::fileFor(service->databaseFolder(), IsarService::instanceName()); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The application's services for the flow, with the lesson readings going to the file of
// the fixture's course and the platform questions answered at once.
class BenchResultServices final : public AppResultServices {
public:
    std::optional<FlashcardsSession> endedActiveSession() override { return std::nullopt; }
    QCoro::Task<std::optional<FlashcardsSession>> lastSession() override {
        auto reading = FlashcardsSessionsRepository().getLastSessionForCourseAndUserId(fixture().course, QString::fromLatin1(kUser));
        std::optional<FlashcardsSession> last = co_await reading;
        co_return last;
    }
    QCoro::Task<std::optional<SessionTreatsTally>> pendingTreatsTally() override { co_return std::nullopt; }
    QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t> ids) override {
        auto reading = WordsRepository().getAllByIds(std::move(ids));
        std::vector<WordIsar> terms = co_await reading;
        co_return terms;
    }
    void saveMissedWord(QString, QString) override {}
    bool isConfidenceCheckEnabled() override { return true; }
    QCoro::Task<bool> hasNotificationPermission() override { co_return false; }
    QCoro::Task<bool> isTimeToAskForReminders() override { co_return true; }
    QCoro::Task<std::int64_t> todaysLessonsCount() override {
        auto reading =
            FlashcardsSessionsRepository().getSessionsForDayAndCourseAndUserId(kNow, fixture().course, QString::fromLatin1(kUser));
        const std::vector<FlashcardsSession> today = co_await reading;
        co_return static_cast<std::int64_t>(today.size());
    }
    QCoro::Task<bool> isFirstStudyDay() override {
        auto reading = CourseLessonsReader::isFirstStudyDay(fixture().query());
        const bool first = co_await reading;
        co_return first;
    }
};

template <class Done>
void runEventsUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Creation to the summary holding the newest record, on the interface thread; then the rest
// of the loaders (the first study day in a worker) settle outside the timing.
void BM_Results_CreationToSummary(benchmark::State& state) {
    fixture();
    flashcardsLearningResultServicesPod.overrideWith(std::make_shared<BenchResultServices>());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto notifier = std::make_unique<FlashcardsLearningResultNotifier>();
        runEventsUntil([&] { return notifier->hasSession(); });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (notifier->stepName() != QStringLiteral("summary") ||
            notifier->state().lastSession->sessionStartedAt != kNow.addMinutes(-6)) {
            state.SkipWithError("the summary does not hold the newest record");
            break;
        }
        runEventsUntil([&] { return notifier->loadersSettled(); });
    }
    flashcardsLearningResultServicesPod.overrideWith(nullptr);
}
BENCHMARK(BM_Results_CreationToSummary)->UseManualTime()->Unit(benchmark::kMillisecond);

// Creation to every local loader done, the worker's whole-course reading included.
void BM_Results_CreationToLoadersSettled(benchmark::State& state) {
    fixture();
    flashcardsLearningResultServicesPod.overrideWith(std::make_shared<BenchResultServices>());
    for (auto _ : state) {
        auto notifier = std::make_unique<FlashcardsLearningResultNotifier>();
        runEventsUntil([&] { return notifier->loadersSettled(); });
    }
    flashcardsLearningResultServicesPod.overrideWith(nullptr);
}
BENCHMARK(BM_Results_CreationToLoadersSettled)->Unit(benchmark::kMillisecond);

// What the worker does for the first study day.
void BM_Results_FirstStudyDay(benchmark::State& state) {
    const auto q = fixture().query();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CourseLessonsReader::readIsFirstStudyDay(q));
    }
}
BENCHMARK(BM_Results_FirstStudyDay)->Unit(benchmark::kMillisecond);

// What the worker does for the week step (with a goal: the record's 12 weeks are read).
void BM_Results_WeekProgress(benchmark::State& state) {
    const auto q = fixture().query();
    for (auto _ : state) {
        const WeekProgress w = CourseLessonsReader::readWeekProgress(q, 13);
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
