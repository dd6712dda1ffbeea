// The collection sheet's model: pages back to back, a failing page, the selection rules and
// the add action with its outcomes.
#include "../../shared/repository_test_base.h"
#include "../../shared/term_store_test_base.h"
#include "shared/repositories/user_preference_repository.h"
#include "explore_fakes.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/user_preference_service.h"
#include "support/qt_printers.h"
#include "support/fake_haptics.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// The database holds the display choices.
class ExploreCollectionViewModelTest : public test::RepositoryTest {
protected:
    // The pods are overridden before any model is built, so the model loads from the scripted
    // pages. The id 42 and the title return in the recorded calls and in the filing of saved
    // words.
    void SetUp() override {
        RepositoryTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        source = std::make_shared<test::PagedCollection>();
        deck = std::make_shared<test::RecordingCollectionDeck>();
        dictionaryWordsSourcePod.overrideWith(source);
        exploreCollectionDeckPod.overrideWith(deck);
        collection.id = QStringLiteral("42");
        collection.title = QStringLiteral("Kitchen words");
    }
    std::unique_ptr<ExploreCollectionViewModel> open() {
        auto model = std::make_unique<ExploreCollectionViewModel>(collection, LanguagePair{});
        // A hold of 20 ms keeps the success state long enough to be observed and lets the test
        // that waits for its end finish quickly.
        model->setSuccessHoldMs(20);
        return model;
    }
    // Both flags are needed: the first page and the following ones are reported separately. It
    // also holds after a page has failed, so tests ask for the failure flags besides.
    static bool loaded(const ExploreCollectionViewModel& m) { return !m.isLoading() && !m.isLoadingMore(); }
    // Expected texts are looked up by key, so a change of wording in the translations breaks no
    // test.
    static QString t(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }
    std::shared_ptr<test::PagedCollection> source;
    std::shared_ptr<test::RecordingCollectionDeck> deck;
    DictionaryCollection collection;
};

TEST_F(ExploreCollectionViewModelTest, PagesArriveOneAfterAnotherAndSelectAllWaitsForTheLast) {
    source->pages = 3;
    source->answerLater = true;
    std::vector<bool> selectAllWhenAsked;
    // Null until open() has returned, since the callback could already run while the model is
    // being built. The three entries expected below show that each of the three requests came
    // after it was set.
    ExploreCollectionViewModel* shown = nullptr;
    source->onPage = [&](std::int64_t) {
        if (shown) selectAllWhenAsked.push_back(shown->selectAllEnabled());
    };
    auto model = open();
    shown = model.get();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model); }));
    // The test calls nothing on the model between opening and this check, so the model itself asks
    // for page after page.
    EXPECT_EQ(source->calls, (QStringList{"42 page 1", "42 page 2", "42 page 3"})) << "nobody scrolled";
    EXPECT_EQ(selectAllWhenAsked, (std::vector<bool>{false, false, false})) << "disabled while pages remain";
    EXPECT_EQ(model->wordCount(), 30);
    EXPECT_EQ(model->wordsModel()->rowCount(), 30);
    EXPECT_TRUE(model->selectAllEnabled());
}

TEST_F(ExploreCollectionViewModelTest, AFailingPageKeepsTheWordsAndResumesWhenAsked) {
    source->pages = 3;
    // Page 2 fails after page 1 has delivered its ten words. The failure is then reported as
    // loadMoreFailed, while loadFailed stays false because there are words to show.
    source->failing = {2};
    auto model = open();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model) && model->loadMoreFailed(); }));
    EXPECT_EQ(model->wordCount(), 10) << "page 1 stays";
    EXPECT_FALSE(model->loadFailed());
    EXPECT_FALSE(model->selectAllEnabled());
    source->failing.clear();
    // Resumes at the page that failed, not at page 1. The retry is forced, and so is page 3, which
    // follows on its own.
    model->retryNextPage();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model) && !model->hasMore(); }));
    EXPECT_EQ(model->wordCount(), 30);
    EXPECT_FALSE(model->loadMoreFailed());
    EXPECT_TRUE(model->selectAllEnabled());
    // mid(2) skips the two calls of the first run, page 1 and the failed page 2.
    EXPECT_EQ(source->calls.mid(2), (QStringList{"42 page 2 forced", "42 page 3 forced"}));
}

