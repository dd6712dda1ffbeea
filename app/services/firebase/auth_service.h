#pragma once
// AuthService: the account layer over the cloud identity service.
//
// - Account operations: anonymous, e-mail, Apple, Google and custom-token sign-in, linking
//   an anonymous user to an account, re-authentication, password-reset mails, deletion of
//   the anonymous user or of an account, log-out. Screens get translation keys back.
// - The login to the older backend that follows every change of user (the deferred
//   bootstrap), with its retry ladder, and `ensureBackendUserSynced` for callers that need
//   a logged-in backend user now.
// - The reaction to every change of the signed-in user: consent, social-network and
//   analytics user, pending attribution, the term store, the bootstrap, the router. The
//   reactions run one at a time, in the order of the changes.
// - It feeds currentUserPod() at every change, before anything else hears of it.
//
// Nothing here logs an address, a password or a token.
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "platform/cloud_auth.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <expected>
#include <memory>
#include <optional>

namespace tavirol {

// A failure whose text is the translation key (or the fixed text) a screen shows.
class AuthKeyError : public AppError {
public:
    explicit AuthKeyError(const QString& key) : AppError(key, key) {}
};

struct FirebaseAuthRequestParams {
    QString email;
    QString password;
};

struct AuthBootstrapState {
    std::optional<QString> lastAttemptedUserId;
    std::optional<Instant> lastSuccessAt;
    std::optional<Instant> lastFailureAt;
    bool isRunning = false;
    bool needsRetry = false;
    std::int64_t retryAttempt = 0;

    bool isSyncedFor(const QString& uid) const {
        return lastAttemptedUserId == uid && lastSuccessAt && !needsRetry && !isRunning;
    }
    bool hasFailedFor(const QString& uid) const { return lastAttemptedUserId == uid && needsRetry && !isRunning; }
    bool operator==(const AuthBootstrapState&) const = default;
};

class AuthBootstrapController {
public:
    const AuthBootstrapState& state() const { return state_; }
    bool shouldStart(const QString& uid) const;
    void begin(const QString& uid);
    void succeed(Instant now);
    void fail(Instant now);
    void reset() { state_ = AuthBootstrapState{}; }
    // Ends a running bootstrap whose result no longer counts (its user signed out of it).
    void abandon() { state_.isRunning = false; }
    // 5 s for retryAttempt <= 1, 15 s for 2, 60 s from 3 on.
    std::chrono::seconds nextRetryDelay() const;

private:
    AuthBootstrapState state_;
};

// The rule that decides whether an unfinished onboarding is restored after a user change.
bool shouldRestoreOnboardingOnUserChange(const QString& routeName, bool isSignedIn, const std::optional<QString>& step);

// The key of a refusal by a sign-in method this device does not offer.
inline const QString kNotAvailableOnDeviceKey = QStringLiteral("auth_pages.toast.notAvailableOnDevice");

// The key (or fixed text) of a Google sign-in failure.
QString googleSignInErrorMessage(const std::exception_ptr& error);
// The key (or fixed text) of an Apple sign-in failure.
QString appleSignInErrorMessage(const std::exception_ptr& error);

// The timings of the account layer; tests shrink them.
struct AuthTimings {
    // One "second" of the retry ladder.
    std::chrono::milliseconds retryUnit{1000};
    std::chrono::milliseconds ensureSyncWait{20 * 1000};
    std::chrono::milliseconds firstSignedInUserWait{30 * 1000};
};

// Tells the callers waiting on a shared operation that it ended.
class AuthCompletion : public QObject {
    Q_OBJECT
signals:
    void done(int unused);
};

class AuthService : public QObject {
    Q_OBJECT
public:
    AuthService();
    ~AuthService() override;

    void setTimings(AuthTimings timings) { timings_ = timings; }

    // --- who is signed in -------------------------------------------------------------
    std::optional<CloudUser> user() const;
    std::optional<QString> uid() const;
    bool isAuthorizedUser() const;
    std::optional<Instant> userCreationDate() const;

