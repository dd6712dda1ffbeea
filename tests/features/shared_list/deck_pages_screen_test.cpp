// The deck pages over the real database and a scripted backend, in English: the wizard's
// three steps, the word picker, the owner's deck page and the page after a finished
// wizard, with a picture per main state; and the deck card's content.
#include <algorithm>

#include "own_deck_test_base.h"
#include "features/shared_list/deck_ready.h"
#include "features/shared_list/my_deck_model.h"
#include "features/shared_list/pick_deck_words_model.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/app_theme.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/word_lists_service.h"
#include "support/fake_key_value_store.h"
#include "support/fake_remote_config_source.h"
#include "support/fake_share_sheet.h"
#include "support/fake_short_links.h"
#include "support/fake_text_to_speech.h"
#include "support/screen_harness.h"

#include <QTest>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Shared by all the page tests of this file: the aliases below name this same class, so each suite
// starts from the same stored words. The gato, perro and course that the tests use come from the
// base fixture.
class DeckPagesTest : public OwnDeckTest {
protected:
    // The base goes first, because storing pato needs its course. pato is stored before loadDeck
    // so that the loaded words include it.
    void SetUp() override {
        OwnDeckTest::SetUp();
        pato = storeTerm(course, "pato", "duck");
        loadDeck();
    }
    // Keeps the order of the terms, so comparing two results checks both which words are there and
    // how they are sorted.
    static std::vector<std::int64_t> ids(const std::vector<WordIsar>& terms) {
        std::vector<std::int64_t> out;
        for (const auto& t : terms) out.push_back(t.id);
        return out;
    }

    // The third stored word. The picker test leaves it out of the deck, so ticking it counts as an
    // addition.
    WordIsar pato;
};

using NewDeckScreenTest = DeckPagesTest;