TEST_F(ExploreCollectionViewModelTest, AFailingFirstPageShowsTheFailureAndRefreshes) {
    source->failing = {1};
    auto model = open();
    // With page 1 failing there is nothing to show, so the failure is loadFailed and select-all is
    // not even offered.
    ASSERT_TRUE(test::waitUntil([&] { return !model->isLoading(); }));
    EXPECT_TRUE(model->loadFailed());
    EXPECT_FALSE(model->selectAllShown());
    source->failing.clear();
    // Starts over from page 1 with a forced request and clears the failure once the words are in.
    model->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model) && model->wordCount() == 10; }));
    EXPECT_FALSE(model->loadFailed());
    EXPECT_EQ(source->calls.last(), QStringLiteral("42 page 1 forced"));
}

TEST_F(ExploreCollectionViewModelTest, SelectionLimitAndItsToasts) {
    source->pages = 2;
    source->perPage = 60;
    // Sense ids count from 1 and rows from 0, so sense 3 is the word in row 2.
    source->blankAt = {3};
    test::ToastLog toasts;
    auto model = open();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model) && model->wordCount() == 120; }));
    const QString limit = QStringLiteral("info: ") + t("explore_pages.collection.feedback.tooMuchWords");

    model->toggleWord(2);  // sense 3: blank translation
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_FALSE(model->canCheckDeck(2));

    // Collects at which pick a toast appeared, rather than how many there were.
    std::vector<int> toastAt;
    for (int i = 0, picked = 0; picked < 25; ++i) {
        // Row 2 cannot be selected. Skipping it keeps picked equal to the number of selected
        // words, so 25 picks use the rows 0 to 25.
        if (i == 2) continue;
        const int before = static_cast<int>(toasts.shown.size());
        model->toggleWord(i);
        ++picked;
        if (static_cast<int>(toasts.shown.size()) > before) toastAt.push_back(picked);
    }
    // The first hint comes with the 15th word and then one with every fifth. The hints do not
    // block: all 25 words are selected, as the 24 after one untoggle shows.
    EXPECT_EQ(toastAt, (std::vector<int>{15, 20, 25}));
    for (const QString& shown : toasts.shown) EXPECT_EQ(shown, limit);

    // untoggling takes a word out again
    model->toggleWord(0);
    EXPECT_EQ(model->selectedCount(), 24);
    EXPECT_FALSE(model->isSelected(0));
}

TEST_F(ExploreCollectionViewModelTest, SelectAllFillsTheRoomWithEligibleWordsInOrder) {
    source->pages = 2;
    source->perPage = 60;
    // Senses 97 and 99 are the rows 96 and 98, both behind the 95 rows toggled by hand, so
    // select-all meets them while filling up.
    source->blankAt = {97};
    deck->inDeck = {99};
    test::ToastLog toasts;
    auto model = open();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model) && model->wordCount() == 120; }));
    for (int i = 0; i < 95; ++i) model->toggleWord(i);
    // 95 selected words leave room for 5 under the limit of 100.
    ASSERT_EQ(model->selectedCount(), 95);
    // Installed after the 95 toggles, so the record holds nothing but what select-all triggers.
    auto haptics = std::make_shared<test::FakeHaptics>();
    hapticsPod.overrideWith(haptics);
    model->selectAllUnselectedWords();
    // one selection click for the whole selection
    EXPECT_TRUE(test::waitUntil([&] { return haptics->calls == QStringList{QStringLiteral("selection")}; }))
        << haptics->calls.join(QLatin1Char(',')).toStdString();
    // the first five eligible after the selection: index 96 has a blank translation and the
    // deck holds the word at 98
    EXPECT_EQ(model->selectedCount(), 100);
    for (int i : {95, 97, 99, 100, 101}) EXPECT_TRUE(model->isSelected(i)) << i;
    // Row 102 is eligible but comes after the hundredth word, so it stays out, unlike 96 and 98,
    // which are skipped for their content.
    for (int i : {96, 98, 102}) EXPECT_FALSE(model->isSelected(i)) << i;

    // From here the selection is full. A single toggle and another select-all must both leave it
    // at 100 and show one toast each.
    const int before = static_cast<int>(toasts.shown.size());
    model->toggleWord(110);
    model->selectAllUnselectedWords();
    EXPECT_EQ(model->selectedCount(), 100);
    EXPECT_EQ(static_cast<int>(toasts.shown.size()), before + 2) << "both ran into the limit";
}

