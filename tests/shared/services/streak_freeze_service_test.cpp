// The streak-freeze client against the loopback fake backend.
#include "shared/services/streak_freeze_service.h"

#include "api/api_test_base.h"
#include "base/time/clock.h"
#include "services/firebase/remote_config.h"
#include "shared/services/streak_freeze_planner.h"
#include "shared/services/treats_service/treats_service.h"
#include "support/fake_remote_config_source.h"

#include <QElapsedTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Drives the streak-freeze client over HTTP against scripted answers and checks both the requests
// it sends and the state it keeps. Setting a user starts a load, and the answer becomes the status
// and state that tests read once the event loop has delivered it. Using, repairing and buying post
// to paths below this one, and their answers update the same state. The treats configuration is
// asked for through a callback, so a test can switch the feature while the service lives. One test
// takes the application's own service instead, to follow treats being turned on later.
const std::string kStatus = "/api/v1/public/treats/streak-freeze";

// The limit is always 3, which is where the last number in the expected states comes from.
Json statusJson(std::vector<std::string> frozen, int held = 1, bool enabled = true) {
    // Starts as an array so that an empty list is sent as [] and not as null.
    Json days = Json::array();
    for (const auto& d : frozen) days.push_back({{"local_date", d}, {"kind", "freeze"}});
    return {{"enabled", enabled}, {"held", held}, {"max_held", 3}, {"frozen_days", days}};
}

// Takes real dates only: the result is dereferenced without a check.
std::int64_t dayOf(const char* text) { return *StreakFreezePlanner::dayOf(QString::fromUtf8(text)); }

class StreakFreezeServiceTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // Noon local time on 8 September, the date the requests below must send as `today`.
        clock = std::make_shared<ManualClock>(
            Instant::fromDateTime(QDateTime(QDate(2024, 9, 8), QTime(12, 0), Qt::LocalTime)));
        clockPod.overrideWith(clock);
        signIn();
        // The first callback reads the fixture's `config` at each call, so later changes reach the
        // service without rebuilding it. The second fixes the request id, which makes the purchase
        // body predictable.
        service = std::make_shared<StreakFreezeService>(
            treatsApiPod.get(), [this] { return config; }, [] { return QStringLiteral("request-1"); });
    }

    // Call it only once a load has begun, as setUser() does before returning; otherwise it returns
    // at once.
    void waitForLoad() {
        waitUntil([this] { return !service->isLoading(); });
    }
    // Keeps the event loop turning for the whole time, so that late answers are really delivered;
    // a plain sleep would hold them back.
    static void pumpFor(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Gives up after five seconds without failing the test, so the checks after a call have to
    // notice that the condition was not met.
    static void waitUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    TreatsConfig config{.enabled = true, .streakFreezeEnabled = true};
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<StreakFreezeService> service;
};

TEST_F(StreakFreezeServiceTest, LoadsTheStateForTheUserAndDropsUnreadableDates) {
    // Three dates go out, but 30 February and a text without a day are dropped, which leaves one
    // frozen day with 2 held.
    backend.script("GET", kStatus, ScriptedAnswer::json(statusJson({"2024-09-06", "2024-02-30", "2024-09"}, 2)));
    int changes = 0;
    QObject::connect(service.get(), &StreakFreezeService::changed, [&] { ++changes; });
    service->setUser(QStringLiteral("user-1"));
    waitForLoad();
    EXPECT_EQ(service->state(), (StreakFreezeState{{dayOf("2024-09-06")}, 2, 3}));
    EXPECT_EQ(changes, 2) << "the user change, then the answer";

    // The same user again: nothing; switched off: no status, empty state.
    service->setUser(QStringLiteral("user-1"));
    EXPECT_EQ(backend.requestCount(), 1u);
    config.streakFreezeEnabled = false;
    EXPECT_FALSE(service->status());
    EXPECT_EQ(service->state(), StreakFreezeState{});
    run(service->refresh());
    EXPECT_EQ(backend.requestCount(), 1u) << "switched off: no load";
    config.streakFreezeEnabled = true;
    // Here the local configuration is on and the answer itself says that the feature is disabled,
    // which must also leave no status.
    backend.script("GET", kStatus, ScriptedAnswer::json(statusJson({}, 0, false)));
    run(service->refresh());
    EXPECT_FALSE(service->status()) << "the backend has the feature disabled";
}

