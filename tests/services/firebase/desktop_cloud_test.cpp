// The desktop's cloud layers: the document store's files, storage, callables, analytics and
// crash-report lines, push permission and the device identifier.
#include "cloud_test_base.h"
#include "platform/cloud_functions.h"
#include "platform/crash_reporter.h"
#include "platform/document_store.h"
#include "platform/file_storage.h"
#include "platform/product_analytics_sink.h"
#include "platform/push_messaging.h"
#include "platform/vendor_id.h"
#include "services/firebase/db_service.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace tavirol::test {
namespace {

class DesktopDocumentStoreTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        desktop = std::make_shared<DesktopDocumentStore>([this] { return path(QStringLiteral("support/cloud/firestore")); });
        documentStorePod.overrideWith(desktop);
    }
    std::shared_ptr<DesktopDocumentStore> desktop;
};

TEST_F(DesktopDocumentStoreTest, MergeUpdateArraysAndDelete) {
    run(desktop->set("users", "u1", Json{{"a", 1}, {"m", {{"x", 1}}}}, true));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("support/cloud/firestore/users/u1.json"))));
    run(desktop->set("users", "u1", Json{{"b", 2}, {"m", {{"y", 2}}}}, true));
    EXPECT_EQ(*run(desktop->get("users", "u1")), (Json{{"a", 1}, {"m", {{"x", 1}, {"y", 2}}}, {"b", 2}}));
    run(desktop->set("users", "u1", Json{{"c", 3}}, false));
    EXPECT_EQ(*run(desktop->get("users", "u1")), (Json{{"c", 3}}));

    run(desktop->update("users", "u1", {FieldChange::arrayUnion("t", Json::array({"a", "b"})), FieldChange::arrayUnion("t", Json::array({"b", "c"}))}));
    run(desktop->update("users", "u1", {FieldChange::arrayRemove("t", Json::array({"a", "zz"}))}));
    EXPECT_EQ((*run(desktop->get("users", "u1")))["t"], Json::array({"b", "c"}));

    try {
        run(desktop->update("users", "nobody", {FieldChange::set("x", 1)}));
        ADD_FAILURE() << "an update of a missing document succeeded";
    } catch (const CloudError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("not-found"));
    }
    EXPECT_FALSE(run(desktop->get("users", "nobody")));

    run(desktop->remove("users", "u1"));
    EXPECT_FALSE(run(desktop->get("users", "u1")));
    run(desktop->remove("users", "u1"));  // a missing document is no failure
}

TEST_F(DesktopDocumentStoreTest, IdsAreOnePathSegment) {
    for (const QString& id : {QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral(".."),
                              QStringLiteral("."), QString(), QString::fromUtf16(u"a\u0000b", 3)}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_THROW(run(desktop->set("users", id, Json{{"x", 1}}, true)), CloudError);
        EXPECT_THROW(run(desktop->get(id, "u1")), CloudError);
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("support/cloud/firestore/escape.json"))));
}