// Walks one wizard forward through all its steps and one step back. The state carries over from
// part to part, so a new check has to fit the name, words and visibility set before it.
TEST_F(NewDeckScreenTest, TheThreeStepsFromANameToWhoMayOpenIt) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/NewDeckScreen.qml"))) << h.lastErrors().toStdString();
    auto* wizard = h.root()->findChild<NewDeckModel*>();
    ASSERT_NE(wizard, nullptr);
    // An empty name alone blocks the button; other name problems are reported after the click
    // instead.
    EXPECT_FALSE(h.find("newDeckNext")->isEnabled());
    // An empty wizard starts in the name field; only the first bar is marked.
    ASSERT_TRUE(h.waitFor([&] { return h.find("newDeckNameInput")->hasActiveFocus(); }));
    EXPECT_EQ(h.find("newDeckStepDot_0")->property("color").value<QColor>(), ThemeX::colors().primary);
    EXPECT_NE(h.find("newDeckStepDot_1")->property("color").value<QColor>(), ThemeX::colors().primary);
    EXPECT_NE(h.find("newDeckStepDot_2")->property("color").value<QColor>(), ThemeX::colors().primary);
    h.waitForAnimations();
    h.savePng("new_deck_step_name");
    // Typing keeps the focus in the field, though the name is no longer empty.
    for (const char key : {'F', 'r', 'u', 'i', 't'}) QTest::keyClick(h.root()->window(), key);
    ASSERT_TRUE(h.waitFor([&] { return wizard->name() == QStringLiteral("Fruit"); })) << wizard->name().toStdString();

    // A reserved name lets the button go on, but the step stays and says why.
    wizard->setName(QStringLiteral(" favorites"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("newDeckNext")->isEnabled(); }));
    // The error stays empty until Next is clicked, even though the name is already a refused one.
    EXPECT_TRUE(h.text("newDeckNameError").isEmpty());
    ASSERT_TRUE(h.click("newDeckNext"));
    EXPECT_EQ(wizard->step(), 0);
    EXPECT_EQ(h.text("newDeckNameError"), tr("shared_list.new.name_reserved"));
    h.waitForAnimations();
    h.savePng("deck_wizard_name_error");

    // A good name: the words step, empty at first, then with the chosen words.
    wizard->setName(QStringLiteral("Fruit"));
    ASSERT_TRUE(h.click("newDeckNext"));
    ASSERT_EQ(wizard->step(), 1);
    // The step index counts from 0 and the label from 1, so step 1 is shown as "2". The label also
    // grows with what is already decided: the name here, the word count on the last step.
    EXPECT_EQ(wizard->stepLabel(), tr("shared_list.steps.step", {"2"}) + " · Fruit");
    ASSERT_TRUE(h.waitFor([&] { return h.find("newDeckNoWords") != nullptr && h.find("newDeckNoWords")->isVisible(); }));
    EXPECT_FALSE(h.find("newDeckNext")->isEnabled());
    // Adds the words straight to the model; the picker that normally delivers them has its own
    // test below.
    wizard->addWords({gato, perro});
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListTile_gato") && h.find("wordListTile_perro"); }));
    EXPECT_EQ(h.text("newDeckWordCount"), "2 words");
    h.waitForAnimations();
    h.savePng("new_deck_step_words");

    // Removing through the selection's own action.
    auto* view = wizard->wordsView();
    view->toggleSelectionMode();
    // The id is passed as a double, the number type of QML's JavaScript, because the view's
    // methods are also called from there.
    view->toggleTerm(double(perro.id));
    EXPECT_EQ(view->extraActionLabel(), "Remove 1 word from the deck");
    run(view->applyExtraAction());
    EXPECT_EQ(ids(wizard->words()), std::vector<std::int64_t>{gato.id});
    // The model has dropped the word at once, but its tile goes only when the list view catches
    // up, so this one is waited for.
    ASSERT_TRUE(h.waitFor([&] { return !h.find("wordListTile_perro"); }));

    // Who may open it: the options and the owner line without a user name.
    ASSERT_TRUE(h.click("newDeckNext"));
    ASSERT_EQ(wizard->step(), 2);
    // No owner name has been set yet, so the line shows the text for a missing name. It changes
    // below as soon as one is given.
    EXPECT_EQ(h.text("newDeckShownAs"), tr("shared_list.step3.no_name"));
    EXPECT_EQ(wizard->stepLabel(), tr("shared_list.steps.step", {"3"}) + " · Fruit · 1 word");
    // The choice also decides the button's text: with "public" on the last step, Next reads as the
    // create button.
    ASSERT_TRUE(h.click("deckVisibility_public"));
    EXPECT_EQ(wizard->visibility(), "public");
    EXPECT_EQ(h.text("newDeckNext"), tr("shared_list.step3.create"));
    // On the last step every dot is marked (the colours animate).
    EXPECT_TRUE(h.waitFor([&] {
        const auto marked = h.find("newDeckStepDot_0")->property("color").value<QColor>();
        return h.find("newDeckStepDot_1")->property("color").value<QColor>() == marked &&
               h.find("newDeckStepDot_2")->property("color").value<QColor>() == marked;
    }));
    // The spaces around the name must not reach the line that shows the owner: "  Ann " appears as
    // "Ann".
    wizard->setOwnerName(QStringLiteral("  Ann "));
    EXPECT_EQ(h.text("newDeckShownAs"), tr("shared_list.step3.shown_as", {"Ann"}));
    h.waitForAnimations();
    h.savePng("new_deck_step_who");

    // Back goes from the last step to the words and does not leave the wizard.
    ASSERT_TRUE(h.click("newDeckBack"));
    EXPECT_EQ(wizard->step(), 1);
}

