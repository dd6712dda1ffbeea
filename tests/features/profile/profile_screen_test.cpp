// The profile tab drawn in the root view: who is signed in, the user-name sheet with a
// server refusal, and the log-out confirmation. Pictures go to <build>/screenshots/.
#include "api/profile/profile_providers.h"
#include "core/navigation/app_navigation.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/haptics.h"
#include "services/i18n/i18n_service.h"
#include "shared/repository_test_base.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_haptics.h"
#include "support/screen_harness.h"
#include "support/test_environment.h"

#include <QQuickItem>

namespace tavirol::test {
namespace {

class ProfileAccountOperations final : public AccountOperations {
public:
    std::optional<CloudUser> user;
    QStringList calls;
    std::optional<CloudUser> currentUser() const override { return user; }
    QCoro::Task<std::vector<std::int64_t>> userTermIds() override { co_return std::vector<std::int64_t>{}; }
    QCoro::Task<std::optional<QString>> deleteUser() override { co_return std::nullopt; }
    QCoro::Task<void> deleteTermsDeletedOnServer(std::vector<std::int64_t>) override { co_return; }
    void invalidateProfileDependentProviders() override { calls << "invalidate"; }
    void clearProfile() override { calls << "clear profile"; }
    QCoro::Task<std::optional<QString>> logout() override {
        calls << "logout";
        co_return std::nullopt;
    }
    void resetRecordingPlayer() override { calls << "reset player"; }
};

class RefusingUsernames final : public UsernameSource {
public:
    QCoro::Task<std::optional<QString>> getUsername() override { co_return std::nullopt; }
    QCoro::Task<QString> setUsername(QString) override { throw UsernameRequestException(QStringLiteral("This user name is taken.")); }
    QCoro::Task<QString> generateUsername() override { co_return QStringLiteral("brave_otter"); }
};

class ProfileScreenTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        loadClosedLoopbackEnvironment();
        ops = std::make_shared<ProfileAccountOperations>();
        accountOperationsPod.overrideWith(ops);
        hapticsPod.overrideWith(std::make_shared<FakeHaptics>());
        usernameSourceProvider.overrideWith(std::make_shared<RefusingUsernames>());
        appNavigationPod().setTransitionScale(0);
    }
    bool openProfile(ScreenHarness& h) {
        run(userPreferencesPod().ready());
        if (!h.loadRootView()) return false;
        if (!appNavigationPod().go(QStringLiteral("/profile"))) return false;
        return h.waitFor([&] { return h.find(QStringLiteral("profileScreen")) != nullptr; }) && h.waitForAnimations();
    }
    std::shared_ptr<ProfileAccountOperations> ops;
};

TEST_F(ProfileScreenTest, AnonymousAccountShowsItsKindAndTheLinkRow) {
    signInAnonymously(QStringLiteral("u1"));
    ops->user = CloudUser{.uid = "u1", .isAnonymous = true};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("accountLine")), i18nServicePod().translate(QStringLiteral("profile.userInfo.anonymousAccount")));
    EXPECT_TRUE(h.find(QStringLiteral("settingsRow_linkAccount")));
    EXPECT_TRUE(h.find(QStringLiteral("profile.button.version")));
    h.savePng(QStringLiteral("profile_tab_anonymous"));
}

TEST_F(ProfileScreenTest, EmailAccountShowsItsAddressAndNoLinkRow) {
    signIn(QStringLiteral("u2"));
    ops->user = CloudUser{.uid = "u2", .email = "ann@example.com", .displayName = "Ann", .providerIds = {"password"}};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("accountLine")), QStringLiteral("ann@example.com"));
    EXPECT_EQ(h.text(QStringLiteral("displayName")), QStringLiteral("Ann"));
    EXPECT_FALSE(h.find(QStringLiteral("settingsRow_linkAccount")));
    h.savePng(QStringLiteral("profile_tab_email"));
}

TEST_F(ProfileScreenTest, UsernameSheetShowsTheServerRefusalAndStays) {
    signInAnonymously(QStringLiteral("u1"));
    ops->user = CloudUser{.uid = "u1", .isAnonymous = true};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    appNavigationPod().openSheet(QUrl(QStringLiteral("qrc:/Tavirol/features/profile/ChangeUsernameModal.qml")),
                                 {{QStringLiteral("initialName"), QString()}}, QStringLiteral("changeUsername"));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("usernameField")) != nullptr; }));
    h.waitForAnimations();
    h.type(QStringLiteral("abc"), QStringLiteral("usernameField"));
    EXPECT_EQ(h.text(QStringLiteral("usernameError")),
              i18nServicePod().translate(QStringLiteral("profile.changeUsername.minLength"), {QStringLiteral("4")}));
    h.type(QStringLiteral("_taken_name_that_is_too_long"), QStringLiteral("usernameField"));
    EXPECT_EQ(h.text(QStringLiteral("usernameField")).size(), 20) << "a twenty-first character cannot be typed";
    ASSERT_TRUE(h.click(QStringLiteral("changeUsernameButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("usernameError")) == QStringLiteral("This user name is taken."); }));
    EXPECT_TRUE(h.find(QStringLiteral("page_changeUsername"))) << "the sheet stays";
    h.savePng(QStringLiteral("profile_username_sheet_error"));
}

TEST_F(ProfileScreenTest, LogOutAsksWithTheAnonymousTextAndHasNoCancel) {
    signInAnonymously(QStringLiteral("u1"));
    ops->user = CloudUser{.uid = "u1", .isAnonymous = true};
    ScreenHarness h;
    ASSERT_TRUE(openProfile(h)) << h.lastErrors().toStdString();
    auto* scroll = h.find(QStringLiteral("profileScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->setProperty("contentY", scroll->property("contentHeight").toDouble() - scroll->height());
    h.settle();
    ASSERT_TRUE(h.click(QStringLiteral("logOutButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_confirmLogout")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("confirmationDescription")),
              i18nServicePod().translate(QStringLiteral("profile_pages.profile.logoutAnonymousPromptDescription")));
    EXPECT_FALSE(h.find(QStringLiteral("cancelButton")));
    h.savePng(QStringLiteral("settings_confirm_logout"));
    ASSERT_TRUE(h.click(QStringLiteral("confirmButton")));
    EXPECT_TRUE(h.waitFor([&] { return ops->calls == QStringList{"logout", "invalidate", "clear profile", "reset player"}; }));
}

}  // namespace
}  // namespace tavirol::test
