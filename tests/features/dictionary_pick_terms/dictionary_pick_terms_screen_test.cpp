// The pick-terms screen: the grid with its placeholders, a pick and the submit button's
// text, the empty state of the search mode.
#include "fake_dictionary_words_source.h"
#include "services/i18n/i18n_service.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

class DictionaryPickTermsScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The profile the screen follows builds the API clients, which read their addresses
        // from the environment; none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        source = std::make_shared<test::FakeDictionaryWordsSource>();
        store = std::make_shared<test::FakePickTermsStore>();
        dictionaryWordsSourcePod.overrideWith(source);
        pickTermsStorePod.overrideWith(store);
    }
    bool load(test::ScreenHarness& h) {
        return h.loadModuleFile(QStringLiteral("features/dictionary_pick_terms/DictionaryPickTermsScreen.qml"));
    }
    static QString t(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }
    std::shared_ptr<test::FakeDictionaryWordsSource> source;
    std::shared_ptr<test::FakePickTermsStore> store;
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

}  // namespace
}  // namespace tavirol
