// The course voice of the one-of-four and match-pairs cards, over the loopback fake backend
// and fake players: a tile speaks its term at normal speed however often it is tapped, and
// a play button tapped soon after replays the same pronunciation slowly.
#include "features/flashcards_learning/exercises/lesson_card_voice.h"
#include "features/flashcards_learning/exercises/match_pairs_flashcard.h"
#include "services/learning_audio/learning_audio_service.h"
#include "services/learning_audio/tts_service.h"
#include "shared/components/lesson_engine.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/listening_test_base.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_audio.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_lesson_engine.h"

namespace tavirol::test {
namespace {

// Lets a tile tap travel through the course voice, the course speech and the player service, with
// fakes only at the two ends. The scripted backend delivers the pronunciation and a fake player
// records what it is told. Each test hands one match-pairs card to the engine and to a model, taps
// a tile, waits until the word player has started a file, and then compares the recorded steps and
// requests. Playback ends only when a test calls complete().
class CourseLessonCardVoiceTest : public ListeningTest {
protected:
    void SetUp() override {
        ListeningTest::SetUp();
        audioSessionPod.overrideWith(std::make_shared<FakeAudioSession>());
        soundPlayerFactoryPod.overrideWith(players);
        appAudioSessionCoordinatorPod.overrideWith(
            std::make_shared<AppAudioSessionCoordinator>(AudioSessionCoordinatorSettings{std::chrono::milliseconds(5)}));
        audioPlayerServicePod.overrideWith(std::make_shared<PlayerService>(
            [](const QString& effect) { return QStringLiteral("sounds/") + effect + QStringLiteral(".mp3"); }));
        backend.script("POST", kListeningCourses + "/r1/pronunciations",
                       ScriptedAnswer::json({{"audio_base64", QByteArray("ES").toBase64().toStdString()}}));
        textToSpeechPod.overrideWith(std::make_shared<CourseTextToSpeech>());
        lessonCardVoicePod.overrideWith(std::make_shared<CourseLessonCardVoice>());
        lessonEnginePod.overrideWith(engine);
        debounceTimersPod.overrideWith(std::make_shared<ManualDebounceTimers>());
    }
    void TearDown() override {
        textToSpeechPod.overrideWith(nullptr);
        ListeningTest::TearDown();
    }
    FakeSoundPlayer* wordPlayer() {
        // The cast gives null while the service has no word player, or has one of another type.
        // The helpers below allow for that. The tests dereference the result only after waiting
        // for a start, which proves it is there. The raw pointer owns nothing, so the player must
        // be held elsewhere.
        auto player = std::dynamic_pointer_cast<FakeSoundPlayer>(audioPlayerServicePod().wordPlayer());
        return player.get();
    }
    // The word player's steps that start a file, and those that change its rate.
    qsizetype started() {
        return wordPlayer() ? wordPlayer()->steps.filter(QStringLiteral("source ")).size() : 0;
    }
    // An empty list can also mean that no player exists yet, so check it only after a start has
    // been awaited.
    QStringList rates() { return wordPlayer() ? wordPlayer()->steps.filter(QStringLiteral("rate ")) : QStringList(); }
    qsizetype requests() const {
        qsizetype n = 0;
        for (const auto& r : backend.requests()) n += r.path == kListeningCourses + "/r1/pronunciations" ? 1 : 0;
        return n;
    }

