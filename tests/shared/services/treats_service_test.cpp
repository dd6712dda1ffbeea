/*
 * Runs TreatsService over a real repository, with a scripted HTTP backend in place of the server.
 * A test scripts the answers, starts an engine for a user, reports lessons or progress, runs sync,
 * and then compares the engine's state with the stored rows and the recorded requests. The
 * callbacks given to the engine read the fixture's fields when they are called, so a test can
 * change the config or the counts between two steps. Scripts are set before the step that may
 * send, because a report also starts sending in the background.
 */
#include "api/public_api/public_api_service.h"
#include "shared/repository_test_base.h"
#include "shared/services/treats_service/treats_service.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"

#include <gtest/gtest.h>

using namespace tavirol;
using namespace tavirol::test;

namespace {

// The database outlives the engine within a test, so calling startAs a second time for the same
// user acts as a restart of the app.
class TreatsServiceTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        bindFakeClientSources();
        publicApiServicePod.overrideWith(
            std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{5000, 5000, 5000}));
        // The backend answers signed-in users only.
        auto tokens = std::make_shared<FakeIdTokenSource>();
        tokens->token = QStringLiteral("token");
        currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u1"), .idTokens = tokens});
        config.enabled = true;
        config.amounts.dailyStudyMinAnswers = 100;  // lessons below earn no daily bonus here
        // The default answer lists no results. Posts then succeed, but the sent events stay
        // pending, which several tests rely on.
        scriptEvents({});
    }
    void TearDown() override {
        // Waits for a pass that is still running, so that no background work reaches the fixture
        // after it is torn down.
        if (engine) run(engine->sync());
        engine.reset();
        // The client goes first, so that its open connections do not hold the backend's stop.
        publicApiServicePod.overrideWith(nullptr);
        RepositoryTest::TearDown();
    }

    // Each callback holds a plain pointer to the fixture, so an engine must not outlive it. The
    // numbered ids make event ids predictable: scripts can name uuid-1 and uuid-2 in advance.
    std::shared_ptr<TreatsService> makeEngine() {
        TreatsService::Dependencies deps;
        deps.repository = std::make_shared<TreatsRepository>();
        deps.api = std::make_shared<TreatsApi>(publicApiServicePod.get());
        deps.config = [this] { return config; };
        deps.uuid = [this] { return QStringLiteral("uuid-%1").arg(++uuids); };
        // This lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine frame. That object must therefore stay alive until the task has finished. The
        // counter goes up before the throw, so failed counts are included.
        deps.countPastProgress = [this](QString, Instant) -> QCoro::Task<std::optional<PastProgress>> {
            ++pastCounts;
            if (pastFails) throw std::runtime_error("no course");
            co_return std::as_const(past);
        };
        deps.countProgress = [this](QString) -> QCoro::Task<TreatsProgress> { co_return std::as_const(progress); };
        return std::make_shared<TreatsService>(std::move(deps));
    }
    // The stored events and snapshot are loaded by setUser, so rows must be stored before this
    // call.
    void startAs(const QString& user) {
        engine = makeEngine();
        run(engine->setUser(user));
        ASSERT_TRUE(engine->hasSnapshot());
    }

    // The events answer: each (event id, status, awards), with a balance.
    struct Result {
        std::string id;
        std::string status;
        std::vector<std::pair<std::string, int>> awards;
    };
    static ScriptedAnswer eventsAnswer(const std::vector<Result>& results, int balance = 0) {
        return ScriptedAnswer::json(eventsJson(results, balance));
    }
    // Kept apart from eventsAnswer because a slow answer needs the bare JSON body.
    static Json eventsJson(const std::vector<Result>& results, int balance = 0) {
        // Starting from an explicit array makes an empty list serialize as [] and not as null.
        Json list = Json::array();
        for (const auto& r : results) {
            Json awards = Json::array();
            for (const auto& [rule, amount] : r.awards) awards.push_back({{"rule", rule}, {"amount", amount}});
            list.push_back({{"event_id", r.id}, {"status", r.status}, {"awards", awards}});
        }
        return Json{{"enabled", true}, {"balance", balance}, {"results", list}};
    }
    void scriptEvents(std::vector<ScriptedAnswer> answers) {
        // An empty script would leave the endpoint without an answer, so it is replaced by one
        // answer without results.
        if (answers.empty()) answers.push_back(eventsAnswer({}));
        backend.script("POST", "/api/v1/public/treats/events", std::move(answers));
    }
    std::vector<RecordedRequest> eventPosts() const {
        std::vector<RecordedRequest> out;
        for (auto& r : backend.requests()) {
            if (r.path == "/api/v1/public/treats/events") out.push_back(r);
        }
        return out;
    }
    // The local date is taken from the current clock. A test that moves occurredAt afterwards
    // leaves the date as it was.
    TreatEvent storedEvent(const QString& id, std::int64_t amount, const QString& user = QStringLiteral("u1")) {
        TreatEvent e;
        e.userId = user;
        e.eventId = id;
        e.occurredAt = clock->now();
        e.localDate = TreatsRules::localDate(clock->now());
        e.amount = amount;
        return e;
    }
    void store(std::vector<TreatEvent> events, std::optional<TreatsSnapshot> snapshot = std::nullopt) {
        TreatsRepository repository;
        auto writing = repository.persist(std::move(events), {}, std::move(snapshot));
        run(std::move(writing));
    }
    // Reads through a repository of its own, so the check sees what reached the database and not
    // what the engine holds in memory.
    std::vector<TreatEvent> storedEvents(const QString& user = QStringLiteral("u1")) {
        TreatsRepository repository;
        return run(repository.getEvents(user));
    }

    FakeBackend backend;
    TreatsConfig config;
    TreatsProgress progress;
    int uuids = 0;
    int pastCounts = 0;
    bool pastFails = false;
    std::optional<PastProgress> past;
    // Declared last, so it is destroyed first, before the fields its callbacks read.
    std::shared_ptr<TreatsService> engine;
};

}  // namespace

