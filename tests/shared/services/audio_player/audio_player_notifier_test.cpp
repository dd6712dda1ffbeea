/*
 * Drives AudioPlayerNotifier with fakes for the sound player, the audio session, the media
 * controls and the source of playback sessions. Commands go in through the notifier or as system
 * commands from the controls, and positions come in as signals of the fake player. Results are
 * read from the notifier's state, from the steps the player recorded and from the items and states
 * published to the controls. Some effects arrive through the event loop after a task has ended, so
 * the tests wait for those before checking them.
 */
#include "shared/services/audio_player/audio_player_notifier.h"

#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/player_service/player_service.h"
#include "support/fake_audio.h"
#include "support/fake_media_controls.h"
#include "support/fake_playback_sessions.h"
#include "support/run_task.h"

#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using namespace std::chrono_literals;
using test::FakeStep;
using test::runTask;

class AudioPlayerNotifierTest : public ::testing::Test {
protected:
    // The overrides come before the notifier is built, so that it finds the fakes from its first
    // access on. The controls become ready through the event loop, and a failed wait here keeps
    // the test body from running.
    void SetUp() override {
        audioSessionPod.overrideWith(session);
        soundPlayerFactoryPod.overrideWith(factory);
        appAudioSessionCoordinatorPod.overrideWith(coordinator);
        audioPlayerServicePod.overrideWith(
            std::make_shared<PlayerService>([](const QString& e) { return QStringLiteral("sounds/") + e + QStringLiteral(".mp3"); }));
        mediaControlsPod.overrideWith(controls);
        playbackSessionSourcePod.overrideWith(source);
        // Recording 7 is served from the cache and 8 has to be rendered, so `loads` stays empty
        // for 7 and gets an entry for 8. An id in neither map, such as 42, makes a load fail.
        source->cached[7] = test::threeTermSession(7, QStringLiteral("Kitchen words"));
        source->rendered[8] = test::threeTermSession(8, QStringLiteral("Garden words"));
        // Pauses go through `waits`, which notes the length asked for and holds the notifier until
        // the test releases it, so no test sits through real seconds.
        notifier = std::make_shared<AudioPlayerNotifier>(AudioPlayerSettings{.wait = waits.function()});
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->controlsReady(); }, 5000));
    }

    test::FakeSoundPlayer& player() { return *factory->byId(QStringLiteral("recording_player")); }
    const AudioPlayerState& state() const { return notifier->state(); }
    // The tests read the state straight after this call, so they depend on the notifier handling
    // the signal within the emit.
    void position(qint64 ms) { emit player().positionChanged(ms); }
    // The state says playing when the task ends, but the player itself gets there later. Waiting
    // for both gives the tests a player that is really running before they send positions or
    // commands.
    void loadAndPlay7() {
        runTask(notifier->loadAndPlay(QStringLiteral("7")));
        ASSERT_EQ(state().recordingPlayerState, RecordingPlayerState::playing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player().state() == SoundPlayerState::playing; }, 5000));
    }

    std::shared_ptr<test::FakeAudioSession> session = std::make_shared<test::FakeAudioSession>();
    std::shared_ptr<test::FakeSoundPlayerFactory> factory = std::make_shared<test::FakeSoundPlayerFactory>();
    std::shared_ptr<AppAudioSessionCoordinator> coordinator =
        std::make_shared<AppAudioSessionCoordinator>(AudioSessionCoordinatorSettings{5ms});
    std::shared_ptr<test::FakeMediaControls> controls = std::make_shared<test::FakeMediaControls>();
    std::shared_ptr<test::FakePlaybackSessionSource> source = std::make_shared<test::FakePlaybackSessionSource>();
    test::ManualWaits waits;
    std::shared_ptr<AudioPlayerNotifier> notifier;
};

