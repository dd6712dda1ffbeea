// The shared-list preview sheet over the real database with scripted lists: picking,
// an own list, a list of another course, a list already in the user's words, a gone list,
// the report sheet and the sort sheet.
#include "../../shared/term_store_test_base.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/styles.h"
#include "features/explore/explore_sense_details.h"
#include "features/shared_list/report_deck.h"
#include "features/shared_list/shared_list_preview.h"
#include "services/i18n/i18n_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/collections/collection_notifier.h"
#include "support/empty_dictionary_words_source.h"
#include "support/fake_haptics.h"
#include "support/qt_message_capture.h"
#include "support/screen_harness.h"

#include <QQuickItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using NoSenseBatches = EmptyDictionaryWordsSource;

// Signs in u1 with the course en-US_es-ES over the base class's term store and replaces the
// shared-list loader and the dictionary source, so a test decides what the preview gets. The usual
// order is: store terms if the deck needs them, loadDeck(), fill next, open the sheet, then wait
// for the model's status, because the list arrives through a coroutine and not with the sheet.
class SharedListPreviewScreenTest : public TermStoreTest {
protected:
    // The user id "u1" must be the same for the course, the preferences and the sign-in. The
    // preferences naming the current course are written before the user change is handled, so
    // whatever reads them at sign-in finds the course in place.
    void SetUp() override {
        TermStoreTest::SetUp();
        english = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        p.currentLearningCourseKey = english.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        // With this source dictionary words get no details. TilesFollowTheWordListPreferences
        // relies on it for the word whose details must stay away.
        dictionaryWordsSourcePod.overrideWith(std::make_shared<NoSenseBatches>());
        // The path contains the code, so this answer serves deck2345 only. A test that opens
        // another code has to script its own events answer.
        backend.script("POST", "/api/v1/public/shared-lists/deck2345/events", ScriptedAnswer::json(Json::object()));
        // The loader ignores the code it is asked for and reads next at the time of the load, so
        // next has to be filled before the sheet or model asks. The const view makes the answer a
        // copy: next stays whole for a further load.
        sharedListPreviewProvider.overrideWith([this](QString) -> QCoro::Task<SharedListLoad> { co_return std::as_const(next); });
    }
    // Terms a test wants in the deck have to be stored before this call, as the "allAdded" case
    // does; the preview tells new words from known ones by the loaded deck.
    void loadDeck() { run(wordsServicePod().loadDeckForCourse(english, true)); }

    // Builds a list of five words, by default from English to Spanish to fit the fixture's course.
    // The order of the words matters: tile names and indices count from it, so sharedListWord_0 is
    // kettle and index 3 is knife. The two arguments choose the cases in which nothing can be
    // picked, an own list and another learning language.
    static SharedList fruit(bool own = false, const QString& learning = QStringLiteral("en")) {
        SharedList l;
        l.code = QStringLiteral("deck2345");
        l.title = QStringLiteral("Kitchen words");
        l.description = QStringLiteral("Things you find in every kitchen");
        // A name of blanks counts as no name: the owner line then falls back to the "by a learner"
        // text, which the first test compares.
        l.ownerName = QStringLiteral("  ");
        l.isOwn = own;
        l.openedCount = 12;
        l.learningLanguageCode = learning;
        l.translationLanguageCode = QStringLiteral("es");
        const std::vector<std::pair<const char*, const char*>> words{
            {"kettle", "hervidor"}, {"spoon", "cuchara"}, {"fork", "tenedor"}, {"knife", "cuchillo"}, {"plate", "plato"}};
        for (const auto& [text, translation] : words) {
            SharedListWord w;
            w.text = QString::fromUtf8(text);
            w.translation = QString::fromUtf8(translation);
            // Gives "Pass me the kettle" for the first word, the sentence the preferences test
            // expects on its tile.
            w.example = QStringLiteral("Pass me the ") + w.text;
            l.words.push_back(w);
        }
        return l;
    }
    // Loads the sheet alone, without the app shell around it, so nothing here goes through
    // navigation. Tests that need sheets on top of each other load the root view instead.
    bool open(ScreenHarness& h) {
        return h.loadModuleFile(QStringLiteral("features/shared_list/SharedListPreviewSheet.qml"),
                                {{QStringLiteral("code"), QStringLiteral("deck2345")}});
    }
    // Gives null as long as the root has no such child, which is why the waits check the pointer
    // before they ask it for its status.
    SharedListPreviewViewModel* model(ScreenHarness& h) {
        return h.root()->findChild<SharedListPreviewViewModel*>();
    }
    // Expected texts come from the same service the screens use, so the tests compare keys and do
    // not depend on the wording of a translation.
    static QString t(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }

    LearningCourse english;
    // The answer of the next load. A test that sets the list leaves the problem at its default,
    // and one that sets a problem leaves the list empty.
    SharedListLoad next;
};

