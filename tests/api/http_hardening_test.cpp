// The shared HTTP client under hostile conditions, seen through both backend clients:
// where credentials may go when an answer redirects, and how answers that are too deep,
// too large, too slow or unreadable fail (cleanly, with a clear error, never as success).
#include "api/api_service.h"
#include "api/auth/auth_api.h"
#include "api/profile/profile_api.h"
#include "api/user_data/user_data_api.h"
#include "api_test_base.h"

#include <QElapsedTimer>

namespace tavirol::test {
namespace {

// In the cross-origin redirect test this is both the requested path and the path of every target,
// so the two ends of a redirect differ in origin only.
const std::string kCourses = "/api/v1/public/user-data/learning-courses";

// Runs two clients against one fake backend. The public client `api` sends "Bearer public-token"
// in Authorization, and `older` sends "Bearer firebase-token" in Authorization-Firebase, so the
// headers of a recorded request show which client sent it and whether its credentials went along.
class HttpHardeningTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // Only three of the time-outs are given. The fourth, the total time of a request, keeps
        // its default until a test sets it.
        older = std::make_shared<ApiService>(backend.baseUrl(), QStringLiteral("anon-key"), HttpTimeouts{2000, 2000, 2000});
        apiServicePod.overrideWith(older);
        older->setAuthorization(QStringLiteral("firebase-token"));
        signIn();
        // Assigned after signIn(), so this is the token the public client's requests are checked
        // against.
        identity->token = QStringLiteral("public-token");
    }
    // `elsewhere` is a member, so it is destroyed with the fixture, after this method has
    // returned. Dropping the clients here therefore comes before it stops.
    void TearDown() override {
        // The clients close their connections before `elsewhere` stops (it would wait for
        // an open keep-alive connection).
        api.reset();
        older.reset();
        ApiTest::TearDown();
    }

    // Runs a task that must fail at the total time of 400 ms. That number is part of the expected
    // message, so a caller has to set the same total first. The caller has already created the
    // task when the clock starts, which is why only an upper bound is checked. The bound of 1800
    // ms lies below the fixture's time-outs of 2000 ms, so a failure that came from one of those
    // would not pass.
    template <class T>
    static void expectDeadline(QCoro::Task<T>&& task) {
        QElapsedTimer clock;
        clock.start();
        const auto e = failureOf<HttpException>(std::move(task));
        EXPECT_LT(clock.elapsed(), 1800);
        EXPECT_EQ(e.kind(), HttpFailureKind::receiveTimeout);
        EXPECT_EQ(e.message(), QStringLiteral("The request did not end within its total time of 400 ms (receiveTimeout)"));
        EXPECT_TRUE(e.isTransportFailure());
    }

    std::shared_ptr<ApiService> older;
    // Another origin: the same loopback host on another port.
    FakeBackend elsewhere;
};

// Looks for headers by name, whatever their value. A new credential header has to be added here,
// otherwise the redirect test that uses this function would not notice it travelling to another
// origin.
bool hasAnyCredential(const RecordedRequest& r) {
    return r.hasHeader("Authorization") || r.hasHeader("Authorization-Firebase") || r.hasHeader("apikey") ||
           r.hasHeader("Cookie");
}

