// The legacy public-deck screens, over the older backend on loopback.
#include "features/public_deck/public_deck_view_model.h"
#include "features/public_deck_create/create_public_deck_view_model.h"
#include "features/public_deck_create/public_deck_sheets.h"
#include "public_deck_fixture.h"
#include "shared/services/collections/local_files_manager.h"
#include "support/screen_harness.h"
#include "support/test_environment.h"

#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <cmath>

namespace tavirol::test {
namespace {

// A sheet's content on the sheet's colour, as the page stack shows it.
QByteArray sheetQml(const char* type) {
    // The type name is pasted into the QML, so it must name a component with a model property. The
    // root declares its own model property for the test to fill, and the sheet content reads it
    // through its parent. Width 326 is the window's 390 less 32 on either side.
    return QByteArray("import QtQuick\nimport Tavirol\nRectangle {\n color: Theme.colors.surfaceContainerHighest\n"
                      " width: 390; height: 844\n property var model\n ") +
           type + " { x: 32; y: 40; width: 326; model: parent.model }\n}\n";
}

PublicDeckAllInfoModel deckOf(const std::string& id, bool own) {
    Json j = publicDeckJson(id, own ? "user-1" : "someone", own ? "My kitchen" : "Travel words");
    // The JSON helper leaves this flag false whoever the owner is, so an own deck needs both the
    // user's id and the flag.
    j["isUserOwnDeck"] = own;
    j["downloadsCount"] = own ? 0 : 12;
    j["description"] = "Words for the first days abroad";
    return PublicDeckAllInfoModel::fromJson(j);
}

Json termsJson() {
    // Three terms, so the last row or mark on a screen has index 2. Only the first has an example
    // sentence, which covers both row shapes.
    return Json::array({Json{{"id", "t1"}, {"text", "ticket"}, {"translation", "billete"}, {"example", "I lost my ticket."},
                             {"english", "ticket"}, {"order", 0}},
                        Json{{"id", "t2"}, {"text", "luggage"}, {"translation", "equipaje"}, {"example", ""},
                             {"english", "luggage"}, {"order", 1}},
                        Json{{"id", "t3"}, {"text", "passport"}, {"translation", "pasaporte"}, {"example", ""},
                             {"english", "passport"}, {"order", 2}}});
}

using PublicDeckSectionAllScreenTest = PublicDeckTest;

TEST_F(PublicDeckSectionAllScreenTest, ShowsVisitedAndPagedDecksAndSearches) {
    backend.script("GET", "/public-deck/deck/visited", ScriptedAnswer::json(Json::array({publicDeckJson("v0", "x", "Visited deck")})));
    // The slow first answer leaves time to see the loading state. The page of ten decks is
    // scripted once, and the answer after it is empty, so a later request cannot bring those ten
    // back.
    backend.script("GET", "/public-deck/deck/all",
                   {ScriptedAnswer::slow(4000, publicDeckPage("a", 10)), ScriptedAnswer::json(Json::array())});
    session->synced = false;  // the visited decks wait for the login
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nRectangle { color: Theme.pageBackground; width: 390; height: 844\n"
                          " PublicDeckSectionAll { x: 16; width: 358 } }"))
        << h.lastErrors().toStdString();
    // The skeletons must be caught while the first page is still held back by the backend.
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckSkeletons") != nullptr; }));
    h.savePng("public_deck_list_loading");

    session->changeLogin(true);
    // One visited deck and ten paged ones make eleven cards, so index 10 exists only when both
    // lists have arrived.
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckCard_10") != nullptr; }));
    // A full page may have more: the indicator waits below the cards.
    EXPECT_TRUE(h.find("public_deck_section_all_load_more") != nullptr) << [&] {
        std::string out;
        for (const auto& r : backend.requests()) out += r.target + "\n";
        return out;
    }();
    h.savePng("public_deck_list");

