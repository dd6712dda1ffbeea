/*
 * Runs profile and login calls against a scripted fake backend and checks what ApiService makes of
 * each answer. The clients taken from the pods send through the service that SetUp puts into
 * apiServicePod. On a 401 the service asks the signed-in user for a new token and repeats the
 * request, up to three requests in all. Other profile failures reach the caller as an
 * HttpException, while login turns its outcomes into true or false. The service holds the token it
 * sends apart from the identity's, so tests that depend on the first token set it themselves.
 */
#include "api/api_service.h"
#include "api/auth/auth_api.h"
#include "api/profile/profile_api.h"
#include "api_test_base.h"
#include "services/dotenv/dotenv_service.h"

namespace tavirol::test {
namespace {

class ApiServiceTest : public ApiTest {
protected:
    // The base SetUp comes first because it creates `identity`, which signIn() hands to the user.
    // The user shares that object, so the tokens set after signing in still count: t0 is the
    // current one, and forced refreshes give t1, t2 and t3 in turn.
    void SetUp() override {
        ApiTest::SetUp();
        older = std::make_shared<ApiService>(backend.baseUrl(), QStringLiteral("anon-key"), HttpTimeouts{2000, 2000, 2000});
        apiServicePod.overrideWith(older);
        signIn();
        identity->token = QStringLiteral("t0");
        identity->refreshedTokens = {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};
    }
    std::shared_ptr<ApiService> older;
};

TEST_F(ApiServiceTest, ThreeUnauthorizedAnswersRefreshTwiceThenFail) {
    older->setAuthorization(QStringLiteral("t0"));
    // One scripted answer serves all three requests, so the 401 never goes away.
    backend.script("GET", "/profile", ScriptedAnswer::text("nope", 401));

    const auto e = failureOf<HttpException>(profileApiPod().getUserProfile());
    EXPECT_EQ(e.statusCode(), 401);
    // Three requests need only two refreshes: t0 fails, t1 fails, t2 fails, and then the attempts
    // are used up. The t3 still waiting in the fake is not asked for.
    EXPECT_EQ(identity->forcedRefreshes, 2);
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].header("Authorization-Firebase"), "Bearer t0");
    EXPECT_EQ(requests[1].header("Authorization-Firebase"), "Bearer t1");
    EXPECT_EQ(requests[2].header("Authorization-Firebase"), "Bearer t2");
    // The anonymous key keeps its own header through the repeats; only Authorization-Firebase
    // changes with the user's token.
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer anon-key");
    EXPECT_TRUE(logText().contains("401 error, max attempts reached"));
    EXPECT_EQ(logText().count("401 error, request new token from user"), 2);
}

TEST_F(ApiServiceTest, SuccessResetsTheCounterAndTheRepeatAnswers) {
    backend.script("GET", "/profile",
                   {ScriptedAnswer::text("x", 401), ScriptedAnswer::json({{"id", "u1"}, {"username", " Ann "}})});
    const auto profile = run(profileApiPod().getUserProfile());
    EXPECT_EQ(profile.id, "u1");
    // The counter lives in the service and outlasts a call, so a success has to set it back to 0
    // for the next call to have all its attempts.
    EXPECT_EQ(older->attemptCounter(), 0);

    backend.script("GET", "/profile",
                   {ScriptedAnswer::text("x", 401), ScriptedAnswer::json({{"id", "u2"}})});
    EXPECT_EQ(run(profileApiPod().getUserProfile()).id, "u2");
    // This is the total of both calls, one refresh for each 401.
    EXPECT_EQ(identity->forcedRefreshes, 2);
}

TEST_F(ApiServiceTest, StatusesMapToUserMessages) {
    struct Case {
        ScriptedAnswer answer;
        QString message;
    };
    // For a 409 the body text picks the message; an unfamiliar text or another status such as 400
    // falls back to the general one. The status itself stays readable on the exception.
    const std::vector<Case> cases{
        {ScriptedAnswer::text("USERNAME_OFFENSIVE", 409), "Username is possibly offensive, please try another one"},
        {ScriptedAnswer::text("USERNAME_ALREADY_EXISTS", 409), "Username already exists, please try another one"},
        {ScriptedAnswer::text("SOMETHING_ELSE", 409), "Unknown error, please try again later"},
        {ScriptedAnswer::json({{"error", "x"}}, 400), "Unknown error, please try again later"},
    };
    for (const auto& c : cases) {
        backend.script("PUT", "/profile/set-username", c.answer);
        const auto e = failureOf<HttpException>(profileApiPod().setUsername(QStringLiteral("bob")));
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.statusCode(), c.answer.status);
    }
    EXPECT_EQ(identity->forcedRefreshes, 0);
    EXPECT_TRUE(logText().contains("Error during user setting username"));
}

