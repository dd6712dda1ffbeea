#include "api/http/http_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

namespace tavirol {

// --- headers ----------------------------------------------------------------------------

void HttpHeaders::set(const QByteArray& name, const QByteArray& value) {
    for (auto& [n, v] : list_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    list_.emplace_back(name, value);
}

void HttpHeaders::remove(const QByteArray& name) {
    std::erase_if(list_, [&](const auto& p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray& name) const {
    for (const auto& [n, v] : list_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

std::vector<QByteArray> HttpHeaders::names() const {
    std::vector<QByteArray> out;
    for (const auto& p : list_) out.push_back(p.first);
    return out;
}

QString HttpRequest::queryText() const {
    QStringList parts;
    for (const auto& [k, v] : query) parts << k + QStringLiteral(": ") + v;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// --- failures ---------------------------------------------------------------------------

QString toString(HttpFailureKind kind) {
    switch (kind) {
        case HttpFailureKind::connectionTimeout: return QStringLiteral("connectionTimeout");
        case HttpFailureKind::sendTimeout: return QStringLiteral("sendTimeout");
        case HttpFailureKind::receiveTimeout: return QStringLiteral("receiveTimeout");
        case HttpFailureKind::badCertificate: return QStringLiteral("badCertificate");
        case HttpFailureKind::badResponse: return QStringLiteral("badResponse");
        case HttpFailureKind::cancel: return QStringLiteral("cancel");
        case HttpFailureKind::connectionError: return QStringLiteral("connectionError");
        case HttpFailureKind::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

HttpException::HttpException(HttpFailureKind kind, QString message, HttpRequest request,
                             std::optional<HttpResponse> response)
    : AppError(message),
      kind_(kind),
      request_(std::move(request)),
      response_(std::move(response)) {}

std::optional<int> HttpException::statusCode() const {
    if (!response_ || response_->statusCode == 0) return std::nullopt;
    return response_->statusCode;
}

const Json& HttpException::responseData() const {
    static const Json null;
    return response_ ? response_->data : null;
}

HttpException HttpException::withMessage(const QString& message) const {
    return HttpException(kind_, message, request_, response_);
}

bool HttpException::isTransportFailure() const {
    switch (kind_) {
        case HttpFailureKind::connectionTimeout:
        case HttpFailureKind::sendTimeout:
        case HttpFailureKind::receiveTimeout:
        case HttpFailureKind::connectionError:
        case HttpFailureKind::cancel:
            return true;
        default:
            return !response_.has_value();
    }
}

// --- interceptor defaults ------------------------------------------------------------------

QCoro::Task<void> HttpInterceptor::onRequest(HttpRequest&) { co_return; }
QCoro::Task<void> HttpInterceptor::onResponse(const HttpRequest&, HttpResponse&) { co_return; }
QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onError(const HttpRequest&, const HttpException&) {
    co_return std::nullopt;
}

// --- helpers -------------------------------------------------------------------------------

QString encodePathSegment(const QString& segment) {
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

bool isSecureOrLoopback(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

Json decodeBody(const QByteArray& raw, const QByteArray& contentType) {
    if (raw.isEmpty()) return Json();
    if (contentType.toLower().contains("json")) {
        Json parsed = Json::parse(raw.constData(), raw.constData() + raw.size(), nullptr, false);
        if (!parsed.is_discarded()) return parsed;
    }
    return Json(QString::fromUtf8(raw).toStdString());
}

HttpFailureKind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::OperationCanceledError: return HttpFailureKind::cancel;
        case QNetworkReply::SslHandshakeFailedError: return HttpFailureKind::badCertificate;
        case QNetworkReply::TimeoutError: return HttpFailureKind::receiveTimeout;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::UnknownNetworkError:
            return HttpFailureKind::connectionError;
        default: return HttpFailureKind::unknown;
    }
}

enum class Phase { connecting, sending, receiving };

}  // namespace

// --- client ----------------------------------------------------------------------------------

HttpClient::HttpClient(QString baseUrl, HttpTimeouts timeouts, HttpHeaders defaultHeaders)
    : baseUrl_(std::move(baseUrl)),
      timeouts_(timeouts),
      defaultHeaders_(std::move(defaultHeaders)),
      nam_(std::make_unique<QNetworkAccessManager>()) {
    nam_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) {
    interceptors_.push_back(std::move(interceptor));
}

QUrl HttpClient::resolve(const QString& path, const std::vector<std::pair<QString, QString>>& query) const {
    QUrl url;
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        url = QUrl(path, QUrl::StrictMode);
    } else {
        QString base = baseUrl_;
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        url = QUrl(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path), QUrl::TolerantMode);
    }
    if (!query.empty()) {
        QUrlQuery q;
        for (const auto& [k, v] : query)
            q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(k)), QString::fromLatin1(QUrl::toPercentEncoding(v)));
        url.setQuery(q);
    }
    return url;
}

HttpRequest makeRequest(const char* method, QString path, std::optional<Json> body,
                        std::vector<std::pair<QString, QString>> query) {
    HttpRequest r;
    r.method = method;
    r.path = std::move(path);
    r.body = std::move(body);
    r.query = std::move(query);
    return r;
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, std::vector<std::pair<QString, QString>> query) {
    co_return co_await fetch(makeRequest("GET", std::move(path), std::nullopt, std::move(query)));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, std::optional<Json> body,
                                           std::vector<std::pair<QString, QString>> query) {
    co_return co_await fetch(makeRequest("POST", std::move(path), std::move(body), std::move(query)));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, std::optional<Json> body) {
    co_return co_await fetch(makeRequest("PUT", std::move(path), std::move(body)));
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, std::optional<Json> body) {
    co_return co_await fetch(makeRequest("PATCH", std::move(path), std::move(body)));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, std::optional<Json> body) {
    co_return co_await fetch(makeRequest("DELETE", std::move(path), std::move(body)));
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
    // Defaults first, then the request's own headers in place.
    HttpHeaders merged = defaultHeaders_;
    for (const auto& [n, v] : request.headers.list()) merged.set(n, v);
    request.headers = std::move(merged);
    request.url = resolve(request.path, request.query);

    // A refusal in a request step goes straight to the caller.
    const auto chain = interceptors_;
    for (const auto& step : chain) co_await step->onRequest(request);

    std::optional<HttpResponse> response;
    std::optional<HttpException> failure;
    try {
        response = co_await sendOnce(request);
    } catch (const HttpException& e) {
        failure = e;
    }

    if (response) {
        for (const auto& step : chain) co_await step->onResponse(request, *response);
        co_return std::move(*response);
    }

    for (const auto& step : chain) {
        std::optional<HttpResponse> resolved;
        std::optional<HttpException> replaced;
        try {
            resolved = co_await step->onError(request, *failure);
        } catch (const HttpException& e) {
            replaced = e;
        }
        if (resolved) co_return std::move(*resolved);
        if (replaced) failure = std::move(replaced);
    }
    throw *failure;
}

QCoro::Task<HttpResponse> HttpClient::sendOnce(HttpRequest request) {
    if (request.url.isEmpty()) request.url = resolve(request.path, request.query);
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw HttpException(HttpFailureKind::unknown, QStringLiteral("Invalid request address"), request);

    QNetworkRequest qreq(request.url);
    QByteArray data;
    std::unique_ptr<QHttpMultiPart> multipart;
    HttpHeaders headers = request.headers;
    // Credentials travel only over https, or plain http to this machine.
    if (!isSecureOrLoopback(request.url)) {
        for (const auto& [n, v] : headers.list()) {
            if (n.toLower().startsWith("authorization") && v.startsWith("Bearer ") && v.size() > 7)
                throw HttpException(HttpFailureKind::cancel,
                                    QStringLiteral("Refused to send credentials over an insecure connection"),
                                    request);
        }
    }
    if (request.multipart) {
        headers.remove("Content-Type");
        multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        for (const auto& field : *request.multipart) {
            QHttpPart part;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(field.name);
            if (!field.fileName.isEmpty()) disposition += QStringLiteral("; filename=\"%1\"").arg(field.fileName);
            part.setRawHeader("Content-Disposition", disposition.toUtf8());
            if (!field.contentType.isEmpty()) part.setRawHeader("Content-Type", field.contentType.toUtf8());
            part.setBody(field.data);
            multipart->append(part);
        }
    } else if (request.body) {
        data = QByteArray::fromStdString(request.body->dump());
    }
    for (const auto& [n, v] : headers.list()) qreq.setRawHeader(n, v);
    qreq.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkReply* raw = nullptr;
    if (multipart) {
        raw = nam_->sendCustomRequest(qreq, request.method, multipart.get());
        multipart.release()->setParent(raw);
    } else if (request.method == "GET" && data.isEmpty()) {
        raw = nam_->get(qreq);
    } else {
        raw = nam_->sendCustomRequest(qreq, request.method, data);
    }
    QPointer<QNetworkReply> reply(raw);

    // Time-outs: connecting until the request is written, sending while the body goes
    // out, receiving while waiting for or reading the answer (reset by every progress).
    Phase phase = Phase::connecting;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    const auto arm = [&](Phase p) {
        phase = p;
        const int ms = p == Phase::connecting ? timeouts_.connectMs
                       : p == Phase::sending  ? timeouts_.sendMs
                                              : timeouts_.receiveMs;
        if (ms > 0) timer.start(ms);
        else timer.stop();
    };
    QObject::connect(&timer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [&arm](qint64 sent, qint64 total) {
        arm(sent < total ? Phase::sending : Phase::receiving);
    });
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [&arm] { arm(Phase::receiving); });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&arm] { arm(Phase::receiving); });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [&arm](qint64, qint64) { arm(Phase::receiving); });
    arm(Phase::connecting);

