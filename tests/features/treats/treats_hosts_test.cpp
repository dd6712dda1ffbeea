/*
 * Runs the treats fly overlay and the gift host against the fake engine, with time moved by hand.
 * The overlay tests start flights and step them with advance(), checking what lands, sounds and is
 * revealed. The host tests put a gift or level-ups in the engine, mark the host as on screen and
 * step the debounce timers through the wait, the sheet or toast, and the opening. What ties the
 * two together is the engine's unseen amount: level-ups stay back until it has been revealed.
 */
#include "core/navigation/app_navigation.h"
#include "shared/components/toast_service.h"
#include "shared/components/treats/treats_fly_overlay.h"
#include "shared/components/treats/treats_hosts.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_reduced_motion.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "fake_treats_views_engine.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tavirol;
using namespace tavirol::test;

namespace {

TreatEvent hostGiftEvent(TreatEventType type, std::int64_t amount) {
    TreatEvent e;
    e.type = type;
    e.amount = amount;
    return e;
}

class TreatsHostsTest : public TempDirTest {
protected:
    // The pods take the fakes before a test fetches the overlay or builds a host. Motion starts as
    // not reduced, so flights really fly unless a test changes that.
    void SetUp() override {
        TempDirTest::SetUp();
        bindFakeClientSources();
        engine = std::make_shared<FakeTreatsViewsEngine>(backend);
        treatsViewsEnginePod.overrideWith(engine);
        debounceTimersPod.overrideWith(timers);
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(false));
    }

    FakeBackend backend;
    std::shared_ptr<FakeTreatsViewsEngine> engine;
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
};

}  // namespace

TEST_F(TreatsHostsTest, OneFlightAtATimeLandsEveryShareWithSoundOnEverySecondStar) {
    auto& overlay = treatsFlyOverlayPod();
    std::vector<std::int64_t> landed;
    int completions = 0;
    // 25 treats are spread over 15 stars: ten carry 2 and five carry 1. Star 0 lands after 750 ms
    // and each later one 60 ms after the star before it.
    overlay.play(25, {0, 600}, {300, 20}, [&](std::int64_t a) { landed.push_back(a); }, [&] { ++completions; });
    ASSERT_TRUE(overlay.isFlying());

    // A second flight while one is on screen completes at once and flies nothing.
    int secondCompleted = 0;
    overlay.play(5, {0, 0}, {1, 1}, [&](std::int64_t) { ADD_FAILURE() << "the second flight landed"; },
                 [&] { ++secondCompleted; });
    // No time has passed since play(), so the completion must have run before it returned.
    EXPECT_EQ(secondCompleted, 1);

    overlay.advance(749);
    EXPECT_TRUE(landed.empty());
    EXPECT_FALSE(overlay.stars().isEmpty());
    overlay.advance(1);  // 750 ms: star 0 lands
    EXPECT_EQ(landed, std::vector<std::int64_t>{2});
    // 60 x 14 = 840 ms after the first landing, at 1590 ms, star 14 is down. The completion still
    // waits 1000 ms for the burst.
    overlay.advance(60 * 14);  // every star is down; the burst shows
    EXPECT_EQ(landed.size(), 15u);
    std::int64_t sum = 0;
    for (auto a : landed) sum += a;
    EXPECT_EQ(sum, 25);
    EXPECT_TRUE(overlay.burst());
    EXPECT_EQ(engine->sounds.count(QStringLiteral("treatLand")), 8);  // stars 0, 2, ..., 14
    EXPECT_EQ(completions, 0);
    overlay.advance(1000);  // 60 x 14 + 1750 ms in all
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(overlay.isFlying());
}

