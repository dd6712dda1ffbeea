/*
 * Sends one described call to the backend and hands back JSON, or throws CloudError. send() builds
 * the request, adds the bearer token if there is one, and fetches through http(), which keeps a
 * single HttpClient and points it at the current base address before the request goes out. HTTP
 * failures are then sorted: no answer and server errors take the call's own network code, while
 * other refusals keep the code from the answer. isRefusedToken() lets callers pick out the
 * refusals that a new token may cure.
 */
#include "services/firebase/cloud_backend_client.h"

#include "platform/cloud_common.h"
#include "services/dotenv/dotenv_service.h"

namespace tavirol {

CloudBackendClient::CloudBackendClient(std::function<QString()> baseUrl, HttpTimeouts timeouts)
    : baseUrl_(std::move(baseUrl)), timeouts_(timeouts) {}

CloudBackendClient::~CloudBackendClient() = default;

QString CloudBackendClient::environmentBaseUrl() {
    return dotenvServicePod().get(DotenvVariable::publicApiUrl).trimmed();
}

// Trailing slashes go first, so a base ending in "//" still yields one slash before "cloud/v1".
HttpClient& CloudBackendClient::http() {
    // The address is asked at every request: the backend may have moved since.
    QString base = baseUrl_ ? baseUrl_() : QString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    base += QStringLiteral("/cloud/v1");
    // The client is built at the first request and reused; later requests change its address
    // alone, so timeouts and headers stay as first set.
    if (!http_) {
        HttpHeaders headers;
        headers.set("Content-Type", "application/json");
        http_ = std::make_unique<HttpClient>(base, timeouts_, headers);
    } else {
        http_->setBaseUrl(base);
    }
    return *http_;
}

bool isRefusedToken(const QString& code) {
    return code == QLatin1String("user-token-expired") || code == QLatin1String("invalid-user-token") ||
           code == QLatin1String("unauthenticated");
}

QCoro::Task<Json> CloudBackendClient::send(Call call, QByteArray* raw) {
    HttpRequest request = makeRequest(call.method.constData(), call.path, std::move(call.body), std::move(call.query));
    if (call.idToken) request.headers.set("Authorization", "Bearer " + call.idToken->toUtf8());
    std::optional<HttpResponse> answer;
    std::optional<CloudError> failure;
    try {
        auto t = http().fetch(std::move(request));
        answer = co_await t;
    } catch (const HttpException& e) {
        if (e.isTransportFailure() || !e.response()) {
            failure = CloudError(call.networkCode, QStringLiteral("the cloud backend cannot be reached"));
        } else if (e.statusCode().value_or(0) >= 500) {
            // A server error (a gateway whose backend is down, a backend that failed) says
            // nothing about the request: it fails as an unreachable backend does, and a later
            // request goes through again; a session is never ended by one.
            failure = CloudError(call.networkCode, QStringLiteral("the cloud backend failed: status ") +
                                                       QString::number(e.statusCode().value_or(0)));
        } else {
            // A body {"error": {"code": "not-found"}} with status 404 gives the code "not-found"
            // and the message "status 404"; without a text code it is "unknown".
            const Json& data = e.responseData();
            const Json* error = json::member(data, "error");
            const Json* code = error ? json::member(*error, "code") : nullptr;
            const Json* message = error ? json::member(*error, "message") : nullptr;
            failure = CloudError(code && code->is_string() ? QString::fromStdString(code->get<std::string>())
                                                           : QStringLiteral("unknown"),
                                 message && message->is_string() ? QString::fromStdString(message->get<std::string>())
                                                                 : QStringLiteral("status ") +
                                                                       QString::number(e.statusCode().value_or(0)));
        }
    } catch (const AppError&) {
        // No usable address: no backend to reach.
        failure = CloudError(call.networkCode, QStringLiteral("the cloud backend's address is not usable"));
    }
    if (failure) throw *failure;
    // `raw` is filled on success alone, and must stay valid until the task ends.
    if (raw) *raw = answer->rawBody;
    Json data = answer->data;
    co_return data;
}

}  // namespace tavirol
