// The development backend as the application meets it: started on a free loopback port
// with a folder of its own, and reached only through the landed backend clients.
#include "api/api_service.h"
#include "api/auth/auth_api.h"
#include "api/languages/languages_api.h"
#include "api/learning_stories/learning_stories_api.h"
#include "api/me/me_api.h"
#include "api/profile/profile_api.h"
#include "api/profile/username_source.h"
#include "api/public_api/public_api_service.h"
#include "api/treats/treats_api.h"
#include "api/user_data/user_data_api.h"
#include "base/session/current_user.h"
#include "platform/identity_token.h"
#include "platform/package_info.h"
#include "services/dotenv/dotenv_service.h"
#include "dev_backend_process.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Whole seconds since the epoch, the unit of the two times passed to issue(), so a test sets a
// lifetime by plain addition: now() + 600 is ten minutes ahead.
std::int64_t now() { return QDateTime::currentSecsSinceEpoch(); }

// The length in milliseconds of an MPEG audio layer III stream that is nothing but whole
// frames (an ID3 tag at either end aside); none when any frame header is not valid.
std::optional<std::int64_t> mp3Millis(const QByteArray& bytes) {
    // Kilobits per second, picked by the upper four bits of the third header byte. The zeros at
    // both ends are the indexes that name no usable rate, and the walk below refuses them.
    static constexpr int kBitrates[2][16] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG-2 and 2.5
    // Sample rates of MPEG-1. The other versions use the same three divided by 2 or 4, so one row
    // is enough.
    static constexpr int kRates[3] = {44100, 48000, 32000};
    // The cast keeps bytes above 0x7f positive. As a signed char, 0xff would be -1 and the sync
    // comparison below would not match.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype at = 0;
    qsizetype end = bytes.size();
    // The tag's size is stored in four bytes of seven bits each and does not count the ten header
    // bytes. Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the first frame starts at 267. A
    // size past the end skips the loop and fails the final check.
    if (bytes.startsWith("ID3") && end >= 10) {
        at = 10 + ((byte(6) & 0x7f) << 21 | (byte(7) & 0x7f) << 14 | (byte(8) & 0x7f) << 7 | (byte(9) & 0x7f));
    }
    // The closing tag has a fixed length of 128 bytes. Left in, it would be read as a frame
    // without sync bits and the whole stream would be refused.
    if (end >= 128 && bytes.mid(end - 128, 3) == "TAG") end -= 128;
    std::int64_t samples = 0;
    int rate = 0;
    int frames = 0;
    while (at < end) {
        // A header needs four bytes and starts with eleven set bits: all of the first byte and the
        // top three of the second. Stray bytes between frames end the walk here, because there is
        // no search for the next sync.
        if (end - at < 4 || byte(at) != 0xff || (byte(at + 1) & 0xe0) != 0xe0) return std::nullopt;
        const int version = (byte(at + 1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int layer = (byte(at + 1) >> 1) & 3;    // 1: layer III
        // Row 0 is for MPEG-1 and row 1 for the two lower versions. The reserved version 1 also
        // lands in row 1, but the check after the next line refuses it before the value is used.
        const int bitrate = kBitrates[version == 3 ? 0 : 1][byte(at + 2) >> 4];
        const int rateIndex = (byte(at + 2) >> 2) & 3;
        if (version == 1 || layer != 1 || bitrate == 0 || rateIndex == 3) return std::nullopt;
        // MPEG-2 halves the rate and MPEG-2.5 quarters it: index 1 gives 48000, 24000 or 12000. No
        // refused header gets here, so rate is never zero in the division below.
        rate = kRates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
        const int perFrame = version == 3 ? 1152 : 576;
        // Frame length in bytes, header included, plus one when the padding bit is set. MPEG-1 at
        // 128 kbit/s and 44100 Hz gives 144 * 128 * 1000 / 44100 = 417, or 418 with padding. The
        // division by rate must come last, since rounding earlier would miss the next header.
        at += perFrame / 8 * bitrate * 1000 / rate + ((byte(at + 2) >> 1) & 1);
        samples += perFrame;
        ++frames;
    }
    // A last frame that is cut short pushes `at` beyond `end`, so only an exact meeting counts as
    // whole. Asking for two frames also refuses empty input, for which rate would still be zero in
    // the division below.
    if (at != end || frames < 2) return std::nullopt;
    // The rate of the last frame stands for the whole stream. Ten frames of 576 samples at 24000
    // Hz are 5760 * 1000 / 24000 = 240 ms.
    return samples * 1000 / rate;
}

// Gives a test the plain value of a client call; a failure of the task comes out as its exception,
// which failureOf() relies on.
template <class T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}
// Chosen over the template for tasks without a result, as a plain function wins over a template
// that matches equally well.
inline void run(QCoro::Task<void>&& task) { runTask(std::move(task)); }

// Turns an expected failure into a value whose fields a test can check. E is named by the caller
// and T is deduced from the task. An exception of another type passes through unchanged and fails
// the test under its own message.
template <class E, class T>
E failureOf(QCoro::Task<T>&& task) {
    try {
        run(std::move(task));
    } catch (const E& e) {
        // Returned by value, so it outlives the handler. An exception derived from E is cut down
        // to its E part.
        return e;
    }
    // Reached only when the task succeeded. It stands outside the try block, so even a call with a
    // broad E cannot take it for the expected failure.
    throw std::runtime_error("the task did not fail with the expected exception");
}

// Creates a course and notes the id when the backend answered; counts every end.
QCoro::Task<void> createCounted(CreateLearningCourseRequest request, std::vector<QString>* answered,
                                std::size_t* finished) {
    // The request is taken by value because the coroutine goes on after the caller's temporary is
    // gone. The two pointers are not copied that deep: what they point to must live until the task
    // has ended.
    try {
        const ApiLearningCourse course = co_await userDataApiPod().createCourse(request);
        answered->push_back(course.id);
    } catch (const std::exception&) {
    }
    // Runs after success and failure alike, so a caller can wait until `finished` equals the
    // number of tasks it started. Letting the exception out instead would leave that count short.
    ++*finished;
}

// Runs one backend process per test and points both the public client and the older one at it.
// Unlike the shared process fixture it can be killed and started again within a test, with the
// same data folder, key and port.
class DevBackendTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        bindFakeClientSources();
        keyFile = path("support/identity_token.key");
        // The key file must exist before the backend starts, so that test and backend hold the
        // same key and tokens signed here are accepted there.
        key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        startBackend();
    }

    void TearDown() override {
        // The backend works in a folder under the test's own directory, so it has to end before
        // the base class tears down.
        stopBackend();
        TempDirTest::TearDown();
    }

    // The first start takes a free port; a restart takes the same one, as the clients keep it.
    void startBackend() {
        // A QProcess is made anew for each run. On a restart the previous one has already been
        // reset by killBackend() or stopBackend(), which also saved its error output.
        backend = std::make_unique<QProcess>();
        // The argument list is built before the call runs, so it still holds the old port although
        // the same variable receives the new one. First start: empty becomes "0" and the backend
        // reports, say, 40123; the restart then asks for 40123.
        launchDevBackend(*backend,
                         {"--port", port.isEmpty() ? QStringLiteral("0") : port, "--data", path("backend"), "--key", keyFile, "--allow-test-grants"},
                         &port);
        // A fatal assertion inside launchDevBackend() only leaves that function. Without this
        // check the clients would be set up with an empty port.
        if (HasFatalFailure()) return;
        // On a restart the clients exist already and their address still holds, because the port
        // is the same. Building them again would hide whether clients survive a restart of the
        // backend.
        if (publicApi) return;
        baseUrl = QStringLiteral("http://127.0.0.1:") + port;
        // arg() replaces every %1, so all the addresses in the settings lead to this one process.
        dotenvServicePod().loadFromText(QStringLiteral("API_URL=%1\nAPI_ANON_KEY=anon-key\nTAVIROL_API_URL=%1\n"
                                                       "PRIVACY_POLICY_URL=%1/privacy\nTOS_URL=%1/terms\n")
                                            .arg(baseUrl));
        publicApi = std::make_shared<PublicApiService>(baseUrl, HttpTimeouts{5000, 5000, 15000});
        publicApiServicePod.overrideWith(publicApi);
        older = std::make_shared<ApiService>(baseUrl, QStringLiteral("anon-key"), HttpTimeouts{5000, 5000, 5000});
        apiServicePod.overrideWith(older);
    }

    // SIGKILL: nothing is flushed or closed on the way out.
    void killBackend() {
        if (!backend) return;
        // The wait after the kill matters: the port and the database must be released before
        // startBackend() uses them again.
        backend->kill();
        backend->waitForFinished(5000);
        log += backend->readAllStandardError();
        // With the pointer empty, the stopBackend() call in TearDown() does nothing after a kill.
        backend.reset();
    }

    void stopBackend() {
        if (!backend) return;
        // Asks for an orderly end first and kills only after five seconds without one. The second
        // wait covers the killed case and returns at once when the process has already ended.
        backend->terminate();
        if (!backend->waitForFinished(5000)) backend->kill();
        backend->waitForFinished(2000);
        // Output has to be read before the QProcess is destroyed, as its buffer goes with it.
        // Appending keeps the lines of earlier runs in the same test.
        log += backend->readAllStandardError();
        backend.reset();
    }

    // Signs `uid` in with tokens signed by the shared key; the older backend gets the same.
    void signIn(const QString& uid = QStringLiteral("user-1")) {
        auto tokens = std::make_shared<SignedTokenSource>(key, uid);
        // The public client gets a source that signs a new token on every request for one.
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = tokens});
        // The older client holds a fixed text instead, so its token is issued once here and lasts
        // 600 seconds. Calling signIn() again replaces it.
        older->setAuthorization(*run(tokens->idToken(false)));
    }

    // Signs `uid` in with a fixed token text.
    void signInWithToken(const QString& token, const QString& uid = QStringLiteral("user-1")) {
        auto tokens = std::make_shared<FakeIdTokenSource>();
        tokens->token = token;
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = tokens});
        // Both clients must carry the same text; otherwise a test of refused tokens would check
        // only one of them.
        older->setAuthorization(token);
    }

    // Each course made here has the same preferences, {"daily":10}, which tests compare with what
    // the backend returns.
    ApiLearningCourse createCourse(const QString& learning, const QString& translation) {
        return run(userDataApiPod().createCourse({learning, translation, QStringLiteral("{\"daily\":10}")}));
    }

    QString keyFile;
    QByteArray key;
    // Empty until the first start has succeeded, and the real port number from then on.
    QString port;
    QString baseUrl;
    // Filled only when a process is stopped or killed, so a test must end the backend before it
    // looks here.
    QByteArray log;
    std::unique_ptr<QProcess> backend;
    // Also the sign that the clients are set up: startBackend() leaves them alone once this is
    // filled.
    std::shared_ptr<PublicApiService> publicApi;
    std::shared_ptr<ApiService> older;
};

