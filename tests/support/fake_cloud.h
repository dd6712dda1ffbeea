/*
 * Keeps the cloud services in memory, so code built on them runs without a network while a test
 * sets data, orders failures and reads calls through public fields. The asynchronous operations
 * are coroutines even where they never wait, so a failure reaches the caller when it awaits the
 * task. The app, store, file and functions fakes note a call before they fail it, while the
 * analytics and crash fakes note only what succeeded. No lock guards the fields, so calls to one
 * fake must not run on several threads at once.
 */
#pragma once
// Fakes of the cloud platform layers: each records its calls and fails on demand.
#include "platform/cloud_app.h"
#include "platform/cloud_common.h"
#include "platform/cloud_functions.h"
#include "platform/cloud_identity.h"
#include "platform/crash_reporter.h"
#include "platform/document_store.h"
#include "platform/file_storage.h"
#include "platform/product_analytics_sink.h"
#include "platform/push_messaging.h"
#include "platform/vendor_id.h"

#include <QCoroTimer>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavirol::test {

class FakeCloudApp final : public CloudApp {
public:
    bool failStart = false;
    std::vector<CloudAppOptions> starts;

    QStringList appNames() const override { return started_ ? QStringList{QStringLiteral("[DEFAULT]")} : QStringList{}; }
    // A failed start is still in starts and leaves started_ as it was, so a retry after failStart
    // is cleared can succeed.
    QCoro::Task<void> initializeDefault(CloudAppOptions options) override {
        starts.push_back(options);
        if (failStart) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake start failure"));
        started_ = true;
        co_return;
    }
    bool isStarted() const override { return started_; }

private:
    bool started_ = false;
};

class FakeCloudIdentity final : public CloudIdentity {
    Q_OBJECT
public:
    std::optional<CloudUser> user;
    std::optional<CloudUser> currentUser() const override { return user; }
    // Changes the user and tells the listeners.
    void setUser(std::optional<CloudUser> u) {
        user = std::move(u);
        // Emitted even when the user is the same, and after the store, so a listener that asks
        // currentUser() gets the new one. Assigning user directly tells nobody.
        emit userChanged(user);
    }
};

class FakeDocumentStore final : public DocumentStore {
public:
    std::map<QString, Json> documents;  // "collection/id" -> data
    QStringList calls;                  // "get users/u1", "merge users/u1", "set ...", "update ...", "remove ..."
    bool failReads = false;
    bool failWrites = false;

    static QString path(const QString& c, const QString& id) { return c + QLatin1Char('/') + id; }
    // Lets the test look at a document, as a copy, without adding to calls.
    std::optional<Json> document(const QString& c, const QString& id) const {
        const auto it = documents.find(path(c, id));
        if (it == documents.end()) return std::nullopt;
        return it->second;
    }
    // Counts whatever is not a get, failed writes included: a get, a merge and a remove of
    // users/u1 give 2.
    int writeCount() const {
        int n = 0;
        for (const auto& c : calls) n += c.startsWith(QLatin1String("get ")) ? 0 : 1;
        return n;
    }

    QCoro::Task<std::optional<Json>> get(QString c, QString id) override {
        calls.append(QStringLiteral("get ") + path(c, id));
        if (failReads) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake read failure"));
        co_return document(c, id);
    }
    QCoro::Task<void> set(QString c, QString id, Json data, bool merge) override {
        calls.append((merge ? QStringLiteral("merge ") : QStringLiteral("set ")) + path(c, id));
        if (failWrites) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake write failure"));
        Json& doc = documents[path(c, id)];
        // A merge keeps the stored object as its base; a plain set drops it first. The lookup
        // above has made a null entry for a new document, and null is no object, so a merge
        // creates the document too.
        if (!merge || !doc.is_object()) doc = Json::object();
        document_ops::mergeInto(doc, data);
        co_return;
    }
    QCoro::Task<void> update(QString c, QString id, std::vector<FieldChange> changes) override {
        calls.append(QStringLiteral("update ") + path(c, id));
        if (failWrites) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake write failure"));
        const auto it = documents.find(path(c, id));
        // Unlike set, an update does not create the document. With failWrites on, the caller gets
        // unavailable even if the document is missing.
        if (it == documents.end()) throw CloudError(QStringLiteral("not-found"), QStringLiteral("no document"));
        document_ops::applyChanges(it->second, changes);
        co_return;
    }
    QCoro::Task<void> remove(QString c, QString id) override {
        calls.append(QStringLiteral("remove ") + path(c, id));
        if (failWrites) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake write failure"));
        // Erasing an absent key does nothing, so removing a missing document succeeds.
        documents.erase(path(c, id));
        co_return;
    }
};

class FakeFileStorage final : public FileStorage {
public:
    QString bucketName = QStringLiteral("fake-bucket");
    std::map<QString, std::pair<QByteArray, Instant>> objects;  // full path -> bytes, update time
    QStringList calls;                                          // "metadata <path>", "download <path>"
    std::optional<QString> failCode;                            // every request fails with this code
    int metadataDelayMs = 0;  // > 0: metadata answers after this long, so callers overlap

