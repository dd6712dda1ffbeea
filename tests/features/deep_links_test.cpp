// Incoming links once a screen can show them: the web-to-app sign-in, shared-list codes,
// and the link sheets (pictures under screenshots/).
#include "core/navigation/app_navigation.h"
#include "features/deep_links/app_link_router.h"
#include "features/deep_links/link_sheets.h"
#include "platform/toast_presenter.h"
#include "services/firebase/auth_service.h"
#include "support/fake_cloud_auth.h"
#include "support/fake_share_sheet.h"
#include "support/build_paths.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QCoroTimer>

namespace tavirol {
namespace {

// Checks where incoming links lead: the web-to-app sign-in of AppLinkRouter, the reading of
// shared-list codes, and the QML sheets for loading and failed links. The router tests pass link
// data in directly and judge the outcome by the recorded error toasts, the signed-in uid and the
// current route. One fake serves as both cloud auth and cloud identity, so the two pods share a
// single user state. The sheet tests leave the router out and load the QML with texts or a
// LoadingModalState of their own.
class AppLinkRouterTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        auth = std::make_shared<test::FakeCloudAuth>();
        cloudAuthPod.overrideWith(auth);
        cloudIdentityPod.overrideWith(auth);
        toasts = std::make_shared<test::FakeToastPresenter>();
        toastPresenterPod.overrideWith(toasts);
        // A new navigation object per setup keeps a route reached earlier from passing for the
        // result of this link.
        appNavigationPod.overrideWith(std::make_shared<AppNavigation>(nullptr));
        appNavigationPod().setTransitionScale(0);
    }
    std::shared_ptr<test::FakeCloudAuth> auth;
    std::shared_ptr<test::FakeToastPresenter> toasts;
};

TEST_F(AppLinkRouterTest, WebToAppLinkOutcomes) {
    // refusal is the error code the fake is told to give for the custom-token sign-in, and toasts
    // is the complete list of errors expected.
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::optional<QString> refusal;
        QStringList toasts;
        const char* route;
    };
    const std::vector<Case> cases{
        {"no token", std::nullopt, std::nullopt, {QStringLiteral("link is incorrect, unable to complete")}, "welcome"},
        {"refused token", "t1", QStringLiteral("invalid-custom-token"), {QStringLiteral("link has expired")}, "welcome"},
    };
    for (const auto& c : cases) {
        // Each row starts over with new fakes, so SetUp is called by hand after the reset. With
        // the old ones, the first row's toast would still be in the list when the second row
        // compares it as a whole.
        PodRegistry::resetAll();
        SetUp();
        test::signOut();
        if (c.refusal) auth->failCodes[QStringLiteral("signInWithCustomToken")] = *c.refusal;
        Json data{{"+clicked_branch_link", true}, {"~feature", "web2app"}};
        // The key is added only when the row has a token, so the first row tests data without the
        // key, not one holding null.
        if (c.token) data["token"] = *c.token;
        AppLinkRouter router;
        test::runTask(router.handleClickedLink(data));
        EXPECT_EQ(toasts->errors, c.toasts) << c.name;
        EXPECT_EQ(appNavigationPod().currentRouteNameText(), QString::fromUtf8(c.route)) << c.name;
    }
}

TEST_F(AppLinkRouterTest, AcceptedTokenReplacesAnAnonymousUserAndGoesHome) {
    // The anonymous user is set before the auth service is first asked for here, so the link meets
    // an existing session and not a signed-out app.
    auth->setUser(CloudUser{.uid = QStringLiteral("anon-1"), .isAnonymous = true});
    authServicePod();  // feeds the current user
    AppLinkRouter router;
    test::runTask(router.handleClickedLink(Json{{"+clicked_branch_link", true}, {"~feature", "web2app"}, {"token", "abc"}}));
    // The fake's uid for token "abc" is "token-abc", so seeing it here means that "anon-1" is no
    // longer the current user.
    EXPECT_EQ(authServicePod().uid(), QStringLiteral("token-abc"));
    EXPECT_EQ(appNavigationPod().currentRouteNameText(), QStringLiteral("home"));
    EXPECT_TRUE(toasts->errors.isEmpty());
}