TEST_F(ExploreCollectionViewModelTest, AddingSavesFilesAndClearsTheSavedWords) {
    test::ToastLog toasts;
    auto model = open();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model); }));
    // The rows 0, 4 and 7 hold the senses 1, 5 and 8, so the second saved item has sense 5 and
    // lexeme 50, ten times the sense id.
    for (int i : {0, 4, 7}) model->toggleWord(i);
    test::runTask(model->addToDeck());
    ASSERT_EQ(deck->saved.size(), 3u);
    EXPECT_EQ(deck->saved[1].remoteSenseId, 5);
    EXPECT_EQ(deck->saved[1].remoteLexemeId, 50);
    // Recorded as title, collection id and number of words: the three saved terms are filed in one
    // go.
    EXPECT_EQ(deck->filed, QStringList{"Kitchen words|42|3"}) << "under the collection's own title";
    EXPECT_EQ(deck->sounds, 1);
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_TRUE(model->isAlreadyInDeck(4));
    EXPECT_EQ(toasts.shown.last(), QStringLiteral("success: ") + i18nServicePod().translatePlural(
                                       QStringLiteral("explore_pages.collection.feedback.successfullyAdded"), 3, {"3"}));
    // Read right after the task ends, while the success hold is still running. The selection is
    // already empty, so it is this state that keeps the footer visible until the model returns to
    // idle.
    EXPECT_EQ(model->submitState(), ExploreCollectionViewModel::SubmitState::success);
    EXPECT_TRUE(model->footerShown());
    ASSERT_TRUE(test::waitUntil([&] { return model->submitState() == ExploreCollectionViewModel::SubmitState::idle; }));
    EXPECT_FALSE(model->footerShown());
}

TEST_F(ExploreCollectionViewModelTest, AnAddThatSavesNothingIsAFailure) {
    // The two ways of saving nothing differ for the user: a save that stores no term shows the
    // unknown-error toast, while words without details must not show that one.
    struct Case {
        const char* name;
        bool saveNothing;
        bool noDetails;
        bool errorToast;
    };
    const Case cases[] = {
        {"the save stored no term", true, false, true},
        {"no word had details", false, true, false},
    };
    for (const auto& c : cases) {
        // The fakes are shared by all rounds, so both flags are set again each time and the
        // filings are cleared; otherwise one case would leak into the next. The model and the
        // toast log are new in every round.
        deck->saveNothing = c.saveNothing;
        source->noDetails = c.noDetails;
        deck->filed.clear();
        test::ToastLog toasts;
        auto model = open();
        ASSERT_TRUE(test::waitUntil([&] { return loaded(*model); }));
        for (int i : {1, 2}) model->toggleWord(i);
        test::runTask(model->addToDeck());
        EXPECT_EQ(model->submitState(), ExploreCollectionViewModel::SubmitState::idle) << c.name;
        EXPECT_EQ(model->selectedCount(), 2) << c.name << ": the selection stays for another try";
        EXPECT_TRUE(deck->filed.isEmpty()) << c.name;
        EXPECT_EQ(toasts.shown.contains(QStringLiteral("error: ") + t("common.errors.unknown")), c.errorToast) << c.name;
    }
}

TEST_F(ExploreCollectionViewModelTest, ATermAddedFromTheDetailsLeavesTheSelection) {
    auto model = open();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model); }));
    for (int i : {1, 2, 3}) model->toggleWord(i);
    WordIsar term;
    // Row 2 holds sense 3, so the term matches the word it is reported for.
    term.remoteSenseId = 3;
    // Takes the word out of the selection, marks it as in the deck and files it as a single word.
    // The other two rows stay selected.
    model->termAdded(2, term);
    EXPECT_FALSE(model->isSelected(2));
    EXPECT_TRUE(model->isAlreadyInDeck(2));
    EXPECT_EQ(model->selectedCount(), 2);
    // The filing finishes later than the call, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return deck->filed == QStringList{"Kitchen words|42|1"}; }));
}

