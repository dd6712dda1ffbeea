// The deck editor and the sharing controller over the real database: creating, renaming
// and filling decks, the name check against the user's other lists, and sharing that
// pushes first and never asks the backend about a list it has not got.
#include "../../shared/term_store_test_base.h"
#include "features/shared_list/deck_creator.h"
#include "features/shared_list/new_deck_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "services/firebase/remote_config.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/words_sync/words_sync_repository.h"
#include "support/fake_remote_config_source.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Stands in for the real push. The hook runs inside push(), before the coroutine ends, so what it
// writes to the database is there when the awaiting caller goes on.
class FakeDeckPush final : public DeckSyncPush {
public:
    int pushes = 0;
    // Empty by default: the push is then counted but changes nothing, and a list without a sync id
    // stays without one.
    std::function<void()> onPush;
    QCoro::Task<void> push() override {
        ++pushes;
        if (onPush) onPush();
        co_return;
    }
};

class DeckCreatorTest : public TermStoreTest {
protected:
    // The steps build on one another. The course is stored first because its language pair goes
    // into the preferences, and the preferences are written before the profile hears of the
    // signed-in user. The three terms come last and belong to that course.
    void SetUp() override {
        TermStoreTest::SetUp();
        remote = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(remote);
        spanish = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        p.currentLearningCourseKey = spanish.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        push = std::make_shared<FakeDeckPush>();
        deckSyncPushPod.overrideWith(push);
        apple = storeTerm(spanish, "manzana", "apple");
        pear = storeTerm(spanish, "pera", "pear");
        plum = storeTerm(spanish, "ciruela", "plum");
    }
    void TearDown() override {
        myOwnListsProvider.overrideWith(nullptr);
        TermStoreTest::TearDown();
    }
    // Keeps the order of the terms, so the comparisons in the tests check the order of a deck's
    // words as well as which ones it holds.
    static std::vector<std::int64_t> ids(const std::vector<WordIsar>& terms) {
        std::vector<std::int64_t> out;
        for (const auto& t : terms) out.push_back(t.id);
        return out;
    }
    // Reads the list afresh by its id and loads its linked words, so a test sees what was saved
    // and not the copy it holds. The id must belong to a stored list, since the result of get() is
    // used directly.
    std::vector<std::int64_t> storedIds(std::int64_t listId) {
        WordList list = *db().collection<WordList>().get(listId);
        WordListLinks::load(db(), list);
        return ids(list.words);
    }
    // The provider may catch up with a write to the database a little later, so the name is polled
    // for. Gives false when it does not turn up in time.
    bool ownListsHold(const QString& name) {
        return waitUntil([&] {
            for (const auto& l : myOwnListsProvider().lists())
                if (l.wordListName == name) return true;
            return false;
        });
    }
    // Marks the list as known to the backend, as a push would.
    void markSynced(std::int64_t listId, const QString& syncId) {
        db().writeTxn([&] {
            auto lists = db().collection<WordList>();
            // Reads the whole record and puts it back with two fields changed, so the name and the
            // other stored values are kept.
            WordList l = *lists.get(listId);
            l.syncId = syncId;
            l.remoteId = 77;
            lists.put(l);
        });
    }

    std::shared_ptr<FakeRemoteConfigSource> remote;
    std::shared_ptr<FakeDeckPush> push;
    LearningCourse spanish;
    WordIsar apple, pear, plum;
};

