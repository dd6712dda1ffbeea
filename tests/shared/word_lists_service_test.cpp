/*
 * Tests word lists through the service and, for renaming and deleting, through the repository.
 * SetUp stores a course, names it as current in the user's preferences and then loads the profile,
 * so that lists are made under that course. Most checks read the collections directly, which shows
 * what was stored and not just what the service answers. The cases cover names, the listing with
 * its built-in lists, membership, tombstones and the lookup by source.
 */
#include "shared/models/words_sync_records.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/words_sync/words_sync_repository.h"
#include "term_store_test_base.h"

#include <QCoreApplication>

namespace tavirol::test {
namespace {

class WordListsServiceTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        // The profile is loaded last, once the preferences already point at the stored course.
        p.currentLearningCourseKey = spanish.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
    }
    WordListsService& lists() { return wordListsServicePod(); }
    std::vector<WordList> stored() { return db().collection<WordList>().findAll(); }
    LearningCourse spanish;
};

TEST_F(WordListsServiceTest, NewListNames) {
    // Starts with a text, so the first successful save has to announce an empty error to clear it.
    std::optional<QString> formError = QString("stale");
    QObject::connect(&lists(), &WordListsService::newWordListErrorChanged,
                     [&](std::optional<QString> error) { formError = std::move(error); });
    // The cases build on one another: the second is refused because the first stored "new words",
    // and letter case makes no difference. Names are trimmed before they are checked, so three
    // spaces count as empty and "  favorites" as reserved. The limit is 16 characters: "sixteen
    // letterss" has exactly 16 and passes, "seventeen letters" has 17 and fails.
    const struct {
        QString typed;
        std::optional<QString> error;  // none: created under `storedName`
        QString storedName;
    } cases[] = {
        {"  new words ", std::nullopt, "new words"},
        {"NEW WORDS", "Group with this name already exists", {}},
        {"  favorites", "Name is reserved", {}},
        {"seventeen letters", "Name is too long", {}},
        {"sixteen letterss", std::nullopt, "sixteen letterss"},
        {"   ", "Name cannot be empty", {}},
        {"no-dashes", "Name can only contain letters, spaces and numbers", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::size_t before = stored().size();
        EXPECT_EQ(run(lists().saveWordList(c.typed)), !c.error.has_value());
        EXPECT_EQ(formError, c.error);
        if (c.error) {
            // A refused name must leave nothing behind in the collection.
            EXPECT_EQ(stored().size(), before);
            continue;
        }
        ASSERT_EQ(stored().size(), before + 1);
        const WordList made = stored().back();
        EXPECT_EQ(made.wordListName, c.storedName);
        EXPECT_EQ(made.source, WordListSource::createdByUser);
        EXPECT_TRUE(made.syncPending);
        // The new list is linked to the current course, which the caller never passed.
        EXPECT_EQ(db().collection<WordList>().loadLink<LearningCourse>(made.id, "course")->id, spanish.id);
    }
}

TEST_F(WordListsServiceTest, EveryListingStartsWithAllWordsAndFavoritesIsMadeOnceWithoutSyncMarks) {
    QObject context;
    std::vector<std::vector<WordList>> emissions;
    int changeEvents = 0;
    QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++changeEvents; });
    run(lists().listenWordListsForUser(&context, [&](std::vector<WordList> l) { emissions.push_back(std::move(l)); }));
    // The first listing has been delivered by the time the call completes, without any change to
    // set it off.
    ASSERT_EQ(emissions.size(), 1u);
    ASSERT_EQ(emissions[0].size(), 2u);
    EXPECT_EQ(emissions[0][0].wordListName, "All words");
    // "All words" carries the id of an unsaved record: it is added to the listing, not stored as a
    // row.
    EXPECT_EQ(emissions[0][0].id, kUnsavedRecordId);
    EXPECT_EQ(emissions[0][1].wordListName, "Favorites");
    EXPECT_FALSE(emissions[0][1].syncPending);
    // Making Favorites leaves no pending mark and sends no change signal, so just looking at the
    // lists starts no local change.
    EXPECT_EQ(changeEvents, 0);

    run(lists().saveWordList("verbs"));
    // One save may cause more than one emission, so the test asks for at least one more and
    // examines the last.
    ASSERT_GE(emissions.size(), 2u);
    EXPECT_EQ(emissions.back().front().wordListName, "All words");
    EXPECT_EQ(emissions.back().back().wordListName, "verbs");

    QObject second;
    run(lists().listenWordListsForUser(&second, [](std::vector<WordList>) {}));
    const auto all = stored();
    // A second listener finds the Favorites already stored and must not add another.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const WordList& l) { return l.wordListName == "Favorites"; }), 1);
}