// The list and its share are tied by the sync id alone: "sync-9" is given to the stored list and
// comes back as list_client_id in the scripted answer. If the two differ, the description and
// visibility have nothing to come from.
TEST_F(NewDeckScreenTest, StartingFromAListTakesItsNameWordsAndShare) {
    const WordList start = storeDeck(QStringLiteral("Animals"), {perro, gato}, QStringLiteral("sync-9"));
    // Scripted before the page is loaded, because the wizard starts reading as soon as it exists.
    backend.script("GET", "/api/v1/public/user-data/term-list-shares",
                   ScriptedAnswer::json({{"enabled", true},
                                         {"shares", Json::array({{{"list_client_id", "sync-9"},
                                                                  {"code", "abcd2345"},
                                                                  {"visibility", "public"},
                                                                  {"description", "Pets"}}})}}));
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/NewDeckScreen.qml"),
                                 {{QStringLiteral("routeExtra"), QVariant::fromValue(DeckStart{start})}}))
        << h.lastErrors().toStdString();
    auto* wizard = h.root()->findChild<NewDeckModel*>();
    // The share's fields are checked below without waiting, so the start has to be over. A word
    // count of 2 alone would not tell that the description and visibility have been filled in.
    ASSERT_TRUE(h.waitFor([&] { return !wizard->starting() && wizard->wordCount() == 2; }));
    EXPECT_EQ(wizard->name(), "Animals");
    // The list's own order is kept, with perro before gato as it was stored.
    EXPECT_EQ(ids(wizard->words()), (std::vector<std::int64_t>{perro.id, gato.id}));
    EXPECT_EQ(wizard->description(), "Pets");
    EXPECT_EQ(wizard->visibility(), "public");
    // A name already there: the field is not focused.
    EXPECT_FALSE(h.find("newDeckNameInput")->hasActiveFocus());
    // The list itself is not "taken".
    ASSERT_TRUE(h.click("newDeckNext"));
    EXPECT_EQ(wizard->step(), 1);

    // A term deleted elsewhere leaves the chosen words.
    run(wordsServicePod().deleteTerms({std::make_shared<WordIsar>(perro)}));
    ASSERT_TRUE(h.waitFor([&] { return wizard->wordCount() == 1; }));
    EXPECT_EQ(ids(wizard->words()), std::vector<std::int64_t>{gato.id});
}

using PickDeckWordsScreenTest = DeckPagesTest;

// Ticks and unticks words in a picker opened for a deck of gato and perro, then feeds what it
// hands back to mergePicked, the rule that turns a picker's result into the deck's new words.
TEST_F(PickDeckWordsScreenTest, TheButtonCountsAddedWordsAndDoneHandsThemBack) {
    // Collects one entry per call, so a callback that ran twice would show as a size of 2. Both
    // variables are declared before the harness and so outlive the page that holds references to
    // them.
    std::vector<std::vector<std::int64_t>> pickedCalls;
    QSet<std::int64_t> shownGiven;
    // The arguments are the deck's name, the ids already in the deck, which start ticked, and the
    // callback for Done.
    PickDeckWordsArgs args{QStringLiteral("Fruit"), {gato.id, perro.id},
                           [&](std::vector<WordIsar> picked, QSet<std::int64_t> shown) {
                               pickedCalls.push_back(ids(picked));
                               shownGiven = shown;
                           }};
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/PickDeckWordsScreen.qml"),
                                 {{QStringLiteral("routeExtra"), QVariant::fromValue(args)}}))
        << h.lastErrors().toStdString();
    auto* picker = h.root()->findChild<PickDeckWordsModel*>();
    // pato is not in the deck, so its tile shows that the picker lists the user's other words too.
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListTile_gato") && h.find("wordListTile_pato"); }));
    EXPECT_EQ(h.text("pickDeckWordsAddingTo"), tr("shared_list.pick.adding_to", {"Fruit"}));
    EXPECT_EQ(picker->buttonLabel(), "Add 0 words");

    // The steps build on each other. After two clicks nothing is ticked and nothing is new, so the
    // label is "Save". The third click ticks pato: one word is added and two are removed, and the
    // additions win the label.
    const struct {
        const char* tile;
        const char* label;
    } steps[] = {
        {"wordListTile_gato", "Save"},         // one word of the deck unticked
        {"wordListTile_perro", "Save"},        // two
        {"wordListTile_pato", "Add 1 word"},   // a new word counts even with others unticked
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(h.click(QString::fromLatin1(s.tile))) << s.tile;
        EXPECT_EQ(picker->buttonLabel(), s.label) << s.tile;
    }
    // Ticks perro again, which leaves perro and pato selected. The count stays at 1, because perro
    // was in the deck from the start.
    ASSERT_TRUE(h.click("wordListTile_perro"));
    EXPECT_EQ(h.text("pickDeckWordsDone"), "Add 1 word");
    h.waitForAnimations();
    h.savePng("pick_deck_words");

    ASSERT_TRUE(h.click("pickDeckWordsDone"));
    ASSERT_EQ(pickedCalls.size(), 1u);
    // In the order of the user's words (newest first), only the selected ones.
    std::vector<std::int64_t> expected;
    for (const auto& t : wordsServicePod().currentDeck())
        if (t->id == perro.id || t->id == pato.id) expected.push_back(t->id);
    EXPECT_EQ(pickedCalls[0], expected);
    // The shown ids include the unticked gato. Without them the receiver could not tell a word the
    // user unticked from one that never appeared in the picker.
    EXPECT_EQ(shownGiven, (QSet<std::int64_t>{gato.id, perro.id, pato.id}));
    // What the wizard makes of it: gato leaves (shown, unticked), pato joins.
    std::vector<WordIsar> picked;
    // The callback's words were kept as ids only, so they are turned back into terms here. The
    // check above leaves perro and pato as the only possible ids.
    for (auto id : pickedCalls[0]) picked.push_back(id == perro.id ? perro : pato);
    EXPECT_EQ(ids(mergePicked({gato, perro}, shownGiven, picked)), (std::vector<std::int64_t>{perro.id, pato.id}));
}

