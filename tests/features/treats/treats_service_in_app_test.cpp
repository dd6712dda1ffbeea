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

// ID tokens of a user, as the desktop identity layer issues them.
class AnonymousTokenSource final : public IdTokenSource {
public:
    AnonymousTokenSource(QByteArray key, QString uid, bool anonymous = true)
        : signer_(std::move(key)), uid_(std::move(uid)), anonymous_(anonymous) {}
    QCoro::Task<std::optional<QString>> idToken(bool) override {
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        co_return std::optional<QString>(signer_.issue({uid_, anonymous_, now, now + 600}));
    }

private:
    IdentityTokenSigner signer_;
    QString uid_;
    bool anonymous_;
};

class TreatsServiceInAppTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        bindFakeClientSources();
        const QString keyFile = path("support/identity_token.key");
        key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        backend = std::make_unique<QProcess>();
        QString port;
        launchDevBackend(*backend, {"--port", "0", "--data", path("backend"), "--key", keyFile}, &port);
        if (HasFatalFailure()) return;
        publicApiServicePod.overrideWith(std::make_shared<PublicApiService>(QStringLiteral("http://127.0.0.1:") + port,
                                                                            HttpTimeouts{5000, 5000, 15000}));
        // What the composition root binds, over the host's assets as they ship.
        bindRemoteConfigSource();
        bindTreatsServices();
        signInAs(QStringLiteral("anon-1"), true);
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

    // The identity layer's view of a user: anonymous, or the same user once an account is linked.
    void signInAs(const QString& uid, bool anonymous) {
        currentUserPod().signIn(SignedInUser{.uid = uid,
                                             .isAnonymous = anonymous,
                                             .idTokens = std::make_shared<AnonymousTokenSource>(key, uid, anonymous)});
    }

    QByteArray key;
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

TEST_F(TreatsServiceInAppTest, LinkingAnAccountGivesItsTreatsAsAGiftAloneOrWithTheUnopenedOnboarding) {
    // An anonymous user who finished the onboarding links an account (the same user, no
    // longer anonymous). Whether the onboarding's gift was already opened on home decides
    // what the account's 20 treats come with: alone they are a bonus (a toast on home),
    // together with the onboarding's 25 they are the welcome gift (the sheet).
    struct Case {
        const char* user;
        bool onboardingOpened;
        TreatsGiftKind kind;
        std::int64_t total;
        std::vector<TreatEventType> types;
    };
    const Case cases[] = {
        {"anon-2", true, TreatsGiftKind::bonus, 20, {TreatEventType::accountCreated}},
        {"anon-3", false, TreatsGiftKind::welcome, 45, {TreatEventType::onboardingCompleted, TreatEventType::accountCreated}},
    };
    for (const Case& c : cases) {
        const QString uid = QString::fromLatin1(c.user);
        signInAs(uid, true);
        auto& engine = treatsServiceProvider();
        ASSERT_TRUE(waitUntil([&] { return engine.hasSnapshot() && engine.snapshot()->userId == uid; })) << c.user;
        ASSERT_TRUE(runTask(engine.reportOnce(TreatEventType::onboardingCompleted)).has_value()) << c.user;
        ASSERT_TRUE(waitUntil([&] { return engine.hasReadyGift(); })) << c.user;
        if (c.onboardingOpened) {
            engine.openGift(*engine.readyGift());
            engine.revealAllUnseen();
            ASSERT_FALSE(engine.hasReadyGift()) << c.user;
        }
        const std::int64_t shownBefore = engine.shownBalance();

        signInAs(uid, false);
        ASSERT_TRUE(waitUntil([&] {
            const auto gift = engine.readyGift();
            return gift && gift->total() == c.total;
        })) << c.user;
        const auto gift = engine.readyGift();
        EXPECT_EQ(gift->kind(), c.kind) << c.user;
        EXPECT_EQ(gift->eventTypes, c.types) << c.user;
        // Until the gift is opened its treats stay out of the counter.
        EXPECT_EQ(engine.unseenAmount(), 0) << c.user;
        EXPECT_EQ(engine.shownBalance(), shownBefore) << c.user;
        ASSERT_TRUE(waitUntil([] { return backendBalance() == 45; })) << c.user << " backend balance " << backendBalance();
        runTask(engine.sync());
    }
}

}  // namespace
}  // namespace tavirol::test