    h.type("zz", "publicDeckSearchField");
    EXPECT_TRUE(h.find("publicDeckSearchClear") != nullptr);
    // The search is debounced on the hand-moved clock, so real waiting would not send it; the test
    // has to advance the timers.
    timers->advance(500);
    // Both halves matter: the paged cards have to go, yet one card must remain, so a list that is
    // blank for a moment does not pass.
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckCard_1") == nullptr && h.find("publicDeckCard_0") != nullptr; }));
    h.savePng("public_deck_list_search");
    // The last request to the route is the search, and it must carry the typed text.
    EXPECT_EQ(requestsTo("/public-deck/deck/all").back().queryValue("search"), "zz");
    ASSERT_TRUE(h.click("publicDeckSearchClear"));
    EXPECT_TRUE(h.waitFor([&] { return h.find("publicDeckCard_10") != nullptr; })) << "the kept first page is back";
    EXPECT_EQ(h.find("publicDeckSearchClear"), nullptr);
}

using PublicDeckViewModalScreenTest = PublicDeckTest;

// Runs the same deck view twice, once for another user's deck and once for the user's own, and
// compares which controls each one shows. Marking terms is tried on the foreign deck only.
TEST_F(PublicDeckViewModalScreenTest, ForeignAndOwnDecks) {
    backend.script("GET", "/public-deck/terms/f1", ScriptedAnswer::json(termsJson()));
    backend.script("GET", "/public-deck/terms/o1", ScriptedAnswer::json(termsJson()));
    // A visit is answered by a bare 201 without a body, so the client must not need JSON here.
    backend.script("POST", "/public-deck/deck/f1/visit", ScriptedAnswer::empty(201));
    backend.script("POST", "/public-deck/deck/o1/visit", ScriptedAnswer::empty(201));
    struct Case {
        bool own;
        const char* id;
        const char* picture;
    };
    for (const Case c : {Case{false, "f1", "public_deck_view"}, Case{true, "o1", "public_deck_view_own"}}) {
        // The model is declared before the harness and so destroyed after it; the QML holds only a
        // raw pointer to it.
        PublicDeckViewModel model(deckOf(c.id, c.own), false);
        model.start();
        ScreenHarness h;
        ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nRectangle { color: Theme.colors.surface; width: 390; height: 844\n"
                              " property var model\n PublicDeckViewModal { width: 390; model: parent.model }\n"
                              " PublicDeckViewFooter { y: 844 - implicitHeight; width: 390; model: parent.model } }",
                              {{"model", QVariant::fromValue(static_cast<QObject*>(&model))}}))
            << h.lastErrors().toStdString();
        // The mark of the third term shows that the terms have loaded and the whole list is built.
        ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckTermMark_2") != nullptr; }));
        // Editing is offered on the own deck only, while the owner line and the downloads chip
        // belong to decks of others.
        EXPECT_EQ(h.find("publicDeckEdit") != nullptr, c.own);
        EXPECT_EQ(h.find("publicDeckOwnerLine") != nullptr, !c.own);
        EXPECT_EQ(h.find("publicDeckDownloadsChip") != nullptr, !c.own);
        if (!c.own) {
            EXPECT_EQ(h.text("publicDeckOwnerName"), "Ann");
            // Marks 0 and 2 are chosen, which brings up the add button; a second click on mark 0
            // takes it back, so two chosen terms become one.
            ASSERT_TRUE(h.click("publicDeckTermMark_0"));
            ASSERT_TRUE(h.click("publicDeckTermMark_2"));
            ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckAddSelected") != nullptr; }));
            h.click("publicDeckTermMark_0");
            ASSERT_TRUE(h.waitFor([&] { return model.chosenCount() == 1; }));
        }
        h.savePng(c.picture);
        // The visit is reported for the own deck too. It goes out on its own time, so the recorded
        // requests are polled rather than read once.
        EXPECT_TRUE(h.waitFor([&] { return !requestsTo(std::string("/public-deck/deck/") + c.id + "/visit").empty(); }));
    }
}

// `count` terms "term0".. whose English words have no picture.
Json longTermsJson(int count) {
    Json terms = Json::array();
    for (int i = 0; i < count; ++i)
        terms.push_back(Json{{"id", "t" + std::to_string(i)}, {"text", "term" + std::to_string(i)},
                             {"translation", "palabra" + std::to_string(i)}, {"example", ""}, {"english", ""}, {"order", i}});
    return terms;
}

// Where an item lies in the window.
QRectF sceneRect(QQuickItem* item) { return item ? item->mapRectToScene(item->boundingRect()) : QRectF(); }

