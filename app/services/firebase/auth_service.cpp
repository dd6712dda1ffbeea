/*
 * Signs users in and out through the cloud identity service and brings the rest of the app in step
 * with who is signed in. Sign-in methods call cloudAuthPod(), translate failures and pass the user
 * id to analytics and Facebook. Identity changes go to currentUserPod() at once and into a queue,
 * which drainUserChanges() empties one change at a time through handleAppUserChange(): consent,
 * stored terms, backend login, navigation. The backend login is guarded by bootstrap_, retried by
 * retryTimer_, and tied to bootstrapGeneration_ so that a result arriving after a sign-out is
 * dropped.
 */
#include "services/firebase/auth_service.h"

#include "api/api_service.h"
#include "api/auth/auth_api.h"
#include "api/client_environment.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "services/branch_io/branch_io_service.h"
#include "services/dotenv/dotenv_service.h"
#include "services/facebook_sdk/facebook_sdk_service.h"
#include "services/firebase/account_ports.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/cloud_functions_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/db_service.h"
#include "services/firebase/firebase_service.h"
#include "services/firebase/messaging_service.h"
#include "services/firebase/remote_config.h"
#include "services/tracking_consent/tracking_consent_coordinator.h"

#include <QCoroSignal>
#include <QTimer>
#include <algorithm>
#include <array>

namespace tavirol {

// These three are created without a factory, so an implementation must be bound before they are
// used. Code that may run earlier asks isBound() first, as retryDeferredBootstrapIfNeeded() does.
const Pod<UserTermStore> userTermStorePod;
const Pod<ReviewRequester> reviewRequesterPod;
const Pod<UserChangeNavigator> userChangeNavigatorPod;
const Pod<AuthService> authServicePod([] { return std::make_shared<AuthService>(); });

// --- the bootstrap controller --------------------------------------------------------------

bool AuthBootstrapController::shouldStart(const QString& uid) const {
    // One run at a time, whoever it is for. After a failure any uid may start again; after a
    // success just a different one may. Once a run for "a" has succeeded, "a" is refused and "b"
    // is accepted.
    if (state_.isRunning) return false;
    if (state_.needsRetry) return true;
    return state_.lastAttemptedUserId != uid;
}

// Call it only after shouldStart() has agreed. The uid is recorded at the start, not at the end,
// so ensureBackendUserSynced() can tell whose run it would be waiting for. While isRunning is set,
// shouldStart() refuses everybody.
void AuthBootstrapController::begin(const QString& uid) {
    state_.isRunning = true;
    state_.lastAttemptedUserId = uid;
}

// Clearing retryAttempt puts a later failure back at the start of the delay ladder.
void AuthBootstrapController::succeed(Instant now) {
    state_.isRunning = false;
    state_.needsRetry = false;
    state_.retryAttempt = 0;
    state_.lastSuccessAt = now;
}

// needsRetry is what lets the same uid through shouldStart() again, and retryAttempt counts the
// failures since the last success.
void AuthBootstrapController::fail(Instant now) {
    state_.isRunning = false;
    state_.needsRetry = true;
    state_.retryAttempt += 1;
    state_.lastFailureAt = now;
}

// The delay follows the number of failures in a row: the first gives 5 s, the second 15 s, the
// third and later ones 60 s. The clamp also covers a call before any failure, where 0 - 1 = -1
// becomes index 0, so 5 s.
std::chrono::seconds AuthBootstrapController::nextRetryDelay() const {
    static constexpr std::array<int, 3> kLadder{5, 15, 60};
    const std::int64_t index = std::clamp<std::int64_t>(state_.retryAttempt - 1, 0, kLadder.size() - 1);
    return std::chrono::seconds(kLadder[static_cast<std::size_t>(index)]);
}

// --- pure rules ------------------------------------------------------------------------------

bool shouldRestoreOnboardingOnUserChange(const QString& routeName, bool isSignedIn, const std::optional<QString>& step) {
    // Onboarding is restored for a signed-in user with a stored step, unless the route shown is an
    // onboarding route already or one of the kept screens, which a redirect would interrupt. With
    // a step present, "home" gives true, "onboardingGoal" and "signUp" give false, and an empty
    // route name gives true.
    if (!isSignedIn || !step) return false;
    if (routeName.startsWith(QLatin1String("onboarding"))) return false;
    static const QStringList kKeep{QStringLiteral("signUp"), QStringLiteral("signUpIntroScreen"),
                                   QStringLiteral("flashcardsLearning"), QStringLiteral("flashcardsLearningResult")};
    return !kKeep.contains(routeName);
}

// Rethrowing is the way to find the type behind an exception_ptr. A null pointer throws nothing
// and ends at the unknown key, as does an exception of some other type.
QString googleSignInErrorMessage(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AuthKeyError& e) {
        // Just these two keys pass through unchanged; signInWithGoogle() raises both itself.
        if (e.key() == QLatin1String("cancelled") || e.key() == QLatin1String("no-user-exists")) return e.key();
        return AppError::kUnknownKey;
    } catch (const CloudError& e) {
        if (e.code() == QLatin1String("email-already-in-use") || e.code() == QLatin1String("credential-already-in-use"))
            return QStringLiteral("firebase.auth.emailAlreadyInUse");
        if (e.code() == QLatin1String("operation-not-allowed")) return kNotAvailableOnDeviceKey;
        return AppError::kUnknownKey;
    } catch (const PlatformError& e) {
        // Both platform codes are treated as the user backing out, so they share the key of a
        // closed account picker.
        if (e.code() == QLatin1String("sign_in_canceled") || e.code() == QLatin1String("failed_to_recover_auth"))
            return QStringLiteral("cancelled");
        if (e.code() == QLatin1String("not-available")) return kNotAvailableOnDeviceKey;
        return AppError::kUnknownKey;
    } catch (...) {
    }
    return AppError::kUnknownKey;
}

// More lenient than the Google version: the key of an AuthKeyError passes as it is, and unlisted
// cloud or platform codes read as "cancelled" instead of unknown. A cloud code such as
// "internal-error" gives "cancelled" here and the unknown key there.
QString appleSignInErrorMessage(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AuthKeyError& e) {
        return e.key();
    } catch (const CloudError& e) {
        if (e.code() == QLatin1String("email-already-in-use") || e.code() == QLatin1String("credential-already-in-use"))
            return QStringLiteral("firebase.auth.emailAlreadyInUse");
        if (e.code() == QLatin1String("operation-not-allowed")) return kNotAvailableOnDeviceKey;
        return QStringLiteral("cancelled");
    } catch (const PlatformError& e) {
        if (e.code() == QLatin1String("not-available")) return kNotAvailableOnDeviceKey;
        return QStringLiteral("cancelled");
    } catch (...) {
    }
    return AppError::kUnknownKey;
}