TEST_F(DeckCreatorTest, CreateRenameAndKeepWords) {
    DeckCreator& creator = deckCreatorProvider();
    // The spaces around the name are dropped before saving, and the words keep the order they were
    // given in.
    WordList deck = run(creator.create(QStringLiteral("  Fruit "), {apple, pear}));
    EXPECT_EQ(deck.wordListName, "Fruit");
    EXPECT_EQ(deck.source, WordListSource::createdByUser);
    EXPECT_EQ(storedIds(deck.id), (std::vector<std::int64_t>{apple.id, pear.id}));

    // The deck itself is not "taken"; for a new deck it is.
    ASSERT_TRUE(ownListsHold("Fruit"));
    for (const auto& l : myOwnListsProvider().lists()) EXPECT_NE(l.id, kUnsavedRecordId);
    // Names are compared without regard to case or outer spaces, so "FRUIT " matches the stored
    // "Fruit". The id passed in leaves the deck itself out of the check, while nullopt stands for
    // a deck not created yet. A reserved name is refused whatever the id.
    EXPECT_EQ(creator.problemWith(QStringLiteral("FRUIT "), deck.id), std::nullopt);
    EXPECT_EQ(creator.problemWith(QStringLiteral("FRUIT "), std::nullopt), DeckNameProblem::taken);
    EXPECT_EQ(creator.problemWith(QStringLiteral("favorites"), deck.id), DeckNameProblem::reserved);

    // update() replaces the words instead of adding to them: apple goes, pear stays and plum comes
    // in.
    deck = run(creator.update(deck, QStringLiteral(" Fruits"), {pear, plum}));
    EXPECT_EQ(deck.wordListName, "Fruits");
    EXPECT_EQ(db().collection<WordList>().get(deck.id)->wordListName, "Fruits");
    EXPECT_EQ(storedIds(deck.id), (std::vector<std::int64_t>{pear.id, plum.id}));

    // Adding a term already there saves no links.
    int localChanges = 0;
    QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++localChanges; });
    deck = run(creator.addWords(deck, {pear}));
    EXPECT_EQ(localChanges, 0);
    EXPECT_EQ(storedIds(deck.id), (std::vector<std::int64_t>{pear.id, plum.id}));

    // The first list holds the ids that were offered, the second the terms that were chosen. Pear
    // was offered but not chosen and goes, plum keeps its place, and apple is added at the end,
    // which turns {pear, plum} into {plum, apple}.
    deck = run(creator.applyPicked(deck, {pear.id, plum.id, apple.id}, {apple, plum}));
    EXPECT_EQ(storedIds(deck.id), (std::vector<std::int64_t>{plum.id, apple.id}));
    deck = run(creator.removeWords(deck, {plum}));
    EXPECT_EQ(storedIds(deck.id), (std::vector<std::int64_t>{apple.id}));
    // Shows that the counter does react to real changes, which gives the zero above its meaning.
    EXPECT_GT(localChanges, 0);

    deck = run(creator.rename(deck, QStringLiteral("Orchard ")));
    EXPECT_EQ(db().collection<WordList>().get(deck.id)->wordListName, "Orchard");
    EXPECT_TRUE(ownListsHold("Orchard"));
}

TEST_F(DeckCreatorTest, ShareNeedsASyncedListAndSendsWhatItIsGiven) {
    WordList deck = run(deckCreatorProvider().create(QStringLiteral("Fruit"), {apple}));

    // With no hook set, the push leaves the list without a sync id. The controller gives up after
    // that one push and sends no request.
    EXPECT_THROW(run(shareListControllerProvider().share(deck, QStringLiteral("Ann"), DeckVisibility::link)),
                 SharedListNotFound);
    EXPECT_EQ(push->pushes, 1);
    EXPECT_EQ(backend.requestCount(), 0u);

    // The push that runs first is what makes the list known.
    push->onPush = [&] { markSynced(deck.id, QStringLiteral("sync-1")); };
    backend.script("PUT", "/api/v1/public/user-data/term-list-shares/sync-1",
                   ScriptedAnswer::json({{"enabled", true},
                                         {"share", {{"list_client_id", "sync-1"}, {"code", "abcd2345"}, {"visibility", "public"}}}}));
    const TermListShare share =
        run(shareListControllerProvider().share(deck, QStringLiteral("Ann"), DeckVisibility::public_, QStringLiteral("Sweet")));
    EXPECT_EQ(share.code, "abcd2345");
    EXPECT_EQ(backend.lastRequest().jsonBody(),
              (Json{{"visibility", "public"}, {"description", "Sweet"}, {"public_name", "Ann"}}));

    backend.script("DELETE", "/api/v1/public/user-data/term-list-shares/sync-1", ScriptedAnswer::json({{"enabled", true}}));
    // stop() is given just the share, so the address of the DELETE comes from the list id that the
    // backend returned in it.
    run(shareListControllerProvider().stop(share));
    EXPECT_EQ(backend.lastRequest().method, "DELETE");
}