TEST(SharedListLinkDataTest, CodeFromData) {
    // A valid code is trimmed and lowercased, so " AB23CDEF " gives "ab23cdef". A code of seven
    // characters, a number in place of a string, and data without the key all give none.
    const std::vector<std::pair<Json, std::optional<QString>>> cases{
        {Json{{"code", " AB23CDEF "}}, QStringLiteral("ab23cdef")},
        {Json{{"code", "ab23cdei"}}, std::nullopt},   // no i, l or o
        {Json{{"code", "ab23cde1"}}, std::nullopt},   // no 0 or 1
        {Json{{"code", "ab23cde"}}, std::nullopt},
        {Json{{"code", 12345678}}, std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto& [data, code] : cases) EXPECT_EQ(sharedListCodeFrom(data), code) << data.dump();
}

class LinkSheetsScreenTest : public test::TempDirTest {};

TEST_F(LinkSheetsScreenTest, BrokenLinkSheet) {
    test::ScreenHarness h;
    // Title and description go in as translation keys; the sheet looks up the text, as the check
    // on errorTitle shows.
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/deep_links/ErrorContent.qml"),
                                 {{QStringLiteral("title"), QStringLiteral("deep_links.brokenLink.title")},
                                  {QStringLiteral("description"), QStringLiteral("deep_links.brokenLink.description")}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("errorTitle")), QStringLiteral("This link doesn't work"));
    EXPECT_EQ(h.find(QStringLiteral("errorButton")), nullptr) << "no button without an action";
    h.savePng(QStringLiteral("link_broken_sheet"));
}

TEST_F(LinkSheetsScreenTest, LoadingThenNotFound) {
    {
        // The task sleeps for an hour, far longer than the test runs, so the state stays at
        // loading while the sheet is checked and its picture taken.
        auto* state = new LoadingModalState(
            []() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::seconds(3600)); }, LoadingErrorParams{});
        test::ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/deep_links/LoadingModal.qml"),
                                     {{QStringLiteral("state"), QVariant::fromValue(static_cast<QObject*>(state))}}))
            << h.lastErrors().toStdString();
        EXPECT_TRUE(state->loading());
        EXPECT_EQ(h.text(QStringLiteral("loadingModalText")), QStringLiteral("Loading"));
        h.savePng(QStringLiteral("link_loading_sheet"));
    }
    bool acted = false;
    auto* failing = new LoadingModalState(
        []() -> QCoro::Task<void> {
            throw AppError("Invalid deck id");
            // Never reached, but it makes the lambda a coroutine: the exception is then kept in
            // the task and raised when that is awaited. Without it the lambda would be an ordinary
            // function that throws straight at its caller.
            co_return;
        },
        LoadingErrorParams{QStringLiteral("public_deck.share.notFound.title"), QStringLiteral("public_deck.share.notFound.description"),
                           QStringLiteral("public_deck.share.notFound.button"),
                           QUrl::fromLocalFile(test::hostAssetsDir() + QStringLiteral("/images/not_found_large.webp")),
                           [&acted] { acted = true; }});
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/deep_links/LoadingModal.qml"),
                                 {{QStringLiteral("state"), QVariant::fromValue(static_cast<QObject*>(failing))}}))
        << h.lastErrors().toStdString();
    // The failure reaches the state through the task, so the test waits for error before it
    // expects loading to be off and the error texts to be shown.
    ASSERT_TRUE(h.waitFor([&] { return failing->error(); }));
    EXPECT_FALSE(failing->loading());
    EXPECT_EQ(h.text(QStringLiteral("errorTitle")), QStringLiteral("Deck not found"));
    // This sheet has a button because the error parameters bring a label and an action, unlike the
    // broken-link sheet above.
    EXPECT_EQ(h.text(QStringLiteral("errorButton")), QStringLiteral("Browse public decks"));
    ASSERT_TRUE(h.click(QStringLiteral("errorButton")));
    // Nothing is awaited after the click, so the action has to run as part of the click itself.
    EXPECT_TRUE(acted);
    h.savePng(QStringLiteral("link_not_found_sheet"));
}

}  // namespace
}  // namespace tavirol
