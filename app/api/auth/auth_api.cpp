/*
 * Signs the user in to the older backend and deletes the account, both through the shared
 * ApiService. The identity token travels in that service's default headers, so it has to be set
 * there before a sign-in. The sign-in reports its result as a bool, while the deletion lets its
 * exception through.
 */
#include "api/auth/auth_api.h"

namespace tavirol {

AuthApi::AuthApi(std::shared_ptr<ApiService> api) : api_(std::move(api)) {}

const Pod<AuthApi> authApiPod([] { return std::make_shared<AuthApi>(apiServicePod.get()); });

QCoro::Task<bool> AuthApi::loginWithFirebase(QString uid) {
    // The backend takes the user id on the strength of the identity token: without one,
    // nothing is sent.
    if (!api_->hasIdentityToken()) {
        log_.error(QStringLiteral("Firebase login skipped: no identity token"));
        co_return false;
    }
    Json body = Json::object();
    body["userId"] = uid.toStdString();
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/firebase");
    request.body = std::move(body);
    // Optional because it is filled inside the try block and read after it; the catch block
    // returns, so it is set whenever the code below runs.
    std::optional<HttpResponse> response;
    try {
        response = co_await api_->http().fetch(std::move(request));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Unexpected error during Firebase login"), LogError(e));
        co_return false;
    }
    if (response->statusCode == 200) {
        log_.info(QStringLiteral("User logged in with Firebase"));
        co_return true;
    }
    if (response->statusCode == 201) {
        log_.info(QStringLiteral("User created and logged in with Firebase"));
        co_return true;
    }
    // Even a status that fetch returns without an exception, such as 204, counts as a failed
    // sign-in.
    log_.error(QStringLiteral("Unexpected status code during Firebase login"),
               LogError::object(QString::number(response->statusCode)));
    co_return false;
}

QCoro::Task<void> AuthApi::deleteUser() {
    HttpRequest request;
    request.method = "DELETE";
    request.path = QStringLiteral("/auth");
    try {
        co_await api_->http().fetch(std::move(request));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Unexpected error during user deletion"), LogError(e));
        // Rethrows the original exception, so callers can still tell an HttpException from others.
        throw;
    }
}

}  // namespace tavirol
