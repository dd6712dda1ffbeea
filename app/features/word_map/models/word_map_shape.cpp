/*
 * Builds the drawable form of the map from its plain rings and angles, and answers hits on it.
 * WordMapShape::of groups the words by collection, works out hue, spacing and margins for each
 * region, then moves the words with nudge and spread and passes the results through the warp.
 * Tiles and dust go through the same warp, so they line up with the words. All scatter comes from
 * hashed seeds, so the same map gives the same picture each time.
 */
#include "word_map_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tavirol {

namespace {
constexpr double kWordMapShapePi = std::numbers::pi;
}  // namespace

namespace WordMapMath {

// Uses only the low 32 bits of the seed. The products wrap around, which is well defined for
// unsigned integers and part of the mixing.
std::uint32_t hash(std::uint64_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(seed);
    h = ((h >> 16) ^ h) * 0x45D9F3Bu;
    h = ((h >> 16) ^ h) * 0x45D9F3Bu;
    h = (h >> 16) ^ h;
    return h;
}

// Dividing by 2^32 gives a value from 0 up to but not including 1.
double unitRandom(std::uint64_t seed) { return static_cast<double>(hash(seed)) / 4294967296.0; }

// Brings an angle into the range from -pi to pi: 3 pi / 2 becomes -pi / 2.
double wrap(double a) { return std::atan2(std::sin(a), std::cos(a)); }

QPointF polar(double r, double a) { return {r * std::cos(a), r * std::sin(a)}; }

}  // namespace WordMapMath

using WordMapMath::polar;
using WordMapMath::unitRandom;
using WordMapMath::wrap;

// Bends the map into an uneven outline. Points up to coreRadius stay put, and the effect grows to
// full strength at the rim, where the radius changes by less than 5 percent and the angle by at
// most 0.039. The angle enters the sines with whole multiples, so the outline closes without a
// seam.
QPointF WordMapWarp::operator()(QPointF p) const {
    const double r = std::hypot(p.x(), p.y());
    if (r < 1e-9) return p;
    const double a = std::atan2(p.y(), p.x());
    double t = std::clamp((r - coreRadius) / (radius - coreRadius), 0.0, 1.0);
    // Smoothstep starts and ends flat, which avoids a visible kink at the core and the rim. A
    // quarter of the way out, t is about 0.156.
    t = t * t * (3 - 2 * t);
    const double r2 = r * (1 + 0.3 * t *
                                   (0.08 * std::sin(3 * a + 0.7) + 0.05 * std::sin(5 * a + 2.2) +
                                    0.03 * std::sin(8 * a + 4.1)));
    const double a2 = a + t * 0.039 * std::sin(r / (0.105 * radius) + 2 * a + 0.5);
    return polar(r2, a2);
}

// Gives the gap on each side of a region: 14 along a land border or the core, 5 between
// neighbours, 0 at the outer rim. Users take half of it, since the region across the gap takes the
// other half.
WordMapMargins WordMapShape::marginsOf(const WordMapData& map, const WordMapRegion& region) {
    WordMapMargins m;
    if (const WordMapLand* land = map.landByCode(region.land)) {
        // wrap makes angles that differ by a full turn compare as equal.
        m.start = std::abs(wrap(region.startAngle - land->startAngle)) < 0.001 ? 14 : 5;
        m.end = std::abs(wrap(region.endAngle - land->endAngle)) < 0.001 ? 14 : 5;
    }
    m.inner = map.coreRadius() + 0.5 >= region.innerRadius ? 14 : 5;
    m.outer = region.outerRadius >= map.radius() - 0.5 ? 0 : 5;
    return m;
}