TEST_F(DevBackendTest, LanguagesAnswerWithoutATokenAndUserPathsRefuseAnyTokenNotSignedWithTheSharedKey) {
    const auto languages = run(languagesApiPod().fetchLanguages());
    ASSERT_FALSE(languages.empty());
    const auto french = std::ranges::find(languages, QStringLiteral("fr"), &PublicLanguageModel::code);
    ASSERT_NE(french, languages.end());
    EXPECT_EQ(french->name, "French");
    EXPECT_EQ(french->nativeName, QStringLiteral("français"));
    const auto arabic = std::ranges::find(languages, QStringLiteral("ar"), &PublicLanguageModel::code);
    ASSERT_NE(arabic, languages.end());
    EXPECT_TRUE(arabic->rtl);

    const IdentityTokenSigner shared(key);
    const IdentityTokenSigner foreign(QByteArray(32, 'x'));
    const QString good = shared.issue({QStringLiteral("user-1"), false, now(), now() + 600});
    // A token has three parts split by dots: the prefix tvl1, the payload and the signature.
    // Section 1 is the payload, reused below to build tokens that differ from a good one only in
    // the signature.
    const QString payload = good.section(QLatin1Char('.'), 1, 1);
    struct Case {
        const char* name;
        std::optional<QString> token;  // nothing: nobody signed in
    };
    // Each token is broken in one respect, so that a refusal points at one check. The payload for
    // user-2 has an expiry far ahead, which leaves the borrowed signature as the reason for its
    // refusal.
    const std::vector<Case> cases{
        {"no token", std::nullopt},
        {"unsigned", QStringLiteral("tvl1.") + payload + QStringLiteral(".")},
        {"unsigned, two parts", QStringLiteral("tvl1.") + payload},
        {"signed with another key", foreign.issue({QStringLiteral("user-1"), false, now(), now() + 600})},
        {"expired", shared.issue({QStringLiteral("user-1"), false, now() - 7200, now() - 3600})},
        {"another user's payload under this signature",
         QStringLiteral("tvl1.") +
             QString::fromLatin1(QByteArray(R"({"uid":"user-2","anon":false,"iat":1,"exp":99999999999})")
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
             QLatin1Char('.') + good.section(QLatin1Char('.'), 2, 2)},
        {"not a token", QStringLiteral("anything")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case without a token stays first: signing out here does not change `older`, which
        // has not been given any authorization at that point.
        if (c.token) signInWithToken(*c.token);
        else currentUserPod().signOut();
        EXPECT_EQ(failureOf<HttpException>(meApiPod().getUsername()).statusCode(), 401);
        EXPECT_EQ(failureOf<HttpException>(userDataApiPod().getUserCourses()).statusCode(), 401);
        EXPECT_EQ(failureOf<HttpException>(profileApiPod().getUserProfile()).statusCode(), 401);
    }

    // A good token after all the refusals shows that the 401 answers came from the tokens and not
    // from the paths themselves.
    signIn();
    EXPECT_EQ(run(meApiPod().getUsername()), QString());
    EXPECT_TRUE(run(userDataApiPod().getUserCourses()).courses.empty());
}

TEST_F(DevBackendTest, EveryLanguageOfTheCatalogueIsSpokenByItsVoiceLocales) {
    const auto catalogue = run(languagesApiPod().fetchLanguages());
    ASSERT_FALSE(catalogue.empty());
    for (const auto& language : catalogue) EXPECT_FALSE(language.audioGroups.empty()) << language.code.toStdString();

    struct Case {
        const char* code;
        std::vector<QString> groups;
    };
    // The comparison covers order as well as content. Chinese shows that a voice locale need not
    // begin with the language code, and en-GB that a regional entry offers its own accent alone,
    // while en offers four.
    const std::vector<Case> cases{
        {"en", {"en-IN", "en-AU", "en-GB", "en-US"}},
        {"en-GB", {"en-GB"}},
        {"es", {"es-ES", "es-US"}},
        {"zh", {"cmn-CN", "cmn-TW"}},
        {"ar", {"ar-XA"}},
    };
    for (const auto& c : cases) {
        const auto it = std::ranges::find(catalogue, QString::fromLatin1(c.code), &PublicLanguageModel::code);
        ASSERT_NE(it, catalogue.end()) << c.code;
        EXPECT_EQ(it->audioGroups, c.groups) << c.code;
    }
}

TEST_F(DevBackendTest, ACourseIsUniqueByItsLanguagePairAndADuplicateGetsTheConflict) {
    signIn();
    const auto course = createCourse(QStringLiteral("fr"), QStringLiteral("en"));
    EXPECT_FALSE(course.id.isEmpty());
    EXPECT_EQ(course.preferencesJson, QStringLiteral("{\"daily\":10}"));

    const auto duplicate = failureOf<DuplicateCourseException>(
        userDataApiPod().createCourse({QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("{}")}));
    EXPECT_EQ(duplicate.learningLanguageCode(), "fr");
    EXPECT_FALSE(duplicate.message().isEmpty());

    // Another user may have the same pair; the first user's list holds one course.
    signIn(QStringLiteral("user-2"));
    // No assertion is needed: a conflict across users would throw out of createCourse() and fail
    // the test.
    createCourse(QStringLiteral("fr"), QStringLiteral("en"));
    signIn();
    ASSERT_EQ(run(userDataApiPod().getUserCourses()).courses.size(), 1u);

    // Deleted, the pair is free again; the deleted one is still listed on demand.
    run(userDataApiPod().deleteCourse(course.id));
    // This would throw DuplicateCourseException if a deleted course still held its pair.
    createCourse(QStringLiteral("fr"), QStringLiteral("en"));
    EXPECT_EQ(run(userDataApiPod().getUserCourses()).courses.size(), 1u);
    EXPECT_EQ(run(userDataApiPod().getUserCourses(true)).courses.size(), 2u);

    // A batch reports its duplicate by index and keeps the rest.
    const auto batch = run(userDataApiPod().batchSync(
        {{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("{}")},
         {QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("{}")}}));
    ASSERT_EQ(batch.created.size(), 1u);
    ASSERT_EQ(batch.errors.size(), 1u);
    // The index is the position in the request, not in the error list: de at 0 is created, while
    // fr at 1 meets the course created again above.
    EXPECT_EQ(batch.errors[0].index, 1);
    EXPECT_EQ(batch.errors[0].error, "conflict");
}

TEST_F(DevBackendTest, BadInputGetsTheStatusAndErrorBodyTheClientsRead) {
    signIn();
    const auto course = createCourse(QStringLiteral("es"), QStringLiteral("en"));
    struct Case {
        const char* name;
        // Stored as a function so that a request goes out only when its case is reached, and a
        // failure is traced to the right name.
        std::function<QCoro::Task<ApiLearningCourse>()> call;
        int status;
        const char* error;
    };
    const std::vector<Case> cases{
        {"unknown language", [] { return userDataApiPod().createCourse({"xx", "en", "{}"}); }, 400, "bad_request"},
        {"full tag of an unknown language", [] { return userDataApiPod().createCourse({"xx-US", "en-US", "{}"}); },
         400, "bad_request"},
        {"same two languages", [] { return userDataApiPod().createCourse({"en", "en", "{}"}); }, 400, "bad_request"},
        {"preferences not an object", [] { return userDataApiPod().createCourse({"it", "en", "[1]"}); }, 400,
         "bad_request"},
        {"unknown course", [] { return userDataApiPod().getCourse("no-such-course"); }, 404, "not_found"},
        {"unknown voice",
         [id = course.id] {
             return userDataApiPod().updateCourseVoiceSettings(id, CourseVoiceRole::learning, "en-espeak-m1");
         },
         400, "bad_request"},
        {"body over the size cap",
         [id = course.id] {
             // 300 * 1024 letters and the eight characters around them make 307208 characters of
             // valid JSON, so size is the only thing wrong with it.
             return userDataApiPod().updateCourse(id, {QStringLiteral("{\"x\":\"%1\"}").arg(QString(300 * 1024, 'a'))});
         },
         413, "payload_too_large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = failureOf<HttpException>(c.call());
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(json::stringOr(e.responseData(), "error", {}), c.error);
        EXPECT_TRUE(e.responseData().contains("message"));
    }
    // The audio of a story the course does not hold: not found, as the client reads it.
    const auto story = failureOf<HttpException>(learningStoriesApiPod().createStoryAudio(course.id, "no-such-story"));
    EXPECT_EQ(story.statusCode(), 404);
    EXPECT_EQ(json::stringOr(*json::member(story.responseData(), "details"), "reason", {}), "story_not_found");

    // Still answering, and the course unchanged.
    EXPECT_EQ(run(userDataApiPod().getCourse(course.id)).preferencesJson, course.preferencesJson);
}

TEST_F(DevBackendTest, MeIsPatchedAndUserNamesAreSharedByBothBackends) {
    signIn();
    EXPECT_TRUE(run(authApiPod().loginWithFirebase(QStringLiteral("user-1"))));
    EXPECT_TRUE(run(authApiPod().loginWithFirebase(QStringLiteral("user-1"))));  // 200 the second time

    PatchMeRequest patch;
    patch.displayName = QStringLiteral("Ann");
    patch.goals = std::vector<QString>{QStringLiteral("travel"), QStringLiteral("work")};
    patch.notificationTime = 19;
    const auto me = run(meApiPod().patchMe(patch));
    EXPECT_EQ(me.displayName, QStringLiteral("Ann"));
    EXPECT_EQ(me.goals.size(), 2u);
    EXPECT_EQ(me.notificationTime, 19);
    // Only the age range is set; fields left unset must not clear what the first patch stored.
    PatchMeRequest later;
    later.ageRange = QStringLiteral("25-34");
    EXPECT_EQ(run(meApiPod().patchMe(later)).displayName, QStringLiteral("Ann"));  // a patch keeps the rest

    // Two routes to the same name, one over each API. Writing through one and reading through the
    // other shows that they share a single record.
    ServerUsernameSource server(meApiPod.get());
    SupabaseUsernameSource supabase(profileApiPod.get());
    EXPECT_EQ(run(server.setUsername(QStringLiteral("ann_learns"))), "ann_learns");
    EXPECT_EQ(run(supabase.getUsername()), QStringLiteral("ann_learns"));
    const QString generated = run(supabase.generateUsername());
    EXPECT_FALSE(generated.isEmpty());
    EXPECT_EQ(run(server.getUsername()), generated);

    // The names must be tried by somebody else, since `generated` belongs to user-1. Both sources
    // are used again after the switch of user.
    signIn(QStringLiteral("user-2"));
    struct Case {
        const char* name;
        UsernameSource* source;
        QString wanted;
        QString message;
    };
    // The upper-case entry shows that names are compared without regard to case. The bad pattern
    // is answered with a text key, while the others carry a full sentence.
    const std::vector<Case> cases{
        {"public: taken", &server, generated, QStringLiteral("Username already exists, please try another one")},
        {"public: taken in another case", &server, generated.toUpper(),
         QStringLiteral("Username already exists, please try another one")},
        {"public: bad pattern", &server, QStringLiteral("a b"), QStringLiteral("profile.changeUsername.pattern")},
        {"older: offensive", &supabase, QStringLiteral("stupid_fox"),
         QStringLiteral("Username is possibly offensive, please try another one")},
        {"older: taken", &supabase, generated,
         QStringLiteral("Username already exists, please try another one")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf<UsernameRequestException>(c.source->setUsername(c.wanted)).message(), c.message);
    }
    // None of the refused attempts may leave a name behind for user-2.
    EXPECT_EQ(run(server.getUsername()), std::nullopt);
}

TEST_F(DevBackendTest, PurchasesChangeTheBalanceAtomically) {
    signIn();
    // The day is passed to the backend as an argument, so the streak steps do not depend on the
    // date of the test run.
    const QString today = QStringLiteral("2026-03-01");
    const auto poor = failureOf<HttpException>(treatsApiPod().buy(QStringLiteral("hat_straw")));
    EXPECT_EQ(treatShopFailureFromHttp(poor), TreatShopFailure::notEnoughTreats);
    EXPECT_EQ(treatShopFailureFromHttp(failureOf<HttpException>(treatsApiPod().buy(QStringLiteral("no_such_item")))),
              TreatShopFailure::itemGone);
    EXPECT_EQ(run(treatsApiPod().getSummary()).balance, 0);

    // The balance is followed through the whole test: 0, then 100 from the grant, 60 after the hat
    // for 40, and 10 after the freeze for 50. A repeated request id returns the same balance
    // without adding or charging again.
    EXPECT_EQ(run(treatsApiPod().addTestTreats(100, QStringLiteral("grant-1"))), 100);
    EXPECT_EQ(run(treatsApiPod().addTestTreats(100, QStringLiteral("grant-1"))), 100);  // the same request once
    EXPECT_EQ(run(treatsApiPod().buy(QStringLiteral("hat_straw"))).balance, 60);
    const auto again = run(treatsApiPod().buy(QStringLiteral("hat_straw")));
    EXPECT_TRUE(again.alreadyOwned);
    EXPECT_EQ(again.balance, 60);
    // Refused with 60 left, and the shop below still reports 60, so a failed purchase takes
    // nothing.
    EXPECT_EQ(treatShopFailureFromHttp(failureOf<HttpException>(treatsApiPod().buy(QStringLiteral("bed_cushion")))),
              TreatShopFailure::notEnoughTreats);

    const auto outfit = run(treatsApiPod().wear(QStringLiteral("hat_straw"), true));
    EXPECT_EQ(outfit.at(QStringLiteral("head")), QStringLiteral("hat_straw"));
    const auto shop = run(treatsApiPod().getShop(today));
    EXPECT_EQ(shop.balance, 60);
    const auto hat = std::ranges::find(shop.items, QStringLiteral("hat_straw"), &TreatShopItem::code);
    ASSERT_NE(hat, shop.items.end());
    EXPECT_TRUE(hat->owned);
    EXPECT_TRUE(hat->worn);

    // Streak freezes: bought once per request, refused when there is no room or money.
    EXPECT_EQ(run(treatsApiPod().buyStreakFreeze(QStringLiteral("f-1"))).status.held, 1);
    EXPECT_EQ(run(treatsApiPod().buyStreakFreeze(QStringLiteral("f-1"))).status.held, 1);
    // The repeated f-1 above was answered as the same purchase, whereas a new id is a new purchase
    // and fails on the 10 treats left.
    EXPECT_EQ(failureOf<StreakFreezeError>(treatsApiPod().buyStreakFreeze(QStringLiteral("f-2"))).failure(),
              StreakFreezeFailure::notEnoughTreats);
    const auto used = run(treatsApiPod().useStreakFreezes({QStringLiteral("2026-02-28")}, today));
    EXPECT_EQ(used.status.held, 0);
    EXPECT_EQ(used.changedDates, std::vector<QString>{QStringLiteral("2026-02-28")});
    EXPECT_EQ(failureOf<StreakFreezeError>(treatsApiPod().useStreakFreezes({QStringLiteral("2026-02-27")}, today))
                  .failure(),
              StreakFreezeFailure::noFreezes);
    const auto lessons =
        failureOf<StreakFreezeError>(treatsApiPod().repairStreak({QStringLiteral("2026-02-27")}, today, true));
    EXPECT_EQ(lessons.failure(), StreakFreezeFailure::notEnoughLessons);
    EXPECT_EQ(lessons.lessonsNeeded(), 3);
    // Still 10: the repeated, refused and used freezes after the first purchase have not moved the
    // balance.
    EXPECT_EQ(run(treatsApiPod().getStreakFreeze()).balance, 10);
}

TEST_F(DevBackendTest, RewardEventsCountOnce) {
    signIn();
    const auto event = [](const char* id, const char* type) {
        return TreatEventRequest{QString::fromLatin1(id), QString::fromLatin1(type), Instant{},
                                 QStringLiteral("2026-03-01")};
    };
    // One result per event, in the order sent. The repeated id lies within a single batch, so a
    // check against earlier batches alone would count it twice. The 25 treats come from the first
    // event only.
    const auto answer = run(treatsApiPod().postEvents(
        {event("e1", "onboarding_completed"), event("e1", "onboarding_completed"), event("e2", "no_such_type")}));
    ASSERT_EQ(answer.results.size(), 3u);
    EXPECT_EQ(answer.results[0].status, TreatEventResultStatus::applied);
    EXPECT_EQ(answer.results[1].status, TreatEventResultStatus::duplicate);
    EXPECT_EQ(answer.results[2].status, TreatEventResultStatus::rejected);
    EXPECT_EQ(answer.balance, 25);
}

TEST_F(DevBackendTest, PronunciationsComeBackAsPlayableAudio) {
    signIn();
    const auto course = createCourse(QStringLiteral("fr"), QStringLiteral("en"));
    const auto voices = run(userDataApiPod().getCourseVoiceOptions(course.id, CourseVoiceRole::learning));
    ASSERT_FALSE(voices.empty());
    // Exactly one, so a client can preselect a voice without a rule for ties or for none.
    EXPECT_EQ(std::ranges::count_if(voices, &Voice::isDefault), 1);
    const QString female = *std::ranges::find(voices, QStringLiteral("FEMALE"), [](const Voice& v) {
                                return v.ssmlGender.value_or(QString());
                            })->name;
    const auto chosen = run(userDataApiPod().updateCourseVoiceSettings(course.id, CourseVoiceRole::learning, female));
    ASSERT_TRUE(chosen.learningVoice);
    EXPECT_EQ(chosen.learningVoice->name, female);

    const QByteArray audio =
        run(userDataApiPod().createCoursePronunciation(course.id, QStringLiteral("bonjour"), CourseVoiceRole::learning))
            .audioContentAsBytes();
    ASSERT_GT(audio.size(), 1000);
    // MP3, as the clients store it: whole frames from end to end, a spoken word long.
    const auto millis = mp3Millis(audio);
    ASSERT_TRUE(millis);
    // The length comes from the frames themselves, so a file of valid but almost empty audio would
    // fail here.
    EXPECT_GT(*millis, 200);
    // Cached by text and voice: the same bytes again; a pause makes it longer.
    EXPECT_EQ(run(userDataApiPod().createCoursePronunciation(course.id, QStringLiteral("bonjour"),
                                                             CourseVoiceRole::learning))
                  .audioContentAsBytes(),
              audio);
    const QByteArray paused = run(userDataApiPod().createCoursePronunciation(
                                      course.id, QStringLiteral("bonjour"), CourseVoiceRole::learning, 1.0))
                                  .audioContentAsBytes();
    // A longer file also shows that the pause is part of what the cache tells apart; otherwise the
    // plain clip would come back.
    EXPECT_GT(paused.size(), audio.size());
    ASSERT_TRUE(mp3Millis(paused));
    // The pause of 1.0 should add about 1000 ms. The margin of 100 leaves room because mp3Millis()
    // counts whole frames, some tens of milliseconds each.
    EXPECT_GE(*mp3Millis(paused) - *millis, 900);
    EXPECT_TRUE(mp3Millis(run(userDataApiPod().getCourseVoicePreview(course.id, CourseVoiceRole::translation,
                                                                     QStringLiteral("en-GB-Standard-B")))
                              .audioContentAsBytes()));
    // Only the finished files stay in the cache.
    const QStringList cached = QDir(path("backend/audio_cache")).entryList(QDir::Files);
    // Without this, an empty or wrong folder would let the loop pass with nothing checked.
    EXPECT_FALSE(cached.isEmpty());
    for (const auto& entry : cached) {
        EXPECT_TRUE(entry.endsWith(QStringLiteral(".mp3"))) << entry.toStdString();
    }

    const auto list = run(userDataApiPod().createAudioListPronunciations(
        course.id, {{QStringLiteral("a"), QStringLiteral("chat"), QStringLiteral("cat"), std::nullopt}}, 0.5, 1.0));
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_TRUE(mp3Millis(list.items[0].originalAudioBytes()));
    EXPECT_TRUE(mp3Millis(list.items[0].translationAudioBytes()));
    // The item was sent without an example, so its field stays unset rather than holding empty
    // audio.
    EXPECT_FALSE(list.items[0].exampleAudioBase64);
}

TEST_F(DevBackendTest, CommittedRecordsSurviveARestartAndAKill) {
    signIn();
    PatchMeRequest patch;
    patch.displayName = QStringLiteral("Ann");
    run(meApiPod().patchMe(patch));

    // Creations in flight when the process is killed: every answered one must be kept.
    std::vector<QString> answered;
    // Declared before the tasks that write to them; both must stay alive until every task has
    // ended.
    std::size_t finished = 0;
    std::vector<QCoro::Task<void>> inFlight;
    for (const char* language : {"fr", "de", "es", "it", "pt", "nl", "pl", "sv", "da", "fi", "cs", "uk", "ru", "tr"})
        inFlight.push_back(createCounted({QString::fromLatin1(language), QStringLiteral("en"), QStringLiteral("{}")},
                                         &answered, &finished));
    // Waiting for three of the fourteen answers places the kill after some commits and, as a rule,
    // before the others are done.
    ASSERT_TRUE(waitUntil([&] { return answered.size() >= 3; }, 10000));
    killBackend();
    // The requests cut off by the kill end with an exception, which createCounted() swallows and
    // counts. Only then is `answered` final.
    ASSERT_TRUE(waitUntil([&] { return finished == inFlight.size(); }, 20000));

    // One SQLite file in the data folder, which only its owner may open.
    EXPECT_TRUE(QFileInfo::exists(path("backend/dev_backend.sqlite")));
    // The mask picks the read bits of group and others and the execute bit of others; an empty
    // result means that none of them is set.
    EXPECT_EQ(QFileInfo(path("backend")).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());

    startBackend();
    signIn();
    std::vector<QString> listed;
    for (const auto& c : run(userDataApiPod().getUserCourses()).courses) listed.push_back(c.id);
    // Checked in one direction only: the backend may have stored a course whose answer was lost in
    // the kill, so the list can hold more than `answered`.
    for (const auto& id : answered) EXPECT_NE(std::ranges::find(listed, id), listed.end()) << id.toStdString();
    run(treatsApiPod().addTestTreats(30, QStringLiteral("g")));
    // An orderly stop this time, so that the next start covers the other way of ending as well.
    stopBackend();

    startBackend();
    signIn();
    EXPECT_EQ(run(treatsApiPod().getSummary()).balance, 30);
    // An empty patch changes nothing and returns the whole record, which makes it a way to read
    // the stored name.
    EXPECT_EQ(run(meApiPod().patchMe(PatchMeRequest{})).displayName, QStringLiteral("Ann"));
    EXPECT_EQ(run(userDataApiPod().getUserCourses()).courses.size(), listed.size());
}

TEST_F(DevBackendTest, EachRequestIsLoggedWithoutItsTokenOrBody) {
    signIn();
    PatchMeRequest patch;
    patch.displayName = QStringLiteral("Secret Display Name");
    run(meApiPod().patchMe(patch));
    const QString token = *run(currentUserPod().idToken(false));
    // The error output reaches `log` only when the process is stopped.
    stopBackend();
    const QString text = QString::fromUtf8(log);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("PATCH /api/v1/public/me 200 [0-9.]+ms"))));
    EXPECT_FALSE(text.contains(QStringLiteral("Secret Display Name")));
    EXPECT_FALSE(text.contains(token.section(QLatin1Char('.'), 2, 2)));
    EXPECT_FALSE(text.contains(token.section(QLatin1Char('.'), 1, 1)));
}


