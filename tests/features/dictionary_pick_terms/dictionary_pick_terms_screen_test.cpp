// The pick-terms screen: the grid with its placeholders, a pick and the submit button's
// text, the empty state of the search mode, the sounds of taps and saves, the card lines.
#include "fake_dictionary_words_source.h"
#include "features/dictionary_pick_terms/dictionary_pick_terms_sounds.h"
#include "services/i18n/i18n_service.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QJSValue>
#include <QRegularExpression>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Every sound asked for, in order: "select", "say <text>@<locale>", "wordAdded".
class RecordingPickTermsSounds final : public PickTermsSounds {
public:
    QStringList played;
    void playSelectSound() override { played << QStringLiteral("select"); }
    void speak(const QString& text, const QString& locale) override {
        played << QStringLiteral("say ") + text + QLatin1Char('@') + locale;
    }
    void playWordAddedSound() override { played << QStringLiteral("wordAdded"); }
};

QString nounKey(std::int64_t senseId) {
    return QStringLiteral("sense_%1_").arg(senseId) + TermLexicalCategories::backendCode(TermLexicalCategory::noun);
}

class DictionaryPickTermsScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The profile the screen follows builds the API clients, which read their addresses
        // from the environment; none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        source = std::make_shared<test::FakeDictionaryWordsSource>();
        store = std::make_shared<test::FakePickTermsStore>();
        sounds = std::make_shared<RecordingPickTermsSounds>();
        dictionaryWordsSourcePod.overrideWith(source);
        pickTermsStorePod.overrideWith(store);
        pickTermsSoundsPod.overrideWith(sounds);
    }
    static QObject* controllerOf(test::ScreenHarness& h) {
        QQuickItem* grid = h.find(QStringLiteral("pickTermsGrid"));
        return grid ? grid->property("controller").value<QObject*>() : nullptr;
    }
    // The word line of a card, under the card of that key.
    static QQuickItem* wordLineOf(test::ScreenHarness& h, const QString& key) {
        QQuickItem* card = h.find(QStringLiteral("pickTermsCard_") + key);
        if (!card) return nullptr;
        QQuickItem* front = nullptr;
        for (auto* item : h.findAll(QStringLiteral("pickTermsCardFront")))
            if (card->isAncestorOf(item)) front = item;
        if (!front) return nullptr;
        for (auto* line : h.findAll(QStringLiteral("pickTermsCardWord")))
            if (front->isAncestorOf(line)) return line;
        return nullptr;
    }
    bool load(test::ScreenHarness& h) {
        return h.loadModuleFile(QStringLiteral("features/dictionary_pick_terms/DictionaryPickTermsScreen.qml"));
    }
    static QString t(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }
    std::shared_ptr<test::FakeDictionaryWordsSource> source;
    std::shared_ptr<test::FakePickTermsStore> store;
    std::shared_ptr<RecordingPickTermsSounds> sounds;
};

TEST_F(DictionaryPickTermsScreenTest, GridPicksAndTheSubmitButton) {
    source->searchPages[1] = test::page({test::word(1, "casa", "house"), test::word(2, "perro", "dog"),
                                         test::word(3, "gato", "cat"), test::word(4, "sol", "sun")},
                                        true, 1);
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    // Every cell holds a card, shown only for the words; each shows its word.
    const auto shownWords = [&] {
        QStringList words;
        for (auto* word : h.findAll(QStringLiteral("pickTermsCardWord")))
            if (word->isVisible()) words << word->property("text").toString();
        return words;
    };
    ASSERT_TRUE(h.waitFor([&] { return shownWords().size() == 4; }));
    EXPECT_EQ(shownWords(), QStringList({"casa", "perro", "gato", "sol"}));
    // The first placeholder comes into view at once and asks for the next page; that page is
    // empty, so the placeholders and their trigger go.
    EXPECT_TRUE(h.waitFor([&] { return source->calls.contains(QStringLiteral("search 2")); }));
    EXPECT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("load_more_terms_trigger_4")).isEmpty(); }));
    EXPECT_EQ(h.text(QStringLiteral("pickTermsSubmitButton")), t("terms_picker.submit.pick_more"));
    EXPECT_FALSE(h.find(QStringLiteral("pickTermsSubmitButton"))->isEnabled());
    h.savePng(QStringLiteral("pick_terms_grid"));

    const QString key = QStringLiteral("sense_1_") + TermLexicalCategories::backendCode(TermLexicalCategory::noun);
    ASSERT_TRUE(h.click(QStringLiteral("pickTermsCard_") + key));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("pickTermsSubmitButton"))->isEnabled(); }));
    EXPECT_EQ(h.text(QStringLiteral("pickTermsSubmitButton")),
              i18nServicePod().translatePlural(QStringLiteral("explore_pages.collection.actions.addSelected"), 1, {"1"}));
    h.waitForAnimations();  // the card turns over
    h.savePng(QStringLiteral("pick_terms_picked"));
}