namespace {

const QString kUnknownError = QStringLiteral("firebase.unknownError");

// An empty result means that the code has no message of its own; signInWithEmail() then logs the
// code and throws the general key.
QString emailSignInKey(const QString& code) {
    if (code == QLatin1String("user-not-found") || code == QLatin1String("invalid-credential"))
        return QStringLiteral("firebase.auth.userNotFound");
    if (code == QLatin1String("wrong-password")) return QStringLiteral("firebase.auth.wrongPassword");
    if (code == QLatin1String("too-many-requests")) return QStringLiteral("firebase.auth.too-many-requests");
    return {};
}

// The same code can mean something else here than at sign-in: "invalid-credential" becomes
// passwordTooWeak, while emailSignInKey() turns it into userNotFound.
QString signUpKey(const QString& code) {
    if (code == QLatin1String("weak-password") || code == QLatin1String("invalid-credential"))
        return QStringLiteral("firebase.auth.passwordTooWeak");
    if (code == QLatin1String("email-already-in-use")) return QStringLiteral("firebase.auth.emailAlreadyInUse");
    return {};
}

// A user as the log shows it: the id and kind, never the address.
QString describe(const std::optional<CloudUser>& user) {
    if (!user) return QStringLiteral("null");
    return QStringLiteral("User(uid: ") + user->uid + QStringLiteral(", isAnonymous: ") +
           (user->isAnonymous ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

QString translate(const QString& key) { return uiTranslatorPod().translate(key); }

// Where a signed-in user's ID token comes from: the identity service, while that user is
// still the one signed in.
class CloudIdTokenSource final : public IdTokenSource {
public:
    explicit CloudIdTokenSource(QString uid) : uid_(std::move(uid)) {}
    QCoro::Task<std::optional<QString>> idToken(bool forceRefresh) override {
        auto auth = cloudAuthPod.get();
        const auto user = auth->currentUser();
        // The source can be held longer than its user stays signed in. Comparing the uid at each
        // request keeps a source made for user "a" from handing out the token of user "b" after a
        // switch.
        if (!user || user->uid != uid_) co_return std::nullopt;
        co_return co_await auth->idToken(forceRefresh);
    }

private:
    QString uid_;
};

}  // namespace

// The outcome of one anonymous sign-in, shared by the calls that overlap with it. Either error or
// result is meaningful, and only once finished is true. It is held by shared_ptr, so callers still
// waiting keep it alive after pendingAnonymous_ has been reset.
struct AuthService::PendingAnonymous {
    AuthCompletion completion;
    bool finished = false;
    std::optional<CloudUser> result;
    std::exception_ptr error;
};

AuthService::AuthService() {
    // One failure arms one retry; the next is armed by scheduleBootstrapRetry() if that run fails
    // too.
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { retryDeferredBootstrapIfNeeded(); });
    // Who is signed in is fed to currentUserPod() at every change, before the reactions.
    if (cloudAuthPod.isBound()) {
        auto auth = cloudAuthPod.get();
        connect(auth.get(), &CloudIdentity::userChanged, this, [this](const std::optional<CloudUser>& u) { feedCurrentUser(u); });
        // The signal reports changes, so the user who is signed in already has to be read once by
        // hand.
        feedCurrentUser(auth->currentUser());
    }
}

AuthService::~AuthService() = default;

// --- who is signed in -----------------------------------------------------------------------

std::optional<CloudUser> AuthService::user() const { return cloudAuthPod().currentUser(); }

std::optional<QString> AuthService::uid() const {
    const auto u = user();
    if (!u) return std::nullopt;
    return u->uid;
}

// An anonymous user counts as signed in for user() and uid(), but not as authorized.
bool AuthService::isAuthorizedUser() const {
    const auto u = user();
    return u && !u->isAnonymous;
}

std::optional<Instant> AuthService::userCreationDate() const {
    const auto u = user();
    if (!u) return std::nullopt;
    return u->creationTime;
}

// The same change can arrive twice, from the connection made in the constructor and from
// enqueueUserChange(), so a repeat has to be harmless. The user record is written again each time,
// while currentUserIdChanged goes out only when the uid differs from the last one fed.
void AuthService::feedCurrentUser(const std::optional<CloudUser>& u) {
    auto& current = currentUserPod();
    if (!u) {
        current.signOut();
    } else {
        std::shared_ptr<IdTokenSource> tokens;
        // For an unchanged uid the existing token source is kept, so a refreshed photo or a change
        // from anonymous to registered doesn't replace the object that supplies the tokens.
        if (const auto existing = current.user(); existing && existing->uid == u->uid) tokens = existing->idTokens;
        if (!tokens) tokens = std::make_shared<CloudIdTokenSource>(u->uid);
        current.signIn(SignedInUser{.uid = u->uid,
                                    .isAnonymous = u->isAnonymous,
                                    .createdAt = u->creationTime,
                                    .photoUrl = u->photoUrl,
                                    .idTokens = std::move(tokens)});
    }
    const std::optional<QString> id = u ? std::optional<QString>(u->uid) : std::nullopt;
    // Linking an anonymous account keeps its uid, so it updates the record above without
    // announcing a new user.
    if (id != fedUid_) {
        fedUid_ = id;
        emit currentUserIdChanged(id);
    }
}

// --- telling the services who the user is ------------------------------------------------------

QCoro::Task<void> AuthService::syncUserIdentifiers(std::optional<CloudUser> user) {
    // Facebook first, then analytics, each finished before the next starts; nobody clears both.
    // The sign-in methods call this and handleAppUserChange() calls it again for the same change,
    // so setting the same ids twice is normal.
    auto fb = syncFacebookUserId(user);
    co_await fb;
    auto an = syncAnalyticsUser(user);
    co_await an;
}

QCoro::Task<void> AuthService::syncFacebookUserId(std::optional<CloudUser> u) {
    if (u) {
        auto t = facebookSdkServicePod().setUserId(u->uid);
        co_await t;
    } else {
        auto t = facebookSdkServicePod().clearUserId();
        co_await t;
    }
}

// Keeps the id and the auth state together. Three states result: an id with "anonymous", an id
// with "authorized", or no id with "signed_out".
QCoro::Task<void> AuthService::syncAnalyticsUser(std::optional<CloudUser> u) {
    auto& analytics = analyticsServicePod();
    if (u) {
        auto a = analytics.setUserId(u->uid);
        co_await a;
        auto b = analytics.setUserProperty(u->isAnonymous ? QStringLiteral("anonymous") : QStringLiteral("authorized"));
        co_await b;
    } else {
        auto a = analytics.setUserId(std::nullopt);
        co_await a;
        auto b = analytics.setUserProperty(QStringLiteral("signed_out"));
        co_await b;
    }
}

QCoro::Task<void> AuthService::saveFcmToken() {
    // The service object lives in this coroutine's frame, so it lasts until the token is saved,
    // even when startSavingPushToken() has detached the task.
    MessagingService messaging;
    auto t = messaging.generateAndSaveFcmToken();
    co_await t;
}

// For callers that shouldn't wait for the token; a failure ends in the log and doesn't undo the
// sign-in.
void AuthService::startSavingPushToken() {
    cloud_support::startDetached(saveFcmToken(), log_, QStringLiteral("Saving the push token failed"));
}

// --- anonymous sign-in ------------------------------------------------------------------------

QCoro::Task<std::optional<CloudUser>> AuthService::runAnonymousSignIn() {
    // A refusal by the identity service ends as nullopt. Other exceptions pass through to
    // signInAnonymously(), which hands them to the callers waiting on this attempt.
    std::optional<CloudUser> signedIn;
    std::optional<QString> refusedCode;
    try {
        auto t = cloudAuthPod().signInAnonymously();
        signedIn = co_await t;
    } catch (const CloudError& e) {
        refusedCode = e.code();
    }
    if (refusedCode) {
        log_.error(*refusedCode == QLatin1String("operation-not-allowed") ? QStringLiteral("Anonymous auth is disabled on the project.")
                                                                          : QStringLiteral("Unknown error."));
        co_return std::nullopt;
    }
    log_.info(QStringLiteral("Signed in anonymously. user: ") + describe(signedIn));
    // Analytics alone is told here; the Facebook id follows from handleAppUserChange() when the
    // change is processed.
    auto s = syncAnalyticsUser(signedIn);
    co_await s;
    co_return signedIn;
}

// Overlapping calls share one attempt, so two screens asking at once don't create two anonymous
// users. A user who is already signed in, anonymous or not, is returned as is.
QCoro::Task<std::optional<CloudUser>> AuthService::signInAnonymously() {
    if (const auto current = user()) {
        log_.info(QStringLiteral("User is already signed in, skipping creating anonymous user"));
        co_return current;
    }
    // The local copy keeps the shared state alive during the wait, because the call that owns the
    // attempt resets the member before it signals.
    if (const auto pending = pendingAnonymous_) {
        log_.info(QStringLiteral("Anonymous sign-in already in progress"));
        // The done signal is emitted once, so waiting after it has gone out would not end;
        // finished tells whether it is still to come.
        if (!pending->finished) co_await qCoro(&pending->completion, &AuthCompletion::done);
        if (pending->error) std::rethrow_exception(pending->error);
        std::optional<CloudUser> shared = pending->result;
        co_return shared;
    }
    auto pending = std::make_shared<PendingAnonymous>();
    pendingAnonymous_ = pending;
    try {
        auto t = runAnonymousSignIn();
        pending->result = co_await t;
    } catch (...) {
        // Kept instead of thrown at once, so that the waiting calls are released before this one
        // fails.
        pending->error = std::current_exception();
    }
    // The order matters. The outcome is complete before the signal, so a resumed caller can read
    // it, and the member is cleared before the signal, so a caller that tries again at once starts
    // a new attempt instead of joining the finished one.
    pending->finished = true;
    if (pendingAnonymous_ == pending) pendingAnonymous_.reset();
    emit pending->completion.done(0);
    if (pending->error) std::rethrow_exception(pending->error);
    std::optional<CloudUser> own = pending->result;
    co_return own;
}

// --- e-mail ----------------------------------------------------------------------------------

void AuthService::setEmailCredential(std::optional<std::pair<QString, QString>> credential) { credential_ = std::move(credential); }

QCoro::Task<AuthResult> AuthService::signInWithEmail(FirebaseAuthRequestParams params) {
    // Kept in memory for reauthenticate(), which has to present the password again before a
    // password account is deleted.
    setEmailCredential(std::make_pair(params.email, params.password));
    std::optional<AuthResult> result;
    std::exception_ptr failure;
    try {
        auto auth = cloudAuthPod.get();
        // The credential is checked before anything of a signed-in anonymous user is given
        // up: a refused sign-in leaves that user as it was.
        if (const auto current = auth->currentUser(); current && current->isAnonymous) {
            auto check = auth->verifyEmailCredential(params.email, params.password);
            co_await check;
            // deleteAnonymousUser() logs ordinary exceptions instead of passing them on, so the
            // sign-in below goes ahead even if part of the removal failed.
            auto removal = deleteCurrentAnonymousUser();
            co_await removal;
        }
        auto t = auth->signInWithEmail(params.email, params.password);
        result = co_await t;
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on an ordinary failure leaves as an AuthKeyError, so the caller deals with message
    // keys and not with service codes. For example "wrong-password" arrives as
    // "firebase.auth.wrongPassword".
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const CloudError& e) {
            const QString key = emailSignInKey(e.code());
            if (!key.isEmpty()) throw AuthKeyError(key);
            log_.wtf(QStringLiteral("unhandled login error ") + e.code());
            throw AuthKeyError(kUnknownError);
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Error signing in with email"), e);
            throw AuthKeyError(kUnknownError);
        }
    }
    // The identifiers are awaited before the result is returned, so later events belong to the new
    // user. The login event and the push token run detached and don't hold the caller up.
    auto ids = syncUserIdentifiers(result->user);
    co_await ids;
    cloud_support::startDetached(analyticsServicePod().logLogin(QStringLiteral("email")), log_, QStringLiteral("Logging the login failed"));
    startSavingPushToken();
    co_return *result;
}

