#pragma once
// The sign-in side of the cloud identity service: anonymous users, e-mail accounts,
// linking, custom tokens, the ID token, password-reset mails, deletion and sign-out.
// Failures are CloudError with the identity service's code ("wrong-password",
// "user-not-found", "email-already-in-use", "weak-password", "requires-recent-login",
// "operation-not-allowed", ...).
//
// `userChanged` (of CloudIdentity) is emitted at every change (sign-in, sign-out, a new
// token, a changed profile, a linked provider); `authStateChanged` only when the signed-in
// user's id changes (sign-in and sign-out).
#include "base/di/pod.h"
#include "platform/cloud_common.h"
#include "platform/cloud_identity.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace tavirol {

// The standard provider ids.
namespace provider_ids {
inline const QString kPassword = QStringLiteral("password");
inline const QString kGoogle = QStringLiteral("google.com");
inline const QString kApple = QStringLiteral("apple.com");
}  // namespace provider_ids

// The outcome of a sign-in, a link or an account creation.
struct AuthResult {
    CloudUser user;
    bool isNewUser = false;
    bool operator==(const AuthResult&) const = default;
};

// A failure of a platform facility (not of the identity service), with its code.
class PlatformError : public AppError {
public:
    PlatformError(QString code, const QString& message) : AppError(code + QStringLiteral(": ") + message), code_(std::move(code)) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

class CloudAuth : public CloudIdentity {
    Q_OBJECT
public:
    virtual QCoro::Task<CloudUser> signInAnonymously() = 0;
    virtual QCoro::Task<AuthResult> signInWithEmail(QString email, QString password) = 0;
    // Checks an e-mail credential as a sign-in would (same failures), without changing who
    // is signed in.
    virtual QCoro::Task<void> verifyEmailCredential(QString email, QString password) = 0;
    // A new account, signed in.
    virtual QCoro::Task<AuthResult> createUserWithEmail(QString email, QString password) = 0;
    // Turns the signed-in anonymous user into an e-mail account; the uid stays.
    virtual QCoro::Task<AuthResult> linkWithEmail(QString email, QString password) = 0;
    // Re-authenticates the signed-in user with its e-mail credential.
    virtual QCoro::Task<void> reauthenticateWithEmail(QString email, QString password) = 0;
    // Apple and Google credentials (`idToken`/`accessToken` from the provider's client).
    virtual QCoro::Task<AuthResult> signInWithProvider(QString providerId, QString idToken, QString accessToken) = 0;
    virtual QCoro::Task<AuthResult> linkWithProvider(QString providerId, QString idToken, QString accessToken) = 0;
    // Checks a provider credential as a sign-in would (same failures), without changing who
    // is signed in.
    virtual QCoro::Task<void> verifyProviderCredential(QString providerId, QString idToken, QString accessToken) = 0;
    virtual QCoro::Task<void> reauthenticateWithProvider(QString providerId, QString idToken, QString accessToken) = 0;
    // Replaces whoever is signed in by the token's user.
    virtual QCoro::Task<AuthResult> signInWithCustomToken(QString token) = 0;
    // Nothing given: left as it is.
    virtual QCoro::Task<void> updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl) = 0;
    virtual QCoro::Task<void> reload() = 0;
    // The signed-in user's ID token (a new one when `forceRefresh`); nothing without a user.
    virtual QCoro::Task<std::optional<QString>> idToken(bool forceRefresh) = 0;
    virtual QCoro::Task<void> sendPasswordResetEmail(QString email) = 0;
    // Sets a new password with the code of a password-reset mail. Failures:
    // "invalid-action-code" (unknown or used), "expired-action-code", "weak-password";
    // "operation-not-allowed" where the service offers no such codes.
    virtual QCoro::Task<void> confirmPasswordReset(QString code, QString newPassword);
    // Deletes the signed-in user; nobody is signed in afterwards.
    virtual QCoro::Task<void> deleteCurrentUser() = 0;
    virtual QCoro::Task<void> signOut() = 0;

signals:
    void authStateChanged(std::optional<tavirol::CloudUser> user);
};

extern const Pod<CloudAuth> cloudAuthPod;

// The Google account client of the device.
struct GoogleAccount {
    QString email;
    std::optional<QString> displayName;
    std::optional<QString> photoUrl;
    QString accessToken;
    QString idToken;
};

class GoogleSignInClient {
public:
    virtual ~GoogleSignInClient() = default;
    virtual bool isSignedIn() const = 0;
    // Interactive; nothing when the person cancels.
    virtual QCoro::Task<std::optional<GoogleAccount>> signIn() = 0;
    virtual QCoro::Task<std::optional<GoogleAccount>> signInSilently() = 0;
    virtual QCoro::Task<void> signOut() = 0;
    virtual QCoro::Task<void> disconnect() = 0;
};

// The desktop has no Google account client: nobody is signed in, and a sign-in fails.
class UnavailableGoogleSignIn final : public GoogleSignInClient {
public:
    bool isSignedIn() const override { return false; }
    QCoro::Task<std::optional<GoogleAccount>> signIn() override;
    QCoro::Task<std::optional<GoogleAccount>> signInSilently() override;
    QCoro::Task<void> signOut() override { co_return; }
    QCoro::Task<void> disconnect() override { co_return; }
};

extern const Pod<GoogleSignInClient> googleSignInClientPod;

// The text of the failures of facilities this device does not offer.
inline const QString kNotAvailableOnDevice = QStringLiteral("not available on this device");

}  // namespace tavirol
