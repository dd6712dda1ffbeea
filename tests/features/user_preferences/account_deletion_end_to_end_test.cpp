// Deleting the account from the account page, through every store it touches: the desktop's
// own identity layer in the test's folder, the development backend on a free loopback port
// and the term store on the test's database.
#include "api/profile/profile_providers.h"
#include "core/navigation/app_navigation.h"
#include "dev_backend/dev_backend_process.h"
#include "features/user_preferences/account_actions_view_model.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "main/isar_collections.h"
#include "platform/desktop_cloud_auth.h"
#include "platform/cloud_auth.h"
#include "platform/identity_token.h"
#include "services/account/auth_test_base.h"
#include "services/file_system/file_system_service.h"
#include "services/isar/isar_service.h"
#include "shared/models/learning_course.h"
#include "shared/models/profile.h"
#include "shared/models/word_isar.h"
#include "shared/models/words_sync_records.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace tavirol::test {
namespace {

// Redirects on user changes through the application's navigation, as the host does.
class DeletionRouteNavigator final : public UserChangeNavigator {
public:
    bool isAppInitialized() const override { return true; }
    QString currentRouteName() const override { return appNavigationPod().currentRouteNameText(); }
    // Forwards to the same navigation pod that the test reads, so the final wait for the welcome
    // route sees a redirect made through this port.
    void redirectOnUserChange(bool isSignedIn) override { appNavigationPod().redirectOnUserChange(isSignedIn); }
    void redirectToRestoreOnboardingSession() override { appNavigationPod().redirectToRestoreOnboardingSession(); }
};

// The fixture puts the account page between stores the test can also ask directly: the identity
// layer, the backend over HTTP, the user documents and the local database. The checks therefore
// compare what is left in each store, not which calls the page made.
class AccountActionsViewModelEndToEndTest : public AuthTest {
protected:
    // The order matters. The clock is set before the desktop identity is created, the key file
    // exists before the backend is started with its path, and the port is known only after the
    // launch, so the API service is built from it last.
    void SetUp() override {
        AuthTest::SetUp();
        // The backend checks a token's lifetime against the real time: the desktop identity
        // signs its tokens at the test clock's moment, which must therefore be now.
        clock->set(Instant::fromMillis(QDateTime::currentMSecsSinceEpoch()));
        desktop = useDesktopAuth();
        // User names live on the older backend, where the deletion removes them.
        usernamesFromOlderBackend(true);
        googleSignInClientPod.overrideWith(std::make_shared<UnavailableGoogleSignIn>());
        userChangeNavigatorPod.overrideWith(std::make_shared<DeletionRouteNavigator>());
        accountOperationsPod.overrideWith(std::make_shared<LiveAccountOperations>());
        // The term store.
        QDir().mkpath(path("docs"));
        // The path is worked out once and captured by value, so the service gets the same folder
        // whenever it asks.
        isar = std::make_shared<IsarService>([folder = path("docs")] { return folder; });
        isar->setCollections(isarCollections());
        isarServicePod.overrideWith(isar);
        runTask(isar->init());
        // The development backend, accepting the tokens the identity layer signs.
        keyFile = IdentityTokenSigner::keyFileIn(fileSystemServicePod().appSupportDirectory());
        // The key is kept in memory as well as in the file, because backendUsername signs its own
        // tokens with it and the backend was started with that file.
        key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        backendProcess = std::make_unique<QProcess>();
        // Port 0 lets the system pick a free port; the number really taken comes back in port and
        // goes into the URLs.
        launchDevBackend(*backendProcess, {"--port", "0", "--data", path("backend"), "--key", keyFile}, &port);
        // A fatal assertion leaves only the function it is in, so a failed launch has to be
        // noticed here. Otherwise the setup would go on to build a URL without a usable port.
        if (HasFatalFailure()) return;
        apiServicePod.overrideWith(std::make_shared<ApiService>(QStringLiteral("http://127.0.0.1:") + port, QStringLiteral("anon-key"),
                                                                HttpTimeouts{5000, 5000, 5000}));
        service().startListeningUserMessages();
        appNavigationPod().setTransitionScale(0);
    }
    // Drops the API service before its backend goes away, then gives the process five seconds to
    // end by itself before killing it. The null check covers a setup that ended before the process
    // was created.
    void TearDown() override {
        apiServicePod.overrideWith(nullptr);
        if (backendProcess) {
            backendProcess->terminate();
            if (!backendProcess->waitForFinished(5000)) backendProcess->kill();
        }
        AuthTest::TearDown();
    }