QCoro::Task<AuthResult> AuthService::createAccountWithEmail(FirebaseAuthRequestParams params, std::optional<QString> displayName) {
    std::optional<AuthResult> result;
    std::exception_ptr failure;
    try {
        auto auth = cloudAuthPod.get();
        // An anonymous user is upgraded, not replaced: linking keeps the uid, and with it the data
        // stored under that uid. Without an anonymous user a new account is created.
        if (const auto current = auth->currentUser(); current && current->isAnonymous) {
            auto t = auth->linkWithEmail(params.email, params.password);
            result = co_await t;
            log_.info(QStringLiteral("Anonymous account linked to: ") + describe(result->user));
        } else {
            auto t = auth->createUserWithEmail(params.email, params.password);
            result = co_await t;
        }
        // The account exists by now, and its name is set in a second step. The forced token
        // refresh brings the new name into the token, and the user is read again because result
        // still holds the copy taken before the name was set.
        if (displayName && !displayName->isEmpty()) {
            auto u = auth->updateProfile(displayName, std::nullopt);
            co_await u;
            auto tok = auth->idToken(true);
            co_await tok;
            if (const auto now = auth->currentUser()) result->user = *now;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Only cloud errors are translated here; other exceptions reach the caller unchanged.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const CloudError& e) {
            const QString key = signUpKey(e.code());
            if (!key.isEmpty()) throw AuthKeyError(key);
            log_.wtf(QStringLiteral("unhandled sign up error ") + e.code());
            throw AuthKeyError(kUnknownError);
        }
    }
    auto ids = syncUserIdentifiers(result->user);
    co_await ids;
    cloud_support::startDetached(analyticsServicePod().logSignUp(QStringLiteral("email")), log_, QStringLiteral("Logging the sign-up failed"));
    cloud_support::startDetached(facebookSdkServicePod().logSignUp(QStringLiteral("email")), log_, QStringLiteral("Logging the sign-up failed"));
    // Awaited, unlike the detached saving in signInWithEmail(), so the method returns after the
    // attempt to save the token has ended.
    auto push = saveFcmToken();
    co_await push;
    co_return *result;
}

// --- Apple and Google --------------------------------------------------------------------------