TEST_F(StreakFreezeServiceTest, OneLoadAtATimeAndAUserChangeDropsItsAnswer) {
    // Slow enough that both refresh() calls below arrive while this load is still running.
    backend.script("GET", kStatus, ScriptedAnswer::slow(150, statusJson({"2024-09-06"})));
    service->setUser(QStringLiteral("user-1"));
    ASSERT_TRUE(service->isLoading());
    bool firstDone = false, secondDone = false;
    // The service and the flag are parameters rather than captures, since a coroutine does not
    // keep its lambda's captures alive. The objects they refer to must outlive the wait.
    auto a = [](StreakFreezeService& s, bool& done) -> QCoro::Task<void> {
        auto task = s.refresh();
        co_await task;
        done = true;
    };
    auto first = a(*service, firstDone);
    auto second = a(*service, secondDone);
    waitForLoad();
    waitUntil([&] { return firstDone && secondDone; });
    EXPECT_TRUE(firstDone && secondDone);
    EXPECT_EQ(backend.requestCount(), 1u) << "callers share the running load";
    EXPECT_EQ(service->state().frozenDays.size(), 1u);

    // A user change while a load runs: the old answer never lands.
    backend.script("GET", kStatus, std::vector<ScriptedAnswer>{ScriptedAnswer::slow(100, statusJson({"2024-09-01"})),
                                                               ScriptedAnswer::json(statusJson({"2024-09-07"}))});
    service->setUser(QStringLiteral("user-2"));
    waitUntil([this] { return backend.requestCount() == 2u; });  // user-2's request takes the slow answer
    // Changed only after user-2's request has arrived: answers are handed out in order, so an
    // earlier change could give the slow one to user-3.
    service->setUser(QStringLiteral("user-3"));
    waitUntil([this] { return backend.requestCount() == 3u && !service->isLoading(); });
    pumpFor(250);  // a fixed wait: the dropped answer (100 ms) arrives meanwhile and must not land
    EXPECT_EQ(service->state().frozenDays, DaySet{dayOf("2024-09-07")});
}

TEST_F(StreakFreezeServiceTest, FeatureOffForgetsTheStatusAndOtherFailuresKeepIt) {
    backend.script("GET", kStatus, ScriptedAnswer::json(statusJson({"2024-09-06"})));
    service->setUser(QStringLiteral("user-1"));
    waitForLoad();
    ASSERT_TRUE(service->status());

    // This and the next failure leave the loaded status in place: the first names another reason,
    // the second names none.
    backend.script("GET", kStatus, ScriptedAnswer::errorBody(409, "x", "m", "no_freezes"));
    run(service->refresh());
    EXPECT_TRUE(service->status()) << "other freeze failures are ignored";
    backend.script("GET", kStatus, ScriptedAnswer::errorBody(500, "x", "m"));
    run(service->refresh());
    EXPECT_TRUE(service->status());
    // The reason `streak_freeze_off` makes the service forget what it had loaded.
    backend.script("GET", kStatus, ScriptedAnswer::errorBody(403, "x", "m", "streak_freeze_off"));
    run(service->refresh());
    EXPECT_FALSE(service->status());
    EXPECT_EQ(service->state(), StreakFreezeState{});
}

