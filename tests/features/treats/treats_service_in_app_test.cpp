// The treats engine as the application composes it: the remote configuration the desktop
// delivers, the engine the lesson's end reports to, an anonymous user, and the development
// backend itself on a free loopback port.
#include "api/treats/treats_api.h"
#include "dev_backend/dev_backend_process.h"
#include "features/flashcards_learning_result/flashcards_learning_result_ports.h"
#include "main/treats_bindings.h"
#include "services/firebase/remote_config.h"
#include "shared/managers/learning_manager_ports.h"
#include "shared/repository_test_base.h"
#include "shared/services/treats_service/treats_service.h"
#include "support/test_services.h"

namespace tavirol::test {
namespace {

// ID tokens of an anonymous user, as the desktop identity layer issues them.
class AnonymousTokenSource final : public IdTokenSource {
public:
    AnonymousTokenSource(QByteArray key, QString uid) : signer_(std::move(key)), uid_(std::move(uid)) {}
    QCoro::Task<std::optional<QString>> idToken(bool) override {
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        co_return std::optional<QString>(signer_.issue({uid_, true, now, now + 600}));
    }

private:
    IdentityTokenSigner signer_;
    QString uid_;
};

class TreatsServiceInAppTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        bindFakeClientSources();
        const QString keyFile = path("support/identity_token.key");
        const QByteArray key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        backend = std::make_unique<QProcess>();
        QString port;
        launchDevBackend(*backend, {"--port", "0", "--data", path("backend"), "--key", keyFile}, &port);
        if (HasFatalFailure()) return;
        publicApiServicePod.overrideWith(std::make_shared<PublicApiService>(QStringLiteral("http://127.0.0.1:") + port,
                                                                            HttpTimeouts{5000, 5000, 15000}));
        // What the composition root binds, over the host's assets as they ship.
        bindRemoteConfigSource();
        bindTreatsServices();
        currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("anon-1"),
                                             .isAnonymous = true,
                                             .idTokens = std::make_shared<AnonymousTokenSource>(key, QStringLiteral("anon-1"))});
        // The start-up's one fetch of the remote configuration.
        runTask(remoteConfigPod().init());
    }
    void TearDown() override {
        if (treatsServiceProvider.isCreated()) runTask(treatsServiceProvider().sync());
        // The clients go first, so that their open connections do not hold the backend's stop.
        lessonTreatsReporterPod.overrideWith(nullptr);
        treatsServiceProvider.overrideWith(nullptr);
        treatsApiPod.overrideWith(nullptr);
        publicApiServicePod.overrideWith(nullptr);
        if (backend) {
            backend->terminate();
            if (!backend->waitForFinished(5000)) backend->kill();
        }
        currentUserPod().signOut();
        // Back to the bindings every other test starts from.
        bindTestServices();
        lessonTreatsReporterPod.bind([] { return std::make_shared<NoLessonTreatsReporter>(); });
        RepositoryTest::TearDown();
    }

    static std::int64_t backendBalance() { return runTask(treatsApiPod().getSummary()).balance; }

    std::unique_ptr<QProcess> backend;
};

TEST_F(TreatsServiceInAppTest, AFirstLessonsTreatsShowAndReachTheBackendAndOutliveARestart) {
    // The lesson's end: 12 answers, 9 of them correct, the lesson completed.
    const auto awards = runTask(lessonTreatsReporterPod().reportSessionFinished(
        12, true, QStringLiteral("session-1"), std::nullopt, 9));
    std::int64_t earned = 0;
    for (const auto& a : awards) earned += a.amount;
    EXPECT_EQ(earned, 41);
    EXPECT_TRUE(AppResultServices().isTreatsShown());

    ASSERT_TRUE(waitUntil([] { return backendBalance() == 41; })) << "backend balance " << backendBalance();
    ASSERT_TRUE(waitUntil([] { return treatsServiceProvider().pendingAmount() == 0; }));
    EXPECT_EQ(treatsServiceProvider().balance(), 41);

    // A restart: a new engine reads the stored snapshot and events.
    runTask(treatsServiceProvider().sync());
    lessonTreatsReporterPod.overrideWith(nullptr);
    treatsServiceProvider.overrideWith(nullptr);
    ASSERT_TRUE(waitUntil([] { return treatsServiceProvider().hasSnapshot(); }));
    EXPECT_EQ(treatsServiceProvider().balance(), 41);
    EXPECT_EQ(treatsServiceProvider().pendingAmount(), 0);
    EXPECT_EQ(backendBalance(), 41);
}

}  // namespace
}  // namespace tavirol::test