QCoro::Task<AuthResult> AuthService::signInWithApple() {
    std::optional<AuthResult> result;
    std::exception_ptr failure;
    bool linked = false;
    try {
        auto auth = cloudAuthPod.get();
        const auto current = auth->currentUser();
        // Without an anonymous user this is a plain sign-in; with one, the Apple identity is
        // linked to it so that its uid stays. The token arguments are empty because, unlike the
        // Google path, nothing is fetched from the provider beforehand.
        if (!current || !current->isAnonymous) {
            auto t = auth->signInWithProvider(provider_ids::kApple, {}, {});
            result = co_await t;
        } else {
            auto t = auth->linkWithProvider(provider_ids::kApple, {}, {});
            result = co_await t;
            linked = true;
            log_.info(QStringLiteral("Anonymous account linked to: ") + describe(result->user));
            // The earlier token was issued for the anonymous state of the account, so a new one is
            // forced after the link.
            auto tok = auth->idToken(true);
            co_await tok;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const CloudError& e) {
            // An address or credential that already belongs to another account is an expected
            // outcome, so it is logged as information and gets its own key before the general
            // mapping.
            if (e.code() == QLatin1String("email-already-in-use") || e.code() == QLatin1String("credential-already-in-use")) {
                log_.info(QStringLiteral("Credential already in use: ") + e.code());
                throw AuthKeyError(QStringLiteral("firebase.auth.emailAlreadyInUse"));
            }
            log_.error(QStringLiteral("sign in apple: firebase error: ") + e.code());
            throw AuthKeyError(appleSignInErrorMessage(failure));
        } catch (const PlatformError& e) {
            // Platform errors leave in their own type, unlike the cloud errors above;
            // appleSignInErrorMessage() can turn them into a key.
            log_.error(QStringLiteral("sign in apple: platform error: ") + e.code());
            throw;
        } catch (const std::exception& e) {
            log_.wtf(QStringLiteral("sign in apple: unknown error ") + QString::fromUtf8(e.what()));
            throw;
        }
    }
    auto ids = syncUserIdentifiers(result->user);
    co_await ids;
    // A linked account counts as a sign-up whatever isNewUser says, since the person registers at
    // that moment. Sign-ups go to both Facebook and analytics, plain logins to analytics alone.
    if (linked || result->isNewUser) {
        cloud_support::startDetached(facebookSdkServicePod().logSignUp(QStringLiteral("apple")), log_, QStringLiteral("Logging the sign-up failed"));
        cloud_support::startDetached(analyticsServicePod().logSignUp(QStringLiteral("apple")), log_, QStringLiteral("Logging the sign-up failed"));
    } else {
        cloud_support::startDetached(analyticsServicePod().logLogin(QStringLiteral("apple")), log_, QStringLiteral("Logging the login failed"));
    }
    startSavingPushToken();
    co_return *result;
}

// isSignIn tells a login from a registration: a login is refused when the address has no account,
// a registration goes on and may create one. With an anonymous user signed in, the Google identity
// is linked to it.
QCoro::Task<AuthResult> AuthService::signInWithGoogle(bool isSignIn) {
    std::optional<AuthResult> result;
    std::exception_ptr failure;
    bool linked = false;
    try {
        auto google = googleSignInClientPod.get();
        // A Google session left from before is ended first, so that signIn() begins without an
        // account already chosen.
        if (google->isSignedIn()) {
            log_.info(QStringLiteral("sign in google: - user has already signed in. Signing out"));
            auto s = google->signOut();
            co_await s;
        }
        auto si = google->signIn();
        const auto account = co_await si;
        if (!account) {
            log_.info(QStringLiteral("sign in google: google sign-in aborted by user"));
            // Thrown inside the try on purpose: it then passes through the same mapping as service
            // errors, which lets "cancelled" through unchanged.
            throw AuthKeyError(QStringLiteral("cancelled"));
        }
        auto check = cloudFunctionsServicePod().checkUserExists(account->email);
        const auto exists = co_await check;
        // Just a definite "no" stops a login. With isSignIn false the same answer is fine, since
        // an unknown address is what a registration expects.
        if (exists == false && isSignIn) {
            log_.info(QStringLiteral("sign in google: user does not exist"));
            throw AuthKeyError(QStringLiteral("no-user-exists"));
        }
        auto auth = cloudAuthPod.get();
        if (const auto current = auth->currentUser(); current && current->isAnonymous) {
            auto t = auth->linkWithProvider(provider_ids::kGoogle, account->idToken, account->accessToken);
            result = co_await t;
            linked = true;
            log_.info(QStringLiteral("Anonymous account linked to: ") + describe(result->user));
            // Linking doesn't by itself give the account Google's name and photo, so they are
            // copied when either is present. This runs detached: the link stands even if the copy
            // fails.
            if (account->displayName || account->photoUrl) {
                cloud_support::startDetached(auth->updateProfile(account->displayName, account->photoUrl), log_,
                                             QStringLiteral("Updating the profile failed"));
            }
            auto tok = auth->idToken(true);
            co_await tok;
        } else {
            auto t = auth->signInWithProvider(provider_ids::kGoogle, account->idToken, account->accessToken);
            result = co_await t;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            // This rethrow only picks the log line; the throw after it sends the translated key.
            // Keys raised by this method are not logged here, because they were logged where they
            // were thrown.
            std::rethrow_exception(failure);
        } catch (const CloudError& e) {
            if (e.code() == QLatin1String("email-already-in-use") || e.code() == QLatin1String("credential-already-in-use"))
                log_.info(QStringLiteral("Credential already in use: ") + e.code());
            else
                log_.error(QStringLiteral("sign in google: fireauth error: ") + e.code());
        } catch (const PlatformError& e) {
            log_.error(QStringLiteral("sign in google: platform error: ") + e.code());
        } catch (const AuthKeyError&) {
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("sign in google: unknown error: ") + QString::fromUtf8(e.what()));
        }
        throw AuthKeyError(googleSignInErrorMessage(failure));
    }
    auto ids = syncUserIdentifiers(result->user);
    co_await ids;
    if (linked || result->isNewUser) {
        cloud_support::startDetached(facebookSdkServicePod().logSignUp(QStringLiteral("google")), log_, QStringLiteral("Logging the sign-up failed"));
        cloud_support::startDetached(analyticsServicePod().logSignUp(QStringLiteral("google")), log_, QStringLiteral("Logging the sign-up failed"));
    } else {
        cloud_support::startDetached(analyticsServicePod().logLogin(QStringLiteral("google")), log_, QStringLiteral("Logging the login failed"));
    }
    if (!linked) startSavingPushToken();
    co_return *result;
}

