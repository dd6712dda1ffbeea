/*
 * Runs PlayerService on fake players and a fake audio session, and checks which players it makes,
 * which steps they receive and when the session is released. Each effect has its own player, which
 * is kept and rewound for the next play; words share one player, and the recording has another. An
 * effect or word takes a transient hold at the coordinator and gives it back when the sound ends,
 * fails or exceeds its longest wait. The fakes answer unless told to fail or hang, and a sound
 * ends only when a test calls complete(). The time limits are shortened so that the hanging cases
 * finish quickly.
 */
#include "shared/services/player_service/player_service.h"

#include "base/time/clock.h"
#include "platform/host_assets.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "shared/stores/feedback_switches.h"
#include "support/fake_audio.h"
#include "support/log_text.h"
#include "support/run_task.h"

#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using namespace std::chrono_literals;
using test::FakeSoundPlayer;
using test::FakeStep;
using test::runTask;

class PlayerServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        audioSessionPod.overrideWith(session);
        soundPlayerFactoryPod.overrideWith(factory);
        appAudioSessionCoordinatorPod.overrideWith(coordinator);
        hostAssetsPod.overrideWith(std::make_shared<HostAssets>(assets.path()));
        clockPod.overrideWith(clock);
        soundEffectsOnPod.overrideWith(effectsOn);
        // The function turns an effect's name into its asset path, so "positive" becomes
        // sounds/positive.mp3. The service is made last, when its dependencies have been replaced.
        service = std::make_shared<PlayerService>(
            [](const QString& effect) { return QStringLiteral("sounds/") + effect + QStringLiteral(".mp3"); }, fast);
        audioPlayerServicePod.overrideWith(service);
    }

    // Looks at the open holds and not at whether the session is on, since switching off follows
    // the last release with a delay.
    bool released() const { return coordinator->openTransientPlaybacks() == 0; }
    bool waitReleased() { return QTest::qWaitFor([&] { return released(); }, 5000); }
    std::shared_ptr<FakeSoundPlayer> player(const QString& id) const { return factory->byId(id); }

    // The limits are short enough to run into on purpose. The holds of 150 ms are the upper bound
    // for a sound whose end is never reported, and the 100 ms limits apply to single steps of a
    // player.
    PlayerServiceSettings fast{.effectRewind = 100ms,
                               .effectResume = 100ms,
                               .effectSource = 100ms,
                               .effectHold = 150ms,
                               .wordStart = 100ms,
                               .wordEnd = 150ms,
                               .wordSpeed = 100ms,
                               .effectAfter = 50ms};
    QTemporaryDir assets;
    std::shared_ptr<test::FakeAudioSession> session = std::make_shared<test::FakeAudioSession>();
    std::shared_ptr<test::FakeSoundPlayerFactory> factory = std::make_shared<test::FakeSoundPlayerFactory>();
    // Built with the fixture, so before SetUp replaces the session pod. The fake is used only as
    // long as the coordinator looks the session up after its construction.
    std::shared_ptr<AppAudioSessionCoordinator> coordinator =
        std::make_shared<AppAudioSessionCoordinator>(AudioSessionCoordinatorSettings{5ms});
    // Time stands still until a test advances it, which makes the check of the word pace
    // independent of how long a test runs.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromMicros(1'000'000));
    std::shared_ptr<SwitchStore> effectsOn = std::make_shared<SwitchStore>(true);
    std::shared_ptr<PlayerService> service;
};

TEST_F(PlayerServiceTest, WithEffectsOffNothingPlaysAndTheSessionIsUntouched) {
    effectsOn->set(false);
    service->playPositiveSound();
    service->playTreatLandSound();
    service->playEffectAfter();
    runTask(service->prepareLessonSoundEffects());
    runTask(service->playSoundEffect(QStringLiteral("select")));
    // With the switch off the service returns before it creates anything, even when it is only
    // asked to prepare the lesson's effects.
    EXPECT_TRUE(factory->made.empty());
    EXPECT_TRUE(session->calls.isEmpty());
}

TEST_F(PlayerServiceTest, AnEffectPlaysOnOnePlayerRewoundOnEachPlayAndHoldsTheSessionUntilItEnds) {
    runTask(service->playSoundEffect(QStringLiteral("positive")));
    auto p = player("effect_positive_0");
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->volume, 0.9);
    // The source is loaded once, when the player is made. Later plays of the effect skip that
    // step, as the second one below shows.
    EXPECT_EQ(p->steps, (QStringList{"source " + assets.path() + "/sounds/positive.mp3", "resume"}));
    EXPECT_TRUE(coordinator->isActive());
    EXPECT_EQ(coordinator->openTransientPlaybacks(), 1);
    runTask(service->playSoundEffect(QStringLiteral("positive")));  // still sounding: rewound first
    // Without the stop a sound still running would simply continue, and a quick second tap would
    // not be heard from the beginning.
    EXPECT_EQ(p->steps.mid(2), (QStringList{"stop", "resume"}));
    EXPECT_EQ(factory->made.size(), 1u);
    p->complete();  // one end releases both holds (the second still waits for its own end)
    ASSERT_TRUE(waitReleased());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator->isActive(); }, 5000));
}

