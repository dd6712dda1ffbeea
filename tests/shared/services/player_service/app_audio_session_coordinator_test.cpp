/*
 * Checks how lessons, longer playbacks and short sounds share one audio session through the
 * coordinator. A begin configures the session if needed and asks it to switch on; it goes off when
 * no holder is left, and after short sounds only with a delay. The fake session logs its calls as
 * "configure", "on" and "off", and most expectations compare that list, so both the number and the
 * order of the calls matter. The fake can also refuse or fail a switch, fail to configure, report
 * interruptions and reset itself.
 */
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "support/fake_audio.h"
#include "support/log_text.h"
#include "support/run_task.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::runTask;

class AppAudioSessionCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override { audioSessionPod.overrideWith(session); }

    // The delay is the time between the end of a short sound and the switching off. Tests that do
    // not measure it pass 1 ms to stay quick.
    std::shared_ptr<AppAudioSessionCoordinator> make(std::chrono::milliseconds endDelay) {
        return std::make_shared<AppAudioSessionCoordinator>(AudioSessionCoordinatorSettings{endDelay});
    }

    std::shared_ptr<test::FakeAudioSession> session = std::make_shared<test::FakeAudioSession>();
};

TEST_F(AppAudioSessionCoordinatorTest, ShortSoundsInQuickSuccessionKeepTheSessionOnAndSwitchOffOnceLate) {
    auto coordinator = make(std::chrono::milliseconds(300));
    qint64 secondEnd = -1;
    auto effect = [&](bool second) {
        runTask(coordinator->beginTransientPlayback());
        if (second) secondEnd = session->clock.elapsed();
        // The end is started but not awaited, and dropping the task does not cancel it: the
        // release runs on in the event loop. Awaiting it here would sit out the delay and leave no
        // overlap with the next sound.
        auto ending = coordinator->endTransientPlayback();
    };
    effect(false);
    // At 100 ms the second sound begins well inside the first one's delay of 300 ms, so the first
    // release must not switch the session off.
    QTimer::singleShot(100, [&] { effect(true); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->calls.contains(QStringLiteral("off")); }, 5000));
    // Each begin asks for the session again, even while it is on, but the two ends lead to a
    // single "off".
    EXPECT_EQ(session->calls, (QStringList{"configure", "on", "on", "off"}));
    // The value is still -1 if the second sound never ran, and the comparison below would then
    // prove nothing.
    ASSERT_GE(secondEnd, 0);
    EXPECT_GE(session->switches.back().atMs - secondEnd, 300);
    EXPECT_FALSE(coordinator->isActive());
    EXPECT_EQ(coordinator->openTransientPlaybacks(), 0);
}