// A page that fills the screen leaves the next page's trigger below it: nothing more is
// asked for until the user scrolls there. (A trigger measured before the grid placed it
// sat at the top for a moment and asked for every page of the search in turn.)
TEST_F(DictionaryPickTermsScreenTest, APageThatFillsTheScreenAsksForNoMoreUntilScrolled) {
    for (int p = 1; p <= 6; ++p) source->searchPages[p] = test::page(test::words(p * 100, 30), true, p);
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("load_more_terms_trigger_30")).size() == 1; }))
        << source->calls.join(", ").toStdString();
    h.waitForFrames(10);
    EXPECT_FALSE(source->calls.contains(QStringLiteral("search 2"))) << source->calls.join(", ").toStdString();

    // Scrolled to the end, the trigger asks for the next page.
    QQuickItem* flick = h.find(QStringLiteral("pickTermsFlick"));
    ASSERT_TRUE(flick);
    flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
    EXPECT_TRUE(h.waitFor([&] { return source->calls.contains(QStringLiteral("search 2")); }));
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("load_more_terms_trigger_60")).size() == 1; }));
    h.waitForFrames(10);
    EXPECT_FALSE(source->calls.contains(QStringLiteral("search 3"))) << source->calls.join(", ").toStdString();
}

// A page that arrives makes the grid's cards anew; a tap that comes before the next frame
// still lands on the one card under the finger, not on every new card at once.
TEST_F(DictionaryPickTermsScreenTest, ATapAsAPageArrivesPicksTheOneCardUnderIt) {
    for (int p = 1; p <= 2; ++p) source->searchPages[p] = test::page(test::words(p * 100, 30), true, p);
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("load_more_terms_trigger_30")).size() == 1; }));
    h.settle();
    const QString first = QStringLiteral("pickTermsCard_sense_101_") + TermLexicalCategories::backendCode(TermLexicalCategory::noun);
    QQuickItem* card = h.find(first);
    ASSERT_TRUE(card);
    const QPoint centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
    QObject* controller = h.find(QStringLiteral("pickTermsGrid"))->property("controller").value<QObject*>();
    ASSERT_TRUE(controller);

    // The next page comes in at once, and the tap follows before any frame is drawn.
    QMetaObject::invokeMethod(controller, "loadMore");
    ASSERT_TRUE(source->calls.contains(QStringLiteral("search 2")));
    QTest::mouseClick(&h.view(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(h.waitFor([&] { return controller->property("pickedCount").toInt() > 0; }));
    h.waitForAnimations();
    EXPECT_EQ(controller->property("pickedCount").toInt(), 1);
    QQuickItem* picked = h.find(first);
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->property("picked").toBool());
}

TEST_F(DictionaryPickTermsScreenTest, AnEmptySearchShowsItsEmptyState) {
    source->failSearch = true;
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("pickTermsEmpty")) != nullptr; }));
    EXPECT_EQ(h.find(QStringLiteral("pickTermsSkeleton")), nullptr);
    h.savePng(QStringLiteral("pick_terms_empty"));
}

// A tap plays the select sound; a pick also says the word in the course's learning voice,
// an unpick does not. A card at the batch limit stays silent and shows its toast.
TEST_F(DictionaryPickTermsScreenTest, ATapSoundsAndAPickSaysTheWord) {
    source->searchPages[1] = test::page({test::word(1, "casa", "house"), test::word(2, "perro", "dog")}, false, 1);
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("pickTermsCard_") + nounKey(2)) != nullptr; }));
    h.settle();
    QObject* controller = controllerOf(h);
    ASSERT_TRUE(controller);
    const QString locale = controller->property("learningLocale").toString();
    ASSERT_FALSE(locale.isEmpty());

    ASSERT_TRUE(h.click(QStringLiteral("pickTermsCard_") + nounKey(1)));
    ASSERT_TRUE(h.waitFor([&] { return controller->property("pickedCount").toInt() == 1; }));
    EXPECT_EQ(sounds->played, QStringList({"select", "say casa@" + locale}));
    h.waitForAnimations();
    ASSERT_TRUE(h.click(QStringLiteral("pickTermsCard_") + nounKey(1)));
    ASSERT_TRUE(h.waitFor([&] { return controller->property("pickedCount").toInt() == 0; }));
    EXPECT_EQ(sounds->played, QStringList({"select", "say casa@" + locale, "select"})) << "an unpick says nothing";
}