// Unlike signInWithApple() and signInWithGoogle(), this doesn't link: the anonymous user and its
// data are deleted and the provider's account takes its place. The order is credential, check,
// removal, sign-in, so a refusal at any step before the removal leaves the anonymous user in
// place.
QCoro::Task<AuthResult> AuthService::signInWithProviderReplacingAnonymous(QString providerId) {
    const bool google = providerId == provider_ids::kGoogle;
    std::optional<AuthResult> result;
    std::exception_ptr failure;
    try {
        QString idToken;
        QString accessToken;
        if (google) {
            auto client = googleSignInClientPod.get();
            if (client->isSignedIn()) {
                auto s = client->signOut();
                co_await s;
            }
            auto si = client->signIn();
            const auto account = co_await si;
            if (!account) throw AuthKeyError(QStringLiteral("cancelled"));
            auto check = cloudFunctionsServicePod().checkUserExists(account->email);
            const auto exists = co_await check;
            // There is no isSignIn flag here: a Google address known to have no account is refused
            // before anything is deleted. The Apple path has no such lookup.
            if (exists == false) throw AuthKeyError(QStringLiteral("no-user-exists"));
            // The tokens are copied out because account ends with this block, while they are
            // needed twice below, for the check and for the sign-in. For Apple both stay empty.
            idToken = account->idToken;
            accessToken = account->accessToken;
        }
        auto auth = cloudAuthPod.get();
        // The anonymous user goes only once the provider has accepted the credential.
        if (const auto current = auth->currentUser(); current && current->isAnonymous) {
            auto check = auth->verifyProviderCredential(providerId, idToken, accessToken);
            co_await check;
            auto removal = deleteCurrentAnonymousUser();
            co_await removal;
        }
        auto t = auth->signInWithProvider(providerId, idToken, accessToken);
        result = co_await t;
    } catch (...) {
        failure = std::current_exception();
    }
    // A provider other than Google is treated as Apple, both in this name and in the choice of the
    // error mapping below.
    const QString method = google ? QStringLiteral("google") : QStringLiteral("apple");
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AuthKeyError&) {
        } catch (const CloudError& e) {
            log_.error(QStringLiteral("sign in ") + method + QStringLiteral(": identity service error: ") + e.code());
        } catch (const PlatformError& e) {
            log_.error(QStringLiteral("sign in ") + method + QStringLiteral(": platform error: ") + e.code());
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("sign in ") + method + QStringLiteral(": unknown error: ") + QString::fromUtf8(e.what()));
        }
        // Callers receive an AuthKeyError for ordinary failures of either provider, with the
        // provider's own reading of unlisted codes.
        throw AuthKeyError(google ? googleSignInErrorMessage(failure) : appleSignInErrorMessage(failure));
    }
    auto ids = syncUserIdentifiers(result->user);
    co_await ids;
    if (result->isNewUser) {
        cloud_support::startDetached(analyticsServicePod().logSignUp(method), log_, QStringLiteral("Logging the sign-up failed"));
    } else {
        cloud_support::startDetached(analyticsServicePod().logLogin(method), log_, QStringLiteral("Logging the login failed"));
    }
    startSavingPushToken();
    co_return *result;
}

// --- custom token ------------------------------------------------------------------------------

QCoro::Task<std::expected<AuthResult, QString>> AuthService::signInWithCustomToken(QString token) {
    // Unlike the other sign-ins, a failure comes back as a readable text in the expected's error,
    // not as an exception. The identifiers aren't set here either; that is left to
    // handleAppUserChange().
    log_.info(QStringLiteral("signing in with custom token"));
    std::optional<AuthResult> result;
    std::exception_ptr failure;
    try {
        auto t = cloudAuthPod().signInWithCustomToken(token);
        result = co_await t;
    } catch (...) {
        failure = std::current_exception();
    }
    // Past this line there is no result, so failure is set. The rethrow below relies on that,
    // since rethrowing a null exception_ptr is undefined.
    if (result) co_return *result;
    QString message = QStringLiteral("something went wrong, try again");
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& e) {
        log_.error(QStringLiteral("Error signing in with custom token"), e);
        // The two known codes replace the general text: "invalid-custom-token" gives "link has
        // expired". Other codes keep "something went wrong, try again".
        if (e.code() == QLatin1String("invalid-custom-token")) message = QStringLiteral("link has expired");
        if (e.code() == QLatin1String("custom-token-mismatch")) message = QStringLiteral("link is incorrect");
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error signing in with custom token"), e);
    }
    co_return std::unexpected(message);
}

// --- deletion, password, log-out ---------------------------------------------------------------

QCoro::Task<void> AuthService::deleteCurrentAnonymousUser() {
    // Does nothing when nobody is signed in; a registered user is turned away by the check in
    // deleteAnonymousUser().
    if (const auto current = user()) {
        auto t = deleteAnonymousUser(*current);
        co_await t;
    }
}

QCoro::Task<void> AuthService::deleteAnonymousUser(CloudUser u) {
    // The guard that keeps a registered account from being deleted on this path.
    if (!u.isAnonymous) co_return;
    try {
        // The stored data goes first, while the user it belongs to is still signed in; after
        // deleteCurrentUser() nobody is left to act for.
        auto a = dbServicePod().deleteUserData();
        co_await a;
        auto b = cloudAuthPod().deleteCurrentUser();
        co_await b;
        auto c = facebookSdkServicePod().clearUserId();
        co_await c;
        auto d = syncAnalyticsUser(std::nullopt);
        co_await d;
        if (googleSignInClientPod.isBound() && googleSignInClientPod().isSignedIn()) {
            auto e = googleSignInClientPod().disconnect();
            co_await e;
        }
        auto f = userTermStorePod().deleteProfile();
        co_await f;
        log_.info(QStringLiteral("Anonymous user has been deleted"));
    } catch (const std::exception& e) {
        // The first step that throws skips the remaining ones, and the caller isn't told. If
        // deleteUserData() fails, for instance, the identity user and the local profile stay.
        log_.wtf(QStringLiteral("Delete anonymous user unknown error: ") + QString::fromUtf8(e.what()));
    }
}

// nullopt means that the mail was requested. Whatever went wrong, the caller gets the same general
// key and the details go to the log.
QCoro::Task<std::optional<QString>> AuthService::resetPassword(QString email) {
    try {
        auto t = cloudAuthPod().sendPasswordResetEmail(email);
        co_await t;
        co_return std::nullopt;
    } catch (const CloudError& e) {
        log_.error(QStringLiteral("Reset password firebase error: ") + e.code());
    } catch (const std::exception& e) {
        log_.wtf(QStringLiteral("Reset password unknown error: ") + QString::fromUtf8(e.what()));
    }
    co_return kUnknownError;
}

QCoro::Task<std::optional<QString>> AuthService::confirmPasswordReset(QString code, QString newPassword) {
    std::optional<QString> failure;
    try {
        // Spaces around a pasted code are dropped, so " abc " is sent as "abc"; the password is
        // passed exactly as typed.
        auto t = cloudAuthPod().confirmPasswordReset(code.trimmed(), newPassword);
        co_await t;
        co_return std::nullopt;
    } catch (const CloudError& e) {
        log_.error(QStringLiteral("Confirm password reset firebase error: ") + e.code());
        failure = e.code();
    } catch (const std::exception& e) {
        log_.wtf(QStringLiteral("Confirm password reset unknown error: ") + QString::fromUtf8(e.what()));
    }
    // failure holds a code only after a cloud error. When it is empty these comparisons are false
    // and the general key at the end is returned.
    if (failure == QLatin1String("invalid-action-code") || failure == QLatin1String("expired-action-code"))
        co_return QStringLiteral("auth_pages.setNewPassword.toasts.invalidCode");
    if (failure == QLatin1String("weak-password")) co_return QStringLiteral("firebase.auth.passwordTooWeak");
    co_return kUnknownError;
}

