/*
 * Drives TtsService against a scripted backend, fake sound players and a clock that the tests
 * advance, and checks its published states, requests, log lines and audio files. The fixture's
 * factory builds the service for the learning voice and appends its state names to one shared
 * list, so an expectation can span several plays. A play starts as a task, the test waits until
 * the fake word player is playing, ends the sound by hand and then lets the task finish. A last
 * test checks how a locale is matched to the learning or the translation voice.
 */
#include "shared/services/learning_audio/learning_audio_fixture.h"
#include "services/learning_audio/tts_service.h"

#include <QFileInfo>
#include <QTest>

namespace tavirol::test {
namespace {

class TtsServiceTest : public LearningAudioTest {
protected:
    void SetUp() override {
        LearningAudioTest::SetUp();
        // The voice name given here comes back in lower case with underscores, ja_jp_standard_a,
        // as the directory name that the file checks below use.
        course = syncedCourse("ja_en-US", "r1", "ja-JP-Standard-A");
        backend.script("POST", kCourses + "/r1/pronunciations", audioAnswer("JA"));
    }

    std::shared_ptr<TtsService> service(const QString& text, std::optional<std::int64_t> sense = std::nullopt,
                                        bool failingLookup = false) {
        auto made = std::make_shared<TtsService>(
            text, QStringLiteral("ja"), course, CourseVoiceRole::learning,
            [sense, failingLookup](QString) -> QCoro::Task<std::optional<std::int64_t>> {
                // The co_return below makes this lambda a coroutine, so the exception is kept in
                // the task and reaches the service where it awaits the lookup, not at the call
                // itself.
                if (failingLookup) throw AppError(QStringLiteral("lookup failed"));
                co_return sense;
            });
        // The service is also the context object, so the connection ends with it. The lambda
        // writes to the fixture's list, which must therefore outlive the service.
        QObject::connect(made.get(), &TtsPlayer::stateChanged, made.get(),
                         [this](TtsPlaybackState s) { states << TtsPlaybackStates::name(s); });
        return made;
    }

    // Plays and lets the word player finish the sound once it plays.
    void playToTheEnd(TtsService& tts, bool tapped) {
        // The first play of a test may create the single player; from then on the count must stay
        // the same, which shows that the word player is reused.
        const int before = int(players->made.size());
        auto playing = tts.playAndWait(tapped);
        // Waiting here runs the event loop, which the request and the playback need to make
        // progress. The sound ends only through complete(), so the task must not be awaited before
        // that call.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto word = players->byId("terms_player_0");
                return word && word->state() == SoundPlayerState::playing;
            },
            5000));
        players->byId("terms_player_0")->complete();
        run(std::move(playing));
        EXPECT_EQ(int(players->made.size()), before == 0 ? 1 : before);
    }

    double lastRate() const { return players->byId("terms_player_0")->rate(); }

    LearningCourse course;
    QStringList states;
};

// The pace depends on the previous play and the time since. A tap 3 seconds after a normal play is
// slow, one 3 seconds after a slow play is normal again, and one 11 seconds after a normal play
// comes too late to be slow.
TEST_F(TtsServiceTest, QuickTapsAlternateNormalAndSlowAndALaterTapIsNormalAgain) {
    auto tts = service("taberu");
    playToTheEnd(*tts, true);
    EXPECT_EQ(lastRate(), 1.0);
    clock->advanceSeconds(3);
    playToTheEnd(*tts, true);
    EXPECT_EQ(lastRate(), 0.5);
    clock->advanceSeconds(3);
    playToTheEnd(*tts, true);
    EXPECT_EQ(lastRate(), 1.0);
    clock->advanceSeconds(11);
    playToTheEnd(*tts, true);
    EXPECT_EQ(lastRate(), 1.0);
    EXPECT_EQ(states, (QStringList{"loading", "playing", "idle", "loading", "playingSlowly", "idle", "loading", "playing",
                                   "idle", "loading", "playing", "idle"}));
    // Fetched once, then played from the file.
    EXPECT_EQ(requestsTo("/pronunciations").size(), 1u);
}

