/*
 * Runs the two account actions behind confirmation sheets. An ask method starts a free coroutine
 * that opens a sheet, waits for its answer and, if confirmed, calls the matching action on the
 * model. Both actions share one loading flag, which also keeps either from starting while the
 * other runs. The coroutines can outlive the model, so they hold it through a QPointer and test
 * that before touching it after a wait. What the page shows about the user is read anew at each
 * access, and the identity's change signal tells bindings when to do so.
 */
#include "features/user_preferences/account_actions_view_model.h"

#include "core/navigation/app_navigation.h"
#include "platform/toast_presenter.h"
#include "services/firebase/auth_service.h"
#include "shared/components/confirmation_modal.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"

#include <QPointer>

namespace tavirol {

namespace {

// Nothing awaits this task, so exceptions are caught and logged here; no caller would see them.
QCoro::Task<void> runAccountDeletionSheet(QPointer<AccountActionsViewModel> model) {
    try {
        ConfirmationModal::Options options;
        options.prompt = QStringLiteral("dataManagement.deleteAccount.prompt");
        options.cancelLabel = QStringLiteral("dataManagement.deleteAccount.cancel");
        // Here the cancel button is the filled one.
        PageScreen sheet = ConfirmationModal::screen(QStringLiteral("dataManagement.deleteAccount.submit"), options, true);
        auto opening = appNavigationPod().openDynamicHeightModal(std::move(sheet), ModalRouteName::confirmAccountDeletion);
        const QVariant confirmed = co_await std::move(opening);
        // An invalid QVariant converts to false, so a sheet closed without a result counts as a
        // refusal. The model is tested as well, because it may have been destroyed while the sheet
        // was open.
        if (!confirmed.toBool() || !model) co_return;
        auto deleting = model->deleteAccount();
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("account_actions")).error(QStringLiteral("Account deletion sheet failed"), LogError(e));
    }
}

// The description is taken by value: the coroutine's frame then owns it, whereas a reference could
// dangle once the caller has returned.
QCoro::Task<void> runLogoutSheet(QPointer<AccountActionsViewModel> model, QString description) {
    try {
        ConfirmationModal::Options options;
        options.prompt = QStringLiteral("profile_pages.profile.logoutPrompt");
        options.promptDescription = description;
        // No cancel button: the sheet closes by dragging it away or tapping outside it.
        PageScreen sheet = ConfirmationModal::screen(QStringLiteral("profile_pages.profile.logoutConfirmAction"), options);
        auto opening = appNavigationPod().openDynamicHeightModal(std::move(sheet), ModalRouteName::confirmLogout);
        const QVariant confirmed = co_await std::move(opening);
        if (!confirmed.toBool() || !model) co_return;
        auto leaving = model->logOut();
        co_await std::move(leaving);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("account_actions")).error(QStringLiteral("Log-out sheet failed"), LogError(e));
    }
}

}  // namespace

AccountActionsViewModel::AccountActionsViewModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Following the signed-in user"), [this] {
        // With no identity bound nothing is connected, and userChanged is then not emitted from
        // here. Passing `this` as the context makes Qt drop the connection when the model is
        // destroyed.
        if (cloudIdentityPod.isBound()) {
            identityConnection_ = connect(&cloudIdentityPod(), &CloudIdentity::userChanged, this,
                                          [this](const std::optional<CloudUser>&) { emit userChanged(); });
        }
    });
}

AccountActionsViewModel::~AccountActionsViewModel() = default;

std::optional<CloudUser> AccountActionsViewModel::user() const {
    // A failed read falls back to no user, which the methods below treat as anonymous and without
    // a password.
    return guarded(log_, QStringLiteral("Reading the signed-in user"), [] { return accountOperationsPod().currentUser(); },
                   std::optional<CloudUser>());
}

bool AccountActionsViewModel::anonymous() const {
    const auto u = user();
    return !u || u->isAnonymous;
}

bool AccountActionsViewModel::showPasswordTile() const {
    const auto u = user();
    return u && u->providerIds.contains(QStringLiteral("password"));
}

QString AccountActionsViewModel::logoutPromptDescription() const {
    return anonymous() ? QStringLiteral("profile_pages.profile.logoutAnonymousPromptDescription")
                       : QStringLiteral("profile_pages.profile.logoutPromptDescription");
}

void AccountActionsViewModel::setLoading(bool on) {
    // Repeated values stop here, so loadingChanged marks real transitions only.
    if (loading_ == on) return;
    loading_ = on;
    emit loadingChanged();
}

