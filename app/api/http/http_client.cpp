/*
 * Sends HTTP requests through QNetworkAccessManager and gives back an HttpResponse or throws an
 * HttpException. The verb methods build a request for fetch, which merges the headers, resolves
 * the address, runs the interceptors in the order they were added and calls sendOnce between the
 * request steps and the response or error steps. sendOnce follows redirects itself, with one
 * exchangeOnce per hop under a common deadline, and decodes the body of the last answer. During a
 * hop, signal handlers change local variables of the suspended exchangeOnce, which sorts out the
 * cause of a failure once the reply has finished.
 */
#include "api/http/http_client.h"

#include "base/async/in_background.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>

namespace tavirol {

// --- headers ----------------------------------------------------------------------------

void HttpHeaders::set(const QByteArray& name, const QByteArray& value) {
    // A match keeps its place and the spelling of its name and changes only the value: setting
    // "accept" over a stored "Accept" leaves "Accept" in the list. Names thus stay unique
    // regardless of case.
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

// An empty value is returned as such; none means that no header has the name.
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

// Readable text, not a URL query: nothing is escaped. The pairs page=1 and size=20 give "{page: 1,
// size: 20}", and no pairs give "{}".
QString HttpRequest::queryText() const {
    QStringList parts;
    for (const auto& [k, v] : query) parts << k + QStringLiteral(": ") + v;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// --- failures ---------------------------------------------------------------------------

QString toString(HttpFailureKind kind) {
    // Without a default label the compiler can warn when a new kind is left out; the return after
    // the switch covers a value outside the enumerators.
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
    : HttpException(kind, message, std::make_shared<const Exchange>(Exchange{std::move(request), std::move(response)})) {}

// Takes an exchange that already exists, so exceptions derived from one another share one
// immutable request and response. Copying an exception, as fetch does, does not copy the body.
HttpException::HttpException(HttpFailureKind kind, const QString& message, std::shared_ptr<const Exchange> exchange)
    : AppError(message), kind_(kind), exchange_(std::move(exchange)) {}

// A status of 0 counts as none, so callers see a number only when one was really set.
std::optional<int> HttpException::statusCode() const {
    const auto& response = exchange_->response;
    if (!response || response->statusCode == 0) return std::nullopt;
    return response->statusCode;
}

// The static null gives callers a valid reference even without a response. Otherwise the reference
// points into the shared exchange and must not be used after the last exception holding it is
// gone.
const Json& HttpException::responseData() const {
    static const Json null;
    return exchange_->response ? exchange_->response->data : null;
}

HttpException HttpException::withMessage(const QString& message) const { return withMessage(message, kind_); }

// Only the text and the kind change; statusCode and responseData give the same results as before.
HttpException HttpException::withMessage(const QString& message, HttpFailureKind kind) const {
    return HttpException(kind, message, exchange_);
}

// The listed kinds count as transport failures even with a response attached. For the rest the
// response decides: a 404 carries one and gives false, while a body over the size cap is also
// badResponse but carries none and gives true.
bool HttpException::isTransportFailure() const {
    switch (kind_) {
        case HttpFailureKind::connectionTimeout:
        case HttpFailureKind::sendTimeout:
        case HttpFailureKind::receiveTimeout:
        case HttpFailureKind::connectionError:
        case HttpFailureKind::cancel:
            return true;
        default:
            return !exchange_->response.has_value();
    }
}

// --- interceptor defaults ------------------------------------------------------------------

QCoro::Task<void> HttpInterceptor::onRequest(HttpRequest&) { co_return; }
QCoro::Task<void> HttpInterceptor::onResponse(const HttpRequest&, HttpResponse&) { co_return; }
// No response means "not handled": fetch goes on to the next step with the same failure.
QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onError(const HttpRequest&, const HttpException&) {
    co_return std::nullopt;
}

// --- helpers -------------------------------------------------------------------------------

QString encodePathSegment(const QString& segment) {
    // Encodes the slash as well, so "a/b" becomes "a%2Fb" and stays one segment of the path. The
    // result is pure ASCII, which makes the Latin-1 conversion lossless.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

// "authorization" may stand anywhere in the name, so "Proxy-Authorization" counts too; the other
// two must match the whole name.
bool isCredentialHeader(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return lower.contains("authorization") || lower == "apikey" || lower == "cookie";
}

// A missing port is replaced by the scheme's default before the comparison, so https without a
// port and https with port 443 are the same origin. Other schemes have no default and compare as
// -1.
bool isSameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& u) {
        const QString scheme = u.scheme().toLower();
        return u.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

// The host is judged by its text, without a name lookup. A name other than "localhost" does not
// parse as an address, gives a null QHostAddress and is refused over http.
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

// A header that carries a secret with something in it ("Bearer " alone carries nothing).
bool carriesCredential(const std::pair<QByteArray, QByteArray>& header) {
    if (!isCredentialHeader(header.first)) return false;
    QByteArray value = header.second.trimmed();
    // Trimming comes first, so "Bearer " has become "Bearer" here; dropping its six letters leaves
    // nothing and the header does not count. "Bearer abc" leaves "abc" and does.
    if (value.startsWith("Bearer")) value = value.mid(6).trimmed();
    return !value.isEmpty();
}

bool carriesCredentials(const HttpHeaders& headers) {
    return std::ranges::any_of(headers.list(), carriesCredential);
}

// Other 3xx codes such as 304 are not followed; as they are no success either, sendOnce ends them
// as failures with their status.
bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Answers at least this large are decoded on a worker thread: parsing a large dictionary
// answer takes several milliseconds, which the interface thread must not lose.
constexpr qsizetype kBackgroundDecodeBytes = 64 * 1024;

// Whether an answer's status is a success: any other answer is the failure with its status,
// whatever its body holds.
bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

// The body of an answer: JSON when it parses, else the text; null when empty. A JSON body
// nested beyond json::kMaxNesting is never parsed (decoding it, and every later copy of it,
// would recurse that deep): under a success status it throws FormatException, under any
// other status it is kept as its text, so that the failure is still the status's.
Json decodeBody(const QByteArray& raw, const QByteArray& contentType, bool success) {
    if (raw.isEmpty()) return Json();
    // A substring test, so types such as "application/problem+json" and ones with a charset suffix
    // are parsed too.
    if (contentType.toLower().contains("json")) {
        const bool tooDeep =
            json::nestedDeeperThan(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
        if (tooDeep && success)
            throw FormatException(
                QStringLiteral("The answer is nested deeper than %1 levels").arg(json::kMaxNesting));
        if (!tooDeep) {
            // The last argument turns parse exceptions off: broken JSON comes back as a discarded
            // value and falls through to the text below.
            Json parsed = Json::parse(raw.constData(), raw.constData() + raw.size(), nullptr, false);
            if (!parsed.is_discarded()) return parsed;
        }
    }
    // fromUtf8 replaces invalid bytes, so the stored string is valid UTF-8. Json::dump throws on
    // invalid UTF-8 by default, which raw bytes could set off later.
    return Json(QString::fromUtf8(raw).toStdString());
}

// Used for errors that Qt reports by itself. Aborts made by exchangeOnce are told apart by its
// flags before this is reached.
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

// Serves both the idle timer and the deadline: the kind names what the request was doing when time
// ran out.
HttpFailureKind timeoutKind(Phase phase) {
    return phase == Phase::connecting ? HttpFailureKind::connectionTimeout
           : phase == Phase::sending  ? HttpFailureKind::sendTimeout
                                      : HttpFailureKind::receiveTimeout;
}

// What one HTTP exchange (one hop of a request) gave.
struct HopAnswer {
    int statusCode = 0;
    QString statusMessage;
    QByteArray body;
    HttpHeaders headers;
    QByteArray contentType;
    // Stays a default QUrl without the header. That is not valid, so sendOnce does not follow a
    // redirect status that names no target.
    QUrl location;  // the Location header, resolved against the hop's address
};

// What one hop sends.
struct Hop {
    // Starts as a copy of the request's values and changes with redirects, while the HttpRequest
    // itself stays as it was for the failures that carry it.
    QUrl url;
    QByteArray method;
    HttpHeaders headers;
    // Cleared when a redirect turns the request into a GET; the body itself remains in the
    // HttpRequest and is just not sent.
    bool withBody = true;
};

using SteadyClock = std::chrono::steady_clock;

}  // namespace

// --- client ----------------------------------------------------------------------------------

HttpClient::HttpClient(QString baseUrl, HttpTimeouts timeouts, HttpHeaders defaultHeaders)
    : baseUrl_(std::move(baseUrl)),
      timeouts_(timeouts),
      defaultHeaders_(std::move(defaultHeaders)),
      nam_(std::make_unique<QNetworkAccessManager>()) {
    // Redirects are followed by sendOnce, which checks every hop.
    nam_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// Defaulted here, where QNetworkAccessManager is a complete type, as unique_ptr needs to delete
// it.
HttpClient::~HttpClient() = default;

// The order of adding is the order of running, for requests, responses and errors alike. A fetch
// that has already copied the list does not see a later addition.
void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) {
    interceptors_.push_back(std::move(interceptor));
}

// An absolute path ignores the base address. Otherwise exactly one slash joins the two: a base
// ending in "/api//" and the path "items" give "/api/items". A non-empty query replaces one
// written in the path, while an empty one leaves it in place.
QUrl HttpClient::resolve(const QString& path, const std::vector<std::pair<QString, QString>>& query) const {
    QUrl url;
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        // Strict parsing makes a malformed absolute address invalid, which sendOnce then refuses;
        // the joined form below is parsed tolerantly.
        url = QUrl(path, QUrl::StrictMode);
    } else {
        QString base = baseUrl_;
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        url = QUrl(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path), QUrl::TolerantMode);
    }
    if (!query.empty()) {
        // Keys and values are encoded before they go in because QUrlQuery leaves a "+" as it is,
        // and many servers read that as a space. "a+b" goes out as "a%2Bb".
        QUrlQuery q;
        for (const auto& [k, v] : query)
            q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(k)), QString::fromLatin1(QUrl::toPercentEncoding(v)));
        url.setQuery(q);
    }
    return url;
}

// Fills only these four fields. Whatever else a request needs, such as its own headers or receive
// limit, is set on the result before it is sent.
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
    QCoro::Task<HttpResponse> sending = fetch(makeRequest("GET", std::move(path), std::nullopt, std::move(query)));
    co_return co_await std::move(sending);
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, std::optional<Json> body,
                                           std::vector<std::pair<QString, QString>> query) {
    QCoro::Task<HttpResponse> sending = fetch(makeRequest("POST", std::move(path), std::move(body), std::move(query)));
    co_return co_await std::move(sending);
}