TEST_F(DeckCreatorTest, SharesAreReadOnlyForUsersWhoMayShare) {
    // The starting point: the signed-in user may share, and one share comes back. The cases below
    // take away one condition at a time.
    backend.script("GET", "/api/v1/public/user-data/term-list-shares",
                   ScriptedAnswer::json({{"enabled", true}, {"shares", {{{"list_client_id", "s"}, {"code", "abcd2345"}}}}}));
    EXPECT_TRUE(canShareListsProvider());
    EXPECT_EQ(run(loadMyShares()).size(), 1u);

    // In the first case the second argument makes the user anonymous. The value " OFF " shows that
    // a switch is read without regard to case or outer spaces.
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"anonymous", [&] { signInUser("u1", true); }},
        {"nobody", [] { currentUserPod().signOut(); }},
        {"shared lists off", [&] { remote->values["shared_lists"] = " OFF "; }},
        {"sync off", [&] { remote->values["words_sync"] = "off"; }},
    };
    for (const auto& c : cases) {
        // Goes back to a user who may share before each case, so that a refusal is due to that
        // case alone.
        signInUser("u1");
        remote->values.clear();
        c.arrange();
        // Cleared after the arranging, so the count below covers just the two calls being checked.
        backend.clearRequests();
        EXPECT_FALSE(canShareListsProvider()) << c.what;
        EXPECT_TRUE(run(loadMyShares()).empty()) << c.what;
        EXPECT_EQ(backend.requestCount(), 0u) << c.what;
    }

    signInUser("u1");
    remote->values.clear();
    // Here the user may ask, and it is the backend that reports sharing as disabled. That gives an
    // empty list and a line in the log instead of an exception.
    backend.script("GET", "/api/v1/public/user-data/term-list-shares", ScriptedAnswer::json({{"enabled", false}}));
    EXPECT_TRUE(run(loadMyShares()).empty());
    EXPECT_TRUE(logText().contains("Shared lists unavailable"));
}

}  // namespace
}  // namespace tavirol::test

