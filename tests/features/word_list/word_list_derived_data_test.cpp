// The derived values of a word-list scope over a seeded database: the all-words group and
// a stored list, counts, tabs after marking terms, ready-to-learn, and deleting lists.
#include "../../shared/term_store_test_base.h"
#include "base/time/clock.h"
#include "features/word_list/word_list_context.h"
#include "features/word_list/word_list_sheets.h"
#include "shared/components/toast_service.h"
#include "shared/models/word_isar_sort_by.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/term_information/term_information_service.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>

namespace tavirol::test {
namespace {

// Checks what a word-list scope derives from stored terms, running the services on a test
// database. The fixture signs in a user whose current course is Spanish. A test then stores terms,
// loads the deck, opens a scope, changes its search, filters, tab or list through the context, and
// reads the results from the derived data. The deck and the sort order belong to the shared words
// service, so they reach an open scope from outside. Some changes arrive later through the event
// loop, which is why many checks wait first.
class WordListDerivedDataTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        // The preference naming the course is stored before the profile is told about the user, so
        // it is already in the database when the user change is handled.
        p.currentLearningCourseKey = spanish.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
    }
    void TearDown() override {
        // The scope goes before the base class takes down its own set-up, so it does not outlive
        // what it reads from.
        scope.reset();
        TermStoreTest::TearDown();
    }
    void loadDeck() {
        run(wordsServicePod().loadDeckForCourse(spanish, true));
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(wordsServicePod().isDeckLoaded());
    }
    // Saving reports success but not the id, so the list is looked up by its exact name. Names
    // should be unique within a test, because the first match is returned. With no members the
    // adding step is skipped; -1 means no list of that name was found.
    std::int64_t makeList(const QString& name, const std::vector<WordIsar>& members) {
        EXPECT_TRUE(run(wordListsServicePod().saveWordList(name)));
        for (const auto& l : db().collection<WordList>().findAll())
            if (l.wordListName == name) {
                if (!members.empty()) EXPECT_TRUE(run(wordListsServicePod().addWordsToWordLists({l.id}, members)));
                return l.id;
            }
        return -1;
    }
    // Terms that are not there yet and an empty list both give an empty vector. Comparing with
    // expected texts is therefore meaningful, but an empty result alone does not show that the
    // terms were loaded.
    static std::vector<QString> texts(const std::optional<std::vector<WordRef>>& terms) {
        std::vector<QString> out;
        if (terms)
            for (const auto& t : *terms) out.push_back(t->text);
        return out;
    }
    WordListDerivedData& derived() { return scope->derived(); }
    WordListContextStateNotifier& ctx() { return scope->context(); }
    // No id means the all-words group. Assigning builds the new scope before the old one is
    // destroyed, so a test that must not have two alive at once resets the scope first.
    void openScope(std::optional<std::int64_t> listId = std::nullopt) {
        scope = std::make_unique<WordListScope>(listId);
        scope->watch();
    }

    LearningCourse spanish;
    std::unique_ptr<WordListScope> scope;
};