// The deck sheet and the pick-from-group sheet, opened for real in the page stack over 30
// terms: with one chosen, the button of the footer is on screen while the list is at its top,
// and it does what the sheet does.
TEST_F(PublicDeckViewModalScreenTest, TheFooterButtonStaysOnScreenOverALongList) {
    // Both sheets run through the same steps, so each case carries the object names to look for
    // and a function that opens its sheet. Terms and words have matching numbers, which lets one
    // index serve both lists.
    loadClosedLoopbackEnvironment();
    backend.script("GET", "/public-deck/terms/long", ScriptedAnswer::json(longTermsJson(30)));
    std::vector<WordIsar> words;
    for (int i = 0; i < 30; ++i) {
        WordIsar w;
        // Word 1 gets the translation "palabra1"; the picker case looks for it again in its
        // result.
        w.information = TermInformation::create("en", QStringLiteral("word%1").arg(i), QStringLiteral("palabra%1").arg(i), "es");
        words.push_back(w);
    }
    struct Case {
        const char* picture;
        const char* mark;
        const char* button;
        // Opens the sheet and gives back a task that finishes when the sheet has closed.
        std::function<QCoro::Task<QVariantList>()> open;
    };
    const std::vector<Case> cases{
        {"public_deck_view_long", "publicDeckTermMark_", "publicDeckAddSelected",
         [] {
             // The deck is passed as a parameter, not captured: a coroutine keeps its parameters
             // in its own frame, while the captures of this temporary lambda would be gone once
             // the call returns.
             return [](PublicDeckAllInfoModel deck) -> QCoro::Task<QVariantList> {
                 auto opening = openPublicDeckView(std::move(deck), false, {}, true);
                 co_await std::move(opening);
                 // The deck view's own result is dropped and replaced by a list, so that both
                 // cases have the same return type.
                 co_return QVariantList{QStringLiteral("closed")};
             }(deckOf("long", false));
         }},
        {"public_deck_pick_from_group", "publicDeckPickMark_", "publicDeckPickSubmit",
         [&words] { return openPublicDeckPickFromGroup(QStringLiteral("Animals"), words); }},
    };
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nPageStack { model: AppNavigation.rootPages }\n"))
        << h.lastErrors().toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // The task is held here for as long as the sheet is open and is run to its end only after
        // the sheet has been told to close.
        auto opened = c.open();
        // With 30 entries the last mark has index 29; once it exists the list has its full length.
        const QString last = QString::fromLatin1(c.mark) + QStringLiteral("29");
        ASSERT_TRUE(h.waitFor([&] { return h.find(last) != nullptr; }));
        EXPECT_EQ(h.find(c.button), nullptr) << "nothing chosen, no footer";
        h.waitForAnimations();  // the sheet slides up to its height
        ASSERT_TRUE(h.click(QString::fromLatin1(c.mark) + QStringLiteral("1")));
        // Being found is not enough, since the footer's button could exist without a size; it must
        // be visible and have a height before it is measured.
        ASSERT_TRUE(h.waitFor([&] {
            QQuickItem* button = h.find(c.button);
            return button && button->isVisible() && button->height() > 0;
        }));
        QQuickItem* scroll = h.find("sheetScroll");
        ASSERT_NE(scroll, nullptr);
        // The footer has just appeared, so positions are read only after things have stopped
        // moving.
        h.waitForAnimations();
        // The list must still be at its top. Had it scrolled to reveal the button, the checks
        // below would prove nothing.
        EXPECT_EQ(scroll->property("contentY").toReal(), 0.0);
        // With content over twice the height of the viewport, a button placed after the terms
        // would lie far below the window.
        EXPECT_GT(scroll->property("contentHeight").toReal(), 2 * scroll->height()) << "the list is long";
        const QRectF button = sceneRect(h.find(c.button));
        // The half pixel in both checks allows for rounding of scene coordinates.
        EXPECT_GE(button.top(), sceneRect(scroll).bottom() - 0.5) << "under the scrolled content";
        EXPECT_LE(button.bottom(), h.view().height() + 0.5) << "inside the window";
        h.savePng(c.picture);

        // The view model exists for the deck sheet and is null for the picker, which is how the
        // two cases are told apart here.
        if (PublicDeckViewModel* deck = openPublicDeckViewModel()) {
            // The deck's button starts the adding of the chosen term.
            bool added = false;
            // Adding may begin and end between two polls, so the flag is latched on each change
            // signal instead of being read from the waiting condition.
            QObject::connect(deck, &PublicDeckViewModel::changed, deck, [&] { added = added || deck->adding(); });
            ASSERT_TRUE(h.click(c.button));
            EXPECT_TRUE(h.waitFor([&] { return added; }));
            // Pressing the button only starts the adding here, so the test closes this sheet
            // itself; the opening task can then finish.
            appNavigationPod().closeSheet(openPublicDeckViewSheetKey());
            test::runTask(std::move(opened));
        } else {
            // The picker's button hands the chosen word over and closes the sheet.
            ASSERT_TRUE(h.click(c.button));
            // No explicit close is needed: the click closes the picker, which ends the task with
            // the chosen words.
            const QVariantList result = test::runTask(std::move(opened));
            ASSERT_EQ(result.size(), 1);
            EXPECT_EQ(result[0].toMap().value("translation").toString(), QStringLiteral("Palabra1")) << "shown capitalised";
        }
        EXPECT_TRUE(h.waitFor([&] { return h.find("sheetScroll") == nullptr; })) << "the sheet has gone";
    }
}

