// A new user's first run through the whole root view: the desktop's own identity layer in
// the test's folder, the English table, and the user-change redirect wired to the router as
// in the host. Start signs in anonymously and lands on the first onboarding page with a user
// document; back shows the welcome page again, and a second start resumes the stored step.
#include "core/navigation/app_navigation.h"
#include "features/welcome/welcome_ports.h"
#include "platform/desktop_cloud_auth.h"
#include "services/account/auth_test_base.h"
#include "services/i18n/i18n_service.h"
#include "support/log_text.h"
#include "support/screen_harness.h"

#include <QQuickItem>

namespace tavirol::test {
namespace {

// The host's redirect on user change, with the app counted as initialised.
class RouterUserChangeNavigator final : public UserChangeNavigator {
public:
    bool isAppInitialized() const override { return true; }
    QString currentRouteName() const override { return appNavigationPod().currentRouteNameText(); }
    void redirectOnUserChange(bool isSignedIn) override { appNavigationPod().redirectOnUserChange(isSignedIn); }
    void redirectToRestoreOnboardingSession() override { appNavigationPod().redirectToRestoreOnboardingSession(); }
};

class WelcomeFlowScreenTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        desktop = useDesktopAuth();
        userChangeNavigatorPod.overrideWith(std::make_shared<RouterUserChangeNavigator>());
        i18nServicePod().initSync();
        uiTranslatorPod.overrideWith(i18nServicePod.get());
        service();
        appNavigationPod().setTransitionScale(0);
    }
    static QString en(const char* key) { return i18nServicePod().translate(QString::fromUtf8(key)); }
    static QString route() { return appNavigationPod().currentRouteNameText(); }
    std::shared_ptr<DesktopCloudAuth> desktop;
};

TEST_F(WelcomeFlowScreenTest, StartOnboardingBackStartResumes) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("welcomeStartButton")) != nullptr; }, 5000));
    EXPECT_EQ(h.text(QStringLiteral("storyTitle")), en("welcome_screen.carousel.card1.title"));
    EXPECT_NE(h.text(QStringLiteral("storyTitle")), QStringLiteral("welcome_screen.carousel.card1.title"));
    EXPECT_TRUE(h.text(QStringLiteral("welcomeStartButton")).startsWith(en("welcome.start")));
    EXPECT_FALSE(desktop->currentUser()) << "a new user starts signed out";
    // The host listens from its initialisation on; the first message is the signed-out state.
    service().startListeningUserMessages();
    const auto redirects = [] { return logText().count(QStringLiteral("redirecting on user change")); };
    ASSERT_TRUE(h.waitFor([&] { return redirects() == 1; })) << logText().toStdString();
    EXPECT_EQ(route(), QStringLiteral("welcome"));

    ASSERT_TRUE(h.click(QStringLiteral("welcomeStartButton")));
    ASSERT_TRUE(h.waitFor([&] { return route() == QStringLiteral("onboardingLearningLanguage"); }));
    ASSERT_TRUE(desktop->currentUser());
    const QString uid = desktop->currentUser()->uid;
    EXPECT_TRUE(desktop->currentUser()->isAnonymous);
    EXPECT_TRUE(h.waitFor([&] { return store->document(QStringLiteral("users"), uid).has_value(); })) << "a user document";
    // The user-change redirect has had its turn and left the onboarding page in place.
    EXPECT_TRUE(h.waitFor([&] { return redirects() == 2; })) << logText().toStdString();
    h.settle();  // a navigation the redirect queued has run
    EXPECT_EQ(route(), QStringLiteral("onboardingLearningLanguage"));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("onboardingLearningLanguageScreen")) != nullptr; }));

    ASSERT_TRUE(h.waitFor([&] {
        auto* back = h.find(QStringLiteral("onboardingBackButton"));
        return back && back->isVisible();
    }));
    ASSERT_TRUE(h.click(QStringLiteral("onboardingBackButton")));
    ASSERT_TRUE(h.waitFor([&] { return route() == QStringLiteral("welcome"); })) << "the welcome page stays below; on " << route().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("welcomeStartButton")) != nullptr; }, 5000));

    // The profile keeps the step that was reached: a second start resumes there.
    ASSERT_TRUE(h.click(QStringLiteral("welcomeStartButton")));
    ASSERT_TRUE(h.waitFor([&] { return route() == QStringLiteral("onboardingLearningLanguage"); })) << route().toStdString();
    EXPECT_EQ(desktop->currentUser()->uid, uid) << "the same anonymous user";
    h.waitForAnimations();
    h.savePng(QStringLiteral("welcome_flow_resumed"));
}

}  // namespace
}  // namespace tavirol::test
