#pragma once
// The HTTP client that both backend clients stand on: QNetworkAccessManager with an
// interceptor chain, time-outs, JSON bodies, query parameters and multipart uploads.
// Every request is awaited with QCoro; failures are thrown as HttpException.
#include "api/api_json.h"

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
    // The body decoded: JSON when it parses, else the text; null when empty.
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
class HttpException : public AppError {
public:
    HttpException(HttpFailureKind kind, QString message, HttpRequest request,
                  std::optional<HttpResponse> response = std::nullopt);

    HttpFailureKind kind() const { return kind_; }
    const QString& message() const { return detail(); }
    const HttpRequest& request() const { return request_; }
    const std::optional<HttpResponse>& response() const { return response_; }
    std::optional<int> statusCode() const;
    // The decoded answer body, or null when there was no answer.
    const Json& responseData() const;
    // A copy that carries another message (the kind, request and answer kept).
    HttpException withMessage(const QString& message) const;

    bool isTransportFailure() const;

private:
    HttpFailureKind kind_;
    HttpRequest request_;
    std::optional<HttpResponse> response_;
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

struct HttpTimeouts {
    int connectMs = 60 * 1000;
    int sendMs = 60 * 1000;
    int receiveMs = 60 * 1000;
};

class HttpClient {
public:
    HttpClient(QString baseUrl, HttpTimeouts timeouts, HttpHeaders defaultHeaders);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const QString& baseUrl() const { return baseUrl_; }
    void setBaseUrl(const QString& baseUrl) { baseUrl_ = baseUrl; }
    const HttpTimeouts& timeouts() const { return timeouts_; }
    void setTimeouts(const HttpTimeouts& t) { timeouts_ = t; }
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
    HttpHeaders defaultHeaders_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
    std::unique_ptr<QNetworkAccessManager> nam_;
};

// Percent-encodes one URL path segment (also "/", "?", "#" and "%").
QString encodePathSegment(const QString& segment);

// True for https, and for http to a loopback address (localhost, 127.0.0.0/8, ::1).
bool isSecureOrLoopback(const QUrl& url);

}  // namespace tavirol
