// The account screens offscreen over the account fakes and the real English table: what
// they show, what a press does, and a picture of each for a person to look at.
#include "core/navigation/app_navigation.h"
#include "features/auth/auth_view_models.h"
#include "services/account/auth_test_base.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "support/fake_reduced_motion.h"
#include "support/screen_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

namespace tavirol::test {
namespace {

// Loads the account pages' QML in a ScreenHarness, types and clicks by object name, and reads back
// texts, routes and what the account fakes recorded. The fixture points the screens' translator at
// the same service that en() asks, so expected and shown texts come from one table. Most page
// tests load a file directly, so a route change does not swap the screen in the harness; the reset
// test loads the next page itself. The Escape test loads the root view instead, where the
// navigation decides which page is on top. Pictures are saved along the way but not compared here.
class AuthScreensScreenTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        // The table is loaded before the translator pod is pointed at the service, and both come
        // before the account service is built.
        i18nServicePod().initSync();
        uiTranslatorPod.overrideWith(i18nServicePod.get());
        service();
        appNavigationPod().setTransitionScale(0);
    }
    // Asks the live service, so a check through it follows any rewording of the table; it proves
    // which key is shown, not how the text reads.
    static QString en(const char* key) { return i18nServicePod().translate(QString::fromUtf8(key)); }
};

TEST_F(AuthScreensScreenTest, SignInIntroShowsTheOptionsInOrder) {
    ScreenHarness h;
    QStringList warnings;
    // Connected before the file is loaded, so that warnings raised during loading are collected
    // too.
    QObject::connect(h.view().engine(), &QQmlEngine::warnings, [&](const QList<QQmlError>& errors) {
        for (const auto& e : errors) warnings << e.toString();
    });
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/auth/SignInIntroScreen.qml"))) << h.lastErrors().toStdString();
    h.settle();
    // These texts are written out instead of going through en(), which pins the English wording as
    // well as the key.
    EXPECT_EQ(h.text(QStringLiteral("signInIntroTitle")), QStringLiteral("Log in"));
    EXPECT_EQ(h.text(QStringLiteral("authOptionText_email")), QStringLiteral("Continue with email"));
    EXPECT_EQ(h.text(QStringLiteral("authOptionText_apple")), QStringLiteral("Continue with Apple"));
    EXPECT_EQ(h.text(QStringLiteral("authOptionText_google")), QStringLiteral("Continue with Google"));
    // Positions are mapped to the scene because an item's own y is relative to its parent, and two
    // options need not share one.
    const auto y = [&](const char* n) { return h.find(QString::fromUtf8(n))->mapToScene({0, 0}).y(); };
    EXPECT_LT(y("authOption_email"), y("authOption_apple"));
    EXPECT_LT(y("authOption_apple"), y("authOption_google"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    h.savePng(QStringLiteral("sign_in_intro"));
}

TEST_F(AuthScreensScreenTest, LogInChecksOnlyTheEmail) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/auth/LogInScreen.qml"))) << h.lastErrors().toStdString();
    // The space inside the address makes it invalid. The password stays empty, so a missing
    // password error below shows that the field is not checked.
    h.type(QStringLiteral("an n@example.com"), QStringLiteral("emailFieldInput"));
    ASSERT_TRUE(h.click(QStringLiteral("logInButton")));
    EXPECT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("emailFieldError")) == en("fields.email.invalid"); }));
    EXPECT_EQ(h.text(QStringLiteral("passwordFieldError")), QString()) << "the password has no rules here";
    // The count of 0 proves that the refused form never reached the identity fake.
    EXPECT_EQ(auth->calls.value(QStringLiteral("signInWithEmail")), 0);
    h.savePng(QStringLiteral("sign_in_email_invalid"));
}

TEST_F(AuthScreensScreenTest, SignUpScreens) {
    {
        // The night sky stands still at a set point of its clock, so the picture is the same
        // on every run: the clock does not run under reduced motion and starts where it is put.
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/auth/SignUpIntroScreen.qml"))) << h.lastErrors().toStdString();
        QQuickItem* stage = h.find(QStringLiteral("mascotStage"));
        ASSERT_TRUE(stage);
        // Set after loading and before settling: the stopped clock has to take over 0.3, which is
        // read back below before the picture is taken.
        stage->setProperty("startAt", 0.3);
        EXPECT_EQ(ScreenHarness::animationMoves(stage, QStringLiteral("stageClock")), false);
        h.settle();
        EXPECT_DOUBLE_EQ(stage->property("clock").toDouble(), 0.3);
        EXPECT_EQ(h.text(QStringLiteral("signUpIntroTitle")), en("auth_pages.signup.title"));
        EXPECT_TRUE(h.find(QStringLiteral("signUpNightStage")));
        h.savePng(QStringLiteral("sign_up_intro"));
    }
    // The intro's harness is gone by the end of its block, but the reduced motion override still
    // applies to this screen.
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/auth/SignUpScreen.qml"))) << h.lastErrors().toStdString();
    h.type(QStringLiteral("Ann"), QStringLiteral("nameFieldInput"));
    h.type(QStringLiteral("ann@example.com"), QStringLiteral("emailFieldInput"));
    // Six letters without a digit. The name and address are valid, so the password rule about
    // numbers is the one that stops the form.
    h.type(QStringLiteral("abcdef"), QStringLiteral("passwordFieldInput"));
    ASSERT_TRUE(h.click(QStringLiteral("accountEmailSubmit")));
    EXPECT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("passwordFieldError")) == en("fields.password.shouldContainNumbers"); }));
    // The submit was refused, so the stored name must come from the typing itself.
    EXPECT_EQ(onboardingFlowPod().answers().name, QStringLiteral("Ann")) << "every change of the name is stored";
    h.savePng(QStringLiteral("sign_up_email"));
}

