/*
 * Builds the document, storage and callable requests and reads their answers. A request starts
 * from checked names, gets its route and network code in a Call, and goes to sendSignedIn(), which
 * adds the ID token and tries a second time with a renewed one when the token is refused. The
 * document operations share a send() that checks the collection and id. Answers are then reduced
 * to what the caller needs, such as no value for a missing document.
 */
#include "services/firebase/cloud_backend_services.h"

#include "platform/cloud_auth.h"
#include "platform/cloud_common.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tavirol {

namespace {

// The signed-in user's ID token; without a backend to renew it, the caller's network failure.
QCoro::Task<std::optional<QString>> tokenOf(bool forceRefresh, QString networkCode) {
    // Without a bound identity service the request goes out with no token, as it does when nobody
    // is signed in.
    if (!cloudAuthPod.isBound()) co_return std::nullopt;
    auto auth = cloudAuthPod.get();
    std::optional<QString> token;
    bool unreachable = false;
    try {
        auto t = auth->idToken(forceRefresh);
        token = co_await t;
    } catch (const CloudError& e) {
        // An unreachable identity service is reported with the caller's code: for a download,
        // "network-request-failed" becomes "retry-limit-exceeded". Other errors pass unchanged.
        if (e.code() != QLatin1String("network-request-failed")) throw;
        unreachable = true;
    }
    if (unreachable) throw CloudError(networkCode, QStringLiteral("the cloud backend cannot be reached"));
    co_return token;
}

const char* kindName(FieldChange::Kind kind) {
    switch (kind) {
        case FieldChange::Kind::set: return "set";
        case FieldChange::Kind::arrayUnion: return "arrayUnion";
        case FieldChange::Kind::arrayRemove: return "arrayRemove";
    }
    return "set";
}

QString objectPath(const StorageRef& ref) {
    if (ref.segments.isEmpty()) throw CloudError(QStringLiteral("invalid-argument"), QStringLiteral("no object named"));
    // Each segment is checked on its own, because the joined path no longer shows which slashes
    // were inside a name.
    for (const auto& s : ref.segments) cloud_files::requireSinglePathSegment(s, "an object name");
    return ref.fullPath();
}

}  // namespace

QCoro::Task<Json> sendSignedIn(CloudBackendClient& backend, CloudBackendClient::Call call, QByteArray* raw) {
    auto first = tokenOf(false, call.networkCode);
    call.idToken = co_await first;
    std::optional<CloudError> refused;
    // Copied before the first send moves `call` away; the second try needs the body and query
    // intact.
    CloudBackendClient::Call again = call;
    try {
        auto t = backend.send(std::move(call), raw);
        Json answer = co_await t;
        co_return answer;
    } catch (const CloudError& e) {
        if (!isRefusedToken(e.code())) throw;
        // C++ allows no co_await inside a handler, so the refusal is kept and the renewal happens
        // after it.
        refused = e;
    }
    auto fresh = tokenOf(true, again.networkCode);
    again.idToken = co_await fresh;
    // With no new token there is nothing to retry with, so the caller gets the first refusal.
    if (!again.idToken) throw *refused;
    // This send has no handler around it: a second refusal goes to the caller, so a call is sent
    // at most twice.
    auto t = backend.send(std::move(again), raw);
    Json answer = co_await t;
    co_return answer;
}

// ---- documents ---------------------------------------------------------------------------

QCoro::Task<Json> CloudBackendDocumentStore::send(QByteArray method, QString collection, QString id,
                                                  std::optional<Json> body) {
    // Both names become path parts ("users" and "u1" give "/documents/users/u1"), so they are
    // checked before the path is joined.
    cloud_files::requireSinglePathSegment(collection, "a collection name");
    cloud_files::requireSinglePathSegment(id, "a document id");
    CloudBackendClient::Call call{.method = std::move(method),
                                  .path = QStringLiteral("/documents/") + collection + QLatin1Char('/') + id,
                                  .body = std::move(body),
                                  .networkCode = QStringLiteral("unavailable")};
    auto t = sendSignedIn(*backend_, std::move(call));
    Json answer = co_await t;
    co_return answer;
}