TEST_F(TreatsServiceTest, AServerAmountBelowTheLocalOneLowersTheUnseenTreats) {
    struct Case {
        const char* name;
        int applied;
        std::int64_t unseen;
    };
    // Each case has its own user, so the rows and the id session-1 of the first case do not count
    // as already recorded in the second.
    for (const Case c : {Case{"applied as 25", 25, 25}, Case{"applied as 40", 40, 31}}) {
        const QString user = QStringLiteral("user-") + QString::number(c.applied);
        scriptEvents({eventsAnswer({{"session-1", "applied", {{"session", c.applied}}}}, c.applied)});
        startAs(user);
        // The award of 31 is the local estimate, returned before the backend has answered. If the
        // backend applies 25, the unseen amount drops to 25; if it applies 40, it stays at 31,
        // since an answer only lowers it. The balance follows the backend in both cases.
        const auto awards = run(engine->reportSessionFinished(12, true, QStringLiteral("session-1"), std::nullopt, 9));
        ASSERT_EQ(awards.size(), 1u) << c.name;
        EXPECT_EQ(awards[0].amount, 31) << c.name;
        // No sync is called here: the report itself starts the sending.
        ASSERT_TRUE(waitUntil([&] { return engine->pendingAmount() == 0; })) << c.name;
        EXPECT_EQ(engine->unseenAmount(), c.unseen) << c.name;
        EXPECT_EQ(engine->balance(), c.applied) << c.name;
        EXPECT_EQ(storedEvents(user).at(0).status, TreatEventStatus::done) << c.name;
        // Lets the running pass end before the next case replaces the engine.
        run(engine->sync());
    }
}