// Moves a point to the nearest allowed radius and angle within its region. It expects unwarped
// coordinates, because the limits are the region's plain radii and angles.
QPointF WordMapShape::keepInside(QPointF p, const WordMapRegion& g, const WordMapMargins& m) {
    const double len = std::hypot(p.x(), p.y());
    if (g.isCore()) {
        const double limit = g.outerRadius - 7 - kDotInset;
        if (len <= limit) return p;
        if (len < 1e-12) return p;
        return p * (limit / len);
    }
    const double rMax = g.outerRadius - m.outer / 2 - kDotInset;
    const double rMin = g.innerRadius + m.inner / 2 + kDotInset;
    // A ring too thin for its margins leaves only its middle radius.
    const double r = rMax > rMin ? std::clamp(len, rMin, rMax) : (g.innerRadius + g.outerRadius) / 2;
    // Margins are lengths, so dividing by r turns them into angles: 7 units at r = 700 are 0.01
    // radians.
    const double aMax = g.endAngle - (m.end / 2 + kDotInset) / r;
    const double aMin = g.startAngle + (m.start / 2 + kDotInset) / r;
    const double mid = (g.startAngle + g.endAngle) / 2;
    // Measuring from the middle angle handles regions that cross pi. With bounds 3.0 and 3.6, a
    // point at -3.0 is read as about 3.283 before clamping.
    const double a =
        aMax > aMin ? std::clamp(mid + wrap(std::atan2(p.y(), p.x()) - mid), aMin, aMax) : mid;
    return polar(r, a);
}

// Shifts a word off its given place by an amount that depends on its sense id and on the spacing
// d, up to 0.4 d along the radius and about as much along the arc. Core words move less, up to
// 0.125 d on each axis.
QPointF WordMapShape::nudge(const WordMapWord& w, const WordMapRegion& g, const WordMapMargins& m, double d) {
    const auto s = static_cast<std::uint64_t>(w.senseId);
    const double e = unitRandom(s) - 0.5;
    // A second seed derived from the id keeps the two offsets from being equal.
    const double f = unitRandom(static_cast<std::uint32_t>(7919u * static_cast<std::uint32_t>(s) + 13u)) - 0.5;
    if (g.isCore()) return QPointF(w.x, w.y) + QPointF(e, f) * d * 0.25;
    // The floor of 1 keeps the division by r below from blowing up near the centre.
    const double r = std::max(std::hypot(w.x, w.y) + e * d * 0.8, 1.0);
    const double mid = (g.startAngle + g.endAngle) / 2;
    const double a = mid + wrap(std::atan2(w.y, w.x) - mid) + f * d * 0.8 / r;
    return keepInside(polar(r, a), g, m);
}

// Pushes apart points closer than 0.75 d, each by half of what is missing. With d = 40 the minimum
// is 30, so two points 20 apart move 5 each. Clamping to the region can bring points together
// again, hence the repeated passes, limited to eight.
void WordMapShape::spread(std::vector<QPointF>& p, const WordMapRegion& g, const WordMapMargins& m, double d) {
    const double minimum = 0.75 * d;
    for (int pass = 0; pass < 8; ++pass) {
        bool moved = false;
        for (std::size_t j = 0; j < p.size(); ++j) {
            for (std::size_t k = j + 1; k < p.size(); ++k) {
                const QPointF v = p[k] - p[j];
                const double l = std::hypot(v.x(), v.y());
                if (l >= minimum) continue;
                // Coinciding points have no direction between them, so one is made from the index.
                const QPointF dir = l < 1e-6 ? QPointF(std::cos(2.4 * static_cast<double>(j)),
                                                       std::sin(2.4 * static_cast<double>(j)))
                                             : v / l;
                const double step = (minimum - l) / 2;
                p[j] -= dir * step;
                p[k] += dir * step;
                moved = true;
            }
        }
        if (!moved) break;
        for (auto& q : p) q = keepInside(q, g, m);
    }
}

