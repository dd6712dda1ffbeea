// The account forms' field rules, the failure messages of the provider requests, and the
// onboarding profile sync against the backend on loopback.
#include "features/auth/account_field_rules.h"
#include "features/auth/auth_failure_message.h"
#include "features/auth/onboarding_profile_sync.h"
#include "services/account/auth_test_base.h"
#include "support/log_text.h"

namespace tavirol::test {
namespace {

TEST(AccountFieldRulesTest, EmailRuleTable) {
    struct Case {
        QString text;
        std::optional<QString> key;
    };
    // The text is judged as typed, without trimming, so a space at either end is invalid. The
    // address in brackets passes without a domain name, while a domain needs a dot and more than
    // one letter after it.
    const std::vector<Case> cases{
        {QString(), QStringLiteral("fields.email.required")},
        {QStringLiteral("ann@example.com"), std::nullopt},
        {QStringLiteral("ann@[10.0.0.1]"), std::nullopt},
        {QStringLiteral("ann@example.c"), QStringLiteral("fields.email.invalid")},
        {QStringLiteral("an n@example.com"), QStringLiteral("fields.email.invalid")},
        {QStringLiteral("ann@localhost"), QStringLiteral("fields.email.invalid")},
        {QStringLiteral(" ann@example.com"), QStringLiteral("fields.email.invalid")},
        {QStringLiteral("ann@example.com "), QStringLiteral("fields.email.invalid")},
        // White space beyond ASCII: a no-break space and an em space.
        {QStringLiteral("us") + QChar(0x00A0) + QStringLiteral("er@example.com"), QStringLiteral("fields.email.invalid")},
        {QStringLiteral("us") + QChar(0x2003) + QStringLiteral("er@example.com"), QStringLiteral("fields.email.invalid")},
    };
    for (const auto& c : cases) {
        const auto message = AccountFieldRules::emailError(c.text);
        // Only the message's key is compared; nullopt on both sides means that the text is
        // accepted.
        EXPECT_EQ(message ? std::optional<QString>(message->key) : std::nullopt, c.key) << c.text.toStdString();
    }
}

TEST(AccountFieldRulesTest, PasswordRuleTable) {
    struct Case {
        QString text;
        std::optional<QString> key;
    };
    // The limits are 6 and 20 characters, both included: abc12 has 5 and fails, abc123 has 6 and
    // passes, and of the two long rows the one with 21 fails and the one with 20 passes. Each
    // failing row breaks a single rule, so the table does not depend on the order of the checks.
    const std::vector<Case> cases{
        {QString(), QStringLiteral("fields.password.required")},
        {QStringLiteral("abcdef"), QStringLiteral("fields.password.shouldContainNumbers")},
        {QStringLiteral("abc12"), QStringLiteral("fields.password.invalidLength")},
        {QStringLiteral("abcdefghij1234567890x"), QStringLiteral("fields.password.invalidLength")},
        {QStringLiteral("123456"), QStringLiteral("fields.password.shouldContainLetters")},
        // Letters outside a-z and A-Z do not count.
        {QStringLiteral("123456") + QChar(0x00E9), QStringLiteral("fields.password.shouldContainLetters")},
        {QStringLiteral("abcdefghij123456789x"), std::nullopt},
        {QStringLiteral("abc123"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto message = AccountFieldRules::passwordError(c.text);
        EXPECT_EQ(message ? std::optional<QString>(message->key) : std::nullopt, c.key) << c.text.toStdString();
    }
    // Contains a letter and a digit, so length is the only rule it breaks. The message carries
    // just the minimum as an argument, even though there is a maximum too.
    const auto length = AccountFieldRules::passwordError(QStringLiteral("a1"));
    ASSERT_TRUE(length);
    EXPECT_EQ(length->namedArgs, (std::vector<std::pair<QString, QString>>{{QStringLiteral("min"), QStringLiteral("6")}}));
    // Without the rules every text passes, the empty one too.
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("123456")})
        EXPECT_FALSE(AccountFieldRules::passwordError(text, false)) << text.toStdString();
}

TEST(AuthFailureMessageTest, MappingTable) {
    using F = AuthFailureFlow;
    using Log = std::optional<std::pair<QString, QString>>;
    // A failure has up to two results: a key for the message shown to the user and a line for the
    // log, made of a tag and a text. No row expects both.
    struct Case {
        const char* text;
        F flow;
        std::optional<QString> key;
        Log log;
    };
    // A cancelled or unknown failure stays silent. Some texts are message keys already and pass
    // through unchanged, no-user-exists is translated into another key for signing in, and
    // anything unrecognised goes to the log, where the flow decides the tag and the wording.
    const std::vector<Case> cases{
        {"cancelled", F::appleSignIn, std::nullopt, std::nullopt},
        {"unknown", F::googleSignIn, std::nullopt, std::nullopt},
        {"cancelled", F::link, std::nullopt, std::nullopt},
        {"unknown", F::link, std::nullopt, std::nullopt},
        {"no-user-exists", F::googleSignIn, QStringLiteral("auth_pages.toast.newUserSignUpPrompt"), std::nullopt},
        {"firebase.auth.emailAlreadyInUse", F::appleSignIn, QStringLiteral("firebase.auth.emailAlreadyInUse"), std::nullopt},
        {"firebase.auth.emailAlreadyInUse", F::link, QStringLiteral("firebase.auth.emailAlreadyInUse"), std::nullopt},
        {"auth_pages.toast.notAvailableOnDevice", F::link, QStringLiteral("auth_pages.toast.notAvailableOnDevice"), std::nullopt},
        {"boom", F::appleSignIn, std::nullopt, Log{{QStringLiteral("signin"), QStringLiteral("Apple signin error: boom")}}},
        {"boom", F::googleSignIn, std::nullopt, Log{{QStringLiteral("signin"), QStringLiteral("Google signin error: boom")}}},
        // Linking knows no sign-up prompt: the text is only logged.
        {"no-user-exists", F::link, std::nullopt,
         Log{{QStringLiteral("link-account"), QStringLiteral("Account link error: no-user-exists")}}},
    };
    for (const auto& c : cases) {
        const auto m = AuthFailureMessage::of(QString::fromUtf8(c.text), c.flow);
        EXPECT_EQ(m.key, c.key) << c.text;
        EXPECT_EQ(m.logLine, c.log) << c.text;
    }
}

TEST(OnboardingProfileSyncTest, DisplayNameResolution) {
    using OnboardingProfileSync::resolveOnboardingDisplayName;
    const auto answers = [](std::optional<QString> name) {
        OnboardingAnswers a;
        a.name = std::move(name);
        return a;
    };
    struct Case {
        std::optional<QString> onboardingName;
        AccountNames account;
        std::optional<QString> resolved;
    };
    // Candidates are tried in order: the onboarding name, the account's own name, then the list of
    // further names. Each is trimmed, and missing or blank ones are passed over, so in the third
    // row Cy is taken and Di is never reached. With nothing usable the result is nullopt and not
    // an empty string.
    const std::vector<Case> cases{
        {QStringLiteral("  Ann  "), {QStringLiteral("Bob"), {}}, QStringLiteral("Ann")},
        {QStringLiteral("   "), {QStringLiteral(" Bob "), {}}, QStringLiteral("Bob")},
        {std::nullopt, {QStringLiteral(" "), {std::nullopt, QStringLiteral(" "), QStringLiteral("Cy"), QStringLiteral("Di")}},
         QStringLiteral("Cy")},
        {QStringLiteral(""), {std::nullopt, {std::nullopt}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveOnboardingDisplayName(answers(c.onboardingName), c.account), c.resolved)
            << c.onboardingName.value_or(QStringLiteral("<none>")).toStdString();
}

class OnboardingProfileSyncBackendTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        // Gives the profile request a successful answer by default; the failure test scripts the
        // same path again with an error.
        backend.script("PATCH", "/api/v1/public/me", ScriptedAnswer::json(Json::object()));
        // The user must be set before service() is called below, which passes the current user on.
        auth->setUser(CloudUser{.uid = QStringLiteral("u-7"), .isAnonymous = false});
        service();  // feeds the current user
    }
    // Keeps only the profile requests, in the order sent, since the backend also records others,
    // such as a renewed login.
    std::vector<std::string> patchBodies() const {
        std::vector<std::string> out;
        for (const auto& r : backend.requests())
            if (r.method == "PATCH" && r.path == "/api/v1/public/me") out.push_back(r.body);
        return out;
    }
};

TEST_F(OnboardingProfileSyncBackendTest, PatchBodies) {
    struct Case {
        std::optional<QString> onboardingName;
        std::optional<QString> accountName;
        std::function<void(OnboardingAnswers&)> more;
        std::string body;
    };
    // Bodies are compared as exact text, so the order of the fields matters. Unanswered single
    // questions and a missing name are left out, whereas goals and interests are sent as empty
    // lists and the notification time falls back to 11. In the full row the goals keep the order
    // in which they were given.
    const std::vector<Case> cases{
        {QStringLiteral(" Ann "), std::nullopt, nullptr, R"({"display_name":"Ann","goals":[],"interests":[],"notification_time":11})"},
        {QStringLiteral("  "), std::nullopt, nullptr, R"({"goals":[],"interests":[],"notification_time":11})"},
        {std::nullopt, QStringLiteral("Bob"), nullptr, R"({"display_name":"Bob","goals":[],"interests":[],"notification_time":11})"},
        {QStringLiteral("Ann"), std::nullopt,
         [](OnboardingAnswers& a) {
             a.age = AgeRange::from25to34;
             a.learningTime = LearningTime::tenMinsDaily;
             a.proficiency = OnboardingProficiency::b1;
             a.goals = {OnboardingGoal::watchMovies, OnboardingGoal::aceMyTest};
             a.interests = {OnboardingInterest::music, OnboardingInterest::arts};
             a.notificationTime = 8;
         },
         R"({"display_name":"Ann","age_range":"from25to34","learning_time":"tenMinsDaily","proficiency_level":"b1",)"
         R"("goals":["watchMovies","aceMyTest"],"interests":["music","arts"],"notification_time":8})"},
    };
    for (const auto& c : cases) {
        // The backend collects requests across the rounds; without this the second case would find
        // two bodies.
        backend.clearRequests();
        OnboardingAnswers answers;
        answers.name = c.onboardingName;
        // An empty std::function tests false, so the rows with nullptr leave the other answers at
        // their defaults.
        if (c.more) c.more(answers);
        CloudUser user = *auth->user;
        // A sync can rename the signed-in user, so the account name is set anew in each round, to
        // none where the row has none. Otherwise the name from one case could fill in for a blank
        // one in the next.
        user.displayName = c.accountName;
        auth->setUser(user);
        run(OnboardingProfileSync::syncOnboardingProfile(answers, user));
        EXPECT_EQ(patchBodies(), std::vector<std::string>{c.body}) << c.body;
    }
}

TEST_F(OnboardingProfileSyncBackendTest, NameUpdateAndTokenRefreshOnlyWhenTheNameChanges) {
    OnboardingAnswers answers;
    answers.name = QStringLiteral(" Ann ");
    CloudUser user = *auth->user;
    user.displayName = QStringLiteral("Ann");
    auth->setUser(user);
    // " Ann " becomes "Ann" after trimming, which equals the account's name, so neither the
    // account nor its token is touched. value() gives 0 for a call that was never recorded.
    run(OnboardingProfileSync::syncOnboardingProfile(answers, user));
    EXPECT_EQ(auth->calls.value(QStringLiteral("updateProfile")), 0) << "same name after trimming";
    EXPECT_EQ(auth->calls.value(QStringLiteral("idToken(force)")), 0);

    answers.name = QStringLiteral("Annie");
    // The account still says Ann, so now the name is written and a new token is forced. The counts
    // include the first sync, which added nothing.
    run(OnboardingProfileSync::syncOnboardingProfile(answers, user));
    EXPECT_EQ(auth->calls.value(QStringLiteral("updateProfile")), 1);
    EXPECT_EQ(auth->user->displayName, QStringLiteral("Annie"));
    // At least one forced refresh is asked for, not an exact number, because renewing the backend
    // login may request the token as well.
    EXPECT_GE(auth->calls.value(QStringLiteral("idToken(force)")), 1) << "the backend login is renewed with a fresh token";
}

TEST_F(OnboardingProfileSyncBackendTest, FailingPatchIsLoggedAndSwallowed) {
    // Replaces the successful answer from SetUp for this test.
    backend.script("PATCH", "/api/v1/public/me", ScriptedAnswer::errorBody(500, "boom", "server down"));
    OnboardingAnswers answers;
    answers.name = QStringLiteral("Ann");
    EXPECT_NO_THROW(run(OnboardingProfileSync::syncOnboardingProfile(answers, *auth->user)));
    // One body means that the request was really sent and not repeated after the 500. The caller
    // gets no exception, so the log line checked below is the visible trace of the failure.
    EXPECT_EQ(patchBodies().size(), 1u);
    EXPECT_TRUE(logText().contains(QStringLiteral("Failed to synchronize onboarding profile")));
}

}  // namespace
}  // namespace tavirol::test