// Each of the five statuses is tried with each of the four targets, and each pair with both
// clients, which makes 40 requests. The redirect must be refused and reported under its own
// status, not followed with the credentials removed.
TEST_F(HttpHardeningTest, CredentialsNeverFollowARedirectToAnotherOrigin) {
    const std::string port = std::to_string(elsewhere.port());
    // The first two targets lead to `elsewhere`, so following them would be counted there. The
    // third names a host from a range reserved for documentation.
    const std::vector<std::string> targets{
        elsewhere.baseUrl().toStdString() + kCourses,  // another port
        "http://localhost:" + port + kCourses,         // another host name
        "http://192.0.2.1:9" + kCourses,               // plain http away from this machine
        "https://127.0.0.1:" + port + kCourses,        // another scheme
    };
    // These statuses differ in what they do to the method and body, but the rule about credentials
    // must hold the same for each of them.
    for (const int status : {301, 302, 303, 307, 308}) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::to_string(status) + " to " + target);
            // The public client: the signed-in user's token.
            backend.script("GET", kCourses, ScriptedAnswer::redirect(status, target));
            const auto pub = failureOf<HttpException>(userDataApiPod().getUserCourses());
            EXPECT_EQ(pub.statusCode(), status);
            EXPECT_EQ(pub.kind(), HttpFailureKind::badResponse);
            EXPECT_TRUE(pub.message().contains("another origin")) << pub.message().toStdString();
            // Proves that the first request did carry the token. Without this check the test could
            // pass simply because no credential was sent at all.
            EXPECT_EQ(backend.lastRequest().header("Authorization"), "Bearer public-token");

            // The older client: the anonymous key and the identity token.
            backend.script("GET", "/profile", ScriptedAnswer::redirect(status, target));
            const auto old = failureOf<HttpException>(profileApiPod().getUserProfile());
            EXPECT_EQ(old.statusCode(), status);
            EXPECT_EQ(backend.lastRequest().header("Authorization-Firebase"), "Bearer firebase-token");
        }
    }
    // Covers the targets that point at `elsewhere`. For the third target, which does not, the
    // status and message checks in the loop are what show the refusal.
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    // A refused redirect must not be taken for an expired token, so no refresh may have been
    // forced.
    EXPECT_EQ(identity->forcedRefreshes, 0);
}