// Builds a region's outline, with a vertex about every 6 units so that the warp bends its edges
// smoothly. Returns nothing when less than 2 units of depth remain.
std::optional<QPolygonF> WordMapShape::tileOf(const WordMapRegion& g, const WordMapMargins& m, const WordMapWarp& warp) {
    QPolygonF out;
    if (g.isCore()) {
        const double r = g.outerRadius - 7 - kTileInset;
        const int n = std::max(static_cast<int>(std::ceil(2 * kWordMapShapePi * r / 6)), 8);
        for (int i = 0; i < n; ++i) out << polar(r, 2 * kWordMapShapePi * i / n);
        return out;
    }
    const double span = g.endAngle - g.startAngle;
    const double gS = m.start / 2 + kTileInset;
    const double gE = m.end / 2 + kTileInset;
    // Near the centre a wedge can be narrower than its two side gaps. The inner edge then moves
    // out to where the wedge is 15 percent wider than them: a span of 0.1 with gaps totalling 20
    // starts at 230.
    const double rIn = std::max(g.innerRadius + m.inner / 2 + kTileInset, span > 0 ? (gS + gE) / span * 1.15 : 0.0);
    const double rOut = g.outerRadius - m.outer / 2 - kTileInset;
    // The negated test also rejects NaN.
    if (!(rOut - rIn >= 2)) return std::nullopt;
    // The gap is a fixed length, so its angle shrinks as r grows and the space between tiles stays
    // even.
    auto startAt = [&](double r) { return g.startAngle + gS / r; };
    auto endAt = [&](double r) { return g.endAngle - gE / r; };
    auto arc = [&](double r, double a0, double a1) {
        const int n = std::max(static_cast<int>(std::ceil(std::abs(a1 - a0) * r / 6)), 2);
        for (int i = 0; i <= n; ++i) out << warp(polar(r, a0 + (a1 - a0) * i / n));
    };
    auto side = [&](double r0, double r1, auto angleAt) {
        const int n = std::max(static_cast<int>(std::ceil(std::abs(r1 - r0) / 6)), 2);
        // Both end points are left out because the arcs already supply them.
        for (int i = 1; i < n; ++i) {
            const double r = r0 + (r1 - r0) * i / n;
            out << warp(polar(r, angleAt(r)));
        }
    };
    // The four calls follow the outline in one direction, so their order and argument order
    // matter: outer arc, end side inwards, inner arc back, start side outwards.
    arc(rOut, startAt(rOut), endAt(rOut));
    side(rOut, rIn, endAt);
    arc(rIn, endAt(rIn), startAt(rIn));
    side(rIn, rOut, startAt);
    return out;
}