TEST_F(TtsServiceTest, ARefusedSlowSpeedShowsAsNormalPlayback) {
    // The refusal is set up before a player exists, so the word player gets it as soon as it is
    // made.
    players->prepare = [](FakeSoundPlayer& p) { p.refusedRates.insert(0.5); };
    auto tts = service("taberu");
    playToTheEnd(*tts, true);
    playToTheEnd(*tts, true);
    // The first play left loading, playing and idle, which mid(3) skips. In the second the slow
    // state is published first and then corrected once the player has refused the rate.
    EXPECT_EQ(states.mid(3), (QStringList{"loading", "playingSlowly", "playing", "idle"}));
    EXPECT_TRUE(logText().contains("Word speed 0.5 could not be set"));
}

TEST_F(TtsServiceTest, TheSenseOfAJapaneseTermNamesTheFileAndAFailingLookupSendsNone) {
    auto tts = service("taberu", 42);
    playToTheEnd(*tts, false);
    EXPECT_EQ(requestsTo("/pronunciations").back().jsonBody().value("sense_id", 0), 42);
    // The sense becomes part of the file name, so two meanings written alike keep separate
    // recordings. Without a sense the name ends in the role, as in taberu_learning.mp3.
    EXPECT_TRUE(QFileInfo::exists(fileSystemServicePod().voiceDirectory("ja_jp_standard_a") + "/taberu_learning_s42.mp3"));

    auto failing = service("nomu", 42, true);
    playToTheEnd(*failing, false);
    // The key is absent, not null or 0. The failed lookup costs only the meaning, and the
    // pronunciation is still requested and played.
    EXPECT_FALSE(requestsTo("/pronunciations").back().jsonBody().contains("sense_id"));
    EXPECT_TRUE(logText().contains("No meaning for the pronunciation of nomu"));
}

TEST_F(TtsServiceTest, AClosedStreamStillWritesTheFileButNeverPlays) {
    // The 300 ms delay keeps the request open while dispose() is called. An immediate answer could
    // let the playback begin first.
    backend.script("POST", kCourses + "/r1/pronunciations", {ScriptedAnswer{.body = R"({"audio_base64":"SkE="})", .delayMs = 300}});
    auto tts = service("taberu");
    auto playing = tts->playAndWait(true);
    tts->dispose();
    run(std::move(playing));
    // After dispose() no further state is published, neither idle nor error, though the task runs
    // on and stores the audio.
    EXPECT_EQ(states, QStringList{"loading"});
    EXPECT_EQ(readAll(fileSystemServicePod().voiceDirectory("ja_jp_standard_a") + "/taberu_learning.mp3"), "JA");
    EXPECT_TRUE(players->made.empty());
}

TEST_F(TtsServiceTest, FailuresEndInErrorAndAnEmptyTextPublishesNothing) {
    // An empty text stops before the loading state, so a listener sees no change at all.
    service("")->play(true);
    EXPECT_TRUE(states.isEmpty());

    backend.script("POST", kCourses + "/r1/pronunciations", ScriptedAnswer::errorBody(500, "internal", "down"));
    auto tts = service("taberu");
    run(tts->playAndWait(true));
    EXPECT_EQ(states, (QStringList{"loading", "error"}));
    EXPECT_TRUE(logText().contains("Error generating pronunciation for taberu"));
}

TEST(TtsRoleTest, TheLocaleChoosesTheVoiceRole) {
    struct Case {
        const char* key;
        const char* locale;
        CourseVoiceRole role;
    };
    const auto learning = CourseVoiceRole::learning;
    const auto translation = CourseVoiceRole::translation;
    // Where both languages are English the region decides: en-GB matches the translation, while
    // en-CA matches neither side and falls back to learning. With different languages the language
    // is enough, so en-AU counts as the translation en-US. The old codes "in" and "iw" stand for
    // Indonesian (id) and Hebrew (he).
    for (const auto& c : std::vector<Case>{{"en-US_en-GB", "en-GB", translation},
                                           {"en-US_en-GB", "en-CA", learning},
                                           {"en-US_en-GB", "en-US", learning},
                                           {"es-ES_en-US", "en-AU", translation},
                                           {"es-ES_en-US", "es", learning},
                                           {"he_id", "in", translation},
                                           {"he_id", "iw", learning}}) {
        const auto [l, t] = LearningCourse::parseKeyValue(c.key);
        const auto course = LearningCourse::create(l, c.key, t);
        EXPECT_EQ(roleForLocale(course, c.locale), c.role) << c.key << " " << c.locale;
    }
}

}  // namespace
}  // namespace tavirol::test