TEST_F(AuthScreensScreenTest, LinkScreensAndPasswordScreens) {
    // The user is in place before the screens load, because the e-mail page fills its name field
    // from the display name.
    auth->setUser(CloudUser{.uid = QStringLiteral("anon-9"), .isAnonymous = true, .displayName = QStringLiteral("Ann")});
    const std::vector<std::pair<const char*, const char*>> screens{
        {"features/auth/LinkAccountScreen.qml", "link_account"},
        {"features/auth/LinkAccountEmailScreen.qml", "link_account_email"},
        {"features/auth/ResetPasswordScreen.qml", "reset_password"},
        {"features/auth/NewPasswordScreen.qml", "new_password"},
    };
    for (const auto& [file, picture] : screens) {
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile(QString::fromUtf8(file))) << h.lastErrors().toStdString();
        // Lets running animations end, so the picture shows the finished page.
        h.waitForAnimations();
        h.savePng(QString::fromUtf8(picture));
        // Wrapped in QString so that the text is compared; two plain char pointers would be
        // compared by address.
        if (QString::fromUtf8(picture) == QStringLiteral("link_account"))
            EXPECT_EQ(h.text(QStringLiteral("linkAccountSubtitle")), en("auth_pages.linkAccount.subtitle"));
        if (QString::fromUtf8(picture) == QStringLiteral("link_account_email"))
            EXPECT_EQ(h.text(QStringLiteral("nameFieldInput")), QStringLiteral("Ann")) << "the account's display name";
    }
}

TEST_F(AuthScreensScreenTest, ResetLinksToTheNewPasswordWhereAWrongCodeIsAnErrorToast) {
    auth->addAccount(QStringLiteral("ann@example.com"), QStringLiteral("secret1"), QStringLiteral("acc-1"));
    // Maps the one valid code to the account it resets. The last check of the test expects this
    // entry to be used up.
    auth->resetCodes[QStringLiteral("K7P2QX9M")] = QStringLiteral("ann@example.com");
    // The stack is welcome, then reset, then new password. Success must go back past two pages to
    // welcome, which needs this bottom entry.
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(appNavigationPod().pushNamed(QStringLiteral("resetPassword")));
    {
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/auth/ResetPasswordScreen.qml"))) << h.lastErrors().toStdString();
        EXPECT_EQ(h.text(QStringLiteral("haveCodeLink")), en("auth_pages.resetPassword.haveCodeLink"));
        ASSERT_TRUE(h.click(QStringLiteral("haveCodeLink")));
        EXPECT_TRUE(h.waitFor([] { return appNavigationPod().currentRouteNameText() == QStringLiteral("newPassword"); }));
    }
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/auth/NewPasswordScreen.qml"))) << h.lastErrors().toStdString();
    // Types the same password in both fields, so that the two attempts differ only in the code.
    const auto fill = [](ScreenHarness& screen, const QString& code) {
        screen.type(code, QStringLiteral("resetCodeFieldInput"));
        screen.type(QStringLiteral("newpass1"), QStringLiteral("newPasswordFieldInput"));
        screen.type(QStringLiteral("newpass1"), QStringLiteral("repeatPasswordFieldInput"));
    };
    // Eight characters like the valid code, but absent from resetCodes.
    fill(h, QStringLiteral("WRONG234"));
    ASSERT_TRUE(h.click(QStringLiteral("newPasswordButton")));
    EXPECT_TRUE(h.waitFor([] { return toastServicePod().showing(); }));
    EXPECT_EQ(toastServicePod().kind(), QStringLiteral("error"));
    EXPECT_EQ(toastServicePod().text(), en("auth_pages.setNewPassword.toasts.invalidCode"));
    EXPECT_EQ(appNavigationPod().currentRouteNameText(), QStringLiteral("newPassword")) << "the screen stays";
    // The old password must survive the failed attempt.
    EXPECT_EQ(auth->accounts[QStringLiteral("ann@example.com")].first, QStringLiteral("secret1"));
    h.savePng(QStringLiteral("new_password_wrong_code"));
    // Clears the error, so the toast read after the second attempt belongs to that attempt.
    toastServicePod().dismiss();

    // A new load of the page starts with its own fields, free of the wrong code typed before.
    ScreenHarness right;
    ASSERT_TRUE(right.loadModuleFile(QStringLiteral("features/auth/NewPasswordScreen.qml"))) << right.lastErrors().toStdString();
    fill(right, QStringLiteral("K7P2QX9M"));
    ASSERT_TRUE(right.click(QStringLiteral("newPasswordButton")));
    EXPECT_TRUE(right.waitFor([] { return appNavigationPod().currentRouteNameText() == QStringLiteral("welcome"); }))
        << "back past the reset screen";
    EXPECT_EQ(toastServicePod().text(), en("auth_pages.setNewPassword.toasts.passwordChanged"));
    EXPECT_EQ(auth->accounts[QStringLiteral("ann@example.com")].first, QStringLiteral("newpass1"));
    EXPECT_TRUE(auth->resetCodes.empty()) << "a code is good once";
}