TEST_F(TreatsServiceTest, BalanceCountsPendingEventsAndTheShownFigureNeverGoesBelowZero) {
    TreatsSnapshot snapshot;
    snapshot.userId = QStringLiteral("u1");
    snapshot.balance = 100;
    store({storedEvent(QStringLiteral("session-1"), 31), storedEvent(QStringLiteral("session-2"), 10)}, snapshot);
    // The 503 keeps both events pending, so the balance is the stored 100 plus 31 and 10. Events
    // loaded from storage are not unseen, so the shown balance is 141 as well.
    scriptEvents({ScriptedAnswer::empty(503)});
    startAs(QStringLiteral("u1"));
    EXPECT_EQ(engine->balance(), 141);
    EXPECT_EQ(engine->pendingAmount(), 41);
    EXPECT_EQ(engine->shownBalance(), 141);

    // A lesson of 31 that the backend applies while 11 treats were spent elsewhere.
    scriptEvents({eventsAnswer({{"session-9", "applied", {{"session", 31}}}}, 20)});
    engine = nullptr;
    startAs(QStringLiteral("u9"));
    run(engine->reportSessionFinished(12, true, QStringLiteral("session-9"), std::nullopt, 9));
    ASSERT_TRUE(waitUntil([&] { return engine->pendingAmount() == 0; }));
    EXPECT_EQ(engine->balance(), 20);
    EXPECT_EQ(engine->unseenAmount(), 31);
    // The shown figure is the balance less the unseen treats. Here that is 20 - 31 = -11, which is
    // raised to 0.
    EXPECT_EQ(engine->shownBalance(), 0);
    // A negative reveal changes nothing, and one above the unseen amount stops at it: of the 50
    // only 31 are taken.
    engine->revealUnseen(-5);
    EXPECT_EQ(engine->unseenAmount(), 31);
    engine->revealUnseen(50);
    EXPECT_EQ(engine->unseenAmount(), 0);
    EXPECT_EQ(engine->shownBalance(), 20);
}

TEST_F(TreatsServiceTest, AWelcomeStepIsRecordedOnceAcrossReportsAndRestarts) {
    startAs(QStringLiteral("u1"));
    const auto first = run(engine->reportOnce(TreatEventType::onboardingCompleted));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->at(0).amount, 25);
    EXPECT_FALSE(run(engine->reportOnce(TreatEventType::onboardingCompleted)).has_value());
    // Progress can be reported many times, so it is not accepted as a one-time step.
    EXPECT_THROW(run(engine->reportOnce(TreatEventType::progress)), TreatsArgumentError);
    run(engine->sync());

    // The new engine starts with empty memory and has to recognize the recorded step from the
    // database.
    startAs(QStringLiteral("u1"));
    EXPECT_FALSE(run(engine->reportOnce(TreatEventType::onboardingCompleted)).has_value());
    EXPECT_FALSE(engine->hasReadyGift());  // past progress is not counted yet in this run
    run(engine->sync());
    ASSERT_EQ(storedEvents().size(), 1u);
    EXPECT_EQ(storedEvents().at(0).eventId, "onboarding_completed");
    // A pending welcome event is a gift at once; opened, it stays opened after a restart.
    const auto gift = engine->readyGift();
    ASSERT_TRUE(gift.has_value());
    EXPECT_EQ(gift->kind(), TreatsGiftKind::welcome);
    // A waiting gift is held back from the shown figure: 25 pending less 25 in the gift leaves 0.
    // Opening it moves the 25 to the unseen amount.
    EXPECT_EQ(engine->shownBalance(), 0);
    engine->openGift(*gift);
    EXPECT_EQ(engine->unseenAmount(), 25);
    EXPECT_FALSE(engine->hasReadyGift());
    // The opened type is written in the background. Restarting before it is stored would bring the
    // gift back.
    ASSERT_TRUE(waitUntil([&] {
        TreatsRepository repository;
        const auto snapshot = run(repository.getSnapshot(QStringLiteral("u1")));
        return snapshot && !snapshot->shownGiftTypes.empty();
    }));
    run(engine->sync());
    startAs(QStringLiteral("u1"));
    run(engine->sync());
    EXPECT_FALSE(engine->hasReadyGift());
}

