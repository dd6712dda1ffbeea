/*
 * Checks what several API classes send and how they read answers, by scripting a FakeBackend,
 * running the call and comparing the recorded request, the result or the exception. Usernames are
 * tested in layers: meApiPod() returns the text as received, ServerUsernameSource trims it and
 * turns refusals into user-facing messages, and retryProfileRequest() repeats a failed fetch. A
 * scripted answer serves later requests to the same method and path until it is replaced, so the
 * order of steps inside a test matters. The last test uses no backend and passes plain values to
 * resolveProfileUsernameGate().
 */
#include "api/api_service.h"
#include "api/languages/languages_api.h"
#include "api/learning_stories/learning_stories_api.h"
#include "api/me/me_api.h"
#include "api/profile/username_source.h"
#include "api_test_base.h"
#include "services/dotenv/dotenv_service.h"

namespace tavirol::test {
namespace {

using MeFamilyTest = ApiTest;

TEST_F(MeFamilyTest, PatchBodiesCarryOnlyPresentFields) {
    // A null list of goals is read as an empty one, not as an error.
    backend.script("PATCH", "/api/v1/public/me", ScriptedAnswer::json({{"goals", nullptr}}));
    PatchMeRequest request;
    request.notificationTime = 9;
    const auto answer = run(meApiPod().patchMe(request));
    EXPECT_TRUE(answer.goals.empty());
    EXPECT_EQ(backend.lastRequest().body, R"({"notification_time":9})");
    // A patch with nothing set is still sent, as an empty object. The attribution patch below
    // behaves differently and sends nothing.
    run(meApiPod().patchMe(PatchMeRequest{}));
    EXPECT_EQ(backend.lastRequest().body, "{}");

    backend.clearRequests();
    // A value of spaces counts as absent. With no field left there is nothing to report, so no
    // request goes out.
    run(meApiPod().patchMarketingAttribution(MarketingAttributionPatch{{"  "}, {}, {}, {}, {}, {}}));
    EXPECT_EQ(backend.requestCount(), 0u);
    // Present values are trimmed, " abc " to "abc", and the four empty ones are left out of the
    // body.
    run(meApiPod().patchMarketingAttribution(MarketingAttributionPatch{{" abc "}, {}, {}, {}, {}, {"L1"}}));
    EXPECT_EQ(backend.lastRequest().body, R"({"attribution":{"fbclid":"abc","branch_link_id":"L1"}})");
}

TEST_F(MeFamilyTest, UsernameAnswersAndMessages) {
    backend.script("GET", "/api/v1/public/me/username", ScriptedAnswer::json({{"username", " ann "}}));
    EXPECT_EQ(run(meApiPod().getUsername()), " ann ");
    // The same scripted answer is read again through the source, which trims " ann " to "ann".
    ServerUsernameSource server(meApiPod.get());
    EXPECT_EQ(run(server.getUsername()), std::optional<QString>("ann"));

    backend.script("GET", "/api/v1/public/me/username", ScriptedAnswer::json({{"username", nullptr}}));
    // A null username is a format failure that quotes the answer, not an empty name.
    const auto format = failureOf<FormatException>(meApiPod().getUsername());
    EXPECT_EQ(format.message(), R"(Unexpected username response: {"username":null})");

    // The text for invalid_username comes from the translator, so the test supplies it under the
    // key that the source looks up.
    translator->texts.insert("profile.changeUsername.pattern", "Letters and digits only");
    struct Case {
        const char* reason;
        QString message;
    };
    const std::vector<Case> cases{{"username_taken", "Username already exists, please try another one"},
                                  {"invalid_username", "Letters and digits only"},
                                  {"other", "Unknown error, please try again later"}};
    for (const auto& c : cases) {
        // The three answers share status 409 and the same code, so only the reason can choose the
        // message. A reason that is not known falls back to the general one.
        backend.script("PUT", "/api/v1/public/me/username", ScriptedAnswer::errorBody(409, "conflict", "m", c.reason));
        const auto e = failureOf<UsernameRequestException>(server.setUsername(QStringLiteral("bob")));
        EXPECT_EQ(e.message(), c.message);
    }
}

TEST_F(MeFamilyTest, UsernameFetchRetriesOnlyServerAndTransportFailures) {
    backend.script("GET", "/api/v1/public/me/username",
                   {ScriptedAnswer::text("a", 503), ScriptedAnswer::text("b", 502), ScriptedAnswer::text("c", 500)});
    // Two waits allow three attempts: one at once, one after 20 ms and one after 50 ms.
    const std::vector<std::chrono::milliseconds> waits{std::chrono::milliseconds(20), std::chrono::milliseconds(50)};
    ServerUsernameSource server(meApiPod.get());
    // A callable and not a task, because each attempt needs a new request. It holds `server` by
    // reference, so `server` must outlive the retries.
    auto request = [&server]() { return server.getUsername(); };
    const auto e = failureOf<HttpException>(retryProfileRequest<std::optional<QString>>(request, waits, isRetryableUsernameFailure));
    // The failure of the last attempt is the one thrown: 500, not the earlier 503 or 502.
    EXPECT_EQ(e.statusCode(), 500);
    EXPECT_EQ(backend.requestCount(), 3u);

    backend.clearRequests();
    // A 404 would not change on a repeat, so it is thrown after the first request.
    backend.script("GET", "/api/v1/public/me/username", ScriptedAnswer::text("gone", 404));
    EXPECT_THROW(run(retryProfileRequest<std::optional<QString>>(request, waits, isRetryableUsernameFailure)),
                 HttpException);
    EXPECT_EQ(backend.requestCount(), 1u);

    backend.clearRequests();
    // A closed connection is a transport failure without a status. It is retried like a server
    // error, and the second answer is returned.
    backend.script("GET", "/api/v1/public/me/username", {ScriptedAnswer::closed(), ScriptedAnswer::json({{"username", "z"}})});
    EXPECT_EQ(run(retryProfileRequest<std::optional<QString>>(request, waits, isRetryableUsernameFailure)),
              std::optional<QString>("z"));
    EXPECT_EQ(backend.requestCount(), 2u);

    // A test that turns to no during the wait stops after it.
    backend.clearRequests();
    backend.script("GET", "/api/v1/public/me/username", ScriptedAnswer::text("a", 503));
    int asked = 0;
    // Answers yes on the first question and no from the second on. The wait begins after the yes,
    // and the no that follows it prevents a second request, so the count stays at one and the 503
    // is thrown.
    auto onceOnly = [&asked](const std::exception_ptr&) { return ++asked == 1; };
    EXPECT_THROW(run(retryProfileRequest<std::optional<QString>>(request, waits, onceOnly)), HttpException);
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST_F(MeFamilyTest, OlderBackendUsernames) {
    auto older = std::make_shared<ApiService>(backend.baseUrl(), QStringLiteral("k"), HttpTimeouts{2000, 2000, 2000});
    // Done before profileApiPod is used in this test, so that the profile calls go to this client.
    apiServicePod.overrideWith(older);
    SupabaseUsernameSource source(profileApiPod.get());
    // A name of spaces is treated as no username at all.
    backend.script("GET", "/profile", ScriptedAnswer::json({{"id", "u"}, {"username", "   "}}));
    EXPECT_EQ(run(source.getUsername()), std::nullopt);
    backend.script("POST", "/profile/generate-username", ScriptedAnswer::json({{"username", "gen"}}));
    EXPECT_EQ(run(source.generateUsername()), "gen");
    // This backend gives its reason as plain text in the body, not as a JSON field like the newer
    // one, and the source still turns it into a message.
    backend.script("PUT", "/profile/set-username", ScriptedAnswer::text("USERNAME_OFFENSIVE", 409));
    EXPECT_EQ(failureOf<UsernameRequestException>(source.setUsername("x")).message(),
              "Username is possibly offensive, please try another one");
}

TEST_F(MeFamilyTest, LanguagesCatalogue) {
    // The catalogue's address comes from the settings, so TAVIROL_API_URL has to point at the fake
    // backend before the first call.
    dotenvServicePod().loadFromText(QStringLiteral("PRIVACY_POLICY_URL=a\nTOS_URL=b\nAPI_URL=c\nAPI_ANON_KEY=d\nTAVIROL_API_URL=") +
                                    backend.baseUrl() + QLatin1Char('\n'));
    // Unusable parts are dropped without failing the rest. Of three entries the plain string goes,
    // leaving two. The number 1 is removed from the first entry's audio groups, and the text "x"
    // in place of a list gives no groups.
    backend.script("GET", "/api/v1/public/languages",
                   ScriptedAnswer::json(Json::array({{{"code", "fr"}, {"name", "French"}, {"audio_groups", Json::array({"a", 1, "b"})}},
                                                     "skip me",
                                                     {{"code", "ar"}, {"name", "Arabic"}, {"rtl", true}, {"audio_groups", "x"}}})));
    const auto list = run(languagesApiPod().fetchLanguages());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].nativeName, "");
    EXPECT_FALSE(list[0].rtl);
    EXPECT_EQ(list[0].audioGroups, (std::vector<QString>{"a", "b"}));
    EXPECT_TRUE(list[1].audioGroups.empty());
    // Missing fields are written with their defaults, and the text comparison also fixes the order
    // of the keys.
    EXPECT_EQ(list[1].toJson().dump(),
              R"({"code":"ar","name":"Arabic","native_name":"","rtl":true,"parent_code":null,"audio_groups":[]})");