using DevBackendVoicesTest = DevBackendTest;

TEST_F(DevBackendVoicesTest, ALanguageOffersItsAccentsWithOneDefaultAndRefusesWhatItDoesNotKnow) {
    signIn();
    const auto course = createCourse(QStringLiteral("ja"), QStringLiteral("en"));
    const auto voices = run(userDataApiPod().getCourseVoiceOptions(course.id, CourseVoiceRole::translation));
    // Counts the voices tied to exactly one locale; a voice that lists several codes is not
    // counted for any of them.
    const auto of = [&](const char* locale) {
        return std::ranges::count_if(voices, [&](const Voice& v) {
            return v.languageCodes && v.languageCodes->size() == 1 && v.languageCodes->front() == QLatin1String(locale);
        });
    };
    EXPECT_GT(of("en-US"), 0);
    EXPECT_GT(of("en-GB"), 0);
    EXPECT_EQ(std::ranges::count_if(voices, &Voice::isDefault), 1);
    EXPECT_TRUE(std::ranges::all_of(voices, [](const Voice& v) { return v.ssmlGender && v.name; }));
    EXPECT_TRUE(std::ranges::any_of(voices, [](const Voice& v) { return v.name->contains(QLatin1String("-Wavenet-")); }));
    // The course learns Japanese from English. Voices for the translation side must therefore come
    // from English alone.
    EXPECT_FALSE(std::ranges::any_of(voices, [](const Voice& v) { return v.name->startsWith(QLatin1String("ja-")); }));

    // The course was created with plain en, and a voice of one of its accents is still accepted.
    const auto chosen =
        run(userDataApiPod().updateCourseVoiceSettings(course.id, CourseVoiceRole::translation, "en-GB-Wavenet-B"));
    ASSERT_TRUE(chosen.translationVoice);
    EXPECT_EQ(chosen.translationVoice->languageCode, "en-GB");
    EXPECT_EQ(chosen.translationVoice->ssmlGender, "MALE");

    // The largest text allowed. Each character is one code point but three bytes in UTF-8, so 240
    // of them are 720 bytes, and a limit counted in bytes would act differently. One more
    // character is refused below.
    const QString japanese = QString(240, QChar(0x3042));
    EXPECT_TRUE(mp3Millis(run(userDataApiPod().createCoursePronunciation(course.id, japanese, CourseVoiceRole::learning))
                              .audioContentAsBytes()));

    struct Case {
        const char* name;
        std::function<QCoro::Task<CourseAudioResponse>()> call;
    };
    // Each case is the right call with one wrong argument. The lambdas capture by reference, so
    // they must run while `course` and `japanese` are in scope.
    const std::vector<Case> refused{
        {"a voice of another language",
         [&] { return userDataApiPod().getCourseVoicePreview(course.id, CourseVoiceRole::learning, "en-US-Standard-A"); }},
        {"an older espeak name", [&] {
             return userDataApiPod().getCourseVoicePreview(course.id, CourseVoiceRole::translation, "en-espeak-m1");
         }},
        {"an unknown sense",
         [&] {
             return userDataApiPod().createCoursePronunciation(course.id, "neko", CourseVoiceRole::learning, std::nullopt,
                                                               999999999);
         }},
        {"241 code points",
         [&] {
             return userDataApiPod().createCoursePronunciation(course.id, japanese + QChar(0x3042), CourseVoiceRole::learning);
         }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf<HttpException>(c.call()).statusCode(), 400);
    }
    // The name begins with the right locale, so it is refused for being unknown and not for
    // belonging to another language.
    EXPECT_EQ(failureOf<HttpException>(userDataApiPod().updateCourseVoiceSettings(course.id, CourseVoiceRole::learning,
                                                                                  "ja-JP-Unknown-Z"))
                  .statusCode(),
              400);
}

}  // namespace