// Takes no query list, as do patch and del; a query can still be written into the path, since
// resolve keeps it when the list is empty.
QCoro::Task<HttpResponse> HttpClient::put(QString path, std::optional<Json> body) {
    QCoro::Task<HttpResponse> sending = fetch(makeRequest("PUT", std::move(path), std::move(body)));
    co_return co_await std::move(sending);
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, std::optional<Json> body) {
    QCoro::Task<HttpResponse> sending = fetch(makeRequest("PATCH", std::move(path), std::move(body)));
    co_return co_await std::move(sending);
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, std::optional<Json> body) {
    QCoro::Task<HttpResponse> sending = fetch(makeRequest("DELETE", std::move(path), std::move(body)));
    co_return co_await std::move(sending);
}

// The address is resolved before the request steps run, so they can see it. A step that wants
// another address must change url: a new path or query has no effect unless url is emptied, since
// sendOnce resolves again only then.
QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
    // Defaults first, then the request's own headers in place.
    HttpHeaders merged = defaultHeaders_;
    for (const auto& [n, v] : request.headers.list()) merged.set(n, v);
    request.headers = std::move(merged);
    request.url = resolve(request.path, request.query);

    // A refusal in a request step goes straight to the caller.
    const auto chain = interceptors_;
    // The steps run one after another, each seeing the changes of those before it. The loop walks
    // a copy of the list, which keeps the interceptors alive and the iteration valid if one is
    // added during a suspension.
    for (const auto& step : chain) co_await step->onRequest(request);

    std::optional<HttpResponse> response;
    // The failure is stored because C++ does not allow co_await inside a catch handler. Only
    // HttpException is caught: the FormatException for a success body nested too deep goes past
    // the error steps to the caller.
    std::optional<HttpException> failure;
    try {
        response = co_await sendOnce(request);
    } catch (const HttpException& e) {
        failure = e;
    }

    if (response) {
        // Outside the try block, so a failure thrown by a response step goes to the caller without
        // passing through onError.
        for (const auto& step : chain) co_await step->onResponse(request, *response);
        co_return std::move(*response);
    }

    // Each step may resolve the failure, replace it by throwing, or leave it. If the first step
    // throws a new HttpException, the second is asked about that one, and the last failure
    // standing is thrown at the end.
    for (const auto& step : chain) {
        std::optional<HttpResponse> resolved;
        std::optional<HttpException> replaced;
        try {
            resolved = co_await step->onError(request, *failure);
        } catch (const HttpException& e) {
            replaced = e;
        }
        // The first response ends the walk: later steps are not asked, and onResponse is not run
        // on it.
        if (resolved) co_return std::move(*resolved);
        if (replaced) failure = std::move(replaced);
    }
    throw *failure;
}