    // Leniency ends at the outer shape: an object in place of the list fails the whole call.
    backend.script("GET", "/api/v1/public/languages", ScriptedAnswer::json({{"code", "fr"}}));
    EXPECT_EQ(failureOf<FormatException>(languagesApiPod().fetchLanguages()).message(),
              "Unexpected languages response shape");
}

TEST_F(MeFamilyTest, StoriesReadAndRefuseWrongShapesQuietly) {
    const std::string base = "/api/v1/public/user-data/learning-courses/c1/stories";
    // The text "x" between the two paragraphs is skipped, so "p1" becomes the second of two.
    backend.script("POST", base,
                   ScriptedAnswer::json({{"story_id", "s1"}, {"words", Json::array({"a"})}, {"title", "T"},
                                         {"paragraphs", Json::array({{{"index", 0}, {"text", "p0"}}, "x", {{"index", 1}, {"text", "p1"}}})}}));
    const auto story = run(learningStoriesApiPod().createStory("c1", {{"a"}}));
    ASSERT_EQ(story.paragraphs.size(), 2u);
    EXPECT_EQ(story.paragraphs[1].text, "p1");
    EXPECT_EQ(backend.lastRequest().body, R"({"words":["a"]})");

    // Empty audio is accepted and gives no bytes, and a segment without text gets an empty one.
    backend.script("POST", base + "/s1/audio",
                   ScriptedAnswer::json({{"audio_base64", ""}, {"duration_ms", 10},
                                         {"segments", Json::array({{{"index", 0}, {"start", 0}, {"end", 5}}})}}));
    const auto audio = run(learningStoriesApiPod().createStoryAudio("c1", "s1"));
    EXPECT_TRUE(audio.audioContentAsBytes().isEmpty());
    EXPECT_EQ(audio.segments.at(0).text, "");

    backend.script("POST", base + "/s1/audio", ScriptedAnswer::json(Json::array()));
    EXPECT_EQ(failureOf<FormatException>(learningStoriesApiPod().createStoryAudio("c1", "s1")).message(),
              "Unexpected learning stories response shape");
    // The failure reaches the caller by the exception alone and leaves no such line in the log.
    EXPECT_FALSE(logText().contains("Unexpected learning stories response shape"));

    // Unlike the first story, this answer has no title and both its lists are empty. Reading it
    // throws.
    backend.script("POST", base, ScriptedAnswer::json({{"story_id", "s1"}, {"words", Json::array()}, {"paragraphs", Json::array()}}));
    EXPECT_THROW(run(learningStoriesApiPod().createStory("c1", {{"a"}})), JsonReadException);
}

}  // namespace
}  // namespace tavirol::test