TEST_F(PlayerServiceTest, EffectFailuresAreLoggedTheSessionReleasedAndTheNextPlayTriesAgain) {
    struct Case {
        const char* name;
        std::function<void(FakeSoundPlayer&)> prepare;
        QString logged;
        bool played;
    };
    const std::vector<Case> cases{
        {"a missing asset", [](FakeSoundPlayer& p) { p.onSource = FakeStep::fail; },
         "Error playing short sound: sounds/negative.mp3", false},
        {"a source that never loads", [](FakeSoundPlayer& p) { p.onSource = FakeStep::hang; },
         "Error playing short sound: sounds/negative.mp3", false},
        {"a resume that never answers", [](FakeSoundPlayer& p) { p.onResume = FakeStep::hang; },
         "Error playing short sound: sounds/negative.mp3", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Players of earlier cases stay in the factory's list, so the count below is taken
        // relative to this point.
        const auto before = factory->made.size();
        factory->prepare = k.prepare;
        // The call returns normally in every case. A missing sound is logged and must not disturb
        // the caller.
        runTask(service->playSoundEffect(QStringLiteral("negative")));
        EXPECT_TRUE(test::logText().contains(k.logged));
        EXPECT_TRUE(waitReleased());
        // Cleared so that the second attempt gets a working player; the factory would otherwise
        // prepare that one to fail as well.
        factory->prepare = {};
        if (!service->liveEffectPlayer(QStringLiteral("negative"))) {
            // The failed creation forgot its player: the next play makes a new one.
            runTask(service->playSoundEffect(QStringLiteral("negative")));
            // The failed player and its replacement make two. A player that is still live after
            // the failure skips this branch and is checked directly.
            EXPECT_EQ(factory->made.size(), before + 2);
        }
        auto live = service->liveEffectPlayer(QStringLiteral("negative"));
        ASSERT_TRUE(live);
        // Ends the sound that may be playing, so its hold is released now and not only after the
        // longest wait.
        static_cast<FakeSoundPlayer&>(*live).complete();
        EXPECT_TRUE(waitReleased());
        // Start the next case from a fresh player.
        session->reset();
    }
}

TEST_F(PlayerServiceTest, AStopThatDoesNotAnswerIsLoggedAndTheEffectStillPlays) {
    runTask(service->playSoundEffect(QStringLiteral("streak")));
    auto p = player("effect_streak_0");
    // Set after the first play, because the rewinding stop is part of the second one. The service
    // waits 100 ms for it and then plays anyway, as a late rewind is better than silence.
    p->onStop = FakeStep::hang;
    runTask(service->playSoundEffect(QStringLiteral("streak")));
    EXPECT_TRUE(test::logText().contains("Rewinding sounds/streak.mp3 did not answer"));
    EXPECT_EQ(p->steps.back(), "resume");
}

TEST_F(PlayerServiceTest, AnEffectThatNeverEndsIsReleasedAfterTheLongestHold) {
    QElapsedTimer t;
    t.start();
    runTask(service->playSoundEffect(QStringLiteral("reward")));
    // The sound is never completed, so the hold can only end through the limit of 150 ms. Without
    // that limit a lost end event would keep the session on for good.
    EXPECT_FALSE(released());
    ASSERT_TRUE(waitReleased());
    EXPECT_GE(t.elapsed(), fast.effectHold.count());
}

TEST_F(PlayerServiceTest, TreatLandingsTakeTurnsAndTheDelayedEffectChecksTheSwitchAgain) {
    // Five landings go round three sounds in the order 1, 2, 3, 1, 2, which gives 2, 2 and 1
    // plays.
    for (int i = 0; i < 5; ++i) service->playTreatLandSound();
    // The landing calls return no task to await, so the test waits until the three players have
    // appeared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return factory->made.size() == 3; }, 5000));
    QStringList resumes;
    for (const auto& name : {"treatLand1", "treatLand2", "treatLand3"}) {
        auto live = service->liveEffectPlayer(name);
        ASSERT_TRUE(live);
        resumes << QString::number(static_cast<FakeSoundPlayer&>(*live).steps.count("resume"));
    }
    EXPECT_EQ(resumes, (QStringList{"2", "2", "1"}));

    service->playEffectAfter();
    effectsOn->set(false);  // switched off within the delay: silent
    QTimer probe;
    bool waited = false;
    // Three times the delay of 50 ms gives a wrongly started effect enough time to show up before
    // the check for silence.
    QTimer::singleShot(fast.effectAfter * 3, [&] { waited = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return waited; }, 5000));
    // Effect ids end in a number that counts the effect players made so far. The three landings
    // took 0 to 2, so a streak player would have been number 3.
    EXPECT_FALSE(player("effect_streak_3"));
    effectsOn->set(true);
    service->playEffectAfter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->liveEffectPlayer(QStringLiteral("streak")) != nullptr; }, 5000));
}