// Follows the selection by count: three picked by clicks, four after select-all under a search,
// three again after the second select-all.
TEST_F(SharedListPreviewScreenTest, PickingThreeWordsOffersToAddThem) {
    loadDeck();
    next.list = fruit();
    ScreenHarness h;
    ASSERT_TRUE(open(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return model(h) && model(h)->status() == "list"; }));
    auto* m = model(h);
    EXPECT_EQ(m->ownerLine(), t("shared_list.deck.by_learner") + " · " +
                                  i18nServicePod().translatePlural("models.words.displayName", 5, {"5"}));
    EXPECT_EQ(m->footer(), "none");
    // Picks kettle, spoon and fork. The footer goes from "none" to "add" with them, and its label
    // counts three.
    for (int i : {0, 1, 2}) ASSERT_TRUE(h.click(QStringLiteral("sharedListWord_%1").arg(i)));
    ASSERT_TRUE(h.waitFor([&] { return m->footer() == "add"; }));
    EXPECT_EQ(m->addLabel(), i18nServicePod().translatePlural("explore_pages.collection.actions.addSelected", 3, {"3"}));
    // A search hides picked words; select-all then takes only the visible new ones.
    m->setSearch(QStringLiteral(" KNI "));
    // Outer blanks and capitals do not count in the search, so " KNI " matches knife alone.
    EXPECT_EQ(m->tiles().size(), 1);
    m->selectAll();
    // The three picked words are hidden by the search but stay picked, and knife joins them: 3 + 1
    // = 4.
    EXPECT_EQ(m->selection().size(), 4);
    m->selectAll();
    // When the visible new words are all picked, the same call drops them again. It touches the
    // visible ones alone, so knife goes and the hidden three remain: 4 - 1 = 3.
    EXPECT_EQ(m->selection().size(), 3);
    m->setSearch(QString());
    h.waitForAnimations();
    h.savePng(QStringLiteral("shared_list_preview_picking"));
    // The header with the title and the word controls scrolls with the tiles.
    EXPECT_TRUE(h.root()->findChild<QQuickItem*>(QStringLiteral("sharedListHeader")));
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

// While the picked words are saved, the add button shows its 24 px ring in place of its
// label and takes no second press.
TEST_F(SharedListPreviewScreenTest, TheAddButtonShowsItsRingWhileSaving) {
    loadDeck();
    next.list = fruit();
    ScreenHarness h;
    ASSERT_TRUE(open(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return model(h) && model(h)->status() == "list"; }));
    for (int i : {0, 1}) ASSERT_TRUE(h.click(QStringLiteral("sharedListWord_%1").arg(i)));
    ASSERT_TRUE(h.waitFor([&] { return model(h)->footer() == "add"; }));
    auto* add = h.find(QStringLiteral("sharedListPreviewAdd"));
    ASSERT_TRUE(add);
    // Looks for a visible item of that name inside the button and gives null if there is none. It
    // goes through all matches because a hidden item may still exist in the tree, and a plain
    // findChild could return that one.
    const auto inAdd = [&](const char* name) {
        for (auto* item : add->findChildren<QQuickItem*>(QString::fromLatin1(name)))
            if (item->isVisible()) return item;
        // The cast keeps the lambda's two returns of one type; a bare nullptr would not match the
        // QQuickItem pointer above and the return type could not be deduced.
        return static_cast<QQuickItem*>(nullptr);
    };
    EXPECT_TRUE(inAdd("buttonLabel"));
    EXPECT_FALSE(inAdd("buttonBusyRing"));
    // The add may finish within the click's own event processing: the button is looked at
    // whenever the model turns busy (the sheet's bindings hear the change first), and a
    // second press then goes in at once.
    int busyTurns = 0, ringsShown = 0, labelsHidden = 0;
    // The signal also reports changes that have nothing to do with saving, so the handler waits
    // for busy. It counts the turn before it clicks, because that click may process events and
    // bring the signal round again; the raised counter then stops a nested run. Passing the button
    // as context ends the connection with the button.
    QObject::connect(model(h), &SharedListPreviewViewModel::changed, add, [&] {
        if (!model(h)->busy() || busyTurns > 0) return;
        ++busyTurns;
        QQuickItem* ring = inAdd("buttonBusyRing");
        // The pointer is tested first, so a missing ring adds 0 and fails the count below instead
        // of crashing inside the handler.
        ringsShown += ring && ring->width() == 24 && ring->property("strokeWidth").toReal() == 2;
        labelsHidden += inAdd("buttonLabel") == nullptr;
        h.click(add);
    });
    ASSERT_TRUE(h.click(add));
    // Waits for a toast of either kind, so a failed add ends the wait at once and shows up in the
    // success count rather than as a timeout.
    ASSERT_TRUE(h.waitFor([&] { return !toasts->successes.isEmpty() || !toasts->errors.isEmpty(); }));
    EXPECT_EQ(busyTurns, 1);
    EXPECT_EQ(ringsShown, 1);
    EXPECT_EQ(labelsHidden, 1);
    EXPECT_EQ(toasts->successes.size(), 1) << "one add for two presses";
}

