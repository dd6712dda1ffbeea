/*
 * Connects the account forms to the auth service and turns each outcome into a toast, a route
 * change or an onboarding step. Constructors build the request states with their success and error
 * actions; a button method checks the form, stores the parameters in members and only then starts
 * the fetch, because the e-mail request lambdas read those members when they are called. The
 * password reset and new-password models use no request state: they await the service in their own
 * coroutines and hold a QPointer to themselves across the wait.
 */
#include "features/auth/auth_view_models.h"

#include "api/client_environment.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "features/auth/onboarding_profile_sync.h"
#include "services/firebase/auth_service.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/extensions/device_size.h"
#include "shared/helpers/guarded.h"

namespace tavirol {

namespace {

// The shared pointer is taken by value and lives in the coroutine frame, so the request state
// outlasts a view model destroyed in mid-fetch.
QCoro::Task<void> runFetch(std::shared_ptr<UseRequestState<AuthResult, std::monostate>> request) {
    auto t = request->fetch(std::monostate{});
    co_await t;
}

const DevLogger& authViewModelsLog() {
    static const DevLogger log(QStringLiteral("auth"));
    return log;
}

// Keeps the typed name for the onboarding; a name that cannot be kept is logged and the
// form goes on (the e-mail sign-up sends the name itself).
void keepOnboardingName(const QString& name) {
    guarded(authViewModelsLog(), QStringLiteral("Keeping the onboarding name"), [&name] { onboardingFlowPod().setName(name); });
}

void goNamed(RouteName route) { appNavigationPod().goNamed(RouteNames::name(route)); }
void pushNamed(RouteName route) { appNavigationPod().pushNamed(RouteNames::name(route)); }

// The requests, as free coroutines over values (never over a view model that may go).
QCoro::Task<AuthResult> replaceAnonymousWith(QString providerId) {
    auto t = authServicePod().signInWithProviderReplacingAnonymous(providerId);
    co_return co_await t;
}
// The parameters are copied into the coroutine, so a later press that overwrites the model's
// params_ can't change a request already running.
QCoro::Task<AuthResult> emailSignIn(FirebaseAuthRequestParams params) {
    auto t = authServicePod().signInWithEmail(params);
    co_return co_await t;
}
QCoro::Task<AuthResult> appleSignUp() {
    auto t = authServicePod().signInWithApple();
    co_return co_await t;
}
QCoro::Task<AuthResult> googleSignUp() {
    auto t = authServicePod().signInWithGoogle(false);
    co_return co_await t;
}
QCoro::Task<AuthResult> emailAccount(FirebaseAuthRequestParams params, std::optional<QString> name) {
    auto t = authServicePod().createAccountWithEmail(params, name);
    co_return co_await t;
}

// An empty uid marks a result without a user: the e-mail log-in then shows an error, and the
// sign-ups skip the profile sync.
bool carriesUser(const AuthResult& result) { return !result.user.uid.isEmpty(); }

// The sync runs on by itself; it never fails.
void startProfileSync(const OnboardingAnswers& answers, const AuthResult& result) {
    if (!carriesUser(result)) return;
    auto running = OnboardingProfileSync::syncOnboardingProfile(answers, result.user);
}

// A provider sign-up, then the sync of the answers read when the screen was made.
QCoro::Task<AuthResult> providerSignUp(bool google, OnboardingAnswers answers) {
    auto t = google ? googleSignUp() : appleSignUp();
    AuthResult r = co_await t;
    // Runs only after the sign-up has returned, since the sync needs the new user; a sign-up that
    // throws leaves at the co_await and starts none. The sync isn't awaited, so onboarding moves
    // on without waiting for the backend.
    startProfileSync(answers, r);
    co_return r;
}

// An e-mail sign-up, then the sync of the answers as they are now (with the name just stored).
QCoro::Task<AuthResult> emailSignUp(FirebaseAuthRequestParams params, std::optional<QString> name) {
    auto t = emailAccount(params, name);
    AuthResult r = co_await t;
    startProfileSync(onboardingFlowPod().answers(), r);
    co_return r;
}

// The trimmed name, or none when nothing is left.
std::optional<QString> trimmedName(const QString& name) { return OnboardingProfileSync::normalize(name); }

}  // namespace

// --- shared -------------------------------------------------------------------------------

bool AuthScreenModel::compact() const { return deviceSizePod().isCompactDevice(); }

AuthScreenModel::AuthScreenModel(QObject* parent) : QObject(parent) {
    // The messages are stored as keys, so this signal is enough: QML reads both error properties
    // again and describe translates them anew.
    followInterfaceLanguage(this, [this] { emit fieldErrorsChanged(); });
}

// No message becomes an empty string. The arguments go in after translation, so each language can
// place them where it needs them.
QString AuthScreenModel::describe(const std::optional<FieldMessage>& message) {
    if (!message) return QString();
    return i18n::substitute(translate(message->key), message->positionalArgs());
}

// Both fields are checked before the result is formed, so two bad fields show their errors
// together. Fields that now pass lose their old message.
bool AuthScreenModel::validate(const QString& email, const QString& password, bool passwordRules) {
    emailError_ = AccountFieldRules::emailError(email);
    passwordError_ = AccountFieldRules::passwordError(password, passwordRules);
    emit fieldErrorsChanged();
    return !emailError_ && !passwordError_;
}

// The QPointer turns null when the model is destroyed, so late results are dropped instead of
// reaching a dead object. That is why an action such as LinkAccountViewModel's done may capture a
// bare this. The guard covers the callbacks only, not the request function itself.
std::shared_ptr<AuthScreenModel::Request> AuthScreenModel::makeRequest(Request::Request request,
                                                                       std::function<void(const AuthResult&)> onSuccess,
                                                                       std::function<void(const QString&)> onError) {
    QPointer<AuthScreenModel> self(this);
    Request::Callbacks callbacks;
    callbacks.onSuccess = [self, onSuccess = std::move(onSuccess)](const AuthResult& r) {
        if (self && onSuccess) onSuccess(r);
    };
    callbacks.onError = [self, onError = std::move(onError)](const QString& text) {
        if (self && onError) onError(text);
    };
    callbacks.onLoadingChanged = [self](bool loading) {
        if (!self) return;
        // A count rather than a flag, because a model has several request states that can overlap:
        // with two running, the first to end leaves 1 and loading stays true. Each true must be
        // followed by exactly one false.
        self->loadingCount_ += loading ? 1 : -1;
        emit self->loadingChanged();
    };
    return std::make_shared<Request>(std::move(request), std::move(callbacks));
}

// A QCoro task starts at once and runs on after its Task object is destroyed, so dropping this
// local doesn't stop the fetch.
void AuthScreenModel::fetch(std::shared_ptr<Request> request) { auto running = runFetch(std::move(request)); }

QString AuthScreenModel::translate(const QString& key) { return uiTranslatorPod().translate(key); }

void AuthScreenModel::showErrorKey(const std::optional<QString>& key) {
    // No key is the normal outcome of a silent or merely logged failure, so it shows no toast.
    if (key && !key->isEmpty()) toastServicePod().showErrorToast(translate(*key));
}

void AuthScreenModel::showSuccessKey(const QString& key) { toastServicePod().showSuccessToast(translate(key)); }

// --- sign-in ------------------------------------------------------------------------------

SignInViewModel::SignInViewModel(QObject* parent) : AuthScreenModel(parent) {
    const auto home = [](const AuthResult&) { goNamed(RouteName::home); };
    apple_ = makeRequest([](std::monostate) { return replaceAnonymousWith(provider_ids::kApple); }, home,
                         [](const QString& text) { showErrorKey(handleAuthFailure(text, AuthFailureFlow::appleSignIn)); });
    google_ = makeRequest([](std::monostate) { return replaceAnonymousWith(provider_ids::kGoogle); }, home,
                          [](const QString& text) { showErrorKey(handleAuthFailure(text, AuthFailureFlow::googleSignIn)); });
    // Reads params_ when the fetch calls it, so logIn must fill them first. Its error text goes to
    // the toast directly as a key, without the sorting handleAuthFailure does for the providers.
    email_ = makeRequest([this](std::monostate) { return emailSignIn(params_); },
                         [](const AuthResult& r) {
                             // A request that succeeds without a user must not open the home
                             // screen, so it shows an error and the form stays.
                             if (!carriesUser(r)) {
                                 showErrorKey(QStringLiteral("errors.something_went_wrong"));
                                 return;
                             }
                             goNamed(RouteName::home);
                         },
                         [](const QString& text) { showErrorKey(text); });
}

SignInViewModel::~SignInViewModel() = default;

void SignInViewModel::signInWithApple() { fetch(apple_); }
void SignInViewModel::signInWithGoogle() { fetch(google_); }
void SignInViewModel::openEmailLogIn() { pushNamed(RouteName::signIn); }
void SignInViewModel::openResetPassword() { pushNamed(RouteName::resetPassword); }

void SignInViewModel::logIn(const QString& email, const QString& password) {
    // With the password rules off only the e-mail can stop the log-in; even an empty password goes
    // on to the service.
    if (!validate(email, password, false)) return;
    params_ = FirebaseAuthRequestParams{email, password};
    fetch(email_);
}

// --- sign-up ------------------------------------------------------------------------------

// Answers that cannot be read start the form empty.
SignUpViewModel::SignUpViewModel(QObject* parent) : AuthScreenModel(parent) {
    captured_ = guarded(authViewModelsLog(), QStringLiteral("Reading the onboarding answers"),
                        [] { return onboardingFlowPod().answers(); });
    initialName_ = captured_.name.value_or(QString());
    // Asks the bound onboarding flow to move on instead of naming a route, so that flow decides
    // which screen follows.
    const auto next = [](const AuthResult&) { onboardingFlowPod().nextOnboardingStep(); };
    // The provider lambdas capture this copy and need nothing from the model. Names typed later
    // reach the stored onboarding answers but not these.
    const OnboardingAnswers answers = captured_;
    apple_ = makeRequest([answers](std::monostate) { return providerSignUp(false, answers); }, next,
                         [](const QString& text) { showErrorKey(handleAuthFailure(text, AuthFailureFlow::appleSignIn)); });
    google_ = makeRequest([answers](std::monostate) { return providerSignUp(true, answers); }, next,
                          [](const QString& text) { showErrorKey(handleAuthFailure(text, AuthFailureFlow::googleSignIn)); });
    email_ = makeRequest([this](std::monostate) { return emailSignUp(params_, name_); },
        next, [](const QString& text) { showErrorKey(text); });
}

SignUpViewModel::~SignUpViewModel() = default;

void SignUpViewModel::signUpWithApple() { fetch(apple_); }
void SignUpViewModel::signUpWithGoogle() { fetch(google_); }
void SignUpViewModel::openEmailSignUp() { pushNamed(RouteName::signUp); }
void SignUpViewModel::nameEdited(const QString& name) { keepOnboardingName(name); }

void SignUpViewModel::signUpWithEmail(const QString& name, const QString& email, const QString& password) {
    if (!validate(email, password, true)) return;
    // Must come before the fetch: emailSignUp reads the stored answers once the account exists and
    // sends them to the profile.
    keepOnboardingName(name);
    params_ = FirebaseAuthRequestParams{email, password};
    name_ = trimmedName(name);
    fetch(email_);
}

// --- linking ------------------------------------------------------------------------------

// A user that cannot be read leaves the name field empty.
LinkAccountViewModel::LinkAccountViewModel(QObject* parent) : AuthScreenModel(parent) {
    const auto user =
        guarded(authViewModelsLog(), QStringLiteral("Reading the signed-in user"), [] { return authServicePod().user(); });
    if (user) initialName_ = user->displayName.value_or(QString());
    // All three ways of linking end in the same toast and the same route.
    const auto done = [this](const AuthResult&) { linked(); };
    // Uses the plain sign-up call, not providerSignUp, so linking sends no onboarding answers; the
    // e-mail request below does likewise with emailAccount.
    apple_ = makeRequest([](std::monostate) { return appleSignUp(); }, done,
                         [](const QString& text) { showErrorKey(handleAuthFailure(text, AuthFailureFlow::link)); });
    google_ = makeRequest([](std::monostate) { return googleSignUp(); }, done,
                          [](const QString& text) { showErrorKey(handleAuthFailure(text, AuthFailureFlow::link)); });
    email_ = makeRequest([this](std::monostate) { return emailAccount(params_, name_); }, done,
                         [](const QString& text) { showErrorKey(text); });
}

LinkAccountViewModel::~LinkAccountViewModel() = default;

void LinkAccountViewModel::linked() {
    showSuccessKey(QStringLiteral("auth_pages.linkAccount.successToast"));
    goNamed(RouteName::profile);
}

void LinkAccountViewModel::linkWithApple() { fetch(apple_); }
void LinkAccountViewModel::linkWithGoogle() { fetch(google_); }
void LinkAccountViewModel::openEmailLink() { pushNamed(RouteName::linkAccountEmail); }

void LinkAccountViewModel::linkWithEmail(const QString& name, const QString& email, const QString& password) {
    if (!validate(email, password, true)) return;
    params_ = FirebaseAuthRequestParams{email, password};
    name_ = trimmedName(name);
    fetch(email_);
}

// --- password reset -----------------------------------------------------------------------

void ResetPasswordViewModel::sendReset(const QString& email) { auto running = reset(email); }

// The address is taken by value because sendReset drops the task and returns at the first
// suspension, when a reference to its argument could already dangle.
QCoro::Task<void> ResetPasswordViewModel::reset(QString email) {
    // The empty password passes with the rules off, so only the e-mail decides.
    if (!validate(email, QString(), false)) {
        // The typed text stays out of the log: it may be a password typed in the wrong field.
        authViewModelsLog().warning(QStringLiteral("Reset password form isn't valid!"));
        co_return;
    }
    // Taken before the wait, since the route and this model may be gone after it. The toast
    // helpers are static and work either way.
    QPointer<ResetPasswordViewModel> self(this);
    std::optional<QString> key;
    try {
        auto t = authServicePod().resetPassword(email.trimmed());
        key = co_await t;
    } catch (const std::exception& e) {
        showErrorKey(QString::fromUtf8(e.what()));
        co_return;
    }
    // A returned key means the service refused and no key means success. Like a thrown failure, a
    // refusal shows a toast and leaves the screen open for another try.
    if (key) {
        showErrorKey(key);
        co_return;
    }
    showSuccessKey(QStringLiteral("auth_pages.resetPassword.toasts.reset_password_sent"));
    // If the user has already left, going back would close some other screen.
    if (self) appNavigationPod().goBack();
}

void ResetPasswordViewModel::openNewPassword() { pushNamed(RouteName::newPassword); }

// --- new password -------------------------------------------------------------------------

void NewPasswordViewModel::save(const QString& code, const QString& password, const QString& repeated) {
    auto running = setPassword(code, password, repeated);
}

// The local checks come first and stop at the first failure, so a blank code or two different
// passwords cost no request.
QCoro::Task<void> NewPasswordViewModel::setPassword(QString code, QString password, QString repeated) {
    if (code.trimmed().isEmpty()) {
        showErrorKey(QStringLiteral("auth_pages.setNewPassword.toasts.invalidCode"));
        co_return;
    }
    if (password != repeated) {
        showErrorKey(QStringLiteral("auth_pages.setNewPassword.toasts.passwordsDiffer"));
        co_return;
    }
    QPointer<NewPasswordViewModel> self(this);
    auto t = authServicePod().confirmPasswordReset(code, password);
    const std::optional<QString> key = co_await t;
    if (key) {
        showErrorKey(key);
        co_return;
    }
    showSuccessKey(QStringLiteral("auth_pages.setNewPassword.toasts.passwordChanged"));
    // Back where the reset began: past this screen and the reset screen.
    if (self && appNavigationPod().pop()) appNavigationPod().pop();
}

}  // namespace tavirol
