// The placement test: drawing the words by level, the refills after each swipe, the end
// after five answers, and a failed draw.
#include "features/placement_test/placement_test_notifier.h"
#include "shared/managers/learning_manager_ports.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <stdexcept>

namespace tavirol::test {
namespace {

// Checks a placement test notifier against a fake dictionary and a random source that leaves the
// order alone, so the exact cards dealt can be predicted. The fixture installs both fakes behind
// their pods; a test then fills the fake's words, runs initialize and swipes cards taken from the
// back of the stack. Words get their level from their position in the list, not from any field of
// their own. Several tests look the notifier up again for the same pair and rely on getting the
// same instance with its state.
class FakeCollection final : public PlacementWordsCatalogue {
public:
    std::vector<PlacementDictionaryWord> words;
    std::vector<std::vector<LocaleCode>> ensured;
    bool fail = false;
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode> locales) override {
        // Recorded before the possible throw, so a failed call is counted as well.
        ensured.push_back(std::move(locales));
        if (fail) throw std::runtime_error("dictionary unavailable");
        co_return;
    }
    std::vector<PlacementDictionaryWord> loadedWords() const override { return words; }
};

// Keeps every item in place (the draw is always the last position).
class KeepingOrder final : public RandomSource {
public:
    std::size_t below(std::size_t bound) override { return bound - 1; }
};

class PlacementTestNotifierTest : public TempDirTest {
protected:
    // The fixture keeps its own pointer to the fake, so a test can add words or switch on the
    // failure after the pod has been overridden. Overrides go in before the first notifier() call,
    // so that no test draws from the real catalogue.
    void SetUp() override {
        TempDirTest::SetUp();
        collection = std::make_shared<FakeCollection>();
        placementWordsCataloguePod.overrideWith(collection);
        randomSourcePod.overrideWith(std::make_shared<KeepingOrder>());
    }
    // Words w0 … w(n-1): German text "de-wi", English "en-wi", a German example.
    void loadWords(int n) {
        for (int i = 0; i < n; ++i) {
            const QString id = QString::number(i);
            collection->words.push_back({"w" + id, {{"de", "de-w" + id}, {"en", "en-w" + id}}, {{"de", "Satz " + id}}});
        }
    }
    std::shared_ptr<PlacementTestNotifier> notifier() { return placementTestPod(pair); }
    // Texts from the bottom card to the top one. A card of another type, or one without an
    // onboarding term, shows up as "?" instead of crashing the test.
    QStringList stack() {
        QStringList out;
        for (const CardRef& c : notifier()->state().currentStackCards) {
            const auto* card = dynamic_cast<const OriginFirstCard*>(c.get());
            out << (card && card->onboardingTerm() ? card->onboardingTerm()->text : "?");
        }
        return out;
    }
    LanguagePair pair = LanguagePair::fromCanonicalString("de-DE_en-US");
    std::shared_ptr<FakeCollection> collection;
};

TEST_F(PlacementTestNotifierTest, TheWordsAreDealtInLevelsOfTenAndTheTestStartsWithThreeA1Cards) {
    loadWords(12);
    runTask(notifier()->initialize());
    const auto& state = notifier()->state();
    EXPECT_TRUE(state.isInitialized);
    EXPECT_FALSE(state.isFetchingTermsFailed);
    ASSERT_EQ(collection->ensured.size(), 1u);
    EXPECT_EQ(collection->ensured[0], (std::vector<LocaleCode>{pair.originLanguage, pair.translationLanguage}));
    EXPECT_EQ(stack(), (QStringList{"de-w0", "de-w1", "de-w2"}));
    // Twelve words make ten for a1 and two for a2. The three starting cards come out of a1, which
    // leaves 10 - 3 = 7, and a2 is untouched.
    const auto& left = notifier()->remainingByLevel();
    EXPECT_EQ(left.at(TermProficiency::a1).size(), 7u);
    EXPECT_EQ(left.at(TermProficiency::a2).size(), 2u);
    // Passes both when b1 has no entry and when its entry is an empty list, so the test does not
    // fix which of the two the notifier keeps.
    EXPECT_FALSE(left.contains(TermProficiency::b1) && !left.at(TermProficiency::b1).empty());
    const auto* first = dynamic_cast<const OriginFirstCard*>(state.currentStackCards.front().get());
    ASSERT_TRUE(first && first->onboardingTerm());
    EXPECT_EQ(*first->onboardingTerm(), (OnboardingTerm{TermProficiency::a1, "de-w0", "en-w0", "Satz 0"}));
    EXPECT_EQ(first->word()->id, kUnsavedRecordId);  // a temporary term
}

// With no origin text to look up, the card falls back to the word's own text, while a missing
// translation or example becomes an empty string rather than dropping the word.
TEST_F(PlacementTestNotifierTest, AWordWithoutTranslationsKeepsItsOwnTextAndAnEmptyTranslation) {
    collection->words.push_back({"haus", {}, {}});
    runTask(notifier()->initialize());
    const auto* card = dynamic_cast<const OriginFirstCard*>(notifier()->state().currentStackCards.front().get());
    ASSERT_TRUE(card);
    EXPECT_EQ(*card->onboardingTerm(), (OnboardingTerm{TermProficiency::a1, "haus", "", ""}));
}

TEST_F(PlacementTestNotifierTest, FiveAnswersCompleteTheTest) {
    struct Case {
        const char* name;
        // The kind of the last answer decides the end: a fifth known answer still asks for a
        // refill, so the stack keeps its two cards and the warning appears, while a fifth unknown
        // one empties the stack without a warning.
        std::vector<bool> known;               // one per swipe
        std::vector<int> stackSizes;           // after each swipe
        bool warnsForEmptyA1;
    };
    // The size holds at 3 although each refill draws two, because only the bottom card is carried
    // over: 1 + 2 = 3. The fourth refill finds a single a1 word left, hence 1 + 1 = 2. Fifty words
    // leave plenty at the other levels, so the cases also show that an empty a1 is not topped up
    // from a2.
    const Case cases[] = {
        // 3 at the start, then 2, 2, 2, 1; the refill after the fifth finds none.
        {"known five times", {true, true, true, true, true}, {3, 3, 3, 2, 2}, true},
        {"unknown five times", {false, false, false, false, false}, {3, 3, 3, 2, 0}, false},
        {"mixed", {true, false, true, false, false}, {3, 3, 3, 2, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the notifier cached by the previous case; otherwise its five answers would still
        // be counted and progress would not start from zero.
        placementTestPod.byText.invalidateAll();
        // loadWords appends, so without the clear the second case would hold 100 words with every
        // id twice.
        collection->words.clear();
        loadWords(50);
        auto test = notifier();
        runTask(test->initialize());
        // The log runs on across the cases of this loop, so only the difference from this starting
        // count belongs to the current case.
        const auto warnings = logText().count("No terms available for level a1, requested 2");
        const CardRef bottom = test->state().currentStackCards.front();
        for (std::size_t i = 0; i < c.known.size(); ++i) {
            // A copy, not a reference: the swipe rewrites the stack this card is taken from.
            const CardRef top = test->state().currentStackCards.back();
            if (c.known[i]) test->swipeAsKnownTerm(top);
            else test->swipeAsUnknownTerm(top);
            EXPECT_EQ(test->state().currentProgress(), static_cast<int>(i + 1));
            EXPECT_EQ(static_cast<int>(test->state().currentStackCards.size()), c.stackSizes[i]) << i;
            if (!test->state().currentStackCards.empty()) {
                EXPECT_EQ(test->state().currentStackCards.front(), bottom);  // the bottom card stays
            }
            EXPECT_EQ(test->state().isPlacementCompleted(), i + 1 == 5);
        }
        // Known answers do not raise the level within the five cards, so each known term is still
        // a1.
        for (const auto& t : test->state().knownTerms) EXPECT_EQ(t.proficiency, TermProficiency::a1);
        EXPECT_EQ(logText().count("No terms available for level a1, requested 2") - warnings, c.warnsForEmptyA1 ? 1 : 0);
    }
}

// Goes through property and method names as QML does, so renaming one breaks this test even where
// the C++ callers still compile.
TEST_F(PlacementTestNotifierTest, TheScreenReadsTheTopCardAndAnswersItThroughQml) {
    loadWords(50);
    auto test = notifier();
    QObject& object = *test;
    EXPECT_EQ(object.property("initialized"), false);
    EXPECT_EQ(object.property("completedAnswers"), 5);
    ASSERT_TRUE(QMetaObject::invokeMethod(&object, "start"));
    // start only launches the draw and returns, so the test has to wait for the flag before
    // reading any card.
    waitUntil([&] { return object.property("initialized").toBool(); });
    EXPECT_EQ(object.property("cardCount"), 3);
    EXPECT_EQ(object.property("topText"), "de-w2");
    EXPECT_EQ(object.property("topTranslation"), "en-w2");
    EXPECT_EQ(object.property("topExample"), "Satz 2");

    int changes = 0;
    // Connected after the start, so changes counts the signals of the swipes alone. More than five
    // are expected from five swipes, as one swipe may signal more than once.
    QObject::connect(test.get(), &PlacementTestNotifier::stateChanged, [&] { ++changes; });
    for (const char* answer : {"swipeTopAsKnown", "swipeTopAsUnknown", "swipeTopAsUnknown", "swipeTopAsKnown"}) {
        const QString before = object.property("topText").toString();
        ASSERT_TRUE(QMetaObject::invokeMethod(&object, answer));
        // The loaded texts all differ, so a changed text proves that another card is on top.
        EXPECT_NE(object.property("topText").toString(), before) << answer;
    }
    EXPECT_EQ(test->state().knownTerms.size(), 2u);
    EXPECT_EQ(test->state().unknownTerms.size(), 2u);
    EXPECT_EQ(object.property("progress"), 4);
    EXPECT_EQ(object.property("completed"), false);
    ASSERT_TRUE(QMetaObject::invokeMethod(&object, "swipeTopAsUnknown"));
    EXPECT_EQ(object.property("completed"), true);
    EXPECT_EQ(object.property("cardCount"), 0);
    EXPECT_EQ(object.property("topText"), QString());
    EXPECT_GT(changes, 5);
    // Nothing left to answer: a further swipe changes nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(&object, "swipeTopAsKnown"));
    EXPECT_EQ(object.property("progress"), 5);
}

// runTask returning normally is part of the check: initialize catches the dictionary's exception
// and turns it into a flag and a log line.
TEST_F(PlacementTestNotifierTest, AFailedDrawIsLoggedAndFlagged) {
    collection->fail = true;
    runTask(notifier()->initialize());
    EXPECT_TRUE(notifier()->state().isFetchingTermsFailed);
    EXPECT_FALSE(notifier()->state().isInitialized);
    EXPECT_TRUE(logText().contains("Error initializing placement test"));
}

TEST_F(PlacementTestNotifierTest, NoWordsGiveAnEmptyInitialisedTestAndADisposedOneDoesNothing) {
    runTask(notifier()->initialize());
    EXPECT_TRUE(notifier()->state().isInitialized);
    EXPECT_TRUE(notifier()->state().currentStackCards.empty());
    EXPECT_TRUE(logText().contains("No terms available for level a1, requested 3"));

    loadWords(10);
    notifier()->dispose();
    runTask(notifier()->initialize());
    EXPECT_TRUE(notifier()->state().currentStackCards.empty());
    // The first run made the one recorded call. A count still at 1 shows that the disposed
    // notifier returns before asking for words, even though ten are now loaded.
    EXPECT_TRUE(collection->ensured.size() == 1u);
}

}  // namespace
}  // namespace tavirol::test
