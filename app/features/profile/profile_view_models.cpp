/*
 * Backs the profile tab with three QML models that hold little data themselves and read shared
 * providers whenever a property is asked for. Those reads go through guarded(), so a failing
 * service turns into a fallback value instead of an exception reaching QML. Change signals from
 * the account, the user name, the app state and the interface language make QML read again. A name
 * change runs as a coroutine: it checks the form, calls the user-name source, invalidates the
 * cached profile and private decks, then reports done, a refusal or an error.
 */
#include "features/profile/profile_view_models.h"

#include "api/profile/profile_providers.h"
#include "core/navigation/app_navigation.h"
#include "features/app/app_state.h"
#include "features/public_deck/public_deck_providers.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/toast_presenter.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/helpers/guarded.h"

#include <QPointer>
#include <QRegularExpression>

namespace tavirol {

namespace {

const DevLogger& profileLog() {
    static const DevLogger log(QStringLiteral("profile"));
    return log;
}

// A failed lookup yields the key itself, so the row shows something rather than nothing.
QString profileText(const QString& key, const QStringList& args = {}) {
    return guarded(profileLog(), QStringLiteral("Translating ") + key,
                   [&] { return args.isEmpty() ? i18nServicePod().translate(key) : i18nServicePod().translate(key, args); }, key);
}

// A failed read gives no user, so callers treat it like being signed out.
std::optional<CloudUser> profileUser() {
    static const DevLogger log(QStringLiteral("profile"));
    return guarded(log, QStringLiteral("Reading the signed-in user"), [] { return accountOperationsPod().currentUser(); },
                   std::optional<CloudUser>());
}

}  // namespace

// --- user info ---------------------------------------------------------------------------------

UserInfoModel::UserInfoModel(QObject* parent) : QObject(parent) {
    // One signal serves all the properties because the row, the photo and the account line draw on
    // overlapping sources. Each source is connected under its own guard, so one that fails does
    // not stop the rest from being followed.
    auto emitChanged = [this] { emit changed(); };
    guarded(log_, QStringLiteral("Following the signed-in user"), [&] {
        if (cloudIdentityPod.isBound()) connect(&cloudIdentityPod(), &CloudIdentity::userChanged, this, emitChanged);
    });
    guarded(log_, QStringLiteral("Following the user name"),
            [&] { connect(&profileUsernameProvider(), &ProfileUsername::changed, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the application state"),
            [&] { connect(&appStatePod(), &AppStateNotifier::stateChanged, this, emitChanged); });
    followInterfaceLanguage(this, emitChanged);
}

// The error is tested first, so a value that is both failed and loading shows as failed and a tap
// can retry it. A missing or empty name is still "ready", but with the invitation as its label and
// an empty editName.
UserInfoModel::UsernameRow UserInfoModel::usernameRowOf(const FamilyValue<std::optional<QString>>& value) {
    if (value.hasError()) {
        return UsernameRow{QStringLiteral("failed"), profileText(QStringLiteral("profile.userInfo.usernameLoadFailed")), QString()};
    }
    if (value.loading || !value.value) return UsernameRow{QStringLiteral("loading"), QString(), QString()};
    const std::optional<QString>& name = *value.value;
    if (!name || name->isEmpty()) {
        return UsernameRow{QStringLiteral("ready"), profileText(QStringLiteral("profile.userInfo.setUsername")), QString()};
    }
    return UsernameRow{QStringLiteral("ready"), *name, *name};
}

// If the provider throws, the row is built from a made-up value carrying an error, which gives the
// same "failed" row, and the same retry on tap, as a failed load.
UserInfoModel::UsernameRow UserInfoModel::row() const {
    return guarded(log_, QStringLiteral("Reading the user name"), [] { return usernameRowOf(profileUsernameProvider().value()); },
                   usernameRowOf(FamilyValue<std::optional<QString>>{false, std::nullopt, QStringLiteral("unreadable")}));
}

QUrl UserInfoModel::photoUrl() const {
    const auto user = profileUser();
    if (user && user->photoUrl && !user->photoUrl->isEmpty()) return QUrl(*user->photoUrl);
    return QUrl(AppStateNotifier::avatarLink());
}

QString UserInfoModel::displayName() const {
    const auto user = profileUser();
    return user && user->displayName ? *user->displayName : QString();
}

QString UserInfoModel::accountLine() const {
    const auto user = profileUser();
    // No user and an anonymous user share one line; a signed-in user without an e-mail gets an
    // empty one.
    if (!user || user->isAnonymous) return profileText(QStringLiteral("profile.userInfo.anonymousAccount"));
    return user->email.value_or(QString());
}

void UserInfoModel::tapUsername() {
    const UsernameRow r = row();
    if (r.state == QLatin1String("loading")) return;
    if (r.state == QLatin1String("failed")) {
        guarded(log_, QStringLiteral("Retrying the user name"), [] { retryProfileUsername(); });
        return;
    }
    guarded(log_, QStringLiteral("Opening the user-name sheet"), [&] {
        // editName is passed rather than the label, so the translated "set a user name" text never
        // lands in the input field.
        appNavigationPod().openSheet(QUrl(QStringLiteral("qrc:/Tavirol/features/profile/ChangeUsernameModal.qml")),
                                     {{QStringLiteral("initialName"), r.editName}}, QStringLiteral("changeUsername"));
    });
}

// --- the user-name sheet -------------------------------------------------------------------------

ChangeUsernameViewModel::ChangeUsernameViewModel(QObject* parent) : QObject(parent) {
    followInterfaceLanguage(this, [this] { emit formChanged(); });
}

// The first broken rule wins: "a!" has 2 characters, so it gets the length message, and the
// pattern is tried only from 4 characters on.
QString ChangeUsernameViewModel::ruleMessage(const QString& name) {
    if (name.isEmpty()) return profileText(QStringLiteral("profile.changeUsername.required"));
    if (name.size() < kMinLength)
        return guarded(
            profileLog(), QStringLiteral("Translating the length rule"),
            [] {
                return i18nServicePod().translatePlural(QStringLiteral("profile.changeUsername.minLength"), kMinLength,
                                                        {QString::number(kMinLength)});
            },
            QString());
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9_]+$"));
    if (!allowed.match(name).hasMatch()) return profileText(QStringLiteral("profile.changeUsername.pattern"));
    return QString();
}

void ChangeUsernameViewModel::start(const QString& name) {
    username_ = name.left(kMaxLength);
    touched_ = false;
    emit formChanged();
}

void ChangeUsernameViewModel::setUsername(const QString& text) {
    const QString kept = text.left(kMaxLength);
    // The touched_ test matters after start("anna"): setting "anna" again still has to turn the
    // messages on, while a further identical call changes nothing and emits nothing.
    if (kept == username_ && touched_) return;
    username_ = kept;
    touched_ = true;
    emit formChanged();
}

void ChangeUsernameViewModel::setBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    emit busyChanged();
}

void ChangeUsernameViewModel::setServerError(const QString& text) {
    if (serverError_ == text) return;
    serverError_ = text;
    emit serverErrorChanged();
}

// A second request while one is running ends at once with false. Only a typed name is validated;
// generating ignores the field, which may be empty or invalid.
QCoro::Task<bool> ChangeUsernameViewModel::run(bool generate) {
    if (busy_) co_return false;
    if (!generate && !valid()) {
        touched_ = true;
        emit formChanged();
        co_return false;
    }
    // The view model can be destroyed while the request is awaited, so after the await its members
    // are reached only through this pointer.
    QPointer<ChangeUsernameViewModel> self(this);
    setServerError(QString());
    setBusy(true);
    // Both outcomes are held until busy is cleared, giving one path out of the busy state. The
    // optional also keeps a refusal with an empty message distinct from success.
    std::optional<QString> refusal;
    std::exception_ptr failure;
    try {
        // Kept for the whole request, whatever happens to the providers meanwhile.
        std::shared_ptr<UsernameSource> source = usernameSourceProvider.get();
        if (generate) {
            auto generating = source->generateUsername();
            co_await std::move(generating);
        } else {
            // A local copy lives in the coroutine frame, so edits to the field or the end of the
            // view model do not affect it during the request.
            const QString name = username_;
            auto setting = source->setUsername(name);
            co_await std::move(setting);
        }
        // Reached only when the request succeeded, and done even if the sheet is already gone,
        // since the cached name is stale either way.
        invalidateApiProfileProviders();
        // the user's own decks show their author's name
        invalidateAllPrivateDecksProviders();
    } catch (const UsernameRequestException& e) {
        refusal = e.message();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) self->setBusy(false);
    // An unexpected failure goes to the awaiting caller; a refusal stays in the sheet as
    // serverError, and false keeps it open.
    if (failure) std::rethrow_exception(failure);
    if (refusal) {
        if (self) self->setServerError(*refusal);
        co_return false;
    }
    if (self) emit self->done();
    co_return true;
}

QCoro::Task<bool> ChangeUsernameViewModel::setUsernameRequest() { return run(false); }
QCoro::Task<bool> ChangeUsernameViewModel::generateRequest() { return run(true); }

namespace {
// Nobody awaits this task, so errors are logged and shown as a toast here. The inner catch keeps a
// failing toast from throwing out of the handler.
QCoro::Task<void> runUsernameRequest(QCoro::Task<bool> request) {
    try {
        co_await std::move(request);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("profile")).error(QStringLiteral("User-name request failed"), LogError(e));
        try {
            toastPresenterPod().showTranslatedErrorToast(errorKeyOf(e));
        } catch (...) {
        }
    }
}
}  // namespace