// Scrolled, the deck sheet keeps its cover and its counters in place while the deck's
// information moves over the cover; term pictures have rounded corners, and a picture file
// that cannot be drawn leaves an empty square of 48.
TEST_F(PublicDeckViewModalScreenTest, TheCoverAndCountersStayWhileTheTermsScroll) {
    loadClosedLoopbackEnvironment();
    Json terms = longTermsJson(30);
    // All other terms keep an empty English word, so exactly these two rows can show a picture:
    // the first a good file, the second a broken one.
    terms[0]["english"] = "ticket";
    terms[1]["english"] = "luggage";
    backend.script("GET", "/public-deck/terms/long", ScriptedAnswer::json(terms));
    QImage drawn(120, 120, QImage::Format_RGB32);
    drawn.fill(QColor("#3A7BD5"));
    ASSERT_TRUE(drawn.save(path("ticket.png")));
    QFile broken(path("luggage.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file exists and has a picture's name but plain text inside, so the failure comes when it
    // is decoded, not when it is looked up.
    broken.write("not a picture");
    broken.close();
    // Each slug leads to a file in the test's own directory, so "ticket" gives ticket.png and
    // nothing has to be fetched.
    termImageSmallThumbPod.overrideWith([this](QString slug) -> QCoro::Task<std::optional<QString>> {
        co_return std::optional<QString>(path(slug + QStringLiteral(".png")));
    });

    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nPageStack { model: AppNavigation.rootPages }\n"))
        << h.lastErrors().toStdString();
    auto opened = openPublicDeckView(deckOf("long", false), false, {}, true);
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckTermMark_29") != nullptr; }));
    QList<QQuickItem*> pictures;
    // Picture items of rows without a picture may exist but are hidden, so only the visible ones
    // are counted.
    for (QQuickItem* picture : h.findAll("publicDeckTermPicture"))
        if (picture->isVisible()) pictures << picture;
    ASSERT_EQ(pictures.size(), 2);
    // The square starts out like the others and shrinks once the load has failed, hence the wait.
    // A drawn picture measures 69, the empty square 48.
    EXPECT_TRUE(h.waitFor([&] { return pictures[1]->width() == 48; })) << "the file that cannot be drawn";
    EXPECT_EQ(pictures[1]->height(), 48);
    EXPECT_EQ(pictures[0]->width(), 69);
    EXPECT_EQ(pictures[0]->height(), 69);
    // The broken file is expected to cause one warning. Checking for exactly one, with its file
    // name, keeps other QML warnings from slipping through.
    const QStringList warned = h.takeQmlWarnings();
    ASSERT_EQ(warned.size(), 1) << warned.join('\n').toStdString();
    EXPECT_TRUE(warned[0].contains("luggage.png")) << warned[0].toStdString();
    h.waitForAnimations();

    QQuickItem* scroll = h.find("sheetScroll");
    ASSERT_NE(scroll, nullptr);
    // These positions are the baseline at scroll position 0, taken after the opening animation so
    // that any later difference comes from scrolling.
    const QRectF cover = sceneRect(h.find("publicDeckViewCover"));
    const QRectF stats = sceneRect(h.find("publicDeckStats"));
    const QRectF name = sceneRect(h.find("publicDeckName"));
    const qreal bar = h.find("publicDeckViewTopBar")->height();
    // The open top bar is 390 * 0.487 = 189.93 less 32, so about 157.9 high.
    EXPECT_NEAR(bar, 390 * 0.487 - 32, 0.5);
    // Setting the position directly avoids the speed and overshoot of a flick, so the name must
    // rise by exactly 400.
    scroll->setProperty("contentY", 400);
    h.settle();
    // Comparing whole scene rectangles catches a change of size as well as a move.
    EXPECT_EQ(sceneRect(h.find("publicDeckViewCover")), cover);
    EXPECT_EQ(sceneRect(h.find("publicDeckStats")), stats);
    EXPECT_NEAR(sceneRect(h.find("publicDeckName")).top(), name.top() - 400, 0.5);
    // Scrolled this far, the bar has collapsed from about 157.9 to its small height of 56.
    EXPECT_EQ(h.find("publicDeckViewTopBar")->height(), 56);
    h.savePng("public_deck_view_scrolled");

    appNavigationPod().closeSheet(openPublicDeckViewSheetKey());
    // Closing only asks the sheet to go; the task is run to its end before the model and the
    // harness leave scope.
    test::runTask(std::move(opened));
    EXPECT_TRUE(h.waitFor([&] { return h.find("sheetScroll") == nullptr; })) << "the sheet has gone";
}

TEST_F(PublicDeckViewModalScreenTest, LinkNotesAboveTheDeck) {
    backend.script("GET", "/public-deck/terms/f1", ScriptedAnswer::json(termsJson()));
    struct Case {
        PublicDeckViewNotes notes;
        const char* shown;
        const char* title;
        const char* picture;
    };
    // Each case sets a single note, so the checks can also demand that the other note is absent.
    const std::vector<Case> cases{
        {{.noUserAccount = true}, "publicDeckViewNoUserAccount", "Sign in to add these words", "public_deck_view_no_account"},
        {{.mismatchPair = LanguagePair::fromLanguageCodes("de", "es")}, "publicDeckViewMismatchCourse",
         "This deck is for another course", "public_deck_view_other_course"},
    };
    for (const auto& c : cases) {
        PublicDeckViewModel model(deckOf("f1", false), true);
        // The notes are in place before the model starts and before the QML is loaded, so the view
        // has them from its first frame.
        model.setNotes(c.notes);
        model.start(false);
        ScreenHarness h;
        ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nRectangle { color: Theme.colors.surface; width: 390; height: 844\n"
                              " property var model\n PublicDeckViewModal { width: 390; model: parent.model } }",
                              {{"model", QVariant::fromValue(static_cast<QObject*>(&model))}}))
            << h.lastErrors().toStdString();
        // Waits for the terms to load, so the notes are checked on a filled view and not on its
        // loading state.
        ASSERT_TRUE(h.waitFor([&] { return model.termsStatus() == QLatin1String("data"); }));
        ASSERT_NE(h.find(c.shown), nullptr) << c.picture;
        EXPECT_EQ(h.find("publicDeckViewNoUserAccount") != nullptr, c.notes.noUserAccount) << c.picture;
        EXPECT_EQ(h.find("publicDeckViewMismatchCourse") != nullptr, c.notes.mismatchPair.has_value()) << c.picture;
        EXPECT_TRUE(h.find(c.shown)->findChild<QObject*>("warningTitle")) << c.picture;
        EXPECT_EQ(h.find(c.shown)->findChild<QObject*>("warningTitle")->property("text").toString(), c.title) << c.picture;
        if (c.notes.mismatchPair) {
            // The note's flags name the deck's course, not a blank badge.
            const auto* origin = h.find(c.shown)->findChild<QObject*>("languagePairOriginFlag");
            const auto* translation = h.find(c.shown)->findChild<QObject*>("languagePairTranslationFlag");
            ASSERT_TRUE(origin && translation);
            // The pair was built from the short codes "de" and "es", while the flags need full
            // locales, here "de-DE" and "es-ES".
            EXPECT_EQ(origin->property("locale").toString(), "de-DE");
            EXPECT_EQ(translation->property("locale").toString(), "es-ES");
        }
        h.savePng(c.picture);
    }
}

using PublicDeckLinkNotesScreenTest = PublicDeckTest;

// Each note on its own, at the width of the deck sheet's content, on the sheet's colour.
TEST_F(PublicDeckLinkNotesScreenTest, EachNoteHasItsTextsAndItsIcon) {
    // The note column is a piece of QML source, so the course pair is given as one string,
    // "de-DE_es-ES", without any view model behind it.
    struct Case {
        const char* note;
        const char* name;
        const char* title;
        const char* description;
        const char* picture;
    };
    const std::vector<Case> cases{
        {"PublicDeckViewNoUserAccount {}", "publicDeckViewNoUserAccount", "Sign in to add these words",
         "Make an account to save words from decks that other learners share.", "public_deck_no_user_account"},
        {"PublicDeckViewMismatchCourse { pair: \"de-DE_es-ES\" }", "publicDeckViewMismatchCourse", "This deck is for another course",
         "Add this language pair to your courses to save words from this deck.", "public_deck_mismatch_course"},
    };
    for (const auto& c : cases) {
        // The window is only as high as one note needs, and a new one is made for each case so
        // that no note is left from the last.
        ScreenHarness h(QSize(390, 180));
        ASSERT_TRUE(h.loadQml(QByteArray("import QtQuick\nimport Tavirol\nRectangle {\n color: Theme.colors.surface\n"
                                         " width: 390; height: 180\n Column { x: 32; y: 32; width: 326\n ") +
                              c.note + "\n }\n}\n"))
            << h.lastErrors().toStdString();
        const QQuickItem* note = h.find(c.name);
        ASSERT_NE(note, nullptr) << c.picture;
        // The note must fill its column, which is 390 less 32 on both sides.
        EXPECT_EQ(note->width(), 326) << c.picture;
        EXPECT_EQ(note->property("radius").toReal(), 8) << c.picture;
        EXPECT_EQ(note->findChild<QObject*>("warningTitle")->property("text").toString(), c.title) << c.picture;
        EXPECT_EQ(note->findChild<QObject*>("warningDescription")->property("text").toString(), c.description) << c.picture;
        // May be null: the note about a missing account has no flags, and the other branch checks
        // just that.
        const auto* origin = note->findChild<QObject*>("languagePairOriginFlag");
        if (QLatin1String(c.name) == QLatin1String("publicDeckViewMismatchCourse")) {
            // The flags name the deck's course.
            const auto* translation = note->findChild<QObject*>("languagePairTranslationFlag");
            ASSERT_TRUE(origin && translation) << c.picture;
            EXPECT_EQ(origin->property("locale").toString(), "de-DE");
            EXPECT_EQ(translation->property("locale").toString(), "es-ES");
        } else {
            EXPECT_EQ(origin, nullptr) << c.picture;
            bool people = false;
            // The icon has no object name to look for, so every item's source is searched. An item
            // without that property gives an empty URL, which simply does not match.
            for (const auto* image : note->findChildren<QQuickItem*>())
                people = people || image->property("source").toUrl().toString().contains(QLatin1String("people"));
            EXPECT_TRUE(people) << "the people icon leads the note";
        }
        h.savePng(c.picture);
    }
}

using CreatePublicDeckScreenTest = PublicDeckTest;

// The first form has no deck id and stands for a new deck; the second is opened with one and loads
// that deck. The inner block destroys the first harness before the second is made.
TEST_F(CreatePublicDeckScreenTest, CreateAndEditForms) {
    {
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile("features/public_deck_create/CreatePublicDeckScreen.qml")) << h.lastErrors().toStdString();
        // A new deck can be neither hidden nor deleted, and with no name and no words there is
        // nothing to submit yet.
        EXPECT_EQ(h.find("createPublicDeckVisibility"), nullptr);
        EXPECT_EQ(h.find("createPublicDeckDelete"), nullptr);
        EXPECT_EQ(h.find("createPublicDeckSubmit"), nullptr);
        h.type("Kitchen", "createPublicDeckNameInput");
        auto* vm = h.root()->findChild<CreatePublicDeckViewModel*>();
        ASSERT_TRUE(vm);
        // The words go straight into the view model, past the sheets that normally supply them.
        // The second has no example, so that key is optional.
        vm->addWords({QVariantMap{{"text", "spoon"}, {"translation", "cuchara"}, {"example", "Stir with a spoon."}},
                      QVariantMap{{"text", "fork"}, {"translation", "tenedor"}}});
        ASSERT_TRUE(h.waitFor([&] { return h.find("createPublicDeckSubmit") != nullptr; }));
        h.savePng("public_deck_create");
    }
    session->synced = true;
    // No route for a single deck is scripted: the editor gets only the id "o1" and has to find the
    // deck among the user's own.
    backend.script("GET", "/public-deck/deck/all-user-owned", ScriptedAnswer::json(Json::array({[] {
                       Json d = publicDeckJson("o1", "user-1", "My kitchen");
                       d["isUserOwnDeck"] = true;
                       return d;
                   }()})));
    backend.script("GET", "/public-deck/terms/o1", ScriptedAnswer::json(termsJson()));
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/public_deck_create/CreatePublicDeckScreen.qml", {{"deckId", "o1"}}))
        << h.lastErrors().toStdString();
    // The third row appears only when the deck and its terms have both been loaded.
    ASSERT_TRUE(h.waitFor([&] { return h.find("createPublicDeckTerm_2") != nullptr; }));
    EXPECT_TRUE(h.find("createPublicDeckVisibility") != nullptr);
    EXPECT_TRUE(h.find("createPublicDeckDelete") != nullptr);
    EXPECT_EQ(h.text("createPublicDeckCount"), "3 words");
    h.savePng("public_deck_edit");
}

