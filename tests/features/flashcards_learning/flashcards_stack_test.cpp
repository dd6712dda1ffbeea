// The drag maths of the lesson stack, the practice card's bounce curve, and the list of
// visible cards with their keys and depths.
#include "features/flashcards_learning/flashcards_stack.h"
#include "support/fake_lesson_engine.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using Dir = FlashcardsStackDragDirection;
// Drags below are fractions of this width, so 0.2 * W is exactly the threshold of 80 and 0.19 * W,
// or 76, falls just short of it.
constexpr double W = 400;  // threshold 80

TEST(FlashcardsStackMathTest, DragStateTable) {
    struct Case { double d; Dir dir; std::optional<QRgb> edge; double alpha; };
    // The expected alphas fit the distance divided by the threshold, capped at 0.7: 20 / 80 gives
    // 0.25, 40 / 80 gives 0.5, and 76 / 80 would be 0.95 but stays at 0.7. The tint therefore
    // grows before any direction is chosen, while the edge colour appears only from 80 on, the
    // threshold itself included.
    const Case cases[] = {
        {0, Dir::none, std::nullopt, 0},
        {0.19 * W, Dir::none, std::nullopt, 0.7},
        {-0.19 * W, Dir::none, std::nullopt, 0.7},
        {0.2 * W, Dir::right, 0xFF66DE5D, 0.7},
        {-0.2 * W, Dir::left, 0xFFFE7254, 0.7},
        {0.05 * W, Dir::none, std::nullopt, 0.25},
        {-0.1 * W, Dir::none, std::nullopt, 0.5},
        {2 * W, Dir::right, 0xFF66DE5D, 0.7},
    };
    for (const auto& c : cases) {
        const DragState s = FlashcardsStackMath::calculateDragState(c.d, W);
        EXPECT_EQ(s.direction, c.dir) << c.d;
        EXPECT_EQ(FlashcardsStackMath::calculateDragDirection(c.d, W), c.dir) << c.d;
        EXPECT_EQ(s.edge.has_value(), c.edge.has_value()) << c.d;
        if (c.edge) EXPECT_EQ(s.edge->rgba(), *c.edge) << c.d;
        // Alpha is held in integer steps in a colour, so it is compared with a tolerance, not
        // exactly.
        EXPECT_NEAR(s.tint.alphaF(), c.alpha, 0.01) << c.d;
        // rgb() leaves alpha out, so this checks the hue alone. The hue follows the sign of the
        // drag even below the threshold; at zero neither hue is required.
        if (c.d > 0) EXPECT_EQ(s.tint.rgb(), QColor::fromRgba(0xFFC1F8BD).rgb());
        if (c.d < 0) EXPECT_EQ(s.tint.rgb(), QColor::fromRgba(0xFFFFDAD2).rgb());
    }
}

TEST(FlashcardsStackMathTest, BounceOutPiecesDoNotJoin) {
    using FlashcardsStackMath::customBounceOut;
    EXPECT_EQ(customBounceOut(0), 0.0);
    EXPECT_EQ(customBounceOut(1), 1.0);
    // The probe sits 1e-9 before the break, so it still falls in the first piece. The tolerance of
    // 1e-6 is far narrower than the jump of 0.15 between the pieces, so a joined curve would fail
    // here.
    EXPECT_NEAR(customBounceOut(4.0 / 11 - 1e-9), 1.2, 1e-6);  // the first piece overshoots to 1.2
    EXPECT_NEAR(customBounceOut(4.0 / 11), 1.05, 1e-6);        // the second starts at 1.05
    // From here the distance to 1 is a quarter of the one before at each probe: 0.25, 0.0625,
    // 0.015625.
    EXPECT_NEAR(customBounceOut(6.0 / 11), 0.75, 1e-9);
    EXPECT_NEAR(customBounceOut(9.0 / 11), 0.9375, 1e-9);
    EXPECT_NEAR(customBounceOut(10.5 / 11), 0.984375, 1e-9);
}

TEST(FlashcardsStackStateTest, DistanceCountsFromTheFirstMovementAndOnlyHorizontally) {
    FlashcardsStackState s;
    s.setProperty("screenWidth", W);
    struct Case { std::vector<double> moves; QString answered; };
    // The first report is the origin and the last one decides: 100 then 180 is a deviation of 80
    // and answers right, while 100, 220, 140 ends at 40 and answers nothing.
    const Case cases[] = {
        {{100, 100 + 0.19 * W}, "none"},
        {{100, 100 + 0.2 * W}, "right"},
        {{300, 300 - 0.2 * W}, "left"},
        {{100, 100 + 0.3 * W, 100 + 0.1 * W}, "none"},  // past the threshold and back
        {{100, 100, 100}, "none"},                      // a vertical drag moves no x
        {{0 + 0.5 * W}, "none"},                        // one report only sets the start
    };
    for (const auto& c : cases) {
        // One state object serves all cases, so each start must forget the previous origin.
        // Measured from an old origin of 100, the drag from 300 to 220 would read as 120 to the
        // right instead of 80 to the left.
        s.dragStarted();
        EXPECT_TRUE(s.isDragging());
        for (double x : c.moves) s.dragMoved(x);
        // The answer has to be taken from the return value, because ending the drag also resets
        // the deviation and direction.
        EXPECT_EQ(s.dragEnded(), c.answered);
        EXPECT_FALSE(s.isDragging());
        EXPECT_EQ(s.dragDeviation(), 0.0);
        EXPECT_EQ(s.direction(), QStringLiteral("none"));
    }
}