TEST_F(WordListDerivedDataTest, AllWordsWaitForTheDeckThenCountsIgnoreTabFiltersAndSearch) {
    storeTerm(spanish, "gato", "cat");
    storeTerm(spanish, "perro", "dog", "19");
    storeTerm(spanish, "pato", "duck", "0");
    // Read before the scope is opened, because the sign-in in SetUp may already have loaded the
    // deck. The loading state is expected only if it had not.
    const bool deckWasLoaded = wordsServicePod().isDeckLoaded();
    openScope();
    if (!deckWasLoaded) EXPECT_TRUE(derived().isLoading());
    loadDeck();
    ASSERT_TRUE(waitUntil([&] { return !derived().isLoading(); }));
    EXPECT_EQ(derived().currentWordList()->wordListName, "wordList.selector.allWords");
    EXPECT_EQ(derived().terms()->size(), 3u);

    ctx().setStatusTab(WordListStatusTab::learning);
    // The search ignores case: "AT" finds gato and pato, and perro drops out.
    ctx().setSearchQuery("AT");
    EXPECT_EQ(texts(derived().shownTerms()).size(), 2u);  // gato, pato
    // Of the two terms left, pato is the one stored with a wrong answer ("0"); gato has no
    // answers.
    ctx().toggleFilter(WordListFilter::wrongAtLeastOnce);
    EXPECT_EQ(texts(derived().shownTerms()), std::vector<QString>{"pato"});
    EXPECT_EQ(texts(derived().visibleTerms()), std::vector<QString>{"pato"});
    // All three terms are counted, and perro as the one learned, although the search and the
    // filter leave just pato on screen.
    EXPECT_EQ(derived().statusCounts(), (WordListStatusCounts{3, 1}));

    // The shown order follows the sort; the searched terms keep the deck's order.
    ctx().clearFilters();
    ctx().setStatusTab(WordListStatusTab::all);
    ctx().setSearchQuery("");
    wordsServicePod().setSortBy(WordIsarSortBy::alphabeticallyAtoZ);
    // The order goes by the term's own text. By translation (cat, dog, duck) perro would come
    // before pato.
    EXPECT_EQ(texts(derived().shownTerms()), (std::vector<QString>{"gato", "pato", "perro"}));
    wordsServicePod().setSortBy(WordIsarSortBy::alphabeticallyZtoA);
    EXPECT_EQ(texts(derived().shownTerms()), (std::vector<QString>{"perro", "pato", "gato"}));
}

// Terms that the sort order cannot tell apart keep one order: the one the sort gives the
// whole deck, whatever the search, the filters or the tab leave of it, and again after the
// order was changed and changed back.
TEST_F(WordListDerivedDataTest, SortTiesKeepOneOrderThroughSearchFiltersAndTabs) {
    // Two groups of ties: six terms without answers, and siete and nueve with the same rate. In
    // both, the success rate alone does not decide the order.
    for (const char* t : {"uno", "dos", "tres", "cuatro", "cinco", "seis"}) storeTerm(spanish, t);  // no answers
    storeTerm(spanish, "siete", "seven", "1");
    storeTerm(spanish, "ocho", "eight", "0");
    storeTerm(spanish, "nueve", "nine", "1");  // the same rate as siete
    loadDeck();
    openScope();
    ASSERT_TRUE(waitUntil([&] { return !derived().isLoading(); }));
    wordsServicePod().setSortBy(WordIsarSortBy::successRateAsc);

    // Sorts a copy of the deck directly to get the reference order; the shown terms must match it,
    // ties included, before anything is left out.
    std::vector<WordIsar> deck;
    for (const auto& t : *derived().terms()) deck.push_back(*t);
    std::vector<QString> whole;
    for (const auto& t : WordIsarSortBys::sort(WordIsarSortBy::successRateAsc, deck)) whole.push_back(t.text);
    ASSERT_EQ(texts(derived().shownTerms()), whole);

    // What is shown is the whole order with terms left out, never a new order.
    auto inWholeOrder = [&](const std::vector<QString>& shown) {
        // Walks the reference order and keeps the terms that are shown. The result equals the
        // shown list exactly when that list has the same relative order.
        std::vector<QString> kept;
        for (const auto& t : whole)
            if (std::find(shown.begin(), shown.end(), t) != shown.end()) kept.push_back(t);
        return kept;
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
        std::size_t count;
    };
    // The steps build on each other. Searching "o" leaves uno, dos, cuatro, cinco and ocho (5);
    // the never-practised filter then removes ocho (4). Without the search the six unpractised
    // terms remain, and clearing the filter brings back all nine.
    const std::vector<Step> steps = {
        {"search", [&] { ctx().setSearchQuery("o"); }, 5},
        {"search and filter", [&] { ctx().toggleFilter(WordListFilter::practisedNever); }, 4},
        {"filter, learning tab", [&] { ctx().setSearchQuery(""); ctx().setStatusTab(WordListStatusTab::learning); }, 6},
        {"nothing left out", [&] { ctx().clearFilters(); ctx().setStatusTab(WordListStatusTab::all); }, 9},
        {"order changed and back", [&] {
             wordsServicePod().setSortBy(WordIsarSortBy::alphabeticallyAtoZ);
             // Re-sorting what was shown last with a stable sort would leave the ties alphabetical
             // after A to Z, starting with cinco and cuatro. Coming back to the reference order
             // shows that the sort starts from the deck again.
             wordsServicePod().setSortBy(WordIsarSortBy::successRateAsc);
         }, 9},
    };
    for (const auto& step : steps) {
        step.apply();
        const auto shown = texts(derived().shownTerms());
        EXPECT_EQ(shown.size(), step.count) << step.what;
        EXPECT_EQ(shown, inWholeOrder(shown)) << step.what;
    }
    EXPECT_EQ(texts(derived().shownTerms()), whole);
}

