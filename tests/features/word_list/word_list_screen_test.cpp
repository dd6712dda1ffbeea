// The word-list screen and its sheets over a seeded deck, driven by clicks and typing, in
// English, with a picture per main state.
#include "../../shared/term_store_test_base.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/asset_paths.h"
#include "features/word_list/word_list_context.h"
#include "features/word_list/word_list_view_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_key_value_store.h"
#include "support/fake_text_to_speech.h"
#include "support/screen_harness.h"

#include <QSignalSpy>
#include <QTest>
#include <set>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Drives the word-list screen and its sheets through real clicks, drags and typing over a small
// stored deck. Each test starts from the same signed-in user, current course and four due terms,
// opens the screen with openScreen, then usually takes the view model from the screen's
// wordListView item. Sheets are loaded in harnesses of their own but handed that same view model,
// or read the same services, so a tap in a sheet shows up on the screen. Results arrive through
// the event loop, so most checks wait for a condition before they assert.
class WordListScreenTest : public TermStoreTest {
protected:
    // The order matters: the base sets up the store, the overrides replace the pods before this
    // setup goes on to the profile and deck services, and the deck is loaded last, once all its
    // data is written.
    void SetUp() override {
        TermStoreTest::SetUp();
        textToSpeechPod.overrideWith(std::make_shared<FakeTextToSpeech>());
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        uiTranslatorPod.overrideWith(i18nServicePod.get());  // as the host binds it: English texts
        course = storeCourse("en-US_es-ES", "u1");
        // The current course is stored before the user change is handled, so it is already in the
        // database when the profile takes the user in.
        UserPreference p{QStringLiteral("u1")};
        p.currentLearningCourseKey = course.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        // The tests depend on this exact deck. "at" is found in gato and pato but not in perro,
        // dog, casa or house; "g" is found in gato and, through its translation dog, in perro.
        // Changing a word, a translation or a last argument can shift the counts expected further
        // down.
        gato = storeTerm(course, "gato", "cat", "1211");
        perro = storeTerm(course, "perro", "dog", "119");
        pato = storeTerm(course, "pato", "duck", "10");
        casa = storeTerm(course, "casa", "house");
        // due since yesterday, so that a lesson has cards
        for (WordIsar* t : {&gato, &perro, &pato, &casa}) {
            // Changes the fixture's own members through the pointers, so the records the tests
            // hold match what is written to the database on the next line.
            t->nextRepetitionDate = clockPod().now().addDays(-1);
            db().writeTxn([&] { WordIsarLinks::putWithLinks(db(), *t); });
        }
        // Has to follow the direct database writes above, so that the loaded deck carries the new
        // due dates. A test that stores more terms later must load the deck again, as the one with
        // thirty extra terms does.
        runTask(wordsServicePod().loadDeckForCourse(course, true));
    }
    // Finds a list's id by its exact name, case included, with a scan over all stored lists. An
    // unknown name gives -1 rather than a failure, so a misspelt name shows up only in the checks
    // that use the id.
    std::int64_t listId(const QString& name) {
        for (const auto& l : db().collection<WordList>().findAll())
            if (l.wordListName == name) return l.id;
        return -1;
    }
    // Waits for gato's or perro's tile, or for the tile named when one is.
    bool openScreen(ScreenHarness& h, double wordListId = -1, const QString& tile = {}) {
        // The id is passed as a double, the number type of QML. Failures are added with
        // ADD_FAILURE and reported as false, because gtest's fatal ASSERT macros only work in
        // functions returning void; callers wrap the call in ASSERT_TRUE to stop there.
        if (!h.loadModuleFile(QStringLiteral("features/word_list/WordListScreen.qml"),
                              {{QStringLiteral("wordListId"), wordListId}})) {
            ADD_FAILURE() << h.lastErrors().toStdString();
            return false;
        }
        // Without a named tile either of two terms will do, so the wait also ends for a list that
        // holds only one of them. A test whose rows may lie outside the window has to name an item
        // that is sure to exist.
        const bool shown = h.waitFor([&] {
            return tile.isEmpty() ? h.find("wordListTile_gato") || h.find("wordListTile_perro") : h.find(tile) != nullptr;
        });
        if (!shown) ADD_FAILURE() << h.lastErrors().toStdString();
        return shown;
    }
    LearningCourse course;
    // Kept as members so that tests can use the stored ids and compare against them.
    WordIsar gato, perro, pato, casa;
};