namespace {

// Sends one hop and reads its answer within the time-outs, the deadline and the size cap.
// Throws HttpException for a failure without a usable answer.
QCoro::Task<HopAnswer> exchangeOnce(QNetworkAccessManager& nam, const HttpRequest& request, const Hop& hop,
                                   const HttpTimeouts& timeouts, qint64 maxBodyBytes, SteadyClock::time_point deadline) {
    QNetworkRequest qreq(hop.url);
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qreq.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    HttpHeaders headers = hop.headers;
    QByteArray data;
    std::unique_ptr<QHttpMultiPart> multipart;
    if (hop.withBody && request.multipart) {
        // Qt writes its own Content-Type with the part boundary when none is set. One kept from
        // the request would lack that boundary, and the server could not split the parts.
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
    } else if (hop.withBody && request.body) {
        // An absent body sends nothing, but a body holding JSON null sends the four letters
        // "null".
        data = QByteArray::fromStdString(request.body->dump());
    }
    for (const auto& [n, v] : headers.list()) qreq.setRawHeader(n, v);

    // Reads the reason through the token, so it may be called only when the request has one; both
    // uses make sure of that.
    const auto cancelledFailure = [&request] {
        const QString reason = request.cancelToken->reason();
        return HttpException(HttpFailureKind::cancel,
                             reason.isEmpty() ? QStringLiteral("The request was cancelled")
                                              : QStringLiteral("The request was cancelled: ") + reason,
                             request);
    };
    // Needed before the connection below: a token emits its signal once, so one cancelled earlier
    // would never abort this reply.
    if (request.cancelToken && request.cancelToken->isCancelled()) throw cancelledFailure();

    QNetworkReply* raw = nullptr;
    if (multipart) {
        raw = nam.sendCustomRequest(qreq, hop.method, multipart.get());
        // The parts must live until the reply has sent them, so the reply becomes their owner. The
        // unique_ptr lets go only after the call has returned, so nothing leaks if it throws.
        multipart.release()->setParent(raw);
    } else if (hop.method == "GET" && data.isEmpty()) {
        raw = nam.get(qreq);
    } else {
        raw = nam.sendCustomRequest(qreq, hop.method, data);
    }

    // Time-outs: connecting until the request is written, sending while the body goes
    // out, receiving while waiting for or reading the answer (reset by every progress).
    // The deadline timer is never reset.
    Phase phase = Phase::connecting;
    // Aborting a reply gives the same Qt error whatever the reason, so each cause sets its own
    // flag before it aborts.
    bool timedOut = false;
    bool pastDeadline = false;
    bool tooLarge = false;
    QByteArray body;
    QTimer timer;
    timer.setSingleShot(true);
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    // Enters a phase and restarts its full time, so the limits measure silence and not the length
    // of the phase. A limit of 0 or less turns the timer off for that phase.
    const auto arm = [&](Phase p) {
        phase = p;
        const int ms = p == Phase::connecting ? timeouts.connectMs
                       : p == Phase::sending  ? timeouts.sendMs
                                              : timeouts.receiveMs;
        if (ms > 0) timer.start(ms);
        else timer.stop();
    };
    // The flag is set before the abort so that take, should a signal or the final call enter it
    // again, adds nothing more.
    const auto refuseBody = [&] {
        tooLarge = true;
        raw->abort();
    };
    const auto take = [&] {
        // An aborted reply is closed, and there is nothing left to read from it.
        if (tooLarge || !raw->isOpen()) return;
        body += raw->readAll();
        // Counts the bytes as Qt delivers them, after any decompression of its own, so it also
        // catches a small compressed answer that grows. A body exactly at the limit passes.
        if (body.size() > maxBodyBytes) refuseBody();
    };
    QObject::connect(&timer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    QObject::connect(&deadlineTimer, &QTimer::timeout, raw, [&pastDeadline, raw] {
        pastDeadline = true;
        raw->abort();
    });
    bool cancelled = false;
    if (request.cancelToken) {
        QObject::connect(request.cancelToken.get(), &CancelToken::cancelled, raw, [&cancelled, raw] {
            cancelled = true;
            raw->abort();
        });
    }
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [&arm](qint64 sent, qint64 total) {
        // 300 of 1000 bytes restarts the sending limit; 1000 of 1000 switches to the receiving
        // one.
        arm(sent < total ? Phase::sending : Phase::receiving);
    });
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [&arm] { arm(Phase::receiving); });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&] {
        arm(Phase::receiving);
        bool known = false;
        const qint64 declared = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Refuses by the declared length before the body is downloaded. Without a Content-Length
        // the value is not known, and the count in take is the only guard.
        if (known && declared > maxBodyBytes) refuseBody();
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [&arm](qint64, qint64) { arm(Phase::receiving); });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
    arm(Phase::connecting);
    if (timeouts.totalMs > 0) {
        // The deadline is shared by all hops: with 30 s in total and 12 s spent on the first hop,
        // the second gets 18 s. Time already overrun is raised to 0, so the timer fires at the
        // next turn of the event loop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        deadlineTimer.start(static_cast<int>(std::max<qint64>(left, 0)));
    }

    // A reply that has already finished would not signal again, so it is not awaited. The wait
    // itself has no limit; the two timers end it by aborting the reply.
    if (!raw->isFinished()) co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));
    // Collects what arrived since the last readyRead, and can still find the body too large.
    take();
    timer.stop();
    deadlineTimer.stop();
    // The handlers hold references to locals of this coroutine, so none may stay connected once it
    // ends.
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    // The token is the sender here, so the call above does not cover it. Only its links to this
    // reply are cut, as the same token may serve other requests.
    if (request.cancelToken) QObject::disconnect(request.cancelToken.get(), nullptr, raw, nullptr);
    // Deletion waits for the event loop, so the reads of raw below still work. There must be no
    // co_await between here and the last of them.
    raw->deleteLater();

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();

    // The flags are checked before Qt's error, which after an abort would make a time-out look
    // like a cancellation. When several are set, the order decides: cancellation, size, deadline,
    // idle time-out.
    if (cancelled) throw cancelledFailure();
    if (tooLarge) {
        throw HttpException(HttpFailureKind::badResponse,
                            QStringLiteral("The answer is larger than the limit of %1 bytes").arg(maxBodyBytes), request);
    }
    if (pastDeadline) {
        const HttpFailureKind kind = timeoutKind(phase);
        throw HttpException(kind,
                            QStringLiteral("The request did not end within its total time of %1 ms (%2)")
                                .arg(timeouts.totalMs)
                                .arg(toString(kind)),
                            request);
    }
    if (timedOut) {
        const HttpFailureKind kind = timeoutKind(phase);
        const int ms = phase == Phase::connecting ? timeouts.connectMs
                       : phase == Phase::sending  ? timeouts.sendMs
                                                  : timeouts.receiveMs;
        throw HttpException(kind, QStringLiteral("The request timed out after %1 ms (%2)").arg(ms).arg(toString(kind)),
                            request);
    }
    // A failure below the HTTP layer (refused, closed, reset) is a transport failure even
    // when a status line had already arrived.
    const int errorCode = static_cast<int>(error);
    // Qt keeps codes below 200 for network and proxy errors, and codes from 201 for errors about
    // the content. A 404 comes with code 203 and goes on as an answer with its body.
    if (!statusAttr.isValid() || (errorCode >= 1 && errorCode < 200)) {
        throw HttpException(kindOf(error), raw->errorString(), request);
    }
    const int status = statusAttr.toInt();
    // Qt reports an answer it could not read (a body that does not decompress, a broken
    // transfer encoding) as an error next to the status. Under a success status that
    // would look like an answer with an empty body; it is a failure.
    if (error != QNetworkReply::NoError && isSuccessStatus(status)) {
        throw HttpException(HttpFailureKind::badResponse,
                            QStringLiteral("The answer with status %1 could not be read: %2").arg(status).arg(raw->errorString()),
                            request);
    }

    HopAnswer out;
    out.statusCode = status;
    out.statusMessage = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    out.body = std::move(body);
    for (const auto& [n, v] : raw->rawHeaderPairs()) out.headers.set(n, v);
    out.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (const auto location = out.headers.value("Location"); location && !location->isEmpty())
        out.location = hop.url.resolved(QUrl::fromEncoded(*location));
    co_return out;
}

}  // namespace

