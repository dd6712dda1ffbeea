/*
 * Plans the labels of one frame by greedy placement. plan creates one WordMapOccupied and passes
 * it by reference through the level, land, region and word planners that the scale allows; each
 * builds a rectangle in screen pixels, asks isFree and adds what it accepts. Space therefore goes
 * to whoever asks first, which makes the order of the planners, and the sorting inside them, the
 * priority rule. Only the selected word is placed without asking. Text widths come from
 * WordMapTextMeasure, whose cache is meant to live across frames.
 */
#include "word_map_labels.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavirol {

// Widths are taken once at 100 px and scaled, so zooming reuses them: a text 250 wide at 100 px is
// 30 wide at size 12. Letter spacing is added after the lookup, once per UTF-16 unit, so neither
// it nor the size belongs in the key. The height is a flat 1.1 × size, not a font metric.
QSizeF WordMapTextMeasure::measure(const QString& text, double size, int weight, double letterSpacing) {
    // One table per weight: the key stays the text itself, so a hit builds no string.
    auto& widths = widths_[weight];
    auto it = widths.constFind(text);
    double at100 = 0;
    if (it != widths.constEnd()) {
        at100 = *it;
    } else {
        // The limit holds for each weight separately, and the whole table is dropped at once. This
        // invalidates `it`, which is not read again on this branch.
        if (widths.size() > 3000) widths.clear();
        QFont font;
        font.setPixelSize(100);
        font.setWeight(static_cast<QFont::Weight>(weight));
        at100 = QFontMetricsF(font).horizontalAdvance(text);
        widths.insert(text, at100);
    }
    const double spacing = letterSpacing * static_cast<double>(text.size());
    return {at100 * size / 100 + spacing, size * 1.1};
}

bool WordMapOccupied::overlaps(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// Calls f with the key of each grid cell that r touches, until f returns false. The floor matters
// left of and above the screen: x from -10 to 70 covers columns -1, 0 and 1, while truncation
// would fold -1 into 0.
template <class F>
void WordMapOccupied::forCells(const QRectF& r, F&& f) const {
    const auto x0 = static_cast<qint64>(std::floor(r.left() / kCell));
    const auto x1 = static_cast<qint64>(std::floor(r.right() / kCell));
    const auto y0 = static_cast<qint64>(std::floor(r.top() / kCell));
    const auto y1 = static_cast<qint64>(std::floor(r.bottom() / kCell));
    // The key holds the row in its upper 32 bits and the column in its lower 32. Without the mask,
    // the sign bits of a negative column would flip the row bits.
    for (qint64 y = y0; y <= y1; ++y)
        for (qint64 x = x0; x <= x1; ++x)
            if (!f((y << 32) ^ (x & 0xffffffff))) return;
}

bool WordMapOccupied::isFree(const QRectF& r) const {
    if (plain_) {
        for (const auto& o : rects_)
            if (overlaps(o, r)) return false;
        return true;
    }
    bool free = true;
    // The callback's result only says whether to go on to the next cell; the answer is kept in
    // `free`. A rectangle spanning several cells may be tested more than once, which does not
    // change the result.
    forCells(r, [&](qint64 cell) {
        auto it = cells_.constFind(cell);
        if (it == cells_.constEnd()) return true;
        for (int i : *it)
            if (overlaps(rects_[static_cast<std::size_t>(i)], r)) {
                free = false;
                return false;
            }
        return true;
    });
    return free;
}

// Does not test for overlap; callers ask isFree first where they care. Cells store indices rather
// than pointers, because rects_ may reallocate as it grows.
void WordMapOccupied::add(const QRectF& r) {
    const int index = static_cast<int>(rects_.size());
    rects_.push_back(r);
    if (plain_) return;
    forCells(r, [&](qint64 cell) {
        cells_[cell].push_back(index);
        return true;
    });
}

namespace WordMapLabels {

namespace {

constexpr double kWordMapLabelsPi = std::numbers::pi;

// Scales the alpha the colour already has: 0.5 with a = 0.6 gives 0.3. The clamp keeps the product
// in the range setAlphaF accepts.
QColor wordMapLabelsAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(std::clamp(c.alphaF() * a, 0.0, 1.0)));
    return c;
}

// Rounds to half pixels, 13.3 to 13.5 and 13.2 to 13, so that font sizes change in steps during a
// zoom.
double wordMapLabelsHalfRound(double v) { return std::round(v * 2) / 2; }

QRectF wordMapLabelsCentred(QPointF c, QSizeF s) {
    return {c.x() - s.width() / 2, c.y() - s.height() / 2, s.width(), s.height()};
}

QSizeF wordMapLabelsMeasure(const WordMapLabelFrame& f, const QString& text, double size, int weight,
                            double spacing = 0) {
    if (f.measure) return f.measure->measure(text, size, weight, spacing);
    // Used when the frame brings no measure. Being static, it keeps its widths between frames;
    // being per thread, its unlocked cache is not shared.
    static thread_local WordMapTextMeasure fallback;
    return fallback.measure(text, size, weight, spacing);
}

}  // namespace

