/*
 * Turns deck terms into the widget's own word objects and those into JSON. The selection first
 * drops null and learned terms, then walks the rest by review time and passes each through the
 * check that decides whether it can be shown, until the limit is reached or the candidates run
 * out.
 */
#include "shared/services/home_widget/home_widget_word.h"

#include "shared/models/term_information.h"

#include <algorithm>

namespace tavirol {

namespace {
// An absent text becomes an explicit null, so the key is still written.
Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }
}  // namespace

Json HomeWidgetWord::toJson(const std::optional<QString>& picture, const std::optional<QString>& sound,
                            bool showSoundOut) const {
    Json j = Json::object();
    j["id"] = id;
    j["text"] = text.toStdString();
    j["translation"] = translation.toStdString();
    j["prefix"] = prefix.toStdString();
    j["transcription"] = showSoundOut ? textOrNull(transcription) : Json(nullptr);
    j["picture"] = textOrNull(picture);
    j["sound"] = textOrNull(sound);
    return j;
}

namespace HomeWidgetWords {

// Lengths are checked after trimming: a text of 40 units passes, one of 41 gives none. Without
// term information the prefix stays empty and the transcription and picture source stay unset.
std::optional<HomeWidgetWord> shown(const WordIsar& term) {
    HomeWidgetWord word;
    word.text = WordIsarX::displayText(term).trimmed();
    word.translation = WordIsarX::displayTranslation(term).trimmed();
    if (word.text.isEmpty() || word.translation.isEmpty() || word.text.size() > kMaxTextLength) return std::nullopt;
    if (term.information) {
        const TermInformation& info = *term.information;
        word.prefix = info.prefix.value_or(QString()).trimmed();
        word.transcription = info.displayTranscription();
        word.pictureSource = info.preferredThumbnailImageUrl();
    }
    word.id = term.id;
    return word;
}

std::vector<HomeWidgetWord> of(const std::vector<WordRef>& deck) {
    // One filter, then the earliest reviews sorted only as far as needed: most decks give
    // their 60 from the first 60 candidates, and a dropped term widens the sorted part.
    struct Candidate {
        Instant next;
        // The position in the deck breaks ties between equal dates, because partial_sort does not
        // keep the order of equal elements.
        std::size_t index;
        const WordIsar* term;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(deck.size());
    for (std::size_t i = 0; i < deck.size(); ++i) {
        const WordIsar* term = deck[i].get();
        if (term && !WordIsarX::isLearned(*term)) candidates.push_back({term->nextRepetitionDate, i, term});
    }
    const auto earlier = [](const Candidate& a, const Candidate& b) {
        return a.next != b.next ? a.next < b.next : a.index < b.index;
    };
    std::vector<HomeWidgetWord> out;
    out.reserve(std::min(kMaxWords, candidates.size()));
    std::size_t sorted = 0;
    for (std::size_t at = 0; at < candidates.size() && out.size() < kMaxWords; ++at) {
        // The sorted part is used up, so it is widened by the number of words still missing, but
        // by at least 16. With 200 candidates the first pass sorts 60; if 3 of them are dropped,
        // out holds 57 and the next pass sorts max(3, 16) = 16 more, up to 76.
        if (at == sorted) {
            const std::size_t more = std::max<std::size_t>(kMaxWords - out.size(), 16);
            const std::size_t end = std::min(candidates.size(), sorted + more);
            // Sorting can start at the old end, since each earlier pass already moved the soonest
            // candidates in front of it.
            std::partial_sort(candidates.begin() + static_cast<std::ptrdiff_t>(sorted),
                              candidates.begin() + static_cast<std::ptrdiff_t>(end), candidates.end(), earlier);
            sorted = end;
        }
        if (auto word = shown(*candidates[at].term)) out.push_back(std::move(*word));
    }
    return out;
}

}  // namespace HomeWidgetWords

}  // namespace tavirol