QCoro::Task<std::optional<Json>> CloudBackendDocumentStore::get(QString collection, QString id) {
    std::optional<Json> data;
    bool missing = false;
    try {
        auto t = send("GET", collection, id, std::nullopt);
        const Json answer = co_await t;
        const Json* d = json::member(answer, "data");
        // Thrown inside the try, yet it still reaches the caller: the handler below absorbs
        // "not-found" alone.
        if (!d || !d->is_object()) throw CloudError(QStringLiteral("data-loss"), QStringLiteral("a document is not a JSON object"));
        data = *d;
    } catch (const CloudError& e) {
        if (e.code() != QLatin1String("not-found")) throw;
        missing = true;
    }
    if (missing) co_return std::nullopt;
    co_return data;
}

QCoro::Task<void> CloudBackendDocumentStore::set(QString collection, QString id, Json data, bool merge) {
    if (!data.is_object()) throw CloudError(QStringLiteral("invalid-argument"), QStringLiteral("a document is a JSON object"));
    Json body = Json::object();
    body["data"] = std::move(data);
    body["merge"] = merge;
    auto t = send("PUT", collection, id, std::move(body));
    co_await t;
}

QCoro::Task<void> CloudBackendDocumentStore::update(QString collection, QString id, std::vector<FieldChange> changes) {
    Json list = Json::array();
    for (const auto& c : changes) {
        Json j = Json::object();
        j["field"] = c.field.toStdString();
        j["kind"] = kindName(c.kind);
        j["value"] = c.value;
        list.push_back(std::move(j));
    }
    Json body = Json::object();
    body["changes"] = std::move(list);
    auto t = send("PATCH", collection, id, std::move(body));
    co_await t;
}

QCoro::Task<void> CloudBackendDocumentStore::remove(QString collection, QString id) {
    auto t = send("DELETE", collection, id, std::nullopt);
    co_await t;
}

// ---- storage -----------------------------------------------------------------------------

QCoro::Task<StorageMetadata> CloudBackendFileStorage::metadata(StorageRef ref) {
    CloudBackendClient::Call call{.method = "GET", .path = QStringLiteral("/storage/metadata"),
                                  .query = {{QStringLiteral("path"), objectPath(ref)}},
                                  .networkCode = QStringLiteral("retry-limit-exceeded")};
    auto t = sendSignedIn(*backend_, std::move(call));
    const Json answer = co_await t;
    // Size 0 and no update time stand until the answer supplies integers; a missing or wrongly
    // typed member is not an error.
    StorageMetadata m{bucket_, ref.fullPath(), ref.name(), 0, std::nullopt};
    if (const Json* size = json::member(answer, "size"); size && size->is_number_integer()) m.size = size->get<qint64>();
    if (const Json* updated = json::member(answer, "updatedMicros"); updated && updated->is_number_integer())
        m.updated = Instant::fromMicros(updated->get<std::int64_t>());
    co_return m;
}

QCoro::Task<void> CloudBackendFileStorage::download(StorageRef ref, QString localFile) {
    CloudBackendClient::Call call{.method = "GET", .path = QStringLiteral("/storage/download"),
                                  .query = {{QStringLiteral("path"), objectPath(ref)}},
                                  .networkCode = QStringLiteral("retry-limit-exceeded")};
    // The whole object is held in memory and written after the answer is complete, so a failed
    // request leaves the local file untouched.
    QByteArray bytes;
    auto t = sendSignedIn(*backend_, std::move(call), &bytes);
    co_await t;
    QDir().mkpath(QFileInfo(localFile).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a short write
    // keeps the old content. It creates no folders, hence mkpath() first.
    QSaveFile out(localFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw CloudError(QStringLiteral("unknown"), QStringLiteral("cannot write the local file"));
}

// ---- functions ---------------------------------------------------------------------------

QCoro::Task<Json> CloudBackendFunctions::call(QString name, Json data) {
    // A name that would change the route is answered as an unknown function, before anything is
    // sent.
    if (!cloud_files::isSinglePathSegment(name))
        throw CloudError(QStringLiteral("not-found"), QStringLiteral("no such callable"));
    Json body = Json::object();
    body["data"] = std::move(data);
    CloudBackendClient::Call call{.method = "POST", .path = QStringLiteral("/functions/") + name, .body = std::move(body),
                                  .networkCode = QStringLiteral("unavailable")};
    auto t = sendSignedIn(*backend_, std::move(call));
    const Json answer = co_await t;
    const Json* result = json::member(answer, "result");
    // An answer without "result" gives JSON null, not a failure.
    Json out = result ? *result : Json();
    co_return out;
}

}  // namespace tavirol
