// Finishing the deck wizard over the real database against the development backend: a list
// the backend has not got is never sent, a refused public deck says why, and a retried
// finish shares the list the first attempt made.
#include "../../shared/term_store_test_base.h"
#include "api/shared_lists/shared_lists_api.h"
#include "api/user_data/user_data_api.h"
#include "api/user_terms/user_terms_api.h"
#include "dev_backend/dev_backend_process.h"
#include "features/shared_list/new_deck_model.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "support/fake_remote_config_source.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The push of the sync engine, as far as sharing needs it: while `on`, every list of the
// user that the backend has not got is uploaded with the change client and marked as known.
class ListUploadPush final : public DeckSyncPush {
public:
    // A function and not a reference, so the database is asked for at the time of a push.
    std::function<isar::Isar&()> db;
    // The id that the backend gave the course, which differs from the key of the local course.
    std::int64_t courseId = 0;
    // While false, push() returns without an upload and lists stay without a sync id. This is how
    // the test gets a list that the backend does not know.
    bool on = false;
    QCoro::Task<void> push() override {
        if (!on) co_return;
        for (WordList list : db().collection<WordList>().findAll()) {
            // A list that has an id was accepted earlier. Uploading it again under a new id would
            // give the backend a second copy.
            if (list.syncId) continue;
            const QString clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            auto uploading = userTermsApiPod().uploadLists({UserTermListChange{.clientId = clientId,
                                                                               .learningCourseId = courseId,
                                                                               .title = list.wordListName,
                                                                               .source = "createdByUser",
                                                                               .current = std::vector<QString>{}}});
            const auto sent = co_await std::move(uploading);
            // Without an applied result the list keeps no id, so the next push tries it again with
            // a fresh one.
            if (sent.results.empty() || sent.results.front().status != UserTermResultStatus::applied) continue;
            list.syncId = clientId;
            list.remoteId = 1;
            // Stored after the backend has accepted the list, so an id written here means that the
            // backend knows it.
            db().writeTxn([&] { db().collection<WordList>().put(list); });
        }
    }
};

class NewDeckModelLocalBackendTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        remoteConfigSourcePod.overrideWith(std::make_shared<FakeRemoteConfigSource>());
        // The backend is started with the same key file, so it can check the tokens that the test
        // signs with this key.
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        process = std::make_unique<QProcess>();
        QString port;
        // Port 0 lets the system choose a free port; the chosen one comes back in `port` and goes
        // into the base address below.
        launchDevBackend(*process,
                         {"--port", "0", "--data", path("backend"), "--key", path("support/identity_token.key"), "--allow-test-grants"},
                         &port);
        // A fatal assertion in a helper ends just that helper, so SetUp has to stop by itself.
        // Otherwise it would go on with an address that has no port.
        if (HasFatalFailure()) return;
        publicApiServicePod.overrideWith(
            std::make_shared<PublicApiService>(QStringLiteral("http://127.0.0.1:") + port, HttpTimeouts{5000, 5000, 15000}));
        // The clients are made afresh over the development backend.
        userDataApiPod.overrideWith(nullptr);
        userTermsApiPod.overrideWith(nullptr);
        sharedListsApiPod.overrideWith(nullptr);
        currentUserPod().signIn(SignedInUser{.uid = "u1", .idTokens = std::make_shared<SignedTokenSource>(key, "u1")});
        spanish = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        p.currentLearningCourseKey = spanish.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        apple = storeTerm(spanish, "manzana", "apple");
        push = std::make_shared<ListUploadPush>();
        push->db = [this]() -> isar::Isar& { return db(); };
        // Needs the fresh clients and the signed-in user from above, because this request already
        // goes to the backend. The id arrives as text and is turned into a number for the uploads.
        push->courseId = run(userDataApiPod().createCourse({"es", "en"})).id.toLongLong();
        deckSyncPushPod.overrideWith(push);
    }
    // GoogleTest also calls this after a SetUp that stopped early, hence the check for a process.
    // The overridden services are dropped before the backend they talk to ends.
    void TearDown() override {
        myOwnListsProvider.overrideWith(nullptr);
        sharedListsApiPod.overrideWith(nullptr);
        userTermsApiPod.overrideWith(nullptr);
        publicApiServicePod.overrideWith(nullptr);
        if (process) {
            process->terminate();
            // Asks the process to end and forces it after five seconds, so that a hanging backend
            // does not outlive the test.
            if (!process->waitForFinished(5000)) process->kill();
        }
        currentUserPod().signOut();
        TermStoreTest::TearDown();
    }
    // Changes the switches in the running backend, so a refusal travels the whole way through HTTP
    // and the client. A null value lifts the refusal again.
    static void setSwitches(const Json& body) {
        runTask(publicApiServicePod().http().fetch(makeRequest("PUT", "/api/v1/public/test/term-list-shares", body)));
    }
    static QString tr(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }

    QByteArray key;
    std::unique_ptr<QProcess> process;
    std::shared_ptr<ListUploadPush> push;
    LearningCourse spanish;
    WordIsar apple;
};