namespace tavirol::test {
namespace {

using NewDeckWizardTest = DeckCreatorTest;

// Step 0 takes the name and step 1 the words. canGoOn() merely asks for a name that is not blank;
// whether the name is reserved is checked by next(), so the error does not appear while the user
// is still typing.
TEST_F(NewDeckWizardTest, NamesAreCheckedBeforeTheWordsStep) {
    NewDeckModel wizard;
    wizard.setName(QStringLiteral("   "));
    EXPECT_FALSE(wizard.canGoOn());
    wizard.setName(QStringLiteral(" favorites"));
    EXPECT_TRUE(wizard.canGoOn());
    EXPECT_TRUE(wizard.nameError().isEmpty());
    wizard.next();
    EXPECT_EQ(wizard.step(), 0);
    EXPECT_EQ(wizard.nameError(), i18nServicePod().translate(QStringLiteral("shared_list.new.name_reserved")));
    wizard.setName(QStringLiteral("Fruit"));
    wizard.next();
    EXPECT_EQ(wizard.step(), 1);
    EXPECT_FALSE(wizard.canGoOn());
    // Without words the second step can't be left: next() does nothing, even when called directly.
    wizard.next();
    EXPECT_EQ(wizard.step(), 1);
    // Apple is given twice but counted once, hence 2.
    wizard.addWords({apple, pear, apple});
    EXPECT_EQ(wizard.wordCount(), 2);
    // The chosen terms come first here and the offered ids second. Apple was offered but not
    // chosen and goes, pear was not offered and so stays, and plum is added: {apple, pear} becomes
    // {pear, plum}.
    wizard.applyPicked({plum}, {apple.id, plum.id});
    EXPECT_EQ(ids(wizard.words()), (std::vector<std::int64_t>{pear.id, plum.id}));
    wizard.back();
    EXPECT_EQ(wizard.step(), 0);
}

TEST_F(NewDeckWizardTest, AFailedShareKeepsTheWizardAndARetryUpdatesTheSameList) {
    NewDeckModel wizard;
    // Gathers each finished signal, so the test can tell that the failed attempts send none and
    // the one that succeeds sends exactly one.
    std::vector<QVariant> finished;
    QObject::connect(&wizard, &NewDeckModel::finished, [&](const QVariant& v) { finished.push_back(v); });
    wizard.setName(QStringLiteral("Fruit"));
    wizard.setOwnerName(QStringLiteral("  Ann "));
    wizard.setVisibility(QStringLiteral("public"));
    wizard.next();
    wizard.addWords({apple});
    wizard.next();
    ASSERT_EQ(wizard.step(), 2);

    // Not synced yet: no request, the toast says so, the wizard stays.
    run(wizard.finish());
    EXPECT_EQ(backend.requestCount(), 0u);
    EXPECT_EQ(toastServicePod().text(), i18nServicePod().translate(QStringLiteral("shared_list.share.not_synced")));
    EXPECT_EQ(toastServicePod().kind(), QStringLiteral("info"));
    // The deck is saved before the sharing is tried, so it outlives the failure. The wizard keeps
    // it, and the next finish() works on this record instead of creating another.
    ASSERT_TRUE(wizard.savedDeck());
    const std::int64_t listId = wizard.savedDeck()->id;
    EXPECT_FALSE(wizard.saving());
    EXPECT_TRUE(finished.empty());

    // Public sharing refused, then allowed: the same list each time.
    push->onPush = [&] { markSynced(listId, QStringLiteral("sync-1")); };
    const std::string path = "/api/v1/public/user-data/term-list-shares/sync-1";
    // The last argument is the reason for the refusal, and it picks the toast's text:
    // public_paused leads to the "paused" message.
    backend.script("PUT", path, ScriptedAnswer::errorBody(422, "refused", "m", "public_paused"));
    // A word added between two attempts has to reach the saved list too, which the last check of
    // the test confirms with apple and pear.
    wizard.addWords({pear});
    run(wizard.finish());
    EXPECT_EQ(toastServicePod().text(), i18nServicePod().translate(QStringLiteral("shared_list.refused.paused")));
    EXPECT_TRUE(finished.empty());

    backend.script("PUT", path,
                   ScriptedAnswer::json({{"enabled", true},
                                         {"share", {{"list_client_id", "sync-1"}, {"code", "abcd2345"}, {"visibility", "public"}}}}));
    run(wizard.finish());
    ASSERT_EQ(finished.size(), 1u);
    const auto ready = finished[0].value<DeckReadyArgs>();
    EXPECT_EQ(ready.list.id, listId);
    EXPECT_EQ(ready.share.code, "abcd2345");
    // The owner name was typed as "  Ann " and is sent trimmed. The description was left unset and
    // goes out as an empty string.
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"visibility", "public"}, {"description", ""}, {"public_name", "Ann"}}));
    // Counts by name over the whole collection, each match adding 1. Three calls of finish() must
    // still leave a single "Fruit".
    int fruitLists = 0;
    for (const auto& l : db().collection<WordList>().findAll()) fruitLists += l.wordListName == "Fruit";
    EXPECT_EQ(fruitLists, 1);
    EXPECT_EQ(storedIds(listId), (std::vector<std::int64_t>{apple.id, pear.id}));
}

}  // namespace
}  // namespace tavirol::test
