#pragma once
// The view models of the account screens. Each lives as long as its route, runs its
// identity calls as request states (a loading flag that drives the full-screen loading
// overlay, a success and an error action), checks its form when the button is pressed
// and shows failures as toasts:
// - SignInViewModel: the sign-in intro (Apple, Google, the e-mail route) and the e-mail
//   log-in. A provider sign-in replaces the device's anonymous user only once the provider
//   has accepted the credential.
// - SignUpViewModel: the sign-up intro and the e-mail sign-up, inside onboarding; a
//   successful sign-up sends the onboarding answers to the backend profile in the
//   background and moves onboarding on.
// - LinkAccountViewModel: linking an identity to the anonymous account; the uid stays.
// - ResetPasswordViewModel: the password-reset mail, and the way to the new password.
// - NewPasswordViewModel: the new password, set with the mail's code.
#include "features/auth/account_field_rules.h"
#include "features/auth/auth_failure_message.h"
#include "features/auth/onboarding_flow.h"
#include "services/firebase/auth_service.h"
#include "shared/helpers/use_request_state.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <variant>

namespace tavirol {

// What the account screens share: the loading flag, the field messages (translated) and
// the toasts.
class AuthScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the account screens' view models")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(bool compact READ compact CONSTANT)
public:
    // The field messages follow the interface language.
    explicit AuthScreenModel(QObject* parent = nullptr);

    bool loading() const { return loadingCount_ > 0; }
    QString emailError() const { return describe(emailError_); }
    QString passwordError() const { return describe(passwordError_); }
    bool compact() const;

    // The form check: sets the field messages; true when the form is valid.
    Q_INVOKABLE bool validate(const QString& email, const QString& password, bool passwordRules);

signals:
    void loadingChanged();
    void fieldErrorsChanged();

protected:
    using Request = UseRequestState<AuthResult, std::monostate>;
    // A request state whose loading flag counts towards `loading`. Its callbacks run only
    // while this model lives; a running fetch keeps the state alive.
    std::shared_ptr<Request> makeRequest(Request::Request request, std::function<void(const AuthResult&)> onSuccess,
                                         std::function<void(const QString&)> onError);
    // Starts a fetch that runs on by itself.
    static void fetch(std::shared_ptr<Request> request);
    static QString translate(const QString& key);
    static void showErrorKey(const std::optional<QString>& key);
    static void showSuccessKey(const QString& key);

private:
    static QString describe(const std::optional<FieldMessage>& message);
    int loadingCount_ = 0;
    std::optional<FieldMessage> emailError_;
    std::optional<FieldMessage> passwordError_;
};

class SignInViewModel : public tavirol::AuthScreenModel {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SignInViewModel(QObject* parent = nullptr);
    ~SignInViewModel() override;

    Q_INVOKABLE void signInWithApple();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void openEmailLogIn();
    Q_INVOKABLE void openResetPassword();
    // Checks the e-mail (the password has no rules here), then signs in.
    Q_INVOKABLE void logIn(const QString& email, const QString& password);

private:
    std::shared_ptr<Request> apple_;
    std::shared_ptr<Request> google_;
    std::shared_ptr<Request> email_;
    FirebaseAuthRequestParams params_;
};

class SignUpViewModel : public tavirol::AuthScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialName READ initialName CONSTANT)
public:
    explicit SignUpViewModel(QObject* parent = nullptr);
    ~SignUpViewModel() override;

    QString initialName() const { return initialName_; }
    // The answers the provider sign-ups send (read when the model was made).
    const OnboardingAnswers& capturedAnswers() const { return captured_; }

    Q_INVOKABLE void signUpWithApple();
    Q_INVOKABLE void signUpWithGoogle();
    Q_INVOKABLE void openEmailSignUp();
    // Every change of the name field.
    Q_INVOKABLE void nameEdited(const QString& name);
    Q_INVOKABLE void signUpWithEmail(const QString& name, const QString& email, const QString& password);

private:
    OnboardingAnswers captured_;
    QString initialName_;
    std::shared_ptr<Request> apple_;
    std::shared_ptr<Request> google_;
    std::shared_ptr<Request> email_;
    FirebaseAuthRequestParams params_;
    std::optional<QString> name_;
};

class LinkAccountViewModel : public tavirol::AuthScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialName READ initialName CONSTANT)
public:
    explicit LinkAccountViewModel(QObject* parent = nullptr);
    ~LinkAccountViewModel() override;

    QString initialName() const { return initialName_; }

    Q_INVOKABLE void linkWithApple();
    Q_INVOKABLE void linkWithGoogle();
    Q_INVOKABLE void openEmailLink();
    Q_INVOKABLE void linkWithEmail(const QString& name, const QString& email, const QString& password);

private:
    void linked();

    QString initialName_;
    std::shared_ptr<Request> apple_;
    std::shared_ptr<Request> google_;
    std::shared_ptr<Request> email_;
    FirebaseAuthRequestParams params_;
    std::optional<QString> name_;
};

class ResetPasswordViewModel : public tavirol::AuthScreenModel {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ResetPasswordViewModel(QObject* parent = nullptr) : AuthScreenModel(parent) {}

    // No loading overlay: a second press while a request runs sends again.
    Q_INVOKABLE void sendReset(const QString& email);
    QCoro::Task<void> reset(QString email);
    // The new-password screen, for the code of the mail.
    Q_INVOKABLE void openNewPassword();
};

class NewPasswordViewModel : public tavirol::AuthScreenModel {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit NewPasswordViewModel(QObject* parent = nullptr) : AuthScreenModel(parent) {}

    // Sends the code and the password (the two typed passwords must be the same); a wrong
    // or used code, like any refusal, is an error toast and the screen stays. Success goes
    // back past the reset screen.
    Q_INVOKABLE void save(const QString& code, const QString& password, const QString& repeated);
    QCoro::Task<void> setPassword(QString code, QString password, QString repeated);
};

}  // namespace tavirol
