// One re-plan of the reminders over a course of 1,500 lessons of 20 answers each and
// 50,000 terms, with notifications kept in memory: the lessons' starts and offsets are
// read without their answers and only the last lesson whole. Against it, the floor: the
// same starts and offsets read straight from SQLite.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "platform/host_assets.h"
#include "platform/key_value_store.h"
#include "platform/local_notifications.h"
#include "services/isar/isar_service.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/reminders/reminders_service.h"
#include "support/bench_database.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace tavirol {
namespace {

// With 20 answers a lesson there are 30,000 answers for 50,000 terms, so no two answers in the
// stored course name the same term.
constexpr int kLessons = 1'500;
constexpr int kAnswers = 20;
constexpr int kTerms = 50'000;
const QString kUser = QStringLiteral("user");

// Keeps the notifications in a map instead of handing them to the platform. Each coroutine
// finishes without suspending, so no platform wait enters the timing.
class MemoryNotifications final : public LocalNotifications {
public:
    std::map<std::int64_t, LocalNotificationRequest> scheduled;
    QCoro::Task<void> initialize(std::vector<LocalNotificationCategory>, TapHandler) override { co_return; }
    std::optional<LocalNotificationResponse> takeLaunchResponse() override { return std::nullopt; }
    QCoro::Task<void> schedule(LocalNotificationRequest r) override {
        // An id scheduled again replaces its earlier request, so the map holds one entry per id.
        // std::move is only a cast: r.id has been read by the time the assignment moves r.
        scheduled[r.id] = std::move(r);
        co_return;
    }
    QCoro::Task<void> cancel(std::int64_t id) override {
        scheduled.erase(id);
        co_return;
    }
    QCoro::Task<std::vector<PendingLocalNotification>> pending() override {
        std::vector<PendingLocalNotification> out;
        // The order is by ascending id, as the map keeps it, not by the time of the notification.
        for (const auto& [id, r] : scheduled) out.push_back({id, r.title, r.body, r.payload});
        co_return out;
    }
    QCoro::Task<std::vector<std::int64_t>> shownIds() override { co_return std::vector<std::int64_t>{}; }
};

// Answers the planner's questions with fixed values, while lessons and terms come from the
// fixture's database. course and deck must be filled by the fixture before a re-plan.
class BenchSources final : public ReminderSources {
public:
    LearningCourse course;
    std::vector<std::shared_ptr<WordIsar>> deck;
    // Kept as a member, so the same reader serves each re-plan and whatever it holds lasts between
    // them.
    ReminderLessonsReader reader;
    bool isAppInitialized() const override { return true; }
    bool areRemindersEnabled() const override { return true; }
    bool isSignedIn() const override { return true; }
    bool hasCurrentCourse() const override { return true; }
    QCoro::Task<ReminderLessons> lessons() override {
        // The task is held in a local so that it stays alive in this coroutine's frame until the
        // await is over.
        auto reading = reader.read(course, kUser, clockPod().now());
        co_return co_await reading;
    }
    StreakFreezeState freezeState() const override { return {{}, 2, 3}; }
    std::int64_t reminderHour() const override { return 19; }
    QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t> ids) override {
        FlashcardsSessionsRepository repository;
        auto opening = repository.database();
        auto db = co_await opening;
        std::vector<WordIsar> out;
        // The result follows the order of ids. An id with no stored term is left out, so the
        // result can be shorter than the request.
        for (auto id : ids)
            if (auto w = db->collection<WordIsar>().get(id)) out.push_back(std::move(*w));
        co_return out;
    }
    // Works from the deck in memory, so this step does not query the database.
    std::vector<WordIsar> toughTermCandidates() const override { return ReminderWords::toughCandidates(deck); }
};

struct Fixture {
    // Declared first and so destroyed last: the fixture lets go of its database service before the
    // folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<IsarService> service;
    std::shared_ptr<BenchSources> sources = std::make_shared<BenchSources>();
    std::shared_ptr<MemoryNotifications> notifications = std::make_shared<MemoryNotifications>();