// The picker uses the word list with a different set of controls: select-all and its own settings
// button are there, while the usual settings button and the switch into selection mode are not.
TEST_F(PickDeckWordsScreenTest, ThePickerShowsSettingsAndSelectAllAndNoModeSwitch) {
    // The callback does nothing, since this test never presses Done.
    PickDeckWordsArgs args{QStringLiteral("Fruit"), {gato.id}, [](std::vector<WordIsar>, QSet<std::int64_t>) {}};
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/PickDeckWordsScreen.qml"),
                                 {{QStringLiteral("routeExtra"), QVariant::fromValue(args)}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordListTile_gato") != nullptr; }));
    h.waitForAnimations();
    // An item can be missing, hidden or faded out. In Qt Quick an item with opacity 0 still counts
    // as visible, so the opacity is checked as well, and the animations have to be over before
    // this is asked.
    const auto shown = [&](const char* name) {
        auto* item = qobject_cast<QQuickItem*>(h.find(QString::fromLatin1(name)));
        return item && item->isVisible() && item->opacity() > 0;
    };
    EXPECT_TRUE(shown("select-all"));
    EXPECT_TRUE(shown("wordListPickerSettingsButton"));
    EXPECT_FALSE(shown("wordListSelectionModeButton"));
    EXPECT_FALSE(shown("wordListSettingsButton"));
    h.savePng("word_list_picker_controls");
    ASSERT_TRUE(h.click("wordListPickerSettingsButton"));
    // The back of the stack is its top, so the settings must be the page opened last.
    EXPECT_EQ(appNavigationPod().rootStack().back().name, QStringLiteral("wordListSettings"));
}

using MyDeckScreenTest = DeckPagesTest;

// Goes through the owner's page in one run: the share's details, the two sheets, removing a word
// and copying the link. The later parts work on the deck as the earlier ones left it.
TEST_F(MyDeckScreenTest, TheDeckWithItsShareAndItsWords) {
    const WordList deck = storeDeck(QStringLiteral("Fruit"), {gato, perro}, QStringLiteral("sync-1"));
    // The description has spaces around it to check that the page trims it, and hidden is set so
    // that the note about it appears.
    backend.script("GET", "/api/v1/public/user-data/term-list-shares",
                   ScriptedAnswer::json({{"enabled", true},
                                         {"shares", Json::array({{{"list_client_id", "sync-1"},
                                                                  {"code", "abcd2345"},
                                                                  {"visibility", "link"},
                                                                  {"description", "  Sweet things "},
                                                                  {"hidden", true}}})}}));
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/MyDeckScreen.qml"),
                                 {{QStringLiteral("listId"), double(deck.id)}}))
        << h.lastErrors().toStdString();
    auto* model = h.root()->findChild<MyDeckModel*>();
    // The share comes from the backend and the tiles from the database. Either may be ready first,
    // so both are waited for.
    ASSERT_TRUE(h.waitFor([&] { return model->hasShare() && h.find("wordListTile_gato") && h.find("wordListTile_perro"); }));
    EXPECT_EQ(h.text("myDeckName"), "Fruit");
    EXPECT_EQ(h.text("myDeckOwner"), tr("shared_list.deck.by_you") + " · 2 words");
    EXPECT_EQ(h.text("myDeckDescription"), "Sweet things");
    EXPECT_TRUE(h.find("myDeckHiddenNote")->isVisible());
    EXPECT_EQ(model->visibility(), "link");
    // The sharing card with its link and how often the deck was opened.
    EXPECT_EQ(h.text("deckSharingTitle"), tr("shared_list.who.link_title"));
    // The link arrives after the share. Only its start is compared, so whatever follows the code
    // does not matter here.
    ASSERT_TRUE(h.waitFor([&] { return h.text("deckLinkText").startsWith("links.test/shared_list/abcd2345"); }));
    // The scripted share has no number of openings, and the page then shows 0.
    EXPECT_EQ(h.text("deckSharingOpenedText"), tr("shared_list.deck.opened", {"0"}));
    h.waitForAnimations();
    h.savePng("my_deck_page");

    // The pencil opens the details, the sharing card who may open the deck.
    const auto sheetOpen = [](const char* name) {
        for (const auto& p : appNavigationPod().rootStack())
            if (p.name == QLatin1String(name)) return true;
        return false;
    };
    ASSERT_TRUE(h.click("myDeckEdit"));
    ASSERT_TRUE(h.waitFor([&] { return sheetOpen("deckDetails"); }));
    ASSERT_TRUE(h.click("deckSharingRow"));
    ASSERT_TRUE(h.waitFor([&] { return sheetOpen("deckVisibility"); }));

    // Removing a word through the selection keeps the rest of the list.
    auto* view = model->wordsView();
    view->toggleSelectionMode();
    view->toggleTerm(double(gato.id));
    run(view->applyExtraAction());
    // The count may change before the work is finished, so busy has to end too before the database
    // is read.
    ASSERT_TRUE(h.waitFor([&] { return model->wordCount() == 1 && !model->busy(); }));
    // Read from the database and not from the model, to prove that the removal was saved. The
    // words are links of the list and are loaded in a step of their own.
    WordList stored = *db().collection<WordList>().get(deck.id);
    WordListLinks::load(db(), stored);
    EXPECT_EQ(ids(stored.words), std::vector<std::int64_t>{perro.id});

    // Copying the link: the same link twice, one request.
    model->copyLink();
    ASSERT_TRUE(h.waitFor([&] { return !model->busy() && !clipboard->value.isEmpty(); }));
    const QString first = clipboard->value;
    // Cleared so that the wait after the second copy cannot be met by the text of the first.
    clipboard->value.clear();
    model->copyLink();
    ASSERT_TRUE(h.waitFor([&] { return !model->busy() && !clipboard->value.isEmpty(); }));
    EXPECT_EQ(clipboard->value, first);
    // The link shown on the sharing card counts here too: showing it and copying it twice cost one
    // request in all.
    EXPECT_EQ(links->requests.size(), 1u);
    EXPECT_EQ(toastServicePod().text(), tr("shared_list.manage.copied"));
}