WordMapShape WordMapShape::of(const WordMapData& map) {
    WordMapShape shape;
    shape.warp = {map.radius(), map.coreRadius()};
    const auto& lands = map.lands();

    // Land hues along the colour wheel from the first land's middle.
    const double m0 = lands.empty() ? 0.0 : (lands.front().startAngle + lands.front().endAngle) / 2;
    for (const auto& land : lands) {
        const double mid = (land.startAngle + land.endAngle) / 2;
        // The first land gets hue 205, and a land a quarter turn further on gets 295.
        double hue = std::fmod((mid - m0) * 180 / kWordMapShapePi + 205, 360.0);
        if (hue < 0) hue += 360;
        shape.landHues.push_back(hue);
    }
    auto hueOfLand = [&](const QString& code) -> std::optional<double> {
        for (std::size_t i = lands.size(); i-- > 0;)
            if (lands[i].code == code) return shape.landHues[i];
        return std::nullopt;
    };

    // Words by collection, in map order; ranks within each.
    QHash<std::int64_t, std::vector<std::size_t>> groups;
    // QHash has no defined iteration order, so the order of first appearance is kept separately.
    std::vector<std::int64_t> groupOrder;
    for (std::size_t i = 0; i < map.words().size(); ++i) {
        const auto id = map.words()[i].collectionId;
        auto it = groups.find(id);
        if (it == groups.end()) {
            groupOrder.push_back(id);
            it = groups.insert(id, {});
        }
        it->push_back(i);
    }
    for (const auto& id : groupOrder) {
        const auto& g = groups[id];
        // Ranks run evenly from 0 to 1, so five words get 0, 0.25, 0.5, 0.75 and 1. A single word
        // gets 0, which avoids dividing by zero.
        const auto n = g.size();
        for (std::size_t i = 0; i < n; ++i)
            shape.wordRanks.insert(map.words()[g[i]].senseId,
                                   n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0);
    }

    // Per region: spacing, hue, margins.
    QHash<std::int64_t, WordMapMargins> margins;
    for (const auto& r : map.regions()) {
        const double area = r.isCore() ? kWordMapShapePi * r.outerRadius * r.outerRadius
                                       : ((r.endAngle - r.startAngle) / 2) *
                                             (r.outerRadius * r.outerRadius - r.innerRadius * r.innerRadius);
        const auto n = groups.value(r.collectionId).size();
        // The side of the square each word would have to itself: an area of 10000 with 25 words
        // gives 20. An empty region counts as one word.
        shape.spacing.insert(r.collectionId, std::sqrt(area / static_cast<double>(std::max<std::size_t>(n, 1))));
        // The core belongs to no land hue, and tileFill uses its fixed base colour for it.
        const auto hue = r.isCore() ? std::nullopt : hueOfLand(r.land);
        shape.listHues.insert(r.collectionId, hue);
        margins.insert(r.collectionId, marginsOf(map, r));
    }

    // Word positions.
    std::vector<WordMapWord> words = map.words();
    for (const auto& id : groupOrder) {
        const WordMapRegion* region = map.regionById(id);
        if (!region) continue;
        const auto& g = groups[id];
        const WordMapMargins m = margins.value(id);
        const double d = shape.spacing.value(id);
        std::vector<QPointF> points;
        points.reserve(g.size());
        // nudge and spread work in plain coordinates and the warp comes last, because keepInside
        // compares with unwarped bounds.
        for (auto i : g) points.push_back(nudge(words[i], *region, m, d));
        spread(points, *region, m, d);
        for (std::size_t k = 0; k < g.size(); ++k) {
            const QPointF placed = shape.warp(points[k]);
            words[g[k]].x = placed.x();
            words[g[k]].y = placed.y();
        }
    }

    // Regions: warped centres and tiles.
    std::vector<WordMapRegion> regions = map.regions();
    for (auto& r : regions) {
        const WordMapRegion unwarped = r;
        const QPointF c = shape.warp(QPointF(r.centerX, r.centerY));
        r.centerX = c.x();
        r.centerY = c.y();
        // Radii and angles stay unwarped in the stored region; tileOf warps the outline points
        // itself. A region without a tile simply has no entry.
        if (auto tile = tileOf(unwarped, margins.value(r.collectionId), shape.warp)) shape.tiles.insert(r.collectionId, *tile);
    }

    // Dust around the rim.
    const double R = map.radius();
    shape.dust.reserve(kDustCount);
    for (std::uint64_t k = 0; k < kDustCount; ++k) {
        const double u = unitRandom(13 * k + 5);
        const double angle = 2 * kWordMapShapePi * unitRandom(7 * k + 1) - kWordMapShapePi;
        // The power pulls values towards 0, so motes gather near the rim. u = 0.25 gives A =
        // 0.125, a radius of about 1.17 R before the warp, and band 0.
        const double A = std::pow(u, 1.5);
        WordMapDustMote mote;
        mote.point = shape.warp(polar(R * (0.95 * A + 1.05), angle));
        mote.hue = 205;
        for (std::size_t i = 0; i < lands.size(); ++i) {
            const double start = lands[i].startAngle;
            // Turns the angle into the one full circle that begins at the land's start, so a
            // single comparison with endAngle decides. Motes in a gap between lands keep hue 205.
            double shifted = angle;
            while (shifted < start) shifted += 2 * kWordMapShapePi;
            while (shifted >= start + 2 * kWordMapShapePi) shifted -= 2 * kWordMapShapePi;
            if (shifted < lands[i].endAngle) {
                mote.hue = shape.landHues[i];
                break;
            }
        }
        mote.band = std::min(static_cast<int>(std::floor(4 * A)), 3);
        shape.dust.push_back(mote);
    }

    shape.data = map.withPlaces(std::move(regions), std::move(words));
    return shape;
}

// Takes a point in warped map coordinates. Tiles are tested first; a point in a gap goes to the
// region of the nearest word if it is close enough.
std::optional<WordMapRegion> WordMapShape::regionAt(QPointF p) const {
    for (const auto& r : data.regions()) {
        auto it = tiles.constFind(r.collectionId);
        if (it != tiles.constEnd() && it->containsPoint(p, Qt::OddEvenFill)) return r;
    }
    const WordMapWord* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& w : data.words()) {
        const double dist = std::hypot(w.x - p.x(), w.y - p.y());
        if (dist < best) {
            best = dist;
            nearest = &w;
        }
    }
    if (!nearest) return std::nullopt;
    const WordMapRegion* region = data.regionById(nearest->collectionId);
    if (!region) return std::nullopt;
    // With a spacing of 20 the word must be less than 24 away. A missing spacing reads as 0 and
    // never matches.
    if (best < 1.2 * spacing.value(region->collectionId, 0)) return *region;
    return std::nullopt;
}

QRectF WordMapShape::wordBounds() const {
    QRectF box;
    // The tiny size matters: uniting with a zero-sized rectangle would ignore it, and the word
    // would be left out of the bounds. A map without words gives a null rectangle.
    for (const auto& w : data.words()) box |= QRectF(w.x, w.y, 0.001, 0.001);
    return box;
}

}  // namespace tavirol