// With a core radius of 200 the logo is 60 px wide at scale 1, held at 40 at scale 0.5 and at 100
// at scale 2.
double logoWidth(const WordMapData& map, double s) { return std::clamp(map.coreRadius() * 0.3 * s, 40.0, 100.0); }

QRectF logoRect(const WordMapData& map, double s, QPointF T) {
    const double w = logoWidth(map, s);
    return wordMapLabelsCentred(T, {w, w / kLogoAspect});
}

// For a 60 × 20 label at (100, 100), the spot below is centred at y = 118, so its top lies 8 px
// under the point; the spot to the right is centred at x = 139, 9 px clear of it. The gap is used
// for the test only: the rectangle returned is not grown, and the caller has to add it.
std::optional<QRectF> freeSpot(QPointF point, QSizeF size, const WordMapOccupied& occupied, bool far, double gap) {
    const double w = size.width();
    const double h = size.height();
    QPointF candidates[5] = {point, point + QPointF(0, h / 2 + 8), point - QPointF(0, h / 2 + 8),
                             point + QPointF(w / 2 + 9, 0), point - QPointF(w / 2 + 9, 0)};
    const int count = far ? 5 : 1;
    for (int i = 0; i < count; ++i) {
        const QRectF r = wordMapLabelsCentred(candidates[i], size);
        if (occupied.isFree(r.adjusted(-gap, -gap, gap, gap))) return r;
    }
    return std::nullopt;
}

QString regionLabelText(const QString& name, const WordMapRegionProgress& p) {
    switch (p.status()) {
    case WordMapRegionStatus::complete: return name + QStringLiteral(" ✓");
    case WordMapRegionStatus::exploring:
        return name + QLatin1Char(' ') + QString::number(p.known) + QLatin1Char('/') + QString::number(p.total);
    case WordMapRegionStatus::unexplored: break;
    }
    return name;
}

