/*
 * Turns words, a scale and a point or rectangle into the map's decisions: what was hit, where the
 * view flies to, what is drawn and in which size and colour. No state is kept between calls; the
 * colours also read the current theme. A tree from buildQuadtree answers with positions in the
 * word list it was built from, so it must be used with a list in that same order. Sizes are map
 * units, mostly divided by the scale, so they stay constant on screen until a clamp takes over.
 */
#include "features/universe_map/models/universe_map_rules.h"

#include "core/theme/app_theme.h"
#include "shared/utils/stable_hash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavirol::UniverseMapRules {

UniverseMapQuadtree buildQuadtree(const std::vector<UniverseMapTerm>& words) {
    UniverseMapQuadtree tree(0, QRectF(QPointF(-kWorldHalf, -kWorldHalf), QPointF(kWorldHalf, kWorldHalf)));
    for (std::size_t i = 0; i < words.size(); ++i) {
        UniverseMapPoint p;
        p.x = words[i].x;
        p.y = words[i].y;
        p.index = static_cast<int>(i);
        tree.insert(p);
    }
    return tree;
}

bool isTap(const PanZoomTap& tap) { return tap.isSteady(kTapMinHoldMs, kTapMaxMovement); }

QMatrix4x4 zoomInTarget(const QMatrix4x4& current, QPointF viewPoint) {
    return panZoomMath::zoomedAboutFree(current, viewPoint, 2.0, kMinScale, kMaxScale);
}

bool isLogoHit(QPointF p) { return std::abs(p.x()) < 35 && std::abs(p.y()) < 10; }

std::optional<int> hitWord(const UniverseMapQuadtree& tree, QPointF p) {
    std::vector<UniverseMapPoint> found;
    // The tree answers by overlap of squares, which reaches 15 units from the point, so the exact
    // test below is still needed. A word 12 units to the right has a square from 7 to 17, overlaps
    // the query's edge at 10 and is found, then rejected.
    tree.retrieve(found, QRectF(p.x() - 10, p.y() - 10, 20, 20));
    for (const UniverseMapPoint& e : found)
        if (std::abs(e.x - p.x()) < 10 && std::abs(e.y - p.y()) < 10) return e.index;
    return std::nullopt;
}

std::optional<int> hitWordByScan(const std::vector<UniverseMapTerm>& words, QPointF p) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (std::abs(words[i].x - p.x()) < 10 && std::abs(words[i].y - p.y()) < 10) return static_cast<int>(i);
    return std::nullopt;
}

QMatrix4x4 introStart(QSizeF view) {
    // The translation is where the map's origin lands, so half the view puts the map centre in the
    // middle at whatever scale.
    return panZoomMath::matrixOf(kIntroStartScale, QPointF(view.width() / 2, view.height() / 2));
}

QMatrix4x4 introEnd(QSizeF view) {
    return panZoomMath::matrixOf(kIntroEndScale, QPointF(view.width() / 2, view.height() / 2));
}

QMatrix4x4 searchTarget(QSizeF view, QPointF word) {
    // p ↦ 3.05 · (p + (w / 6.1 − x, h / 6.1 − y)): the word in the middle of the view.
    const double s = kSearchScale;
    // For a view of 610 × 915 and a word at (100, 50) the offset is 3.05 · (100 − 100, 150 − 50) =
    // (0, 305); the word lands at (305, 457.5), half the view.
    return panZoomMath::matrixOf(s, QPointF(s * (view.width() / (2 * s) - word.x()),
                                            s * (view.height() / (2 * s) - word.y())));
}

std::optional<SearchMatch> findFirstMatchedWord(const std::vector<UniverseMapTerm>& words, const QString& query) {
    // Two passes let an exact match late in the list win over a partial one before it: "art" finds
    // "art" even if "party" comes first. Words without a text are skipped. An empty query is
    // contained in every text, so it matches as soon as one word has a text.
    const QString q = query.toCaseFolded();
    for (const UniverseMapTerm& w : words)
        if (w.text && w.text->toCaseFolded() == q) return SearchMatch{*w.text, true};
    for (const UniverseMapTerm& w : words)
        if (w.text && w.text->toCaseFolded().contains(q)) return SearchMatch{*w.text, false};
    return std::nullopt;
}

std::optional<int> firstWordWithText(const std::vector<UniverseMapTerm>& words, const QString& text) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].text && *words[i].text == text) return static_cast<int>(i);
    return std::nullopt;
}

bool isMinorWord(const UniverseMapTerm& word) {
    // Remainders 0, 1 and 2 are minor. The hash depends on the key alone, so the same words are
    // left out on every run, and a word in learning is never minor.
    return word.variation == UniverseMapWordVariation::unknown && fnv1a64Utf16(word.dictionaryKey) % 4 != 3;
}