    // Dereferences the published database, so it may be called only after init has run in SetUp.
    isar::Isar& db() { return *isar->published(); }

    // The user name the development backend keeps for the uid (asking creates a blank user).
    std::optional<QString> backendUsername(const QString& uid) {
        // Seconds of real time, not the milliseconds the test clock takes. The token runs from now
        // to now + 600, which is ten minutes.
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/profile").arg(port)));
        // The token is signed here and not taken from the signed-in user, so the backend can still
        // be asked about a uid after its account is deleted.
        request.setRawHeader("Authorization-Firebase", "Bearer " + IdentityTokenSigner(key).issue({uid, false, now, now + 600}).toUtf8());
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(request);
        waitUntil([&] { return reply->isFinished(); });
        // With exceptions turned off, a body that is not JSON becomes a discarded value. That is
        // no object, so the next line turns it into nullopt.
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        // A failed request, a missing name and a null name all give nullopt. The result means "no
        // name found", not "no such user".
        if (!answer.is_object() || !answer.contains("username") || !answer["username"].is_string()) return std::nullopt;
        return QString::fromStdString(answer["username"].get<std::string>());
    }

    // An account with a user name on the backend, two terms (one already synced), a user
    // document and a stored profile; its uid.
    QString accountWithData() {
        const auto created = run(service().createAccountWithEmail({QStringLiteral("ann@example.com"), QStringLiteral("secret1")}, QString()));
        const QString uid = created.user.uid;
        // The rest of the setup works for the current user, so it waits until the new account has
        // become that user.
        waitUntil([&] { return currentUserPod().uid() == uid; });
        EXPECT_TRUE(run(service().ensureBackendUserSynced(true)));
        run(usernameSourceProvider().setUsername(QStringLiteral("ann_words")));
        // Proves that the name was there to begin with; without this, finding no name after the
        // deletion would show nothing.
        EXPECT_EQ(backendUsername(uid), QStringLiteral("ann_words"));
        waitUntil([&] { return store->document(QStringLiteral("users"), uid).has_value(); });
        LearningCourse course = LearningCourse::create("en-US", "en-US_es-ES", "es-ES", uid);
        db().writeTxn([&] {
            // The course is stored first in the transaction, ahead of the terms that refer to it.
            db().collection<LearningCourse>().put(course);
            for (const char* text : {"gato", "perro"}) {
                WordIsar w = WordIsar::create(uid, {.course = course,
                                                    .languagePair = course.languagePair(),
                                                    .text = QString::fromLatin1(text),
                                                    .translation = QStringLiteral("t")});
                w.syncId = QStringLiteral("sync-") + QString::fromLatin1(text);
                WordIsarLinks::putWithLinks(db(), w);
            }
            Profile profile = Profile::empty(uid);
            db().collection<Profile>().put(profile);
        });
        return uid;
    }
    // Scans the whole collection and counts only this uid's terms. Adding 1 or 0 for each entry
    // gives 2 after accountWithData.
    std::size_t termsOf(const QString& uid) {
        std::size_t n = 0;
        for (const auto& w : db().collection<WordIsar>().findAll()) n += w.userId == uid ? 1 : 0;
        return n;
    }
    bool profileOf(const QString& uid) {
        for (const auto& p : db().collection<Profile>().findAll())
            if (p.uid == uid) return true;
        return false;
    }
    // Counts the tombstones of all users, so zero means that none was written for anyone.
    std::size_t tombstones() { return db().collection<WordSyncTombstone>().findAll().size(); }