// The glow under the night stage's mascot fades out radially: bright in the middle, gone at
// 0.8 of its half-width while still on its line.
TEST_F(AuthScreensScreenTest, NightStageGlowFadesFromItsCentre) {
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
    // The view has the size of the stage, so stage coordinates can be used as scene coordinates
    // below.
    ScreenHarness h(QSize(390, 340));
    ASSERT_TRUE(h.loadQml(R"(import QtQuick
import Tavirol
SignUpNightStage { width: 390; height: 340 })")) << h.lastErrors().toStdString();
    h.settle();
    auto* glow = h.find(QStringLiteral("nightStageGlow"));
    ASSERT_TRUE(glow);
    const QImage shot = h.grab();
    // The grab can have more pixels than the scene has units. At 780 pixels for a width of 390 the
    // ratio is 2, and y 326 is read from row 652.
    const qreal ratio = shot.width() / h.root()->width();
    const auto lightness = [&](QPointF scene) { return QColor(shot.pixel((scene * ratio).toPoint())).lightness(); };
    // On the glow's line (y 326), against the sky beside the ellipse: the middle, and 0.8 of
    // the half-width out.
    const double middle = 75 + 120, far = 75 + 120 + 0.8 * 120, beside = 375;
    // The samples lie at x 195, 291 and 375. The ellipse spans 75 to 315, so 291 is still inside
    // it and 375 is 60 beyond its edge. The middle must be more than 10 lightness steps above the
    // sky, while the point at 291 may differ by 2 at most.
    EXPECT_GT(lightness({middle, 326}), lightness({beside, 326}) + 10) << "the middle glows";
    EXPECT_NEAR(lightness({far, 326}), lightness({beside, 326}), 2) << "nothing left at 0.8 of the radius";
    h.savePng(QStringLiteral("sign_up_night_stage"));
}

// Escape goes back like the back swipe: a page that refuses the swipe stays, with a page
// below it or alone; the log-in intro, which allows it, goes.
TEST_F(AuthScreensScreenTest, EscapeLeavesOnlyAPageThatAllowsTheBackSwipe) {
    // The first location is entered with go and the rest are pushed on top; after is the route
    // name expected once Escape was pressed.
    struct Case { const char* name; QStringList stack; const char* after; };
    const std::vector<Case> cases{
        {"sign-up intro over the welcome page", {"/welcome", "/sign-up"}, "signUpIntroScreen"},
        {"sign-up intro alone", {"/sign-up"}, "signUpIntroScreen"},
        {"log-in intro over the welcome page", {"/welcome", "/sign-in"}, "welcome"},
    };
    for (const Case& c : cases) {
        ScreenHarness h;
        ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
        // The navigation is shared by the cases, so each one starts by setting its own first page.
        // The case with a single page relies on nothing being left below it.
        ASSERT_TRUE(appNavigationPod().go(c.stack.first())) << c.name;
        for (const QString& location : c.stack.mid(1)) ASSERT_TRUE(appNavigationPod().push(location)) << c.name;
        const QString top = QStringLiteral("page_") + appNavigationPod().currentRouteNameText();
        // The route is known before the page item need exist; waiting for the item keeps the key
        // press from arriving too early.
        ASSERT_TRUE(h.waitFor([&] { return h.find(top) != nullptr; })) << c.name;
        h.settle();
        QTest::keyClick(&h.view(), Qt::Key_Escape);
        // Gives the key press time to act. Where the page must stay, the check below is already
        // true beforehand and would pass without seeing a wrong step back.
        h.settle();
        EXPECT_TRUE(h.waitFor([&] { return appNavigationPod().currentRouteNameText() == QString::fromUtf8(c.after); }))
            << c.name << ": " << appNavigationPod().currentRouteNameText().toStdString();
    }
}

}  // namespace
}  // namespace tavirol::test
