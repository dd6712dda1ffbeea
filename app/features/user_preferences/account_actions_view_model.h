#pragma once
// AccountActionsViewModel: the account page (which tiles show, the deletion) and the
// profile tab's log-out button. One loading flag drives the full-screen loading overlay.
//
// Deletion: the identity service deletes the account first (the cloud data, the older
// backend's account, the identity; it stops at the first refusal). Only when it succeeded
// are the user's local terms deleted as already deleted on the server (no sync
// tombstones), the profile-dependent values dropped and the profile cleared; any refusal
// changes nothing on this device, shows its message as an error toast and clears loading.
//
// Log-out: the identity sign-out first; when it reports a failure the profile stays and
// the toast "common.errors.failedToLogout" shows. Otherwise the profile-dependent values
// are dropped, the profile cleared and the recording player reset. The sign-in change then
// takes the application to "welcome".
#include "features/user_preferences/user_preferences_ports.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class AccountActionsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool showLinkTile READ showLinkTile NOTIFY userChanged)
    Q_PROPERTY(bool showPasswordTile READ showPasswordTile NOTIFY userChanged)
    Q_PROPERTY(bool anonymous READ anonymous NOTIFY userChanged)
    Q_PROPERTY(QString logoutPromptDescription READ logoutPromptDescription NOTIFY userChanged)
public:
    explicit AccountActionsViewModel(QObject* parent = nullptr);
    ~AccountActionsViewModel() override;

    bool loading() const { return loading_; }
    // For an anonymous user, or when nobody is known.
    bool showLinkTile() const { return anonymous(); }
    // When one of the user's sign-in methods is "password".
    bool showPasswordTile() const;
    bool anonymous() const;
    QString logoutPromptDescription() const;

    Q_INVOKABLE void openLinkAccount();
    Q_INVOKABLE void openChangePassword();
    // Opens the confirmation sheet; confirming starts the deletion.
    Q_INVOKABLE void askDeleteAccount();
    // Opens the log-out confirmation; confirming starts the log-out.
    Q_INVOKABLE void askLogOut();

    // The two actions themselves; they never throw.
    QCoro::Task<void> deleteAccount();
    QCoro::Task<void> logOut();

signals:
    void loadingChanged();
    void userChanged();

private:
    void setLoading(bool on);
    void selectionClick() const;
    std::optional<CloudUser> user() const;

    bool loading_ = false;
    QMetaObject::Connection identityConnection_;
    DevLogger log_{QStringLiteral("account_actions")};
};

}  // namespace tavirol