    std::shared_ptr<DesktopCloudAuth> desktop;
    std::shared_ptr<IsarService> isar;
    std::unique_ptr<QProcess> backendProcess;
    QString keyFile;
    QByteArray key;
    QString port;
};

// Runs the deletion twice on one account, first refused and then accepted, with a new page model
// each time. The refused run must leave the data whole, because the second run deletes that same
// data.
TEST_F(AccountActionsViewModelEndToEndTest, ARecentLoginRefusalKeepsEverythingAndConsentDeletesEverything) {
    translator->texts[QStringLiteral("firebase.auth.requiresRecentLogin")] = QStringLiteral("Sign in again");
    const QString uid = accountWithData();
    ASSERT_EQ(termsOf(uid), 2u);
    // Starts on the account page, so that reaching the welcome route at the end is a real change
    // of route.
    ASSERT_TRUE(appNavigationPod().goNamed(QStringLiteral("settingsAccount")));

    // The sign-in is too old: no credential is held.
    service().setEmailCredential(std::nullopt);
    {
        AccountActionsViewModel page;
        run(page.deleteAccount());
        // The loading flag must also be cleared when the deletion is refused, not just when it
        // succeeds.
        EXPECT_FALSE(page.loading()) << "the page stays usable";
    }
    EXPECT_EQ(termsOf(uid), 2u) << "the terms stay";
    EXPECT_EQ(tombstones(), 0u);
    EXPECT_TRUE(profileOf(uid)) << "the profile stays";
    EXPECT_TRUE(store->document(QStringLiteral("users"), uid).has_value()) << "the user document stays";
    // An assertion that stops the test, because the next line dereferences the user.
    ASSERT_TRUE(desktop->currentUser());
    EXPECT_EQ(desktop->currentUser()->uid, uid) << "the identity stays";
    EXPECT_EQ(backendUsername(uid), QStringLiteral("ann_words")) << "the backend user stays";

    // Signed in again: the deletion goes through.
    run(service().signInWithEmail({QStringLiteral("ann@example.com"), QStringLiteral("secret1")}));
    // Signing in must bring back the credential that was cleared above, since that is what
    // separates this run from the refused one.
    ASSERT_TRUE(service().holdsEmailCredential());
    {
        AccountActionsViewModel page;
        run(page.deleteAccount());
    }
    EXPECT_FALSE(desktop->currentUser()) << "signed out";
    // The same address and password that worked a moment ago must now fail. Only the start of the
    // key is compared, so the exact reason may vary among the sign-in errors.
    EXPECT_TRUE(failureOf<AuthKeyError>(service().signInWithEmail({QStringLiteral("ann@example.com"), QStringLiteral("secret1")})).key()
                    .startsWith(QStringLiteral("firebase.auth.")))
        << "the identity is gone";
    // Asking creates a blank user again, so the proof of deletion is the lost name, not a missing
    // user.
    EXPECT_EQ(backendUsername(uid), std::nullopt) << "the backend user went with its rows";
    EXPECT_FALSE(store->document(QStringLiteral("users"), uid).has_value());
    EXPECT_EQ(termsOf(uid), 0u) << "the terms are gone";
    EXPECT_EQ(tombstones(), 0u) << "already deleted on the server: nothing waits for the next sync";
    // The profile and the route may settle after the deletion call has returned, so both are
    // waited for and not read at once.
    waitUntil([&] { return !profileOf(uid); });
    waitUntil([&] { return appNavigationPod().currentRouteNameText() == QStringLiteral("welcome"); });
}

}  // namespace
}  // namespace tavirol::test