class FlashcardsStackModelTest : public ::testing::Test {
protected:
    static CardRef origin(std::int64_t id) {
        return std::make_shared<OriginFirstCard>(test::lessonTerm(id, QStringLiteral("w%1").arg(id), QStringLiteral("t")));
    }
    static QStringList keys(const FlashcardsStackModel& m) {
        QStringList out;
        for (const auto& e : m.entries()) out << e.key;
        return out;
    }
    static QList<int> depths(const FlashcardsStackModel& m) {
        QList<int> out;
        for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r), FlashcardsStackModel::DepthRole).toInt();
        return out;
    }
};

TEST_F(FlashcardsStackModelTest, ShowsTheTopThreeWithDepthsAndOnlyTheTopCarriesContent) {
    FlashcardsStackModel m;
    // The back of the vector is the top of the stack, and rows keep that order, so the last row
    // has depth 0.
    std::vector<CardRef> cards{origin(1), origin(2), origin(3), origin(4), origin(5)};
    m.update(cards, 0);
    EXPECT_EQ(keys(m), (QStringList{"term_flashcard_3", "term_flashcard_4", "term_flashcard_5"}));
    EXPECT_EQ(depths(m), (QList<int>{2, 1, 0}));
    EXPECT_EQ(m.data(m.index(2), FlashcardsStackModel::TextRole).toString(), QStringLiteral("W5"));  // display form is sentence-cased
    EXPECT_EQ(m.data(m.index(1), FlashcardsStackModel::TextRole).toString(), QString());
    m.update({cards[0]}, 0);
    EXPECT_EQ(depths(m), (QList<int>{0}));
}

TEST_F(FlashcardsStackModelTest, KeptCardsKeepTheirRowsWhenTheTopLeaves) {
    FlashcardsStackModel m;
    std::vector<CardRef> cards{origin(1), origin(2), origin(3), origin(4)};
    m.update(cards, 0);
    // A spy counts from its construction, so creating these after the first update leaves the
    // initial rows out.
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    cards.pop_back();
    m.update(cards, 0);
    EXPECT_EQ(keys(m), (QStringList{"term_flashcard_1", "term_flashcard_2", "term_flashcard_3"}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);  // card 1 enters at the bottom
    EXPECT_EQ(reset.count(), 0);
    // An undo puts a card back on top: the others move down without being rebuilt.
    cards.push_back(origin(9));
    m.update(cards, 0);
    EXPECT_EQ(keys(m), (QStringList{"term_flashcard_2", "term_flashcard_3", "term_flashcard_9"}));
    // A reset would make attached views rebuild every card, including the two that stay.
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(FlashcardsStackModelTest, ExerciseKeysFollowTheRevisionAndKinds) {
    const auto words = std::vector<WordRef>{test::lessonTerm(1, "a", "b"), test::lessonTerm(2, "c", "d")};
    const CardRef pairs = std::make_shared<MatchPairsCard>(words);
    const CardRef four = std::make_shared<OneOfFourTermCard>(words);
    const CardRef typing = std::make_shared<TypingModeCard>(words[0]);
    FlashcardsStackModel m;
    // The second argument is the revision that ends each exercise key. The same card objects
    // passed with 5 get new keys, unlike the word cards above, whose keys hold only the term id.
    m.update({pairs, four, typing}, 4);
    const QStringList k = keys(m);
    EXPECT_TRUE(k[0].startsWith("learning_card_match_pairs_") && k[0].endsWith("_4")) << k[0].toStdString();
    EXPECT_TRUE(k[1].startsWith("learning_card_one_of_four_") && k[1].endsWith("_4"));
    EXPECT_TRUE(k[2].startsWith("learning_card_typing_mode_") && k[2].endsWith("_4"));
    EXPECT_EQ(m.data(m.index(0), FlashcardsStackModel::KindRole).toString(), QStringLiteral("matchPairs"));
    EXPECT_EQ(m.data(m.index(1), FlashcardsStackModel::KindRole).toString(), QStringLiteral("oneOfFour"));
    EXPECT_EQ(m.data(m.index(2), FlashcardsStackModel::KindRole).toString(), QStringLiteral("typing"));
    m.update({pairs, four, typing}, 5);
    EXPECT_TRUE(keys(m)[0].endsWith("_5"));
}

}  // namespace
}  // namespace tavirol