// The texts of the editor's terms, in their order.
QStringList editorOrder(const CreatePublicDeckViewModel& vm) {
    // The order is read from the view model, so it shows what has been committed and not what a
    // drag only displays.
    QStringList texts;
    for (const QVariant& term : vm.terms()) texts << term.toMap().value("text").toString();
    return texts;
}

// Dragging a row by its handle: the row follows the pointer and the rows it passes make
// room while the pointer is down; letting go moves the term there.
TEST_F(CreatePublicDeckScreenTest, DraggedRowFollowsThePointerAndTheOthersMakeRoom) {
    struct Case {
        const char* name;
        int from;
        int passing;  // the row whose middle the dragged row passes
        QStringList order;
    };
    // Every case starts from spoon, cup, fork. Taking spoon past fork gives cup, fork, spoon,
    // whereas taking it just past cup gives cup, spoon, fork.
    const Case cases[] = {
        {"first past the last", 0, 2, {"cup", "fork", "spoon"}},
        {"last past the first", 2, 0, {"fork", "spoon", "cup"}},
        {"first past the second", 0, 1, {"cup", "spoon", "fork"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen for each case, so that an earlier drag does not change the starting
        // order.
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile("features/public_deck_create/CreatePublicDeckScreen.qml")) << h.lastErrors().toStdString();
        auto* vm = h.root()->findChild<CreatePublicDeckViewModel*>();
        ASSERT_TRUE(vm);
        vm->addWords({QVariantMap{{"text", "spoon"}, {"translation", "cuchara"}}, QVariantMap{{"text", "cup"}, {"translation", "taza"}},
                      QVariantMap{{"text", "fork"}, {"translation", "tenedor"}}});
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("createPublicDeckDrag_2")) != nullptr; }));
        h.settle();
        const auto rowTop = [&](int i) { return h.find(QStringLiteral("createPublicDeckTerm_%1").arg(i))->mapToScene({0, 0}).y(); };
        const auto row = [&](int i) { return h.find(QStringLiteral("createPublicDeckTerm_%1").arg(i)); };
        // Both tops are measured before the press, since the rows shift once the drag is under
        // way.
        const double draggedTop = rowTop(c.from);
        const double passedTop = rowTop(c.passing);
        QQuickItem* handle = h.find(QStringLiteral("createPublicDeckDrag_%1").arg(c.from));
        const QPoint start = handle->mapToScene({handle->width() / 2, handle->height() / 2}).toPoint();
        // the pointer goes 8 past the middle of the passed row
        const double passedMiddle = passedTop + row(c.passing)->height() / 2;
        const double draggedMiddle = draggedTop + row(c.from)->height() / 2;
        // For example, rows 80 high with tops at 100 and 260 have middles at 140 and 300: dragging
        // down gives 160 + 8 = 168, dragging up gives -168. The extra 8 puts the row clearly past
        // the middle, where the swap is decided.
        const int dy = int(passedMiddle - draggedMiddle) + (c.passing > c.from ? 8 : -8);
        QTest::mousePress(&h.view(), Qt::LeftButton, Qt::NoModifier, start);
        // The pointer travels in six steps, like a hand would, instead of one jump. Multiplying
        // before dividing makes the last step exactly dy: 28, 56 and so on up to 168.
        for (int step = 1; step <= 6; ++step) QTest::mouseMove(&h.view(), start + QPoint(0, dy * step / 6));
        EXPECT_TRUE(h.waitFor([&] { return std::abs(rowTop(c.from) - (draggedTop + dy)) < 1; })) << "the row follows the pointer";
        EXPECT_TRUE(h.waitFor([&] {
            // The passed row moves by the height of the dragged one, against the drag: up when the
            // row goes down, down when it goes up. Row names keep their index meanwhile, because
            // the terms are not reordered yet.
            const double room = row(c.from)->height();
            return std::abs(rowTop(c.passing) - (passedTop + (c.passing > c.from ? -room : room))) < 1;
        })) << "the passed row makes room";
        EXPECT_EQ(editorOrder(*vm), (QStringList{"spoon", "cup", "fork"})) << "nothing moves before the row is let go";
        if (c.from == 0 && c.passing == 2) h.savePng(QStringLiteral("public_deck_edit_dragging"));
        // The release is at the pointer's last place, so letting go adds no further movement.
        QTest::mouseRelease(&h.view(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
        EXPECT_TRUE(h.waitFor([&] { return editorOrder(*vm) == c.order; })) << editorOrder(*vm).join(", ").toStdString();
    }
}