namespace tavirol::test {
namespace {

// Both answers are tied to the struct's own uid, so state belonging to another user counts as
// neither synced nor failed.
struct FakeBootstrap {
    QString uid;
    bool synced = false;
    bool failed = false;
    bool isSyncedFor(const QString& u) const { return u == uid && synced; }
    bool hasFailedFor(const QString& u) const { return u == uid && failed; }
};

// Earlier conditions win over later ones: first a missing user or an empty name, then the state of
// the bootstrap.
TEST(ProfileUsernameGateTest, ResolvesInOrder) {
    using G = ProfileUsernameGate;
    const std::optional<QString> uid = QStringLiteral("u1");
    EXPECT_EQ(resolveProfileUsernameGate<FakeBootstrap>(std::nullopt, std::nullopt, "p"), G::noUsername);
    // The empty name decides although the bootstrap is synced for this user.
    EXPECT_EQ(resolveProfileUsernameGate<FakeBootstrap>(FakeBootstrap{"u1", true}, uid, ""), G::noUsername);
    EXPECT_EQ(resolveProfileUsernameGate<FakeBootstrap>(std::nullopt, uid, "p"), G::waitForBackend);
    EXPECT_EQ(resolveProfileUsernameGate<FakeBootstrap>(FakeBootstrap{"u1", true}, uid, "p"), G::ready);
    EXPECT_EQ(resolveProfileUsernameGate<FakeBootstrap>(FakeBootstrap{"u1", false, true}, uid, "p"), G::backendFailed);
    // Synced, but for u2 while u1 is asked about, so the gate still waits.
    EXPECT_EQ(resolveProfileUsernameGate<FakeBootstrap>(FakeBootstrap{"u2", true}, uid, "p"), G::waitForBackend);
    EXPECT_STREQ(StartupBootstrapFailed().what(), "Start-up bootstrap failed");
}

}  // namespace
}  // namespace tavirol::test
