#pragma once
// The geometry of one word-lands map, computed once per map: a rounded tile outline per
// region (gaps between regions, wider ones between lands), a hue per land, a dot spacing per
// region, every word's final position (nudged, pushed apart, kept inside its tile), 1600
// dust motes around the rim, and a gentle distortion of the whole disc. Every "random"
// choice is a fixed 32-bit hash of an index or a sense id: the same map always gives the
// same shape.
#include "features/word_map/data/word_map_data.h"

#include <QHash>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

namespace WordMapMath {
// The fixed integer hash (unsigned 32-bit arithmetic, the seed reduced modulo 2^32).
std::uint32_t hash(std::uint64_t seed);
// hash(seed) / 2^32, in [0, 1).
double unitRandom(std::uint64_t seed);
// a modulo 2π in (−π, π].
double wrap(double a);
QPointF polar(double r, double a);
}  // namespace WordMapMath

// The distortion of the disc: none in the core, growing towards the rim.
struct WordMapWarp {
    double radius = 1000;
    double coreRadius = 0;
    QPointF operator()(QPointF p) const;
};

// The gap each side of a region keeps, in map units, before the tile's own inset.
struct WordMapMargins {
    double end = 5;
    double inner = 5;
    double outer = 5;
    double start = 5;
    bool operator==(const WordMapMargins&) const = default;
};

struct WordMapDustMote {
    int band = 0;     // brightness class 0–3
    double hue = 0;   // degrees
    QPointF point;    // map units
    bool operator==(const WordMapDustMote&) const = default;
};

class WordMapShape {
public:
    static constexpr int kDustCount = 1600;
    static constexpr double kTileInset = 6.6;
    static constexpr double kDotInset = 10.6;

    WordMapData data;                              // placed regions and words
    QHash<std::int64_t, QPolygonF> tiles;           // absent for sectors too thin to draw
    std::vector<double> landHues;                  // by land position
    QHash<std::int64_t, double> wordRanks;         // sense id → 0 (first) … 1 (last) in its region
    std::vector<WordMapDustMote> dust;
    QHash<std::int64_t, std::optional<double>> listHues;
    QHash<std::int64_t, double> spacing;
    WordMapWarp warp;

    static WordMapShape of(const WordMapData& map);

    std::optional<double> hueOfList(std::int64_t collectionId) const { return listHues.value(collectionId); }
    // The region under a map point: the first tile that holds it, else the region of the
    // nearest word when it lies within 1.2 spacings.
    std::optional<WordMapRegion> regionAt(QPointF p) const;
    // The bounding box of every word (placed), for quick culling.
    QRectF wordBounds() const;

    // Pieces of the build, exposed for tests.
    static WordMapMargins marginsOf(const WordMapData& map, const WordMapRegion& region);
    static QPointF keepInside(QPointF p, const WordMapRegion& region, const WordMapMargins& m);
    static QPointF nudge(const WordMapWord& word, const WordMapRegion& region, const WordMapMargins& m, double d);
    static void spread(std::vector<QPointF>& points, const WordMapRegion& region, const WordMapMargins& m, double d);
    static std::optional<QPolygonF> tileOf(const WordMapRegion& region, const WordMapMargins& m, const WordMapWarp& warp);
};

}  // namespace tavirol