// Sends one request per row and looks at what reaches the redirect's target. For example, POST
// answered by 307 arrives as POST with {"k":1}, while POST answered by 301 arrives as GET with an
// empty body.
TEST_F(HttpHardeningTest, RedirectsWithinTheOriginKeepCredentialsAndFollowTheMethodRules) {
    struct Case {
        const char* method;
        int status;
        const char* methodAfter;
        bool bodyKept;
    };
    // 307 and 308 keep method and body. 301 and 302 turn POST into GET but leave DELETE as it is,
    // and 303 turns PATCH into GET.
    const Case cases[] = {
        {"POST", 307, "POST", true}, {"PUT", 308, "PUT", true},   {"POST", 301, "GET", false},
        {"POST", 302, "GET", false}, {"PATCH", 303, "GET", false}, {"DELETE", 302, "DELETE", false},
    };
    // Scripted once for the three rows that arrive as GET. The loop also scripts the target for
    // the original method, so a wrongly chosen method still gets an answer and shows up in the
    // check of r.method, not as an unrelated failure.
    backend.script("GET", "/api/v1/public/to", ScriptedAnswer::json({{"ok", true}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
        backend.script(c.method, "/api/v1/public/from", ScriptedAnswer::redirect(c.status, "/api/v1/public/to"));
        backend.script(c.method, "/api/v1/public/to", ScriptedAnswer::json({{"ok", true}}));
        const Json payload{{"k", 1}};
        // DELETE is sent without a body, so its `bodyKept` of false means there was nothing to
        // keep.
        const auto response = run(api->http().fetch(makeRequest(c.method, QStringLiteral("/api/v1/public/from"),
                                                                c.method == std::string("DELETE") ? std::nullopt
                                                                                                  : std::optional(payload))));
        EXPECT_EQ(response.data["ok"], true);
        const auto r = backend.lastRequest();
        EXPECT_EQ(r.path, "/api/v1/public/to");
        EXPECT_EQ(r.method, c.methodAfter);
        // The target is a path without a host, so the origin stays the same and the token goes
        // along on the second request.
        EXPECT_EQ(r.header("Authorization"), "Bearer public-token");
        // Compared as parsed JSON, so the spacing of the text sent does not matter.
        if (c.bodyKept) EXPECT_EQ(r.jsonBody(), payload);
        else EXPECT_TRUE(r.body.empty());
    }
}

// The counterpart of the credential rule: a request that carries no credential may be redirected
// to another origin. The second half shows that following redirects has an end.
TEST_F(HttpHardeningTest, WithoutCredentialsARedirectMayLeaveTheOriginAndLoopsEnd) {
    signOut();
    older->clearAuthorization();
    const std::string there = "/api/v1/public/there";
    elsewhere.script("GET", there, ScriptedAnswer::json({{"where", "elsewhere"}}));
    backend.script("GET", kCourses, ScriptedAnswer::redirect(302, elsewhere.baseUrl().toStdString() + there));
    const auto answer = run(api->http().get(QString::fromStdString(kCourses)));
    EXPECT_EQ(answer.data["where"], "elsewhere");
    // Stops the test here if nothing arrived, because lastRequest() on the next line needs a
    // recorded request.
    ASSERT_EQ(elsewhere.requestCount(), 1u);
    EXPECT_FALSE(hasAnyCredential(elsewhere.lastRequest()));

    backend.script("GET", "/api/v1/public/loop", ScriptedAnswer::redirect(302, "/api/v1/public/loop"));
    // Clears the earlier exchange so that the count below covers the loop alone.
    backend.clearRequests();
    const auto loop = failureOf<HttpException>(api->http().get(QStringLiteral("/api/v1/public/loop")));
    // The last redirect answer becomes the failure, so its status 302 is kept.
    EXPECT_EQ(loop.statusCode(), 302);
    EXPECT_TRUE(loop.message().startsWith("Too many redirects")) << loop.message().toStdString();
    // One first request plus kMaxRedirects followed redirects reach the server. The redirect after
    // those is no longer followed.
    EXPECT_EQ(backend.requestCount(), static_cast<std::size_t>(HttpClient::kMaxRedirects + 1));
}

TEST_F(HttpHardeningTest, SuccessAnswersNestedBeyondTheCapFailAsFormatFailures) {
    // The depth of 300 used below has to stay above json::kMaxNesting. If the cap is raised to 300
    // or more, the smaller depth must grow with it, or that case decodes and the test fails.
    const QString deep = QStringLiteral("The answer is nested deeper than %1 levels").arg(json::kMaxNesting);
    // 300 levels are decoded on the calling thread, 100,000 (200,000 bytes) on a worker.
    for (const int depth : {300, 100000}) {
        for (const int status : {200, 201}) {
            SCOPED_TRACE(std::to_string(depth) + " deep, status " + std::to_string(status));
            backend.script("GET", kCourses + "/c1", ScriptedAnswer::nested(depth, status));
            // The failure is a FormatException here, since the status itself was a success and
            // only the reading went wrong. Failure statuses are treated differently, as the next
            // test shows.
            EXPECT_EQ(failureOf<FormatException>(userDataApiPod().getCourse(QStringLiteral("c1"))).message(), deep);
            backend.script("GET", "/profile", ScriptedAnswer::nested(depth, status));
            EXPECT_EQ(failureOf<FormatException>(profileApiPod().getUserProfile()).message(), deep);
        }
    }
    // At the cap the answer still decodes; one level more does not.
    backend.script("GET", "/api/v1/public/deep", ScriptedAnswer::nested(json::kMaxNesting));
    EXPECT_TRUE(run(api->http().get(QStringLiteral("/api/v1/public/deep"))).data.is_array());
    // The script for the same path is replaced, so the two requests differ by exactly one level.
    backend.script("GET", "/api/v1/public/deep", ScriptedAnswer::nested(json::kMaxNesting + 1));
    EXPECT_THROW(run(api->http().get(QStringLiteral("/api/v1/public/deep"))), FormatException);
    EXPECT_EQ(identity->forcedRefreshes, 0);
}

// The status decides first: a failure answer is the HTTP failure with its status whatever its
// body holds, so its failure lines are logged, the older client's 401 refreshes the token and
// its statuses map to their messages. A body too deep to read is kept as its text.
TEST_F(HttpHardeningTest, FailureAnswersNestedBeyondTheCapKeepTheirStatus) {
    // This one entry has to serve every refresh in the test. The second depth starts again from
    // "firebase-token" and must also end with "fresh-token".
    identity->refreshedTokens = {QStringLiteral("fresh-token")};
    for (const int depth : {300, 100000}) {
        for (const int status : {500, 401, 404}) {
            SCOPED_TRACE(std::to_string(depth) + " deep, status " + std::to_string(status));
            // Built by the same helper as the scripted answers, so the kept text can be compared
            // with it byte for byte.
            const std::string body = ScriptedAnswer::nested(depth).body;
            // Holds the checks shared by both clients. An ASSERT inside a lambda leaves only the
            // lambda, so the checks after the call still run when one of these stops early.
            const auto expectKeptAsText = [&](const HttpException& e) {
                EXPECT_EQ(e.kind(), HttpFailureKind::badResponse);
                EXPECT_EQ(e.statusCode(), status);
                ASSERT_TRUE(e.response().has_value());
                EXPECT_EQ(e.response()->rawBody.size(), static_cast<qsizetype>(body.size()));
                ASSERT_TRUE(e.responseData().is_string());
                // The comparison sits inside EXPECT_TRUE, so a mismatch does not print two bodies
                // of up to 200,000 characters.
                EXPECT_TRUE(e.responseData().get_ref<const std::string&>() == body);
            };

            // The public client: its logging step and the family's failure line.
            const QString statusLine = QStringLiteral("Request failed with status code %1").arg(status);
            // For status 500 this gives "Error: Request failed with status code 500 (500)".
            const QString publicLine = QStringLiteral("Error: %1 (%2)").arg(statusLine).arg(status);
            // Counted before the request and compared as a difference, because the log runs on
            // through the whole test and the same line comes again at the second depth.
            const qsizetype publicLines = logText().count(publicLine);
            backend.script("GET", kCourses + "/c1", ScriptedAnswer::nested(depth, status));
            const auto pub = failureOf<HttpException>(userDataApiPod().getCourse(QStringLiteral("c1")));
            expectKeptAsText(pub);
            EXPECT_EQ(pub.message(), statusLine);
            EXPECT_EQ(logText().count(publicLine), publicLines + 1);
            EXPECT_TRUE(logText().contains(QStringLiteral("Failed to get course c1")));

            // The older client: its failure line, the token refresh on 401 (twice, then the
            // last attempt's message) and the status's user-facing message.
            const int refreshesBefore = identity->forcedRefreshes;
            // The line is told apart by status and body size: for 404 at the depth of 100,000 it
            // reads "404: [200000 bytes]". The body itself is not in this line.
            const qsizetype olderLines = logText().count(QStringLiteral("%1: [%2 bytes]").arg(status).arg(body.size()));
            // Needed for the exact request counts below, which would otherwise include the public
            // client's request.
            backend.clearRequests();
            backend.script("GET", "/profile", ScriptedAnswer::nested(depth, status));
            const auto old = failureOf<HttpException>(profileApiPod().getUserProfile());
            expectKeptAsText(old);
            // The script keeps answering 401, so three requests go out: the first one and one
            // after each of the two refreshes. The third 401 ends the attempts with its own
            // message, and each of the three answers leaves a log line.
            if (status == 401) {
                EXPECT_EQ(old.message(), QStringLiteral("401 error, max attempts reached"));
                EXPECT_EQ(identity->forcedRefreshes, refreshesBefore + 2);
                EXPECT_EQ(backend.requestCount(), 3u);
                EXPECT_EQ(backend.lastRequest().header("Authorization-Firebase"), "Bearer fresh-token");
                // Puts the old token back for the next depth. If "fresh-token" stayed, the header
                // check there would hold even without a refresh.
                older->setAuthorization(QStringLiteral("firebase-token"));
            } else {
                EXPECT_EQ(old.message(), QStringLiteral("Unknown error, please try again later"));
                EXPECT_EQ(identity->forcedRefreshes, refreshesBefore);
                EXPECT_EQ(backend.requestCount(), 1u);
            }
            EXPECT_EQ(logText().count(QStringLiteral("%1: [%2 bytes]").arg(status).arg(body.size())),
                      olderLines + (status == 401 ? 3 : 1));
            // A success resets the older client's attempts before the next case.
            backend.script("GET", "/profile", ScriptedAnswer::json({{"id", "u"}}));
            run(profileApiPod().getUserProfile());
        }
    }
}

// A 401 whose body cannot be read still refreshes the token, once, and the repeat answers.
TEST_F(HttpHardeningTest, AnUnauthorizedAnswerTooDeepToReadStillRefreshesTheTokenOnce) {
    identity->refreshedTokens = {QStringLiteral("fresh-token")};
    for (const int depth : {300, 100000}) {
        SCOPED_TRACE(depth);
        // The previous round left "fresh-token" in the client, so each depth has to start from the
        // old token for the two header checks to mean something.
        older->setAuthorization(QStringLiteral("firebase-token"));
        const int refreshesBefore = identity->forcedRefreshes;
        backend.clearRequests();
        // The two answers are given in order: the unreadable 401 to the first request and the
        // profile to the repeat.
        backend.script("GET", "/profile",
                       {ScriptedAnswer::nested(depth, 401), ScriptedAnswer::json({{"id", "u1"}, {"username", "Ann"}})});
        EXPECT_EQ(run(profileApiPod().getUserProfile()).id, "u1");
        EXPECT_EQ(identity->forcedRefreshes, refreshesBefore + 1);
        const auto requests = backend.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].header("Authorization-Firebase"), "Bearer firebase-token");
        EXPECT_EQ(requests[1].header("Authorization-Firebase"), "Bearer fresh-token");
        // The successful repeat sets the counter back, so a later 401 has its full number of
        // attempts again.
        EXPECT_EQ(older->attemptCounter(), 0);
    }
    // One line for each of the two depths.
    EXPECT_EQ(logText().count(QStringLiteral("401 error, request new token from user")), 2);
}