// Runs one list through the three footers that offer no add, each with a fresh harness but over
// the same database.
TEST_F(SharedListPreviewScreenTest, FootersForOwnOtherCourseAndAllAdded) {
    const struct {
        const char* name;
        SharedList list;
        bool inDeck;
        const char* footer;
        int newCount;
    } cases[] = {
        {"shared_list_preview_own", fruit(true), false, "own", -1},
        {"shared_list_preview_other_course", fruit(false, QStringLiteral("fr")), false, "otherCourse", -1},
        {"shared_list_preview_all_added", fruit(), true, "allAdded", 0},
    };
    // The terms stored by the last case stay in the database for the rest of the test, so a case
    // put after it would start with these words in the deck.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stores the five texts with the translations the list gives them, so no word of the list
        // is left as new and newCount comes to 0.
        if (c.inDeck)
            for (const auto& w : c.list.words) storeTerm(english, w.text, w.translation);
        loadDeck();
        // Replaces the whole answer, the problem included, so nothing carries over from the case
        // before.
        next = SharedListLoad{c.list, SharedListLoad::Problem::none};
        ScreenHarness h;
        ASSERT_TRUE(open(h)) << h.lastErrors().toStdString();
        ASSERT_TRUE(h.waitFor([&] { return model(h) && model(h)->footer() == QLatin1String(c.footer); }));
        // Own lists and lists of another course pick nothing; a list the deck holds has no new word.
        EXPECT_EQ(model(h)->newCount(), c.newCount);
        h.waitForAnimations();
        h.savePng(QString::fromLatin1(c.name));
    }
}

// A long list scrolled to its end: the last tile lies wholly above the footer, whichever the
// footer shows, and the list's parts all load (a component the engine could not create is
// logged as a plain warning, not through the engine's warnings).
TEST_F(SharedListPreviewScreenTest, TheLastTileScrollsClearOfTheFooter) {
    const struct {
        const char* name;
        bool own;
        const char* footer;
    } cases[] = {
        {"shared_list_preview_end_add", false, "add"},
        {"shared_list_preview_end_own", true, "own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadDeck();
        next.list = fruit(c.own);
        // Adds 19 words to the five of fruit(), 24 in all, so that the tiles do not fit on the
        // sheet at once and the list has to scroll.
        for (int i = 0; i < 19; ++i) {
            SharedListWord w;
            w.text = QStringLiteral("word %1").arg(i);
            w.translation = QStringLiteral("palabra %1").arg(i);
            next.list->words.push_back(w);
        }
        // With 24 words the last index is 23, and the tile to look for is sharedListWord_23.
        const int last = static_cast<int>(next.list->words.size()) - 1;
        // Starts capturing before the harness exists, so that messages logged while the sheet
        // loads are caught too.
        QtMessageCapture log;
        ScreenHarness h;
        ASSERT_TRUE(open(h)) << h.lastErrors().toStdString();
        ASSERT_TRUE(h.waitFor([&] { return model(h) && model(h)->status() == "list"; }));
        // A foreign list shows its add footer after a pick, while the own list has its footer from
        // the start and cannot be picked from.
        if (!c.own)
            for (int i : {0, 1, 2}) ASSERT_TRUE(h.click(QStringLiteral("sharedListWord_%1").arg(i)));
        ASSERT_TRUE(h.waitFor([&] { return model(h)->footer() == QLatin1String(c.footer); }));
        auto* words = h.find(QStringLiteral("sharedListPreviewWords"));
        auto* footer = h.find(QStringLiteral("sharedListPreviewFooter"));
        ASSERT_TRUE(words && footer);
        // Flicked to its end as a finger would, until it comes to rest there.
        const QString lastName = QStringLiteral("sharedListWord_%1").arg(last);
        // One flick may come to rest before the end, so the condition flicks again each time it
        // finds the list at rest too early. It holds only when the list stands still at its end
        // and the last tile exists, since the tile is used below without a further check.
        ASSERT_TRUE(h.waitFor([&] {
            if (!words->property("moving").toBool() && !words->property("atYEnd").toBool())
                QMetaObject::invokeMethod(words, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -8000));
            return !words->property("moving").toBool() && words->property("atYEnd").toBool() &&
                   h.find(lastName) != nullptr;
        }));
        h.settle();
        auto* tile = h.find(lastName);
        // Tile and footer have different parents, so both edges are mapped into the root's
        // coordinates before they are compared. The tile gives its lower edge, the footer its
        // upper one.
        const qreal tileBottom = tile->mapToItem(h.root(), QPointF(0, tile->height())).y();
        const qreal footerTop = footer->mapToItem(h.root(), QPointF(0, 0)).y();
        // Without a height the footer would cover nothing, and the two comparisons below could
        // pass without showing that the tile is clear of it.
        EXPECT_GT(footer->height(), 0);
        EXPECT_LE(tileBottom, footerTop);
        EXPECT_LE(footerTop + footer->height(), h.root()->height());
        h.savePng(QString::fromLatin1(c.name));
        EXPECT_TRUE(log.containing(QStringLiteral("not ready")).isEmpty())
            << log.containing(QStringLiteral("not ready")).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.containing(QStringLiteral("bound component")).isEmpty());
        EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
    }
}