// Proves the identity again with the first linked provider. nullopt means done or not needed, a
// returned key means that it couldn't be done, and errors of the services are thrown.
QCoro::Task<std::optional<QString>> AuthService::reauthenticate() {
    const auto current = user();
    if (!current) {
        log_.error(QStringLiteral("No user found to reauthenticate"));
        co_return AppError::kUnknownKey;
    }
    // No linked provider, as with an anonymous user, leaves nothing to prove, so this counts as
    // done.
    if (current->providerIds.isEmpty()) {
        log_.info(QStringLiteral("user has no provider data, cannot reauthenticate"));
        co_return std::nullopt;
    }
    const QString provider = current->providerIds.first();
    auto auth = cloudAuthPod.get();
    if (provider == provider_ids::kGoogle) {
        // Google is asked silently, without an account picker; if it can't supply the account that
        // way, the method gives up with the unknown key.
        auto s = googleSignInClientPod().signInSilently();
        const auto account = co_await s;
        if (!account) co_return AppError::kUnknownKey;
        auto t = auth->reauthenticateWithProvider(provider, account->idToken, account->accessToken);
        co_await t;
        co_return std::nullopt;
    }
    if (provider == provider_ids::kApple) {
        log_.info(QStringLiteral("apple reauth does not necessary"));
        co_return std::nullopt;
    }
    if (provider == provider_ids::kPassword) {
        if (!credential_) {
            log_.error(QStringLiteral("Email credential is null"));
            // Thrown, not returned, because deleteUser() looks for this very key in its handler to
            // ask the user to log in again. The password is held in memory only, so it is missing
            // when the session was restored instead of started by an e-mail sign-in.
            throw AuthKeyError(QStringLiteral("requires-recent-login"));
        }
        auto t = auth->reauthenticateWithEmail(credential_->first, credential_->second);
        co_await t;
        log_.info(QStringLiteral("re-authenticated with password provider. email: ") + describe(current));
        co_return std::nullopt;
    }
    log_.error(QStringLiteral("unknown provider! ") + provider);
    co_return AppError::kUnknownKey;
}

QCoro::Task<std::optional<QString>> AuthService::deleteUserFromAuthService() {
    // With nobody signed in there is nothing to delete, and this is reported as success.
    if (!user()) {
        log_.error(QStringLiteral("No user found to delete"));
        co_return std::nullopt;
    }
    std::optional<QString> code;
    try {
        // The event is sent before the deletion, while analytics still has the user's id.
        auto a = analyticsServicePod().logDeleteAccount();
        co_await a;
        auto b = cloudAuthPod().deleteCurrentUser();
        co_await b;
    } catch (const CloudError& e) {
        code = e.code();
    }
    if (code) {
        log_.error(QStringLiteral("Delete user firebase error: ") + *code);
        // The text returned here is already translated, unlike the keys that resetPassword() and
        // logout() return.
        co_return translate(*code == QLatin1String("requires-recent-login") ? QStringLiteral("firebase.auth.requiresRecentLogin")
                                                                            : QStringLiteral("firebase.auth.unknownError"));
    }
    // Reached only once the account is gone. After a refusal the method has returned, and the
    // identifiers stay with the user who is still signed in.
    auto c = facebookSdkServicePod().clearUserId();
    co_await c;
    auto d = syncAnalyticsUser(std::nullopt);
    co_await d;
    if (googleSignInClientPod.isBound() && googleSignInClientPod().isSignedIn()) {
        auto e = googleSignInClientPod().disconnect();
        co_await e;
    }
    co_return std::nullopt;
}

// Runs from the most easily refused step to the final one: prove identity, delete the user
// document, delete the backend account, delete the identity user. The identity user goes last
// because the earlier steps act in its name. The result is nullopt for success or a translated
// text.
QCoro::Task<std::optional<QString>> AuthService::deleteUser() {
    log_.info(QStringLiteral("Profile deletion started (1/5)"));
    std::optional<QString> message;
    bool bodyFailed = false;
    // Re-authentication, then the user document; either failure stops everything.
    try {
        auto r = reauthenticate();
        co_await r;
        log_.info(QStringLiteral("Reauthed successfully (2/5)"));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Re-authenticate error"), e);
        // The key is looked for behind the general exception type: a missing password leads to the
        // "log in again" text, other exceptions to the general one.
        const auto* key = dynamic_cast<const AuthKeyError*>(&e);
        message = translate(key && key->key() == QLatin1String("requires-recent-login") ? QStringLiteral("firebase.auth.requiresRecentLogin")
                                                                                          : QStringLiteral("firebase.auth.unknownError"));
        bodyFailed = true;
    }
    if (!bodyFailed) {
        try {
            auto d = dbServicePod().deleteUserData();
            co_await d;
            log_.info(QStringLiteral("from db data cleared (3/5)"));
        } catch (const std::exception& e) {
            log_.wtf(QStringLiteral("Delete user from firestore error: ") + QString::fromUtf8(e.what()));
            message = translate(QStringLiteral("firebase.auth.unknownError"));
            bodyFailed = true;
        }
    }
    if (bodyFailed) {
        log_.error(QStringLiteral("Delete user transaction error"));
        co_return message ? message : std::optional<QString>(translate(kUnknownError));
    }
    // The older backend: a failure there never stops the deletion (the identity service's
    // deletion removes the account's data there too).
    if (dotenvServicePod().getBool(DotenvVariable::debugDisableSupabase) == true) {
        log_.info(QStringLiteral("Skipping remote api service delete because Supabase is disabled locally"));
    } else {
        try {
            // The delete request needs a backend login. The true asks for a fresh token, but it
            // takes effect only if no login for this user is on record yet.
            auto s = ensureBackendUserSynced(true);
            // Thrown to reach the handler just below, so a failed login is treated like a failed
            // delete: a warning, and the deletion goes on.
            if (!co_await s) throw StateException(QStringLiteral("Backend auth sync failed"));
            auto d = authApiPod().deleteUser();
            co_await d;
            log_.info(QStringLiteral("from remote api service deleted (4/5)"));
        } catch (const std::exception& e) {
            log_.warning(QStringLiteral("Supabase cleanup failed during account deletion; continuing Firebase deletion"), e);
        }
    }
    auto last = deleteUserFromAuthService();
    message = co_await last;
    if (!message) log_.info(QStringLiteral("from auth service deleted (5/5)"));
    log_.info(QStringLiteral("user deletion finished (errors?: ") + message.value_or(QStringLiteral("null")) + QLatin1Char(')'));
    co_return message;
}

QCoro::Task<std::optional<QString>> AuthService::logout() {
    // The push token leaves the user document while the user is still signed in.
    {
        MessagingService messaging;
        auto t = messaging.deleteCurrentFcmToken();
        co_await t;
    }
    // The backend authorisation and the kept password are dropped without waiting for the identity
    // service to confirm the sign-out.
    apiServicePod().clearAuthorization();
    setEmailCredential(std::nullopt);
    // Logged before the analytics id is cleared, so that the event still belongs to the user who
    // leaves.
    auto l = analyticsServicePod().logLogout();
    co_await l;
    std::optional<QString> code;
    try {
        auto s = cloudAuthPod().signOut();
        co_await s;
    } catch (const CloudError& e) {
        code = e.code();
    }
    // If the sign-out is refused the user is still signed in, so the Google session, the Facebook
    // id and the analytics state are left as they are.
    if (code) {
        log_.wtf(QStringLiteral("unhandled logout error ") + *code);
        co_return kUnknownError;
    }
    if (googleSignInClientPod.isBound()) {
        auto g = googleSignInClientPod().signOut();
        co_await g;
    }
    auto f = facebookSdkServicePod().clearUserId();
    co_await f;
    auto a = syncAnalyticsUser(std::nullopt);
    co_await a;
    co_return std::nullopt;
}

// --- the backend login -----------------------------------------------------------------------

bool AuthService::usernamesFromSupabase() const {
    // This flag decides how the backend login is tracked: by bootstrap_ when true, by
    // lastBackendLoginUid_ alone when false. If it can't be read, the answer is false.
    try {
        return remoteConfigPod().areUsernamesFromSupabase();
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Could not read are_usernames_from_supabase"), e);
        return false;
    }
}