    // Binds the services first, then signs the user in and fills the database. The same
    // notifications and sources objects are kept here and given to the pods, so later changes and
    // readings through the fixture reach the ones in use.
    Fixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        service = bench::openBenchDatabase(dir.path());
        hostAssetsPod.bind([] {
            return std::make_shared<HostAssets>(QCoreApplication::applicationDirPath() + QStringLiteral("/../../host_assets"));
        });
        // On Linux, Qt takes its generic data folder from this variable, so such files land in the
        // temporary folder and not in the user's own.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        keyValueStorePod.bind([folder = dir.path()] {
            return std::make_shared<IniKeyValueStore>(folder + QStringLiteral("/preferences.ini"));
        });
        localNotificationsPod.overrideWith(notifications);
        reminderSourcesPod.overrideWith(sources);
        debounceTimersPod.bind([] { return std::make_shared<QtDebounceTimers>(); });
        currentUserPod().signIn(SignedInUser{kUser});
        auto& db = *service->published();
        sources->course = LearningCourse::create(QStringLiteral("en-US"), QStringLiteral("en-US_es-ES"),
                                                 QStringLiteral("es-ES"), kUser);
        db.writeTxn([&] { db.collection<LearningCourse>().put(sources->course); });
        std::vector<WordIsar> terms(kTerms);
        for (int i = 0; i < kTerms; ++i) {
            terms[i].text = QStringLiteral("word %1").arg(i);
            terms[i].languagePairString = QStringLiteral("en-US_es-ES");
            // Every 50th term gets the string with zeros, which makes 1,000 of the 50,000.
            terms[i].repetitions = i % 50 == 0 ? QStringLiteral("1001") : QStringLiteral("11");
        }
        db.writeTxn([&] { db.collection<WordIsar>().putAll(terms); });
        // Moves the terms out of the vector, so this has to follow putAll, and terms must not be
        // read afterwards.
        for (auto& t : terms) sources->deck.push_back(std::make_shared<WordIsar>(std::move(t)));
        // One lesson a day (some days two), ending yesterday, so the plan has streak days.
        const Instant now = clockPod().now().addDays(-1);
        std::vector<FlashcardsSession> lessons;
        for (int i = 0; i < kLessons; ++i) {
            FlashcardsSession s = FlashcardsSession::create(QStringLiteral("en-US_es-ES"));
            s.userId = kUser;
            // Ten lessons cover nine days, by integer division that cuts towards zero. The last
            // lesson (i = 1499) gives 0 and the one before it -9 / 10 = 0, so both start at the
            // same instant; i = 1497 gives -18 / 10 = -1, and i = 0 gives -1349 days.
            s.sessionStartedAt = now.addDays(-(kLessons - 1 - i) * 9 / 10);
            s.sessionUpdatedAt = s.sessionStartedAt;
            // Answers are ten seconds apart, and a = 0, 4, 8, 12 and 16 are the missed ones: 5 of
            // 20. Lesson 0 names terms 1 to 20, and the last lesson 29,981 to 30,000.
            for (int a = 0; a < kAnswers; ++a)
                s.wordStats.push_back({.answeredAt = s.sessionStartedAt.addSeconds(a * 10),
                                       .outcome = a % 4 ? LearningSessionWordOutcome::remember
                                                        : LearningSessionWordOutcome::dontRemember,
                                       .responseMs = 1500,
                                       .wasRemembered = a % 4 != 0,
                                       .wordIsarId = static_cast<std::int64_t>(i * kAnswers + a) % kTerms + 1});
            lessons.push_back(std::move(s));
        }
        // The links use the ids the records hold after putAll, so they come second, in the same
        // transaction.
        db.writeTxn([&] {
            auto collection = db.collection<FlashcardsSession>();
            collection.putAll(lessons);
            for (const auto& s : lessons) collection.setLink(s.id, "course", sources->course.id);
        });
    }
};

// Built on the first call and then shared by both benchmarks, so the database is filled once and
// outside their loops.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Replan(benchmark::State& state) {
    // Comes before the service is asked for, so that the bindings are already in place.
    auto& f = fixture();
    auto& service = remindersServiceProvider();
    QCoro::waitFor(service.replan());  // the pictures are drawn once
    for (auto _ : state) QCoro::waitFor(service.replan());
    state.counters["planned"] = static_cast<double>(service.currentPlan().size());
    state.counters["scheduled"] = static_cast<double>(f.notifications->scheduled.size());
}
BENCHMARK(BM_Replan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Replan_RawLessonRows(benchmark::State& state) {
    auto& f = fixture();
    auto db = f.service->published();
    // Declared before the reader that is given its address, so it outlives the reader.
    QObject scope;
    const LessonStartsReader reader(db, f.sources->course.id, kUser, &scope);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto read = reader.readStarts();
        rows = read.size();
        benchmark::DoNotOptimize(read.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Replan_RawLessonRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
