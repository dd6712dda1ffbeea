// The account page's deletion and the log-out, in their order, over fake account operations.
#include "core/navigation/app_navigation.h"
#include "features/user_preferences/account_actions_view_model.h"
#include "platform/toast_presenter.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// All operations write to one list, so a test compares the complete order of steps, and a step too
// many fails it just as a missing one does. The answers are plain members that a test sets before
// it runs the model.
class RecordingAccountOperations final : public AccountOperations {
public:
    QStringList calls;
    // Anonymous unless a test says otherwise; no value stands for nobody signed in.
    std::optional<CloudUser> user = CloudUser{.uid = "u1", .isAnonymous = true};
    // No value means success and a text means refusal. The same holds for `logoutAnswer`.
    std::optional<QString> deleteAnswer;
    std::optional<QString> logoutAnswer;
    bool throwOnDelete = false;

    std::optional<CloudUser> currentUser() const override { return user; }
    QCoro::Task<std::vector<std::int64_t>> userTermIds() override {
        calls << "read term ids";
        // The two ids come back later in "delete terms 4,7", which shows that the list read at the
        // start is the one used after the account is gone.
        co_return std::vector<std::int64_t>{4, 7};
    }
    QCoro::Task<std::optional<QString>> deleteUser() override {
        calls << "delete user";
        // Thrown inside a coroutine, so the exception is kept in the task and raised where the
        // model awaits it. The call is recorded first and therefore still appears in the list.
        if (throwOnDelete) throw std::runtime_error("the identity service is gone");
        std::optional<QString> answer = deleteAnswer;
        co_return answer;
    }
    QCoro::Task<void> deleteTermsDeletedOnServer(std::vector<std::int64_t> ids) override {
        QStringList t;
        for (auto id : ids) t << QString::number(id);
        calls << "delete terms " + t.join(',');
        co_return;
    }
    void invalidateProfileDependentProviders() override { calls << "invalidate"; }
    void clearProfile() override { calls << "clear profile"; }
    QCoro::Task<std::optional<QString>> logout() override {
        calls << "logout";
        std::optional<QString> answer = logoutAnswer;
        co_return answer;
    }
    void resetRecordingPlayer() override { calls << "reset player"; }
};

// Plain texts and translation keys are kept apart, so a test can tell a message shown as it came
// from one that is looked up first.
class AccountToasts final : public ToastPresenter {
public:
    QStringList errors, keys;
    void showErrorToast(const QString& text) override { errors << text; }
    void showInfoToast(const QString&) override {}
    void showSuccessToast(const QString&) override {}
    void showTranslatedErrorToast(const QString& key) override { keys << key; }
};

class AccountActionsViewModelTest : public TempDirTest {
protected:
    // Both pods are overridden before a test builds its model, so the model finds the fakes.
    void SetUp() override {
        TempDirTest::SetUp();
        ops = std::make_shared<RecordingAccountOperations>();
        accountOperationsPod.overrideWith(ops);
        toasts = std::make_shared<AccountToasts>();
        toastPresenterPod.overrideWith(toasts);
    }
    std::shared_ptr<RecordingAccountOperations> ops;
    std::shared_ptr<AccountToasts> toasts;
};

TEST_F(AccountActionsViewModelTest, DeletionDeletesTheAccountFirstThenTheLocalTermsAsDeletedOnTheServer) {
    AccountActionsViewModel model;
    runTask(model.deleteAccount());
    // The ids are read before the account is deleted, and the local terms go only once the
    // deletion has succeeded. The profile is cleared last.
    EXPECT_EQ(ops->calls, (QStringList{"read term ids", "delete user", "delete terms 4,7", "invalidate", "clear profile"}));
    EXPECT_TRUE(model.loading()) << "the page goes when the application moves to welcome";
    EXPECT_TRUE(toasts->errors.isEmpty());
}