// Call it after each change of bootstrap_: besides informing listeners, the signal wakes the
// callers waiting in ensureBackendUserSynced().
void AuthService::publish() { emit backendBootstrapStateChanged(bootstrap_.state()); }

// Returns whether the backend accepted the user. With the backend disabled it says true without
// any request, so that callers go on, and lastBackendLoginUid_ stays as it was.
QCoro::Task<bool> AuthService::syncBackendUser(CloudUser u, bool forceRefreshToken) {
    if (!dotenvServicePod().isSupabaseApiEnabled()) {
        log_.info(QStringLiteral("Skipping Supabase auth sync because it is disabled locally"));
        co_return true;
    }
    auto tokenTask = cloudAuthPod().idToken(forceRefreshToken);
    const auto token = co_await tokenTask;
    // The authorisation has to be in place before the login call that follows. A missing token is
    // set as an empty one.
    apiServicePod().setAuthorization(token.value_or(QString()));
    auto login = authApiPod().loginWithFirebase(u.uid);
    const bool ok = co_await login;
    if (ok) lastBackendLoginUid_ = u.uid;
    co_return ok;
}

bool AuthService::isBackendSyncedForCurrentUser() const {
    const auto id = uid();
    if (!id) return false;
    // Without the flag, the last successful login must have been for this very uid; a login of an
    // earlier user doesn't count.
    if (!usernamesFromSupabase()) return lastBackendLoginUid_ == id;
    return bootstrap_.state().isSyncedFor(*id);
}

// Returns true once the backend knows the current user. Depending on the state it answers at once,
// logs in itself, or waits for a run already under way. Ordinary login errors become false instead
// of being thrown.
QCoro::Task<bool> AuthService::ensureBackendUserSynced(bool forceRefreshToken) {
    const auto current = user();
    if (!current) co_return false;
    if (isBackendSyncedForCurrentUser()) co_return true;
    if (!usernamesFromSupabase()) {
        try {
            auto t = syncBackendUser(*current, forceRefreshToken);
            co_return co_await t;
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Supabase auth sync failed"), e);
            co_return false;
        }
    }
    if (bootstrap_.shouldStart(current->uid)) {
        bootstrap_.begin(current->uid);
        publish();
        // Stays empty if the login threw, so an exception and a plain false both end in fail().
        std::optional<bool> ok;
        try {
            auto t = syncBackendUser(*current, forceRefreshToken);
            ok = co_await t;
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Backend auth sync failed"), e);
        }
        if (ok == true) bootstrap_.succeed(clockPod().now());
        else bootstrap_.fail(clockPod().now());
        publish();
        co_return ok == true;
    }
    // A bootstrap of this user is running: wait for its end rather than log in twice.
    const auto deadline = std::chrono::steady_clock::now() + timings_.ensureSyncWait;
    // Waits only for a run that belongs to this user; a run for somebody else isn't waited for.
    while (bootstrap_.state().isRunning && bootstrap_.state().lastAttemptedUserId == current->uid) {
        // The remaining time is worked out anew on each turn, so several state changes can't
        // stretch the wait. With a limit of 10 s and a signal after 4 s, the next wait lasts at
        // most 6 s.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            log_.error(QStringLiteral("Waiting for backend auth sync failed"));
            break;
        }
        const auto next = co_await qCoro(this, &AuthService::backendBootstrapStateChanged, left);
        if (!next) {
            log_.error(QStringLiteral("Waiting for backend auth sync failed"));
            break;
        }
    }
    // The end of the run may have been a failure or a timeout, so the state is asked again instead
    // of assuming success.
    co_return isBackendSyncedForCurrentUser();
}

// The backend login followed by the remote refresh of the stored terms, started detached after a
// user change or by the retry timer. When both come at the same time, shouldStart() lets one
// through.
QCoro::Task<void> AuthService::scheduleDeferredBootstrap(CloudUser u) {
    if (!bootstrap_.shouldStart(u.uid)) co_return;
    bootstrap_.begin(u.uid);
    // Taken before the first wait; stopBootstrap() raises the number, which is how this run
    // notices a sign-out that happened meanwhile.
    const std::uint64_t generation = bootstrapGeneration_;
    publish();
    std::exception_ptr failure;
    try {
        auto s = syncBackendUser(u);
        const bool ok = co_await s;
        if (!ok) {
            // A refused login is a failure only when usernames come from the backend. Otherwise
            // the refresh goes ahead without it, and the run can still succeed.
            if (usernamesFromSupabase()) throw StateException(QStringLiteral("Backend auth sync failed"));
            log_.warning(QStringLiteral("Supabase auth sync failed; the start-up bootstrap goes on without it"));
        }
        auto r = userTermStorePod().refreshRemoteBootstrap(u);
        co_await r;
    } catch (...) {
        failure = std::current_exception();
    }
    // Signed out meanwhile: the bootstrap state was reset; this result belongs to nobody.
    if (generation != bootstrapGeneration_) co_return;
    // Another user signed in meanwhile: this result is dropped and that user's starts.
    if (const auto now = user(); now && now->uid != u.uid) {
        // The run has to be closed before the new user's can begin, because shouldStart() refuses
        // while one is running.
        bootstrap_.abandon();
        publish();
        cloud_support::startDetached(scheduleDeferredBootstrap(*now), log_, QStringLiteral("Deferred auth bootstrap failed"));
        co_return;
    }
    if (!failure) {
        bootstrap_.succeed(clockPod().now());
        publish();
        // A retry still armed from an earlier failure has nothing left to do.
        retryTimer_.stop();
        log_.info(QStringLiteral("Deferred auth bootstrap completed"));
        co_return;
    }
    // Must come before scheduleBootstrapRetry(), which reads the count raised here: the first
    // failure then waits 5 s and the second 15 s.
    bootstrap_.fail(clockPod().now());
    publish();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Deferred auth bootstrap failed"), e, cloud_support::currentStackTrace());
    } catch (...) {
        log_.error(QStringLiteral("Deferred auth bootstrap failed"));
    }
    scheduleBootstrapRetry();
}

void AuthService::scheduleBootstrapRetry() {
    retryTimer_.stop();
    // The ladder gives a count of seconds, and retryUnit says how many milliseconds each of them
    // lasts. With a unit of 1000 the first delay is 5 * 1000 = 5000 ms; with a unit of 1 it is 5
    // ms.
    const auto delay = std::chrono::milliseconds(bootstrap_.nextRetryDelay().count() * timings_.retryUnit.count());
    retryTimer_.start(delay);
    emit retryScheduled(delay);
}

void AuthService::retryDeferredBootstrapIfNeeded() {
    const auto current = user();
    // The user may have changed while the timer ran, so the retry is for whoever is signed in now,
    // and is dropped if nobody is or no retry is needed any more.
    if (!current || !bootstrap_.state().needsRetry || !userTermStorePod.isBound()) return;
    cloud_support::startDetached(scheduleDeferredBootstrap(*current), log_, QStringLiteral("Deferred auth bootstrap failed"));
}

// Used when nobody is signed in. Raising the generation makes a run still in flight discard its
// result, and publishing last lets waiting callers wake to a state that is already reset.
void AuthService::stopBootstrap() {
    retryTimer_.stop();
    bootstrap_.reset();
    ++bootstrapGeneration_;
    lastBackendLoginUid_.reset();
    publish();
}