// A negative id and an id under which no list was stored must both end in the same text, and not
// in an empty page or an endless wait.
TEST_F(MyDeckScreenTest, AMissingOrUnreadableListIsNotFound) {
    for (double id : {-1.0, 4242.0}) {
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/MyDeckScreen.qml"), {{QStringLiteral("listId"), id}}))
            << h.lastErrors().toStdString();
        ASSERT_TRUE(h.waitFor([&] { return h.find("myDeckNotFound") && h.find("myDeckNotFound")->isVisible(); })) << id;
        EXPECT_EQ(h.text("myDeckNotFound"), tr("shared_list.deck.not_found"));
    }
}

// Drives the model without a page. The first half ends an existing share, the second tries again
// with no share left.
TEST_F(MyDeckScreenTest, TakingADeckAwayEndsItsShareOnly) {
    const WordList deck = storeDeck(QStringLiteral("Fruit"), {gato}, QStringLiteral("sync-1"));
    backend.script("GET", "/api/v1/public/user-data/term-list-shares",
                   ScriptedAnswer::json({{"enabled", true},
                                         {"shares", Json::array({{{"list_client_id", "sync-1"}, {"code", "abcd2345"}}})}}));
    // The path ends with the list's sync id and not with the share's code.
    backend.script("DELETE", "/api/v1/public/user-data/term-list-shares/sync-1", ScriptedAnswer::json(Json::object()));
    MyDeckModel model;
    model.setListId(double(deck.id));
    ASSERT_TRUE(waitUntil([&] { return model.found(); }));
    bool left = false;
    QObject::connect(&model, &MyDeckModel::left, [&] { left = true; });
    // The outer run is the fixture's and waits for the task. The inner one is the model's, which
    // gets a function and so starts the action itself.
    run(model.run([&]() { return model.stopSharing(); }));
    EXPECT_TRUE(left);
    // The shares are read again after the delete, so the delete need not be the last request.
    const auto requests = backend.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const RecordedRequest& r) {
                                return r.method == "DELETE" && r.path == "/api/v1/public/user-data/term-list-shares/sync-1";
                            }),
              1);
    EXPECT_EQ(toastServicePod().text(), tr("shared_list.deck.deleted"));
    // The list must survive: only its share was deleted.
    EXPECT_TRUE(db().collection<WordList>().get(deck.id).has_value());

    // No share to be found: an error toast, nothing sent.
    backend.script("GET", "/api/v1/public/user-data/term-list-shares",
                   ScriptedAnswer::json({{"enabled", true}, {"shares", Json::array()}}));
    // The empty answer is scripted before this, so that the reading it causes can no longer find
    // the share.
    mySharesProvider.invalidateAll();
    // Reading the shares again takes seconds, longer under load.
    ASSERT_TRUE(waitUntil([&] { return !model.hasShare(); }, 20000));
    // Both the recorded requests and the flag still hold the first half's results, which would
    // make the checks below fail.
    backend.clearRequests();
    left = false;
    run(model.run([&]() { return model.stopSharing(); }));
    EXPECT_FALSE(left);
    EXPECT_EQ(toastServicePod().text(), tr("shared_list.share.error"));
    EXPECT_EQ(toastServicePod().kind(), QStringLiteral("error"));
    // Other requests are allowed, since the shares may be read again; only a second delete is not.
    for (const auto& r : backend.requests()) EXPECT_NE(r.method, "DELETE");
}

