#pragma once
// The chips of a term's right, almost and wrong answers and its success rate, and which of
// them the word list's sort order puts first.
#include "shared/models/term_answer_stats.h"
#include "shared/models/word_isar_sort_by.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace tavirol {

enum class WordListAnswerStatsFocus { none, mistakes, successRate };

namespace WordListAnswerStatsFocuses {
WordListAnswerStatsFocus of(WordIsarSortBy sortBy);
// "WordListAnswerStatsFocus.<name>"
QString toString(WordListAnswerStatsFocus f);
}  // namespace WordListAnswerStatsFocuses

enum class AnswerChipKind { notPractised, right, almost, wrong, successRate };

struct AnswerChip {
    AnswerChipKind kind = AnswerChipKind::right;
    QString label;            // the count in digits; the percent text key for the rate
    std::optional<std::int64_t> percent;  // the success rate's argument
    QString icon;             // an icon member name, or empty
    QString accessibilityKey; // translated with the label as argument; empty for none
    QColor textColor;         // invalid: the theme's colour (on-surface / on-surface-variant)
    QColor fillColor;         // invalid: the theme's tertiary colour
    bool emphasised = false;

    bool operator==(const AnswerChip&) const = default;
};

namespace WordListAnswerStats {
// The chips in the order shown: the emphasised one first, then right, almost, wrong and
// success rate. Wrong shows at 0 too; almost only from 1; nothing without answers unless
// the not-practised chip is asked for.
std::vector<AnswerChip> chips(const TermAnswerStats& stats, WordListAnswerStatsFocus focus, bool showSuccessRate,
                              bool showNotPractised);
}  // namespace WordListAnswerStats

}  // namespace tavirol