    if (!raw->isFinished()) co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));
    timer.stop();
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    raw->deleteLater();

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();

    if (timedOut) {
        const HttpFailureKind kind = phase == Phase::connecting ? HttpFailureKind::connectionTimeout
                                     : phase == Phase::sending  ? HttpFailureKind::sendTimeout
                                                                : HttpFailureKind::receiveTimeout;
        const int ms = phase == Phase::connecting ? timeouts_.connectMs
                       : phase == Phase::sending  ? timeouts_.sendMs
                                                  : timeouts_.receiveMs;
        throw HttpException(kind, QStringLiteral("The request timed out after %1 ms (%2)").arg(ms).arg(toString(kind)),
                            request);
    }
    // A failure below the HTTP layer (refused, closed, reset) is a transport failure even
    // when a status line had already arrived.
    const int errorCode = static_cast<int>(error);
    if (!statusAttr.isValid() || (errorCode >= 1 && errorCode < 200)) {
        throw HttpException(kindOf(error), raw->errorString(), request);
    }

    HttpResponse response;
    response.statusCode = statusAttr.toInt();
    response.statusMessage = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.rawBody = raw->readAll();
    for (const auto& [n, v] : raw->rawHeaderPairs()) response.headers.set(n, v);
    response.data = decodeBody(response.rawBody, raw->header(QNetworkRequest::ContentTypeHeader).toByteArray());

    if (response.statusCode < 200 || response.statusCode > 299) {
        const int status = response.statusCode;
        throw HttpException(HttpFailureKind::badResponse,
                            QStringLiteral("Request failed with status code %1").arg(status), request,
                            std::move(response));
    }
    co_return response;
}

}  // namespace tavirol