// Walks one screen through its states in sequence: tabs, search, selection under a search, then a
// filter without matches. Each part starts from the state the one before it left, so steps can't
// be moved freely.
TEST_F(WordListScreenTest, TabsSearchSelectionAndFilters) {
    ScreenHarness h;
    ASSERT_TRUE(openScreen(h));
    h.waitForAnimations();
    h.savePng("word_list_all");
    EXPECT_EQ(h.text("wordListTitle"), "All words");
    EXPECT_TRUE(h.find("wordListTile_casa") != nullptr);
    ASSERT_TRUE(h.find("wordListPractise") != nullptr);

    ASSERT_TRUE(h.click("pillTab_2"));
    // perro is already on the first tab, so its presence alone would pass before the switch took
    // effect; the absence of gato shows that the new tab's terms are in place.
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListTile_perro") && !h.find("wordListTile_gato"); }));
    EXPECT_TRUE(h.find("wordListBringAllBack") != nullptr);
    h.waitForAnimations();
    h.savePng("word_list_learned");

    ASSERT_TRUE(h.click("pillTab_0"));
    // Typed in capitals to show that search ignores case: "AT" still finds gato and pato.
    h.type("AT", "wordListSearchInput");
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListTile_gato") && !h.find("wordListTile_casa"); }));
    EXPECT_TRUE(h.find("wordListTile_pato") != nullptr);
    h.waitForAnimations();
    h.savePng("word_list_search");

    // Selecting, then searching: the hidden selected term stays counted.
    ASSERT_TRUE(h.click("wordListSelectionModeButton"));
    ASSERT_TRUE(h.click("wordListTile_gato"));
    ASSERT_TRUE(h.click("wordListTile_pato"));
    // The screen's own view model, so the counts read below are the ones the taps on the tiles
    // changed.
    auto* view = h.find("wordListView")->property("view").value<WordListViewModel*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedCount(), 2);
    // "g" in place of "AT": gato and perro (dog) stay, pato goes
    QMetaObject::invokeMethod(h.find("wordListSearchInput"), "selectAll");
    h.type("g");
    // Both conditions are the reverse of the "AT" result, where pato was shown and perro hidden,
    // so they can hold only once the new search has replaced the old one.
    ASSERT_TRUE(h.waitFor([&] { return !h.find("wordListTile_pato") && h.find("wordListTile_perro"); }));
    // gato is still shown and pato is hidden, yet both count: the selection is kept by term, not
    // by visible row.
    EXPECT_EQ(view->selectedCount(), 2);
    EXPECT_TRUE(h.text("wordListSelectionActions").contains("2"));
    h.waitForAnimations();
    h.savePng("word_list_selection");

    // A tab switch ends the selection.
    ASSERT_TRUE(h.click("pillTab_1"));
    // Checked without waiting: the click has to end selection mode and empty the selection before
    // it returns.
    EXPECT_FALSE(view->selectionMode());
    EXPECT_EQ(view->selectedCount(), 0);

    // The search is cleared both in the field and in the view model, so the empty result that
    // follows can come only from the filter and the tab.
    h.find("wordListSearchInput")->setProperty("text", QString());
    view->setSearchText("");
    view->toggleFilter("practisedTenOrMore");
    // No term of the deck passes this filter. The screen must then show its own message for
    // filters without matches, with the active filter still listed so that the user can see what
    // hides the terms.
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListNoFilterMatches") != nullptr; }));
    EXPECT_TRUE(h.find("activeFilter_practisedTenOrMore") != nullptr);
    h.waitForAnimations();
    h.savePng("word_list_filters_empty");
    ASSERT_TRUE(h.click("wordListClearFilters"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListTile_gato") != nullptr; }));
}

// Compares deselectAll in its two modes under the same search: plain selection drops everything,
// while picking drops only the terms that are shown.
TEST_F(WordListScreenTest, DeselectAllClearsTheSelectionButThePickerKeepsWhatSearchHides) {
    ScreenHarness h;
    ASSERT_TRUE(openScreen(h));
    auto* view = h.find("wordListView")->property("view").value<WordListViewModel*>();
    ASSERT_NE(view, nullptr);
    // Selects gato, pato and casa, hides the last two behind a search, deselects, and returns the
    // ids that are left. It runs twice on the same view model, so it first undoes what the earlier
    // run left behind.
    const auto selectThenDeselectUnderSearch = [&] {
        view->setSearchText("");
        // Picking already allows terms to be toggled, so selection mode is switched on only for
        // the plain run.
        if (!view->picking()) view->toggleSelectionMode();
        // toggleTerm flips a term's state, so terms already selected are skipped; toggling them
        // again would take them out.
        for (const auto* t : {&gato, &pato, &casa})
            if (std::find(view->selectedIds().begin(), view->selectedIds().end(), t->id) == view->selectedIds().end())
                view->toggleTerm(double(t->id));
        view->setSearchText("g");  // gato and perro (dog) shown; pato and casa hidden
        // The search must have taken effect on the rows before deselectAll runs, since in the
        // picker the result depends on which terms are shown.
        EXPECT_TRUE(h.waitFor([&] { return h.find("wordListTile_perro") && !h.find("wordListTile_pato"); }));
        view->deselectAll();
        return std::set<std::int64_t>(view->selectedIds().begin(), view->selectedIds().end());
    };
    EXPECT_TRUE(selectThenDeselectUnderSearch().empty());
    view->startPicking({});
    // Selected are gato, pato and casa; the search shows gato and perro. Only gato is both, so it
    // goes, and pato and casa stay. Comparing sets leaves the order of selection out of it.
    EXPECT_EQ(selectThenDeselectUnderSearch(), (std::set<std::int64_t>{pato.id, casa.id}));
}

// Both ids must end on all words, but by different paths: 9999 is first taken as a list and then
// given up, while -1 stands for no list from the start.
TEST_F(WordListScreenTest, AMissingOrNonNumericListShowsAllWords) {
    // The route gives -1 for a non-numeric id.
    for (double id : {9999.0, -1.0}) {
        // Set up before the screen opens, so that it also counts the changes made during opening.
        // For the missing list two are expected, one to it and one away from it; without that
        // wait, the checks below could pass before the list was even tried.
        QSignalSpy lists(&wordListContextPod().context(), &WordListContextStateNotifier::listChanged);
        ScreenHarness h;
        ASSERT_TRUE(openScreen(h, id));
        // A missing list is shown, fails, and gives way to all words.
        if (id > 0) ASSERT_TRUE(h.waitFor([&] { return lists.count() >= 2; }));
        ASSERT_TRUE(h.waitFor([&] { return h.text("wordListTitle") == "All words"; }));
        // An empty id is how the context says that all words are shown, so the missing list's id
        // must not linger here.
        EXPECT_EQ(wordListContextPod().context().state().currentWordListId, std::nullopt);
        EXPECT_TRUE(h.find("wordListTile_casa") != nullptr);
    }
}

// Follows one list, Animals, through the sheets that open, extend and edit it. Its members go from
// gato and perro, to those plus casa, then plus pato, and end as casa alone.
TEST_F(WordListScreenTest, SelectorCreateFormAndMembership) {
    run(wordListsServicePod().saveWordList("Animals"));
    ASSERT_TRUE(run(wordListsServicePod().addWordsToWordLists({listId("Animals")}, {gato, perro})));
    ScreenHarness h;
    ASSERT_TRUE(openScreen(h));
    auto* view = h.find("wordListView")->property("view").value<WordListViewModel*>();

    {
        // A second window with the screen's view model: the tap is made in the sheet, and its
        // effect is awaited on the screen behind it.
        ScreenHarness sheet(QSize(390, 600));
        ASSERT_TRUE(sheet.loadModuleFile(QStringLiteral("features/word_list/WordListSelectorModal.qml"),
                                         {{QStringLiteral("view"), QVariant::fromValue(view)}}))
            << sheet.lastErrors().toStdString();
        ASSERT_TRUE(sheet.waitFor([&] { return sheet.find("wordListSelectorItem_Animals") != nullptr; }));
        EXPECT_TRUE(sheet.find("wordListSelectorItem_All words") != nullptr);
        sheet.savePng("word_list_selector");
        ASSERT_TRUE(sheet.click("wordListSelectorItem_Animals"));
        ASSERT_TRUE(h.waitFor([&] { return h.text("wordListTitle") == "Animals"; }));
        // The title and the rows are awaited separately, as the title can change before the rows
        // do. casa is the term to watch, since it is in the deck but not in the list.
        ASSERT_TRUE(h.waitFor([&] { return !h.find("wordListTile_casa") && h.find("wordListTile_gato"); }));
    }
    // A term the add-term flow saved joins the shown list; one already in it stays in it.
    view->termCreated(double(gato.id));
    view->termCreated(double(casa.id));
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListTile_casa") != nullptr; }));
    EXPECT_TRUE(h.find("wordListTile_gato") != nullptr);
    // Three links, gato, perro and casa: reporting gato again must not link it twice.
    EXPECT_EQ(db().collection<WordList>().linkedIds(listId("Animals"), "words").size(), 3u);
    {
        ScreenHarness form(QSize(390, 320));
        ASSERT_TRUE(form.loadModuleFile(QStringLiteral("features/word_list/CreateWordListModal.qml"),
                                        {{QStringLiteral("view"), QVariant::fromValue(view)}}))
            << form.lastErrors().toStdString();
        // Differs from the stored Animals only in its first letter's case, so the error also shows
        // that names are compared without regard to case.
        form.type("animals", "createWordListName");
        ASSERT_TRUE(form.click("createWordListSubmit"));
        ASSERT_TRUE(form.waitFor([&] { return form.text("createWordListError") == "Group with this name already exists"; }));
        form.savePng("word_list_create_list_error");
    }
    // Two of three selected terms in the list: a tap adds the third, a second takes all out.
    {
        ScreenHarness sheet(QSize(390, 400));
        ASSERT_TRUE(sheet.loadModuleFile(
            QStringLiteral("features/word_list/WordListSelectionManageGroupsSheet.qml"),
            {{QStringLiteral("termIds"), QVariantList{double(gato.id), double(perro.id), double(pato.id)}}}))
            << sheet.lastErrors().toStdString();
        ASSERT_TRUE(sheet.waitFor([&] { return sheet.find("membershipMark_Animals") != nullptr; }));
        // gato and perro are in the list and pato is not, so the mark is off: it is on only when
        // every selected term is a member.
        EXPECT_FALSE(sheet.find("membershipMark_Animals")->property("checked").toBool());
        EXPECT_TRUE(sheet.find("membershipRow_Favorites") != nullptr);
        // All words is not a list that terms can join or leave, so unlike in the selector it has
        // no row here.
        EXPECT_TRUE(sheet.find("membershipRow_All words") == nullptr);
        ASSERT_TRUE(sheet.click("membershipRow_Animals"));
        ASSERT_TRUE(sheet.waitFor([&] { return sheet.find("membershipMark_Animals")->property("checked").toBool(); }));
        sheet.savePng("word_list_manage_lists");
        ASSERT_TRUE(sheet.click("membershipRow_Animals"));
        ASSERT_TRUE(sheet.waitFor([&] { return !sheet.find("membershipMark_Animals")->property("checked").toBool(); }));
        // The second tap takes out gato, perro and pato, the three terms the sheet was opened for.
        // casa was not among them and has to stay.
        EXPECT_EQ(db().collection<WordList>().linkedIds(listId("Animals"), "words"), std::vector<std::int64_t>{casa.id});
    }
}

// The selector's rows of deletable lists open one at a time: swiping a second closes the
// first, a tap elsewhere closes the open one, and the open row's delete panel still takes
// its tap. The create button is the label and the plus icon.
TEST_F(WordListScreenTest, TheSelectorKeepsOneRowSwipedOpen) {
    // A fresh navigation stack, so that the checks on rootStack below see only pages this test
    // opened, with transitions scaled down to nothing.
    appNavigationPod.overrideWith(std::make_shared<AppNavigation>(nullptr));
    appNavigationPod().setTransitionScale(0);
    // Two lists are needed, as the rule under test is that opening one row closes another.
    run(wordListsServicePod().saveWordList("Animals"));
    run(wordListsServicePod().saveWordList("Food"));
    ScreenHarness h;
    ASSERT_TRUE(openScreen(h));
    auto* view = h.find("wordListView")->property("view").value<WordListViewModel*>();
    ScreenHarness sheet(QSize(390, 1000));
    ASSERT_TRUE(sheet.loadModuleFile(QStringLiteral("features/word_list/WordListSelectorModal.qml"),
                                     {{QStringLiteral("view"), QVariant::fromValue(view)}}))
        << sheet.lastErrors().toStdString();
    ASSERT_TRUE(sheet.waitFor([&] { return sheet.find("wordListSelectorRow_Food") != nullptr; }));
    EXPECT_EQ(sheet.text("wordListCreateListLabel"), "New list");
    ASSERT_NE(sheet.find("wordListCreateListIcon"), nullptr);
    EXPECT_EQ(sheet.find("wordListCreateListIcon")->property("source").toUrl(), AssetsQml().icon("plus16"));

    auto isOpen = [&](const char* name) { return sheet.find(name)->property("open").toBool(); };
    // Closed is read from the row's offset rather than from its open flag, so the wait ends only
    // when the row has slid all the way back.
    auto isClosed = [&](const char* name) { return sheet.find(name)->property("offset").toDouble() == 0.0; };
    ASSERT_TRUE(sheet.dragHorizontally("wordListSelectorRow_Animals", -300, 12, 360));
    ASSERT_TRUE(sheet.waitFor([&] { return isOpen("wordListSelectorRow_Animals"); }));
    ASSERT_TRUE(sheet.dragHorizontally("wordListSelectorRow_Food", -300, 12, 360));
    ASSERT_TRUE(sheet.waitFor([&] { return isOpen("wordListSelectorRow_Food") && isClosed("wordListSelectorRow_Animals"); }));
    sheet.waitForAnimations();
    sheet.savePng("word_list_selector_row_open");

    ASSERT_TRUE(sheet.click("wordListSelectorTitle"));
    ASSERT_TRUE(sheet.waitFor([&] { return isClosed("wordListSelectorRow_Food"); }));
    // The tap outside only closes the row. It must not reach anything that opens a page.
    EXPECT_TRUE(appNavigationPod().rootStack().empty());

    ASSERT_TRUE(sheet.dragHorizontally("wordListSelectorRow_Food", -300, 12, 360));
    ASSERT_TRUE(sheet.waitFor([&] { return isOpen("wordListSelectorRow_Food"); }));
    ASSERT_TRUE(sheet.click("slidableDeleteTapArea"));
    // The delete panel leads to a confirmation page instead of deleting at once, so the page on
    // top of the stack is what shows that the tap arrived.
    ASSERT_TRUE(sheet.waitFor([&] {
        const auto& stack = appNavigationPod().rootStack();
        return !stack.empty() && stack.back().name == QLatin1String("confirmWordListDeletion");
    }));
    EXPECT_TRUE(sheet.waitFor([&] { return isClosed("wordListSelectorRow_Food"); }));
}

// Four sheets over one open screen, each in its own block so that one sheet is gone before the
// next is made. Settings made in one block carry over, for the service and the view model live on.
TEST_F(WordListScreenTest, SortFilterBulkActionsAndCardSettingsSheets) {
    ScreenHarness h;
    ASSERT_TRUE(openScreen(h));
    auto* view = h.find("wordListView")->property("view").value<WordListViewModel*>();

    {
        // Set before the sheet loads, so the sheet has to pick up its chosen row from the service.
        // The row for this order goes by the name successRateDesc.
        wordsServicePod().setSortBy(WordIsarSortBy::learnedBestToWorst);
        // Inside the sheet's padding, on the sheet's white, as the modal sheet shows it.
        ScreenHarness sheet(QSize(390, 680));
        ASSERT_TRUE(sheet.loadQml(R"(import QtQuick
import Tavirol
Rectangle {
    color: "white"
    WordListSortSheet { x: 32; y: 32; width: parent.width - 64 }
})")) << sheet.lastErrors().toStdString();
        EXPECT_EQ(sheet.find("sortOption_successRateDesc")->property("chosen").toBool(), true);
        sheet.savePng("word_list_sort_sheet");
        ASSERT_TRUE(sheet.click("sortOption_alphabeticallyAtoZ"));
        EXPECT_EQ(wordsServicePod().sortBy(), WordIsarSortBy::alphabeticallyAtoZ);
        // The sheet was given no view model: it writes to the words service, and the screen's
        // label follows from there.
        ASSERT_TRUE(h.waitFor([&] { return h.text("wordListSortLabel") == "A to Z"; }));
    }
    {
        // Inside the sheet's padding, as the modal sheet shows it.
        ScreenHarness sheet(QSize(390, 860));
        // The outer rectangle receives the view model as its own property and passes it on,
        // because the harness sets properties on the root item and the sheet is only a child here.
        ASSERT_TRUE(sheet.loadQml(R"(import QtQuick
import Tavirol
Rectangle {
    property WordListViewModel view: null
    color: "white"
    WordListFilterSheet { x: 32; y: 32; width: parent.width - 64; view: parent.view }
})",
                                  {{QStringLiteral("view"), QVariant::fromValue(view)}}))
            << sheet.lastErrors().toStdString();
        ASSERT_TRUE(sheet.click("filterChip_wrongAtLeastOnce"));
        // The button already counts the matches while the filters are being chosen; one term of
        // the deck passes this one.
        ASSERT_TRUE(sheet.waitFor([&] { return sheet.text("wordListFiltersShow") == "Show 1 word"; }));
        sheet.savePng("word_list_filter_sheet");
        ASSERT_TRUE(sheet.click("wordListFiltersClearAll"));
        // Read from the screen's view model, which shows that the sheet clears the shared filters
        // and not a copy of its own.
        EXPECT_EQ(view->filterCount(), 0);
    }
    {
        // The actions sheet works on the current selection, so a term is selected before it loads.
        view->toggleSelectionMode();
        view->toggleTerm(double(gato.id));
        ScreenHarness sheet(QSize(390, 480));
        ASSERT_TRUE(sheet.loadModuleFile(QStringLiteral("features/word_list/WordListSelectionActionsSheet.qml"),
                                         {{QStringLiteral("view"), QVariant::fromValue(view)}}))
            << sheet.lastErrors().toStdString();
        EXPECT_TRUE(sheet.find("bulkAction_delete") != nullptr);
        sheet.savePng("word_list_bulk_actions");
        ASSERT_TRUE(sheet.click("bulkAction_markLearned"));
        ASSERT_TRUE(h.waitFor([&] { return toastServicePod().text() == "1 word marked as learned"; }));
        // Applying a bulk action must leave selection mode on, so that the user can go on
        // selecting.
        EXPECT_TRUE(view->selectionMode());
    }
    {
        ScreenHarness sheet(QSize(390, 700));
        ASSERT_TRUE(sheet.loadModuleFile(QStringLiteral("features/word_list/WordListSettingsSheet.qml")))
            << sheet.lastErrors().toStdString();
        ASSERT_TRUE(sheet.find("cardSetting_definition") != nullptr);
        // Translations off, then the word cannot be hidden.
        ASSERT_TRUE(sheet.click("cardSetting_translation"));
        ASSERT_TRUE(sheet.waitFor([&] { return !userPreferencesPod().state().wordListPreferences.showTranslations; }));
        // With translations hidden the word is all that is left to recognise a card by, so its
        // switch has to lock.
        ASSERT_TRUE(sheet.waitFor([&] { return sheet.find("cardSetting_word")->property("disabled").toBool(); }));
        // The result of this click is left unchecked on purpose: what counts is the next line,
        // that the preference still shows the word after a tap on the locked switch.
        sheet.click("cardSetting_word");
        EXPECT_TRUE(WordListPreferencesX::shows(userPreferencesPod().state().wordListPreferences, WordCardDetail::word));
        sheet.savePng("word_list_settings");
    }
}

// Runs the same selection twice, once with the extra action joining the standard ones and once
// with it alone. The view model is built directly over a fixed scope, so no screen is opened.
TEST_F(WordListScreenTest, AHostsExtraActionJoinsOrReplacesTheBulkActions) {
    // Listed in the order in which the sheet must show them from top to bottom; the position check
    // below walks through this list.
    const QStringList all = {"markLearned", "markNeeded", "manage", "extra", "delete"};
    const struct {
        bool replaces;
        QStringList shown;
    } cases[] = {
        {false, all},
        {true, {"extra"}},
    };
    for (const auto& c : cases) {
        // The scope gets copies of the records, so nothing done through it can change the
        // fixture's members that the next round starts from.
        auto scope = std::make_shared<WordListScope>(
            std::nullopt, std::vector<WordRef>{std::make_shared<WordIsar>(gato), std::make_shared<WordIsar>(perro),
                                               std::make_shared<WordIsar>(casa)});
        // Declared before the view model and the sheet, so it outlives both: the action holds a
        // reference to it.
        std::vector<std::int64_t> applied;
        const auto extraActions = std::make_shared<const WordListExtraActions>(WordListExtraAction{
            .label = QStringLiteral("Add to the deck"),
            .selectionLabel = [](std::int64_t n) { return QStringLiteral("Add %1 to the deck").arg(n); },
            .iconPath = QStringLiteral("plus16"),
            .onApply = [&applied](std::vector<WordRef> picked) -> QCoro::Task<void> {
                for (const auto& t : picked) applied.push_back(t->id);
                co_return;
            },
            .replacesDefaultActions = c.replaces});
        WordListViewModel view;
        view.setScope(scope);
        view.setExtraActions(extraActions);
        view.toggleSelectionMode();
        view.toggleTerm(double(gato.id));
        view.toggleTerm(double(perro.id));
        ASSERT_EQ(view.selectedCount(), 2) << c.replaces;

        // The sheet gets a pointer to the view model above and, being declared later, is destroyed
        // first. Keep this order, or the sheet would outlive what it points to.
        ScreenHarness sheet(QSize(390, 560));
        ASSERT_TRUE(sheet.loadQml(R"(import QtQuick
import Tavirol
Rectangle {
    property WordListViewModel view: null
    color: "white"
    WordListSelectionActionsSheet { x: 32; y: 32; width: parent.width - 64; view: parent.view }
})",
                                  {{QStringLiteral("view"), QVariant::fromValue(&view)}}))
            << sheet.lastErrors().toStdString();
        // The entries shown, top to bottom; the extra one between the lists and delete.
        double lastY = -1;
        // Goes through all five names in both rounds. When the extra action replaces the rest,
        // four of them must be missing and are skipped; those found must each lie lower than the
        // one before.
        for (const auto& name : all) {
            auto* entry = sheet.find("bulkAction_" + name);
            EXPECT_EQ(entry != nullptr, c.shown.contains(name)) << name.toStdString() << " " << c.replaces;
            if (!entry) continue;
            const double y = entry->mapToScene(QPointF(0, 0)).y();
            EXPECT_GT(y, lastY) << name.toStdString();
            lastY = y;
        }
        // The selection label takes the place of the plain label and gets the count: with gato and
        // perro selected, %1 becomes 2.
        EXPECT_EQ(sheet.find("bulkAction_extra")->property("label").toString(), "Add 2 to the deck");
        EXPECT_TRUE(sheet.find("bulkActionsClose") != nullptr);
        if (!c.replaces) sheet.savePng("word_list_bulk_actions_extra");

        // It runs on the selected terms, then the selection is emptied; selection mode stays.
        ASSERT_TRUE(sheet.click("bulkAction_extra"));
        ASSERT_TRUE(sheet.waitFor([&] { return view.selectedCount() == 0; }));
        // The order in which the terms are handed over is not part of what is tested, so both
        // sides are put in ascending order of id.
        std::sort(applied.begin(), applied.end());
        EXPECT_EQ(applied, (std::vector<std::int64_t>{std::min(gato.id, perro.id), std::max(gato.id, perro.id)}));
        EXPECT_TRUE(view.selectionMode());
    }
}

