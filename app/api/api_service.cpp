/*
 * Runs the older backend's HTTP client, with an interceptor that can stop requests, renew the
 * identity token and reword failures. The token lives in the client's default headers, where
 * setAuthorization puts it and hasIdentityToken looks for it. The interceptor and the service
 * share the attempt counter: a token refresh raises it and a successful answer clears it.
 */
#include "api/api_service.h"

#include "api/client_environment.h"
#include "base/session/current_user.h"
#include "services/dotenv/dotenv_service.h"
#include "services/firebase/remote_config.h"

namespace tavirol {

namespace {

// Built on first use, so it does not depend on the order in which static objects are constructed.
const DevLogger& serviceLog() {
    static DevLogger l(QStringLiteral("ApiService"));
    return l;
}

const QString kUnknownMessage = QStringLiteral("Unknown error, please try again later");

}  // namespace

// The match is exact and case-sensitive; a body with extra spaces around the code counts as
// unknown.
ApiErrorCustomCode apiErrorCustomCodeFromBody(const QString& body) {
    if (body == QLatin1String("USERNAME_OFFENSIVE")) return ApiErrorCustomCode::usernameOffensive;
    if (body == QLatin1String("USERNAME_ALREADY_EXISTS")) return ApiErrorCustomCode::usernameAlreadyExists;
    return ApiErrorCustomCode::unknown;
}

QString apiErrorMessageForBody(const Json& body) {
    // Only a JSON string can carry a code, so an object, a list or an empty body gets the general
    // message.
    if (!body.is_string()) return kUnknownMessage;
    switch (apiErrorCustomCodeFromBody(QString::fromStdString(body.get<std::string>()))) {
        case ApiErrorCustomCode::usernameOffensive:
            return QStringLiteral("Username is possibly offensive, please try another one");
        case ApiErrorCustomCode::usernameAlreadyExists:
            return QStringLiteral("Username already exists, please try another one");
        case ApiErrorCustomCode::unknown: break;
    }
    return kUnknownMessage;
}

// The request, answer and failure steps of the older backend.
class OlderApiInterceptor final : public HttpInterceptor {
public:
    explicit OlderApiInterceptor(ApiService* service) : service_(service) {}

    QCoro::Task<void> onRequest(HttpRequest& request) override {
        if (!dotenvServicePod().isSupabaseApiEnabled()) {
            // The refusal has the same exception type as a server failure, with an empty response,
            // so callers need no separate handling for it.
            throw HttpException(HttpFailureKind::badResponse,
                                QStringLiteral("Supabase API disabled by local configuration"), request,
                                HttpResponse{});
        }
        co_return;
    }

    QCoro::Task<void> onResponse(const HttpRequest& request, HttpResponse& response) override {
        // A success gives the next expired token its full two refreshes again.
        service_->attempts_ = 0;
        // The answer's body is not logged: it may carry profile data.
        serviceLog().info(QStringLiteral("Response: ") + QString::number(response.statusCode) + QLatin1Char(' ') +
                          request.url.path());
        co_return;
    }

    QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest& request, const HttpException& error) override {
        const auto& response = error.response();
        const auto status = error.statusCode();
        serviceLog().error((status ? QString::number(*status) : QStringLiteral("null")) + QStringLiteral(": ") +
                           (response ? QStringLiteral("[%1 bytes]").arg(response->rawBody.size()) : QStringLiteral("null")) +
                           QStringLiteral(". ") +
                           (response && !response->statusMessage.isEmpty() ? response->statusMessage : QStringLiteral("null")));

        // Everything below reads the status, so failures without one leave here.
        if (error.isTransportFailure() || !status) co_return std::nullopt;

        // The repeat runs through the same client and so through this method again. Starting from
        // 0, a first 401 refreshes and sets the counter to 1, a second sets it to 2, and a third
        // falls through to the maximum-attempts failure: three sends at most.
        if (*status == 401 && service_->attempts_ < 2) {
            serviceLog().error(QStringLiteral("401 error, request new token from user"));
            CurrentUser& user = currentUserPod();
            if (!user.isSignedIn()) co_return std::nullopt;
            const std::optional<QString> token = co_await user.idToken(true);
            // With no new token a repeat would be pointless; the counter is left as it was.
            if (!token || token->isEmpty()) co_return std::nullopt;
            service_->setAuthorization(*token);
            // Must be raised before the repeat is sent: a 401 on the repeat re-enters this method,
            // and with the old count the refreshing would not end.
            service_->attempts_ += 1;
            HttpRequest repeat = request;
            // The headers of the failed request were set before the new token came, so the repeat
            // takes the defaults that setAuthorization has just updated.
            repeat.headers = service_->http().defaultHeaders();
            std::optional<HttpResponse> answer;
            std::optional<HttpException> repeatFailure;
            try {
                answer = co_await service_->http().fetch(std::move(repeat));
            } catch (const HttpException& e) {
                repeatFailure = e;
            }
            // Exactly one of the two optionals is set at this point, which is why the failure can
            // be read without a check below.
            if (answer) co_return answer;
            serviceLog().error(QStringLiteral("Error refreshing token"), LogError(*repeatFailure));
            throw *repeatFailure;
        }
        // Reached by a 401 only when both refreshes are used up.
        if (*status == 401) {
            serviceLog().error(QStringLiteral("401 error, max attempts reached"));
            throw error.withMessage(QStringLiteral("401 error, max attempts reached"), HttpFailureKind::badResponse);
        }
        if (*status == 499) {
            serviceLog().error(
                QStringLiteral("499: Unexpected token issuer, need to connect with different firebase token"));
            // This status gets no user-facing message and no refresh.
            co_return std::nullopt;
        }
        const QString message = apiErrorMessageForBody(error.responseData());
        serviceLog().error(QStringLiteral("API Error: ") + QString::number(*status) + QStringLiteral(", ") +
                           response->statusMessage + QStringLiteral(", ") + message);
        throw error.withMessage(message);
    }

private:
    // Not owned: the service owns the client that holds this interceptor. The service must stay at
    // the address it had when the interceptor was added.
    ApiService* service_;
};

namespace {
HttpHeaders olderDefaultHeaders(const QString& anonKey) {
    HttpHeaders h;
    h.set("Content-Type", "application/json");
    h.set("Authorization", "Bearer " + anonKey.toUtf8());
    // Starts empty, so hasIdentityToken is false until a token is set. The anonymous key has its
    // own header and is not touched by a token change.
    h.set("Authorization-Firebase", QByteArray());
    return h;
}
}  // namespace

ApiService::ApiService(HttpTimeouts timeouts, QString devProjectId)
    : ApiService(remoteConfigPod().apiServiceBaseUrl(), dotenvServicePod().get(DotenvVariable::apiAnonKey), timeouts,
                 std::move(devProjectId)) {}

ApiService::ApiService(const QString& baseUrl, const QString& anonKey, HttpTimeouts timeouts, QString devProjectId)
    : http_(std::make_unique<HttpClient>(baseUrl, timeouts, olderDefaultHeaders(anonKey))),
      devProjectId_(std::move(devProjectId)) {
    http_->addInterceptor(std::make_shared<OlderApiInterceptor>(this));
}

void ApiService::setAuthorization(const QString& token) {
    http_->defaultHeaders().set("Authorization-Firebase", "Bearer " + token.toUtf8());
}

void ApiService::clearAuthorization() { http_->defaultHeaders().remove("Authorization-Firebase"); }

bool ApiService::hasIdentityToken() const {
    const auto v = http_->defaultHeaders().value("Authorization-Firebase");
    // Skips the seven characters of "Bearer " and needs something other than blanks after them:
    // "Bearer abc" passes, while "Bearer " alone and a removed header do not.
    return v && v->startsWith("Bearer ") && !v->mid(7).trimmed().isEmpty();
}

bool ApiService::isLocalSource() const {
    return remoteConfigPod().apiServiceBaseUrl().contains(QLatin1String("127.0.0.1"));
}

bool ApiService::isDevSource() const {
    // The emptiness check is needed because every string contains the empty string, so each
    // address would otherwise count as development.
    return !devProjectId_.isEmpty() && remoteConfigPod().apiServiceBaseUrl().contains(devProjectId_);
}

const Pod<ApiService> apiServicePod([] { return std::make_shared<ApiService>(); });

}  // namespace tavirol