QCoro::Task<HttpResponse> HttpClient::sendOnce(HttpRequest request) {
    // fetch has normally filled the address already; this covers one that is still empty when it
    // gets here.
    if (request.url.isEmpty()) request.url = resolve(request.path, request.query);
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw HttpException(HttpFailureKind::unknown, QStringLiteral("Invalid request address"), request);

    // Credentials travel only over https, or plain http to this machine.
    const bool withCredentials = carriesCredentials(request.headers);
    // Checks the first address only; the redirect rules below keep later hops from leaving that
    // origin with credentials. The flag stays right for each hop, since redirects change no header
    // but Content-Type.
    if (withCredentials && !isSecureOrLoopback(request.url))
        throw HttpException(HttpFailureKind::cancel,
                            QStringLiteral("Refused to send credentials over an insecure connection"), request);

    HttpTimeouts timeouts = timeouts_;
    // Changes a local copy, so the client's own limits stay as they are for other requests.
    if (request.receiveTimeoutMs) timeouts.receiveMs = *request.receiveTimeoutMs;
    // Taken once before the loop, so redirects cannot extend it. With a total of 0 or less
    // exchangeOnce starts no deadline timer, and this value is not used.
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeouts.totalMs);
    Hop hop{request.url, request.method, request.headers, true};
    // Counts the redirects already followed: with a limit of 5, five are followed and a sixth is
    // refused.
    for (int redirects = 0;; ++redirects) {
        HopAnswer answer = co_await exchangeOnce(*nam_, request, hop, timeouts, maxBodyBytes_, deadline);

        // Kept as text and not thrown at once, so that the failure can carry the status, headers
        // and body of the refused redirect.
        std::optional<QString> refusal;
        if (isRedirectStatus(answer.statusCode) && answer.location.isValid()) {
            const QUrl& target = answer.location;
            const QString scheme = target.scheme().toLower();
            if (redirects >= kMaxRedirects) {
                refusal = QStringLiteral("Too many redirects (more than %1)").arg(kMaxRedirects);
            } else if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
                refusal = QStringLiteral("Refused a redirect to an address that is not http or https");
            } else if (hop.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                       scheme == QLatin1String("http")) {
                refusal = QStringLiteral("Refused a redirect from https to http");
            } else if (withCredentials && !isSameOrigin(request.url, target)) {
                // The target is compared with the first address, not with the previous hop.
                // Without credentials a change of origin is allowed.
                refusal = QStringLiteral("Refused to follow a redirect that would take credentials to another origin");
            } else {
                // 303, and 301/302 after a POST, repeat as GET without a body (as browsers do).
                const bool toGet = answer.statusCode == 303 ||
                                   ((answer.statusCode == 301 || answer.statusCode == 302) && hop.method == "POST");
                // A POST answered with 302 continues as a GET, while a PUT answered with 302, or
                // any method answered with 307 or 308, is repeated with its method and body. HEAD
                // stays HEAD, since a GET would fetch a body that nobody asked for.
                if (toGet && hop.method != "HEAD") {
                    hop.method = "GET";
                    hop.withBody = false;
                    // It described the body that is no longer sent.
                    hop.headers.remove("Content-Type");
                }
                hop.url = target;
                continue;
            }
        }

        HttpResponse response;
        response.statusCode = answer.statusCode;
        response.statusMessage = std::move(answer.statusMessage);
        response.rawBody = std::move(answer.body);
        response.headers = std::move(answer.headers);
        // The status decides first: only a success can fail on its body (a refused redirect
        // is a failure with its status too). Both decoding paths follow the same rule.
        const bool success = !refusal && isSuccessStatus(response.statusCode);
        // 65,535 bytes are decoded here, 65,536 on the worker. Both paths call decodeBody with the
        // same arguments, so the size never changes the result.
        if (response.rawBody.size() < kBackgroundDecodeBytes) {
            response.data = decodeBody(response.rawBody, answer.contentType, success);
        } else {
            // The lambda holds its own copies, so the worker does not touch this coroutine's
            // variables. Copying a QByteArray shares its bytes, which keeps this cheap.
            QCoro::Task<Json> decoding = inBackground(
                [raw = response.rawBody, type = answer.contentType, success] { return decodeBody(raw, type, success); });
            response.data = co_await decoding;
        }

        // Comes before the status check because success is already false for a refusal, and the
        // general text would hide the reason.
        if (refusal) {
            throw HttpException(HttpFailureKind::badResponse, *refusal, std::move(request), std::move(response));
        }
        if (!success) {
            // Read into a local first, because the response is moved away in the same call that
            // builds the message.
            const int status = response.statusCode;
            throw HttpException(HttpFailureKind::badResponse,
                                QStringLiteral("Request failed with status code %1").arg(status), std::move(request),
                                std::move(response));
        }
        co_return response;
    }
}

}  // namespace tavirol
