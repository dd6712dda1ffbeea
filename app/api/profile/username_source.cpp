/*
 * Puts two back ends behind one user-name interface and decides which failures deserve another
 * attempt. Each source awaits its API client, turns blank fetched names into nothing, and turns
 * HTTP failures of a change into a UsernameRequestException with a text for the user. Failures of
 * getUsername() pass through untouched, because isRetryableUsernameFailure has to see the original
 * HttpException.
 */
#include "api/profile/username_source.h"

#include "api/client_environment.h"
#include "services/firebase/remote_config.h"

namespace tavirol {

namespace {

const QString kUnknown = QStringLiteral("Unknown error, please try again later");

// Gives "ann" for "  ann " and nothing for "   ", so callers need to test for a missing name in
// one way only.
std::optional<QString> trimmedOrNothing(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    const QString t = name->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// The one list behind the getter and setter below. The getter copies it, so a fetch already
// running keeps its own waits. With 2 s and 5 s a fetch makes at most three attempts.
std::vector<std::chrono::milliseconds>& delays() {
    static std::vector<std::chrono::milliseconds> d{std::chrono::seconds(2), std::chrono::seconds(5)};
    return d;
}

}  // namespace

QString serverUsernameErrorMessage(const HttpException& error) {
    const Json* details = json::member(error.responseData(), "details");
    // A missing or non-object "details" leaves the reason null, and the general text is returned.
    const Json* reason = details && details->is_object() ? json::member(*details, "reason") : nullptr;
    if (reason && reason->is_string()) {
        const std::string r = reason->get<std::string>();
        if (r == "username_taken") return QStringLiteral("Username already exists, please try another one");
        if (r == "invalid_username") return uiTranslatorPod().translate(QStringLiteral("profile.changeUsername.pattern"));
    }
    return kUnknown;
}

QCoro::Task<std::optional<QString>> ServerUsernameSource::getUsername() {
    const QString name = co_await me_->getUsername();
    co_return trimmedOrNothing(name);
}

QCoro::Task<QString> ServerUsernameSource::setUsername(QString username) {
    std::optional<QString> result;
    std::optional<HttpException> failure;
    try {
        result = co_await me_->setUsername(username);
    } catch (const HttpException& e) {
        failure = e;
    }
    // Reached with either a failure or a result set, so the dereference below always finds a
    // value. Exceptions other than HttpException skip this conversion.
    if (failure) throw UsernameRequestException(serverUsernameErrorMessage(*failure));
    co_return *result;
}

QCoro::Task<QString> ServerUsernameSource::generateUsername() {
    std::optional<QString> result;
    std::optional<HttpException> failure;
    try {
        result = co_await me_->generateUsername();
    } catch (const HttpException& e) {
        failure = e;
    }
    if (failure) throw UsernameRequestException(serverUsernameErrorMessage(*failure));
    co_return *result;
}

QCoro::Task<std::optional<QString>> SupabaseUsernameSource::getUsername() {
    const ApiProfileModel profile = co_await profile_->getUserProfile();
    co_return trimmedOrNothing(profile.username);
}

QCoro::Task<QString> SupabaseUsernameSource::setUsername(QString username) {
    std::optional<HttpException> failure;
    try {
        co_await profile_->setUsername(username);
    } catch (const HttpException& e) {
        failure = e;
    }
    if (failure) throw UsernameRequestException(failure->message().isEmpty() ? kUnknown : failure->message());
    // The older backend's call hands back no name, so the requested one is returned exactly as it
    // was passed in.
    co_return username;
}

QCoro::Task<QString> SupabaseUsernameSource::generateUsername() {
    std::optional<HttpResponse> response;
    std::optional<HttpException> failure;
    try {
        response = co_await profile_->generateUsername();
    } catch (const HttpException& e) {
        failure = e;
    }
    if (failure) throw UsernameRequestException(failure->message().isEmpty() ? kUnknown : failure->message());
    const Json* name = json::member(response->data, "username");
    // A missing or non-text "username" gives an empty string rather than an exception, so the
    // caller has to handle an empty name.
    co_return (name && name->is_string()) ? QString::fromStdString(name->get<std::string>()) : QString();
}

std::shared_ptr<UsernameSource> chooseUsernameSource() {
    if (remoteConfigPod().areUsernamesFromSupabase()) return std::make_shared<SupabaseUsernameSource>(profileApiPod.get());
    return std::make_shared<ServerUsernameSource>(meApiPod.get());
}

std::vector<std::chrono::milliseconds> profileRequestRetryDelays() { return delays(); }
void setProfileRequestRetryDelays(std::vector<std::chrono::milliseconds> d) { delays() = std::move(d); }

bool isRetryableUsernameFailure(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the type held by the pointer is found. A null pointer, or an exception
        // that is not an HttpException, ends at the final false.
        if (error) std::rethrow_exception(error);
    } catch (const HttpException& e) {
        // A status decides alone, before the kind is looked at: 503 is tried again, 404 is not.
        if (const auto status = e.statusCode()) return *status >= 500;
        if (e.kind() == HttpFailureKind::badResponse || e.kind() == HttpFailureKind::cancel) return false;
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace tavirol