TEST_F(PlayerServiceTest, LessonEffectsArePreparedTogetherAndAFailingOneDoesNotStopTheOthers) {
    factory->prepare = [](FakeSoundPlayer& p) {
        if (p.id().startsWith("effect_combo")) p.onSource = FakeStep::fail;
    };
    runTask(service->prepareLessonSoundEffects());
    // The numbers show the order in which the players were made. The combo player still takes
    // number 4 although its source fails, and the ones after it are prepared as usual.
    EXPECT_EQ(factory->ids(), (QStringList{"effect_positive_0", "effect_negative_1", "effect_success_2",
                                           "effect_pairMatched_3", "effect_combo_4", "effect_treatLand1_5",
                                           "effect_treatLand2_6", "effect_treatLand3_7"}));
    EXPECT_TRUE(test::logText().contains("Error preparing sound: sounds/combo.mp3"));
    EXPECT_FALSE(service->liveEffectPlayer("combo"));
    EXPECT_TRUE(service->liveEffectPlayer("treatLand3"));
    EXPECT_TRUE(session->switches.empty());  // preparing holds no session
}

TEST_F(PlayerServiceTest, WordSpeedAsksThePlayerOnlyForAChangeAndFallsBackToNormal) {
    struct Case {
        double rate;
        std::set<double> refused;
        double asked;
        double applied;
        QStringList steps;
    };
    // Asking for the current speed sends nothing to the player. A refused 0.5 is followed by a
    // request for normal speed, which is then reported. A refused 1.0 is not asked a second time,
    // since the fallback would be the same speed.
    const std::vector<Case> cases{
        {1.0, {}, 1.0, 1.0, {}},
        {1.0, {}, 0.5, 0.5, {"rate 0.5"}},
        {1.0, {0.5}, 0.5, 1.0, {"rate 0.5", "rate 1"}},
        {0.5, {1.0}, 1.0, 1.0, {"rate 1"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.asked);
        // A new service brings a new word player at normal speed, so no case inherits the rate of
        // the one before.
        service = std::make_shared<PlayerService>([](const QString& e) { return e; }, fast);
        auto word = std::static_pointer_cast<FakeSoundPlayer>(service->wordPlayer());
        if (k.rate != 1.0) runTask(word->setRate(k.rate));
        // Removes the step that set the starting rate, so only the requests of setWordSpeed remain
        // to be compared.
        word->steps.clear();
        word->refusedRates = k.refused;
        EXPECT_EQ(runTask(service->setWordSpeed(k.asked)), k.applied);
        EXPECT_EQ(word->steps, k.steps);
    }
    EXPECT_TRUE(test::logText().contains("Word speed 0.5 could not be set"));
}

TEST_F(PlayerServiceTest, AWaitedWordReportsItsSpeedAndPaceAndReleasesTheSession) {
    const QString file = assets.path() + "/w.mp3";
    std::vector<double> heard;
    auto word = std::static_pointer_cast<FakeSoundPlayer>(service->wordPlayer());
    word->refusedRates = {0.5};
    // Not awaited yet, because the task finishes only after the sound has ended and the test
    // itself has to end it.
    auto playing = service->playFileWithWordPlayerAndWait(file, [&](double s) { heard.push_back(s); }, 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return word->state() == SoundPlayerState::playing; }, 5000));
    // The callback receives the speed that was applied and not the 0.5 that was asked for, so a
    // display can show the word as played normally.
    EXPECT_EQ(heard, std::vector<double>{1.0});  // the refused slow speed fell back
    word->complete();
    runTask(std::move(playing));
    EXPECT_TRUE(waitReleased());
    clock->advanceSeconds(9);
    // What counts for the pace is the speed heard. The word was played at 1.0, so a tap 9 seconds
    // later is still offered the slow 0.5.
    EXPECT_EQ(speechPacePod().speedFor(file, true, 0.5, clock->now()), 0.5);
}