    std::shared_ptr<FakeSoundPlayerFactory> players = std::make_shared<FakeSoundPlayerFactory>();
    std::shared_ptr<FakeLessonEngine> engine = std::make_shared<FakeLessonEngine>();
};

TEST_F(CourseLessonCardVoiceTest, ATileTappedTwicePlaysAtNormalSpeedAndAPlayButtonSoonAfterSlowly) {
    const auto house = std::make_shared<WordIsar>(storeTerm(course, QStringLiteral("house"), QStringLiteral("casa")));
    // House and the four fillers w0 to w3 make the five pairs of the card.
    std::vector<WordRef> terms{house};
    for (int i = 0; i < 4; ++i)
        terms.push_back(std::make_shared<WordIsar>(storeTerm(course, QStringLiteral("w%1").arg(i), QStringLiteral("p%1").arg(i))));
    auto card = std::make_shared<MatchPairsCard>(terms);
    engine->stack = {card};
    MatchPairsFlashcardModel vm;
    vm.setCard(card);

    vm.tileTapped(QStringLiteral("origin"), house->id);
    ASSERT_TRUE(waitUntil([&] { return started() == 1; }, 20000));
    // Ending the first playback by hand makes the second tap a fresh start. The started count is
    // never reset, so the waits go 1, 2, 3.
    wordPlayer()->complete();
    vm.tileTapped(QStringLiteral("origin"), house->id);
    ASSERT_TRUE(waitUntil([&] { return started() == 2; }, 20000));
    wordPlayer()->complete();
    // Both at normal speed, from the one file fetched once.
    EXPECT_TRUE(rates().isEmpty()) << rates().join(u',').toStdString();
    EXPECT_EQ(requests(), 1);

    // The term's play button within 10 s (on the text as it is shown): the same file, slowly.
    const auto button = textToSpeechPod().player(WordIsarX::displayText(*house), QStringLiteral("en-US"));
    button->play(true);
    ASSERT_TRUE(waitUntil([&] { return started() == 3; }, 20000));
    // The list covers the player's whole history. One entry therefore means that the third start
    // set the rate once and the two tile taps did not set it at all.
    EXPECT_EQ(rates(), QStringList{QStringLiteral("rate 0.5")});
    EXPECT_EQ(requests(), 1);
    const QStringList sources = wordPlayer()->steps.filter(QStringLiteral("source "));
    EXPECT_EQ(sources[2], sources[0]);
    wordPlayer()->complete();
}

// The translation tile (while the lesson plays translations) speaks the translation in the
// translation voice, without the term's sense id.
TEST_F(CourseLessonCardVoiceTest, ATranslationTileSpeaksInTheTranslationVoice) {
    // A translation tile stays silent while this preference is off, and the wait for a start below
    // would then run into its limit.
    run(userPreferencesPod().setPlayingTranslation(true));
    WordIsar stored = storeTerm(course, QStringLiteral("house"), QStringLiteral("casa"));
    // The sense id goes onto the local copy before it is shared with the card. A term that has one
    // is what gives the later check for a missing sense_id its meaning.
    stored.remoteSenseId = 41;
    const auto house = std::make_shared<WordIsar>(stored);
    std::vector<WordRef> terms{house};
    for (int i = 0; i < 4; ++i)
        terms.push_back(std::make_shared<WordIsar>(storeTerm(course, QStringLiteral("w%1").arg(i), QStringLiteral("p%1").arg(i))));
    auto card = std::make_shared<MatchPairsCard>(terms);
    engine->stack = {card};
    MatchPairsFlashcardModel vm;
    vm.setCard(card);

    vm.tileTapped(QStringLiteral("translation"), house->id);
    ASSERT_TRUE(waitUntil([&] { return started() == 1; }, 20000));
    const QString source = wordPlayer()->steps.filter(QStringLiteral("source ")).front();
    EXPECT_TRUE(source.endsWith(QStringLiteral("/") +
                                LearningAudioService::pronunciationFileName(WordIsarX::displayTranslation(*house),
                                                                            CourseVoiceRole::translation, std::nullopt)))
        << source.toStdString();
    wordPlayer()->complete();
    // Without this count the loop below would pass even if no pronunciation had been asked for.
    ASSERT_EQ(requests(), 1);
    for (const auto& r : backend.requests()) {
        if (r.path != kListeningCourses + "/r1/pronunciations") continue;
        // The empty default turns a missing role into a failed comparison instead of an exception.
        EXPECT_EQ(r.jsonBody().value("role", ""), "translation");
        EXPECT_FALSE(r.jsonBody().contains("sense_id"));
    }
}

}  // namespace
}  // namespace tavirol::test