// Only the problem is set and the list stays empty. The title has to be the one for a missing
// list, and no retry is offered because asking again for a code that is gone would not help.
TEST_F(SharedListPreviewScreenTest, AGoneListShowsItsProblemWithoutRetry) {
    next.problem = SharedListLoad::Problem::notFound;
    ScreenHarness h;
    ASSERT_TRUE(open(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return model(h) && model(h)->status() == "problem"; }));
    EXPECT_EQ(model(h)->problemTitle(), "shared_list.preview.not_found_title");
    EXPECT_FALSE(model(h)->canRetry());
    h.waitForAnimations();
    h.savePng(QStringLiteral("shared_list_preview_not_found"));
}

TEST_F(SharedListPreviewScreenTest, ReportAndSortSheets) {
    // The answer is a failure that comes late: the delay keeps the report in its sending state for
    // the checks on the button, and the status 500 then leads to the error path.
    ScriptedAnswer down = ScriptedAnswer::text("down", 500);
    down.delayMs = 1500;  // long enough to press send again and look at the button meanwhile
    backend.script("POST", "/api/v1/public/shared-lists/deck2345/reports", down);
    auto haptics = std::make_shared<FakeHaptics>();
    hapticsPod.overrideWith(haptics);
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/shared_list/ReportDeckSheet.qml"),
                                 {{QStringLiteral("code"), QStringLiteral("deck2345")}}))
        << h.lastErrors().toStdString();
    auto* report = h.root()->findChild<ReportDeckViewModel*>();
    ASSERT_TRUE(report);
    // Without a reason nothing can be sent. The reason tapped below makes the difference, after a
    // text has already been typed.
    EXPECT_FALSE(report->canSend());
    // The details field is the outlined field with the hint, 2 to 4 lines high.
    QQuickItem* details = h.find(QStringLiteral("reportDetails"));
    ASSERT_TRUE(details);
    QQuickItem* frame = details->findChild<QQuickItem*>(QStringLiteral("appTextAreaBorder"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->property("radius").toReal(), 16);
    // Compared as rgba values, so that the colour read from QML and the theme's colour match by
    // their channels and not by how QColor stores them.
    EXPECT_EQ(frame->property("color").value<QColor>().rgba(), ThemeX::colors().surfaceContainerHighestOrSurface().rgba());
    EXPECT_EQ(details->property("placeholderText").toString(), t("shared_list.report.details"));
    EXPECT_EQ(details->property("minLines").toInt(), 2);
    EXPECT_EQ(details->property("maxLines").toInt(), 4);
    h.type(QStringLiteral("Wrong"), QStringLiteral("reportDetails"));
    EXPECT_EQ(report->details(), QStringLiteral("Wrong"));
    ASSERT_TRUE(h.click(QStringLiteral("reportReason_2")));
    EXPECT_TRUE(report->canSend());
    // The model cuts the text itself: of 600 characters 500 remain, whatever the field lets
    // through.
    report->setDetails(QString(600, QLatin1Char('x')));
    EXPECT_EQ(report->details().size(), 500);
    report->setDetails(QStringLiteral("The translations are wrong"));
    // Pressed while the details field has the focus: the field loses it, the button shows
    // its ring in the label's place and takes no second press.
    auto* field = h.find(QStringLiteral("reportDetails"));
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    // The check after the click means something only if the field really had the focus before it,
    // so this is asserted first.
    ASSERT_TRUE(field->hasActiveFocus());
    auto* send = h.find(QStringLiteral("reportSend"));
    ASSERT_TRUE(h.click(send));
    EXPECT_TRUE(report->sending());
    EXPECT_FALSE(field->hasActiveFocus());
    const auto inSend = [&](const char* name) {
        for (auto* item : send->findChildren<QQuickItem*>(QString::fromLatin1(name)))
            if (item->isVisible()) return item;
        return static_cast<QQuickItem*>(nullptr);
    };
    // Asserted and not merely expected, because the next lines use the ring's pointer. The search
    // runs anew for each check, since ring and label change places when sending starts and ends.
    ASSERT_TRUE(inSend("buttonBusyRing"));
    EXPECT_EQ(inSend("buttonBusyRing")->width(), 24);
    EXPECT_EQ(inSend("buttonBusyRing")->property("strokeWidth").toReal(), 2.5);
    EXPECT_FALSE(inSend("buttonLabel"));
    ASSERT_TRUE(h.click(send));
    h.savePng(QStringLiteral("shared_list_report_sending"));
    // A failure keeps the sheet with its input for another try.
    ASSERT_TRUE(h.waitFor([&] { return !report->sending(); }));
    EXPECT_TRUE(inSend("buttonLabel"));
    EXPECT_FALSE(inSend("buttonBusyRing"));
    int posted = 0;
    // Adds 1 for each request with the report's path. The requests are counted after the failure
    // has come back, so a second one sent by the press while sending would be included.
    for (const auto& r : backend.requests()) posted += r.path == "/api/v1/public/shared-lists/deck2345/reports";
    EXPECT_EQ(posted, 1) << "the press while sending did nothing";
    // A tap beside the field, on a reason or on the sheet's text, takes its focus away.
    for (const QString& beside : {QStringLiteral("reportReason_2"), QStringLiteral("reportText")}) {
        // The focus is given back in each round, because the tap of the round before has just
        // taken it away.
        field->forceActiveFocus();
        ASSERT_TRUE(h.click(beside));
        EXPECT_FALSE(field->hasActiveFocus()) << beside.toStdString();
    }
    // The reason was tapped once to choose it and once more in the loop: a tap on the chosen
    // reason keeps it and does not clear it.
    EXPECT_EQ(report->reason(), 2);
    EXPECT_EQ(toasts->errors, QStringList{t("shared_list.report.error")});
    h.waitForAnimations();
    h.savePng(QStringLiteral("shared_list_report"));

    // The sort sheet works on a preview model handed in from outside, so this one is made without
    // its own sheet. It is declared before the harness that uses it and is therefore destroyed
    // after it.
    SharedListPreviewViewModel preview;
    // Filled before setCode, since setting the code is what makes the model load.
    next.list = fruit();
    preview.setCode(QStringLiteral("deck2345"));
    preview.setOrder(QStringLiteral("alphabet"));
    ScreenHarness sort;
    ASSERT_TRUE(sort.loadModuleFile(QStringLiteral("features/shared_list/DeckSortSheet.qml"),
                                    {{QStringLiteral("preview"), QVariant::fromValue(static_cast<QObject*>(&preview))}}))
        << sort.lastErrors().toStdString();
    sort.waitForAnimations();
    sort.savePng(QStringLiteral("deck_sort_sheet"));
    // The rows of the word list's sort sheet, the alphabet's with its hint, the current order filled.
    auto* alphabet = sort.find(QStringLiteral("deckSortRow_alphabet"));
    ASSERT_TRUE(alphabet);
    auto* hint = alphabet->findChild<QQuickItem*>(QStringLiteral("sortChoiceHint"));
    ASSERT_TRUE(hint && hint->isVisible());
    EXPECT_EQ(hint->property("text").toString(), t("word_list_page.sortSheet.alphabet.hint"));
    EXPECT_TRUE(sort.find(QStringLiteral("deckSort_alphabet"))->property("chosen").toBool());
    EXPECT_FALSE(sort.find(QStringLiteral("deckSort_newest"))->property("chosen").toBool());
    // The record is shared with the report sheet's taps above. Cleared here, it holds just the tap
    // on the sort row, which must give a single light one.
    haptics->calls.clear();
    ASSERT_TRUE(sort.click(QStringLiteral("deckSort_newest")));
    EXPECT_EQ(preview.order(), "newest");
    EXPECT_EQ(haptics->calls, QStringList{QStringLiteral("light")});
}