// The item named inside a row, visible or not; null when the row has none.
QQuickItem* itemIn(QQuickItem* root, const QString& name) {
    // Accepting null lets calls be nested: an outer item that was not found gives null here
    // instead of a crash.
    if (!root) return nullptr;
    // Walks the tree of visual children depth first, each child before its own descendants, and
    // stops at the first match. With a name that occurs more than once, the earliest in that order
    // wins.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = itemIn(child, name)) return found;
    }
    return nullptr;
}

// A tile's trailing actions: the play button of the linked record's text (never the shared
// tile's own), then the menu; in selection mode the
// menu slides out and takes no taps while the selection mark slides in.
TEST_F(WordListScreenTest, TheTilesPlayButtonMenuAndSelectionMarkFollowTheMode) {
    ScreenHarness h;
    ASSERT_TRUE(openScreen(h, -1, "wordListTile_gato"));
    const struct {
        const char* tile;
        const char* audioText;
    } tiles[] = {{"wordListTile_gato", "gato"}, {"wordListTile_perro", "perro"}};
    for (const auto& t : tiles) {
        QQuickItem* tile = h.find(t.tile);
        ASSERT_NE(tile, nullptr) << t.tile;
        QQuickItem* audio = itemIn(tile, "wordListTileAudio");
        ASSERT_NE(audio, nullptr) << t.tile;
        EXPECT_EQ(audio->isVisible(), t.audioText != nullptr)
            << t.tile << " " << audio->property("text").toString().toStdString() << " "
            << audio->property("locale").toString().toStdString();
        if (t.audioText) {
            EXPECT_EQ(audio->property("text").toString(), t.audioText);
            // gato's language is expected for perro too, as both terms belong to the same course.
            EXPECT_EQ(audio->property("locale").toString(), gato.information->language);
            EXPECT_EQ(audio->property("colorStyle").toString(), "transparent");
            EXPECT_EQ(audio->width(), 40);
        }
        EXPECT_FALSE(itemIn(tile, "termTileAudio")->isVisible()) << t.tile;
    }
    QQuickItem* tile = h.find("wordListTile_gato");
    QQuickItem* menu = itemIn(tile, "wordListTileMenuReveal");
    QQuickItem* mark = itemIn(tile, "wordListTileMarkReveal");
    ASSERT_TRUE(menu && mark);
    // Both reveals take equally long, so that the menu leaves while the mark arrives.
    EXPECT_EQ(menu->property("duration").toInt(), 220);
    EXPECT_EQ(mark->property("duration").toInt(), 220);
    auto content = [&](QQuickItem* reveal) { return itemIn(reveal, "animatedActionRevealContent"); };
    // The menu sits after the play button.
    EXPECT_GE(menu->mapToScene({0, 0}).x(), itemIn(tile, "wordListTileAudio")->mapToScene({40, 0}).x() - 0.5);
    // Waits for the end values, fully shown and fully hidden, so the checks that follow don't read
    // a state in the middle of the slide.
    ASSERT_TRUE(h.waitFor([&] { return content(menu)->opacity() == 1.0 && content(mark)->opacity() == 0.0; }));
    EXPECT_TRUE(content(menu)->isEnabled());
    h.waitForAnimations();
    h.savePng("word_list_tile_actions");

    ASSERT_TRUE(h.click("wordListSelectionModeButton"));
    ASSERT_TRUE(h.waitFor([&] { return content(menu)->opacity() == 0.0 && content(mark)->opacity() == 1.0; }));
    // Being transparent does not stop an item from taking taps in Qt Quick; disabling it does,
    // which is why both are checked.
    EXPECT_FALSE(content(menu)->isEnabled());
    EXPECT_GE(content(menu)->x(), 20.0);  // shifted by half its width
    EXPECT_EQ(content(mark)->x(), 0.0);
    h.waitForAnimations();
    h.savePng("word_list_tile_actions_selection");
}

