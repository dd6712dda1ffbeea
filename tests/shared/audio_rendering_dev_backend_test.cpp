// Rendering recordings against the development backend itself: real speech, real pauses,
// and what a player would hear of the files the renderer leaves.
#include "api/learning_stories/learning_stories_api.h"
#include "api/user_data/user_data_api.h"
#include "dev_backend/dev_backend_process.h"
#include "listening_test_base.h"
#include "services/learning_audio/learning_audio_service.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/selected_voice_service.h"
#include "support/mp3_fixture.h"

#include <QDateTime>

namespace tavirol::test {
namespace {

// A frame of 576 samples at 22050 Hz lasts 576000 / 22050, about 26.1 ms. That is the slack
// allowed between the decoded length of a combined file and the total in its manifest.
constexpr double kOneFrameMs = 576.0 * 1000.0 / 22050.0;

class AudioRendererServiceDevBackendTest : public ListeningTest {
protected:
    void SetUp() override {
        ListeningTest::SetUp();
        // With one repetition and both term and translation spoken, an item gives two segments.
        // The pause of 1.0 s is what the silence limits in the test are worked out from.
        AudioListSettings s;
        s.userId = "u1";
        s.playTerm = true;
        s.playTranslation = true;
        s.playExample = false;
        s.repetitionCount = 1;
        s.pauseDuration = 1.0;
        db().writeTxn([&] { db().collection<AudioListSettings>().put(s); });

        // The test and the backend process share this key file: the token signed here has to pass
        // the check over there, so the key must exist before the process starts.
        const QString keyFile = path("support/identity_token.key");
        const QByteArray key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        devBackend = std::make_unique<QProcess>();
        QString port;
        // Port 0 lets the system choose a free port; the one chosen comes back through the last
        // argument.
        launchDevBackend(*devBackend, {"--port", "0", "--data", path("backend"), "--key", keyFile, "--allow-test-grants"}, &port);
        // A fatal assertion inside a helper ends only that helper. Without this check the set-up
        // would go on with an empty port.
        if (HasFatalFailure()) return;
        // The system time is needed and not the test's clock, which a separate process cannot see.
        // The token is valid for 3600 s from now.
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        identity->token = IdentityTokenSigner(key).issue({QStringLiteral("u1"), false, now, now + 3600});
        // Clients built earlier could still hold the previous address, so they go before the new
        // API service is put in place; the next use builds them again.
        dropClients();
        publicApiServicePod.overrideWith(std::make_shared<PublicApiService>(QStringLiteral("http://127.0.0.1:") + port,
                                                                            HttpTimeouts{5000, 5000, 60000}));
        // The course as the development backend knows it.
        course.remoteId = run(userDataApiPod().createCourse({"en", "es", QStringLiteral("{}")})).id;
        // The local course now carries the id the backend gave it, so that later requests name a
        // course the backend has.
        db().writeTxn([&] { db().collection<LearningCourse>().put(course); });
    }
    void TearDown() override {
        // Clients go first, while the process they may be connected to is still running.
        dropClients();
        publicApiServicePod.overrideWith(nullptr);
        if (devBackend) {
            devBackend->terminate();
            // The process gets 5 s to end by itself before it is killed, so a hanging backend
            // cannot hold up the test run.
            if (!devBackend->waitForFinished(5000)) devBackend->kill();
        }
        ListeningTest::TearDown();
    }
    static void dropClients() {
        audioRendererServiceProvider.overrideWith(nullptr);
        recordingsServicePod.overrideWith(nullptr);
        storyContentService.overrideWith(nullptr);
        learningStoriesApiPod.overrideWith(nullptr);
        learningAudioServicePod.overrideWith(nullptr);
        selectedVoicePod.overrideWith(nullptr);
        learningCoursesServiceProvider.overrideWith(nullptr);
        userDataApiPod.overrideWith(nullptr);
    }
    AudioRendererService& renderer() { return audioRendererServiceProvider(); }

    std::unique_ptr<QProcess> devBackend;
};

TEST_F(AudioRendererServiceDevBackendTest, AListAndAStoryRenderIntoFilesThatPlayToTheirManifestLengths) {
    Recording list;
    list.name = "Pets";
    list.languagePairString = "en-US_es-ES";
    const auto listId = run(recordingsServicePod().createAudioList(
        list, "en", {storeTerm(course, "cat", "gato"), storeTerm(course, "dog", "perro")}));
    const auto listSession = run(renderer().loadPlaybackSession(listId));
    ASSERT_TRUE(listSession);
    const auto& lm = listSession->playbackManifest;
    // Two items with a term and a translation each: 2 x 2 = 4.
    ASSERT_EQ(lm.segments.size(), 4u);
    for (const auto& s : lm.segments) {
        SCOPED_TRACE(s.segmentId.toStdString());
        const DecodedMp3 clip = decodeMp3File(*s.audioPath);
        ASSERT_TRUE(clip.ok) << clip.error.toStdString();
        EXPECT_NEAR(clip.durationMs(), double(s.durationMs), 1.0);
        // Speech, then the pause as silence: 1 s after a term, 1.5 s at the item's end.
        const double d = clip.durationMs();
        // The shorter pause of 1 s sets both windows. For a clip of 1800 ms, 0 to 700 must be loud
        // on average and 850 to 1770 nearly silent. The margins of 100 and 50 ms allow for a soft
        // edge between speech and pause, and the last 30 ms are left out.
        EXPECT_GT(clip.rms(0, d - 1100), 300.0);
        EXPECT_LT(clip.rms(d - 950, d - 30), 40.0);
    }
    const DecodedMp3 listPlayed = decodeMp3File(*listSession->combinedAudioFile);
    ASSERT_TRUE(listPlayed.ok) << listPlayed.error.toStdString();
    EXPECT_NEAR(listPlayed.durationMs(), double(lm.totalDurationMs), kOneFrameMs);

    std::vector<WordIsar> words;
    for (const char* w : {"apple", "river", "window", "garden", "music", "bread", "cloud", "stone", "light"})
        words.push_back(storeTerm(course, w));
    Recording story;
    story.name = "typed";
    story.languagePairString = "en-US_es-ES";
    story.recordingType = RecordingType::story;
    const auto storyId = run(recordingsServicePod().createAudioStory(story, "en", words));
    const auto storySession = run(renderer().loadPlaybackSession(storyId));
    ASSERT_TRUE(storySession);
    const auto& sm = storySession->playbackManifest;
    ASSERT_EQ(sm.segments.size(), 3u);
    // Paragraphs may have silence between them but must not overlap. The last one has to reach the
    // end of the audio exactly, which the next check asks for.
    for (std::size_t i = 1; i < sm.segments.size(); ++i) EXPECT_GE(sm.segments[i].startMs, sm.segments[i - 1].endMs);
    EXPECT_EQ(sm.segments.back().endMs, sm.totalDurationMs);
    const DecodedMp3 storyPlayed = decodeMp3File(*storySession->combinedAudioFile);
    ASSERT_TRUE(storyPlayed.ok) << storyPlayed.error.toStdString();
    EXPECT_NEAR(storyPlayed.durationMs(), double(sm.totalDurationMs), kOneFrameMs);
}

}  // namespace
}  // namespace tavirol::test