// Header, word controls and tiles scroll as one list: the title goes out at the top, and
// the search field, typed into, keeps its place and focus while the tiles it filters change.
TEST_F(SharedListPreviewScreenTest, TheHeaderScrollsAwayWithTheTiles) {
    loadDeck();
    next.list = fruit();
    // With the five words of fruit() this makes 20 tiles, enough to push the header out of sight.
    // The numbers 0 to 14 also give the search below several matches.
    for (int i = 0; i < 15; ++i) {
        SharedListWord w;
        w.text = QStringLiteral("word %1").arg(i);
        w.translation = QStringLiteral("palabra %1").arg(i);
        next.list->words.push_back(w);
    }
    ScreenHarness h;
    ASSERT_TRUE(open(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return model(h) && model(h)->status() == "list"; }));
    auto* words = h.find(QStringLiteral("sharedListPreviewWords"));
    auto* header = h.find(QStringLiteral("sharedListHeader"));
    ASSERT_TRUE(words && header);
    // Measured in the root's coordinates at each call: a value below 0 means that the whole header
    // lies above the upper edge.
    const auto headerBottom = [&] { return header->mapToItem(h.root(), QPointF(0, header->height())).y(); };
    EXPECT_GT(headerBottom(), 0);
    // Flicks again whenever the list rests with some of the header still in sight, and ends only
    // when the list is still, so the picture is not taken in motion.
    ASSERT_TRUE(h.waitFor([&] {
        if (!words->property("moving").toBool() && headerBottom() >= 0)
            QMetaObject::invokeMethod(words, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -3000));
        return !words->property("moving").toBool() && headerBottom() < 0;
    }));
    h.settle();
    h.savePng(QStringLiteral("shared_list_preview_scrolled"));

    // Back to the top without a flick, so that the search field can be clicked again.
    words->setProperty("contentY", 0);
    h.settle();
    ASSERT_TRUE(h.click(QStringLiteral("sharedListSearch")));
    auto* search = h.find(QStringLiteral("sharedListSearch"));
    ASSERT_TRUE(search && search->hasActiveFocus());
    h.type(QStringLiteral("word 1"), QStringLiteral("sharedListSearch"));
    ASSERT_TRUE(h.waitFor([&] { return model(h)->tiles().size() == 6; })) << "word 1 and word 10 to 14";
    // The same item as before the typing: had the list built its header anew for the filtered
    // tiles, the pointer would differ and the focus and cursor would be lost.
    EXPECT_EQ(h.find(QStringLiteral("sharedListSearch")), search);
    EXPECT_TRUE(search->hasActiveFocus());
    EXPECT_EQ(search->property("text").toString(), QStringLiteral("word 1"));
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}


