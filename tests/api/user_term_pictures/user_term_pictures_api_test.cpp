/*
 * Runs picture uploads against a scripted backend: a test sets the answer for the path, drives the
 * upload to its end, then looks at the result, the recorded request or the exception. An answer
 * ends in one of four ways: a picture, a refusal carried inside the result, a rethrown HTTP
 * failure, or a format error for a body that holds no usable picture. The answer has to be
 * scripted before the upload runs, because the upload consumes it.
 */
#include "api/api_test_base.h"
#include "api/user_term_pictures/user_term_pictures_api.h"

namespace tavirol::test {
namespace {

using UserTermPicturesApiTest = ApiTest;

const std::string kTermPicturesPath = "/api/v1/public/user-data/term-pictures";

TEST_F(UserTermPicturesApiTest, PostsTheJpegAsTheFileFieldAndReadsThePicture) {
    backend.script("POST", kTermPicturesPath,
                   ScriptedAnswer::json({{"picture", {{"id", "p1"}, {"full_url", "https://cdn/user-pictures/p1"}}}}));
    // Two raw bytes and four letters make 6, given explicitly. The letter j is no hex digit, so it
    // ends the \xd8 escape instead of being swallowed by it.
    const auto result = run(userTermPicturesApiPod().upload(QByteArray("\xff\xd8jpeg", 6)));
    ASSERT_TRUE(result.picture);
    // The answer has no thumb_url, so the thumbnail falls back to the full URL and the same
    // address is expected twice.
    EXPECT_EQ(*result.picture, (UserTermPicture{"p1", "https://cdn/user-pictures/p1", "https://cdn/user-pictures/p1"}));
    EXPECT_FALSE(result.refusal);
    const auto request = backend.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.header("content-type").value_or("").starts_with("multipart/form-data; boundary="));
    // Must stop the test on failure, since the lines below index parts[0].
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "file");
    EXPECT_EQ(request.parts[0].fileName, "picture.jpg");
    EXPECT_EQ(request.parts[0].contentType, "image/jpeg");
    EXPECT_EQ(request.parts[0].content, std::string("\xff\xd8jpeg", 6));
}

TEST_F(UserTermPicturesApiTest, RefusalsBecomeResultsAndOtherFailuresAreRethrown) {
    struct Case {
        const char* what;
        ScriptedAnswer answer;
        std::optional<WordPictureRefusal> refusal;
    };
    // Only a 429 with a readable total_limit means the total limit; a 429 with no body, or with
    // details that are a plain string, counts as the daily one. The last case shows that
    // enabled=false wins over a picture that would otherwise be valid.
    const std::vector<Case> cases{
        {"total", ScriptedAnswer::errorBody(429, "limit", "m", "total_limit"), WordPictureRefusal::totalLimit},
        {"daily", ScriptedAnswer::errorBody(429, "limit", "m", "daily_limit"), WordPictureRefusal::dailyLimit},
        {"429 without body", ScriptedAnswer::empty(429), WordPictureRefusal::dailyLimit},
        {"429 details not an object", ScriptedAnswer::json({{"details", "total_limit"}}, 429), WordPictureRefusal::dailyLimit},
        {"400", ScriptedAnswer::empty(400), WordPictureRefusal::invalid},
        {"413", ScriptedAnswer::text("too large", 413), WordPictureRefusal::invalid},
        {"switched off, picture ignored",
         ScriptedAnswer::json({{"enabled", false}, {"picture", {{"id", "p"}, {"full_url", "https://x"}}}}),
         WordPictureRefusal::switchedOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend.script("POST", kTermPicturesPath, c.answer);
        EXPECT_EQ(run(userTermPicturesApiPod().upload("x")).refusal, c.refusal);
    }
    EXPECT_TRUE(logText().contains("The server refused a word picture"));

    // A 500 is not among the refusals, so it leaves the upload as an exception with its status
    // intact and is logged under a different line.
    backend.script("POST", kTermPicturesPath, ScriptedAnswer::empty(500));
    EXPECT_EQ(failureOf<HttpException>(userTermPicturesApiPod().upload("x")).statusCode(), 500);
    EXPECT_TRUE(logText().contains("Failed to upload a word picture"));
}

TEST_F(UserTermPicturesApiTest, AnswersItCannotReadAreFormatErrors) {
    struct Case {
        Json body;
        const char* message;
    };
    // A body that is no object gets its own message; an object whose picture is missing, is not an
    // object, or has an empty or non-string id or an empty URL shares the second one.
    const std::vector<Case> cases{
        {Json::array(), "Unexpected word picture response"},
        {Json::object(), "Word picture response without a picture"},
        {Json{{"enabled", true}, {"picture", {{"id", "p"}, {"full_url", ""}}}}, "Word picture response without a picture"},
        {Json{{"picture", {{"id", ""}, {"full_url", "https://x"}}}}, "Word picture response without a picture"},
        {Json{{"picture", {{"id", 5}, {"full_url", "https://x"}}}}, "Word picture response without a picture"},
        {Json{{"picture", "p"}}, "Word picture response without a picture"},
    };
    for (const auto& c : cases) {
        backend.script("POST", kTermPicturesPath, ScriptedAnswer::json(c.body));
        EXPECT_EQ(failureOf<FormatException>(userTermPicturesApiPod().upload("x")).detail(), c.message) << c.body.dump();
    }
    // With a thumb_url present, the fallback to the full URL must not apply.
    EXPECT_EQ(UserTermPicture::fromJson(Json{{"id", "p"}, {"full_url", "https://f"}, {"thumb_url", "https://t"}})->thumbUrl,
              "https://t");
}

}  // namespace
}  // namespace tavirol::test
