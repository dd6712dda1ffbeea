// The stories family of the development backend, driven through the application's stories
// client: a story is written around the words in the course's language and kept with the
// course; bad word lists and courses of other users are refused.
#include "api/learning_stories/learning_stories_api.h"
#include "api/user_data/user_data_api.h"
#include "base/session/current_user.h"
#include "platform/identity_token.h"
#include "support/run_task.h"
#include "dev_backend_process.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Each test runs as user-1 against a started backend. courseOf() creates a course and gives its
// id, story() writes a story into such a course, and refusalOf() turns a failed call into a pair
// that can be compared. Courses belong to the user who is signed in when they are created, so the
// order of signIn() and courseOf() decides who may write stories in them.
class DevBackendStoriesTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        startBackend();
        signIn(QStringLiteral("user-1"));
    }
    void TearDown() override {
        // The user is held behind currentUserPod(), outside the fixture, and would otherwise stay
        // signed in after the test.
        currentUserPod().signOut();
        DevBackendProcessTest::TearDown();
    }
    void signIn(const QString& uid) {
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = std::make_shared<SignedTokenSource>(key, uid)});
    }
    static QString courseOf(const char* learning, const char* translation) {
        return runTask(userDataApiPod().createCourse({learning, translation, QStringLiteral("{}")})).id;
    }
    static StoryResponse story(const QString& courseId, std::vector<QString> words) {
        return runTask(learningStoriesApiPod().createStory(courseId, CreateStoryRequest{std::move(words)}));
    }
    // The refusal of a call that must fail: its status and its "details"."reason" (else its "error").
    template <class T>
    static std::pair<int, std::string> refusalOf(QCoro::Task<T>&& call) {
        try {
            runTask(std::move(call));
        } catch (const HttpException& e) {
            const Json* details = json::member(e.responseData(), "details");
            // A missing "details", or one that is not an object, gives an empty reason, and the
            // answer's "error" is used instead.
            const std::string reason = details && details->is_object() ? json::stringOr(*details, "reason", {}).toStdString()
                                                                       : std::string();
            return {e.statusCode().value_or(0), reason.empty() ? json::stringOr(e.responseData(), "error", {}).toStdString() : reason};
        }
        // No refusal has status 0, so a call that wrongly succeeds fails the comparison and shows
        // up as "answered".
        return {0, "answered"};
    }

    QByteArray key;
};

TEST_F(DevBackendStoriesTest, FiveWordsGiveATitleAndParagraphsThatUseThemKeptAcrossARestart) {
    const std::vector<QString> words{"apple", "river", "window", "garden", "music"};
    struct Case {
        const char* learning;
        const char* translation;
        const char* sample;  // a text of the language's template
    };
    std::vector<std::pair<QString, QString>> kept;  // course, story
    for (const Case& c : {Case{"en", "es", "Mia"}, Case{"es", "en", "Mia"}, Case{"de", "en", "apple."}}) {
        SCOPED_TRACE(c.learning);
        const QString course = courseOf(c.learning, c.translation);
        const StoryResponse s = story(course, words);
        EXPECT_FALSE(s.storyId.isEmpty());
        EXPECT_FALSE(s.title.trimmed().isEmpty());
        ASSERT_EQ(s.paragraphs.size(), 2u);  // four words a paragraph
        QString text;
        // The space keeps the last word of one paragraph from running into the first of the next.
        for (const auto& p : s.paragraphs) text += p.text + QLatin1Char(' ');
        // contains() minds the case, so each word must appear just as it was sent.
        for (const auto& w : words) EXPECT_TRUE(text.contains(w)) << w.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.sample)));
        // The ids are kept in the order of the table: kept[0] is the English course, kept[1] the
        // Spanish one, kept[2] the German one.
        kept.emplace_back(course, s.storyId);
    }
    // The Spanish course gets a second story here, so its first one must also be found among
    // several after the restart.
    EXPECT_TRUE(story(kept[1].first, words).paragraphs.front().text.contains("Por la mañana"));

    // Nothing held in the memory of the process survives this, so what is found below was read
    // from what it stored.
    stopBackend();
    startBackend();  // on another port: the client is made again
    ASSERT_FALSE(HasFatalFailure());
    learningStoriesApiPod.overrideWith(nullptr);
    // The kept stories are found again, and their audio is read from them.
    for (const auto& [course, id] : kept) {
        const StoryAudioResponse audio = runTask(learningStoriesApiPod().createStoryAudio(course, id));
        // One audio segment for each of the story's two paragraphs.
        EXPECT_EQ(audio.segments.size(), 2u);
        EXPECT_FALSE(audio.audioContentAsBytes().isEmpty());
    }
    // Both ids exist, but the story belongs to another course, so a story is looked up within its
    // course and not by its id alone.
    EXPECT_EQ(refusalOf(learningStoriesApiPod().createStoryAudio(kept[0].first, kept[1].second)),
              (std::pair<int, std::string>{404, "story_not_found"}));
}

TEST_F(DevBackendStoriesTest, BadWordListsAndOtherUsersCoursesAreRefused) {
    const QString course = courseOf("en", "es");
    std::vector<QString> fiftyOne;
    // Gives w0 to w50, one word more than the limit.
    for (int i = 0; i < 51; ++i) fiftyOne.push_back(QStringLiteral("w%1").arg(i));
    struct Case {
        const char* name;
        std::vector<QString> words;
        std::pair<int, std::string> refusal;
    };
    // Where a bad word stands beside the good "cat", the whole request must be refused, not just
    // the bad word dropped.
    const std::vector<Case> cases{
        {"no words", {}, {400, "bad_request"}},
        {"51 words", fiftyOne, {400, "bad_request"}},
        {"an empty word", {"cat", ""}, {400, "bad_request"}},
        {"a blank word", {"cat", "   "}, {400, "bad_request"}},
        {"101 characters", {QString(101, QLatin1Char('a'))}, {400, "bad_request"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(learningStoriesApiPod().createStory(course, CreateStoryRequest{c.words})), c.refusal);
    }
    // Characters, not bytes: 100 of "é" pass, and so do 50 words.
    fiftyOne.pop_back();
    // The word takes 200 bytes in UTF-8, so a limit of 100 bytes would refuse it. One word makes
    // one paragraph.
    EXPECT_EQ(story(course, {QString(100, QChar(0xE9))}).paragraphs.size(), 1u);
    // Fifty words at four a paragraph fill twelve, and the two left over make the thirteenth.
    EXPECT_EQ(story(course, fiftyOne).paragraphs.size(), 13u);

    signIn(QStringLiteral("user-2"));
    // A course of another user gets the same answer as one that does not exist, so the reply does
    // not give away which it is.
    EXPECT_EQ(refusalOf(learningStoriesApiPod().createStory(course, CreateStoryRequest{{"cat"}})),
              (std::pair<int, std::string>{404, "not_found"}));
    EXPECT_EQ(refusalOf(learningStoriesApiPod().createStory("no-such-course", CreateStoryRequest{{"cat"}})),
              (std::pair<int, std::string>{404, "not_found"}));
}

}  // namespace
}  // namespace tavirol::test
