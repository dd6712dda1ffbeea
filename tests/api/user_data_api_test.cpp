/*
 * Checks the learning-course calls: listing, creating, syncing in a batch, and fetching
 * pronunciations and voices. Each call runs against a scripted answer, and the tests then compare
 * the parsed result, the body or query that was sent, and the log. Creating a course has two
 * failure paths, one exception of its own for a duplicate and the plain HttpException for other
 * statuses.
 */
#include "api/user_data/user_data_api.h"
#include "api_test_base.h"

namespace tavirol::test {
namespace {

using UserDataApiTest = ApiTest;

const std::string kCoursesBase = "/api/v1/public/user-data/learning-courses";

// A course with awkward fields mixed in: null preferences, a voice that is text instead of an
// object, and a creation time with microseconds. The list test relies on these to show what is
// tolerated.
Json course(const std::string& id) {
    return {{"id", id},
            {"learning_language_code", "en"},
            {"translation_language_code", "es"},
            {"preferences_json", nullptr},
            {"learning_voice", "not-an-object"},
            {"translation_voice", {{"name", "v"}, {"language_code", "es-ES"}}},
            {"created_at", "2024-05-01T10:00:00.123456Z"},
            {"updated_at", "2024-05-02T10:00:00Z"},
            {"deleted_at", nullptr}};
}

TEST_F(UserDataApiTest, CourseListQueryAndReading) {
    backend.script("GET", kCoursesBase, ScriptedAnswer::json({{"courses", Json::array({course("c1")})}}));
    auto list = run(userDataApiPod().getUserCourses());
    EXPECT_TRUE(backend.lastRequest().query.empty());
    ASSERT_EQ(list.courses.size(), 1u);
    const auto& c = list.courses[0];
    // Null preferences become the text of an empty object, so a caller can parse the field without
    // a check for null.
    EXPECT_EQ(c.preferencesJson, "{}");
    // A voice of the wrong kind is treated as absent and does not make the course unreadable.
    EXPECT_FALSE(c.learningVoice.has_value());
    ASSERT_TRUE(c.translationVoice.has_value());
    EXPECT_EQ(c.translationVoice->languageCode, "es-ES");
    EXPECT_FALSE(c.deletedAt.has_value());
    // The remainder is the part below one second, so 123456 shows that reading did not cut the
    // time to milliseconds.
    EXPECT_EQ(c.createdAt.micros % 1000000, 123456);
    EXPECT_EQ(iso8601::toUtcString(c.createdAt), "2024-05-01T10:00:00.123456Z");

    // The query key is sent when deleted courses are asked for; the call without an argument above
    // sent no query.
    run(userDataApiPod().getUserCourses(true));
    EXPECT_EQ(backend.lastRequest().rawQuery(), "include_deleted=true");

    // The creation time is required, so its absence throws, unlike the voices and preferences.
    Json missing = course("c2");
    missing.erase("created_at");
    EXPECT_THROW(ApiLearningCourse::fromJson(missing), JsonReadException);
}

// The message comes from the server's answer, but the language codes come from the request, since
// the error body does not hold them.
TEST_F(UserDataApiTest, DuplicateCreationRaisesItsOwnFailure) {
    backend.script("POST", kCoursesBase, ScriptedAnswer::errorBody(409, "conflict", "already there"));
    const auto e = failureOf<DuplicateCourseException>(
        userDataApiPod().createCourse({QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("{}")}));
    EXPECT_EQ(e.message(), "already there");
    EXPECT_EQ(e.learningLanguageCode(), "en");
    EXPECT_EQ(e.translationLanguageCode(), "es");
    EXPECT_EQ(e.toString(), "DuplicateCourseException: already there (en -> es)");
    EXPECT_TRUE(logText().contains("Course already exists: en_es"));
    // A duplicate is logged under its own text and must not also show up as a general creation
    // failure.
    EXPECT_FALSE(logText().contains("Failed to create course"));
    EXPECT_EQ(backend.lastRequest().jsonBody(),
              (Json{{"learning_language_code", "en"}, {"translation_language_code", "es"}, {"preferences_json", "{}"}}));
}

// A 400 leaves two log lines, one with the server's message and the general one with the language
// pair.
TEST_F(UserDataApiTest, OtherCreationFailuresPassTheHttpFailureOn) {
    backend.script("POST", kCoursesBase, ScriptedAnswer::errorBody(400, "bad_request", "nope"));
    auto e = failureOf<HttpException>(userDataApiPod().createCourse({"en", "fr", "{}"}));
    EXPECT_EQ(e.statusCode(), 400);
    EXPECT_TRUE(logText().contains("Bad request creating course: nope"));
    EXPECT_TRUE(logText().contains("Failed to create course: en_fr"));

    // The status must reach the caller even when the error body cannot be parsed. The pair en_de
    // is new here, so the log check cannot be met by the line left from en_fr.
    backend.script("POST", kCoursesBase, ScriptedAnswer::notJson(500));
    e = failureOf<HttpException>(userDataApiPod().createCourse({"en", "de", "{}"}));
    EXPECT_EQ(e.statusCode(), 500);
    EXPECT_TRUE(logText().contains("Failed to create course: en_de"));
}

// The empty request is refused on the client, as the request count of zero confirms.
TEST_F(UserDataApiTest, EmptyBatchIsRefusedWithoutARequest) {
    const auto e = failureOf<ArgumentException>(userDataApiPod().batchSync({}));
    EXPECT_EQ(e.message(), "Batch sync request cannot be empty");
    EXPECT_EQ(backend.requestCount(), 0u);

    // An errors list missing from the answer reads as empty. In the request, updates goes out as
    // an empty object even though none were given.
    backend.script("POST", kCoursesBase + "/batch", ScriptedAnswer::json({{"created", Json::array({course("c9")})}}));
    auto r = run(userDataApiPod().batchSync({{"en", "it", "{}"}}));
    EXPECT_EQ(r.created.size(), 1u);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(backend.lastRequest().jsonBody()["updates"], Json::object());
}

TEST_F(UserDataApiTest, PronunciationBodiesAndAudio) {
    backend.script("POST", kCoursesBase + "/c1/pronunciations", ScriptedAnswer::json({{"audio_base64", ""}}));
    auto audio = run(userDataApiPod().createCoursePronunciation("c1", "hola", CourseVoiceRole::translation));
    EXPECT_TRUE(audio.audioContentAsBytes().isEmpty());
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"role", "translation"}, {"text", "hola"}}));

    // The text "x" among the items is skipped. The audio aGk= is base64 for "hi", and the example
    // audio that was not sent gives empty bytes instead of an error.
    backend.script("POST", kCoursesBase + "/c1/audio-list-pronunciations",
                   ScriptedAnswer::json({{"items", Json::array({"x", {{"client_item_id", "i1"},
                                                                       {"original_audio_base64", "aGk="}}})}}));
    auto list = run(userDataApiPod().createAudioListPronunciations("c1", {{"i1", QStringLiteral("hi"), {}, {}}}, 0.5, 1));
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].originalAudioBytes(), QByteArray("hi"));
    EXPECT_TRUE(list.items[0].exampleAudioBytes().isEmpty());
    // The two empty fields of the item are left out of the body, not sent as null.
    EXPECT_EQ(backend.lastRequest().jsonBody()["items"][0], (Json{{"client_item_id", "i1"}, {"original_text", "hi"}}));

    // A voice that does not say whether it is free counts as not free. The role travels in the
    // query here, while the pronunciation call above sends it in the body.
    backend.script("GET", kCoursesBase + "/c1/voice-options",
                   ScriptedAnswer::json({{"voices", Json::array({"text", {{"name", "A"}}})}}));
    auto voices = run(userDataApiPod().getCourseVoiceOptions("c1", CourseVoiceRole::learning));
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FALSE(voices[0].isFree);
    EXPECT_EQ(backend.lastRequest().rawQuery(), "role=learning");
}

}  // namespace
}  // namespace tavirol::test