TEST_F(TreatsServiceTest, APendingPastProgressHoldsEveryGiftBackAndADuplicateWelcomeIsNoGift) {
    past = PastProgress{10, 0, 3};
    // The failing backend keeps both events pending. The welcome alone would be a gift at once,
    // but while the past progress is undecided no gift is offered, and all 75 stay out of the
    // shown balance.
    scriptEvents({ScriptedAnswer::empty(503)});
    startAs(QStringLiteral("u1"));
    run(engine->reportOnce(TreatEventType::onboardingCompleted));
    run(engine->sync());
    ASSERT_EQ(engine->events().size(), 2u);
    EXPECT_EQ(engine->pendingAmount(), 75);  // 25, and a backfill raised to its minimum of 50
    EXPECT_FALSE(engine->hasReadyGift());
    EXPECT_EQ(engine->shownBalance(), 0);

    // The duplicate earns nothing here, so its type is marked as shown and it leaves the gift,
    // which holds only the backfill of 50.
    scriptEvents({eventsAnswer({{"onboarding_completed", "duplicate", {}},
                                {"past_progress", "applied", {{"backfill", 50}}}},
                               50)});
    run(engine->sync());
    const auto gift = engine->readyGift();
    ASSERT_TRUE(gift.has_value());
    EXPECT_EQ(gift->kind(), TreatsGiftKind::pastProgress);
    EXPECT_EQ(gift->total(), 50);
    EXPECT_EQ(engine->snapshot()->shownGiftTypes, (std::vector<QString>{"onboarding_completed"}));
}

TEST_F(TreatsServiceTest, PendingEventsGoInBatchesOfFifty) {
    std::vector<TreatEvent> events;
    std::vector<Result> answers[3];
    // The times are one second apart, which fixes the sending order, and ids from 1000 up have
    // equal length, so text order agrees with it. Each answer has to name the events of its own
    // batch, hence the split at 50 and 100.
    for (int i = 0; i < 120; ++i) {
        const std::string id = "session-" + std::to_string(1000 + i);
        auto e = storedEvent(QString::fromStdString(id), 1);
        e.occurredAt = clock->now().addSeconds(i);
        events.push_back(e);
        answers[i < 50 ? 0 : i < 100 ? 1 : 2].push_back({id, "applied", {{"session", 1}}});
    }
    store(events);
    scriptEvents({eventsAnswer(answers[0]), eventsAnswer(answers[1]), eventsAnswer(answers[2])});
    startAs(QStringLiteral("u1"));
    // A single sync sends all three batches, one after the other.
    run(engine->sync());
    const auto posts = eventPosts();
    ASSERT_EQ(posts.size(), 3u);
    std::vector<std::size_t> sizes;
    for (const auto& p : posts) sizes.push_back(p.jsonBody().at("events").size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 20}));
    EXPECT_EQ(posts[0].jsonBody().at("events").at(0).at("event_id"), "session-1000");
    EXPECT_EQ(engine->pendingAmount(), 0);
    // Every pass asked for the active user; the engine still holds it.
    EXPECT_EQ(engine->userId(), std::optional<QString>(QStringLiteral("u1")));
}