// The tiles show what the user chose for word tiles, as the word list's own tiles do.
TEST_F(SharedListPreviewScreenTest, TilesFollowTheWordListPreferences) {
    loadDeck();
    next.list = fruit();
    SharedListWord pending;  // a dictionary word whose details never arrive
    pending.text = QStringLiteral("whisk");
    pending.translation = QStringLiteral("batidor");
    pending.senseId = 77;
    pending.dictionary = SharedListDictionaryWord{};
    // It comes after the five words of fruit() and so has index 5, which the loop below uses.
    next.list->words.push_back(pending);
    // No sheet is loaded here: the model is driven directly and its tiles are read as the QML
    // would get them.
    SharedListPreviewViewModel preview;
    preview.setCode(QStringLiteral("deck2345"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.status() == "list"; }, 5000));
    // Reads the tiles afresh at each call, so a change of the preferences shows. A tile without a
    // content model gives an empty content, which fails the comparisons instead of crashing.
    auto content = [&](int tile) {
        auto* c = qobject_cast<WordCardContentModel*>(preview.tiles().at(tile).toMap().value("content").value<QObject*>());
        return c ? c->content() : WordCardContent{};
    };
    auto& prefs = userPreferencesPod();
    struct Case {
        const char* name;
        // Kept as a function, so a change starts only when its turn comes. Each case builds on the
        // preferences the earlier ones left: the example line switched on in the second case is
        // still expected in the third and fourth.
        std::function<QCoro::Task<void>()> change;
        QString text, translation, definition, example;
        bool termHeading, soundsLike, speech;
    };
    // The coroutine lambdas reach prefs through their captures, which live in the lambda object.
    // The vector keeps these objects alive until run() has finished the coroutine; a lambda that
    // went away earlier would leave the coroutine with dangling captures.
    const std::vector<Case> cases{
        {"defaults", []() -> QCoro::Task<void> { co_return; }, "kettle", "hervidor", "", "", true, false, true},
        {"details on", [&]() -> QCoro::Task<void> {
             auto definition = prefs.setWordCardDetailShown(WordCardDetail::definition, true);
             co_await definition;
             auto example = prefs.setWordCardDetailShown(WordCardDetail::example, true);
             co_await example;
             auto soundsLike = prefs.setWordCardDetailShown(WordCardDetail::soundsLike, true);
             co_await soundsLike;
         }, "kettle", "hervidor", "", "Pass me the kettle", true, true, true},
        {"term off", [&]() -> QCoro::Task<void> {
             // With the word hidden the translation is left to head the card: the text is empty,
             // the heading is no longer the term, and there is no locale for speaking it.
             auto word = prefs.setWordCardDetailShown(WordCardDetail::word, false);
             co_await word;
         }, "", "hervidor", "", "Pass me the kettle", false, true, false},
        {"translations off", [&]() -> QCoro::Task<void> {
             // The word has to be switched on again first, because the case before left it off;
             // otherwise term and translation would both be hidden.
             auto word = prefs.setWordCardDetailShown(WordCardDetail::word, true);
             co_await word;
             auto translations = prefs.setShowWordListTranslations(false);
             co_await translations;
         }, "kettle", "", "", "Pass me the kettle", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The preview is not loaded again after the change: its existing tiles have to follow the
        // preferences by themselves.
        run(c.change());
        const WordCardContent kettle = content(0);
        EXPECT_EQ(kettle.text, c.text);
        EXPECT_EQ(kettle.translation, c.translation);
        EXPECT_EQ(kettle.example, c.example);
        EXPECT_EQ(kettle.headingMode == TermViewHeadingMode::term, c.termHeading);
        EXPECT_EQ(kettle.speechLocale.has_value(), c.speech);
        EXPECT_EQ(kettle.soundsLike, c.soundsLike);
        // The reader's language is the full "es-ES" of the user's course, not the short "es" the
        // list itself carries.
        if (c.soundsLike) EXPECT_EQ(kettle.readerLanguage, "es-ES");
        // Without its details a dictionary word gets no sounds-like line.
        EXPECT_FALSE(content(5).soundsLike);
    }
    // The card's sounds-like line asks in the list's language for the reader's.
    auto* card = qobject_cast<WordCardContentModel*>(preview.tiles().at(0).toMap().value("content").value<QObject*>());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->grid()->showSoundsLike());
    EXPECT_EQ(card->grid()->soundsLikeLanguage(), "en");
    EXPECT_EQ(card->grid()->soundsLikeReader(), "es-ES");
    EXPECT_EQ(card->grid()->soundsLikeTerm(), "kettle");
}

