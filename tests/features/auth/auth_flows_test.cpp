// The account flows on the desktop's own identity layer in the test's folder: the anonymous
// start, e-mail sign-up and log-in, a refused Apple sign-in, the reset mail and linking.
#include "base/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "features/auth/auth_view_models.h"
#include "features/welcome/welcome_ports.h"
#include "features/welcome/welcome_view_model.h"
#include "platform/desktop_cloud_auth.h"
#include "services/account/auth_test_base.h"
#include "platform/cloud_common.h"
#include "support/log_text.h"
#include "shared/components/toast_service.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <functional>

namespace tavirol::test {
namespace {

// Drives the account view models against the file-backed identity layer and judges them by what a
// user or the store would see: the current route, the toast and the user document. The fixture
// replaces the pods first, then builds the service, and opens the welcome page last. Tasks are
// finished with run, while view model calls that return nothing are followed by waitUntil on a
// visible effect. The uid from the anonymous start is carried through the tests to prove that an
// account was upgraded or left alone rather than replaced. Two smaller fixtures leave the identity
// layer out and look in the log for the key of a swallowed error.
class NoProfile final : public WelcomeProfileSource {
public:
    Profile profile() const override { return Profile::empty(); }
    LanguagePair currentLanguagePair() const override { return LanguagePair::defaultPair(); }
};

class AuthFlowsTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        desktop = useDesktopAuth();
        // The desktop has no Google sign-in; the composition root binds the same stand-in.
        googleSignInClientPod.overrideWith(std::make_shared<UnavailableGoogleSignIn>());
        welcomeProfileSourcePod.overrideWith(std::make_shared<NoProfile>());
        // The overrides stand before this call, so that whatever it looks up through those pods
        // finds the test's versions.
        service();
        appNavigationPod().setTransitionScale(0);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs from
        // another start page. The reset test also relies on this page lying at the bottom of the
        // stack.
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    }
    // Submits the welcome page and returns the new user's uid. The check is an EXPECT because
    // ASSERT macros need a function returning void; on failure the test is marked failed and goes
    // on with an empty uid.
    QString startAnonymously() {
        WelcomeViewModel welcome;
        run(welcome.handleSubmitPressed());
        const auto user = desktop->currentUser();
        EXPECT_TRUE(user && user->isAnonymous);
        return user ? user->uid : QString();
    }
    static QString route() { return appNavigationPod().currentRouteNameText(); }
    // The same object useDesktopAuth returned, used to prepare accounts and read the current user
    // without going through a view model.
    std::shared_ptr<DesktopCloudAuth> desktop;
};

TEST_F(AuthFlowsTest, AnonymousStartThenEmailSignUpKeepsTheUidAndLogInGoesHome) {
    const QString uid = startAnonymously();
    EXPECT_EQ(route(), QStringLiteral("onboardingLearningLanguage"));
    // The route can change before the user document is written, so the test polls for the document
    // before it signs up.
    waitUntil([&] { return store->document(QStringLiteral("users"), uid).has_value(); });

    // The onboarding moves on from the page on top: the e-mail sign-up page.
    ASSERT_TRUE(appNavigationPod().pushNamed(QStringLiteral("signUp")));
    SignUpViewModel signUp;
    // The padded name " Ann " has to arrive as "Ann" in the display name below, so the outer
    // spaces must be trimmed on the way.
    signUp.signUpWithEmail(QStringLiteral(" Ann "), QStringLiteral("ann@example.com"), QStringLiteral("secret1"));
    waitUntil([&] { return route() == QStringLiteral("onboardingSignUpSuccess"); });
    ASSERT_TRUE(desktop->currentUser());
    // An equal uid together with a cleared anonymous flag shows that the anonymous user itself
    // became the e-mail account.
    EXPECT_EQ(desktop->currentUser()->uid, uid);
    EXPECT_FALSE(desktop->currentUser()->isAnonymous);
    EXPECT_EQ(desktop->currentUser()->displayName, QStringLiteral("Ann"));

    // Signing out first means the uid checked at the end can only come from the log-in, not from
    // the session left by the sign-up.
    run(desktop->signOut());
    SignInViewModel signIn;
    signIn.logIn(QStringLiteral("ann@example.com"), QStringLiteral("secret1"));
    waitUntil([&] { return route() == QStringLiteral("home"); });
    EXPECT_EQ(desktop->currentUser()->uid, uid);
}

