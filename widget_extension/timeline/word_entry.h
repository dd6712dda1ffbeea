#pragma once
#include "store/word.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace tavirol::widget {

// One timeline entry: the word shown from `date` on; no word is the empty state.
struct WordEntry {
    QDateTime date;
    std::optional<Word> word;
    bool operator==(const WordEntry&) const = default;
};

// When the framework asks for the next timeline: after the last entry, or never.
enum class ReloadPolicy { AtEnd, Never };

struct WordTimeline {
    QList<WordEntry> entries;
    ReloadPolicy policy = ReloadPolicy::Never;
};

}  // namespace tavirol::widget
