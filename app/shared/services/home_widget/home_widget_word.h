#pragma once
// HomeWidgetWord: one term as the home-screen widget shows it, and HomeWidgetWords.of, the
// choice of the widget's terms: the deck's unlearned terms, soonest review first, at most
// 60 that can be shown (a text of 1 to 40 UTF-16 units and a translation).
#include "shared/managers/repetition_word_card.h"
#include "shared/models/word_isar.h"
#include "shared/utils/json.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

struct HomeWidgetWord {
    std::int64_t id = 0;
    QString text;
    QString translation;
    QString prefix;
    std::optional<QString> transcription;
    std::optional<QString> pictureSource;

    // The payload object: "id", "text", "translation", "prefix", "transcription" (null when
    // `showSoundOut` is false), "picture", "sound", in this order; nulls written.
    Json toJson(const std::optional<QString>& picture, const std::optional<QString>& sound,
                bool showSoundOut = true) const;
    bool operator==(const HomeWidgetWord&) const = default;
};

namespace HomeWidgetWords {
inline constexpr std::size_t kMaxWords = 60;
inline constexpr qsizetype kMaxTextLength = 40;

// The widget's terms of a deck. The order among equal review times is the deck's.
std::vector<HomeWidgetWord> of(const std::vector<WordRef>& deck);
// One term as the widget shows it; none when it cannot be shown.
std::optional<HomeWidgetWord> shown(const WordIsar& term);
}  // namespace HomeWidgetWords

}  // namespace tavirol