// The header's "•••" opens the more-actions sheet; its row closes it and opens the report
// sheet, unless the preview has closed meanwhile.
TEST_F(SharedListPreviewScreenTest, MoreActionsLeadToTheReportWhileThePreviewIsOpen) {
    loadDeck();
    // Takes the time out of the sheets' transitions, so opening and closing do not hold up the
    // waits.
    appNavigationPod().setTransitionScale(0);
    for (const bool previewClosed : {false, true}) {
        SCOPED_TRACE(previewClosed ? "preview closed first" : "preview open");
        next.list = fruit();
        ScreenHarness h;
        // The whole root view is needed because the sheets here are opened and closed through the
        // app's navigation.
        ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
        openSharedListPreview(QStringLiteral("deck2345"));
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("sharedListMore")) != nullptr; }));
        QQuickItem* preview = h.find(QStringLiteral("sharedListPreviewSheet"));
        ASSERT_TRUE(preview);
        // Taken while the preview is on top: the second round closes it by this key from
        // underneath the more-actions sheet.
        const int previewKey = preview->property("sheetKey").toInt();
        ASSERT_TRUE(h.click(QStringLiteral("sharedListMore")));
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("deckMoreReport")) != nullptr; }));
        // The more-actions sheet and the report sheet go by the same name on the stack. The name
        // alone cannot tell them apart, so the test also looks for items that belong to one of
        // them.
        EXPECT_EQ(appNavigationPod().rootStackNames().last(), QStringLiteral("reportDeck"));
        EXPECT_EQ(h.text(QStringLiteral("deckMoreReportText")), t("shared_list.report.title"));
        if (!previewClosed) {
            h.waitForAnimations();
            h.savePng(QStringLiteral("shared_list_more_actions"));
        } else {
            // Closes the preview but leaves the more-actions sheet above it open, so its row can
            // still be tapped. The tap must then close that sheet and open nothing.
            appNavigationPod().closeSheet(previewKey);
        }
        ASSERT_TRUE(h.click(QStringLiteral("deckMoreReport")));
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("deckMoreActionsSheet")) == nullptr; }));
        if (!previewClosed) {
            ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("reportDeckSheet")) != nullptr; }));
            EXPECT_EQ(appNavigationPod().rootStackNames().last(), QStringLiteral("reportDeck"));
            ASSERT_TRUE(h.root()->findChild<ReportDeckViewModel*>() ||
                        h.find(QStringLiteral("reportDeckSheet"))->findChild<ReportDeckViewModel*>());
            EXPECT_EQ(h.find(QStringLiteral("reportDeckSheet"))->property("code").toString(), "deck2345");
        } else {
            // The closing's continuation runs from the event queue: let it run, then look.
            h.waitForAnimations();
            h.settle();
            EXPECT_EQ(h.find(QStringLiteral("reportDeckSheet")), nullptr);
        }
    }
}