void AccountActionsViewModel::selectionClick() const {
    guarded(log_, QStringLiteral("The selection haptic"), [] {
        // The returned value is dropped on purpose: the haptic is not waited for, and the
        // navigation that follows does not depend on it.
        [[maybe_unused]] auto click = appHapticsPod().selectionClick();
    });
}

void AccountActionsViewModel::openLinkAccount() {
    selectionClick();
    guarded(log_, QStringLiteral("Opening the account linking"), [] { appNavigationPod().pushNamed(QStringLiteral("linkAccount")); });
}

void AccountActionsViewModel::openChangePassword() {
    selectionClick();
    guarded(log_, QStringLiteral("Opening the password change"), [] { appNavigationPod().pushNamed(QStringLiteral("resetPassword")); });
}

void AccountActionsViewModel::askDeleteAccount() {
    selectionClick();
    // The task runs on after this handle is dropped, so the method returns while the sheet is
    // still open.
    [[maybe_unused]] auto running = runAccountDeletionSheet(QPointer<AccountActionsViewModel>(this));
}

void AccountActionsViewModel::askLogOut() {
    selectionClick();
    // The description is chosen at the tap; a user change while the sheet is open does not alter
    // its text.
    [[maybe_unused]] auto running = runLogoutSheet(QPointer<AccountActionsViewModel>(this), logoutPromptDescription());
}

QCoro::Task<void> AccountActionsViewModel::deleteAccount() {
    if (loading_) co_return;
    QPointer<AccountActionsViewModel> self(this);
    setLoading(true);
    // None means success, a non-empty text is a message to show as it is, and an empty text stands
    // for an exception and gets the generic translated message.
    std::optional<QString> refusal;
    try {
        auto& operations = accountOperationsPod();
        // The ids are read while the user is still signed in.
        auto reading = operations.userTermIds();
        std::vector<std::int64_t> ids = co_await std::move(reading);
        auto deleting = operations.deleteUser();
        refusal = co_await std::move(deleting);
        if (!refusal) {
            // Has its own try so that a failure here cannot reach the outer catch, which would
            // report an already completed deletion as failed and skip the profile clearing.
            try {
                auto removing = operations.deleteTermsDeletedOnServer(std::move(ids));
                co_await std::move(removing);
            } catch (const std::exception& e) {
                // The account is gone already: the local rows go with the profile below.
                DevLogger(QStringLiteral("account_actions")).error(QStringLiteral("Deleting the local terms failed"), LogError(e));
            }
            operations.invalidateProfileDependentProviders();
            operations.clearProfile();
            // Loading stays on: the page goes when the application moves to "welcome".
            co_return;
        }
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("account_actions")).error(QStringLiteral("Account deletion failed"), LogError(e));
        refusal = QString();
    }
    // From here on a refusal is always set, since success has returned above. The logger is a
    // fresh one because log_ belongs to the model, which may be gone after the waits.
    guarded(DevLogger(QStringLiteral("account_actions")), QStringLiteral("Showing the deletion failure"), [&] {
        if (refusal->isEmpty()) {
            toastPresenterPod().showTranslatedErrorToast(QStringLiteral("firebase.auth.unknownError"));
        } else {
            toastPresenterPod().showErrorToast(*refusal);
        }
    });
    if (self) self->setLoading(false);
}

// Unlike the deletion, loading is cleared after success too. The profile is touched only when
// logout() reports no failure, so a failed sign-out leaves the local data in place.
QCoro::Task<void> AccountActionsViewModel::logOut() {
    if (loading_) co_return;
    QPointer<AccountActionsViewModel> self(this);
    setLoading(true);
    try {
        auto& operations = accountOperationsPod();
        auto leaving = operations.logout();
        const std::optional<QString> failure = co_await std::move(leaving);
        if (failure) {
            DevLogger::root().error(QStringLiteral("Log-out failed: ") + *failure);
            toastPresenterPod().showTranslatedErrorToast(QStringLiteral("common.errors.failedToLogout"));
        } else {
            operations.invalidateProfileDependentProviders();
            operations.clearProfile();
            operations.resetRecordingPlayer();
        }
    } catch (const std::exception& e) {
        DevLogger::root().error(QStringLiteral("Log-out failed"), LogError(e));
        // The toast is guarded because it runs inside the catch block: an exception from it would
        // otherwise leave the coroutine and skip the clearing of loading below.
        guarded(DevLogger::root(), QStringLiteral("Showing the log-out failure"),
                [] { toastPresenterPod().showTranslatedErrorToast(QStringLiteral("common.errors.failedToLogout")); });
    }
    if (self) self->setLoading(false);
}

}  // namespace tavirol