// Batches of 100 keep their keys while pages arrive; the last, shorter batch waits until no
// page is expected, else each page would ask the details of the growing tail again.
TEST_F(ExploreCollectionViewModelTest, ThePartialDetailBatchJoinsOnlyAfterTheLastPage) {
    // Set before the model is opened, because details are requested only while a definition or an
    // example is to be shown.
    test::runTask(userPreferencesPod().setWordCardDetailShown(WordCardDetail::definition, true));
    // Three pages of 40 make 120 words: one full batch, 1-100, and a rest, 101-120.
    source->pages = 3;
    source->perPage = 40;
    source->answerLater = true;
    QStringList batchesWhenAsked;
    // Notes which batches had been asked when each page was requested. At page 3 the model holds
    // 80 words, still less than a full batch, so all three entries end after the colon.
    source->onPage = [&](std::int64_t page) { batchesWhenAsked << QString::number(page) + ":" + source->detailBatches.join(","); };
    auto model = open();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model) && model->details().size() == 120; }));
    EXPECT_EQ(batchesWhenAsked, (QStringList{"1:", "2:", "3:"})) << "no batch while pages remain";
    EXPECT_EQ(source->detailBatches, (QStringList{"1-100", "101-120"}));

    // A page that fails ends the expected pages: the loaded tail gets its details at once.
    source->detailBatches.clear();
    // After the refresh, page 1 brings 40 words and page 2 fails. No further page is expected, so
    // those 40 form a batch although it is not full.
    source->failing = {2};
    batchesWhenAsked.clear();
    model->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model) && model->loadMoreFailed() && model->details().size() == 40; }));
    EXPECT_EQ(source->detailBatches, QStringList{"1-40"});
    source->failing.clear();
    model->retryNextPage();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model) && !model->hasMore() && model->details().size() == 120; }));
    // The retry brings 120 words, so the tail of 40 grows into the full batch 1-100. That is a new
    // key and is asked afresh, words 1 to 40 included.
    EXPECT_EQ(source->detailBatches, (QStringList{"1-40", "1-100", "101-120"}));
    EXPECT_EQ(model->watchedDetailRequests().size(), 2u) << "the batch of 40 is no longer watched";
}