void planLevelLabels(const WordMapLabelFrame& f, WordMapOccupied& occupied, WordMapLabelPlan& out) {
    const WordMapData& map = f.shape->data;
    const auto& lands = map.lands();
    if (lands.empty()) return;
    const double s = f.scale;
    // The screen centre in map units, the inverse of toScreen. Its direction from the map centre,
    // theta, decides where the level names go, so they follow the view. Within 1 unit of the
    // centre that direction would jump about, so straight up is used instead (y grows downwards).
    const QPointF c((f.size.width() / 2 - f.T.x()) / s, (f.size.height() / 2 - f.T.y()) / s);
    const double theta = std::hypot(c.x(), c.y()) < 1 ? -kWordMapLabelsPi / 2 : std::atan2(c.y(), c.x());
    // The first land sets the number of rings; lands with fewer are left out ring by ring below.
    const std::size_t rings = lands.front().levelRadii.size();
    for (std::size_t i = 0; i < rings; ++i) {
        // Ring i takes levels()[i + 1]; the first entry of levels() is not used for a ring.
        const auto textIndex = static_cast<qsizetype>(i + 1);
        if (textIndex >= map.levels().size() || map.levels()[textIndex].isEmpty()) continue;
        const QString text = map.levels()[textIndex];
        struct Candidate {
            const WordMapLand* land;
            double distance;
        };
        std::vector<Candidate> candidates;
        for (const auto& land : lands) {
            if (land.levelRadii.size() <= i) continue;
            const double inner = i == 0 ? map.coreRadius() : land.levelRadii[i - 1];
            // The ring must be more than 18 px wide on screen to hold the 17.6 px pill. A ring 40
            // units wide passes at scale 0.5 (20 px) and fails at 0.4 (16 px).
            if ((land.levelRadii[i] - inner) * s > 18)
                candidates.push_back({&land, std::abs(WordMapMath::wrap((land.startAngle + land.endAngle) / 2 - theta))});
        }
        // Stable, so lands at equal distance keep their data order and the label does not hop
        // between them from frame to frame.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        const QSizeF textSize = wordMapLabelsMeasure(f, text, 11, 600);
        // Tries up to three of the nearest lands and stops at the first that fits, so a level is
        // named at most once in a frame, or not at all.
        for (std::size_t k = 0; k < std::min<std::size_t>(3, candidates.size()); ++k) {
            const WordMapLand& land = *candidates[k].land;
            const double mid = (land.startAngle + land.endAngle) / 2;
            const double half = (land.endAngle - land.startAngle) / 2;
            // Moves towards theta but stays within the middle 80% of the land: for a land from 0
            // to 1 rad the angle stays between 0.1 and 0.9, off the borders.
            const double angle = mid + std::clamp(WordMapMath::wrap(theta - mid), -0.8 * half, 0.8 * half);
            const double inner = i == 0 ? map.coreRadius() : land.levelRadii[i - 1];
            const double radius = (inner + land.levelRadii[i]) / 2;
            const QPointF point = f.toScreen(f.shape->warp(WordMapMath::polar(radius, angle)));
            // Written as a negated conjunction so that a NaN coordinate is rejected too.
            if (!(point.x() > 30 && point.x() < f.size.width() - 30 && point.y() > 30 && point.y() < f.size.height() - 30))
                continue;
            const QRectF rect = wordMapLabelsCentred(point, {textSize.width() + 9.9, 17.6});
            if (!occupied.isFree(rect)) continue;
            occupied.add(rect);
            WordMapLabel label;
            label.kind = WordMapLabel::Kind::level;
            label.look = WordMapLabel::Look::pill;
            label.text = text;
            label.center = point;
            label.rect = rect;
            label.size = 11;
            label.weight = 600;
            label.textColor = wordMapLabelsAlpha(f.palette.ink, 0.55);
            label.fill = wordMapLabelsAlpha(f.palette.background, 0.9);
            out.labels.push_back(label);
            break;
        }
    }
}

void planLandLabels(const WordMapLabelFrame& f, WordMapOccupied& occupied, WordMapLabelPlan& out) {
    const WordMapData& map = f.shape->data;
    const double s = f.scale;
    // The fade argument is 1 at scale 0.43, 0.5 at 0.49 and 0 at 0.55, where plan stops calling
    // this planner, so the names fade out instead of vanishing.
    const double a = wordMapFadeStep((0.55 - s) / 0.12);
    const double size = std::round(std::clamp(44 * s, 10.0, 14.0));
    for (std::size_t i = 0; i < map.lands().size(); ++i) {
        const WordMapLand& land = map.lands()[i];
        const double mid = (land.startAngle + land.endAngle) / 2;
        // Each land has this one position, at 72% of the map radius on its middle angle; if it is
        // taken, the name is dropped for the frame.
        const QPointF point = f.toScreen(f.shape->warp(WordMapMath::polar(0.72 * map.radius(), mid)));
        // Upper-cased before measuring, as capitals have other widths than the text they come
        // from.
        const QString text = (f.landName ? f.landName(land) : land.name).toUpper();
        const QSizeF textSize = wordMapLabelsMeasure(f, text, size, 800, 0.4);
        const QRectF rect = wordMapLabelsCentred(point, {textSize.width() + 8, textSize.height() + 4});
        if (!occupied.isFree(rect)) continue;
        // The full rectangle is claimed even while the name is fading, so region labels, which
        // start at scale 0.36, have to keep clear of it.
        occupied.add(rect);
        WordMapLabel label;
        label.kind = WordMapLabel::Kind::land;
        label.look = WordMapLabel::Look::halo;
        label.text = text;
        label.center = point;
        label.rect = rect;
        label.size = size;
        label.weight = 800;
        label.letterSpacing = 0.4;
        // landHues is matched to lands by index; a land beyond its end gets hue 205.
        const double hue = i < f.shape->landHues.size() ? f.shape->landHues[i] : 205;
        label.textColor = wordMapLabelsAlpha(WordMapPalette::hueColor(hue), a);
        label.halo = 3.5;
        label.opacity = a;
        out.labels.push_back(label);
    }
}

