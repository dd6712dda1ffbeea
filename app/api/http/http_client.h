#pragma once
// The HTTP client that both backend clients stand on: QNetworkAccessManager with an
// interceptor chain, time-outs, JSON bodies, query parameters and multipart uploads.
// Every request is awaited with QCoro; failures are thrown as HttpException.
#include "api/api_json.h"
#include "api/http/cancel_token.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace tavirol {

// Header list in the order the headers were set; setting a header again replaces its
// value in place.
class HttpHeaders {
public:
    void set(const QByteArray& name, const QByteArray& value);
    void remove(const QByteArray& name);
    std::optional<QByteArray> value(const QByteArray& name) const;
    bool contains(const QByteArray& name) const { return value(name).has_value(); }
    const std::vector<std::pair<QByteArray, QByteArray>>& list() const { return list_; }
    std::vector<QByteArray> names() const;

private:
    std::vector<std::pair<QByteArray, QByteArray>> list_;
};

// One part of a multipart/form-data body.
struct MultipartField {
    QString name;
    QByteArray data;
    QString fileName;     // empty for a plain field
    QString contentType;  // empty for a plain field
};

struct HttpRequest {
    QByteArray method = "GET";
    QString path;  // absolute under the base address ("/api/v1/public/me"), or a full URL
    std::vector<std::pair<QString, QString>> query;
    HttpHeaders headers;
    std::optional<Json> body;                           // sent as JSON
    std::optional<std::vector<MultipartField>> multipart;  // sent as multipart/form-data
    // The full URL the request goes to; filled by the client before the interceptors run.
    QUrl url;
    // When set, cancelling it aborts the request (failure kind cancel).
    std::shared_ptr<CancelToken> cancelToken;
    // This request's own wait for the next piece of the answer, in place of the client's
    // receive time-out (milliseconds; 0: none).
    std::optional<int> receiveTimeoutMs;

    // Query parameters in their map text form: "{a: 1, b: x}".
    QString queryText() const;
};

// Builds a request with a method, a path, an optional JSON body and query parameters.
HttpRequest makeRequest(const char* method, QString path, std::optional<Json> body = std::nullopt,
                        std::vector<std::pair<QString, QString>> query = {});

struct HttpResponse {
    int statusCode = 0;
    QString statusMessage;
    QByteArray rawBody;
    // The body decoded: JSON when it parses, else the text; null when empty. A failure
    // answer's JSON body nested beyond json::kMaxNesting is kept as its text.
    Json data;
    HttpHeaders headers;
};

enum class HttpFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,  // an answer with a status outside 200-299, or a refused answer
    cancel,
    connectionError,
    unknown,
};
QString toString(HttpFailureKind kind);

// A failed request. `response` is set when an answer arrived.
//
// The request and the answer are shared, never copied, between copies of the failure
// (a failure is rethrown and stored by value along the interceptor chain, and its answer
// may be large).
class HttpException : public AppError {
public:
    HttpException(HttpFailureKind kind, QString message, HttpRequest request,
                  std::optional<HttpResponse> response = std::nullopt);

    HttpFailureKind kind() const { return kind_; }
    const QString& message() const { return detail(); }
    const HttpRequest& request() const { return exchange_->request; }
    const std::optional<HttpResponse>& response() const { return exchange_->response; }
    std::optional<int> statusCode() const;
    // The decoded answer body, or null when there was no answer.
    const Json& responseData() const;
    // A copy that carries another message (the kind, request and answer kept and shared).
    HttpException withMessage(const QString& message) const;
    // A copy with another kind and message (request and answer kept and shared).
    HttpException withMessage(const QString& message, HttpFailureKind kind) const;

    bool isTransportFailure() const;

private:
    struct Exchange {
        HttpRequest request;
        std::optional<HttpResponse> response;
    };
    HttpException(HttpFailureKind kind, const QString& message, std::shared_ptr<const Exchange> exchange);

    HttpFailureKind kind_;
    std::shared_ptr<const Exchange> exchange_;
};

class HttpClient;

// One step of the interceptor chain. Steps run in the order they were added for
// requests, answers and failures alike.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    // May change the request; throw an HttpException to refuse it before it is sent.
    virtual QCoro::Task<void> onRequest(HttpRequest& request);
    virtual QCoro::Task<void> onResponse(const HttpRequest& request, HttpResponse& response);
    // Gives an answer to resolve the failed request with, or nothing to pass the failure on
    // to the next step; throwing replaces the failure.
    virtual QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest& request, const HttpException& error);
};