TEST_F(WordListsServiceTest, TogglingTermsInAndOutOfLists) {
    const WordIsar cat = storeTerm(spanish, "gato");
    const WordIsar dog = storeTerm(spanish, "perro");
    run(lists().saveWordList("first"));
    run(lists().saveWordList("second"));
    // The lambda is called on the spot, so ids is a fixed snapshot of the lists in stored order.
    const auto ids = [&] {
        std::vector<std::int64_t> out;
        for (const auto& l : stored()) out.push_back(l.id);
        return out;
    }();
    const auto members = [&](std::int64_t id) { return db().collection<WordList>().linkedIds(id, "words"); };

    // In the first only, toggled over both lists: in the second only.
    EXPECT_TRUE(run(lists().addWordsToWordLists({ids[0]}, {cat})));
    EXPECT_TRUE(run(lists().toggleWordListsForWord(cat, {ids[0], ids[1]})));
    EXPECT_TRUE(members(ids[0]).empty());
    EXPECT_EQ(members(ids[1]), std::vector<std::int64_t>{cat.id});

    // One member and one not: the other is added, nothing removed; then all members: all go.
    EXPECT_TRUE(run(lists().toggleWordsForWordList(ids[1], {cat, dog})));
    // Several terms are toggled as a group. Flipping them one by one would take cat out and put
    // dog in, leaving one member instead of two.
    EXPECT_EQ(members(ids[1]).size(), 2u);
    EXPECT_TRUE(run(lists().toggleWordsForWordList(ids[1], {cat, dog})));
    EXPECT_TRUE(members(ids[1]).empty());
}

TEST_F(WordListsServiceTest, RenameStoresTheNameAsGivenAndDeletingASyncedListLeavesATombstone) {
    run(lists().saveWordList("first"));
    WordList list = stored().front();
    WordListsRepository repo;
    int changeEvents = 0;
    QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++changeEvents; });
    // Renaming to the name the list already has sends no change signal.
    run(repo.rename(list.id, list.wordListName));
    EXPECT_EQ(changeEvents, 0);
    // Deck names may be longer than list names: the repository takes what callers validated.
    run(repo.rename(list.id, "A deck name of twenty five"));
    EXPECT_EQ(changeEvents, 1);
    EXPECT_EQ(stored().front().wordListName, "A deck name of twenty five");

    // Read again after the rename, because putting the older copy would bring the old name back.
    list = stored().front();
    // The sync id is what the tombstone carries on, so that the deletion can still be matched to
    // the list once its row is gone.
    list.syncId = "sync-1";
    db().writeTxn([&] { db().collection<WordList>().put(list); });
    EXPECT_TRUE(run(repo.deleteById(list.id)));
    const auto stones = db().collection<WordSyncTombstone>().findAll();
    ASSERT_EQ(stones.size(), 1u);
    EXPECT_TRUE(stones[0].isList);
    EXPECT_EQ(stones[0].syncId, "sync-1");
    // No word ids means no lists, not all lists.
    EXPECT_TRUE(run(repo.getWordListsContainingAnyWordIds({}, "u1")).empty());
}

TEST_F(WordListsServiceTest, TheListOfASourceIdIsReadAfreshOnceNobodyWatchesIt) {
    const auto waitLoaded = [](const QString& key) {
        // Up to 400 turns of at most 5 ms each, about two seconds. If loading never ends, the loop
        // gives up and the assertions on the value fail.
        for (int i = 0; i < 400 && getWordListBySourceIdProvider(key).loading; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return getWordListBySourceIdProvider(key);
    };
    {
        // The watcher lives to the end of this block, so it covers the wait, and its end is what
        // drops the cached answer.
        auto watch = getWordListBySourceIdProvider.listen("deck-7", [] {});
        const auto none = waitLoaded("deck-7");
        // There are two optionals: the outer one says that an answer has arrived, the inner one
        // whether a list was found.
        ASSERT_TRUE(none.value.has_value());
        EXPECT_FALSE(none.value->has_value()) << "no list has that source yet";
    }
    // The list is created even though no terms are given, which is enough for the lookup.
    run(lists().addTermsToWordListByName({}, "Shared deck", WordListSource::collection, QStringLiteral("deck-7")));
    auto watch = getWordListBySourceIdProvider.listen("deck-7", [] {});
    const auto found = waitLoaded("deck-7");
    ASSERT_TRUE(found.value && found.value->has_value()) << "the earlier empty answer was dropped with its watcher";
    EXPECT_EQ((*found.value)->wordListName, "Shared deck");
    EXPECT_GT((*found.value)->id, 0);
}

// A public deck's copied terms go to a list of source publicDeck: the deck finds that list by
// its id, and a collection of the same id is another list.
TEST_F(WordListsServiceTest, AListIsFoundByItsSourceAndSourceId) {
    run(lists().addTermsToWordListByName({}, "Travel words", WordListSource::publicDeck, QStringLiteral("f1")));
    EXPECT_FALSE(run(lists().getWordListBySourceId(QStringLiteral("f1")))) << "a collection is looked up by default";
    // The source is part of the key: the same id "f1" finds nothing as a collection and finds the
    // list as a public deck.
    const auto deck = run(lists().getWordListBySourceId(QStringLiteral("f1"), WordListSource::publicDeck));
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->wordListName, "Travel words");
    EXPECT_FALSE(run(lists().getWordListBySourceId(QStringLiteral("f2"), WordListSource::publicDeck)));
}

}  // namespace
}  // namespace tavirol::test