TEST_F(DesktopDocumentStoreTest, UserDocumentEdgeCasesOnTheDesktopStore) {
    DbService db;
    signInCloud(anonymous(QStringLiteral("anon")));
    run(db.updateProfileOnboardingStep(std::nullopt));
    Json doc = *run(desktop->get("users", "anon"));
    EXPECT_EQ(doc["provider"], "anonymous");
    EXPECT_EQ(doc["platform"], "ios");
    EXPECT_TRUE(doc["onboardingStep"].is_null());
    EXPECT_EQ(doc["devices"], Json::array({"device-1"}));
    EXPECT_EQ(doc["createdAt"], doc["lastLoginAt"]);

    run(db.saveFcmToken("t1"));
    run(db.saveFcmToken("t1"));
    EXPECT_EQ((*run(desktop->get("users", "anon")))["fcm_tokens"], Json::array({"t1"}));

    // A user id that is no single path segment names no document.
    signInCloud(anonymous(QStringLiteral("../x")));
    run(db.saveTimeZone("UTC"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Failed to set timeZone; user ")));
    EXPECT_FALSE(QDir(path(QStringLiteral("support/cloud/firestore"))).exists(QStringLiteral("x.json")));
}

using DesktopCloudLayersTest = CloudTest;

TEST_F(DesktopCloudLayersTest, StorageFilesAndTheirUpdateTime) {
    const QString root = path(QStringLiteral("storage"));
    QDir().mkpath(root + "/dictionaries_v2/word_dictionaries");
    QFile f(root + "/dictionaries_v2/word_dictionaries/he.csv");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x,y\n");
    f.close();
    DesktopFileStorage storage(QStringLiteral("b"), [root] { return root; });
    const StorageRef ref = storage.root().child("dictionaries_v2").child("word_dictionaries").child("he.csv");
    const auto meta = run(storage.metadata(ref));
    EXPECT_EQ(meta.updated, Instant::fromDateTime(QFileInfo(f.fileName()).lastModified()));
    EXPECT_EQ(meta.size, 4);
    run(storage.download(ref, path(QStringLiteral("out/he.csv"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("out/he.csv"))));
    try {
        run(storage.metadata(storage.root().child("nothing.csv")));
        ADD_FAILURE();
    } catch (const CloudError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("object-not-found"));
    }
    for (const QString& name : {QStringLiteral("../he.csv"), QStringLiteral("a/b"), QStringLiteral("..")}) {
        try {
            run(storage.metadata(storage.root().child("collection_images").child(name)));
            ADD_FAILURE() << name.toStdString();
        } catch (const CloudError& e) {
            EXPECT_EQ(e.code(), QStringLiteral("invalid-argument"));
        }
    }
}

TEST_F(DesktopCloudLayersTest, FeedbackIsKeptOtherCallablesAreUnavailable) {
    const QString folder = path(QStringLiteral("feedback"));
    DesktopCloudFunctions functions([folder] { return folder; });
    run(functions.call("receiveUserFeedback", Json{{"message", "hello"}}));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile f(folder + "/" + files[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(Json::parse(f.readAll().toStdString())["data"], (Json{{"message", "hello"}}));
    for (const char* name : {"checkUserExists", "updateNotificationTime", "scheduleRevivalPushIfNeeded"}) {
        try {
            run(functions.call(QString::fromUtf8(name), Json()));
            ADD_FAILURE() << name;
        } catch (const CloudError& e) {
            EXPECT_EQ(e.code(), QStringLiteral("unavailable"));
        }
    }
}

TEST_F(DesktopCloudLayersTest, AnalyticsAndCrashReportsAreJsonLines) {
    const QString analyticsFile = path(QStringLiteral("cloud/analytics.jsonl"));
    DesktopProductAnalyticsSink sink([analyticsFile] { return analyticsFile; });
    run(sink.logEvent("logout", Json::object()));
    run(sink.setUserId(std::nullopt));
    const QString crashFile = path(QStringLiteral("cloud/crash_reports.jsonl"));
    DesktopCrashReporter reporter([crashFile] { return crashFile; });
    run(reporter.recordError(CrashReport{"e", "s", "r", {"userid null"}, false}));
    auto lines = [](const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::vector<Json> out;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty()) out.push_back(Json::parse(l.toStdString()));
        return out;
    };
    const auto a = lines(analyticsFile);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]["event"], "logout");
    EXPECT_TRUE(a[1]["userId"].is_null());
    const auto c = lines(crashFile);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]["reason"], "r");
    EXPECT_EQ(c[0]["information"], Json::array({"userid null"}));
    EXPECT_EQ(c[0]["fatal"], false);
}

TEST_F(DesktopCloudLayersTest, PushPermissionAndDeviceIdAreKeptInPreferences) {
    DesktopPushMessaging push;
    EXPECT_EQ(run(push.authorizationStatus()), PushAuthorizationStatus::notDetermined);
    EXPECT_EQ(run(push.token()), std::nullopt);
    EXPECT_EQ(run(push.requestPermission()), PushAuthorizationStatus::authorized);
    EXPECT_EQ(run(DesktopPushMessaging().authorizationStatus()), PushAuthorizationStatus::authorized);

    DesktopVendorIdSource ids;
    const auto id = ids.vendorId();
    ASSERT_TRUE(id);
    EXPECT_FALSE(QUuid::fromString(*id).isNull());
    EXPECT_EQ(DesktopVendorIdSource().vendorId(), id);
}

}  // namespace
}  // namespace tavirol::test