TEST_F(AppAudioSessionCoordinatorTest, SwitchingFollowsTheHoldersAndTheAnswers) {
    // Each case drives a new coordinator and session through one story; calls is the full list the
    // session must have seen, and active the state at the end.
    struct Case {
        const char* name;
        std::function<void(AppAudioSessionCoordinator&, test::FakeAudioSession&)> run;
        QStringList calls;
        bool active;
    };
    const std::vector<Case> cases{
        {"an end without a begin switches nothing",
         [](auto& c, auto&) { runTask(c.endLearningSession()); }, {"configure"}, false},
        {"a refused switch leaves it off and the next begin asks again",
         [](auto& c, auto& s) {
             // A refusal is an answer and not an error: the step finishes, the session stays off,
             // and the configuration remains valid, so the next begin only repeats the "on".
             s.answer = false;
             runTask(c.beginLearningSession());
             EXPECT_FALSE(c.isActive());
             s.answer = true;
             runTask(c.beginContinuousPlayback());
         },
         {"configure", "on", "on"}, true},
        {"a failing switch makes the next begin configure again",
         [](auto& c, auto& s) {
             // A switch that throws does void the configuration, as the second "configure" shows.
             // The flag is not cleared here, yet the next begin succeeds, so it affects one switch
             // only.
             s.failSwitch = true;
             runTask(c.beginLearningSession());  // the step itself succeeds
             EXPECT_FALSE(c.isConfigured());
             runTask(c.beginTransientPlayback());
         },
         {"configure", "on", "configure", "on"}, true},
        {"an interruption that ends during a lesson switches on again",
         [](auto& c, auto& s) {
             runTask(c.beginLearningSession());
             // The interruption turns the session off while the lesson keeps its hold. That hold
             // is the reason for switching on again afterwards, and the next case without one
             // stays off.
             s.interrupt(true);
             EXPECT_FALSE(c.isActive());
             s.interrupt(false);
         },
         {"configure", "on", "on"}, true},
        {"an interruption that ends with no holder switches nothing",
         [](auto& c, auto& s) {
             runTask(c.ensureInitialized());
             s.interrupt(true);
             s.interrupt(false);
         },
         {"configure"}, false},
        {"after the microphone the next spoken word configures first",
         [](auto& c, auto&) {
             runTask(c.beginLearningSession());
             // Recording leaves the session set up differently from what playback needs, so the
             // mark is dropped and the next begin configures before it switches on.
             runTask(c.forgetSessionAfterRecording());
             runTask(c.beginTransientPlayback());
         },
         {"configure", "on", "configure", "on"}, true},
        {"the recording player holds until it ends",
         [](auto& c, auto&) {
             runTask(c.beginContinuousPlayback());
             runTask(c.endContinuousPlayback());
         },
         {"configure", "on", "off"}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The new fake replaces the fixture's before the coordinator is made, so calls of an
        // earlier case cannot get into this one's list.
        session = std::make_shared<test::FakeAudioSession>();
        audioSessionPod.overrideWith(session);
        auto coordinator = make(std::chrono::milliseconds(1));
        k.run(*coordinator, *session);
        EXPECT_EQ(session->calls, k.calls);
        EXPECT_EQ(coordinator->isActive(), k.active);
    }
    EXPECT_TRUE(test::logText().contains("The audio session did not switch on"));
    EXPECT_TRUE(test::logText().contains("Could not switch the audio session on"));
    EXPECT_TRUE(test::logText().contains("Audio interruption began (default)"));
}

TEST_F(AppAudioSessionCoordinatorTest, AFailingConfigurationFailsTheStepAndIsTriedAgain) {
    auto coordinator = make(std::chrono::milliseconds(1));
    session->failConfigure = true;
    // A failed configuration reaches the caller, whereas a failed switch is only logged. No "on"
    // follows it, since the session was never set up.
    EXPECT_THROW(runTask(coordinator->beginLearningSession()), AppError);
    EXPECT_FALSE(coordinator->isConfigured());
    session->failConfigure = false;
    runTask(coordinator->beginLearningSession());
    EXPECT_EQ(session->calls, (QStringList{"configure", "configure", "on"}));
}

TEST_F(AppAudioSessionCoordinatorTest, AMediaResetCallsEachListenerOnceInOrderAndConfiguresAnew) {
    auto coordinator = make(std::chrono::milliseconds(1));
    QStringList heard;
    coordinator->addResetListener([&] {
        heard << "first";
        // Added during the call: heard from the next reset on only.
        coordinator->addResetListener([&] { heard << "late"; });
    });
    coordinator->addResetListener([&] { heard << "second"; });
    runTask(coordinator->beginLearningSession());
    // The lesson has not ended, yet the reset clears both marks, because the state set up before
    // it no longer holds. The next begin therefore goes through the whole sequence again.
    session->reset();
    EXPECT_EQ(heard, (QStringList{"first", "second"}));
    EXPECT_FALSE(coordinator->isConfigured());
    EXPECT_FALSE(coordinator->isActive());
    runTask(coordinator->beginTransientPlayback());
    EXPECT_EQ(session->calls, (QStringList{"configure", "on", "configure", "on"}));
    EXPECT_TRUE(test::logText().contains("iOS reset its audio system; rebuilding the players"));
}

TEST_F(AppAudioSessionCoordinatorTest, ATransientPlaybackPassesTheActionsResultOrFailureOn) {
    auto coordinator = make(std::chrono::milliseconds(1));
    std::function<QCoro::Task<int>()> answer = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(runTask(coordinator->runTransientPlayback<int>(answer)), 7);
    std::function<QCoro::Task<int>()> failing = []() -> QCoro::Task<int> {
        throw AppError(QStringLiteral("no"));
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself and not come out of the awaited task.
        co_return 0;
    };
    EXPECT_THROW(runTask(coordinator->runTransientPlayback<int>(failing)), AppError);
    // Both playbacks must give back their hold, also the one whose action threw. The wait is
    // needed because the release comes after the delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator->openTransientPlaybacks() == 0 && !coordinator->isActive(); }, 5000));
}

}  // namespace
}  // namespace tavirol