using DeckReadyScreenTest = DeckPagesTest;

// Opens the page once for each visibility. A private deck has no link to hand out, so it shows
// neither the send nor the copy button, while Done is there in both cases.
TEST_F(DeckReadyScreenTest, LinkAndPrivateSharesShowTheirTextsAndButtons) {
    const WordList deck = storeDeck(QStringLiteral("Fruit"), {gato, perro}, QStringLiteral("sync-1"));
    const struct {
        DeckVisibility visibility;
        const char* text;
        bool buttons;
        const char* picture;
    } cases[] = {
        {DeckVisibility::link, "shared_list.ready.link_text", true, "deck_ready_link"},
        {DeckVisibility::private_, "shared_list.ready.private_text", false, "deck_ready_private"},
    };
    for (const auto& c : cases) {
        // The share is handed to the page together with the deck, so no backend answer has to be
        // scripted.
        TermListShare share;
        share.listClientId = QStringLiteral("sync-1");
        share.code = QStringLiteral("abcd2345");
        share.visibility = c.visibility;
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/DeckReadyScreen.qml"),
                                     {{QStringLiteral("routeExtra"), QVariant::fromValue(DeckReadyArgs{deck, share})}}))
            << h.lastErrors().toStdString();
        auto* ready = h.root()->findChild<DeckReadyModel*>();
        ASSERT_TRUE(h.waitFor([&] { return ready->cardReady(); }));
        EXPECT_EQ(h.text("deckReadyText"), tr(c.text));
        EXPECT_EQ(h.find("deckReadySend") != nullptr, c.buttons);
        EXPECT_EQ(h.find("deckReadyCopyLink") != nullptr, c.buttons);
        EXPECT_NE(h.find("deckReadyDone"), nullptr);
        // In the status of a QML Image or Loader, 1 means Ready. The model's cardReady comes
        // before the item has loaded the picture, and the pixel checks need it on screen.
        ASSERT_TRUE(h.waitFor([&] { return h.find("deckCardPreviewCard")->property("status").toInt() == 1; }));
        h.waitForAnimations();
        h.savePng(QString::fromLatin1(c.picture));
        // The card's corners are round (the page shows at the frame's corner point) and its
        // shadow darkens the page under the frame.
        QQuickItem* frame = h.find("deckCardPreview");
        ASSERT_TRUE(frame);
        const QImage shot = h.grab();
        // Turns a point of the frame into a pixel of the screenshot. The scene is measured in
        // logical units and the image in device pixels: at a ratio of 2, scene point (10, 20) is
        // pixel (20, 40).
        const auto at = [&](QPointF local) {
            return shot.pixelColor((frame->mapToScene(local) * shot.devicePixelRatio()).toPoint());
        };
        // A sample of the plain page at the window's left edge, just below the level of the
        // frame's top. The assert after it matters: if page and card had the same colour, the
        // corner check would prove nothing.
        const QColor page = shot.pixelColor(QPoint(1, (frame->mapToScene(QPointF(0, 0)).y() + 4) * shot.devicePixelRatio()));
        ASSERT_NE(page.name(), QStringLiteral("#fff1dc"));
        EXPECT_NE(at(QPointF(1, 1)).name(), QStringLiteral("#fff1dc")) << "corner";
        // The corner lies in the shadow's faint part, so it may be a little darker than the card:
        // with a lightness of 230 in the middle, the corner passes down to 219.
        EXPECT_GT(at(QPointF(1, 1)).lightness(), at(QPointF(frame->width() / 2, frame->height() / 2)).lightness() - 12)
            << "the page, in the shadow's light edge";
        EXPECT_EQ(at(QPointF(frame->width() / 2, frame->height() / 2)).name(), QStringLiteral("#fff1dc")) << "card";
        EXPECT_LT(at(QPointF(frame->width() / 2, frame->height() + 8)).lightness(), page.lightness()) << "shadow";
    }
}