bool isWordDrawn(const UniverseMapTerm& word, double scale, const QRectF& visible) {
    // left and top inclusive, right and bottom exclusive
    const bool inside = word.x >= visible.left() && word.x < visible.right() && word.y >= visible.top() &&
                        word.y < visible.bottom();
    // The position is tested first, so keys are hashed only for words in view. It is the word's
    // centre that counts, not the extent of its dot or label.
    if (!inside) return false;
    return !(scale < kMinorWordScale && isMinorWord(word));
}

double dotRadius(UniverseMapWordVariation v, double s) {
    // Above the detail scale the dot is a small marker, the same for all states. Below it the
    // states differ in size: at s = 0.5 the radii are 16, 12 and 8 units, which is 8, 6 and 4 on
    // screen. At s = 0.1 an unknown word's 40 is capped at 10.
    if (s > kDetailScale) return std::clamp(1 / s, 0.3, 2.0);
    switch (v) {
    case UniverseMapWordVariation::freshInMemory: return std::clamp(8 / s, 6.0, 20.0);
    case UniverseMapWordVariation::readyToLearn: return std::clamp(6 / s, 4.0, 16.0);
    case UniverseMapWordVariation::unknown: break;
    }
    return std::clamp(4 / s, 2.0, 10.0);
}

bool isDotFilled(UniverseMapWordVariation v, double s) {
    return s > kDetailScale || v != UniverseMapWordVariation::unknown;
}

// At s = 2 the size is 7 units, 14 on screen. Above s = 3.5 the lower limit of 4 holds, so labels
// grow with the zoom.
double labelFontSize(double s) { return std::clamp(14 / s, 4.0, 14.0); }

WordColors wordColors(UniverseMapWordVariation v, double s) {
    const ColorScheme& c = ThemeX::colors();
    const QColor surface = c.surfaceContainerHighestOrSurface();
    const QColor fresh = QColor::fromRgba(0xFF5BC353);
    WordColors out;
    // The scale affects only the dot: close up the label carries the learning state and the dot
    // turns neutral.
    if (s > kDetailScale) {
        out.dot = c.onSurface;
    } else {
        switch (v) {
        case UniverseMapWordVariation::readyToLearn: out.dot = c.primary; break;
        case UniverseMapWordVariation::freshInMemory: out.dot = fresh; break;
        case UniverseMapWordVariation::unknown: out.dot = QColor::fromRgba(0xFFDFDDBB); break;
        }
    }
    switch (v) {
    case UniverseMapWordVariation::readyToLearn:
        out.labelText = c.onPrimary;
        out.labelBox = c.primary;
        out.labelBorder = surface;
        break;
    case UniverseMapWordVariation::freshInMemory:
        out.labelText = c.onPrimary;
        out.labelBox = fresh;
        out.labelBorder = surface;
        break;
    case UniverseMapWordVariation::unknown:
        out.labelText = QColor::fromRgba(0xFF706F5E);
        out.labelBox = surface;
        out.labelBorder = QColor::fromRgba(0xFFE5E4C9);
        break;
    }
    return out;
}

QColor levelColor() { return ThemeX::uniqueColors().successAccent; }

namespace {

bool universeMapPillFits(double radius, double angle, QSizeF pill, const QRectF& visible) {
    const QPointF centre(radius * std::cos(angle), radius * std::sin(angle));
    const QPointF topLeft = centre - QPointF(pill.width() / 2, pill.height() / 2);
    const QPointF bottomRight = centre + QPointF(pill.width() / 2, pill.height() / 2);
    // Both rectangles are parallel to the axes, so two opposite corners inside mean the whole pill
    // is inside.
    return visible.contains(topLeft) && visible.contains(bottomRight);
}

}  // namespace

double levelLabelAngle(double radius, QSizeF pill, const QRectF& visible) {
    const QPointF mid = visible.center();
    const double a0 = (mid.x() == 0 && mid.y() == 0) ? 0 : std::atan2(mid.y(), mid.x());
    if (universeMapPillFits(radius, a0, pill, visible)) return a0;
    const double step = std::numbers::pi / 6;
    // Tries a0 − 30°, a0 + 30°, a0 − 60° and so on out to 180°, so the nearest fitting direction
    // wins and the minus side wins ties. If none fits, a0 is returned although the pill sticks out
    // of the view.
    for (int i = 1; i <= 6; ++i) {
        if (universeMapPillFits(radius, a0 - i * step, pill, visible)) return a0 - i * step;
        if (universeMapPillFits(radius, a0 + i * step, pill, visible)) return a0 + i * step;
    }
    return a0;
}

double smoothedAngle(std::optional<double> previous, double best) {
    // Each call goes a tenth of the remaining way: from 0 towards 1 it gives 0.1, then 0.19 when
    // the result is passed back in. Without a previous angle the best one is taken at once.
    const double prev = previous.value_or(best);
    return prev + (best - prev) * 0.1;
}

}  // namespace tavirol::UniverseMapRules