TEST_F(ExploreCollectionViewModelTest, TilesShowDefinitionAndExampleWhenChosenAndPresent) {
    source->perPage = 4;
    auto model = open();
    ASSERT_TRUE(test::waitUntil([&] { return loaded(*model); }));
    // Reads a tile as a view does, through the list model's roles, so the display preference and
    // the loaded details are checked together.
    const auto role = [&](int row, int r) {
        return model->wordsModel()->data(model->wordsModel()->index(row), r).toString();
    };
    EXPECT_TRUE(model->watchedDetailRequests().empty()) << "nothing asked while neither detail shows";
    EXPECT_TRUE(source->detailBatches.isEmpty());
    EXPECT_EQ(role(0, ExploreCollectionWordsModel::DefinitionRole), QString());

    // Attached before the preferences change, so it catches the notice the tiles need to repaint
    // once the details are there.
    QSignalSpy rows(model->wordsModel(), &QAbstractItemModel::dataChanged);
    test::runTask(userPreferencesPod().setWordCardDetailShown(WordCardDetail::definition, true));
    test::runTask(userPreferencesPod().setWordCardDetailShown(WordCardDetail::example, true));
    ASSERT_TRUE(test::waitUntil([&] { return model->details().size() == 4; }));
    EXPECT_FALSE(rows.isEmpty()) << "the tiles hear of the details";
    struct Case {
        int row;
        const char* definition;
        const char* example;
    };
    // The second word has a definition but no example, so its example line must come back empty
    // while the definition still shows.
    const Case cases[] = {{0, "meaning 1", "An example of palabra1"}, {1, "meaning 2", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(role(c.row, ExploreCollectionWordsModel::DefinitionRole), QString::fromLatin1(c.definition)) << c.row;
        EXPECT_EQ(role(c.row, ExploreCollectionWordsModel::ExampleRole), QString::fromLatin1(c.example)) << c.row;
    }
    // Hidden again, the tiles drop both lines.
    test::runTask(userPreferencesPod().setWordCardDetailShown(WordCardDetail::definition, false));
    test::runTask(userPreferencesPod().setWordCardDetailShown(WordCardDetail::example, false));
    // The empty text counts as hidden. A null QString equals an empty one in Qt, so both forms
    // pass.
    EXPECT_EQ(role(0, ExploreCollectionWordsModel::DefinitionRole), QString());
    EXPECT_EQ(role(0, ExploreCollectionWordsModel::ExampleRole), QString());
}

// The sheet follows the current course: another pair loads page 1 in its languages and
// drops the selection made in the old one.
class ExploreCollectionCourseTest : public test::TermStoreTest {
protected:
    // The courses and the preference naming the Spanish one are stored before the user is signed
    // in, because the test starts from Spanish as the current pair.
    void SetUp() override {
        TermStoreTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        spanish = storeCourse("en-US_es-ES", "u1");
        french = storeCourse("en-US_fr-FR", "u1");
        UserPreference p{QStringLiteral("u1")};
        p.currentLearningCourseKey = spanish.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        source = std::make_shared<test::PagedCollection>();
        // Two pages per course: a complete load records two language pairs, and a load for each
        // course makes four.
        source->pages = 2;
        dictionaryWordsSourcePod.overrideWith(source);
        exploreCollectionDeckPod.overrideWith(std::make_shared<test::RecordingCollectionDeck>());
    }
    LearningCourse spanish, french;
    std::shared_ptr<test::PagedCollection> source;
};

TEST_F(ExploreCollectionCourseTest, AnotherCourseLoadsTheFirstPageAgain) {
    DictionaryCollection collection;
    collection.id = QStringLiteral("42");
    const QString es = spanish.languagePair().toString(), fr = french.languagePair().toString();
    ASSERT_EQ(currentLanguagePairProvider().value().toString(), es);
    ExploreCollectionViewModel model(collection, currentLanguagePairProvider().value());
    ASSERT_TRUE(test::waitUntil([&] { return !model.isLoading() && !model.isLoadingMore(); }, 20000));
    EXPECT_EQ(source->pairs, (QStringList{es, es}));
    // Made in the Spanish list, so there is something to drop when the course changes.
    model.toggleWord(0);
    ASSERT_EQ(model.selectedCount(), 1);

    run(profile().setCurrentLanguagePair(french.languagePair()));
    // The loading flags may still be false right after the switch, from the finished Spanish load.
    // Waiting for the fourth request as well keeps the checks from running against the old state.
    ASSERT_TRUE(test::waitUntil([&] { return source->pairs.size() == 4 && !model.isLoading() && !model.isLoadingMore(); },
                                20000));
    EXPECT_EQ(source->pairs, (QStringList{es, es, fr, fr}));
    EXPECT_EQ(source->calls.mid(2), (QStringList{"42 page 1", "42 page 2"})) << "from the first page, unforced";
    // 20 and not 40: the French words replace the Spanish ones instead of joining them.
    EXPECT_EQ(model.wordCount(), 20);
    EXPECT_EQ(model.selectedCount(), 0);
}

TEST(ExploreCollectionWordIdentityTest, SenseIdsFirstElseTexts) {
    struct Case {
        ExploreCollectionWordViewData a, b;
        bool same;
    };
    // Two positive ids decide alone: 5 and 5 match despite other texts, 5 and 6 differ despite
    // equal ones. If an id is zero or below, text and translation are compared, ignoring case and
    // outer spaces, so " Casa" equals "casa". Both must agree: "house" against "home" makes the
    // last pair differ.
    const Case cases[] = {
        {test::exploreWord(5, "casa", "house"), test::exploreWord(5, "hogar", "home"), true},
        {test::exploreWord(5, "casa", "house"), test::exploreWord(6, "casa", "house"), false},
        {test::exploreWord(0, " Casa", "House "), test::exploreWord(6, "casa", "house"), true},
        {test::exploreWord(-1, "casa", "house"), test::exploreWord(0, "casa", "home"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSameCollectionWordIdentity(c.a, c.b), c.same) << c.a.text.toStdString();
}

}  // namespace
}  // namespace tavirol