TEST_F(WordListDerivedDataTest, AStoredListFollowsMarksOfItsTermsAndAMissingListFails) {
    const WordIsar cat = storeTerm(spanish, "gato", "cat", "1");
    const WordIsar dog = storeTerm(spanish, "perro", "dog", "1");
    // Stored in the course but not put in the list, so a count of 2 shows that the scope is
    // limited to the list's members.
    storeTerm(spanish, "pato", "duck");
    loadDeck();
    const auto listId = makeList("Animals", {cat, dog});
    openScope(listId);
    ASSERT_TRUE(waitUntil([&] { return derived().terms().has_value(); }));
    EXPECT_EQ(derived().currentWordList()->wordListName, "Animals");
    ctx().setStatusTab(WordListStatusTab::learning);
    EXPECT_EQ(derived().visibleTerms()->size(), 2u);

    // Marking takes the deck's own references, so the term is picked from the current deck by id
    // and not taken from the local copy.
    std::vector<WordRef> toMark;
    for (const auto& t : wordsServicePod().currentDeck())
        if (t->id == cat.id) toMark.push_back(t);
    run(wordsServicePod().markWordsAsLearned(toMark));
    // The marked term leaves the learning tab without the scope being opened again; the optional
    // is tested first because the terms may be absent for a moment.
    ASSERT_TRUE(waitUntil([&] { return derived().visibleTerms() && derived().visibleTerms()->size() == 1; }));
    ctx().setStatusTab(WordListStatusTab::learned);
    EXPECT_EQ(texts(derived().visibleTerms()), std::vector<QString>{"gato"});
    EXPECT_EQ(derived().statusCounts(), (WordListStatusCounts{2, 1}));

    // No list has this id, as the test stores just one. The error shows on both the list and its
    // terms, and the earlier list "Animals" is not kept as the current one.
    ctx().setCurrentWordListId(listId + 100);
    ASSERT_TRUE(waitUntil([&] { return derived().currentWordListError().has_value(); }));
    EXPECT_TRUE(derived().termsError().has_value());
    EXPECT_FALSE(derived().currentWordList().has_value());
}

// Details stored for a term's information (a translated definition, a completed lookup)
// reach the list at once, in the all-words group and in a stored list, and the deck with it.
TEST_F(WordListDerivedDataTest, StoredInformationReachesTheShownTermsAndTheDeck) {
    for (const bool storedList : {false, true}) {
        SCOPED_TRACE(storedList ? "a stored list" : "all words");
        // Ends the scope of the first pass, so the second does not run beside it.
        scope.reset();
        // A different text in the second pass, since "gato" is already stored for this course.
        const WordIsar cat = storeTerm(spanish, storedList ? "gata" : "gato", "cat");
        ASSERT_TRUE(cat.information);
        loadDeck();
        openScope(storedList ? std::optional<std::int64_t>(makeList("Cats", {cat})) : std::nullopt);
        // Looks the term up by id and answers false while the terms are not ready, so it can be
        // used both in a wait and in a direct check.
        const auto definitionShown = [&](const QString& wanted) {
            const auto shown = derived().shownTerms();
            if (!shown) return false;
            for (const auto& t : *shown)
                if (t->id == cat.id) return t->information && t->information->definition == wanted;
            return false;
        };
        // Waits for the original definition first, so that the later check sees a change to a term
        // already shown.
        ASSERT_TRUE(waitUntil([&] { return definitionShown(cat.information->definition); }));

        TermInformation changed = *cat.information;
        changed.definition = QStringLiteral("a small domesticated feline");
        run(termInformationServicePod().save(changed));
        // Checked without waiting: the new definition has to be in the list by the time the save
        // has finished.
        EXPECT_TRUE(definitionShown(changed.definition));
        bool deckHasIt = false;
        for (const auto& t : wordsServicePod().currentDeck())
            if (t->id == cat.id) deckHasIt = t->information && t->information->definition == changed.definition;
        EXPECT_TRUE(deckHasIt);
    }
}

