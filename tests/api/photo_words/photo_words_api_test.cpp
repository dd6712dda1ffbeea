/*
 * Checks the photo-words call in both directions: the form it sends, and how it turns an answer
 * into a PhotoWordsAnswer. Successful answers are read leniently, four failure statuses become
 * refusal values, and other failures are thrown. The tests that compare whole results go through
 * readWith(), which scripts one answer and runs one call with a fixed photo.
 */
#include "api/api_test_base.h"
#include "api/photo_words/photo_words_api.h"

namespace tavirol::test {
namespace {

using PhotoWordsApiTest = ApiTest;

const std::string kPhotoWordsPath = "/api/v1/public/photo-words";

// A free function outside the fixture, so it has to be given the backend. The photo's bytes do not
// matter here, since the scripted answer alone decides the result.
PhotoWordsAnswer readWith(ScriptedAnswer answer, FakeBackend& backend) {
    backend.script("POST", kPhotoWordsPath, std::move(answer));
    return runTask(photoWordsApiPod().read("jpeg-bytes", "en-US", "es-ES"));
}

TEST_F(PhotoWordsApiTest, SendsTheFormWithThePhotoAsAJpegFile) {
    backend.script("POST", kPhotoWordsPath, ScriptedAnswer::json(Json::object()));
    // The length is given because the text is raw bytes: two escaped bytes and four letters make
    // 6. These first two bytes are how a JPEG file begins.
    run(photoWordsApiPod().read(QByteArray("\xff\xd8jpeg", 6), "en-US", "es-ES", QStringLiteral("en-US")));
    const auto sent = backend.lastRequest();
    EXPECT_TRUE(sent.header("content-type").value_or("").starts_with("multipart/form-data; boundary="));
    ASSERT_EQ(sent.parts.size(), 4u);
    // Looked up by name, so the order of the parts is free. A missing part gives an empty entry,
    // which fails its check without stopping the test.
    std::map<std::string, RecordedRequest::Part> byName;
    for (const auto& p : sent.parts) byName[p.name] = p;
    EXPECT_EQ(byName["language"].content, "en-US");
    EXPECT_EQ(byName["reader_language"].content, "es-ES");
    EXPECT_EQ(byName["learning_language"].content, "en-US");
    EXPECT_EQ(byName["file"].fileName, "photo.jpg");
    EXPECT_EQ(byName["file"].contentType, "image/jpeg");
    EXPECT_EQ(byName["file"].content, std::string("\xff\xd8jpeg", 6));

    // Without the fourth argument the field is left out, not sent empty.
    run(photoWordsApiPod().read("x", "en-US", "es-ES"));
    for (const auto& p : backend.lastRequest().parts) EXPECT_NE(p.name, "learning_language");
}

TEST_F(PhotoWordsApiTest, ReadsAnswersLeniently) {
    struct Case {
        const char* name;
        const char* body;
        PhotoWordsAnswer expected;
    };
    // In the mixed case five items become two. "true" as text does not count as unsure, and of the
    // sense ids 3, 0, -2, "7", 5 and 1.5 only 3 and 5 remain, the positive whole numbers. An
    // unknown kind becomes none but keeps its words.
    const std::vector<Case> cases{
        {"switched off wins over usable words",
         R"({"enabled":false,"kind":"text","items":[{"text":"dog"}]})",
         PhotoWordsAnswer::refused(PhotoWordsRefusal::switchedOff)},
        {"text with empty items", R"({"kind":"text","items":[]})", {}},
        {"text without items", R"({"kind":"text"})", {}},
        {"blank and malformed items dropped, the rest trimmed",
         R"({"enabled":true,"kind":"text","items":[{"text":"   "},7,{"text":3},
             {"text":"  dog ","translation":null,"printed_translation":" perro ","unsure":"true",
              "sense_ids":[3,0,-2,"7",5,1.5]},{"text":"cat","unsure":true,"sense_ids":"9"}]})",
         {PhotoWordsKind::text,
          {{"dog", "", "perro", false, {3, 5}}, {"cat", "", "", true, {}}},
          std::nullopt}},
        {"one object", R"({"kind":"object","items":[{"text":"lamp","translation":" lámpara "}]})",
         {PhotoWordsKind::object, {{"lamp", QString::fromUtf8("lámpara"), "", false, {}}}, std::nullopt}},
        {"unknown kind with words", R"({"kind":"poster","items":[{"text":"dog"}]})",
         {PhotoWordsKind::none, {{"dog", "", "", false, {}}}, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readWith(ScriptedAnswer::json(Json::parse(c.body)), backend), c.expected);
    }
}

TEST_F(PhotoWordsApiTest, RefusalsComeFromTheStatusAndOtherFailuresAreThrown) {
    struct Case {
        int status;
        PhotoWordsRefusal refusal;
    };
    // 502 is treated as an unreadable photo, while 500 further down is thrown as an ordinary
    // failure.
    for (const auto& c : std::vector<Case>{{429, PhotoWordsRefusal::dailyLimit},
                                           {400, PhotoWordsRefusal::unreadable},
                                           {413, PhotoWordsRefusal::unreadable},
                                           {502, PhotoWordsRefusal::unreadable}}) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(readWith(ScriptedAnswer::errorBody(c.status, "no", "no"), backend), PhotoWordsAnswer::refused(c.refusal));
    }
    EXPECT_TRUE(logText().contains("The server did not read a photo"));

    backend.script("POST", kPhotoWordsPath, ScriptedAnswer::errorBody(500, "boom", "boom"));
    EXPECT_EQ(failureOf<HttpException>(photoWordsApiPod().read("x", "en-US", "es-ES")).statusCode(), 500);
    EXPECT_TRUE(logText().contains("Failed to send a photo"));

    backend.script("POST", kPhotoWordsPath, ScriptedAnswer::json(Json::parse("[1,2]")));
    failureOf<FormatException>(photoWordsApiPod().read("x", "en-US", "es-ES"));
    // A number as the translation is an error, although null was accepted as an empty one in the
    // lenient cases.
    backend.script("POST", kPhotoWordsPath, ScriptedAnswer::json(Json::parse(R"({"kind":"text","items":[{"text":"a","translation":5}]})")));
    failureOf<JsonReadException>(photoWordsApiPod().read("x", "en-US", "es-ES"));
}

}  // namespace
}  // namespace tavirol::test