TEST_F(HttpHardeningTest, AnAnswerBeyondTheSizeCapFails) {
    // Checked before the test lowers it: the default is 32 MiB, which is 33,554,432 bytes.
    EXPECT_EQ(api->http().maxBodyBytes(), 32 * 1024 * 1024);
    // 64 * 1024 is the 65536 that the expected messages name, so the number here and the messages
    // change together.
    constexpr qint64 cap = 64 * 1024;
    api->http().setMaxBodyBytes(cap);
    older->http().setMaxBodyBytes(cap);
    const std::string path = "/api/v1/public/blob";
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    // The flag says whether the length is declared. A declared length tells the client the size
    // before the body, while a chunked body shows it only as the bytes arrive, so both ways are
    // tried far over the limit and at 65537 bytes, one over.
    const Case tooLarge[] = {
        {"declared length", ScriptedAnswer::large(4 * 1024 * 1024, true)},
        {"chunked", ScriptedAnswer::large(4 * 1024 * 1024, false)},
        {"one byte over", ScriptedAnswer::large(cap + 1, true)},
        {"one byte over, chunked", ScriptedAnswer::large(cap + 1, false)},
    };
    for (const auto& c : tooLarge) {
        SCOPED_TRACE(c.name);
        backend.script("GET", path, c.answer);
        const auto e = failureOf<HttpException>(api->http().get(QString::fromStdString(path)));
        EXPECT_EQ(e.kind(), HttpFailureKind::badResponse);
        EXPECT_EQ(e.message(), QStringLiteral("The answer is larger than the limit of 65536 bytes"));
        // The failure carries no response, so a caller cannot mistake the part already read for an
        // answer.
        EXPECT_FALSE(e.response().has_value());

        backend.script("GET", "/profile", c.answer);
        const auto old = failureOf<HttpException>(profileApiPod().getUserProfile());
        EXPECT_EQ(old.message(), QStringLiteral("The answer is larger than the limit of 65536 bytes"));
    }
    // The limit itself is allowed: exactly 65536 bytes, sent chunked, arrive in full.
    backend.script("GET", path, ScriptedAnswer::large(cap, false));
    EXPECT_EQ(run(api->http().get(QString::fromStdString(path))).rawBody.size(), cap);
}