// Sends through the desktop share sheet, which writes into the test's own folder, so the picture
// and its caption can be read back as files.
TEST_F(DeckReadyScreenTest, SendingSharesTheDeckCardWithItsCaptionAndLink) {
    const WordList deck = storeDeck(QStringLiteral("Fruit"), {gato, perro}, QStringLiteral("sync-1"));
    auto sheet = std::make_shared<DesktopShareSheet>(path("shared"));
    // Replaced before the page is loaded, so the page finds this sheet from the start.
    shareSheetPod.overrideWith(sheet);
    TermListShare share;
    share.listClientId = QStringLiteral("sync-1");
    share.code = QStringLiteral("abcd2345");
    share.visibility = DeckVisibility::link;
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/DeckReadyScreen.qml"),
                                 {{QStringLiteral("routeExtra"), QVariant::fromValue(DeckReadyArgs{deck, share})}}))
        << h.lastErrors().toStdString();
    auto* ready = h.root()->findChild<DeckReadyModel*>();
    ASSERT_TRUE(h.waitFor([&] { return ready->cardReady(); }));
    // The click's own event processing may see the whole send through: busy is watched.
    bool wasBusy = false;
    // Once true it stays true, however short the busy time is. Waiting for busy to end would prove
    // little alone, as it would also pass if the send had never started.
    QObject::connect(ready, &DeckReadyModel::changed, [&] { wasBusy = wasBusy || ready->busy(); });
    ASSERT_TRUE(h.click("deckReadySend"));
    EXPECT_TRUE(wasBusy);
    ASSERT_TRUE(h.waitFor([&] { return !ready->busy(); }, 15000));

    QImage picture(path("shared/tavirol.png"));
    // A file that is missing or cannot be read gives an empty image of size 0 x 0, so this check
    // covers that case too.
    EXPECT_EQ(picture.size(), QSize(1080, 1920));
    QFile caption(path("shared/tavirol.png.txt"));
    ASSERT_TRUE(caption.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(caption.readAll()).split(QLatin1Char('\n'));
    // Exactly two lines, the caption and the link; a line break at the end would already make
    // three.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], tr("shared_list.card.caption", {"Fruit"}) + " " + QString::fromUtf8("\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8"));  // the course learns en-US
    EXPECT_TRUE(lines[1].contains("https://links.test/shared_list/abcd2345")) << lines[1].toStdString();
    ASSERT_EQ(links->requests.size(), 1u);
    EXPECT_EQ(links->requests[0].feature, "shared_list");
}