void planRegionLabels(const WordMapLabelFrame& f, WordMapOccupied& occupied, WordMapLabelPlan& out) {
    const WordMapData& map = f.shape->data;
    const double s = f.scale;
    // The smaller of a fade-in and a fade-out: the argument is 0.5 at scale 0.41, at least 1 from
    // 0.46 to 1.9, and 0.5 again at 2.15.
    const double c = wordMapFadeStep(std::min((s - 0.36) / 0.1, (2.4 - s) / 0.5));
    std::vector<const WordMapRegion*> order;
    order.reserve(map.regions().size());
    for (const auto& r : map.regions())
        if (!r.isCore()) order.push_back(&r);
    // The selected region goes first so that its label wins the space, then regions with more
    // words.
    std::stable_sort(order.begin(), order.end(), [&](const WordMapRegion* a, const WordMapRegion* b) {
        const bool aSel = f.selectedRegion && *f.selectedRegion == a->collectionId;
        const bool bSel = f.selectedRegion && *f.selectedRegion == b->collectionId;
        if (aSel != bSel) return aSel;
        return a->wordCount > b->wordCount;
    });
    for (const WordMapRegion* r : order) {
        // Region centres, like the word positions further down, go to the screen as they stand;
        // the polar points of the level and land names are warped first.
        const QPointF point = f.toScreen({r->centerX, r->centerY});
        if (!(point.x() > -40 && point.x() < f.size.width() + 40 && point.y() > -40 && point.y() < f.size.height() + 40))
            continue;
        const WordMapRegionProgress progress = f.progress->regionOf(*r);
        const bool explored = progress.status() != WordMapRegionStatus::unexplored;
        const QString text = regionLabelText(f.regionName ? f.regionName(*r) : r->title, progress);
        // Chosen before measuring, because the weight changes the width.
        const int weight = explored ? 600 : 500;
        const QSizeF textSize = wordMapLabelsMeasure(f, text, 12, weight);
        const QRectF rect = wordMapLabelsCentred(point, {textSize.width() + 10, textSize.height() + 4});
        if (!occupied.isFree(rect)) continue;
        occupied.add(rect);
        WordMapLabel label;
        label.kind = WordMapLabel::Kind::region;
        label.look = WordMapLabel::Look::halo;
        label.text = text;
        label.center = point;
        label.rect = rect;
        label.size = 12;
        label.weight = weight;
        if (explored) {
            const auto hue = f.shape->hueOfList(r->collectionId);
            label.textColor = wordMapLabelsAlpha(hue ? WordMapPalette::hueColor(*hue) : f.palette.accent, c);
        } else {
            label.textColor = wordMapLabelsAlpha(f.palette.ink, 0.6 * c);
        }
        label.halo = explored ? 3.5 : 3;
        label.opacity = c;
        label.flag = progress.status() == WordMapRegionStatus::complete;
        out.labels.push_back(label);
    }
}

