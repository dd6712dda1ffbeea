#pragma once
// PublicApiService: the one HTTP client of the backend's public interface. Every family
// client of that interface sends through the same instance (publicApiServicePod). Its
// interceptor chain adds the headers, then logs the request, answer or failure.
#include "api/client_environment.h"
#include "api/http/http_client.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QString>
#include <memory>
#include <optional>

namespace tavirol {

class PublicApiService {
public:
    // Resolves the base address ("TAVIROL_API_URL"); throws StateException when it is
    // missing or invalid.
    explicit PublicApiService(HttpTimeouts timeouts = HttpTimeouts{});
    // For tests and tools: a given base address, still checked.
    PublicApiService(const QString& baseUrl, HttpTimeouts timeouts);

    HttpClient& http() { return *http_; }

    // Resolves the base address again and sets it on the client; fails as creation does.
    void reloadBaseUrl();

    // "TAVIROL_API_URL" trimmed and checked; the parsed address in its normalised form.
    static QString resolveBaseUrl();
    static QString checkBaseUrl(const QString& text);

private:
    std::unique_ptr<HttpClient> http_;
};

extern const Pod<PublicApiService> publicApiServicePod;

// The language tag sent as "X-Locale": language (deprecated codes replaced), script and
// region joined by "-"; nothing for an empty or "und" language.
std::optional<QString> deviceLocaleTag(const LocaleParts& locale);

// Runs one family operation's request and checks that the answer is a JSON object.
// - an HTTP failure: logs `failureLine` (error level with the failure, or warning level
//   with the failure's message when `warnOnFailure`) and rethrows it unchanged;
// - an answer that is not an object: logs `formatText` at error level (unless
//   `logFormat` is false) and throws FormatException(formatText).
struct FamilyCall {
    const DevLogger& log;
    QString failureLine;
    QString formatText;
    bool warnOnFailure = false;
    bool logFormat = true;
};
QCoro::Task<Json> requestObject(PublicApiService& api, HttpRequest request, FamilyCall call);
// The same without the shape check: the decoded body as it came.
QCoro::Task<Json> requestAny(PublicApiService& api, HttpRequest request, FamilyCall call);


}  // namespace tavirol