// Checks how the card picks its six words out of thirty, where it gets its title and how it tidies
// the texts.
TEST_F(DeckReadyScreenTest, TheCardShowsPicturesFirstAmongTheFirst24Words) {
    // 30 words; only the 25th has a picture: it is not examined.
    std::vector<WordIsar> words;
    for (int i = 1; i <= 30; ++i) {
        WordIsar w = storeTerm(course, QStringLiteral("w%1").arg(i), QStringLiteral("m%1").arg(i));
        // One picture lies inside the examined range and one just behind it. If the 25th word were
        // examined, it would come second on the card and the checks on words 1 to 5 would fail.
        if (i == 25 || i == 5) {
            // This is a copy, and the word kept in the list below still has its old information.
            // The card can therefore get the address only from the database.
            TermInformation info = *w.information;
            info.publicImageThumbUrl = QStringLiteral(" https://pictures.test/%1.png ").arg(i);
            db().writeTxn([&] { db().collection<TermInformation>().put(info); });
        }
        words.push_back(w);
    }
    // A name of spaces counts as no name, so the title falls back to the share's.
    const WordList deck = storeDeck(QStringLiteral("   "), words);
    TermListShare share;
    share.title = QStringLiteral("Shared title");
    const DeckCardContent content = run(loadDeckCardContent(deck, share, course));
    EXPECT_EQ(content.title, "Shared title");
    // The total counts the whole deck and not the six words on the card or the 24 examined.
    EXPECT_EQ(content.total, 30);
    ASSERT_EQ(content.words.size(), 6u);
    // The 5th first (it has a picture), then the others in order.
    EXPECT_EQ(content.words[0].word, "W5");
    EXPECT_EQ(content.words[0].picture, QUrl("https://pictures.test/5.png"));
    EXPECT_EQ(content.words[1].word, "W1");
    EXPECT_EQ(content.words[1].meaning, "M1");
    for (std::size_t i = 1; i < 6; ++i) EXPECT_FALSE(content.words[i].picture.has_value());
}

}  // namespace
}  // namespace tavirol::test