TEST_F(AccountActionsViewModelTest, ARefusedDeletionChangesNothingHereAndShowsItsMessage) {
    // A refusal brings its own text, which is shown unchanged. An exception has no text meant for
    // the user, so a general translation key is shown instead.
    const struct {
        const char* name;
        std::optional<QString> answer;
        bool throws;
        QStringList errors, keys;
    } cases[] = {
        {"recent login needed", QStringLiteral("For your security, please sign in again and retry."), false,
         {"For your security, please sign in again and retry."}, {}},
        {"an exception", std::nullopt, true, {}, {"firebase.auth.unknownError"}},
    };
    for (const auto& c : cases) {
        // The fixture is shared by all rounds of the loop, so what the previous case recorded has
        // to go first.
        ops->calls.clear();
        toasts->errors.clear();
        toasts->keys.clear();
        ops->deleteAnswer = c.answer;
        ops->throwOnDelete = c.throws;
        AccountActionsViewModel model;
        runTask(model.deleteAccount());
        // Nothing follows the failed deletion: the local terms and the profile stay as they were.
        EXPECT_EQ(ops->calls, (QStringList{"read term ids", "delete user"})) << c.name;
        EXPECT_EQ(toasts->errors, c.errors) << c.name;
        EXPECT_EQ(toasts->keys, c.keys) << c.name;
        EXPECT_FALSE(model.loading()) << "the page stays usable: " << c.name;
    }
}

TEST_F(AccountActionsViewModelTest, LogOutClearsTheProfileOnlyAfterTheSignOutSucceeded) {
    AccountActionsViewModel ok;
    runTask(ok.logOut());
    EXPECT_EQ(ops->calls, (QStringList{"logout", "invalidate", "clear profile", "reset player"}));
    // Unlike a successful deletion, a successful log-out ends the loading state itself.
    EXPECT_FALSE(ok.loading());
    EXPECT_TRUE(toasts->keys.isEmpty());

    ops->calls.clear();
    // Any answer counts as a failure here. Its key is not the one shown: the toast says
    // "common.errors.failedToLogout".
    ops->logoutAnswer = QStringLiteral("common.errors.unknown");
    AccountActionsViewModel failing;
    runTask(failing.logOut());
    EXPECT_EQ(ops->calls, QStringList{"logout"}) << "the profile stays";
    EXPECT_EQ(toasts->keys, QStringList{"common.errors.failedToLogout"});
    EXPECT_FALSE(failing.loading());
}

TEST_F(AccountActionsViewModelTest, TilesAndTheLogOutTextFollowTheAccountKind) {
    // Having no user is treated like an anonymous one: linking is offered and the log-out text is
    // the anonymous one. The password tile depends on the "password" provider, so an account known
    // through Google alone gets neither tile.
    const struct {
        const char* name;
        std::optional<CloudUser> user;
        bool link, password;
        const char* description;
    } cases[] = {
        {"anonymous", CloudUser{.uid = "a", .isAnonymous = true}, true, false, "profile_pages.profile.logoutAnonymousPromptDescription"},
        {"nobody", std::nullopt, true, false, "profile_pages.profile.logoutAnonymousPromptDescription"},
        {"e-mail", CloudUser{.uid = "e", .email = "e@example.com", .providerIds = {"password"}}, false, true,
         "profile_pages.profile.logoutPromptDescription"},
        {"Google", CloudUser{.uid = "g", .providerIds = {"google.com"}}, false, false, "profile_pages.profile.logoutPromptDescription"},
    };
    for (const auto& c : cases) {
        // Set before the model is built, so each case starts with its own user.
        ops->user = c.user;
        AccountActionsViewModel model;
        EXPECT_EQ(model.showLinkTile(), c.link) << c.name;
        EXPECT_EQ(model.showPasswordTile(), c.password) << c.name;
        EXPECT_EQ(model.logoutPromptDescription(), QString::fromLatin1(c.description)) << c.name;
    }
}

}  // namespace
}  // namespace tavirol::test
