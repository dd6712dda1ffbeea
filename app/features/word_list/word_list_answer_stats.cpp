/*
 * Decides which answer chips a term's statistics give and which one stands out. of() turns the
 * list's sort order into a focus, and chips() uses a focus to emphasise the matching chip and
 * bring it to the front. A term without answers takes a separate path and gets one placeholder
 * chip or none.
 */
#include "features/word_list/word_list_answer_stats.h"

#include <algorithm>

namespace tavirol {

WordListAnswerStatsFocus WordListAnswerStatsFocuses::of(WordIsarSortBy sortBy) {
    switch (sortBy) {
        case WordIsarSortBy::mistakesDesc:
        case WordIsarSortBy::mistakesAsc: return WordListAnswerStatsFocus::mistakes;
        case WordIsarSortBy::successRateAsc:
        case WordIsarSortBy::successRateDesc:
        case WordIsarSortBy::learnedBestToWorst:
        case WordIsarSortBy::learnedWorstToBest: return WordListAnswerStatsFocus::successRate;
        // Any other sort order emphasises no chip, so chips() keeps the order in which it built
        // them.
        default: return WordListAnswerStatsFocus::none;
    }
}

QString WordListAnswerStatsFocuses::toString(WordListAnswerStatsFocus f) {
    switch (f) {
        case WordListAnswerStatsFocus::none: return QStringLiteral("WordListAnswerStatsFocus.none");
        case WordListAnswerStatsFocus::mistakes: return QStringLiteral("WordListAnswerStatsFocus.mistakes");
        case WordListAnswerStatsFocus::successRate: return QStringLiteral("WordListAnswerStatsFocus.successRate");
    }
    return {};
}

std::vector<AnswerChip> WordListAnswerStats::chips(const TermAnswerStats& stats, WordListAnswerStatsFocus focus,
                                                   bool showSuccessRate, bool showNotPractised) {
    std::vector<AnswerChip> out;
    if (stats.total() == 0) {
        if (showNotPractised)
            out.push_back({AnswerChipKind::notPractised, QStringLiteral("word_list_page.stats.not_practised"),
                           std::nullopt, {}, {}, {}, {}, false});
        return out;
    }
    // The right and wrong chips appear even at 0, while almost needs at least 1: 5 right, 0 almost
    // and 0 wrong give two chips, 5 and 0.
    out.push_back({AnswerChipKind::right, QString::number(stats.correctCount), std::nullopt, QStringLiteral("check16"),
                   QStringLiteral("word_list_page.stats.right"), QColor(0x33, 0x6F, 0x2F), QColor(0xD6, 0xFC, 0xD7),
                   false});
    if (stats.almostCount >= 1)
        out.push_back({AnswerChipKind::almost, QString::number(stats.almostCount), std::nullopt,
                       QStringLiteral("dots"), QStringLiteral("word_list_page.stats.almost"),
                       QColor(0xC9, 0xB0, 0x31), QColor(0xF6, 0xED, 0xCA), false});
    out.push_back({AnswerChipKind::wrong, QString::number(stats.wrongCount), std::nullopt, QStringLiteral("cross24"),
                   QStringLiteral("word_list_page.stats.wrong"), QColor(0xBF, 0x56, 0x3F), QColor(0xFF, 0xE3, 0xDD),
                   focus == WordListAnswerStatsFocus::mistakes});
    // The text here is a key with the percentage beside it, unlike the counts above, which are
    // ready text. A success-rate focus has no effect when this chip is left out.
    if (showSuccessRate)
        out.push_back({AnswerChipKind::successRate, QStringLiteral("word_list_page.stats.percent"),
                       stats.successPercent(), {}, QStringLiteral("word_list_page.stats.success_rate"), {}, {},
                       focus == WordListAnswerStatsFocus::successRate});
    // Stable, so the other chips keep their order: with the mistakes focus, right, almost, wrong,
    // rate becomes wrong, right, almost, rate.
    std::stable_partition(out.begin(), out.end(), [](const AnswerChip& c) { return c.emphasised; });
    return out;
}

}  // namespace tavirol