TEST_F(AudioPlayerNotifierTest, ALoadAppliesTheSessionAndShowsOneMediaItemPaused) {
    ASSERT_TRUE(controls->configuration);
    EXPECT_EQ(controls->configuration->notificationChannelId, "com.tavirol.tavirol.channel.audio");
    EXPECT_EQ(controls->configuration->fastForwardIntervalMs, 10000);

    runTask(notifier->loadRecording(QStringLiteral("7")));
    EXPECT_TRUE(state().isLoaded);
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(state().recordingId, 7);
    // Three terms, 71 to 73, share the 9000 ms. Term 72 starts at 3000, and within 71 the
    // translation is playing at 1500.
    EXPECT_EQ(state().totalDurationMs, 9000);
    EXPECT_EQ(state().currentAudioId, 71);
    EXPECT_EQ(state().currentSegmentType, "originalAudio");
    EXPECT_EQ(state().audioListParts.size(), 3u);
    EXPECT_TRUE(source->loads.empty());  // the cached session served

    const MediaItem& item = controls->lastItem();
    EXPECT_EQ(item.id, "7");
    EXPECT_EQ(item.title, "Kitchen words");
    EXPECT_EQ(item.album, "TAVIROL");
    EXPECT_EQ(item.artist, "TAVIROL");
    EXPECT_EQ(item.durationMs, 9000);
    // The artwork lies in the private temporary folder.
    const QString art = QUrl(item.artUri).toLocalFile();
    EXPECT_TRUE(art.endsWith("/playback_image.png")) << art.toStdString();
    EXPECT_TRUE(QFileInfo(art).isFile());
    EXPECT_EQ(controls->lastState().processingState, MediaProcessingState::ready);
    EXPECT_FALSE(controls->lastState().playing);
}

TEST_F(AudioPlayerNotifierTest, AFailedLoadLeavesThePlayerStoppedWithACompletedEmptyItem) {
    // The same notifier goes through both failures, so the second pass also shows that a load
    // after a failed one ends in the same state.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the renderer throws" : "the renderer gives none");
        source->throwOnLoad = throws;
        // Cleared for each pass, so that front() below is the first state of this load and not one
        // left from the pass before.
        controls->states.clear();
        // Without this call the notifier repeats infinitely, so finding noRepeat after the failure
        // shows that the load kept the mode.
        notifier->updateReplayMode(ReplayMode::noRepeat);
        runTask(notifier->loadRecording(QStringLiteral("42")));
        EXPECT_EQ(state().recordingPlayerState, RecordingPlayerState::stopped);
        EXPECT_EQ(state().loadingError, AudioPlayerNotifier::kLoadingError);
        EXPECT_EQ(state().recordingId, 42);
        EXPECT_EQ(state().replayMode, ReplayMode::noRepeat);
        EXPECT_FALSE(state().recording);
        EXPECT_FALSE(state().isLoading);
        EXPECT_FALSE(state().isLoaded);
        ASSERT_GE(controls->states.size(), 2u);
        EXPECT_EQ(controls->states.front().processingState, MediaProcessingState::loading);
        EXPECT_EQ(controls->lastState().processingState, MediaProcessingState::completed);
        EXPECT_TRUE(controls->lastState().controls.isEmpty());
        EXPECT_EQ(controls->lastItem(), MediaItem{});
    }
}