    // --- account operations -------------------------------------------------------------
    // Nothing when the identity service refuses; two overlapping calls make one user.
    QCoro::Task<std::optional<CloudUser>> signInAnonymously();
    // Throws AuthKeyError. The credential is checked before a signed-in anonymous user is
    // deleted: a refused sign-in leaves that user, its document and profile as they were.
    QCoro::Task<AuthResult> signInWithEmail(FirebaseAuthRequestParams params);
    QCoro::Task<AuthResult> createAccountWithEmail(FirebaseAuthRequestParams params, std::optional<QString> displayName);
    QCoro::Task<AuthResult> signInWithApple();
    QCoro::Task<AuthResult> signInWithGoogle(bool isSignIn = true);
    // Signs in with an existing Apple or Google account in place of the device's anonymous
    // user. The provider's credential is obtained and checked first (Google: the account
    // must exist); only then are the anonymous user, its document and its profile deleted,
    // so a cancelled or refused sign-in leaves them as they were. Throws AuthKeyError with
    // the texts of appleSignInErrorMessage / googleSignInErrorMessage.
    QCoro::Task<AuthResult> signInWithProviderReplacingAnonymous(QString providerId);
    // The message text on failure.
    QCoro::Task<std::expected<AuthResult, QString>> signInWithCustomToken(QString token);
    void setEmailCredential(std::optional<std::pair<QString, QString>> credential);
    bool holdsEmailCredential() const { return credential_.has_value(); }
    // Never fails.
    QCoro::Task<void> deleteCurrentAnonymousUser();
    QCoro::Task<std::optional<QString>> reauthenticate();
    QCoro::Task<std::optional<QString>> resetPassword(QString email);
    // Sets a new password with the code of a reset mail: nothing on success, else the key of
    // the failure ("auth_pages.setNewPassword.toasts.invalidCode" for a wrong, used or
    // expired code, "firebase.auth.passwordTooWeak", "firebase.unknownError").
    QCoro::Task<std::optional<QString>> confirmPasswordReset(QString code, QString newPassword);
    // Nothing on success, else an already translated message.
    QCoro::Task<std::optional<QString>> deleteUser();
    QCoro::Task<std::optional<QString>> logout();

    // --- the backend login ----------------------------------------------------------------
    QCoro::Task<bool> syncBackendUser(CloudUser user, bool forceRefreshToken = false);
    QCoro::Task<bool> ensureBackendUserSynced(bool forceRefreshToken = false);
    bool isBackendSyncedForCurrentUser() const;
    const AuthBootstrapState& backendBootstrapState() const { return bootstrap_.state(); }
    void retryDeferredBootstrapIfNeeded();
    bool hasPendingRetry() const { return retryTimer_.isActive(); }

    // --- the reaction to user changes ----------------------------------------------------
    // Follows the identity service's user stream for the life of the process.
    void startListeningUserMessages();
    // Completes once the first reported user has been handled.
    QCoro::Task<void> initialLocalStateReady();
    bool isInitialLocalStateReady() const { return initialReady_; }
    // One reaction (the listener runs them one at a time).
    QCoro::Task<void> handleAppUserChange(std::optional<CloudUser> user);
    // Gives the signed-in user, or the first one to sign in within the wait; else nothing.
    QCoro::Task<std::optional<CloudUser>> firstSignedInUser();

signals:
    void backendBootstrapStateChanged(const tavirol::AuthBootstrapState& state);
    void retryScheduled(std::chrono::milliseconds delay);
    void initialLocalStateReadyChanged(bool ready);
    // The user id changed (sign-in, sign-out, another user): what currentUserIdProvider follows.
    void currentUserIdChanged(const std::optional<QString>& uid);

private:
    QCoro::Task<std::optional<CloudUser>> runAnonymousSignIn();
    // The social-events and analytics user ids, one after the other.
    QCoro::Task<void> syncUserIdentifiers(std::optional<CloudUser> user);
    QCoro::Task<void> syncFacebookUserId(std::optional<CloudUser> user);
    QCoro::Task<void> syncAnalyticsUser(std::optional<CloudUser> user);
    QCoro::Task<void> deleteAnonymousUser(CloudUser user);
    QCoro::Task<std::optional<QString>> deleteUserFromAuthService();
    void startSavingPushToken();
    QCoro::Task<void> saveFcmToken();

    bool usernamesFromSupabase() const;
    void publish();
    QCoro::Task<void> scheduleDeferredBootstrap(CloudUser user);
    void scheduleBootstrapRetry();
    void stopBootstrap();

    void feedCurrentUser(const std::optional<CloudUser>& user);
    void enqueueUserChange(std::optional<CloudUser> user);
    QCoro::Task<void> drainUserChanges();
    void completeInitialLocalStateReady();

    DevLogger log_{QStringLiteral("auth_service")};
    AuthTimings timings_;

    // The anonymous sign-in in flight.
    struct PendingAnonymous;
    std::shared_ptr<PendingAnonymous> pendingAnonymous_;
    std::optional<std::pair<QString, QString>> credential_;

    AuthBootstrapController bootstrap_;
    QTimer retryTimer_;
    std::optional<QString> lastBackendLoginUid_;
    // Counts the resets: a bootstrap that ends after one drops its result.
    std::uint64_t bootstrapGeneration_ = 0;
    bool listening_ = false;

    std::deque<std::optional<CloudUser>> pendingChanges_;
    bool draining_ = false;
    bool initialReady_ = false;
    bool appOpenCounted_ = false;
    std::optional<QString> fedUid_;
};

extern const Pod<AuthService> authServicePod;

}  // namespace tavirol
