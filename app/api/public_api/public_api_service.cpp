/*
 * Builds the HTTP client for the public backend and gives family clients a common way to send
 * requests through it. Creation checks the base address, then installs a step that adds identity
 * and device headers and a step that logs. A family request goes through requestObject to
 * requestAny, which awaits the client and logs a failure before throwing it on. The header step
 * keeps the app version and time zone between requests, while token, device id and locale are
 * asked for each time.
 */
#include "api/public_api/public_api_service.h"

#include "base/session/current_user.h"
#include "platform/package_info.h"
#include "services/dotenv/dotenv_service.h"

#include <QUrl>

namespace tavirol {

namespace {

const DevLogger& serviceLog() {
    static DevLogger l(QStringLiteral("public-api-service"));
    return l;
}

// Adds the headers of every request, in this order: Authorization, X-Device-ID,
// X-Platform, X-App-Version, X-Timezone, X-Locale.
class PublicHeadersStep final : public HttpInterceptor {
public:
    // A std::exception here is logged and not thrown on, so it does not stop the request. Headers
    // set before it stay and later ones are left out: if the device id fails, Authorization may be
    // present but X-Platform is not.
    QCoro::Task<void> onRequest(HttpRequest& request) override {
        try {
            CurrentUser& user = currentUserPod();
            if (user.isSignedIn()) {
                const std::optional<QString> token = co_await user.idToken(false);
                // A signed-in user without a token gets no Authorization header at all, rather
                // than an empty one.
                if (token && !token->isEmpty()) request.headers.set("Authorization", "Bearer " + token->toUtf8());
            }
            const QString deviceId = co_await deviceIdSourcePod().deviceId();
            if (!deviceId.isEmpty()) request.headers.set("X-Device-ID", deviceId.toUtf8());
            request.headers.set("X-Platform", "iOS");
            if (!version_) {
                QString v = packageInfoSourcePod().packageInfo().version;
                // Cuts off the build part: in "2.4.1+87" the plus is at index 5, which leaves
                // "2.4.1".
                const qsizetype plus = v.indexOf(QLatin1Char('+'));
                if (plus >= 0) v.truncate(plus);
                version_ = v;
            }
            request.headers.set("X-App-Version", version_->toUtf8());
            // Read once and kept, even when empty; an empty name is then left out of each request.
            if (!timeZone_) timeZone_ = deviceContextSourcePod().timeZoneName().trimmed();
            if (!timeZone_->isEmpty()) request.headers.set("X-Timezone", timeZone_->toUtf8());
            if (const auto tag = deviceLocaleTag(deviceContextSourcePod().preferredLocale()))
                request.headers.set("X-Locale", tag->toUtf8());
        } catch (const std::exception& e) {
            serviceLog().error(QStringLiteral("Failed to add request headers"), LogError(e));
        }
    }

private:
    std::optional<QString> version_;
    std::optional<QString> timeZone_;
};

// Request, answer and failure lines. Headers and bodies are not logged.
class PublicLoggingStep final : public HttpInterceptor {
public:
    QCoro::Task<void> onRequest(HttpRequest& request) override {
        serviceLog().info(QStringLiteral("Request: ") + QString::fromLatin1(request.method) + QLatin1Char(' ') +
                          request.url.toString() + QStringLiteral(" query=") + request.queryText());
        // Makes the function a coroutine, which its Task return type needs as nothing is awaited
        // here.
        co_return;
    }
    QCoro::Task<void> onResponse(const HttpRequest& request, HttpResponse& response) override {
        serviceLog().info(QStringLiteral("Response: ") + QString::number(response.statusCode) + QLatin1Char(' ') +
                          request.url.toString());
        co_return;
    }
    QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest&, const HttpException& error) override {
        // A failure without a status is logged as "null".
        const auto status = error.statusCode();
        serviceLog().error(QStringLiteral("Error: ") + error.message() + QStringLiteral(" (") +
                               (status ? QString::number(*status) : QStringLiteral("null")) + QLatin1Char(')'),
                           LogError(error));
        // Supplies no response in place of the failure, so this step only records it.
        co_return std::nullopt;
    }
};

HttpHeaders defaultHeaders() {
    HttpHeaders h;
    h.set("Content-Type", "application/json");
    return h;
}

}  // namespace

QString PublicApiService::checkBaseUrl(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty())
        throw StateException(
            QStringLiteral("Missing PUBLIC_API_URL env variable. Check your mobile environment configuration."));
    const QUrl url(text, QUrl::StrictMode);
    // The host test refuses texts that parse but name no server: "backend/v1" is a valid relative
    // path with an empty host.
    if (!url.isValid() || url.host().isEmpty()) throw StateException(QStringLiteral("Invalid PUBLIC_API_URL: ") + text);
    // Resolves dot segments, so a path "/api/./v1" becomes "/api/v1".
    return url.toString(QUrl::NormalizePathSegments);
}

QString PublicApiService::resolveBaseUrl() { return checkBaseUrl(dotenvServicePod().get(DotenvVariable::publicApiUrl)); }

PublicApiService::PublicApiService(HttpTimeouts timeouts) : PublicApiService(resolveBaseUrl(), timeouts) {}

// The address is checked before the client is built, so a bad one throws and no service object
// comes into being.
PublicApiService::PublicApiService(const QString& baseUrl, HttpTimeouts timeouts)
    : http_(std::make_unique<HttpClient>(checkBaseUrl(baseUrl), timeouts, defaultHeaders())) {
    http_->addInterceptor(std::make_shared<PublicHeadersStep>());
    http_->addInterceptor(std::make_shared<PublicLoggingStep>());
}

// The new address is resolved before the client is touched; if that throws, the client keeps its
// old one.
void PublicApiService::reloadBaseUrl() { http_->setBaseUrl(resolveBaseUrl()); }

const Pod<PublicApiService> publicApiServicePod([] { return std::make_shared<PublicApiService>(); });

std::optional<QString> deviceLocaleTag(const LocaleParts& locale) {
    const QString language = canonicalLanguageCode(locale.languageCode);
    // Tested after the code is made canonical. Empty parts are then skipped: "zh", "Hant", "TW"
    // give "zh-Hant-TW", and "de" with no script and "AT" gives "de-AT".
    if (language.isEmpty() || language == QLatin1String("und")) return std::nullopt;
    QStringList parts{language};
    if (!locale.scriptCode.isEmpty()) parts << locale.scriptCode;
    if (!locale.countryCode.isEmpty()) parts << locale.countryCode;
    return parts.join(QLatin1Char('-'));
}


// The call record is copied but its log is a reference, so that logger must outlive the awaited
// request.
QCoro::Task<Json> requestAny(PublicApiService& api, HttpRequest request, FamilyCall call) {
    HttpResponse response;
    try {
        response = co_await api.http().fetch(std::move(request));
    } catch (const HttpException& e) {
        if (call.warnOnFailure) call.log.warning(call.failureLine, LogError(e.message()));
        else call.log.error(call.failureLine, LogError(e));
        throw;
    }
    co_return std::move(response.data);
}

QCoro::Task<Json> requestObject(PublicApiService& api, HttpRequest request, FamilyCall call) {
    // The record is passed as a copy because it is needed again below. An HTTP failure has been
    // logged by then and passes through without a second line.
    Json data = co_await requestAny(api, std::move(request), call);
    // An array, a plain value or a null body is refused here, so callers can read members straight
    // away.
    if (!data.is_object()) {
        if (call.logFormat) call.log.error(call.formatText);
        throw FormatException(call.formatText);
    }
    co_return data;
}

}  // namespace tavirol