// Held near the bottom edge, a dragged row scrolls the list and goes further down.
TEST_F(CreatePublicDeckScreenTest, DraggingNearTheEdgeScrollsTheList) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/public_deck_create/CreatePublicDeckScreen.qml")) << h.lastErrors().toStdString();
    auto* vm = h.root()->findChild<CreatePublicDeckViewModel*>();
    ASSERT_TRUE(vm);
    QVariantList words;
    // Sixteen rows make the list longer than the window, which the scrolling below depends on.
    for (int i = 0; i < 16; ++i) words << QVariantMap{{"text", QStringLiteral("word%1").arg(i)}, {"translation", QStringLiteral("t%1").arg(i)}};
    vm->addWords(words);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("createPublicDeckDrag_0")) != nullptr; }));
    h.settle();
    QQuickItem* handle = h.find(QStringLiteral("createPublicDeckDrag_0"));
    const QPoint start = handle->mapToScene({handle->width() / 2, handle->height() / 2}).toPoint();
    // Twenty above the bottom edge: still inside the window, but close enough to make the list
    // scroll.
    const QPoint nearBottom(start.x(), int(h.view().height()) - 20);
    QTest::mousePress(&h.view(), Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 6; ++step) QTest::mouseMove(&h.view(), start + (nearBottom - start) * step / 6);
    QObject* scroll = h.root()->findChild<QQuickItem*>(QStringLiteral("createPublicDeckScroll"));
    ASSERT_TRUE(scroll);
    // No more mouse events are sent while this waits, so the scrolling has to go on by itself for
    // as long as the pointer is held there.
    ASSERT_TRUE(h.waitFor([&] { return scroll->property("contentY").toDouble() > 300; })) << "the list scrolls under the held row";
    QTest::mouseRelease(&h.view(), Qt::LeftButton, Qt::NoModifier, nearBottom);
    // word0 began at index 0; ending beyond 6 shows that the drop counts the distance scrolled and
    // not just the pointer's way across the window. The exact index depends on when the release
    // comes.
    EXPECT_TRUE(h.waitFor([&] { return editorOrder(*vm).indexOf("word0") > 6; })) << editorOrder(*vm).join(", ").toStdString();
    // Moving a term must neither lose nor double one.
    EXPECT_EQ(vm->termsCount(), 16);
}