TEST_F(NewDeckModelLocalBackendTest, UnsyncedRefusedThenSharedOnTheSameList) {
    NewDeckModel wizard;
    // A list of results and not a flag, so that a signal after a failed attempt or a doubled one
    // would be noticed.
    std::vector<DeckReadyArgs> finished;
    QObject::connect(&wizard, &NewDeckModel::finished, [&](const QVariant& v) { finished.push_back(v.value<DeckReadyArgs>()); });
    wizard.setName(QStringLiteral("Fruit"));
    wizard.setOwnerName(QStringLiteral("Ann"));
    wizard.setVisibility(QStringLiteral("public"));
    wizard.next();
    wizard.addWords({apple});
    wizard.next();
    // Two accepted next() calls lead to the last step; a refused name or an empty word list would
    // have held the wizard back.
    ASSERT_EQ(wizard.step(), 2);

    // The list never reached the backend: nothing is shared, the toast says why.
    run(wizard.finish());
    EXPECT_EQ(toastServicePod().text(), tr("shared_list.share.not_synced"));
    EXPECT_EQ(toastServicePod().kind(), QStringLiteral("info"));
    EXPECT_TRUE(run(sharedListsApiPod().myShares()).empty());
    ASSERT_TRUE(wizard.savedDeck());
    // The list is saved locally although sharing failed. Its id is kept to prove that the later
    // attempts use the same list.
    const std::int64_t listId = wizard.savedDeck()->id;
    EXPECT_TRUE(finished.empty());

    // Public decks paused on the backend: refused, nothing stored.
    push->on = true;
    // With the push on, this attempt gets the list to the backend, so what is left to refuse is
    // the public visibility.
    setSwitches({{"refuse_public", "public_paused"}});
    run(wizard.finish());
    EXPECT_EQ(toastServicePod().text(), tr("shared_list.refused.paused"));
    EXPECT_TRUE(run(sharedListsApiPod().myShares()).empty());
    EXPECT_TRUE(finished.empty());
    // The wizard stays on its last step after a refusal, so finish() can be called again.
    EXPECT_EQ(wizard.step(), 2);

    // Allowed again: the retry shares the list the first attempt made.
    setSwitches({{"refuse_public", nullptr}});
    run(wizard.finish());
    // Three attempts, one success, one signal.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].list.id, listId);
    EXPECT_EQ(finished[0].share.visibility, DeckVisibility::public_);
    EXPECT_EQ(finished[0].share.code.size(), 8);
    const WordList stored = *db().collection<WordList>().get(listId);
    const auto shares = run(sharedListsApiPod().myShares());
    ASSERT_EQ(shares.size(), 1u);
    // The backend files the share under the id that the push wrote into the local list, which ties
    // it to the list of the first attempt.
    EXPECT_EQ(shares.begin()->first, *stored.syncId);
    int fruitLists = 0;
    // Each match adds 1. A retry that made its own list would bring the sum to 2 or more.
    for (const auto& l : db().collection<WordList>().findAll()) fruitLists += l.wordListName == "Fruit";
    EXPECT_EQ(fruitLists, 1);
}

}  // namespace
}  // namespace tavirol::test