// --- the reaction to user changes ------------------------------------------------------------

void AuthService::startListeningUserMessages() {
    // A second connection would put each change into the queue twice.
    if (listening_) return;
    listening_ = true;
    auto& stream = firebaseServicePod().authUserStream();
    connect(&stream, &CloudUserStream::userChanged, this, [this](const std::optional<CloudUser>& u) { enqueueUserChange(u); });
    // The stream repeats nobody's state: the user signed in at start is the first event.
    enqueueUserChange(cloudAuthPod().currentUser());
}

void AuthService::enqueueUserChange(std::optional<CloudUser> u) {
    // Done at once, although the reaction is deferred, so that code running in between already
    // sees the new user in currentUserPod().
    feedCurrentUser(u);
    // Changes are queued one by one and not merged: a sign-out followed by a sign-in gets both
    // reactions, in that order.
    pendingChanges_.push_back(std::move(u));
    // The loop that is running will find the new entry itself.
    if (draining_) return;
    // The reaction (its redirect above all) runs on the next turn of the event loop, after
    // the code whose sign-in or sign-out raised the change has gone on: an identity layer
    // that reports the change before its call returns must not let the redirect overtake
    // the caller's own navigation.
    QTimer::singleShot(0, this, [this] {
        // Several changes in one turn arm several timers. The first to fire starts the drain, and
        // the others find it running or the queue empty.
        if (!draining_ && !pendingChanges_.empty())
            cloud_support::startDetached(drainUserChanges(), log_, QStringLiteral("auth stream listener failed"));
    });
}

QCoro::Task<void> AuthService::drainUserChanges() {
    if (draining_) co_return;
    draining_ = true;
    // One reaction ends before the next begins, so the steps of two users don't mix. Changes that
    // arrive during a wait are added at the back and handled by this same loop.
    while (!pendingChanges_.empty()) {
        auto next = std::move(pendingChanges_.front());
        pendingChanges_.pop_front();
        try {
            auto t = handleAppUserChange(std::move(next));
            co_await t;
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("auth stream listener failed"), e, cloud_support::currentStackTrace());
        }
        // Repeated here for the case where the handler threw before announcing readiness;
        // otherwise callers of initialLocalStateReady() would go on waiting after a failed first
        // change.
        completeInitialLocalStateReady();
    }
    draining_ = false;
}

void AuthService::completeInitialLocalStateReady() {
    // Readiness is announced once, for the first user change handled; later changes don't withdraw
    // it.
    if (initialReady_) return;
    initialReady_ = true;
    emit initialLocalStateReadyChanged(true);
}

QCoro::Task<void> AuthService::initialLocalStateReady() {
    // The signal comes a single time, so a caller arriving after it has to be answered from the
    // flag.
    if (initialReady_) co_return;
    co_await qCoro(this, &AuthService::initialLocalStateReadyChanged);
}

// The full reaction to one user change. The order carries meaning: consent before identifiers, the
// old user's traces removed before the stored terms switch, and navigation last, when the new
// user's data is in place.
QCoro::Task<void> AuthService::handleAppUserChange(std::optional<CloudUser> u) {
    log_.info(QStringLiteral("authStream message: got new message. user: ") + describe(u));
    const std::optional<QString> id = u ? std::optional<QString>(u->uid) : std::nullopt;

    // The callbacks hold their own copy of the id, so they don't depend on this method's variables
    // while the consent is being applied.
    auto consent = trackingConsentCoordinatorPod().applyCurrentStatus(
        [id](bool allowed) { return branchIoServicePod().applyTrackingConsent(allowed, id); },
        [id](bool allowed) { return facebookSdkServicePod().applyTrackingConsent(allowed, id); });
    co_await consent;
    auto ids = syncUserIdentifiers(u);
    co_await ids;
    cloud_support::startDetached(branchIoServicePod().syncPendingAttribution(), log_,
                                 QStringLiteral("Failed to sync Branch marketing attribution"));

    if (!u) {
        // Comes before the terms are switched, so that a bootstrap still running for the previous
        // user is already marked as outdated.
        stopBootstrap();
        setEmailCredential(std::nullopt);
        apiServicePod().clearAuthorization();
    } else if (u->isAnonymous) {
        setEmailCredential(std::nullopt);
    }

    // The steps below rely on this one: the open count and the onboarding step are read from the
    // profile it binds to the user.
    auto terms = userTermStorePod().handleAuthUserChanged(u);
    co_await terms;

    if (u) {
        // Counted at the first signed-in change this object handles, not at each one. The flag is
        // set even when no count comes back, so signing in from an anonymous account later in the
        // same run doesn't add an open.
        if (!appOpenCounted_) {
            auto count = userTermStorePod().incrementAppOpenCountForAuthorizedUser();
            const auto opens = co_await count;
            appOpenCounted_ = true;
            // Exactly the third open asks for a review: 2, 4 or a missing count don't. The date is
            // stored from the success callback, so it isn't set unless the request reports
            // success.
            if (opens == 3) {
                auto review = reviewRequesterPod().requestReview(
                    false, [] { userTermStorePod().setLastReviewRequestDate(clockPod().now()); });
                co_await review;
            }
        }
        // Announced before the backend bootstrap starts, so whoever waits for the local state
        // doesn't wait for that login and refresh.
        completeInitialLocalStateReady();
        cloud_support::startDetached(scheduleDeferredBootstrap(*u), log_, QStringLiteral("Deferred auth bootstrap failed"));
    } else {
        completeInitialLocalStateReady();
    }

    // Before the one-time initialisation has finished, the reaction updates the data but leaves
    // the route alone.
    if (!userChangeNavigatorPod.isBound() || !userChangeNavigatorPod().isAppInitialized()) {
        log_.info(QStringLiteral("authStream message: App not yet initialized, skipping navigation"));
        co_return;
    }
    auto& navigator = userChangeNavigatorPod();
    // Read after handleAuthUserChanged(), so the step belongs to the new user's profile and not to
    // the one before.
    const auto step = u ? userTermStorePod().onboardingStep() : std::nullopt;
    if (shouldRestoreOnboardingOnUserChange(navigator.currentRouteName(), u.has_value(), step)) {
        log_.info(QStringLiteral("authStream message: completed, redirecting to restore onboarding session"));
        navigator.redirectToRestoreOnboardingSession();
    } else {
        log_.info(QStringLiteral("authStream message: completed, redirecting on user change"));
        navigator.redirectOnUserChange(u.has_value());
    }
}

// Returns the user signed in now, or waits a limited time for one to appear; an anonymous user
// counts too. A timeout and an ordinary exception both end as nullopt.
QCoro::Task<std::optional<CloudUser>> AuthService::firstSignedInUser() {
    try {
        if (auto current = user()) co_return current;
        auto auth = cloudAuthPod.get();
        // One deadline covers the whole wait, so repeated "nobody" events can't prolong it.
        const auto deadline = std::chrono::steady_clock::now() + timings_.firstSignedInUserWait;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) co_return std::nullopt;
            const auto next = co_await qCoro(auth.get(), &CloudAuth::authStateChanged, left);
            // There are two levels of emptiness: an empty next means that the time ran out, while
            // a next holding no user is a report that nobody is signed in, after which the loop
            // goes on waiting.
            if (!next) co_return std::nullopt;
            if (*next) co_return *next;
        }
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace tavirol