TEST_F(AuthFlowsTest, WrongPasswordAndAppleKeepTheAnonymousUser) {
    // The account exists with another password, so the log-in below fails on the password and not
    // on an unknown address.
    run(desktop->createUserWithEmail(QStringLiteral("bob@example.com"), QStringLiteral("secret1")));
    run(desktop->signOut());
    const QString uid = startAnonymously();
    waitUntil([&] { return store->document(QStringLiteral("users"), uid).has_value(); });

    SignInViewModel signIn;
    signIn.logIn(QStringLiteral("bob@example.com"), QStringLiteral("wrong1"));
    waitUntil([&] { return toastServicePod().showing(); });
    EXPECT_EQ(toastServicePod().text(), translator->translate(QStringLiteral("firebase.auth.wrongPassword")));
    EXPECT_EQ(desktop->currentUser()->uid, uid);
    // The next wait only asks whether a toast is showing; one left over from this step would
    // satisfy it at once.
    toastServicePod().dismiss();

    signIn.signInWithApple();
    waitUntil([&] { return toastServicePod().showing(); });
    EXPECT_EQ(toastServicePod().text(), translator->translate(QStringLiteral("auth_pages.toast.notAvailableOnDevice")));
    EXPECT_EQ(desktop->currentUser()->uid, uid) << "the anonymous user stays";
    EXPECT_TRUE(store->document(QStringLiteral("users"), uid).has_value()) << "and so does its document";
    toastServicePod().dismiss();

    // This refusal comes from the UnavailableGoogleSignIn bound in SetUp and must read the same as
    // Apple's.
    signIn.signInWithGoogle();
    waitUntil([&] { return toastServicePod().showing(); });
    EXPECT_EQ(toastServicePod().text(), translator->translate(QStringLiteral("auth_pages.toast.notAvailableOnDevice")));
    EXPECT_EQ(desktop->currentUser()->uid, uid);
}

TEST_F(AuthFlowsTest, ResetMailAddsOneOutboxLineAndAnInvalidFormSendsNothing) {
    run(desktop->createUserWithEmail(QStringLiteral("cy@example.com"), QStringLiteral("secret1")));
    const QString outbox = cloud_files::cloudFolder() + QStringLiteral("/outbox.jsonl");
    // Counts newlines in a file opened afresh on each call. A missing file counts as 0, the state
    // before the first mail. The cast keeps both returns int, as a lambda with a deduced return
    // type requires.
    const auto lines = [&] {
        QFile f(outbox);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return static_cast<int>(f.readAll().count('\n'));
    };
    // Pushed over the welcome page so that a successful reset has a screen to return to.
    ASSERT_TRUE(appNavigationPod().push(QStringLiteral("/reset-password")));
    ResetPasswordViewModel reset;
    // run finishes the whole task before the outbox is counted, so a 0 means nothing was sent
    // rather than not sent yet.
    run(reset.reset(QStringLiteral(" cy@example.com")));
    EXPECT_EQ(lines(), 0) << "a space before the address fails the form";
    EXPECT_FALSE(logText().contains(QStringLiteral(" cy@example.com"))) << "the typed text stays out of the log";
    run(reset.reset(QStringLiteral("cy@example.com")));
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(toastServicePod().text(), translator->translate(QStringLiteral("auth_pages.resetPassword.toasts.reset_password_sent")));
    EXPECT_EQ(route(), QStringLiteral("welcome")) << "back to the previous screen";
}