TEST_F(HttpHardeningTest, AServerDrippingBytesFailsAtTheTotalDeadline) {
    // Each byte comes well within the per-read time-outs; only the deadline can end it.
    const HttpTimeouts timeouts{2000, 2000, 2000, 400};
    api->http().setTimeouts(timeouts);
    older->http().setTimeouts(timeouts);
    backend.script("GET", kCourses + "/c1", ScriptedAnswer::drip(100000, 10));
    backend.script("GET", "/profile", ScriptedAnswer::drip(100000, 10));
    expectDeadline(userDataApiPod().getCourse(QStringLiteral("c1")));
    expectDeadline(profileApiPod().getUserProfile());
}

// The status says success but the gzip body cannot be unpacked. Both ways of reporting are
// covered: deleteCourse() throws, while loginWithFirebase() returns false.
TEST_F(HttpHardeningTest, AContentErrorUnderASuccessStatusIsAFailure) {
    for (const int status : {200, 201}) {
        SCOPED_TRACE(status);
        backend.script("DELETE", kCourses + "/c1", ScriptedAnswer::badGzip(status));
        const auto e = failureOf<HttpException>(userDataApiPod().deleteCourse(QStringLiteral("c1")));
        EXPECT_EQ(e.kind(), HttpFailureKind::badResponse);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The answer with status %1 could not be read").arg(status)))
            << e.message().toStdString();

        backend.script("POST", "/auth/firebase", ScriptedAnswer::badGzip(status));
        EXPECT_FALSE(run(authApiPod().loginWithFirebase(QStringLiteral("uid-1"))));
    }
    const QString log = logText();
    // Two of each failure line, one per status. Neither of the success lines may appear, since the
    // status alone must not count as a login.
    EXPECT_EQ(log.count(QStringLiteral("Failed to delete course c1")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Unexpected error during Firebase login")), 2);
    EXPECT_FALSE(log.contains(QStringLiteral("User logged in with Firebase")));
    EXPECT_FALSE(log.contains(QStringLiteral("User created and logged in with Firebase")));
}

TEST_F(HttpHardeningTest, OutOfRangeNumbersInAnAnswerFailItsReading) {
    // An empty `read` means that reading the answer must throw. Otherwise it is the exact value
    // expected.
    struct Case {
        const char* index;  // JSON text of the batch error's index
        std::optional<std::int64_t> read;
    };
    // The index is read as a signed 64-bit number. 9223372036854775808 is one above its largest
    // value, and 18446744073709551615 fits only an unsigned number and would become -1 if simply
    // converted. 1.5 is refused, not cut to 1. The lowest value, -9223372036854775808, is still
    // accepted.
    const Case cases[] = {
        {"1e300", std::nullopt},
        {"-1e19", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"1.5", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"42", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ScriptedAnswer answer;
        // The body is put together as text, so the number reaches the client exactly as written in
        // the table and no JSON writer can change it first.
        answer.body = std::string(R"({"created": [], "updated": [], "errors": [{"index": )") + c.index +
                      R"(, "error": "e", "message": "m"}]})";
        backend.script("POST", kCourses + "/batch", answer);
        // The task can be run only once, so it is created here and moved into whichever branch
        // applies.
        auto task = userDataApiPod().batchSync({{QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("{}")}});
        if (c.read) {
            const auto response = run(std::move(task));
            ASSERT_EQ(response.errors.size(), 1u);
            EXPECT_EQ(response.errors[0].index, *c.read);
        } else {
            EXPECT_THROW(run(std::move(task)), JsonReadException);
        }
    }
}

}  // namespace
}  // namespace tavirol::test
