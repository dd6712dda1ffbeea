#pragma once
// The desktop's way to its cloud: the development backend's "/cloud/v1" routes (identity,
// user documents, file storage, callables). One client is shared by the four desktop cloud
// layers (CloudBackendAuth, CloudBackendDocumentStore, CloudBackendFileStorage,
// CloudBackendFunctions).
//
// A refusal comes back as CloudError with the code of the answer's {"error": {"code"}}; a
// request that reaches no backend fails with the caller's network code (the identity
// service's "network-request-failed", the document store's "unavailable", ...), so that
// callers treat it as a network failure and a later request goes through again.
#include "api/api_json.h"
#include "api/http/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

class CloudBackendClient {
public:
    // `baseUrl` gives the backend's address (the "/cloud/v1" routes hang under it); asked
    // at each request, so that the environment file can be loaded after binding.
    explicit CloudBackendClient(std::function<QString()> baseUrl, HttpTimeouts timeouts = {5000, 15000, 15000, 30000});
    ~CloudBackendClient();

    // The address from the environment file: the one the public API client uses.
    static QString environmentBaseUrl();

    struct Call {
        QByteArray method = "GET";
        QString path;  // under "/cloud/v1", starting with "/"
        std::optional<Json> body;
        std::vector<std::pair<QString, QString>> query;
        std::optional<QString> idToken;  // sent as "Authorization: Bearer <token>"
        QString networkCode;             // the failure code when no backend answers
    };
    // The answer's body (JSON; the raw bytes in `raw` when given). Throws CloudError.
    QCoro::Task<Json> send(Call call, QByteArray* raw = nullptr);

private:
    HttpClient& http();

    std::function<QString()> baseUrl_;
    HttpTimeouts timeouts_;
    std::unique_ptr<HttpClient> http_;
};

// True for the refusals of a token that no longer opens anything (expired, not valid, or
// its account gone): a new token is asked for once.
bool isRefusedToken(const QString& code);

}  // namespace tavirol
