/*
 * Checks how an answer history turns into the chips of the word list, and which chip a sort order
 * brings to the front. One test maps sort orders to a focus. The other parses a history with
 * TermAnswerStats, passes it to chips() with a focus and two switches, and compares the result as
 * short strings. Kind, colour and accessibility key don't show in those strings, so they are
 * checked apart at the end.
 */
#include "features/word_list/word_list_answer_stats.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

TEST(WordListAnswerStatsTest, FocusOfEverySortOrder) {
    for (auto order : WordIsarSortBys::all()) {
        SCOPED_TRACE(WordIsarSortBys::name(order).toStdString());
        WordListAnswerStatsFocus want = WordListAnswerStatsFocus::none;
        switch (order) {
            case WordIsarSortBy::mistakesAsc:
            case WordIsarSortBy::mistakesDesc: want = WordListAnswerStatsFocus::mistakes; break;
            case WordIsarSortBy::successRateAsc:
            case WordIsarSortBy::successRateDesc:
            case WordIsarSortBy::learnedBestToWorst:
            case WordIsarSortBy::learnedWorstToBest: want = WordListAnswerStatsFocus::successRate; break;
            // Orders not listed above must give no focus, so a new order that gets one fails here
            // until it has its own case.
            default: break;
        }
        EXPECT_EQ(WordListAnswerStatsFocuses::of(order), want);
    }
    EXPECT_EQ(WordListAnswerStatsFocuses::toString(WordListAnswerStatsFocus::successRate),
              "WordListAnswerStatsFocus.successRate");
}

// Flattens a chip to its label, then "=" and the percent if it has one, then "!" if emphasised, so
// that order and emphasis compare in one list.
QStringList labels(const std::vector<AnswerChip>& chips) {
    QStringList out;
    for (const auto& c : chips) {
        QString s = c.label;
        if (c.percent) s += "=" + QString::number(*c.percent);
        if (c.emphasised) s += "!";
        out << s;
    }
    return out;
}

TEST(WordListAnswerStatsTest, ChipsInOrderWithTheEmphasisedOneFirst) {
    using F = WordListAnswerStatsFocus;
    const QString pct = "word_list_page.stats.percent";
    struct Case {
        const char* history;
        F focus;
        bool rate, notPractised;
        QStringList want;
    };
    // With "11" and the mistakes focus, the wrong count leads as "0!" and the almost count is left
    // out at zero. "2" shows its one almost answer between right and wrong, and counts it as half:
    // 50 percent.
    const Case cases[] = {
        {"2", F::none, true, true, {"0", "1", "0", pct + "=50"}},
        {"11", F::mistakes, true, true, {"0!", "2", pct + "=100"}},
        {"10", F::successRate, true, true, {pct + "=50!", "1", "1"}},
        {"10", F::successRate, false, true, {"1", "1"}},
        {"9", F::none, true, true, {"word_list_page.stats.not_practised"}},
        {"", F::mistakes, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.history);
        const auto chips = WordListAnswerStats::chips(TermAnswerStats::fromHistory(c.history), c.focus, c.rate,
                                                      c.notPractised);
        EXPECT_EQ(labels(chips), c.want);
    }
    const auto chips = WordListAnswerStats::chips(TermAnswerStats::fromHistory("2"), F::none, true, true);
    EXPECT_EQ(chips[1].kind, AnswerChipKind::almost);
    EXPECT_EQ(chips[1].fillColor, QColor(0xF6, 0xED, 0xCA));
    EXPECT_EQ(chips[2].accessibilityKey, "word_list_page.stats.wrong");
}

}  // namespace
}  // namespace tavirol