// The application's service: treats switched on later (the remote configuration read again)
// load the frozen days of the signed-in user.
TEST_F(StreakFreezeServiceTest, TreatsTurningOnLoadsTheFrozenDays) {
    auto remote = std::make_shared<FakeRemoteConfigSource>();
    remote->values["treats_config"] = R"({"enabled": false, "testers": false})";
    remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remote));
    TreatsService::Dependencies deps;
    // Reads the remote configuration afresh at each call, so changing the fake's values later is
    // enough to switch treats on.
    deps.config = [] { return remoteConfigPod().getTreatsConfig(); };
    auto treats = std::make_shared<TreatsService>(std::move(deps));
    // Done before the application's service is first asked for below, so that it listens to these
    // treats.
    treatsServiceProvider.overrideWith(treats);
    backend.script("GET", kStatus, ScriptedAnswer::json(statusJson({"2024-09-06"}, 2)));

    StreakFreezeService& freezes = streakFreezeServicePod();
    EXPECT_EQ(freezes.state(), StreakFreezeState{});
    EXPECT_EQ(backend.requestCount(), 0u) << "treats off: no load for the user";

    // A notification that leaves treats off loads nothing.
    emit treats->changed();
    // Gives a request started by the signal the chance to reach the backend before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestCount(), 0u);

    // The new value announces nothing by itself; the signal after it makes the service look again.
    remote->values["treats_config"] = R"({"enabled": true, "testers": false})";
    emit treats->changed();
    // The namespace is spelled out because the fixture's own waitUntil() hides this one, which
    // reports success and takes a time limit.
    ASSERT_TRUE(tavirol::test::waitUntil([&] { return !freezes.state().frozenDays.empty(); }, 20000));
    EXPECT_EQ(freezes.state(), (StreakFreezeState{{dayOf("2024-09-06")}, 2, 3}));
    EXPECT_EQ(backend.requestCount(), 1u) << "one load";

    // Still on: no further load.
    emit treats->changed();
    QCoreApplication::processEvents();
    // Catches a load that has started but whose request the backend has not counted yet.
    EXPECT_FALSE(freezes.isLoading());
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST_F(StreakFreezeServiceTest, UseRepairAndBuySendLocalDatesAndApplyTheAnswer) {
    Json change = statusJson({"2024-09-06", "2024-09-07"}, 0);
    // The second date does not exist, so it must be missing from what use() returns.
    change["frozen_now"] = {"2024-09-07", "2024-02-30"};
    change["repaired_now"] = {"2024-09-06"};
    for (const char* path : {"/uses", "/repairs", "/purchases"})
        backend.script("POST", kStatus + path, ScriptedAnswer::json(change));

    const auto used = run(service->use({dayOf("2024-09-07")}));
    // The result joins the days frozen now and the days repaired now, in that order.
    EXPECT_EQ(used, (std::vector<std::int64_t>{dayOf("2024-09-07"), dayOf("2024-09-06")}));
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"local_dates", {"2024-09-07"}}, {"today", "2024-09-08"}}));
    EXPECT_EQ(service->state().frozenDays.size(), 2u);

    // The `true` chooses repair by lessons, sent as the `method`.
    run(service->repair({dayOf("2024-09-06"), dayOf("2024-09-07")}, true));
    EXPECT_EQ(backend.lastRequest().jsonBody(),
              (Json{{"method", "lessons"}, {"missed_dates", {"2024-09-06", "2024-09-07"}}, {"today", "2024-09-08"}}));
    run(service->buy());
    // A purchase carries only its request id, no dates.
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"request_id", "request-1"}}));

    backend.script("POST", kStatus + "/uses", ScriptedAnswer::errorBody(409, "x", "m", "no_freezes"));
    // A copy taken before the failing call, to show that a refusal changes nothing in the state.
    const auto before = service->state();
    const auto e = failureOf<StreakFreezeError>(service->use({dayOf("2024-09-07")}));
    EXPECT_EQ(e.failure(), StreakFreezeFailure::noFreezes);
    EXPECT_EQ(service->state(), before);
}

TEST_F(StreakFreezeServiceTest, DefaultRequestIdsAreRandomUuids) {
    backend.script("POST", kStatus + "/purchases", ScriptedAnswer::json(statusJson({})));
    // Leaves out the id callback, so the service falls back to its own generator.
    StreakFreezeService plain(treatsApiPod.get(), [this] { return config; });
    run(plain.buy());
    // Read before the next purchase, which replaces the backend's last request.
    const QString first = QString::fromStdString(backend.lastRequest().jsonBody()["request_id"].get<std::string>());
    run(plain.buy());
    const QString second = QString::fromStdString(backend.lastRequest().jsonBody()["request_id"].get<std::string>());
    // Also proves that the text parses: an unreadable id gives a null UUID, whose version is not
    // Random.
    EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace tavirol::test
