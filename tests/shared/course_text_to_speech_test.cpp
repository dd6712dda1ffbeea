// The pronunciation players of the current course: a player held by a view follows a change
// of the current course.
#include "listening_test_base.h"
#include "services/learning_audio/learning_audio_service.h"
#include "services/learning_audio/tts_service.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/player_service/player_service.h"
#include "support/fake_audio.h"

#include <QFileInfo>

namespace tavirol::test {
namespace {

// Sets up two courses for one user with separate voices and scripted answers, so a file path or a
// request path shows which course a player spoke for. Playing goes through fake sound players and
// a fake audio session.
class CourseTextToSpeechTest : public ListeningTest {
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
        backend.script("POST", kListeningCourses + "/r2/pronunciations",
                       ScriptedAnswer::json({{"audio_base64", QByteArray("FR").toBase64().toStdString()}}));
        other = storeCourse("en-US_fr-FR", "u1", LearningCourseSyncStatus::synced, QStringLiteral("r2"));
        other.learningVoiceName = QStringLiteral("en-US-Standard-C");
        other.learningVoiceLanguageCode = QStringLiteral("en-US");
        other.learningVoiceSsmlGender = QStringLiteral("FEMALE");
        // storeCourse has already written the row, so the voice fields set since then need a
        // second put to reach the database.
        db().writeTxn([&] { db().collection<LearningCourse>().put(other); });
        // Made last, after the fakes are in place, so whatever it looks up in those pods from its
        // creation on is already replaced.
        textToSpeechPod.overrideWith(std::make_shared<CourseTextToSpeech>());
    }
    void TearDown() override {
        // Drops this test's object before the base fixture takes down what it was set up on.
        textToSpeechPod.overrideWith(nullptr);
        ListeningTest::TearDown();
    }
    // Builds the path from the service's own naming functions: the course decides the folder and
    // the text decides the file name.
    static QString fileOf(const LearningCourse& c, const QString& text) {
        return fileSystemServicePod().voiceDirectory(LearningAudioService::voiceDirectoryName(c, CourseVoiceRole::learning)) +
               QLatin1Char('/') + LearningAudioService::pronunciationFileName(text, CourseVoiceRole::learning, std::nullopt);
    }
    // Counts only requests whose whole path matches, so asked("r2") leaves out those for r1 and
    // for other addresses.
    std::size_t asked(const std::string& remoteId) const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.path == kListeningCourses + "/" + remoteId + "/pronunciations" ? 1 : 0;
        return n;
    }

    std::shared_ptr<FakeSoundPlayerFactory> players = std::make_shared<FakeSoundPlayerFactory>();
    LearningCourse other;
};

TEST_F(CourseTextToSpeechTest, AHeldPlayerSpeaksInTheVoiceOfTheNewCourse) {
    const auto held = textToSpeechPod().player(QStringLiteral("house"), QStringLiteral("en-US"));
    const QString before = fileOf(course, QStringLiteral("house"));
    const QString after = fileOf(other, QStringLiteral("house"));
    // With equal paths the file checks at the end could not tell the two voices apart.
    ASSERT_NE(before, after);

    run(profile().setCurrentLearningCourse(other));
    ASSERT_EQ(currentLearningCourseProvider().value().courseKeyValue(), other.courseKeyValue());
    // The same player for whoever asks now, and it speaks for the new course.
    EXPECT_EQ(textToSpeechPod().player(QStringLiteral("house"), QStringLiteral("en-US")), held);
    // A cast to a reference throws std::bad_cast if the player is of another type, so the test
    // fails here rather than reading through a null pointer.
    const auto& service = dynamic_cast<const TtsService&>(*held);
    EXPECT_EQ(service.course().courseKeyValue(), other.courseKeyValue());

    held->play(true);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(after); }, 20000));
    EXPECT_EQ(asked("r2"), 1u);
    EXPECT_EQ(asked("r1"), 0u);
    EXPECT_FALSE(QFileInfo::exists(before));
}

}  // namespace
}  // namespace tavirol::test