TEST_F(ApiServiceTest, Status499AndTransportFailuresPassOnUnchanged) {
    backend.script("GET", "/profile", ScriptedAnswer::text("issuer", 499));
    auto e = failureOf<HttpException>(profileApiPod().getUserProfile());
    EXPECT_EQ(e.statusCode(), 499);
    EXPECT_EQ(identity->forcedRefreshes, 0);
    // A 499 is neither repeated nor answered with a token refresh, unlike a 401. The count is
    // taken before the next call adds its own request.
    EXPECT_EQ(backend.requestCount(), 1u);
    EXPECT_TRUE(logText().contains("499: Unexpected token issuer"));

    backend.script("GET", "/profile", ScriptedAnswer::closed());
    e = failureOf<HttpException>(profileApiPod().getUserProfile());
    // A dropped connection keeps its own kind and message, so callers can tell it from an answer
    // the server gave.
    EXPECT_EQ(e.kind(), HttpFailureKind::connectionError);
    EXPECT_NE(e.message(), "Unknown error, please try again later");
}

TEST_F(ApiServiceTest, UnauthorizedWithoutUserPassesOn) {
    // Undoes the sign-in of SetUp. With no user to ask for a new token, the first 401 is final and
    // a single request goes out instead of three.
    signOut();
    backend.script("GET", "/profile", ScriptedAnswer::text("x", 401));
    const auto e = failureOf<HttpException>(profileApiPod().getUserProfile());
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST_F(ApiServiceTest, DisabledOlderBackendRefusesEveryRequest) {
    // The flag is loaded after SetUp has built the service and still takes effect on it.
    dotenvServicePod().loadFromText(QStringLiteral(
        "PRIVACY_POLICY_URL=a\nTOS_URL=b\nAPI_URL=c\nAPI_ANON_KEY=d\nTAVIROL_API_URL=e\nDEBUG_DISABLE_SUPABASE=true\n"));
    const auto e = failureOf<HttpException>(profileApiPod().getUserProfile());
    EXPECT_EQ(e.message(), "Supabase API disabled by local configuration");
    // The refusal carries a response without a status code, and nothing reaches the backend.
    ASSERT_TRUE(e.response().has_value());
    EXPECT_EQ(e.statusCode(), std::nullopt);
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(ApiServiceTest, LoginPostsTheUserIdOnlyWithAToken) {
    // SetUp has signed a user in, but the service has not been given a token, so login ends in
    // false without sending anything. An empty token counts as none.
    EXPECT_FALSE(run(authApiPod().loginWithFirebase(QStringLiteral("uid-1"))));
    older->setAuthorization(QString());
    EXPECT_FALSE(run(authApiPod().loginWithFirebase(QStringLiteral("uid-1"))));
    EXPECT_EQ(backend.requestCount(), 0u);

    older->setAuthorization(QStringLiteral("tok"));
    struct Case {
        ScriptedAnswer answer;
        bool result;
        const char* line;
    };
    // Only 200 and 201 mean success; a 204 gives false although it is a 2xx status, and a 500
    // gives false instead of throwing.
    const std::vector<Case> cases{
        {ScriptedAnswer::json(Json::object(), 200), true, "User logged in with Firebase"},
        {ScriptedAnswer::json(Json::object(), 201), true, "User created and logged in with Firebase"},
        {ScriptedAnswer::empty(204), false, "Unexpected status code during Firebase login"},
        {ScriptedAnswer::text("boom", 500), false, "Unexpected error during Firebase login"},
    };
    for (const auto& c : cases) {
        backend.script("POST", "/auth/firebase", c.answer);
        EXPECT_EQ(run(authApiPod().loginWithFirebase(QStringLiteral("uid-1"))), c.result);
        // The log grows over the loop, but no case's line is contained in another's, so an earlier
        // case cannot satisfy a later check.
        EXPECT_TRUE(logText().contains(c.line)) << c.line;
    }
    // The body names only the user; the token travels in the header.
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"userId", "uid-1"}}));
    EXPECT_EQ(backend.lastRequest().header("Authorization-Firebase"), "Bearer tok");

    older->clearAuthorization();
    EXPECT_FALSE(older->hasIdentityToken());
}

}  // namespace
}  // namespace tavirol::test
