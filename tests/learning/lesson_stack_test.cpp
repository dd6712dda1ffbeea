// Lesson stack building: which terms a lesson takes, their order, the card plan and the
// merge of exercise cards into the swipe cards.
#include "shared/managers/learning_manager_helper.h"

#include "base/time/clock.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

namespace tavirol {
namespace {

using Type = RepetitionWordCardType;
using Helper = LearningManagerHelper;

// A history whose score is `score` (remember answers, plus one match-pairs half point).
QString historyWithScore(double score) {
    // Each '1' stands for two points, and a remainder of 0.5 or more adds a single '3', whatever
    // its size. So 6 gives "111", while 5.5 gives two ones and a '3', a history that falls short
    // of the 6-point threshold.
    QString h(static_cast<int>(score / 2), u'1');
    if (score - 2 * static_cast<int>(score / 2) >= 0.5) h += u'3';
    return h;
}

// Shared setup for the lesson tests: a clock that stands still, a seeded shuffle and builders for
// terms with a chosen score. The tests compare terms through WordRef pointers, so they check that
// the very same objects come back, not equal copies.
class LessonStackTest : public ::testing::Test {
protected:
    // Due dates and priorities are measured against the current time, so the clock must be
    // replaced before a test builds its first term. The fixed seed makes the shuffles inside the
    // helper repeat from run to run.
    void SetUp() override {
        clock_ = std::make_shared<ManualClock>(Instant::fromMicros(1'750'000'000LL * Instant::kMicrosPerSecond));
        clockPod.overrideWith(clock_);
        Helper::seedRandom(7);
    }

    Instant now() const { return clock_->now(); }

    // Builds a term that was answered a day ago and fell due a minute ago, so spaced repetition
    // picks it unless the test moves the date. Pass a score to make it suit the stronger card
    // types.
    WordRef term(double score = 0, QString text = {}, QString translation = {}) {
        auto w = std::make_shared<WordIsar>();
        // Ids must differ, because terms with the same id count as one stored term when the
        // scheduled words are collected.
        w->id = nextId_++;
        // The test is for null, not for empty: an omitted argument gets a generated text, while an
        // explicit empty or blank string is kept. Tests of terms with a missing side depend on
        // this difference.
        w->text = text.isNull() ? QStringLiteral("term%1").arg(w->id) : text;
        w->translation = translation.isNull() ? QStringLiteral("translation%1").arg(w->id) : translation;
        w->repetitions = historyWithScore(score);
        w->lastRepetitionDate = now().addDays(-1);
        w->nextRepetitionDate = now().addSeconds(-60);
        return w;
    }
    std::vector<WordRef> terms(int n, double score = 0) {
        std::vector<WordRef> out;
        for (int i = 0; i < n; ++i) out.push_back(term(score));
        return out;
    }

    // Builds preferences with just the listed card types switched on. The order of the list has no
    // effect, since each entry merely sets its own flag.
    static FlashcardLearningPreferences only(std::initializer_list<Type> types) {
        FlashcardLearningPreferences p;
        // The flags are cleared first because default preferences come with card types already
        // enabled, and those would otherwise slip into the plan.
        p.cardTypeLearningText = p.cardTypeTranslationText = p.cardTypeSoundOnly = p.cardTypeTypingMode = false;
        p.cardTypeMatchPairs = p.cardTypeOneOfFourTranslation = p.cardTypeOneOfFourTerm = false;
        for (Type t : types) {
            switch (t) {
                case Type::originFirst: p.cardTypeLearningText = true; break;
                case Type::translationFirst: p.cardTypeTranslationText = true; break;
                case Type::soundOnly: p.cardTypeSoundOnly = true; break;
                case Type::typingMode: p.cardTypeTypingMode = true; break;
                case Type::matchPairs: p.cardTypeMatchPairs = true; break;
                case Type::oneOfFourTranslation: p.cardTypeOneOfFourTranslation = true; break;
                case Type::oneOfFourTerm: p.cardTypeOneOfFourTerm = true; break;
            }
        }
        return p;
    }

    static std::vector<Type> typesOf(const std::vector<CardRef>& cards) {
        std::vector<Type> out;
        for (const auto& c : cards) out.push_back(c->type());
        return out;
    }

    // Kept as ManualClock so that the fixture can read the same clock object it installed.
    std::shared_ptr<ManualClock> clock_;
    // Starts at 1 again for each test, since googletest builds a new fixture object per test.
    std::int64_t nextId_ = 1;
};

TEST_F(LessonStackTest, SessionLimits) {
    // Zero is the special input: clampLimit keeps it as "no limit", while clampLimitedLimit turns
    // it into the default of 25. Other values are forced into 15 to 100 by both, so 1 becomes 15,
    // 101 becomes 100, and a negative number becomes 15 rather than "no limit".
    const struct { std::int64_t in, clamped, limited; } cases[] = {
        {0, 0, 25}, {1, 15, 15}, {14, 15, 15}, {15, 15, 15}, {40, 40, 40}, {100, 100, 100}, {101, 100, 100}, {-3, 15, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(LearningSessionLimits::clampLimit(c.in), c.clamped) << c.in;
        EXPECT_EQ(LearningSessionLimits::clampLimitedLimit(c.in), c.limited) << c.in;
    }
    EXPECT_TRUE(LearningSessionLimits::isNoLimit(0));
    FlashcardLearningPreferences p;
    // The unlimited flag wins over a stored number: with 40 saved the limit is still 0. Once the
    // flag is off, a stored 0 can no longer mean "no limit" and becomes 25.
    p.isUnlimitedSession = true;
    p.sessionWordsLimit = 40;
    EXPECT_EQ(LearningSessionLimits::limitFor(p), 0);
    p.isUnlimitedSession = false;
    EXPECT_EQ(LearningSessionLimits::limitFor(p), 40);
    p.sessionWordsLimit = 0;
    EXPECT_EQ(LearningSessionLimits::limitFor(p), 25);
}

TEST_F(LessonStackTest, WordPriority) {
    auto overdueNew = term(0);
    overdueNew->repetitions.clear();
    // The expected values here and for the strong term fit half a point per whole hour: 100 + 10 ×
    // 0.5 = 105 for the new term, and 0 - 4 × 0.5 = -2 for the strong one that is not due yet. The
    // extra 59 and 30 seconds must not count.
    overdueNew->nextRepetitionDate = now().addSeconds(-10 * 3600 - 59);
    EXPECT_DOUBLE_EQ(Helper::calculateWordPriority(*overdueNew, now()), 105.0);

    auto strong = term(30);
    strong->nextRepetitionDate = now().addSeconds(4 * 3600 + 30);
    EXPECT_DOUBLE_EQ(Helper::calculateWordPriority(*strong, now()), -2.0);

    auto withMemory = term(4);
    // With a stored stability the priority comes from the chance of forgetting instead of score
    // and overdue hours. Three days after the last answer at a stability of 3 days, recall is 0.9
    // by the FSRS definition, so the priority is 300 × 0.1 = 30.
    withMemory->memoryStability = 3.0;
    withMemory->lastRepetitionDate = now().addDays(-3);
    EXPECT_NEAR(Helper::calculateWordPriority(*withMemory, now()), 300 * (1 - 0.9), 1e-9);
}

TEST_F(LessonStackTest, FillingModeAndLimit) {
    auto dueSoon = term(2);
    // One second in the future is enough to be left out of spaced repetition, while the mode for
    // all terms still takes it.
    dueSoon->nextRepetitionDate = now().addSeconds(1);
    auto learned = term(2);
    // The '9' is the learned mark. It removes the term in both modes, even though its due date has
    // passed.
    learned->repetitions += u'9';
    // Spaces and a non-breaking space entity both count as nothing to show, so the translation has
    // to be judged after its entities are resolved. One visible side would be enough, as
    // translationOnly shows.
    auto blank = term(0, QStringLiteral("  "), QStringLiteral("&nbsp;"));
    auto due = term(2);
    auto translationOnly = term(2, QStringLiteral(""), QStringLiteral("hola"));
    const std::vector<WordRef> deck{dueSoon, learned, blank, due, translationOnly};

    using Mode = FlashcardLearningDeckFillingMode;
    // The filter looks at the learned mark and the due date but not at content, so the blank term
    // is still in its result. prepareWordsByMode is the step that drops it.
    EXPECT_EQ(Helper::filterWordsForLearningMode(deck, Mode::spacedRepetition),
              (std::vector<WordRef>{blank, due, translationOnly}));
    EXPECT_EQ(Helper::filterWordsForLearningMode(deck, Mode::all),
              (std::vector<WordRef>{dueSoon, blank, due, translationOnly}));
    // A limit of 0 means no limit here, so the terms stay in deck order without any sorting by
    // priority.
    EXPECT_EQ(Helper::prepareWordsByMode(deck, Mode::all, 0), (std::vector<WordRef>{dueSoon, due, translationOnly}));
    EXPECT_FALSE(Helper::hasDisplayableLearningContent(*blank));
    EXPECT_TRUE(Helper::hasDisplayableLearningContent(*translationOnly));

    // A limit above the number of terms keeps their order; below, priority order.
    std::vector<WordRef> many;
    for (int i = 0; i < 20; ++i) {
        auto w = term(10);
        // The first term is 2 hours overdue and the twentieth 40 hours. With equal scores the most
        // overdue comes first, so a limit of 15 must return many[19] down to many[5], the reverse
        // of the deck order.
        w->nextRepetitionDate = now().addSeconds(-3600LL * (i + 1) * 2);  // later terms more overdue
        many.push_back(w);
    }
    EXPECT_EQ(Helper::prepareWordsByMode(many, Mode::all, 25), many);
    const auto top = Helper::prepareWordsByMode(many, Mode::all, 15);
    ASSERT_EQ(top.size(), 15u);
    for (std::size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i], many[19 - i]);
}

TEST_F(LessonStackTest, OnePassSelectionMatchesTheSteps) {
    // prepareWordsByMode works in one pass; it must pick what the separate steps pick.
    std::mt19937 rng(3);
    std::vector<WordRef> deck;
    // The moduli overlap on purpose of coverage: terms can be blank, learned, without history or
    // with a memory state in varying combinations. The generator has a fixed seed, so a failure
    // can be reproduced.
    for (int i = 0; i < 400; ++i) {
        // Every 17th term has a blank text but a translation that resolves to a visible "&", so it
        // stays displayable. The even ones among them then get a blank translation too and must
        // disappear from the selection.
        auto w = term(0, i % 17 == 0 ? QStringLiteral(" ") : QString(), i % 17 == 0 ? QStringLiteral("&amp;") : QString());
        if (i % 17 == 0 && i % 2 == 0) w->translation = QStringLiteral("&nbsp;");
        w->repetitions = historyWithScore(static_cast<double>(rng() % 30));
        if (i % 11 == 0) w->repetitions += u'9';
        if (i % 13 == 0) w->repetitions.clear();
        // Must come after the history has been cleared, so that a memory state is given just to
        // terms that have answers. The stability ranges from 0.5 to 40.4 days.
        if (i % 3 == 0 && !w->repetitions.isEmpty()) w->memoryStability = 0.5 + (rng() % 400) / 10.0;
        // The cast comes before the subtraction because the generator returns an unsigned number,
        // which would wrap around below zero. The dates run from about 33 hours overdue to 22
        // hours ahead.
        w->nextRepetitionDate = now().addSeconds(static_cast<std::int64_t>(rng() % 200'000) - 120'000);
        w->lastRepetitionDate = w->nextRepetitionDate.addDays(-2);
        deck.push_back(w);
    }
    using Mode = FlashcardLearningDeckFillingMode;
    for (Mode mode : {Mode::spacedRepetition, Mode::all}) {
        // Rebuilds the selection from its separate steps: filter by mode, drop terms with nothing
        // to show, then pick by priority. This is the reference that the single pass is held
        // against.
        std::vector<WordRef> steps = Helper::filterWordsForLearningMode(deck, mode);
        std::erase_if(steps, [](const WordRef& w) { return !Helper::hasDisplayableLearningContent(*w); });
        EXPECT_EQ(Helper::prepareWordsByMode(deck, mode, 0), steps);
        const auto picked = Helper::prepareWordsByMode(deck, mode, 40);
        const auto expected = Helper::selectPriorityWords(steps, 40);
        ASSERT_EQ(picked.size(), expected.size());
        for (std::size_t i = 0; i < picked.size(); ++i) {
            // Compares priorities rather than objects, so terms of equal priority may trade places
            // here. The next test is stricter and demands the same objects.
            EXPECT_DOUBLE_EQ(Helper::calculateWordPriority(*picked[i], now()),
                             Helper::calculateWordPriority(*expected[i], now()));
        }
    }
}

TEST_F(LessonStackTest, LimitedSelectionIsTheFullPartialSelection) {
    // The limited pass keeps only the limit's number of terms and passes over terms that
    // cannot reach them; it must still pick the same terms, in the same order, as a partial
    // selection over all the kept terms, also among equal priorities. Half the deck has
    // coarse due dates and scores (many equal priorities), the other half spread ones; FSRS
    // terms (priority just under 300) compete with the others for the top places.
    std::mt19937 rng(11);
    std::vector<WordRef> deck;
    for (int i = 0; i < 600; ++i) {
        auto w = term(0, i % 23 == 0 ? QStringLiteral(" ") : QString());
        if (i % 23 == 0 && i % 2 == 0) w->translation = QStringLiteral("&nbsp;");
        const bool coarse = i % 2 == 0;
        // Coarse terms take one of eight scores, 0 to 28 in steps of 4, so many share a priority.
        // The others go from 0 to 30 in half points.
        w->repetitions = historyWithScore(coarse ? static_cast<double>(rng() % 8) * 4.0 : (rng() % 61) / 2.0);
        if (i % 19 == 0) w->repetitions += u'9';
        if (i % 13 == 0) w->repetitions.clear();
        const std::int64_t overdueHours = coarse ? 40 * static_cast<std::int64_t>(rng() % 16) : rng() % 800;
        // The extra 1800 seconds keep due dates half an hour away from a whole-hour boundary. Zero
        // hours gives a term due in 30 minutes, which spaced repetition leaves out, and 40 hours
        // gives one overdue by 39.5.
        w->nextRepetitionDate = now().addSeconds(-3600 * overdueHours + 1800);
        w->lastRepetitionDate = now().addDays(-1 - static_cast<std::int64_t>(rng() % 4));
        // A stability this tiny makes recall after one to four days almost zero, so the priority
        // sits just below 300. With three stabilities and four ages, many of these terms tie or
        // nearly tie at the top.
        if (i % 4 == 0 && !w->repetitions.isEmpty()) w->memoryStability = 1e-9 * static_cast<double>(1 + rng() % 3);
        deck.push_back(w);
    }
    using Mode = FlashcardLearningDeckFillingMode;
    for (Mode mode : {Mode::spacedRepetition, Mode::all}) {
        std::vector<WordRef> steps = Helper::filterWordsForLearningMode(deck, mode);
        std::erase_if(steps, [](const WordRef& w) { return !Helper::hasDisplayableLearningContent(*w); });
        // Makes sure the fixed limits up to 100 really cut the deck in both modes; with fewer
        // terms those cases would pass without selecting anything.
        ASSERT_GT(steps.size(), 300u);
        for (const std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{25},
                                        std::size_t{64}, std::size_t{100}, steps.size() - 1, steps.size(),
                                        std::size_t{5000}}) {
            const auto picked = Helper::prepareWordsByMode(deck, mode, static_cast<std::int64_t>(limit));
            // A limit equal to or above the number of kept terms leaves deck order untouched, so
            // the reference must not be sorted then. size() - 1 is the largest limit that still
            // drops a term and thus sorts.
            const auto expected = limit < steps.size() ? Helper::selectPriorityWords(steps, limit) : steps;
            EXPECT_EQ(picked, expected) << "limit " << limit;
        }
    }
}

TEST_F(LessonStackTest, RecommendedOrderPutsNewTermsFirst) {
    auto a = term(2);
    a->nextRepetitionDate = now().addDays(-1);
    auto b = term(0);
    b->repetitions.clear();
    b->nextRepetitionDate = now().addDays(-2);
    auto c = term(4);
    c->nextRepetitionDate = now().addDays(-3);
    auto d = term(0);
    d->repetitions.clear();
    d->nextRepetitionDate = now().addDays(-5);
    const std::vector<WordRef> in{a, b, c, d};
    // Terms without answers form the first group, and within each group the oldest due date leads:
    // d at -5 days before b at -2, then c at -3 before a at -1.
    EXPECT_EQ(Helper::orderWordsForSession(in, FlashcardLearningOrder::recommended), (std::vector<WordRef>{d, b, c, a}));
    auto shuffled = Helper::orderWordsForSession(in, FlashcardLearningOrder::random);
    // The sets show that shuffling neither loses a term nor brings in a foreign one. The order
    // itself is not checked.
    EXPECT_EQ(std::set<WordRef>(shuffled.begin(), shuffled.end()), std::set<WordRef>(in.begin(), in.end()));
}

TEST_F(LessonStackTest, Proportions) {
    // Each share is divided by the sum, here 1.15, so that the shares of the enabled types add up
    // to one: 0.5 / 1.15 = 0.4348.
    const auto four = Helper::recalculateProportions({0.5, 0.3, 0.2, 0.15});
    ASSERT_EQ(four.size(), 4u);
    EXPECT_NEAR(four[0], 0.4348, 5e-5);
    EXPECT_NEAR(four[1], 0.2609, 5e-5);
    EXPECT_NEAR(four[2], 0.1739, 5e-5);
    EXPECT_NEAR(four[3], 0.1304, 5e-5);
    // The first share is 0.5 / 0.65 = 0.7692. The second is pinned to exactly 0.23, not to the
    // quotient 0.2308.
    const auto two = Helper::recalculateProportions({0.5, 0.15});
    EXPECT_NEAR(two[0], 0.7692, 5e-5);
    EXPECT_DOUBLE_EQ(two[1], 0.23);
    EXPECT_TRUE(Helper::recalculateProportions({}).empty());
    // A sum of zero has to return the shares unchanged, since dividing by it would yield NaN.
    EXPECT_EQ(Helper::recalculateProportions({0.0, 0.0}), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(Helper::recalculateProportions({0.5}), std::vector<double>{1.0});
}

TEST_F(LessonStackTest, BasicCardsByShares) {
    const auto all = FlashcardLearningPreferences{};
    auto noSpecial = all;
    noSpecial.cardTypeMatchPairs = noSpecial.cardTypeOneOfFourTerm = noSpecial.cardTypeOneOfFourTranslation = false;

    // Ten strong terms: parts of 5, 3, 2 and 2, the typing part finds nothing left.
    const auto strong = terms(10, 12);
    // The shares of ten terms are 4.35, 2.61, 1.74 and 1.30, each rounded up. That asks for 12
    // cards, so the last part comes away empty once the ten terms are used up.
    auto plan = Helper::buildStackPlan(strong, noSpecial, false);
    EXPECT_EQ(typesOf(plan.cards),
              (std::vector<Type>{Type::originFirst, Type::originFirst, Type::originFirst, Type::originFirst,
                                 Type::originFirst, Type::translationFirst, Type::translationFirst,
                                 Type::translationFirst, Type::soundOnly, Type::soundOnly}));
    // Terms are handed out in lesson order across the parts, so the first five get the first type
    // and no term is used twice.
    for (std::size_t i = 0; i < plan.cards.size(); ++i) EXPECT_EQ(plan.cards[i]->word(), strong[i]);
    EXPECT_EQ(plan.scheduledWords, strong);
    EXPECT_EQ(plan.plannedWordsCount(), 10u);

    // New terms suit only origin-first.
    plan = Helper::buildStackPlan(terms(10, 0), noSpecial, false);
    EXPECT_EQ(typesOf(plan.cards), std::vector<Type>(10, Type::originFirst));

    // Origin-first alone; the typing switch is ignored for a script-based language.
    plan = Helper::buildStackPlan(terms(6, 20), only({Type::originFirst, Type::typingMode}), true);
    EXPECT_EQ(typesOf(plan.cards), std::vector<Type>(6, Type::originFirst));

    // A term without its text falls back to a type it can show.
    auto noText = term(0, QStringLiteral(""), QStringLiteral("hola"));
    EXPECT_EQ(Helper::fallbackCardTypeForWord(*noText, {Type::originFirst, Type::translationFirst}),
              Type::translationFirst);
    // Sound needs the term's own text just as origin-first does, so neither candidate can show
    // this term and the result is empty instead of a card with nothing on it.
    EXPECT_EQ(Helper::fallbackCardTypeForWord(*noText, {Type::originFirst, Type::soundOnly}), std::nullopt);
    EXPECT_EQ(Helper::fallbackCardTypeForWord(*noText, {}), std::nullopt);
    // When the sole enabled type cannot show the term, the term gets no card and the plan ends up
    // empty.
    plan = Helper::buildStackPlan({noText}, only({Type::originFirst}), false);
    EXPECT_TRUE(plan.isEmpty());
}

TEST_F(LessonStackTest, MatchPairsOnlyLesson) {
    // A score of 0 is enough here, although match-pairs asks for more in a mixed lesson. Otherwise
    // a lesson of new terms with this single type would have no cards.
    const auto twelve = terms(12, 0);
    const auto plan = Helper::buildStackPlan(twelve, only({Type::matchPairs}), false);
    ASSERT_EQ(plan.cards.size(), 3u);  // ceil(12 / 5)
    std::vector<WordRef> order;
    for (const auto& card : plan.cards) {
        ASSERT_EQ(card->type(), Type::matchPairs);
        const auto words = *card->words();
        ASSERT_EQ(words.size(), 5u);
        // Three cards of five make 15 places for 12 terms, so terms repeat between cards. Within
        // one card a repeat would make two identical pairs.
        EXPECT_EQ(std::set<WordRef>(words.begin(), words.end()).size(), 5u);
        order.insert(order.end(), words.begin(), words.end());
    }
    // The third card wraps around to the first shuffled terms.
    EXPECT_EQ(std::vector<WordRef>(order.begin() + 12, order.end()), std::vector<WordRef>(order.begin(), order.begin() + 3));
    EXPECT_EQ(std::set<WordRef>(order.begin(), order.end()), std::set<WordRef>(twelve.begin(), twelve.end()));
    // Counts distinct terms, not places on cards: 12, although the cards hold 15.
    EXPECT_EQ(plan.plannedWordsCount(), 12u);

    // Four terms cannot fill a card of five different ones, and the lesson stays empty rather than
    // showing a smaller card.
    EXPECT_TRUE(Helper::buildStackPlan(terms(4, 0), only({Type::matchPairs}), false).isEmpty());
}

TEST_F(LessonStackTest, OneOfFourOnlyLesson) {
    const auto six = terms(6, 8);
    const auto plan = Helper::buildStackPlan(six, only({Type::oneOfFourTranslation, Type::oneOfFourTerm}), false);
    ASSERT_EQ(plan.cards.size(), 6u);
    // One set per type, chosen by the parity of the card index because the two types alternate.
    // Six cards over six terms give three questions per type, so no question may come twice within
    // a type.
    std::set<WordRef> byType[2];
    for (std::size_t i = 0; i < plan.cards.size(); ++i) {
        const auto& card = plan.cards[i];
        EXPECT_EQ(card->type(), i % 2 == 0 ? Type::oneOfFourTranslation : Type::oneOfFourTerm);
        const auto words = *card->words();
        ASSERT_EQ(words.size(), 4u);
        // The first of the four words is the question itself; the other three are the wrong
        // options.
        EXPECT_EQ(card->word(), words.front());
        EXPECT_EQ(std::set<WordRef>(words.begin(), words.end()).size(), 4u);
        EXPECT_TRUE(byType[i % 2].insert(card->word()).second) << "question repeated before all were asked";
    }
}

TEST_F(LessonStackTest, ExerciseCardsNeedEnoughSuitableTerms) {
    auto prefs = only({Type::originFirst, Type::matchPairs, Type::oneOfFourTranslation});
    // Three terms of score 6 and one of score 4: four match-pairs candidates, three for one-of-four.
    std::vector<WordRef> lesson = terms(3, 6);
    lesson.push_back(term(4));
    for (auto& w : terms(12, 0)) lesson.push_back(w);
    auto plan = Helper::buildStackPlan(lesson, prefs, false);
    // Both exercises fall one short: match-pairs needs five candidates and has four, one-of-four
    // needs four and has three. The basic cards still cover the 16 terms.
    EXPECT_EQ(typesOf(plan.cards), std::vector<Type>(16, Type::originFirst));

    // One more term of score 6: five match-pairs candidates give one card (at least one), and
    // the 17 lesson terms give two one-of-four cards (17 / 8).
    lesson.push_back(term(6));
    plan = Helper::buildStackPlan(lesson, prefs, false);
    const auto types = typesOf(plan.cards);
    EXPECT_EQ(std::count(types.begin(), types.end(), Type::matchPairs), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), Type::oneOfFourTranslation), 2);
    // Exercise cards come on top of the basic ones and do not replace them, so the 17 terms keep
    // their 17 cards.
    EXPECT_EQ(std::count(types.begin(), types.end(), Type::originFirst), 17);
    for (const auto& c : plan.cards) {
        if (c->type() == Type::oneOfFourTranslation) {
            EXPECT_GE(WordIsarX::repetitionsScore(*c->word()), 6.0);
        }
    }
}

class FakeCard final : public RepetitionWordCard {
public:
    // Holds whatever the test passes in. A null word and missing words are valid, which lets the
    // merge tests work with cards that carry nothing but a type.
    explicit FakeCard(Type t, WordRef w = nullptr, std::optional<std::vector<WordRef>> ws = std::nullopt)
        : type_(t), word_(std::move(w)), words_(std::move(ws)) {}
    Type type() const override { return type_; }
    WordRef word() const override { return word_; }
    std::optional<std::vector<WordRef>> words() const override { return words_; }

private:
    Type type_;
    WordRef word_;
    std::optional<std::vector<WordRef>> words_;
};

std::vector<CardRef> fakeCards(int n, Type t) {
    std::vector<CardRef> out;
    for (int i = 0; i < n; ++i) out.push_back(std::make_shared<FakeCard>(t));
    return out;
}

// Writes the cards as one letter each, so that a wrong merge shows in the failure text: B for
// origin-first, M for match-pairs and O for the remaining types.
QString shape(const std::vector<CardRef>& cards) {
    QString out;
    for (const auto& c : cards) {
        out += c->type() == Type::originFirst ? u'B' : c->type() == Type::matchPairs ? u'M' : u'O';
    }
    return out;
}

TEST_F(LessonStackTest, MergeBeforeEveryEighthCard) {
    const auto basic = fakeCards(20, Type::originFirst);
    // Special cards go in before the input cards with index 8 and 16, that is, after each run of
    // eight.
    const auto first = Helper::mergeSpecialCards(basic, fakeCards(2, Type::matchPairs));
    EXPECT_EQ(shape(first), QStringLiteral("BBBBBBBBMBBBBBBBBMBBBB"));
    // The second merge counts positions in the already merged list of 22, match-pairs cards
    // included. Index 8 is the first M, so an O lands right before it; index 16 is a B. There is
    // no index 24, so the third O goes to the end.
    const auto second = Helper::mergeSpecialCards(first, fakeCards(3, Type::oneOfFourTerm));
    EXPECT_EQ(shape(second), QStringLiteral("BBBBBBBBOMBBBBBBBOBMBBBBO"));

    EXPECT_EQ(shape(Helper::mergeSpecialCards({}, fakeCards(2, Type::matchPairs))), QStringLiteral("MM"));
    EXPECT_EQ(shape(Helper::mergeSpecialCards(fakeCards(3, Type::originFirst), {})), QStringLiteral("BBB"));
    EXPECT_EQ(shape(Helper::mergeSpecialCards(fakeCards(8, Type::originFirst), fakeCards(1, Type::matchPairs))),
              QStringLiteral("BBBBBBBBM"));
}

TEST_F(LessonStackTest, ScheduledWordsPreferSavedTerms) {
    auto unsavedA = std::make_shared<WordIsar>();
    auto unsavedB = std::make_shared<WordIsar>();
    const std::vector<CardRef> unsavedOnly{std::make_shared<FakeCard>(Type::originFirst, unsavedA),
                                           std::make_shared<FakeCard>(Type::matchPairs, nullptr,
                                                                      std::vector<WordRef>{unsavedB, unsavedA})};
    // Terms without an id are told apart by object: unsavedA occurs on both cards but is listed
    // once, in the order of first appearance. The null word of the match-pairs card is skipped.
    EXPECT_EQ(Helper::extractScheduledWords(unsavedOnly), (std::vector<WordRef>{unsavedA, unsavedB}));

    auto saved = term(0);
    auto sameId = std::make_shared<WordIsar>(*saved);  // another object of the same stored term
    auto withSaved = unsavedOnly;
    withSaved.push_back(std::make_shared<FakeCard>(Type::oneOfFourTerm, saved,
                                                   std::vector<WordRef>{saved, unsavedB, sameId}));
    // As soon as one saved term is present the unsaved ones are dropped. The copy has the same id
    // and therefore does not count as a second term.
    EXPECT_EQ(Helper::extractScheduledWords(withSaved), std::vector<WordRef>{saved});
}

TEST_F(LessonStackTest, SmallRules) {
    auto w = term(0);
    // Exercise types need several terms, so asking for one through the single-term factory is an
    // error and throws.
    EXPECT_THROW(Helper::createBaseCard(w, Type::matchPairs), std::invalid_argument);
    EXPECT_EQ(Helper::createBaseCard(w, Type::typingMode)->type(), Type::typingMode);
    // One card per eight terms rounded down, but at least one when there are terms: 7 gives 1, 17
    // gives 2, and 0 gives none.
    EXPECT_EQ(Helper::calculateSpecialCardsCount(0), 0u);
    EXPECT_EQ(Helper::calculateSpecialCardsCount(7), 1u);
    EXPECT_EQ(Helper::calculateSpecialCardsCount(17), 2u);

    // The rows sit on and just below the thresholds: 2 for translation, 4 for sound and
    // match-pairs, 6 and 8 for the two one-of-four types, 10 for typing. Origin-first has no lower
    // bound to test.
    const struct { double score; Type type; bool suits; } suitability[] = {
        {0, Type::originFirst, true}, {1.5, Type::translationFirst, false}, {2, Type::translationFirst, true},
        {3.5, Type::soundOnly, false}, {4, Type::soundOnly, true}, {4, Type::matchPairs, true},
        {5.5, Type::oneOfFourTranslation, false}, {6, Type::oneOfFourTranslation, true},
        {7.5, Type::oneOfFourTerm, false}, {8, Type::oneOfFourTerm, true}, {9.5, Type::typingMode, false},
        {10, Type::typingMode, true}};
    for (const auto& c : suitability) {
        EXPECT_EQ(Helper::isWordSuitableForCardType(*term(c.score), c.type), c.suits)
            << c.score << " " << RepetitionWordCardTypes::toStored(c.type).toStdString();
    }
    // The score of 20 clears the thresholds, so the missing translation alone decides. Sound gets
    // by with the term's text, while match-pairs needs both sides.
    auto noTranslation = term(20, QStringLiteral("casa"), QStringLiteral(" "));
    EXPECT_TRUE(Helper::isWordSuitableForCardType(*noTranslation, Type::soundOnly));
    EXPECT_FALSE(Helper::isWordSuitableForCardType(*noTranslation, Type::matchPairs));
    EXPECT_FALSE(Helper::hasPlayableContentForCardType(*noTranslation, Type::translationFirst));
}

TEST_F(LessonStackTest, NextWordDueForReview) {
    auto a = term(2);
    auto b = term(2);
    auto c = term(2);
    a->nextRepetitionDate = now().addDays(3);
    b->nextRepetitionDate = now().addDays(1);
    c->nextRepetitionDate = now().addDays(1);
    auto learned = term(2);
    learned->repetitions += u'9';
    // Nine days overdue would make this the earliest date of the four, so the test fails if
    // learned terms are not skipped.
    learned->nextRepetitionDate = now().addDays(-9);
    EXPECT_EQ(Helper::findNextWordDueForReview({a, b, learned, c}), c);  // the later of two equal dates
    EXPECT_EQ(Helper::findNextWordDueForReview({learned}), nullptr);
    EXPECT_EQ(Helper::findNextWordDueForReview({}), nullptr);
}

}  // namespace
}  // namespace tavirol