void planWordLabels(const WordMapLabelFrame& f, WordMapOccupied& occupied, WordMapLabelPlan& out) {
    const WordMapData& map = f.shape->data;
    const double s = f.scale;
    QSet<std::int64_t> linked;
    if (f.selectedWord) {
        // Links count in both directions, whichever end is selected.
        for (const auto& l : map.links()) {
            if (l.sourceSenseId == *f.selectedWord) linked.insert(l.targetSenseId);
            if (l.targetSenseId == *f.selectedWord) linked.insert(l.sourceSenseId);
        }
    }
    struct Entry {
        // Priority, lowest first: 0 the selected word, 1 words whose state is not notAdded, 2
        // words linked to the selected one, 3 the rest. A word takes the first class that applies.
        int cls;
        std::size_t index;
        QPointF point;
    };
    std::vector<Entry> entries;
    const double w = f.size.width();
    const double h = f.size.height();
    for (std::size_t i = 0; i < map.words().size(); ++i) {
        const WordMapWord& word = map.words()[i];
        const QPointF p = f.toScreen({word.x, word.y});
        // Culling before the sort keeps words that are out of view from using up the label limit.
        // The margin lets labels slide in over the edge.
        if (!(p.x() >= -40 && p.x() <= w + 40 && p.y() >= -20 && p.y() <= h + 20)) continue;
        int cls = 3;
        if (f.selectedWord && *f.selectedWord == word.senseId) cls = 0;
        else if (f.progress->stateOf(word.senseId) != WordMapWordState::notAdded) cls = 1;
        else if (linked.contains(word.senseId)) cls = 2;
        if (cls == 3 && s < 1.5) continue;
        entries.push_back({cls, i, p});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.cls < b.cls; });
    int accepted = 0;
    const bool far = s >= 2.4;
    for (const Entry& e : entries) {
        if (accepted >= kMaxWordLabels) break;
        const WordMapWord& word = map.words()[e.index];
        const QString text = f.showTranslations && !word.translation.isEmpty() ? word.translation : word.text;
        const bool bold = e.cls <= 1;
        double size = 17;
        // Grows with the zoom: 13 at scale 0.9, 15 at scale 2 (14.98 rounded), 16 from about 2.6
        // on.
        if (e.cls == 1) size = wordMapLabelsHalfRound(std::clamp(13 + 1.8 * (s - 0.9), 13.0, 16.0));
        else if (e.cls >= 2) size = wordMapLabelsHalfRound(12.5 - 2 * f.shape->wordRanks.value(word.senseId, 1.0));
        const int weight = bold ? 600 : 500;
        const QSizeF textSize = wordMapLabelsMeasure(f, text, size, weight);
        const QSizeF labelSize(textSize.width() + 0.9 * size, 1.6 * size);
        std::optional<QRectF> rect;
        // The selected word is placed without a test, so it shows even over the logo or a region
        // name. It comes first in the order, so the other word labels then avoid it.
        if (e.cls == 0) rect = wordMapLabelsCentred(e.point, labelSize);
        else rect = freeSpot(e.point, labelSize, occupied, far, e.cls == 1 ? 3 : 2);
        if (!rect) continue;
        WordMapLabel label;
        label.kind = WordMapLabel::Kind::word;
        label.look = WordMapLabel::Look::pill;
        label.text = text;
        label.center = rect->center();
        label.rect = *rect;
        label.size = size;
        label.weight = weight;
        label.senseId = word.senseId;
        if (e.cls == 0) {
            label.fill = f.palette.ink;
            label.textColor = f.palette.background;
        } else if (e.cls == 1) {
            label.fill = f.progress->stateOf(word.senseId) == WordMapWordState::readyToLearn ? f.palette.accent
                                                                                            : f.palette.fresh;
            label.textColor = f.palette.onAccent;
        } else {
            const auto hue = f.shape->hueOfList(word.collectionId);
            const QColor hueColor = hue ? WordMapPalette::hueColor(*hue) : f.palette.accent;
            label.fill = f.palette.background;
            label.stroke = wordMapLabelsAlpha(hueColor, e.cls == 2 ? 0.7 : 0.3);
            label.textColor = hue ? hueColor : wordMapLabelsAlpha(f.palette.ink, 0.85);
        }
        occupied.add(*rect);
        out.labels.push_back(label);
        // Only placed labels count towards the limit; words that found no room do not.
        ++accepted;
        const QPointF d = rect->center() - e.point;
        // A label moved aside by freeSpot leaves its dot visible, so only one centred on the dot
        // marks the word as covered.
        if (std::hypot(d.x(), d.y()) <= 0.5) out.covered.insert(word.senseId);
        // Labels may stand only 2 or 3 px apart, so these rectangles, grown by 4, can overlap;
        // wordLabelAt settles such ties.
        out.labelHits.emplace_back(rect->adjusted(-4, -4, 4, 4), word.senseId);
    }
}

// At scale 0.3 this plans levels and lands, at 0.4 levels, lands and regions, at 1 levels, regions
// and words, and from 2.4 on words alone. The frame's shape must be set, and its progress too once
// regions or words are planned.
WordMapLabelPlan plan(const WordMapLabelFrame& f) {
    WordMapLabelPlan out;
    WordMapOccupied occupied(f.plainScan);
    if (f.logoRect) occupied.add(f.logoRect->adjusted(-4, -4, 4, 4));
    const double s = f.scale;
    if (s < 2.4) {
        if (s <= 1.2) planLevelLabels(f, occupied, out);
        if (s < 0.55) planLandLabels(f, occupied, out);
        if (s >= 0.36) planRegionLabels(f, occupied, out);
    }
    if (s >= 0.9) planWordLabels(f, occupied, out);
    out.occupied = occupied.all();
    return out;
}

std::optional<std::int64_t> wordLabelAt(const std::vector<std::pair<QRectF, std::int64_t>>& hits, QPointF p) {
    // Walks backwards so that, where grown rectangles overlap, the label planned last gets the
    // tap.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        const QRectF& r = it->first;
        if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom()) return it->second;
    }
    return std::nullopt;
}

}  // namespace WordMapLabels

}  // namespace tavirol