// Time-outs in milliseconds (0: none). The first three bound each wait for the next step
// of the exchange; `totalMs` bounds the whole request, redirects included, so that a
// server that keeps sending a byte now and then cannot hold it for ever.
struct HttpTimeouts {
    int connectMs = 60 * 1000;
    int sendMs = 60 * 1000;
    int receiveMs = 60 * 1000;
    int totalMs = 120 * 1000;
};

// How the client sends one request (sendOnce):
// - Credentials (the headers named by isCredentialHeader) go only over https or to this
//   machine; a request that would send them elsewhere is refused before it is sent.
// - Redirects (301, 302, 303, 307, 308) are followed by the client itself, at most
//   kMaxRedirects, never from https to http. A request that carries credentials follows a
//   redirect only within the origin (scheme, host and port) it was sent to: a redirect
//   anywhere else fails with the redirect answer, so no credential reaches another origin.
// - An answer body larger than maxBodyBytes() fails the request as soon as it is known
//   (from its declared length, or once that many bytes have arrived); the rest is not read.
// - The status decides first: an answer outside 200-299 is the HttpException with its
//   status (badResponse) whatever its body holds. A JSON body nested deeper than
//   json::kMaxNesting fails a success answer with FormatException; under any other status
//   it is kept as its text (HttpResponse::data), so the failure keeps its status.
// - A failure that Qt reports together with a status in 200-299 (an answer whose
//   content could not be decoded, for example) fails the request: it is no empty success.
class HttpClient {
public:
    static constexpr qint64 kDefaultMaxBodyBytes = 32 * 1024 * 1024;
    static constexpr int kMaxRedirects = 10;

    HttpClient(QString baseUrl, HttpTimeouts timeouts, HttpHeaders defaultHeaders);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const QString& baseUrl() const { return baseUrl_; }
    void setBaseUrl(const QString& baseUrl) { baseUrl_ = baseUrl; }
    const HttpTimeouts& timeouts() const { return timeouts_; }
    void setTimeouts(const HttpTimeouts& t) { timeouts_ = t; }
    qint64 maxBodyBytes() const { return maxBodyBytes_; }
    void setMaxBodyBytes(qint64 bytes) { maxBodyBytes_ = bytes; }
    HttpHeaders& defaultHeaders() { return defaultHeaders_; }
    const HttpHeaders& defaultHeaders() const { return defaultHeaders_; }

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    // Sends through the interceptor chain. The request's headers are laid over the
    // default headers. Throws HttpException.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    QCoro::Task<HttpResponse> get(QString path, std::vector<std::pair<QString, QString>> query = {});
    QCoro::Task<HttpResponse> post(QString path, std::optional<Json> body = std::nullopt,
                                   std::vector<std::pair<QString, QString>> query = {});
    QCoro::Task<HttpResponse> put(QString path, std::optional<Json> body = std::nullopt);
    QCoro::Task<HttpResponse> patch(QString path, std::optional<Json> body = std::nullopt);
    QCoro::Task<HttpResponse> del(QString path, std::optional<Json> body = std::nullopt);

    // The URL a path and query resolve to under the base address.
    QUrl resolve(const QString& path, const std::vector<std::pair<QString, QString>>& query) const;

    // Sends the request as it stands, without running the interceptors (interceptors that
    // repeat a request call fetch instead).
    QCoro::Task<HttpResponse> sendOnce(HttpRequest request);

private:
    QString baseUrl_;
    HttpTimeouts timeouts_;
    qint64 maxBodyBytes_ = kDefaultMaxBodyBytes;
    HttpHeaders defaultHeaders_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
    std::unique_ptr<QNetworkAccessManager> nam_;
};

// Percent-encodes one URL path segment (also "/", "?", "#" and "%").
QString encodePathSegment(const QString& segment);

// True for https, and for http to a loopback address (localhost, 127.0.0.0/8, ::1).
bool isSecureOrLoopback(const QUrl& url);

// Headers that carry a secret: "Authorization" and its variants ("Authorization-Firebase",
// "Proxy-Authorization"), "apikey" and "Cookie" (names in any letter case).
bool isCredentialHeader(const QByteArray& name);

// Same scheme, host and port (default ports filled in).
bool isSameOrigin(const QUrl& a, const QUrl& b);

}  // namespace tavirol