TEST_F(TreatsServiceTest, ThreeRefusalsDropTheBatchWhileOtherFailuresKeepIt) {
    std::vector<TreatEvent> events;
    for (int i = 0; i < 50; ++i) events.push_back(storedEvent(QStringLiteral("session-%1").arg(i), 1));
    store(events);
    scriptEvents({ScriptedAnswer::empty(503), ScriptedAnswer::notJson(), ScriptedAnswer::empty(413)});
    startAs(QStringLiteral("u1"));
    // The 503 and the unreadable body of the first two passes do not count as refusals. The last
    // scripted answer repeats, so passes three and four both get 413 and leave attempts at 2. The
    // fifth pass brings the third refusal, and the whole batch is dropped from memory and from the
    // database.
    for (int pass = 0; pass < 4; ++pass) run(engine->sync());
    EXPECT_EQ(engine->events().size(), 50u);
    EXPECT_EQ(engine->events().at(0).attempts, 2);
    EXPECT_EQ(storedEvents().at(0).attempts, 2);
    run(engine->sync());
    EXPECT_TRUE(engine->events().empty());
    EXPECT_TRUE(storedEvents().empty());
    EXPECT_TRUE(logText().contains("Dropping 50 treat events the server refused"));
}

TEST_F(TreatsServiceTest, CallsDuringARunGiveOneMorePass) {
    store({storedEvent(QStringLiteral("session-1"), 31)});
    // The past-progress count fails, so every pass asks for it again.
    pastFails = true;
    // A slow answer keeps the first pass running while the calls come in.
    scriptEvents({ScriptedAnswer::slow(300, eventsJson({{"session-1", "applied", {{"session", 31}}}}))});
    backend.script("GET", "/api/v1/public/treats", ScriptedAnswer::json({{"enabled", true}, {"balance", 31}}));
    startAs(QStringLiteral("u1"));
    auto first = engine->sync();
    // One of the ten calls asks for a fresh summary. The extra pass has to honour that wish
    // although the other nine do not share it.
    for (int i = 0; i < 10; ++i) {
        [[maybe_unused]] auto joined = engine->sync(i == 4);
    }
    run(std::move(first));
    // Ten calls during the run add one pass, not ten: one count for the first pass and one for the
    // extra. The event was settled in the first, so the second pass posts nothing.
    EXPECT_EQ(pastCounts, 2);
    EXPECT_EQ(eventPosts().size(), 1u);
    ASSERT_TRUE(engine->snapshot()->refreshedAt.has_value());
    // Within 30 minutes a summary is not fetched again, even when asked for.
    clock->advanceSeconds(10 * 60);
    // Cleared so that the count below covers only the next sync.
    backend.clearRequests();
    run(engine->sync(true));
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(TreatsServiceTest, ExpiredEventsGoBeforeSendingAndOldestDoneEventsAreTrimmedFirst) {
    auto old = storedEvent(QStringLiteral("session-old"), 5);
    old.occurredAt = clock->now().addDays(-8);
    std::vector<TreatEvent> events = {old};
    for (int i = 0; i < 200; ++i) {
        auto e = storedEvent(QStringLiteral("session-%1").arg(i), 1);
        // A higher number means a later event, so the two done events are newer than session-0.
        // They can go before it only because of their status.
        e.occurredAt = clock->now().addSeconds(-1000 + i);
        e.status = i == 150 || i == 160 ? TreatEventStatus::done : TreatEventStatus::pending;
        events.push_back(e);
    }
    store(events);
    // Nothing may be applied here, or more events would become done and change which ones are
    // trimmed.
    scriptEvents({ScriptedAnswer::empty(503)});
    startAs(QStringLiteral("u1"));
    run(engine->sync());
    EXPECT_TRUE(logText().contains("Dropping 1 expired treat events"));
    EXPECT_EQ(engine->events().size(), 200u);

    // At most 200 events are held, so three new ones push three out: first the done events 150 and
    // 160, then the oldest pending one, session-0. Session-1 is the next in line and stays.
    run(engine->reportSessionFinished(3, false, QStringLiteral("session-new"), std::nullopt, 0));
    run(engine->reportSessionFinished(3, false, QStringLiteral("session-new2"), std::nullopt, 0));
    run(engine->reportSessionFinished(3, false, QStringLiteral("session-new3"), std::nullopt, 0));
    run(engine->sync());
    const auto held = [&](const char* id) {
        for (const auto& e : engine->events()) {
            if (e.eventId == id) return true;
        }
        return false;
    };
    EXPECT_FALSE(held("session-150"));
    EXPECT_FALSE(held("session-160"));
    EXPECT_FALSE(held("session-0"));
    EXPECT_TRUE(held("session-1"));
    EXPECT_EQ(storedEvents().size(), 200u);
}

TEST_F(TreatsServiceTest, ProgressRecordsNewLevelsAndARejectedOneForgetsThem) {
    startAs(QStringLiteral("u1"));
    run(engine->sync());  // past progress is counted (none)
    progress = {8, 0, 5};
    // Scripted before the report, which may send at once. The progress event takes the first
    // generated id.
    scriptEvents({eventsAnswer({{"uuid-1", "rejected", {}}})});
    EXPECT_TRUE(run(engine->reportProgress(progress)));
    EXPECT_EQ(engine->knownLevelKeys(),
              (std::set<QString>{"streak_level:3", "streak_level:7", "lessons_finished_level:5"}));
    run(engine->sync());
    // Forgetting the keys after a rejection lets the same levels be reported again, which the
    // second report below does.
    EXPECT_TRUE(engine->knownLevelKeys().empty());
    EXPECT_TRUE(logText().contains("Treat event progress rejected"));

    // The session award of 0 must not appear as a level-up, so one entry is expected. Its 150
    // count as unseen only once it has been presented.
    scriptEvents({eventsAnswer({{"uuid-2", "applied", {{"streak_level", 150}, {"session", 0}}}})});
    EXPECT_TRUE(run(engine->reportProgress(progress)));
    run(engine->sync());
    ASSERT_EQ(engine->readyLevelUps().size(), 1u);
    EXPECT_EQ(engine->shownBalance(), 0);
    engine->presentLevelUps(engine->readyLevelUps());
    EXPECT_EQ(engine->unseenAmount(), 150);
    // Same levels, streak 8 again: nothing new. Without the streak-freeze switch a longer
    // streak is no news either.
    EXPECT_FALSE(run(engine->reportProgress(progress)));
    config.streakFreezeEnabled = false;
    EXPECT_FALSE(run(engine->reportProgress({9, 0, 5})));
    config.streakFreezeEnabled = true;
    // A streak of 9 reaches no new step; with the switch on, growing from 8 is reason enough to
    // report.
    EXPECT_TRUE(run(engine->reportProgress({9, 0, 5})));
}

TEST_F(TreatsServiceTest, NothingIsRecordedWhileTreatsAreOffOrWithoutAnswers) {
    config.enabled = false;
    // Started by hand, without the snapshot check of startAs, because treats are off at this
    // point.
    engine = makeEngine();
    run(engine->setUser(QStringLiteral("u1")));
    EXPECT_TRUE(run(engine->reportSessionFinished(5, true, QStringLiteral("session-1"), std::nullopt, 5)).empty());
    EXPECT_FALSE(run(engine->reportOnce(TreatEventType::reminderEnabled)).has_value());
    EXPECT_EQ(engine->studyTreatsLeftToday(), 0);
    config.enabled = true;
    EXPECT_TRUE(run(engine->reportSessionFinished(0, true, QStringLiteral("session-1"), std::nullopt, 0)).empty());
    // Answers and correct answers are each limited to 500 before they are stored. That uses up the
    // day's cap, so no study treats are left.
    run(engine->reportSessionFinished(620, false, QStringLiteral("session-2"), std::nullopt, 700));
    // An id that is already recorded earns nothing, even with other numbers.
    EXPECT_TRUE(run(engine->reportSessionFinished(3, false, QStringLiteral("session-2"), std::nullopt, 0)).empty());
    ASSERT_EQ(engine->events().size(), 1u);
    EXPECT_EQ(engine->events()[0].data(), (Json{{"answers", 500}, {"objective_correct", 500}, {"completed", false}}));
    EXPECT_EQ(engine->studyTreatsLeftToday(), 0);
    run(engine->sync());
}