TEST_F(AudioPlayerNotifierTest, PlayingFromAPartFollowsThePositionThroughTheSegments) {
    notifier->updateReplayMode(ReplayMode::noRepeat);
    runTask(notifier->loadRecording(QStringLiteral("7")));
    runTask(notifier->playAudioListItems(72));
    // The source must be set before the seek, and both before the resume, or the part would not
    // start at its own 3000 ms.
    EXPECT_EQ(player().steps.mid(0, 2), (QStringList{"source /tmp/combined_7.mp3", "seek 3000"}));
    EXPECT_EQ(state().recordingPlayerState, RecordingPlayerState::playing);
    EXPECT_EQ(state().currentAudioId, 72);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().steps.contains("resume"); }, 5000));
    EXPECT_TRUE(coordinator->hasContinuousHolder());

    struct Case {
        qint64 at;
        std::int64_t item;
        const char* type;
    };
    // 8999 and 12000 both lie past the end mark 300 ms before the total, so they also set off the
    // pause awaited below. 12000 is beyond the last segment: the item stays 73, while the position
    // is reported as it came, not cut to 9000.
    for (const Case& c : {Case{0, 71, "originalAudio"}, Case{1500, 71, "translationAudio"}, Case{3000, 72, "originalAudio"},
                          Case{8999, 73, "exampleOfUseAudio"}, Case{12000, 73, "exampleOfUseAudio"}}) {
        SCOPED_TRACE(c.at);
        position(c.at);
        EXPECT_EQ(state().currentPositionMs, c.at);
        EXPECT_EQ(state().currentAudioId, c.item);
        EXPECT_EQ(state().currentSegmentType, c.type);
    }
    // The controls show the position and always the speed 1.0.
    EXPECT_EQ(controls->lastState().positionMs, 12000);
    EXPECT_DOUBLE_EQ(controls->lastState().speed, 1.0);

    // Past the end the recording pauses (noRepeat). A part without a segment then plays
    // from the first segment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().recordingPlayerState == RecordingPlayerState::paused; }, 5000));
    // Counted after the pause, so the two steps compared below belong to the new play. It sets the
    // source again although the file is the same.
    const int before = int(player().steps.size());
    runTask(notifier->playAudioListItems(999));
    EXPECT_EQ(player().steps.mid(before, 2), (QStringList{"source /tmp/combined_7.mp3", "seek 0"}));
}

TEST_F(AudioPlayerNotifierTest, TheEndPausesAndInNoRepeatStaysLoaded) {
    notifier->updateReplayMode(ReplayMode::noRepeat);
    loadAndPlay7();
    // 9000 − 300 = 8700 already counts as the end, so the pause does not depend on a position that
    // reaches the full length.
    position(8700);  // total − 300 ms
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().recordingPlayerState == RecordingPlayerState::paused; }, 5000));
    EXPECT_TRUE(state().isLoaded);
    // Without repeat there is no next recording to look for, so neither the list is read nor a
    // pause asked for.
    EXPECT_EQ(source->listReads, 0);
    EXPECT_TRUE(waits.asked.empty());

    // Play near the end starts again from the beginning.
    runTask(notifier->playPauseButton());
    EXPECT_EQ(player().steps.mid(player().steps.size() - 2), (QStringList{"seek 0", "resume"}));
    EXPECT_EQ(state().currentPositionMs, 0);
}

TEST_F(AudioPlayerNotifierTest, InInfiniteRepeatTheNextRecordingStartsThreeSecondsAfterTheEnd) {
    // The order of the list decides what follows: 8 stands after 7, so it is the next one.
    source->recordings = {test::listRecording(7, "Kitchen words"), test::listRecording(8, "Garden words")};
    loadAndPlay7();
    position(9000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waits.asked.empty(); }, 5000));
    EXPECT_EQ(waits.asked, (std::vector<std::chrono::milliseconds>{3000ms}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().recordingPlayerState == RecordingPlayerState::paused; }, 5000));
    // The state moves to recording 8 and shows it as loading during the pause, while its session
    // is asked for only afterwards.
    EXPECT_EQ(state().recordingId, 8);
    EXPECT_TRUE(state().isLoading);
    EXPECT_TRUE(source->loads.empty());  // nothing before the 3 s are over

    position(9001);  // another end position while waiting does not start a second move
    waits.releaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().steps.contains("source /tmp/combined_8.mp3"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().recordingPlayerState == RecordingPlayerState::playing; }, 5000));
    EXPECT_EQ(state().recording->name, "Garden words");
    EXPECT_EQ(state().currentAudioId, 81);
    // Recording 8 is not in the cache, so it goes through the renderer, and a single entry shows
    // that the second end position caused no second load.
    EXPECT_EQ(source->loads, (std::vector<std::pair<std::int64_t, bool>>{{8, false}}));
    EXPECT_EQ(waits.asked.size(), 1u);
}

