#pragma once
// What the word-lands map colours: the state of each map word the user has among their
// terms, the progress of each region, and the region the map recommends next. Pure; stores
// nothing.
#include "features/word_map/data/word_map_data.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

struct WordIsar;

enum class WordMapWordState { notAdded, readyToLearn, freshInMemory };
enum class WordMapRegionStatus { unexplored, exploring, complete };

QString toString(WordMapWordState state);
QString toString(WordMapRegionStatus status);

struct WordMapRegionProgress {
    std::int64_t known = 0;
    std::int64_t total = 0;
    WordMapRegionStatus status() const;
    // known / total in [0, 1]; 0 when total is 0.
    double fraction() const;
    bool operator==(const WordMapRegionProgress&) const = default;
};

// One term of the deck as the matching reads it.
struct WordMapTermSummary {
    bool isDueForReview = false;
    std::optional<std::int64_t> senseId;
    QString text;
    QString translation;
};

class WordMapProgress {
public:
    QHash<std::int64_t, WordMapWordState> wordStates;     // only matched words
    QHash<std::int64_t, WordMapRegionProgress> regions;   // every region of the map

    static WordMapProgress compute(const WordMapData& map, const std::vector<WordMapTermSummary>& terms);
    static std::vector<WordMapTermSummary> summariesOf(const std::vector<const WordIsar*>& deck);

    WordMapWordState stateOf(std::int64_t senseId) const { return wordStates.value(senseId, WordMapWordState::notAdded); }
    WordMapRegionProgress regionOf(const WordMapRegion& region) const;
    // The recommended region among those not complete (lowest score, earlier on ties).
    std::optional<WordMapRegion> nextStop(const WordMapData& map) const;
    double scoreOf(const WordMapData& map, const WordMapRegion& region) const;
};

}  // namespace tavirol