TEST_F(TreatsHostsTest, UnseenTreatsShowAtOnceUnderReducedMotionOrWithoutATarget) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(import QtQuick
Item { width: 390; height: 844; Rectangle { objectName: "target"; x: 300; y: 10; width: 33; height: 33 } })"))
        << h.lastErrors().toStdString();
    auto* target = h.find(QStringLiteral("target"));
    ASSERT_NE(target, nullptr);
    auto& overlay = treatsFlyOverlayPod();

    engine->unseen = 30;
    overlay.flyUnseen(nullptr, nullptr);  // no target
    EXPECT_EQ(engine->unseen, 0);
    EXPECT_FALSE(overlay.isFlying());

    // The overlay was fetched before this swap, so it has to notice the changed setting by its
    // next flight.
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
    engine->unseen = 12;
    overlay.setPendingOrigin({10, 10});
    overlay.flyUnseen(target, nullptr);
    EXPECT_EQ(engine->unseen, 0);
    EXPECT_EQ(engine->revealed.back(), 12);
    EXPECT_FALSE(overlay.isFlying());
    EXPECT_FALSE(overlay.pendingOrigin().has_value());  // taken all the same

    // With motion the treats fly from the gift's point, then the next flight from the default.
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(false));
    engine->unseen = 7;
    overlay.setPendingOrigin({50, 500});
    overlay.flyUnseen(target, nullptr);
    ASSERT_TRUE(overlay.isFlying());
    // The end point is the middle of the target: 300 + 33 / 2 and 10 + 33 / 2.
    EXPECT_EQ(overlay.end(), QPointF(316.5, 26.5));
    // Far more than seven stars need, which is 60 x 6 + 1750 = 2110 ms.
    overlay.advance(10000);
    EXPECT_EQ(engine->unseen, 0);
    // The fake's balance starts at 0, so it holds exactly the three revealed amounts, 49 in all.
    EXPECT_EQ(engine->shownBalance(), 30 + 12 + 7);
}

TEST_F(TreatsHostsTest, AGiftGoesBeforeLevelUpsWhichWaitForItsFlight) {
    test::signIn();
    appNavigationPod().setTransitionScale(0);
    engine->gift = TreatsGift::fromEvents({hostGiftEvent(TreatEventType::accountCreated, 20),
                                           hostGiftEvent(TreatEventType::onboardingCompleted, 25)});
    engine->levelUps = {TreatAward{QStringLiteral("streak_level"), 10, 7}};
    TreatsGiftHostModel host;
    // Starts the 400 ms wait, checked on both sides: nothing at 399 ms, the sheet at 400 ms.
    host.setOnScreen(true);
    timers->advance(399);
    EXPECT_FALSE(treatsGiftFlagsPod().sheetOpen);
    timers->advance(1);
    ASSERT_TRUE(treatsGiftFlagsPod().sheetOpen);
    EXPECT_EQ(engine->sounds, QStringList{QStringLiteral("reward")});
    EXPECT_EQ(appNavigationPod().rootStackNames().last(), QStringLiteral("treatsGift"));
    EXPECT_TRUE(engine->presented.empty());

    // Closing the sheet opens the gift: its 45 treats are unseen, so the level-ups wait.
    ASSERT_TRUE(appNavigationPod().pop());
    // The opening comes through the event loop and not from the manual timers, so this waits in
    // real time, up to 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->opened.empty(); }, 5000));
    EXPECT_EQ(engine->opened.front().total(), 45);
    EXPECT_FALSE(treatsGiftFlagsPod().sheetOpen);
    // Even 5000 ms of timer time brings no toast while the 45 treats are unseen: what ends the
    // wait is the reveal, not the clock.
    timers->advance(5000);
    EXPECT_FALSE(toastServicePod().showing());

    // Stands in for the finished flight. The changed() it emits makes the host look again, and the
    // toast follows after another 400 ms.
    engine->revealAllUnseen();
    timers->advance(400);
    ASSERT_TRUE(toastServicePod().showing());
    EXPECT_EQ(toastServicePod().text(), QStringLiteral("+10  7-day streak"));
    EXPECT_TRUE(treatsGiftFlagsPod().presenting);
    // The level-ups reach the engine only once their toast has been up for 2500 ms; until then the
    // presenting flag stays set.
    timers->advance(2500);
    ASSERT_EQ(engine->presented.size(), 1u);
    EXPECT_FALSE(treatsGiftFlagsPod().presenting);
}

TEST_F(TreatsHostsTest, ABonusGiftIsAToastWithoutSoundOpenedAfterItsWait) {
    engine->gift = TreatsGift::fromEvents({hostGiftEvent(TreatEventType::reminderEnabled, 20),
                                           hostGiftEvent(TreatEventType::placementCompleted, 10)});
    TreatsGiftHostModel host;
    host.setOnScreen(true);
    timers->advance(400);
    ASSERT_TRUE(toastServicePod().showing());
    // The two amounts are summed, and the placement test is named first although its event came
    // second.
    EXPECT_EQ(toastServicePod().text(), QStringLiteral("+30  Placement test, Reminders on"));
    EXPECT_TRUE(engine->sounds.isEmpty());
    EXPECT_FALSE(treatsGiftFlagsPod().sheetOpen);
    timers->advance(2499);
    EXPECT_TRUE(engine->opened.empty());
    timers->advance(1);
    ASSERT_EQ(engine->opened.size(), 1u);
    EXPECT_EQ(engine->unseen, 30);
}