TEST_F(AudioPlayerNotifierTest, TheLastRecordingOfTheListJustPauses) {
    // Here 7 stands last with 8 before it, so a move that wrapped round to the start of the list
    // would show up as recording 8.
    source->recordings = {test::listRecording(8, "Garden words"), test::listRecording(7, "Kitchen words")};
    loadAndPlay7();
    position(9000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().recordingPlayerState == RecordingPlayerState::paused; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->listReads == 1; }, 5000));
    // The list has been read by now. Running the pending events gives a wrong follow-up the chance
    // to happen before the checks that nothing did.
    QCoreApplication::processEvents();
    EXPECT_TRUE(waits.asked.empty());
    EXPECT_EQ(state().recordingId, 7);
    EXPECT_TRUE(state().isLoaded);
}

TEST_F(AudioPlayerNotifierTest, ASecondPlayPausePressWhileOneIsHandledIsIgnored) {
    runTask(notifier->loadRecording(QStringLiteral("7")));
    runTask(notifier->playAudioListItems());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().state() == SoundPlayerState::playing; }, 5000));
    runTask(notifier->pause());
    ASSERT_EQ(state().recordingPlayerState, RecordingPlayerState::paused);
    // Set after the first play, which needs its resume to finish. From here on a resume stays
    // pending, so the press that follows remains in progress.
    player().onResume = FakeStep::hang;  // the first press never finishes
    auto first = notifier->playPauseButton();
    // One resume is from the first play and one from the pending press. Waiting for the second
    // makes sure the first press is under way before the next one comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().steps.count("resume") == 2; }, 5000));
    runTask(notifier->playPauseButton());  // returns at once
    QCoreApplication::processEvents();
    EXPECT_EQ(player().steps.count("resume"), 2);  // the first play and the hanging press only
}

TEST_F(AudioPlayerNotifierTest, SkipsAreClampedToTheRecording) {
    runTask(notifier->loadRecording(QStringLiteral("7")));
    struct Case {
        qint64 from;
        bool ahead;
        qint64 to;
    };
    // A skip is 10000 ms, cut to 0 and to the total: 5000 back gives −5000, so 0, and 0 ahead
    // gives 10000, so 9000. From 12000 back the result 2000 needs no cut. The case −1 sets no
    // position and goes on from that 2000: 12000, so 9000. It therefore has to stay after the case
    // before it.
    for (const Case& c : {Case{5000, false, 0}, Case{0, true, 9000}, Case{12000, false, 2000}, Case{-1, true, 9000}}) {
        if (c.from >= 0) notifier->updateCurrentPosition(c.from);
        runTask(c.ahead ? notifier->fastForward() : notifier->fastBackward());
        EXPECT_EQ(state().currentPositionMs, c.to) << c.from;
        EXPECT_EQ(player().steps.back(), "seek " + QString::number(c.to));
    }
}

TEST_F(AudioPlayerNotifierTest, SixSpeedPressesReturnToOneAndOnlyTheSpeedUpdatePublishesAnother) {
    PlaybackSpeedNotifier speeds;
    runTask(notifier->loadRecording(QStringLiteral("7")));
    std::vector<double> seen;
    for (int i = 0; i < 6; ++i) {
        const double speed = speeds.cycleSpeed();
        seen.push_back(speed);
        notifier->updatePlaybackSpeed(speed);
        EXPECT_DOUBLE_EQ(controls->lastState().speed, speed);
    }
    EXPECT_EQ(seen, (std::vector<double>{1.25, 1.5, 1.75, 2.0, 0.75, 1.0}));
    notifier->updatePlaybackSpeed(1.5);
    // The controls got the speed within the call above, but the player takes it over later, so its
    // rate is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().rate() == 1.5; }, 5000));
    runTask(notifier->playAudioListItems());
    EXPECT_DOUBLE_EQ(controls->lastState().speed, 1.0);  // playing publishes 1.0 again

    ReplayModeNotifier replay;
    // A new notifier starts in infinite repeat, so the first press gives noRepeat and the second
    // leads back.
    EXPECT_EQ(replay.cycleReplay(), ReplayMode::noRepeat);
    EXPECT_EQ(replay.cycleReplay(), ReplayMode::infiniteRepeat);
}