    QString bucket() const override { return bucketName; }
    QCoro::Task<StorageMetadata> metadata(StorageRef ref) override {
        calls.append(QStringLiteral("metadata ") + ref.fullPath());
        // The call is noted before the wait and the object looked up after it, so overlapping
        // calls all show in calls, and a change to objects or failCode during the wait counts.
        if (metadataDelayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(metadataDelayMs));
        const auto& object = find(ref);
        co_return StorageMetadata{bucketName, ref.fullPath(), ref.name(), object.first.size(), object.second};
    }
    QCoro::Task<void> download(StorageRef ref, QString localFile) override {
        calls.append(QStringLiteral("download ") + ref.fullPath());
        // Looked up before the file is opened, because opening for writing truncates: a failed
        // lookup leaves an existing local file as it was.
        const auto& object = find(ref);
        QFile out(localFile);
        if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the local file");
        out.write(object.first);
        co_return;
    }

private:
    // failCode wins over a missing object. The reference points into objects and holds only until
    // that entry is erased, so do not keep it across a wait.
    const std::pair<QByteArray, Instant>& find(const StorageRef& ref) const {
        if (failCode) throw CloudError(*failCode, QStringLiteral("fake failure"));
        const auto it = objects.find(ref.fullPath());
        if (it == objects.end()) throw CloudError(QStringLiteral("object-not-found"), QStringLiteral("no object"));
        return it->second;
    }
};

class FakeCloudFunctions final : public CloudFunctions {
public:
    std::vector<std::pair<QString, Json>> calls;
    QMap<QString, Json> answers;        // by callable; null when not given
    QMap<QString, QString> failCodes;   // by callable: fail with a CloudError of this code
    QStringList failPlain;              // by callable: fail with a failure that is no CloudError

    // Checked in order: a name in both failCodes and failPlain fails with the CloudError. Without
    // an entry in answers the result is a null Json.
    QCoro::Task<Json> call(QString name, Json data) override {
        calls.emplace_back(name, data);
        if (failCodes.contains(name)) throw CloudError(failCodes.value(name), QStringLiteral("fake failure"));
        if (failPlain.contains(name)) throw std::runtime_error("fake plain failure");
        co_return answers.value(name, Json());
    }
};

class FakeProductAnalyticsSink final : public ProductAnalyticsSink {
public:
    std::vector<std::pair<QString, Json>> events;
    std::vector<std::optional<QString>> userIds;
    std::vector<std::pair<QString, std::optional<QString>>> properties;
    bool fail = false;

    QCoro::Task<void> logEvent(QString name, Json parameters) override {
        // Checked before the event is stored, so events holds only what was accepted. The same
        // flag fails user ids and properties.
        if (fail) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake analytics failure"));
        events.emplace_back(name, parameters);
        co_return;
    }
    QCoro::Task<void> setUserId(std::optional<QString> id) override {
        if (fail) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake analytics failure"));
        userIds.push_back(id);
        co_return;
    }
    QCoro::Task<void> setUserProperty(QString name, std::optional<QString> value) override {
        if (fail) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake analytics failure"));
        properties.emplace_back(name, value);
        co_return;
    }
};

class FakeCrashReporter final : public CrashReporter {
public:
    std::vector<CrashReport> reports;
    bool fail = false;
    QCoro::Task<void> recordError(CrashReport report) override {
        if (fail) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake reporter failure"));
        reports.push_back(std::move(report));
        co_return;
    }
};

class FakePushMessaging final : public PushMessaging {
    Q_OBJECT
public:
    PushAuthorizationStatus status = PushAuthorizationStatus::notDetermined;
    // What a request turns the status into; nothing: unchanged.
    std::optional<PushAuthorizationStatus> grantOnRequest;
    std::optional<QString> currentToken;
    // Affects authorizationStatus() alone; requestPermission() and token() still answer.
    bool failSettings = false;
    int requests = 0;
    bool hasBackgroundHandler = false;

    QCoro::Task<PushAuthorizationStatus> requestPermission() override {
        ++requests;
        // The new status stays, so a later authorizationStatus() reports it too.
        if (grantOnRequest) status = *grantOnRequest;
        co_return std::as_const(status);
    }
    QCoro::Task<PushAuthorizationStatus> authorizationStatus() override {
        if (failSettings) throw CloudError(QStringLiteral("unavailable"), QStringLiteral("fake settings failure"));
        co_return std::as_const(status);
    }
    int tokenDelayMs = 0;  // the token read waits this long
    QCoro::Task<std::optional<QString>> token() override {
        // The token is read after the wait, so a refreshToken() in between gives the new one.
        if (tokenDelayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(tokenDelayMs));
        // as_const makes the task copy; otherwise the member could be moved from and the next read
        // find its text gone.
        co_return std::as_const(currentToken);
    }
    // Only the registration is noted; the handler is dropped and will not be called.
    void setBackgroundHandler(std::function<void(const Json&)>) override { hasBackgroundHandler = true; }

    void refreshToken(const QString& token) {
        currentToken = token;
        emit tokenRefreshed(token);
    }
    void openMessage(const Json& data) { emit messageOpenedApp(data); }
};

class FakeVendorIdSource final : public VendorIdSource {
public:
    std::optional<QString> id = QStringLiteral("device-1");
    int reads = 0;
    std::optional<QString> vendorId() override {
        // Counts calls also when id is empty, so a test can tell whether a caller reads once and
        // keeps the result.
        ++reads;
        return id;
    }
};

}  // namespace tavirol::test
