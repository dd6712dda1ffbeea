// The development backend's speech of audio lists and stories, driven through the
// application's clients: the pauses spoken into list clips, the limits of a list request,
// and a story read paragraph by paragraph with its timed segments.
#include "api/learning_stories/learning_stories_api.h"
#include "api/user_data/user_data_api.h"
#include "base/session/current_user.h"
#include "platform/identity_token.h"
#include "support/mp3_fixture.h"
#include "support/run_task.h"
#include "dev_backend_process.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Drives a running development backend through the application's own API clients and checks the
// audio it returns. Set-up makes the signing key, starts the backend, signs a user in and creates
// a course, in that order, since the course request needs both the backend and the session. Clip
// lengths are compared as differences between two decoded MP3s, so the speech cancels out and the
// pause is left. Refusals are compared as HTTP status numbers.
class DevBackendAudioTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        startBackend(30000);
        signIn(QStringLiteral("user-1"));
        course = runTask(userDataApiPod().createCourse({"en", "es", QStringLiteral("{}")})).id;
    }
    void TearDown() override {
        currentUserPod().signOut();
        DevBackendProcessTest::TearDown();
    }
    void signIn(const QString& uid) {
        // The token source signs with the fixture's key for this uid, so a second call turns the
        // requests that follow into another user's, as the story test does with user-2.
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = std::make_shared<SignedTokenSource>(key, uid)});
    }
    AudioListPronunciationsResponse clips(double between, double itemEnd, std::optional<QString> example = std::nullopt) {
        // Sends a single item, so items.at(0) is the whole answer. The pauses are in seconds,
        // while lengthOf() gives milliseconds: 1.0 here is expected as about 1000 there.
        return runTask(userDataApiPod().createAudioListPronunciations(
            course, {{QStringLiteral("a"), QStringLiteral("cat"), QStringLiteral("gato"), example}}, between, itemEnd));
    }
    static double lengthOf(const QByteArray& mp3) {
        const DecodedMp3 decoded = decodeMp3Bytes(mp3);
        // A non-fatal check, because a fatal one cannot be used in a function that returns a
        // value; a failed decode is recorded and the length is still returned.
        EXPECT_TRUE(decoded.ok) << decoded.error.toStdString();
        return decoded.durationMs();
    }
    template <class T>
    static int statusOf(QCoro::Task<T>&& call) {
        try {
            runTask(std::move(call));
        } catch (const HttpException& e) {
            // 0 stands for an exception that carries no status, and 200 below for any call that
            // returned; other exception types pass through to the test.
            return e.statusCode().value_or(0);
        }
        return 200;
    }

    QByteArray key;
    QString course;
};

TEST_F(DevBackendAudioTest, EachClipEndsInItsPauseAndAnItemsLastClipInTheItemEndPause) {
    const auto plain = clips(0, 0).items.at(0);
    const auto paused = clips(1.0, 2.0).items.at(0);
    // The term is followed by another clip: the between-clip pause; the translation ends the item.
    EXPECT_GE(lengthOf(paused.originalAudioBytes()) - lengthOf(plain.originalAudioBytes()), 900);
    EXPECT_LT(lengthOf(paused.originalAudioBytes()) - lengthOf(plain.originalAudioBytes()), 1100);
    EXPECT_GE(lengthOf(paused.translationAudioBytes()) - lengthOf(plain.translationAudioBytes()), 1900);
    // With an example, the example ends the item and the translation gets the shorter pause.
    const auto withExample = clips(1.0, 2.0, QStringLiteral("  The cat sleeps.  ")).items.at(0);
    // The upper bound alone tells the two pauses apart: the between-clip pause adds about 1000 ms,
    // the item-end pause would add about 2000.
    EXPECT_LT(lengthOf(withExample.translationAudioBytes()) - lengthOf(plain.translationAudioBytes()), 1100);
    EXPECT_TRUE(withExample.exampleAudioBase64);
}

TEST_F(DevBackendAudioTest, PausesAndTextsOutsideTheirLimitsAreRefused) {
    // One code point but two UTF-16 units. 239 letters and this make 240 code points although
    // QString counts 241, so the accepted case below fails if units are counted.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        double between;
        double itemEnd;
        QString text;
        int status;
    };
    const std::vector<Case> cases{
        {"pause 6", 6, 1, "cat", 400},
        {"item-end pause below 0", 1, -0.5, "cat", 400},
        {"pause 5", 5, 5, "cat", 200},
        {"a blank text", 1, 1, "   ", 400},
        {"240 code points after trimming", 0, 0, " " + QString(239, 'a') + emoji + " ", 200},
        {"241 code points", 0, 0, QString(240, 'a') + emoji, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusOf(userDataApiPod().createAudioListPronunciations(
                      course, {{QStringLiteral("a"), c.text, std::nullopt, std::nullopt}}, c.between, c.itemEnd)),
                  c.status);
    }
}

TEST_F(DevBackendAudioTest, AStoryIsReadWithSegmentsThatAscendAndEndByItsDuration) {
    const StoryResponse story = runTask(learningStoriesApiPod().createStory(
        course, CreateStoryRequest{{"apple", "river", "window", "garden", "music", "bread", "cloud", "stone", "light"}}));
    ASSERT_GE(story.paragraphs.size(), 3u);
    const StoryAudioResponse audio = runTask(learningStoriesApiPod().createStoryAudio(course, story.storyId));
    ASSERT_EQ(audio.segments.size(), story.paragraphs.size());
    std::int64_t previousEnd = 0;
    for (std::size_t i = 0; i < audio.segments.size(); ++i) {
        const auto& s = audio.segments[i];
        EXPECT_EQ(s.index, std::int64_t(i));
        EXPECT_EQ(s.text, story.paragraphs[i].text);
        // Segments leave no gap and do not overlap: the first starts at 0 and each later one where
        // the one before it ended.
        EXPECT_EQ(s.start, previousEnd);
        EXPECT_GT(s.end, s.start);
        previousEnd = s.end;
    }
    EXPECT_EQ(previousEnd, audio.durationMs);
    // The encoded audio holds all of it (an encoder adds at most a few frames).
    const double heard = lengthOf(audio.audioContentAsBytes());
    // The lower bound has no tolerance, since encoding may pad the speech but must not cut it.
    EXPECT_GE(heard, double(audio.durationMs));
    EXPECT_LT(heard, double(audio.durationMs) + 200);

    EXPECT_EQ(statusOf(learningStoriesApiPod().createStoryAudio(course, QStringLiteral("no-such-story"))), 404);
    signIn(QStringLiteral("user-2"));
    // The ids are real but belong to user-1, and the answer is the same 404 as for an unknown
    // story.
    EXPECT_EQ(statusOf(learningStoriesApiPod().createStoryAudio(course, story.storyId)), 404);
}

}  // namespace
}  // namespace tavirol::test