TEST_F(AudioPlayerNotifierTest, TheSystemsCommandsDriveThePlayer) {
    loadAndPlay7();
    controls->sendPlayPause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().recordingPlayerState == RecordingPlayerState::paused; }, 5000));
    controls->sendPlayPause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().recordingPlayerState == RecordingPlayerState::playing; }, 5000));
    // 4200 lies in the part that starts at 3000, so the current item becomes 72.
    controls->sendSeek(4200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().steps.back() == "seek 4200"; }, 5000));
    EXPECT_EQ(state().currentAudioId, 72);
    // 4200 − 10000 is below zero, so the seek goes to 0.
    controls->sendSkip(-10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().steps.back() == "seek 0"; }, 5000));
    controls->sendStop();
    // Checked without waiting: the stop must change the state and the controls within the call.
    // Giving back the audio session may take longer and is waited for at the end.
    EXPECT_EQ(state().recordingPlayerState, RecordingPlayerState::stopped);
    EXPECT_EQ(controls->lastState().processingState, MediaProcessingState::completed);
    EXPECT_EQ(controls->lastItem(), MediaItem{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator->hasContinuousHolder(); }, 5000));
}

TEST_F(AudioPlayerNotifierTest, LoadAndPlayOfTheLoadedRecordingOnlyStartsItAgain) {
    runTask(notifier->loadRecording(QStringLiteral("7")));
    // Compared afterwards to show that playing a loaded recording asks neither the cache nor the
    // renderer again.
    const int reads = source->cachedReads;
    runTask(notifier->loadAndPlay(QStringLiteral("7")));
    EXPECT_EQ(source->cachedReads, reads);
    EXPECT_TRUE(source->loads.empty());
    EXPECT_EQ(state().recordingPlayerState, RecordingPlayerState::playing);

    // Stopped, the play button loads and plays the same recording again.
    notifier->stop();
    runTask(notifier->playPauseButton());
    EXPECT_EQ(state().recordingPlayerState, RecordingPlayerState::playing);

    notifier->resetState();
    // Compares the whole state with a new one, so a field left over from the recording would fail
    // here.
    EXPECT_EQ(state(), AudioPlayerState{});
}

TEST_F(AudioPlayerNotifierTest, SegmentForAPositionIsTheFirstContainingItElseTheLast) {
    AudioPlaybackManifest m;
    auto seg = [](std::int64_t item, std::int64_t start, std::int64_t end) {
        AudioPlaybackSegment s;
        s.recordingItemId = item;
        s.startMs = start;
        s.endMs = end;
        return s;
    };
    // A start belongs to its segment and an end does not: 999 gives item 1 and 1000 gives item 2.
    // 2200 lies in the gap between 2000 and 2500, so no segment contains it and the last one, item
    // 3, is taken, as for 5000 past the end.
    m.segments = {seg(1, 0, 1000), seg(2, 1000, 2000), seg(3, 2500, 3000)};
    EXPECT_FALSE(AudioPlayerNotifier::segmentForPosition(std::nullopt, 10));
    EXPECT_FALSE(AudioPlayerNotifier::segmentForPosition(AudioPlaybackManifest{}, 10));
    for (const auto& [at, item] : std::vector<std::pair<qint64, std::int64_t>>{{0, 1}, {999, 1}, {1000, 2}, {2200, 3}, {5000, 3}})
        EXPECT_EQ(AudioPlayerNotifier::segmentForPosition(m, at)->recordingItemId, item) << at;
}

}  // namespace
}  // namespace tavirol