TEST_F(WordListDerivedDataTest, DeletingListsFallsBackAndAFailedTermDeletionStillDeletesTheList) {
    const WordIsar cat = storeTerm(spanish, "gato", "cat");
    loadDeck();
    const auto current = makeList("Animals", {cat});
    const auto other = makeList("Other", {});
    openScope(current);
    ASSERT_TRUE(waitUntil([&] { return derived().terms().has_value(); }));

    run(ctx().deleteWordList(other));
    // Deleting a list that is not open leaves the open one selected.
    EXPECT_EQ(ctx().state().currentWordListId, current);

    // Terms that cannot be deleted: the toast, and the list goes all the same.
    sql("CREATE TRIGGER no_term_delete BEFORE DELETE ON WordIsar BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // The trigger aborts deletions of terms and leaves the table of lists alone. Deleting the list
    // together with its words therefore fails for the words, reports that in a toast, and still
    // removes the list.
    run(ctx().deleteWordListWithWords(current, true));
    // An empty list id means the scope has fallen back to the all-words group.
    ASSERT_TRUE(waitUntil([&] { return !ctx().state().currentWordListId.has_value(); }));
    EXPECT_EQ(toastServicePod().text(), "wordList.errors.deleteWordsWithList");
    EXPECT_EQ(toastServicePod().kind(), "error");
    EXPECT_TRUE(waitUntil([&] { return db().collection<WordList>().get(current) == std::nullopt; }));
    // The term is still stored, which confirms that it was the term deletion that failed.
    EXPECT_EQ(db().collection<WordIsar>().get(cat.id).has_value(), true);
}

TEST_F(WordListDerivedDataTest, ReadyToLearnFollowsSearchAndFiltersNotSortAndHonoursTheLimit) {
    clockPod.overrideWith(std::make_shared<ManualClock>(Instant::fromMillis(QDateTime::currentMSecsSinceEpoch()).addDays(2)));
    std::vector<WordRef> terms;
    for (int i = 0; i < 25; ++i) {
        auto w = std::make_shared<WordIsar>(WordIsar::create("u1", {.text = QString("w%1").arg(i), .translation = "t"}));
        // These terms are never stored, so no database gives them an id; i + 1 keeps the ids
        // distinct and above zero.
        w->id = i + 1;
        w->nextRepetitionDate = w->nextRepetitionDate.addSeconds(-60);  // due
        terms.push_back(w);
    }
    FlashcardLearningPreferences prefs;
    prefs.deckFillingMode = FlashcardLearningDeckFillingMode::spacedRepetition;
    prefs.isUnlimitedSession = false;
    prefs.sessionWordsLimit = 10;
    const auto limited = computeReadyToLearnTerms(terms, prefs, false);
    EXPECT_EQ(limited.terms.size(), 10u);
    // 25 due terms minus the limit of 10 leave 15 extra.
    EXPECT_EQ(limited.extraWordCount, 15);
    EXPECT_TRUE(limited.hasCards);
    EXPECT_GE(limited.plannedWordCount, 1);
    // The limit of 10 is still set but no longer counts, so all 25 terms are taken and none is
    // extra.
    prefs.isUnlimitedSession = true;
    const auto unlimited = computeReadyToLearnTerms(terms, prefs, false);
    EXPECT_EQ(unlimited.terms.size(), 25u);
    EXPECT_EQ(unlimited.extraWordCount, 0);
    EXPECT_FALSE(computeReadyToLearnTerms({}, prefs, false).hasCards);

    // This scope is given its terms directly and needs no deck from the database.
    WordListScope draft(std::nullopt, terms);
    EXPECT_EQ(draft.derived().readyToLearnTerms()->terms.size(), 25u);
    draft.context().setSearchQuery("w1");  // w1, w10..w19
    // "w1" matches w1 itself and w10 to w19: 1 + 10 = 11.
    EXPECT_EQ(draft.derived().readyToLearnTerms()->terms.size(), 11u);
    draft.context().toggleFilter(WordListFilter::practisedOneToFour);
    // None of these terms has been practised, so a filter for one to four answers leaves nothing.
    EXPECT_EQ(draft.derived().readyToLearnTerms()->terms.size(), 0u);
    draft.context().clearFilters();
    const auto before = draft.derived().readyToLearnTerms()->terms;
    wordsServicePod().setSortBy(WordIsarSortBy::alphabeticallyZtoA);
    // Sorting Z to A changes the order on screen but not this sequence: the terms to learn keep
    // the order they had.
    EXPECT_EQ(draft.derived().readyToLearnTerms()->terms, before);
}

TEST_F(WordListDerivedDataTest, CardSettingsDefaultsLockAndStoredDifferences) {
    // The stored preferences have to be ready before the settings model is read, as the first
    // checks compare its defaults.
    run(userPreferencesPod().ready());
    WordListSettingsModel settings;
    // Rebuilt from the rows on each call, so it reflects the toggles made up to then.
    auto state = [&] {
        std::map<QString, std::pair<bool, bool>> out;  // key -> (on, locked)
        for (const auto& r : settings.rows()) {
            const auto m = r.toMap();
            out[m.value("key").toString()] = {m.value("on").toBool(), m.value("locked").toBool()};
        }
        return out;
    };
    const struct {
        const char* key;
        bool on;
    } defaults[] = {{"picture", true},  {"word", true},        {"partOfSpeech", true}, {"pronunciation", true},
                    {"soundsLike", false}, {"translation", true}, {"definition", false}, {"example", false},
                    {"memoryBar", true}, {"learningStats", false}};
    for (const auto& d : defaults) EXPECT_EQ(state()[d.key].first, d.on) << d.key;

    // Reads the preferences afresh each time. A toggle may reach them later, so the checks below
    // wait on this before going on.
    auto prefs = [] { return userPreferencesPod().state().wordListPreferences; };
    settings.toggle("translation");
    ASSERT_TRUE(waitUntil([&] { return !prefs().showTranslations; }));
    // With the translation hidden, the word is locked on, so a card cannot lose both.
    EXPECT_TRUE(state()["word"].second);
    settings.toggle("word");  // locked: stays
    settings.toggle("example");
    // Exactly one stored detail shows that "example" was saved and that the toggle of the locked
    // word was not.
    ASSERT_TRUE(waitUntil([&] { return prefs().toggledCardDetails.size() == 1; }));
    settings.toggle("picture");
    ASSERT_TRUE(waitUntil([&] { return prefs().toggledCardDetails.size() == 2; }));
    EXPECT_TRUE(WordListPreferencesX::shows(prefs(), WordCardDetail::word));
    // Picture comes first although example was toggled before it, so the stored order is not the
    // order of the toggles.
    EXPECT_EQ(prefs().toggledCardDetails, (std::vector{WordCardDetail::picture, WordCardDetail::example}));
    // What is stored are differences from the defaults. Picture is on by default, so switching it
    // off adds it and switching it on again removes it, leaving example.
    settings.toggle("picture");  // back to its default: no longer stored
    ASSERT_TRUE(waitUntil([&] { return prefs().toggledCardDetails.size() == 1; }));
    EXPECT_EQ(prefs().toggledCardDetails, std::vector{WordCardDetail::example});

    WordListSettingsModel forAdding;
    forAdding.setIsForWordsToAdd(true);
    // For words still to be added the rows end at "example"; going by the order of the table
    // above, memoryBar and learningStats are the two left out.
    EXPECT_EQ(forAdding.rows().size(), 8);
    EXPECT_EQ(forAdding.rows().last().toMap().value("key").toString(), "example");
}

}  // namespace
}  // namespace tavirol::test
