/*
 * Drives the public API client against a scripted HTTP backend and checks both what goes over the
 * wire and how failures come back, as exceptions and as log lines. A test typically sets the
 * fixture's fakes first (identity, device id, package info, locale), scripts an answer for one
 * method and path, runs the coroutine and then reads backend.lastRequest(). The header order tests
 * also hang a recorder on the client's interceptor chain. The end of the file parses image objects
 * without a fixture and sends a multipart upload through the same client.
 */
#include "api/public_api/public_image.h"
#include "api/user_data/user_data_api.h"
#include "api_test_base.h"
#include "services/dotenv/dotenv_service.h"

namespace tavirol::test {
namespace {

// Notes the header names of each request as the chain leaves them.
class HeaderOrderRecorder final : public HttpInterceptor {
public:
    // Gets one entry per request that passes the chain, so its size also tells how many requests
    // were made.
    std::vector<std::vector<QByteArray>> seen;
    // Only reads the request. The expected lists hold the full set of headers, so this has to run
    // after whatever adds them; run earlier, it would record a shorter list.
    QCoro::Task<void> onRequest(HttpRequest& request) override {
        seen.push_back(request.headers.names());
        co_return;
    }
};

using PublicApiTest = ApiTest;

// The platform, timezone and locale are not set here, so their expected values rest on what the
// ApiTest fixture provides; changing its defaults breaks these checks.
TEST_F(PublicApiTest, SignedInRequestCarriesEveryHeaderInOrder) {
    signIn();
    identity->token = QStringLiteral("tok-123");
    deviceIds->id = QStringLiteral("device-7");
    packageInfo->info.version = QStringLiteral("2.3.4");
    auto recorder = std::make_shared<HeaderOrderRecorder>();
    api->http().addInterceptor(recorder);
    // An empty course list is a valid answer, and that is enough, since the test looks at the
    // request alone.
    backend.script("GET", "/api/v1/public/user-data/learning-courses", ScriptedAnswer::json({{"courses", Json::array()}}));

    run(userDataApiPod().getUserCourses());

    const auto r = backend.lastRequest();
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(r.header("X-Device-ID"), "device-7");
    EXPECT_EQ(r.header("X-Platform"), "iOS");
    EXPECT_EQ(r.header("X-App-Version"), "2.3.4");
    EXPECT_EQ(r.header("X-Timezone"), "Europe/Paris");
    EXPECT_EQ(r.header("X-Locale"), "en-US");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // Stops the test if nothing was recorded; reading seen[0] of an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(recorder->seen.size(), 1u);
    const std::vector<QByteArray> expected{"Content-Type", "Authorization", "X-Device-ID", "X-Platform",
                                           "X-App-Version", "X-Timezone", "X-Locale"};
    EXPECT_EQ(recorder->seen[0], expected);
}

// With no sign-in and no device id the two headers must be absent, not present with an empty
// value. The order list shrinks from seven names to five and the remaining ones keep their
// relative order.
TEST_F(PublicApiTest, SignedOutRequestGoesWithoutAuthorizationOrEmptyDeviceId) {
    auto recorder = std::make_shared<HeaderOrderRecorder>();
    api->http().addInterceptor(recorder);
    backend.script("GET", "/api/v1/public/user-data/learning-courses", ScriptedAnswer::json({{"courses", Json::array()}}));

    run(userDataApiPod().getUserCourses());

    const auto r = backend.lastRequest();
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_FALSE(r.hasHeader("X-Device-ID"));
    EXPECT_EQ(r.header("X-Platform"), "iOS");
    const std::vector<QByteArray> expected{"Content-Type", "X-Platform", "X-App-Version", "X-Timezone", "X-Locale"};
    // at(0) throws if nothing was recorded, which covers for the missing size check.
    EXPECT_EQ(recorder->seen.at(0), expected);
}

// The header is built from the locale parts: they are joined with hyphens, empty parts leave no
// stray hyphen, and the language codes "iw" and "in" are written as "he" and "id". Without a
// usable language there is no header at all, even when a country is known: "und" with "US" gives
// nothing.
TEST_F(PublicApiTest, LocaleHeaderFollowsTheTagRules) {
    struct Case {
        LocaleParts locale;
        std::optional<std::string> header;
    };
    const std::vector<Case> cases{
        {{"und", "", "US"}, std::nullopt},
        {{"", "", ""}, std::nullopt},
        {{"iw", "", "IL"}, "he-IL"},
        {{"in", "", ""}, "id"},
        {{"zh", "Hant", "TW"}, "zh-Hant-TW"},
        {{"pt", "", "BR"}, "pt-BR"},
    };
    // Scripted once for all the rows, so this relies on a scripted answer staying in place after
    // it has been used.
    backend.script("GET", "/api/v1/public/user-data/learning-courses", ScriptedAnswer::json({{"courses", Json::array()}}));
    for (const auto& c : cases) {
        // The locale changes between requests of the same client, so it must be read anew for each
        // request. A value cached from the first row would fail at the third, which expects
        // "he-IL".
        device->locale = c.locale;
        run(userDataApiPod().getUserCourses());
        EXPECT_EQ(backend.lastRequest().header("X-Locale"), c.header) << c.locale.languageCode.toStdString();
    }
    // Parsing keeps "iw" as it came; the change to "he" happens when the header is written.
    EXPECT_EQ(parseLocaleTag(QStringLiteral("iw_IL")), (LocaleParts{"iw", "", "IL"}));
}

// A source that fails must not stop the request. X-Platform comes before X-App-Version in the
// header order and is still sent, while the failure goes to the log instead of the caller.
TEST_F(PublicApiTest, FailingHeaderSourceIsLoggedAndTheRequestStillGoes) {
    packageInfo->fail = true;
    backend.script("GET", "/api/v1/public/user-data/learning-courses", ScriptedAnswer::json({{"courses", Json::array()}}));
    run(userDataApiPod().getUserCourses());
    const auto r = backend.lastRequest();
    EXPECT_EQ(r.header("X-Platform"), "iOS");
    EXPECT_FALSE(r.hasHeader("X-App-Version"));
    EXPECT_TRUE(logText().contains("Failed to add request headers"));
}

TEST_F(PublicApiTest, TokenIsNeverSentOverPlainHttpToAnotherHost) {
    signIn();
    identity->token = QStringLiteral("secret-token");
    // 192.0.2.1 is a documentation address: the request must be refused before any connection.
    auto remote = std::make_shared<PublicApiService>(QStringLiteral("http://192.0.2.1:9"), HttpTimeouts{500, 500, 500});
    // The pod and the client below share one service, so a lookup through either of them meets the
    // same remote address.
    publicApiServicePod.overrideWith(remote);
    UserDataApi client(remote);
    const auto e = failureOf<HttpException>(client.getUserCourses());
    EXPECT_TRUE(e.message().contains("insecure"));
    // A connection timeout would carry no response either, so the message check above is what
    // shows that the request was refused.
    EXPECT_FALSE(e.response().has_value());
}

// The value is trimmed before it is judged: three spaces count as missing rather than invalid, and
// a good address comes back without its outer spaces. A path with no host is invalid, and the
// message repeats the rejected value.
TEST_F(PublicApiTest, BaseAddressIsCheckedAtCreation) {
    struct Case {
        QString value;
        QString message;
    };
    const std::vector<Case> cases{
        {QStringLiteral("   "),
         QStringLiteral("Missing PUBLIC_API_URL env variable. Check your mobile environment configuration.")},
        {QStringLiteral("not a url"), QStringLiteral("Invalid PUBLIC_API_URL: not a url")},
        {QStringLiteral("/only/a/path"), QStringLiteral("Invalid PUBLIC_API_URL: /only/a/path")},
    };
    for (const auto& c : cases) {
        try {
            PublicApiService::checkBaseUrl(c.value);
            // Reached when no exception came. It records the failure and lets the loop go on to
            // the next row.
            ADD_FAILURE() << "accepted " << c.value.toStdString();
        } catch (const StateException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(PublicApiService::checkBaseUrl(QStringLiteral(" https://api.example.org ")),
              QStringLiteral("https://api.example.org"));
}

// The first call comes before this test has loaded any text and must throw. The text loaded next
// has a blank TAVIROL_API_URL, which still ends in the "Missing" error: the filled API_URL is not
// taken in its place.
TEST_F(PublicApiTest, BaseAddressComesFromTheEnvironmentFile) {
    EXPECT_ANY_THROW(PublicApiService::resolveBaseUrl());
    try {
        dotenvServicePod().loadFromText(QStringLiteral("TAVIROL_API_URL=  \nAPI_URL=http://127.0.0.1:1\n"));
    } catch (const std::exception&) {
        // required variables are missing; the loaded ones stay readable
    }
    try {
        PublicApiService::resolveBaseUrl();
        ADD_FAILURE();
    } catch (const StateException& e) {
        EXPECT_TRUE(e.message().startsWith("Missing PUBLIC_API_URL"));
    }
}

// Takes one path through four faults, scripting a new answer before each call. A timeout and a
// closed connection end as HttpException with a kind; a body that is not JSON and JSON of the
// wrong shape both end as FormatException.
TEST_F(PublicApiTest, TransportFaultsGiveTheFailureLineAndNoCrash) {
    // The 300 ms limits run out long before the 1500 ms answer, which brings on the receive
    // timeout and keeps the test short.
    auto shortApi = std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{300, 300, 300});
    UserDataApi client(shortApi);
    const std::string path = "/api/v1/public/user-data/learning-courses/c1";

    backend.script("GET", path, ScriptedAnswer::slow(1500));
    auto timeout = failureOf<HttpException>(client.getCourse(QStringLiteral("c1")));
    EXPECT_EQ(timeout.kind(), HttpFailureKind::receiveTimeout);
    EXPECT_FALSE(timeout.response().has_value());

    backend.script("GET", path, ScriptedAnswer::closed());
    auto closed = failureOf<HttpException>(client.getCourse(QStringLiteral("c1")));
    EXPECT_EQ(closed.kind(), HttpFailureKind::connectionError);

    backend.script("GET", path, ScriptedAnswer::notJson());
    auto format = failureOf<FormatException>(client.getCourse(QStringLiteral("c1")));
    EXPECT_EQ(format.message(), QStringLiteral("Unexpected response format for getCourse"));

    // An array is valid JSON but not the object a course is read from, so it fails the same way as
    // a body that is not JSON.
    backend.script("GET", path, ScriptedAnswer::json(Json::array()));
    EXPECT_THROW(run(client.getCourse(QStringLiteral("c1"))), FormatException);

    const QString log = logText();
    // Two and two for four calls: the transport faults account for the first line, the unusable
    // bodies for the second.
    EXPECT_EQ(log.count(QStringLiteral("Failed to get course c1")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Unexpected response format for getCourse")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Error: ")));
    // Without a response there is no status to print, so the line shows (null) where the next test
    // finds (500).
    EXPECT_TRUE(log.contains(QStringLiteral("(null)")));
}

TEST_F(PublicApiTest, HttpFailureReachesTheCallerWithStatusAndBody) {
    backend.script("GET", "/api/v1/public/user-data/learning-courses",
                   ScriptedAnswer::errorBody(500, "internal_server_error", "boom"));
    const auto e = failureOf<HttpException>(userDataApiPod().getUserCourses());
    EXPECT_EQ(e.statusCode(), 500);
    EXPECT_EQ(e.responseData()["message"], "boom");
    EXPECT_TRUE(logText().contains(QStringLiteral("Failed to get user courses")));
    EXPECT_TRUE(logText().contains(QStringLiteral("(500)")));
}

// The id contains a slash and a question mark, which would both change the meaning of the URL if
// they were sent as they are.
TEST_F(PublicApiTest, IdsInPathsAreEncodedAsOneSegment) {
    backend.script("DELETE", "/api/v1/public/user-data/learning-courses/a/b?c", ScriptedAnswer::empty(204));
    run(userDataApiPod().deleteCourse(QStringLiteral("a/b?c")));
    // httplib decodes the path; the id arrived as one segment, not as a sub-path or query.
    const auto r = backend.lastRequest();
    // In the decoded path an encoded slash looks like a plain one, so the proof is the "?" that
    // stayed in the path and left the query empty.
    EXPECT_EQ(r.path, "/api/v1/public/user-data/learning-courses/a/b?c");
    EXPECT_TRUE(r.query.empty());
}

TEST(PublicImageTest, ParsesTheImageObject) {
    struct Case {
        Json value;
        std::optional<PublicImage> expected;
    };
    const std::vector<Case> cases{
        {{{"full_url", "https://x/full.png"}}, PublicImage{0, "https://x/full.png", "https://x/full.png"}},
        {{{"asset_id", 12.7}, {"full_url", "f"}, {"thumb_url", "   "}}, PublicImage{12, "f", "f"}},
        {{{"asset_id", 3}, {"full_url", " f "}, {"thumb_url", " t "}}, PublicImage{3, "f", "t"}},
        {{{"asset_id", 3}}, std::nullopt},
        {Json::array({1, 2}), std::nullopt},
        {Json("text"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parsePublicImage(c.value), c.expected) << c.value.dump();
    // smallUrl() applies the blank rule itself, so it also holds for an image that did not come
    // from the parser.
    EXPECT_EQ((PublicImage{0, "f", " "}).smallUrl(), "f");
    // A wrong type is treated differently from a missing value: the text "7" as asset_id throws,
    // it is neither converted nor replaced by 0.
    EXPECT_THROW(parsePublicImage(Json{{"asset_id", "7"}, {"full_url", "f"}}), JsonReadException);
}

}  // namespace
}  // namespace tavirol::test

namespace tavirol::test {
namespace {

// Goes through the client's own fetch(), so the usual headers must be there too, but with a
// multipart Content-Type instead of the JSON one.
TEST_F(ApiTest, MultipartUploadReachesTheBackend) {
    backend.script("POST", "/api/v1/public/upload", ScriptedAnswer::json({{"ok", true}}));
    HttpRequest request = makeRequest("POST", QStringLiteral("/api/v1/public/upload"));
    request.multipart = std::vector<MultipartField>{
        {QStringLiteral("term_id"), QByteArray("42"), {}, {}},
        {QStringLiteral("file"), QByteArray("\x89PNG-bytes"), QStringLiteral("pic.png"), QStringLiteral("image/png")}};
    // The request is moved into fetch() and must not be read after this line.
    const auto response = run(api->http().fetch(std::move(request)));
    EXPECT_EQ(response.data["ok"], true);
    const auto r = backend.lastRequest();
    EXPECT_TRUE(r.header("Content-Type")->starts_with("multipart/form-data; boundary="));
    // Has to come before the lookup by name, which reads parts[1] whenever parts[0] is not the
    // wanted one. Picking by name keeps the test independent of the order of the parts.
    ASSERT_EQ(r.parts.size(), 2u);
    const auto& field = r.parts[0].name == "term_id" ? r.parts[0] : r.parts[1];
    const auto& file = r.parts[0].name == "file" ? r.parts[0] : r.parts[1];
    EXPECT_EQ(field.content, "42");
    EXPECT_EQ(file.fileName, "pic.png");
    EXPECT_EQ(file.contentType, "image/png");
    // The leading byte 0x89 is not ASCII, so content that was converted as text on its way would
    // not match.
    EXPECT_EQ(file.content, "\x89PNG-bytes");
    EXPECT_EQ(r.header("X-Platform"), "iOS");
}

}  // namespace
}  // namespace tavirol::test