TEST_F(PlayerServiceTest, WordsThatDoNotStartOrEndAreLoggedAndReleased) {
    const QString file = assets.path() + "/w.mp3";
    struct Case {
        const char* name;
        FakeStep onResume;
        bool waited;
        QString logged;
    };
    // A plain play waits for the start only, a waited one also for the end. In the second case the
    // player does start, but complete() is never called, so the wait for the end runs out.
    const std::vector<Case> cases{
        {"a plain play that does not start", FakeStep::hang, false, "Playing " + file + " did not start"},
        {"a waited play that never ends", FakeStep::answer, true, "Playing " + file + " did not start or finish"},
        {"a plain play the platform refuses", FakeStep::fail, false, "Error playing file " + file},
        {"a waited play the platform refuses", FakeStep::fail, true, "Error playing file " + file},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The reset discards the word player, so the resume behaviour set for one case does not
        // carry over to the next.
        session->reset();
        auto word = std::static_pointer_cast<FakeSoundPlayer>(service->wordPlayer());
        word->onResume = k.onResume;
        if (k.waited) {
            runTask(service->playFileWithWordPlayerAndWait(file, {}, 1.0));
        } else {
            runTask(service->playFileWithWordPlayer(file));
        }
        EXPECT_TRUE(test::logText().contains(k.logged));
        // Whatever went wrong, the hold must be given back, or the session would stay on after the
        // failure.
        EXPECT_TRUE(waitReleased());
    }
}

TEST_F(PlayerServiceTest, APlainWordHoldsTheSessionUntilItsEndAndMakesTheNextTapSlow) {
    const QString file = assets.path() + "/w.mp3";
    runTask(service->playFileWithWordPlayer(file));
    // The play has returned while the word is still sounding, so the hold belongs to the sound and
    // not to the call.
    EXPECT_FALSE(released());
    // The pace is noted when the word starts, so a second tap during the word is already slow.
    EXPECT_EQ(speechPacePod().speedFor(file, true, 0.5, clock->now()), 0.5);
    std::static_pointer_cast<FakeSoundPlayer>(service->wordPlayer())->complete();
    EXPECT_TRUE(waitReleased());
}

TEST_F(PlayerServiceTest, AMediaResetGivesNewPlayersAndKeepsTheRecording) {
    runTask(service->playSoundEffect(QStringLiteral("success")));
    const auto oldWord = service->wordPlayer();
    runTask(service->setAudioFileFilePath(assets.path() + "/rec.mp3", 1500));
    // Kept as a reference to compare addresses after the reset: the same object must still be
    // there, with its position of 1500 ms, so the user does not lose the place in the recording.
    auto& recording = static_cast<FakeSoundPlayer&>(service->recordingPlayer());
    session->reset();
    EXPECT_EQ(player("effect_success_0")->state(), SoundPlayerState::disposed);
    EXPECT_EQ(oldWord->state(), SoundPlayerState::disposed);
    // Words and effects are numbered separately, so both replacements carry the number 1.
    EXPECT_EQ(service->wordPlayer()->id(), "terms_player_1");
    runTask(service->playSoundEffect(QStringLiteral("success")));
    EXPECT_TRUE(player("effect_success_1"));
    EXPECT_EQ(&service->recordingPlayer(), &recording);
    EXPECT_EQ(recording.positionMs(), 1500);
    EXPECT_NE(recording.state(), SoundPlayerState::disposed);
}

TEST_F(PlayerServiceTest, ARecordingAndAWordPauseEachOther) {
    const QString file = assets.path() + "/w.mp3";
    runTask(service->setAudioFileFilePath(assets.path() + "/rec.mp3"));
    runTask(service->playWithRecordingPlayer());
    auto& recording = static_cast<FakeSoundPlayer&>(service->recordingPlayer());
    runTask(service->playFileWithWordPlayer(file));
    // The two players are never meant to sound together: starting a word pauses the recording, and
    // starting the recording pauses the word.
    EXPECT_EQ(recording.state(), SoundPlayerState::paused);
    runTask(service->playWithRecordingPlayer());
    EXPECT_EQ(service->wordPlayer()->state(), SoundPlayerState::paused);
    recording.duration = 4200;
    EXPECT_EQ(runTask(service->getAudioDurationRecordingPlayer(file)), 4200);
    recording.duration.reset();
    // An unknown duration gives 0 and a log line, so callers get a number in either case and have
    // to treat 0 as unknown.
    EXPECT_EQ(runTask(service->getAudioDurationRecordingPlayer(file)), 0);
    EXPECT_TRUE(test::logText().contains("Unable to retrieve audio duration."));
}

}  // namespace
}  // namespace tavirol
