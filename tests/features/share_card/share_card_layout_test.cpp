// The share cards' layout rules: the word grid, the deck card's tiles with the left-over
// line, the owner's circle and the narrow day names.
#include "features/share_card/share_card_layout.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Checks the share cards' layout arithmetic without opening a window. The word grid and the deck
// card run the same kind of table through different rules: the grid gives up its last tile to show
// what is left over, while the deck gives up height for a line. The expected value lists rows,
// shown words and left-over words. The other tests cover the owner's letter and the day names.
struct FitCase {
    const char* what;
    std::int64_t total;
    std::int64_t listed;
    double height;
    ShareCardFit expected;
};

TEST(ShareCardLayoutTest, WordGridRowsCapacityAndTheLeftOverTile) {
    // A row holds two tiles. With 10 words, 6 listed and three rows there are six places; the last
    // one carries the count, so 5 are shown and 5 left over. A short list lowers the shown count:
    // 2 of 9 leaves 7.
    const FitCase cases[] = {
        {"216 high holds three rows", 6, 6, 216, {3, 6, 0}},
        {"133 high holds one row", 2, 2, 133, {1, 2, 0}},
        {"134 high holds two rows", 4, 4, 134, {2, 4, 0}},
        {"never more than three rows", 6, 6, 1000, {3, 6, 0}},
        {"more words than the list: the last place is the left-over tile", 10, 6, 216, {3, 5, 5}},
        {"a list holding every word that fits shows them all", 4, 4, 216, {3, 4, 0}},
        {"one word beyond the list", 7, 6, 216, {3, 5, 2}},
        {"one row and more words than places", 3, 6, 133, {1, 1, 2}},
        {"no words: an empty grid", 0, 0, 216, {3, 0, 0}},
        {"no room for a row draws nothing", 6, 6, 61, {0, 0, 0}},
        {"a list shorter than the places left", 9, 2, 216, {3, 2, 7}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shareCardGridFit(c.total, c.listed, c.height), c.expected);
    }
}

TEST(ShareCardLayoutTest, DeckTilesReserveTheLeftOverLineWhenNotAllFit) {
    // At 184 three rows fit only without the line: 6 of 6 words fill them, but 40 words need the
    // line, so two rows show 4 and leave 36.
    const FitCase cases[] = {
        {"a small deck shows all its tiles", 3, 3, 224, {3, 3, 0}},
        {"224 high: six tiles and the line for 34", 40, 6, 224, {3, 6, 34}},
        {"184 high: the line takes a row", 40, 6, 184, {2, 4, 36}},
        {"six words that fit without the line", 6, 6, 184, {3, 6, 0}},
        {"an empty deck shows neither tiles nor line", 0, 0, 224, {3, 0, 0}},
        {"no room for a row: only the line", 40, 6, 60, {0, 0, 40}},
        {"a list shorter than the rows", 12, 3, 224, {3, 3, 9}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(deckShareCardFit(c.total, c.listed, c.height), c.expected);
    }
}

TEST(ShareCardLayoutTest, OwnerCircleLetter) {
    // Leading @ signs and spaces are passed over and the letter is upper-cased. The dog takes two
    // UTF-16 units, so cutting after one QChar would break it.
    const struct {
        QString name;
        QString letter;
    } cases[] = {
        {QStringLiteral("@@maria"), QStringLiteral("M")},
        {QStringLiteral("  jon "), QStringLiteral("J")},
        {QStringLiteral("\u00e9lodie"), QStringLiteral("\u00c9")},
        {QStringLiteral("@@@"), QString()},
        {QString(), QString()},
        {QStringLiteral("\U0001F436 dog"), QStringLiteral("\U0001F436")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(deckOwnerInitial(c.name), c.letter);
    }
}

TEST(ShareCardLayoutTest, AMondayCardRunsFromTheTuesdayBeforeToThatMonday) {
    const QDate monday(2026, 12, 14);
    ASSERT_EQ(monday.dayOfWeek(), Qt::Monday);
    // The names run up to the given day, so Monday comes last and Tuesday first.
    EXPECT_EQ(shareCardDayNames(monday, QStringLiteral("en-US")),
              (QStringList{"T", "W", "T", "F", "S", "S", "M"}));
    EXPECT_EQ(shareCardDayNames(monday, QStringLiteral("de-DE")),
              (QStringList{"D", "M", "D", "F", "S", "S", "M"}));
    // One name for each date given, not padded to seven.
    EXPECT_EQ(ShareCardLayout().dayNames({QStringLiteral("2026-12-12"), QStringLiteral("2026-12-13")}).size(), 2);
}

}  // namespace
}  // namespace tavirol::test