TEST_F(AuthFlowsTest, LinkingWithABlankNameKeepsTheDisplayName) {
    const QString uid = startAnonymously();
    // The name is set before the view model is made, so that initialName has "Dee" to start from.
    run(desktop->updateProfile(QStringLiteral("Dee"), std::nullopt));
    LinkAccountViewModel link;
    EXPECT_EQ(link.initialName(), QStringLiteral("Dee"));
    // Three spaces count as blank: linking must succeed without writing them over "Dee".
    link.linkWithEmail(QStringLiteral("   "), QStringLiteral("dee@example.com"), QStringLiteral("secret1"));
    waitUntil([&] { return route() == QStringLiteral("profile"); });
    EXPECT_EQ(desktop->currentUser()->uid, uid);
    EXPECT_EQ(desktop->currentUser()->displayName, QStringLiteral("Dee"));
    EXPECT_EQ(toastServicePod().text(), translator->translate(QStringLiteral("auth_pages.linkAccount.successToast")));
}

// An onboarding flow whose answers cannot be read or kept.
class FailingOnboardingFlow final : public OnboardingFlow {
public:
    // Carried by both errors below. The test changes it before each step to tell the log entries
    // apart.
    QString key;
    QCoro::Task<void> startOnboarding() override { co_return; }
    QCoro::Task<void> restoreOnboardingSession(Profile) override { co_return; }
    void nextOnboardingStep() override {}
    void setName(QString) override { throw AppError("the name cannot be kept", key); }
    OnboardingAnswers answers() const override { throw AppError("the answers cannot be read", key); }
};

// The sign-up screens with answers that cannot be read or kept: the form starts empty, the
// typed name is logged as not kept, the sign-up goes on.
class SignUpViewModelTest : public TempDirTest {};

TEST_F(SignUpViewModelTest, AFailingOnboardingFlowIsLoggedNotThrown) {
    auto flow = std::make_shared<FailingOnboardingFlow>();
    onboardingFlowPod.overrideWith(flow);
    flow->key = QStringLiteral("sign_up.errors.constructor");
    // The optional lets the constructor run inside the no-throw check while the object lives on
    // for the later calls.
    std::optional<SignUpViewModel> m;
    ASSERT_NO_THROW(m.emplace());
    EXPECT_TRUE(m->capturedAnswers() == OnboardingAnswers{});
    EXPECT_TRUE(logText().contains(u'[' + flow->key + u']'));
    struct Case {
        const char* name;
        std::function<void(SignUpViewModel&)> call;
    };
    const Case cases[] = {
        {"nameEdited", [](SignUpViewModel& vm) { vm.nameEdited(QStringLiteral("Ada")); }},
        {"signUpWithEmail",
         [](SignUpViewModel& vm) {
             vm.signUpWithEmail(QStringLiteral("Ada"), QStringLiteral("ada@example.com"), QStringLiteral("secret123"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the end of the key: "nameEdited" gives
        // "sign_up.errors.nameEdited". A new key per case keeps an earlier log entry from passing
        // a later check.
        flow->key = QStringLiteral("sign_up.errors.") + QString::fromLatin1(c.name);
        ASSERT_NO_THROW(c.call(*m));
        EXPECT_TRUE(logText().contains(u'[' + flow->key + u']'));
    }
}

// Linking with no identity layer wired: the name field starts empty and the failure is logged.
class LinkAccountViewModelTest : public TempDirTest {};

TEST_F(LinkAccountViewModelTest, AnUnreadableUserIsLoggedNotThrown) {
    std::optional<LinkAccountViewModel> m;
    ASSERT_NO_THROW(m.emplace());
    EXPECT_EQ(m->initialName(), QString());
    EXPECT_TRUE(logText().contains(u'[' + AppError::kUnknownKey + u']'));
}

}  // namespace
}  // namespace tavirol::test