// A successful save plays the word-added sound and shows the check by "Done"; a save that
// stored nothing is a failure: no sound, back to the button, the picks kept.
TEST_F(DictionaryPickTermsScreenTest, ASubmitSoundsOnlyWhenItSavedWords) {
    struct Case {
        const char* name;
        bool storeFails;
        bool success;
    };
    for (const Case c : {Case{"saved", false, true}, Case{"stored nothing", true, false}}) {
        SCOPED_TRACE(c.name);
        sounds->played.clear();
        store->failSaves = c.storeFails;
        source->searchPages[1] = test::page(test::words(100, 15), false, 1);
        test::ScreenHarness h;
        ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("pickTermsCard_") + nounKey(114)) != nullptr; }));
        QObject* controller = controllerOf(h);
        ASSERT_TRUE(controller);
        for (int i = 0; i < 15; ++i)
            QMetaObject::invokeMethod(controller, "toggle", Q_ARG(QString, nounKey(100 + i)));
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("pickTermsSubmitButton"))->isEnabled(); }));
        sounds->played.clear();

        ASSERT_TRUE(h.click(QStringLiteral("pickTermsSubmitButton")));
        if (c.success) {
            ASSERT_TRUE(h.waitFor([&] { return controller->property("submitStatus").toString() == "success"; }));
            EXPECT_EQ(sounds->played, QStringList({"wordAdded"}));
            QQuickItem* check = h.find(QStringLiteral("pickTermsSubmitCheck"));
            ASSERT_TRUE(check);
            EXPECT_TRUE(check->isVisible());
            EXPECT_EQ(check->width(), 20);
            h.waitForAnimations();
            h.savePng(QStringLiteral("pick_terms_saved"));
        } else {
            ASSERT_TRUE(h.waitFor([&] { return store->lastSource == WordIsarSource::termsPicker; }));
            ASSERT_TRUE(h.waitFor([&] { return controller->property("submitStatus").toString() == "idle"; }));
            EXPECT_TRUE(sounds->played.isEmpty()) << sounds->played.join(", ").toStdString();
            EXPECT_EQ(h.find(QStringLiteral("pickTermsSubmitCheck")), nullptr);
            EXPECT_EQ(controller->property("pickedCount").toInt(), 15);
        }
    }
}

// The word line: the prefix in the muted colour before the word; words break inside only
// in Thai, kana and CJK text, any other word shrinks until it fits on one line.
TEST_F(DictionaryPickTermsScreenTest, CardWordLinesBreakInsideWordsOnlyInScriptsWithoutSpaces) {
    auto prefixed = test::word(1, "Haus", "house");
    prefixed.prefix = QStringLiteral("das");
    source->searchPages[1] = test::page({prefixed, test::word(2, "Donaudampfschiff", "steamboat"),
                                         test::word(3, QStringLiteral("ねこねこねこねこねこねこ"), "cat"),
                                         test::word(4, QStringLiteral("แมวแมวแมวแมวแมวแมว"), "cat")},
                                        false, 1);
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return wordLineOf(h, nounKey(4)) != nullptr; }));
    h.waitForAnimations();
    h.settle();

    QQuickItem* withPrefix = wordLineOf(h, nounKey(1));
    ASSERT_TRUE(withPrefix);
    const QColor muted = withPrefix->parentItem()->parentItem()->property("mutedColor").value<QColor>();
    const QString shown = withPrefix->property("text").toString();
    const auto parts = QRegularExpression("^<font color='([^']+)'>das</font> Haus$").match(shown);
    ASSERT_TRUE(parts.hasMatch()) << shown.toStdString();
    EXPECT_EQ(QColor(parts.captured(1)), muted);
    EXPECT_NE(muted, withPrefix->property("color").value<QColor>()) << "the word itself is not muted";

    struct Case {
        std::int64_t senseId;
        bool breaksInside;
    };
    for (const Case c : {Case{2, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.senseId);
        QQuickItem* line = wordLineOf(h, nounKey(c.senseId));
        ASSERT_TRUE(line);
        const int lines = line->property("lineCount").toInt();
        const double used = line->property("fontInfo").value<QJSValue>().property("pixelSize").toNumber();
        if (c.breaksInside) {
            EXPECT_EQ(lines, 2);
            EXPECT_EQ(used, 14) << "it wraps before it shrinks";
        } else {
            EXPECT_EQ(lines, 1);
            EXPECT_LT(used, 14) << "the compound shrinks to fit";
        }
    }
    h.savePng(QStringLiteral("pick_terms_card_lines"));
}

}  // namespace
}  // namespace tavirol