using CreatePublicDeckSuccessModalScreenTest = PublicDeckTest;

TEST_F(CreatePublicDeckSuccessModalScreenTest, AFailureOffersRetryAndTheEditor) {
    // The server error is what puts the result model into its failed state; the body is plain
    // text, not JSON.
    backend.script("POST", "/public-deck/deck/create", ScriptedAnswer::text("down", 500));
    PublicDeckResultModel model(CreatePublicDeckModel{.name = "Kitchen", .terms = {{"a", "b", "", "", 0}}});
    // Sending is run to its end before the sheet is loaded, so the sheet opens directly on the
    // failure and no waiting is needed below.
    run(model.send());
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(sheetQml("CreatePublicDeckSuccessModal"), {{"model", QVariant::fromValue(static_cast<QObject*>(&model))}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text("publicDeckResultErrorTitle"), "The deck was not published");
    // Both ways on must be offered: sending the same deck again, or going back to change it.
    EXPECT_TRUE(h.find("publicDeckResultRetry") != nullptr);
    EXPECT_TRUE(h.find("publicDeckResultBackToEditor") != nullptr);
    h.savePng("public_deck_create_result_error");
}

using CreatePublicDeckWordsSourceModalScreenTest = PublicDeckTest;

TEST_F(CreatePublicDeckWordsSourceModalScreenTest, OffersTheTwoSources) {
    ScreenHarness h;
    // This sheet is loaded without a model, as its two options are fixed texts; the test therefore
    // needs no backend answers.
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nRectangle { color: Theme.colors.surfaceContainerHighest;"
                          " width: 390; height: 844\n CreatePublicDeckWordsSourceModal { x: 32; y: 40; width: 326 } }"))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text("publicDeckAddNewOption"), "Type a new word");
    EXPECT_EQ(h.text("publicDeckPickFromGroupOption"), "Pick from my lists");
    h.savePng("public_deck_words_source");
}

}  // namespace
}  // namespace tavirol::test