// A single term's menu carries the host's extra action: the sheet gets its label, icon and
// whether it replaces the standard actions; a tap on it closes the sheet and runs the action
// on that term, and a sheet closed otherwise runs nothing.
TEST_F(WordListScreenTest, ATermsMenuCarriesTheHostsExtraAction) {
    appNavigationPod.overrideWith(std::make_shared<AppNavigation>(nullptr));
    appNavigationPod().setTransitionScale(0);
    // Two combinations are enough to cover both flags: the action tapped while the standard ones
    // are present, and the sheet closed untouched while they are replaced.
    const struct {
        bool tapExtra;
        bool replaces;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        auto scope = std::make_shared<WordListScope>(
            std::nullopt, std::vector<WordRef>{std::make_shared<WordIsar>(gato), std::make_shared<WordIsar>(perro)});
        std::vector<std::int64_t> applied;
        WordListViewModel view;
        view.setScope(scope);
        view.setExtraActions(std::make_shared<const WordListExtraActions>(WordListExtraAction{
            .label = QStringLiteral("shared_list.word.remove"),
            .iconPath = QStringLiteral("cross24"),
            .onApply = [&applied](std::vector<WordRef> picked) -> QCoro::Task<void> {
                for (const auto& t : picked) applied.push_back(t->id);
                co_return;
            },
            .replacesDefaultActions = c.replaces}));
        // This puts the menu's page on the navigation stack, but no host is there to display it.
        // The test therefore takes the entry and loads the sheet itself with the properties the
        // entry carries.
        view.openTermActions(double(perro.id));
        ASSERT_TRUE(view.termActionsOpen());
        ASSERT_FALSE(appNavigationPod().rootStack().empty());
        // Copied, not referenced: closing the sheet changes the stack, which would leave a
        // reference into it dangling.
        const PageEntry entry = appNavigationPod().rootStack().back();
        ASSERT_EQ(entry.name, "termActionsMenu");

        ScreenHarness sheet(QSize(390, 500));
        QVariantMap properties = entry.screen.properties;
        // The key ties the loaded sheet to its entry on the stack, the same one closeSheet is
        // given below.
        properties.insert(QStringLiteral("sheetKey"), entry.key);
        ASSERT_TRUE(sheet.loadModuleFile(QStringLiteral("shared/components/TermActionsModal.qml"), properties))
            << sheet.lastErrors().toStdString();
        ASSERT_TRUE(sheet.waitFor([&] { return sheet.find("termActionExtra") != nullptr; })) << c.tapExtra;
        EXPECT_EQ(sheet.find("termActionExtra")->property("label").toString(), "shared_list.word.remove");
        EXPECT_EQ(sheet.find("termActionExtra")->property("icon").toString(), "cross24");
        // The delete entry stands for the standard actions: it must be missing exactly when the
        // extra action replaces them.
        EXPECT_EQ(sheet.find("termActionDelete") == nullptr, c.replaces);
        if (c.tapExtra) {
            sheet.savePng("word_list_tile_menu_extra");
            ASSERT_TRUE(sheet.click("termActionExtra"));
        } else {
            appNavigationPod().closeSheet(entry.key);
        }
        // However the sheet was closed, the view model must learn that it is gone.
        ASSERT_TRUE(sheet.waitFor([&] { return !view.termActionsOpen(); })) << c.tapExtra;
        // Only perro, whose menu was opened, may be passed on, though gato is in the same scope.
        // In the round closed without a tap nothing may have run.
        EXPECT_EQ(applied, c.tapExtra ? std::vector<std::int64_t>{perro.id} : std::vector<std::int64_t>{});
    }
}