// Switched on from the preview's own card settings, the sounds-like line of a tile asks the
// backend for the respelling and shows it.
TEST_F(SharedListPreviewScreenTest, TheSoundsLineSwitchedOnInThePreviewShowsTheRespelling) {
    // The answer has a single item to go with the single word the list is cut down to below.
    backend.script("POST", "/api/v1/public/dictionaries/respellings",
                   ScriptedAnswer::json({{"items", Json::array({{{"respelling", "kétel"}}})}}));
    loadDeck();
    appNavigationPod().setTransitionScale(0);
    next.list = fruit();
    next.list->words.resize(1);
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    openSharedListPreview(QStringLiteral("deck2345"));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("sharedListTileSettings")) != nullptr; }));
    // Looks at all the sounds-like lines on the screen and asks for a visible one with the
    // scripted respelling, since hidden lines may exist as well.
    auto respelled = [&] {
        for (auto* item : h.findAll(QStringLiteral("sounds-like-line")))
            if (item->isVisible() && item->property("text").toString() == QStringLiteral("kétel")) return true;
        return false;
    };
    // Checked before the setting is touched, so that the later success is known to come from the
    // switch.
    EXPECT_FALSE(respelled());
    ASSERT_TRUE(h.click(QStringLiteral("sharedListTileSettings")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("cardSetting_soundsLike")) != nullptr; }));
    // The settings for words to add: no memory bar.
    EXPECT_EQ(h.find(QStringLiteral("cardSetting_memoryBar")), nullptr);
    ASSERT_TRUE(h.click(QStringLiteral("cardSetting_soundsLike")));
    // Waits for the preference first and for the line after it, so a failure shows whether the
    // switch or the respelling did not work.
    ASSERT_TRUE(h.waitFor([&] {
        return WordListPreferencesX::shows(userPreferencesPod().state().wordListPreferences, WordCardDetail::soundsLike);
    }));
    ASSERT_TRUE(h.waitFor(respelled));
    bool asked = false;
    // Checks each respelling request that was sent; the flag is needed because the loop would also
    // pass if there were none. The request carries short codes, "es" for the reader, though the
    // tile's model holds "es-ES".
    for (const auto& r : backend.requests())
        if (r.path == "/api/v1/public/dictionaries/respellings") {
            asked = true;
            EXPECT_EQ(r.jsonBody().value("language_code", ""), "en");
            EXPECT_EQ(r.jsonBody().value("reader_language_code", ""), "es");
            EXPECT_EQ(r.jsonBody()["items"][0].value("text", ""), "kettle");
        }
    EXPECT_TRUE(asked);
}

TEST_F(SharedListPreviewScreenTest, SenseDetailsShowCompleteStoredDetailsAtOnce) {
    WordIsar kettle = WordIsar::create("u1", {.course = english,
                                            .languagePair = english.languagePair(),
                                            .text = "kettle",
                                            .translation = "hervidor"});
    kettle.languagePairString = LanguagePairX::stringValue(english.languagePair());
    // The id 4242 ties the pieces together: it stands on the stored word, in its information, on
    // the word that is opened and in the call to start(). With different ids the details would not
    // be matched to the deck's term.
    kettle.remoteSenseId = 4242;
    kettle.repetitions = QStringLiteral("1011");
    TermInformation info;
    info.language = QStringLiteral("en");
    info.translationLanguage = QStringLiteral("es");
    info.text = QStringLiteral("kettle");
    info.translation = QStringLiteral("hervidor");
    info.lexicalCategory = TermLexicalCategory::noun;
    info.definition = QStringLiteral("a metal pot for boiling water");
    info.transcription = QStringLiteral("ˈket.əl");
    info.example = QStringLiteral("Put the kettle on");
    info.dictionarySenseId = 4242;
    kettle.information = info;
    // Written before loadDeck(), so the loaded deck already holds the word with its information.
    db().writeTxn([&] { WordIsarLinks::putWithLinks(db(), kettle); });
    loadDeck();

    ExploreSenseDetailsViewModel details;
    ExploreCollectionWordViewData word;
    word.senseId = 4242;
    word.text = QStringLiteral("kettle");
    word.translation = QStringLiteral("hervidor");
    // Started before the sheet exists; the sheet is then given the running model and shows what it
    // has found.
    details.start(word, english.languagePair(), 4242, {});
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/explore/ExploreSenseDetailsSheet.qml"),
                                 {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(&details))}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return details.state() == "shown"; }));
    // The opened word brings no definition of its own, so this text can only come from the stored
    // information.
    EXPECT_EQ(details.details()->definition, "a metal pot for boiling water");
    EXPECT_TRUE(details.inDeck());
    // The deck's term brings its answers; the details can be reported.
    EXPECT_EQ(details.history(), "1011");
    EXPECT_TRUE(details.canReport());
    ASSERT_TRUE(details.reportTarget());
    EXPECT_EQ(details.reportTarget()->word, "kettle");
    EXPECT_EQ(details.reportTarget()->senseId, 4242);
    EXPECT_TRUE(h.waitFor([&] {
        const QQuickItem* repetitions = h.find(QStringLiteral("senseDetailsRepetitions"));
        return repetitions && repetitions->isVisible();
    }));
    // No dictionary lookup of the sense (the sounds-like line may ask for the word's
    // respellings, at its own pace: that is not the details).
    for (const auto& r : backend.requests())
        if (r.path.find("/respellings") == std::string::npos)
            EXPECT_EQ(r.path.find("dictionar"), std::string::npos) << r.path;
    h.waitForAnimations();
    h.savePng(QStringLiteral("explore_sense_details"));
}

}  // namespace
}  // namespace tavirol::test
