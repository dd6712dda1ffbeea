/*
 * Matches the user's terms to the map's words and derives region progress and the next region to
 * visit. summariesOf reduces the deck to the fields needed for matching, and compute turns those
 * into word states and a known count for each region. regionOf reads these counts for scoreOf, and
 * nextStop picks the lowest score among the regions that are not complete.
 */
#include "word_map_progress.h"

#include "shared/models/word_isar.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

QString toString(WordMapWordState state) {
    switch (state) {
    case WordMapWordState::notAdded: return QStringLiteral("WordMapWordState.notAdded");
    case WordMapWordState::readyToLearn: return QStringLiteral("WordMapWordState.readyToLearn");
    case WordMapWordState::freshInMemory: return QStringLiteral("WordMapWordState.freshInMemory");
    }
    return {};
}

QString toString(WordMapRegionStatus status) {
    switch (status) {
    case WordMapRegionStatus::unexplored: return QStringLiteral("WordMapRegionStatus.unexplored");
    case WordMapRegionStatus::exploring: return QStringLiteral("WordMapRegionStatus.exploring");
    case WordMapRegionStatus::complete: return QStringLiteral("WordMapRegionStatus.complete");
    }
    return {};
}

WordMapRegionStatus WordMapRegionProgress::status() const {
    // Tested before the total, so a region without words counts as unexplored and not as complete.
    if (known == 0) return WordMapRegionStatus::unexplored;
    if (known < total) return WordMapRegionStatus::exploring;
    return WordMapRegionStatus::complete;
}

double WordMapRegionProgress::fraction() const {
    if (total <= 0) return 0;
    return std::clamp(static_cast<double>(known) / static_cast<double>(total), 0.0, 1.0);
}

namespace {
QString wordMapProgressNormal(const QString& s) { return s.trimmed().toLower(); }
}  // namespace

// Tries three matches for each map word, from strict to loose: sense id, then text with
// translation, then text alone. The tables point into terms and live only during the call; where
// keys repeat, the last term wins.
WordMapProgress WordMapProgress::compute(const WordMapData& map, const std::vector<WordMapTermSummary>& terms) {
    QHash<std::int64_t, const WordMapTermSummary*> bySense;
    QHash<QString, const WordMapTermSummary*> byPair;
    QHash<QString, const WordMapTermSummary*> byText;
    for (const auto& t : terms) {
        if (t.senseId && *t.senseId > 0) bySense.insert(*t.senseId, &t);
        const QString text = wordMapProgressNormal(t.text);
        if (text.isEmpty()) continue;
        byPair.insert(text + QLatin1Char('|') + wordMapProgressNormal(t.translation), &t);
        byText.insert(text, &t);
    }
    // Text alone identifies a word only if the map has it once. If "bank" appears with two senses,
    // a term without a matching sense id or translation marks neither.
    QHash<QString, int> textCounts;
    for (const auto& w : map.words()) ++textCounts[wordMapProgressNormal(w.text)];

    WordMapProgress out;
    QHash<std::int64_t, std::int64_t> known;
    for (const auto& w : map.words()) {
        const WordMapTermSummary* term = bySense.value(w.senseId, nullptr);
        const QString text = wordMapProgressNormal(w.text);
        if (!term) term = byPair.value(text + QLatin1Char('|') + wordMapProgressNormal(w.translation), nullptr);
        if (!term && textCounts.value(text) == 1) term = byText.value(text, nullptr);
        // Unmatched words get no entry, and stateOf reads that as notAdded.
        if (!term) continue;
        out.wordStates.insert(w.senseId, term->isDueForReview ? WordMapWordState::readyToLearn
                                                              : WordMapWordState::freshInMemory);
        ++known[w.collectionId];
    }
    for (const auto& r : map.regions()) out.regions.insert(r.collectionId, {known.value(r.collectionId, 0), r.wordCount});
    return out;
}

std::vector<WordMapTermSummary> WordMapProgress::summariesOf(const std::vector<const WordIsar*>& deck) {
    std::vector<WordMapTermSummary> out;
    out.reserve(deck.size());
    for (const WordIsar* w : deck) {
        // Null entries are skipped, so the result can be shorter than the deck and its indexes
        // need not line up.
        if (!w) continue;
        out.push_back({WordIsarX::isDueForReview(*w), w->remoteSenseId, WordIsarX::displayText(*w),
                       WordIsarX::displayTranslation(*w)});
    }
    return out;
}

WordMapRegionProgress WordMapProgress::regionOf(const WordMapRegion& region) const {
    auto it = regions.constFind(region.collectionId);
    if (it != regions.constEnd()) return *it;
    return {0, region.wordCount};
}

// Lower is better. The level weighs most, then whether the region has been started, then the share
// still unknown, then the distance from the centre. Level index 1 with 5 of 20 known, half a
// radius out, scores 10 + 0 + 3 + 0.5 = 13.5; untouched it would score 19.5.
double WordMapProgress::scoreOf(const WordMapData& map, const WordMapRegion& region) const {
    const auto p = regionOf(region);
    qsizetype level = map.levels().indexOf(region.level);
    // A level that the map does not list ranks after the last one.
    if (level < 0) level = map.levels().size();
    const double ratio = p.total == 0 ? 0.0 : static_cast<double>(p.known) / static_cast<double>(p.total);
    return 10.0 * static_cast<double>(level) + (p.known == 0 ? 5.0 : 0.0) + 4.0 * (1.0 - ratio) +
           std::hypot(region.centerX, region.centerY) / map.radius();
}

std::optional<WordMapRegion> WordMapProgress::nextStop(const WordMapData& map) const {
    std::optional<WordMapRegion> best;
    double bestScore = 0;
    for (const auto& r : map.regions()) {
        if (regionOf(r).status() == WordMapRegionStatus::complete) continue;
        const double score = scoreOf(map, r);
        // The strict comparison keeps the earlier region on a tie.
        if (!best || score < bestScore) {
            best = r;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace tavirol