// A new account meets the word list's three tips in turn: the terms under the search field,
// what a term offers under the first tile, then the list selector under the app bar, which
// hides while a term's actions are open. A tap on a tip, or finding the selector, reveals it.
TEST_F(WordListScreenTest, TheFeatureTipsShowInTurn) {
    // Signs in the same user again, this time with a creation time, which the user in the common
    // setup does not have.
    currentUserPod().signIn(SignedInUser{.uid = "u1",
                                         .createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime)),
                                         .idTokens = identity});
    // Marks these four features as already met, so that the word list's own tips are the next in
    // turn.
    for (auto code : {FeatureRevealCode::publicDeckCreateWithoutReward, FeatureRevealCode::wordOfTheDay,
                      FeatureRevealCode::exploreGroups, FeatureRevealCode::typeNecessaryWord})
        run(featureRevealServicePod().revealFeature(code));
    ScreenHarness h;
    ASSERT_TRUE(openScreen(h));
    // Compares the tip's top edge with the anchor's bottom edge in scene coordinates, as the two
    // can have different parents. Less than one pixel of difference counts as touching.
    auto below = [&](const char* tip, QQuickItem* anchor) {
        const double anchorBottom = anchor->mapToScene(QPointF(0, anchor->height())).y();
        return std::abs(h.find(tip)->mapToScene(QPointF(0, 0)).y() - anchorBottom) < 1.0;
    };

    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListListOfWordsTip") != nullptr; }));
    EXPECT_TRUE(below("wordListListOfWordsTip", h.find("wordListSearchField")));
    // Tips come one at a time: while the first is up, the other two must not exist.
    EXPECT_EQ(h.find("wordListManageWordsTip"), nullptr);
    EXPECT_EQ(h.find("wordListGroupsSelectionTip"), nullptr);
    h.waitForAnimations();
    h.savePng("word_list_tip_list_of_words");

    ASSERT_TRUE(h.click("wordListListOfWordsTip"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListManageWordsTip") != nullptr; }));
    EXPECT_EQ(h.find("wordListListOfWordsTip"), nullptr);
    auto* list = h.find("wordListTerms");
    // Starts as null and is filled in by the list's itemAtIndex, called by name. It stays null if
    // the call fails or the row has not been made, which the check after it catches. Row 0 is
    // asked for by position, so the test does not depend on the sort order.
    QQuickItem* first = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(below("wordListManageWordsTip", first));
    h.waitForAnimations();
    h.savePng("word_list_tip_manage_words");

    ASSERT_TRUE(h.click("wordListManageWordsTip"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListGroupsSelectionTip") != nullptr; }));
    EXPECT_TRUE(below("wordListGroupsSelectionTip", h.find("wordListSelector")));
    h.waitForAnimations();
    h.savePng("word_list_tip_groups_selection");

    // Finding the selector reveals its feature: no tip is left.
    h.find("wordListView")->property("view").value<WordListViewModel*>()->revealGroupsSelection();
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListGroupsSelectionTip") == nullptr; }));
    // Also asks the service, so that the tip is known to be gone because the feature was recorded
    // as revealed and not merely hidden.
    EXPECT_TRUE(run(featureRevealServicePod().isFeatureRevealed(FeatureRevealCode::groupsSelection)));
}

// A list longer than the window, so that rows are made ahead of the view, kept for reuse and
// let go whenever the shown terms change. A script error in a row (a binding that reads
// through a parent or a view it does not have yet, or no longer) is what the program's
// error handler hears, so every change below must leave the engine silent.
TEST_F(WordListScreenTest, RowsRebuiltByEveryKindOfChangeRaiseNoScriptErrors) {
    // Makes palabra00 to palabra29, padded to two digits. With the four terms of the setup that
    // gives the 34 expected throughout this test.
    for (int i = 0; i < 30; ++i) storeTerm(course, QStringLiteral("palabra%1").arg(i, 2, 10, QLatin1Char('0')));
    run(wordListsServicePod().saveWordList("Animals"));
    ASSERT_TRUE(run(wordListsServicePod().addWordsToWordLists({listId("Animals")}, {gato, perro})));
    runTask(wordsServicePod().loadDeckForCourse(course, true));
    ScreenHarness h;
    // Waits for the list itself and not for a tile: among 34 terms gato and perro may lie too far
    // down to have rows yet.
    ASSERT_TRUE(openScreen(h, -1, QStringLiteral("wordListTerms")));
    auto* view = h.find("wordListView")->property("view").value<WordListViewModel*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return view->shownCount() == 34; })) << view->shownCount();
    QQuickItem* list = h.find("wordListTerms");
    ASSERT_NE(list, nullptr);
    // Lets the list make, reuse and drop its rows at its own pace, down to the end and back.
    auto scrollThrough = [&] {
        h.waitForFrames(3);
        const double end = list->property("contentHeight").toDouble();
        for (double y = 0; y < end; y += 300) {
            list->setProperty("contentY", y);
            h.waitForFrames(1);
        }
        // The resting place at the top is minus the top margin, not zero, because the margin lies
        // before the content.
        list->setProperty("contentY", -list->property("topMargin").toDouble());
        h.waitForFrames(3);
        h.settle();
    };
    // Call it only once the change has been seen to arrive: it scrolls the whole list and then
    // expects no warnings. They are compared as one text, so a failure prints them next to the
    // name of the step.
    auto noScriptErrors = [&](const char* step) {
        scrollThrough();
        EXPECT_EQ(h.takeQmlWarnings().join(QLatin1Char('\n')).toStdString(), "") << step;
    };
    noScriptErrors("first build");

    // Three letters mean three searches in a row, each of which can rebuild the rows. "pal"
    // matches the thirty added terms and none of the original four.
    h.type("pal", "wordListSearchInput");
    ASSERT_TRUE(h.waitFor([&] { return view->shownCount() == 30 && !h.find("wordListTile_gato"); }));
    noScriptErrors("search, letter by letter");
    QMetaObject::invokeMethod(h.find("wordListSearchInput"), "selectAll");
    h.type("g");
    ASSERT_TRUE(h.waitFor([&] { return view->shownCount() == 2 && h.find("wordListTile_gato"); }));
    noScriptErrors("search replaced");
    QMetaObject::invokeMethod(h.find("wordListSearchInput"), "selectAll");
    // The whole text is selected, so one key press empties the field and brings all 34 terms back
    // in a single change.
    QTest::keyClick(&h.view(), Qt::Key_Backspace);
    ASSERT_TRUE(h.waitFor([&] { return view->shownCount() == 34; }));
    noScriptErrors("search cleared");

    {
        ScreenHarness sheet(QSize(390, 760));
        ASSERT_TRUE(sheet.loadModuleFile(QStringLiteral("features/word_list/WordListFilterSheet.qml"),
                                         {{QStringLiteral("view"), QVariant::fromValue(view)}}))
            << sheet.lastErrors().toStdString();
        ASSERT_TRUE(sheet.click("filterChip_practisedNever"));
        // gato counts as practised, so it leaves the list when only terms never practised are
        // wanted.
        ASSERT_TRUE(h.waitFor([&] { return !h.find("wordListTile_gato"); }));
        noScriptErrors("filter on");
        // The same chip switches the filter off again, so the following steps start from the full
        // list.
        ASSERT_TRUE(sheet.click("filterChip_practisedNever"));
        ASSERT_TRUE(h.waitFor([&] { return view->shownCount() == 34; }));
        noScriptErrors("filter off");
    }
    {
        ScreenHarness sheet(QSize(390, 620));
        ASSERT_TRUE(sheet.loadModuleFile(QStringLiteral("features/word_list/WordListSortSheet.qml")))
            << sheet.lastErrors().toStdString();
        ASSERT_TRUE(sheet.click("sortOption_alphabeticallyZtoA"));
        ASSERT_TRUE(h.waitFor([&] { return h.text("wordListSortLabel") == "Z to A"; }));
        noScriptErrors("sort");
    }
    // Ends on the first tab, which shows every term; the counts of 34 further down rely on that.
    for (const char* tab : {"pillTab_2", "pillTab_1", "pillTab_0"}) {
        ASSERT_TRUE(h.click(tab));
        h.settle();
        noScriptErrors(tab);
    }
    {
        ScreenHarness sheet(QSize(390, 600));
        ASSERT_TRUE(sheet.loadModuleFile(QStringLiteral("features/word_list/WordListSelectorModal.qml"),
                                         {{QStringLiteral("view"), QVariant::fromValue(view)}}))
            << sheet.lastErrors().toStdString();
        ASSERT_TRUE(sheet.waitFor([&] { return sheet.find("wordListSelectorItem_Animals") != nullptr; }));
        ASSERT_TRUE(sheet.click("wordListSelectorItem_Animals"));
        // Both parts are needed: the title can change before the rows, and the check must not
        // scroll through the rows of the list being left.
        ASSERT_TRUE(h.waitFor([&] { return h.text("wordListTitle") == "Animals" && view->shownCount() == 2; }))
            << h.text("wordListTitle").toStdString() << " " << view->shownCount();
        noScriptErrors("a list opened");
        ASSERT_TRUE(sheet.click("wordListSelectorItem_All words"));
        ASSERT_TRUE(h.waitFor([&] { return view->shownCount() == 34; }));
        noScriptErrors("all words again");
        // The tabs count the group shown, not the list left.
        const auto tabs = view->tabs();
        ASSERT_EQ(tabs.size(), 3);
        EXPECT_EQ(tabs[0].toMap().value("count").toInt(), 34);
        EXPECT_EQ(h.find("pillTab_0")->property("count").toString(), "34");
    }
    // Leaving the screen lets every row go at once.
    h.view().setSource(QUrl());
    h.settle();
    EXPECT_EQ(h.qmlWarnings().join(QLatin1Char('\n')).toStdString(), "") << "screen closed";
}

}  // namespace
}  // namespace tavirol::test