// ---- the shop's pictures ----

namespace {
// Fetches an address without the application's clients and waits for the end in a local event
// loop. `status` becomes 0 when no HTTP answer came, since the attribute is then empty.
QByteArray fetchBytes(const QUrl& address, int* status) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(address));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would then
    // wait forever.
    if (!reply->isFinished()) loop.exec();
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Read before the function returns, because the manager owns the reply and is destroyed with
    // it.
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return bytes;
}
}  // namespace

TEST_F(DevBackendTest, ShopItemsCarryPicturesOnTheBackendsOwnPortAndOneSeasonalItem) {
    signIn();
    const auto shop = run(treatsApiPod().getShop(QStringLiteral("2026-03-01")));
    int withPicture = 0;
    for (const auto& item : shop.items) {
        if (item.imageUrl.isEmpty()) continue;
        ++withPicture;
        EXPECT_TRUE(item.imageUrl.startsWith(baseUrl + QStringLiteral("/shop-images/"))) << item.imageUrl.toStdString();
    }
    // Equal counts mean that no item was skipped above for want of a picture.
    EXPECT_EQ(withPicture, static_cast<int>(shop.items.size()));
    const auto seasonal = std::ranges::find_if(shop.items, [](const TreatShopItem& i) { return i.availableUntil.has_value(); });
    ASSERT_NE(seasonal, shop.items.end());
    // The shop was asked for 1 March, and the offer ends at midnight UTC as 3 March begins. The
    // time is converted to UTC first, so the zone of the test machine does not matter.
    EXPECT_EQ(seasonal->availableUntil->toUtc(), QDateTime(QDate(2026, 3, 3), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(std::ranges::count_if(shop.items, [](const TreatShopItem& i) { return i.availableUntil.has_value(); }), 1);

    int status = 0;
    const QByteArray picture = fetchBytes(QUrl(shop.items.front().imageUrl), &status);
    EXPECT_EQ(status, 200);
    // A WebP file is a RIFF container: four letters, four bytes of size, then the format name at
    // offset 8.
    EXPECT_TRUE(picture.startsWith("RIFF"));
    EXPECT_EQ(picture.mid(8, 4), QByteArray("WEBP"));
    // Names come from the shop file only.
    for (const char* path : {"/shop-images/no_such_item.webp", "/shop-images/..%2Fshop.json.webp", "/shop-images/shop.json"}) {
        // Three names that must not be served: an unknown item, a path with an encoded slash that
        // points to the folder above, and the shop file itself. `status` is written anew on each
        // round.
        fetchBytes(QUrl(baseUrl + QLatin1String(path)), &status);
        EXPECT_EQ(status, 404) << path;
    }
}

}  // namespace tavirol::test
