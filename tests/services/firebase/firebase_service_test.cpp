// FirebaseService: the cloud start, its failure, the push set-up it starts without
// waiting, the shared user stream and the secrecy of the project's API key.
#include "cloud_test_base.h"
#include "services/firebase/firebase_service.h"
#include "services/logger/sensitive_encoder.h"

#include <QFile>

namespace tavirol::test {
namespace {

class FirebaseServiceTest : public CloudTest {
protected:
    QString writeOptions(const QString& apiKey) {
        const QString file = path(QStringLiteral("cloud_options.json"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        Json o = {{"apiKey", apiKey.toStdString()}, {"appId", "1:1:ios:1"}, {"messagingSenderId", "1"},
                  {"projectId", "p"}, {"storageBucket", "p.appspot.com"}, {"androidClientId", "a"},
                  {"iosClientId", "i"}, {"iosBundleId", "b"}};
        f.write(QByteArray::fromStdString(o.dump()));
        return file;
    }
    static inline const QString kKey = QStringLiteral("AIzaSyA1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q");
};

TEST_F(FirebaseServiceTest, AFailingStartIsLoggedAsStartFailedAndInitCompletes) {
    struct Case {
        const char* name;
        bool failStart;
        bool optionsFile;
    };
    for (const Case& c : {Case{"cloud app refuses", true, true}, Case{"no settings file", false, false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(logFilePod().getFile());
        cloudApp->failStart = c.failStart;
        FirebaseService service(c.optionsFile ? writeOptions(kKey) : path(QStringLiteral("missing.json")));
        run(service.init());  // completes normally
        EXPECT_TRUE(logText().contains(QStringLiteral("start failed!"))) << logText().toStdString();
        EXPECT_FALSE(logText().contains(kKey));
        EXPECT_EQ(push->requests, 0);
    }
}

TEST_F(FirebaseServiceTest, InitCompletesWhileThePushSetUpStillRuns) {
    push->status = PushAuthorizationStatus::authorized;
    push->currentToken = QStringLiteral("tok-1");
    push->tokenDelayMs = 300;
    signInCloud(account());
    store->documents[QStringLiteral("users/u1")] = Json{{"uid", "u1"}};
    FirebaseService service(writeOptions(kKey));
    run(service.init());
    ASSERT_EQ(cloudApp->starts.size(), 1u);
    EXPECT_EQ(cloudApp->starts[0].apiKey, kKey);
    // The token save of the push set-up is still under way.
    EXPECT_FALSE(userDocument()->contains("fcm_tokens"));
    EXPECT_TRUE(push->hasBackgroundHandler);
    EXPECT_FALSE(logText().contains(QStringLiteral("start failed!")));
    // The token save goes on after init and lands in the user document.
    ASSERT_TRUE(waitUntil([&] { return (*userDocument()).contains("fcm_tokens"); }));
    EXPECT_EQ((*userDocument())["fcm_tokens"], Json::array({"tok-1"}));
}

TEST_F(FirebaseServiceTest, AuthUserStreamIsSharedAndALateListenerWaitsForTheNextChange) {
    FirebaseService service(writeOptions(kKey));
    std::vector<std::optional<QString>> first, second, late;
    auto uidOf = [](const std::optional<CloudUser>& u) { return u ? std::optional(u->uid) : std::nullopt; };
    QObject::connect(&service.authUserStream(), &CloudUserStream::userChanged, [&](auto u) { first.push_back(uidOf(u)); });
    QObject::connect(&service.authUserStream(), &CloudUserStream::userChanged, [&](auto u) { second.push_back(uidOf(u)); });
    identity2->setUser(account(QStringLiteral("a")));
    identity2->setUser(std::nullopt);
    identity2->setUser(account(QStringLiteral("b")));
    // Signed in as "b" when it subscribes: it hears nothing of that.
    QObject::connect(&service.authUserStream(), &CloudUserStream::userChanged, [&](auto u) { late.push_back(uidOf(u)); });
    EXPECT_TRUE(late.empty());
    identity2->setUser(account(QStringLiteral("c")));

    const std::vector<std::optional<QString>> expected{QStringLiteral("a"), std::nullopt, QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(late, (std::vector<std::optional<QString>>{QStringLiteral("c")}));
    EXPECT_EQ(&service.authUserStream(), &service.authUserStream());
}

TEST_F(FirebaseServiceTest, TheApiKeyNeverReachesTheLog) {
    ASSERT_EQ(kKey.size(), 39);
    // A key of the cloud's own form is masked by pattern, before any start.
    DevLogger(QStringLiteral("t")).info(QStringLiteral("key=") + kKey);
    EXPECT_FALSE(logText().contains(kKey));
    EXPECT_TRUE(logText().contains(QStringLiteral("AIza*****")));

    // A key of any other form is masked once the desktop cloud app has started with it.
    const QString otherKey = QStringLiteral("k9-Zq_7TxW2mPa4Lr8Ys3Ud6Vb1Nc5Oe0Hf2Jg4");
    ASSERT_EQ(otherKey.size(), 39);
    cloudAppPod.overrideWith(std::make_shared<DesktopCloudApp>());
    FirebaseService service(writeOptions(otherKey));
    run(service.init());
    DevLogger(QStringLiteral("t")).error(QStringLiteral("options ") + otherKey, LogError(otherKey));
    EXPECT_FALSE(logText().contains(otherKey)) << logText().toStdString();
    EXPECT_FALSE(logText().contains(QStringLiteral("start failed!")));
}

TEST_F(FirebaseServiceTest, OptionsFileFailuresNeverQuoteTheKey) {
    struct Case {
        const char* name;
        std::string content;
    };
    const std::string key = kKey.toStdString();
    for (const Case& c : {Case{"not JSON", "{" + key}, Case{"no appId", Json{{"apiKey", key}, {"projectId", "p"}}.dump()},
                          Case{"key not a text", R"({"apiKey": 5, "appId": "a", "projectId": "p"})"}}) {
        SCOPED_TRACE(c.name);
        QFile f(path(QStringLiteral("bad.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(c.content));
        f.close();
        try {
            CloudAppOptions::fromFile(f.fileName());
            ADD_FAILURE() << "no failure";
        } catch (const CloudError& e) {
            EXPECT_EQ(e.code(), QStringLiteral("failed-precondition"));
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(kKey));
        }
    }
}

}  // namespace
}  // namespace tavirol::test
