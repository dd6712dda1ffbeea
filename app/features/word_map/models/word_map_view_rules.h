#pragma once
// The decisions of the word-lands map screen as pure functions: where the camera goes
// (scene square of side 2.4 R with the map centre at origin (1.2 R, 1.2 R); flights put
// their target at the focus point (width / 2, 0.36 × height)), what a tap opens, and which
// word a search finds.
#include "features/word_map/models/word_map_labels.h"

#include <QPointF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

// A pan-and-zoom state: screen = translation + scale × scene.
struct WordMapCamera {
    double scale = 1;
    QPointF translation;
    bool operator==(const WordMapCamera&) const = default;
};

namespace WordMapViewRules {
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 6;
constexpr double kIntroScale = 1.8;
constexpr double kRegionFlightScale = 1.6;
constexpr double kSearchFlightScale = 3;
constexpr double kWordTapPixels = 22;

QPointF focusOf(QSizeF size);
// The camera that puts a map point at the focus point at scale s.
WordMapCamera cameraFor(QPointF mapPoint, QSizeF size, double s, QPointF origin);
// max(min(width, 0.7 height) / (2.2 R) × 0.85, 0.1)
double startScale(QSizeF size, double radius);
// The map point now at the focus point.
QPointF mapPointAtFocus(const WordMapCamera& camera, QSizeF size, QPointF origin);
// A flight at progress t (0…1, already eased): zoom at constant speed, point in a line.
WordMapCamera flightAt(QPointF fromPoint, double fromScale, QPointF toPoint, double toScale, double t, QSizeF size,
                       QPointF origin);
double easeInOutCubic(double t);
double easeInOutQuint(double t);

struct Tap {
    enum class Kind { logo, word, region, clear };
    Kind kind = Kind::clear;
    std::int64_t senseId = 0;         // word
    std::size_t wordIndex = 0;        // word: its position in the placed words
    std::optional<WordMapRegion> region;  // region
    bool fly = false;                 // region: fly to it first (s < 0.9)
};

// What a tap at a scene position does.
Tap tapAt(const WordMapShape& shape, const WordMapProgress& progress, const WordMapCamera& camera, QPointF scenePos,
          QPointF origin, const std::vector<std::pair<QRectF, std::int64_t>>& labelHits);

// The nearest word below `maxDistance` (first of equal ones), skipping words the user does
// not have when `onlyUsers`.
std::optional<std::size_t> nearestWord(const WordMapShape& shape, const WordMapProgress& progress, QPointF p,
                                       bool onlyUsers, double maxDistance);
}  // namespace WordMapViewRules

struct WordMapSearchHit {
    std::size_t index = 0;
    bool exact = false;
};

// The word a query finds: trimmed and lower-cased, first a word whose lower-cased text or
// translation equals it, then one that contains it; none for an empty query.
std::optional<WordMapSearchHit> findWordMapWord(const std::vector<WordMapWord>& words, const QString& query);

}  // namespace tavirol