void ChangeUsernameViewModel::change() {
    // A QCoro task starts running when called and goes on after its handle is dropped, so the
    // result need not be kept.
    guarded(log_, QStringLiteral("Changing the user name"),
            [this] { [[maybe_unused]] auto running = runUsernameRequest(setUsernameRequest()); });
}

void ChangeUsernameViewModel::generate() {
    guarded(log_, QStringLiteral("Drawing a user name"),
            [this] { [[maybe_unused]] auto running = runUsernameRequest(generateRequest()); });
}

// --- version -------------------------------------------------------------------------------------

TechInfoModel::TechInfoModel(QObject* parent) : QObject(parent) {
    // The version line is translated when read, so a language switch has to announce it again.
    followInterfaceLanguage(this, [this] { emit versionTextChanged(); });
}

QString TechInfoModel::versionTextFor(const QString& version, const QString& buildNumber) {
    QString text = profileText(QStringLiteral("profile.versionBuildInfo"), {version, buildNumber});
    // Without a build number the line keeps the version alone, never an empty "()".
    if (buildNumber.trimmed().isEmpty()) {
        static const QRegularExpression emptyBrackets(QStringLiteral("\\s*[(\\[]\\s*[)\\]]"));
        // For example, "1.4.0 ( )" becomes "1.4.0": the pattern also takes the spaces before and
        // inside the brackets, round or square.
        text.remove(emptyBrackets);
    }
    return text.trimmed();
}

QString TechInfoModel::versionText() const {
    return guarded(log_, QStringLiteral("Reading the version"), [] {
        auto& state = appStatePod();
        return versionTextFor(state.appVersion(), state.appBuildNumber());
    }, QString());
}

QString TechInfoModel::versionAccessibleName() const {
    return guarded(log_, QStringLiteral("Reading the version"), [] { return QStringLiteral("VERSION ") + appStatePod().appVersion(); },
                   QStringLiteral("VERSION"));
}

// The two checks are independent, so an address can give both lines; one matching neither,
// including the empty address left by a failed read, gives none.
QStringList TechInfoModel::apiLinesFor(const QString& backendAddress) {
    QStringList lines;
    if (backendAddress.contains(kDevelopmentBackendId)) lines << QStringLiteral("API: development");
    if (backendAddress.contains(QStringLiteral("127.0.0.1"))) lines << QStringLiteral("API: local");
    return lines;
}

QStringList TechInfoModel::apiLines() const {
    const QString address = guarded(log_, QStringLiteral("Reading the backend address"),
                                     [] { return remoteConfigPod().apiServiceBaseUrl(); }, QString());
    return apiLinesFor(address);
}

}  // namespace tavirol
