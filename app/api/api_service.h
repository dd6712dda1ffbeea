#pragma once
// ApiService: the HTTP client of the older backend (sign-in bridge, user names, public
// decks). It sends the anonymous key and the identity token as default headers, refreshes
// the identity token on 401 (at most twice until the next success), and turns error
// answers into user-facing messages.
#include "api/http/http_client.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QString>
#include <memory>

namespace tavirol {

// The plain-text error codes of the older backend.
enum class ApiErrorCustomCode { usernameOffensive, usernameAlreadyExists, unknown };
ApiErrorCustomCode apiErrorCustomCodeFromBody(const QString& body);
// The user-facing message of an error body.
QString apiErrorMessageForBody(const Json& body);

class ApiService {
public:
    static constexpr HttpTimeouts kDefaultTimeouts{10 * 1000, 20 * 1000, 20 * 1000};

    // Base address from remoteConfigPod().apiServiceBaseUrl() and the key from "API_ANON_KEY",
    // both read once here. `devProjectId` is the development project's identifier (empty:
    // no address counts as development).
    explicit ApiService(HttpTimeouts timeouts = kDefaultTimeouts, QString devProjectId = {});
    ApiService(const QString& baseUrl, const QString& anonKey, HttpTimeouts timeouts = kDefaultTimeouts,
               QString devProjectId = {});

    HttpClient& http() { return *http_; }

    // Sets "Authorization-Firebase" to "Bearer " and the token (the empty token gives
    // "Bearer " alone).
    void setAuthorization(const QString& token);
    // Removes "Authorization-Firebase".
    void clearAuthorization();
    // Whether "Authorization-Firebase" carries a non-empty token.
    bool hasIdentityToken() const;

    // The current remote base address contains "127.0.0.1".
    bool isLocalSource() const;
    // The current remote base address contains the development project's identifier.
    bool isDevSource() const;

    int attemptCounter() const { return attempts_; }

private:
    friend class OlderApiInterceptor;
    std::unique_ptr<HttpClient> http_;
    QString devProjectId_;
    int attempts_ = 0;
};

extern const Pod<ApiService> apiServicePod;

}  // namespace tavirol
