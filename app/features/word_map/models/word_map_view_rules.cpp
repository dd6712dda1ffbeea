/*
 * Answers three kinds of question about the map without keeping state: where the camera stands,
 * what a tap hits and which word a query finds. cameraFor solves the screen equation for the
 * translation and mapPointAtFocus solves it for the map point, so each undoes the other; flightAt
 * blends point and scale, then goes through cameraFor. tapAt asks the logo, then the words, then
 * the regions, and the first match wins.
 */
#include "word_map_view_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavirol {

namespace WordMapViewRules {

QPointF focusOf(QSizeF size) { return {size.width() / 2, 0.36 * size.height()}; }

WordMapCamera cameraFor(QPointF mapPoint, QSizeF size, double s, QPointF origin) {
    const QPointF scene = origin + mapPoint;
    const QPointF focus = focusOf(size);
    return {s, QPointF(focus.x() - s * scene.x(), focus.y() - s * scene.y())};
}

double startScale(QSizeF size, double radius) {
    // For a 400 × 800 view and radius 1000 the fit is min(400, 560) = 400, so the scale is 400 /
    // 2200 × 0.85 ≈ 0.155.
    const double fit = std::min(size.width(), 0.7 * size.height());
    return std::max(fit / (2.2 * radius) * 0.85, 0.1);
}

QPointF mapPointAtFocus(const WordMapCamera& camera, QSizeF size, QPointF origin) {
    return (focusOf(size) - camera.translation) / camera.scale - origin;
}

WordMapCamera flightAt(QPointF fromPoint, double fromScale, QPointF toPoint, double toScale, double t, QSizeF size,
                       QPointF origin) {
    const double s1 = std::clamp(toScale, kMinScale, kMaxScale);
    // Blending logarithms makes equal steps of t multiply the zoom by equal factors: halfway from
    // 0.4 to 1.6 the scale is 0.8, not 1.0. fromScale must be above zero.
    const double scale = std::exp(std::log(fromScale) + (std::log(s1) - std::log(fromScale)) * t);
    const QPointF point = fromPoint + (toPoint - fromPoint) * t;
    return cameraFor(point, size, scale, origin);
}

double easeInOutCubic(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }
double easeInOutQuint(double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }

std::optional<std::size_t> nearestWord(const WordMapShape& shape, const WordMapProgress& progress, QPointF p,
                                       bool onlyUsers, double maxDistance) {
    std::optional<std::size_t> best;
    double bestDistance = maxDistance;
    const auto& words = shape.data.words();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& w = words[i];
        if (onlyUsers && progress.stateOf(w.senseId) == WordMapWordState::notAdded) continue;
        const double d = std::hypot(w.x - p.x(), w.y - p.y());
        // The strict comparison leaves out a word at exactly maxDistance.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

Tap tapAt(const WordMapShape& shape, const WordMapProgress& progress, const WordMapCamera& camera, QPointF scenePos,
          QPointF origin, const std::vector<std::pair<QRectF, std::int64_t>>& labelHits) {
    const double s = camera.scale;
    const QPointF p = scenePos - origin;
    Tap tap;
    const double lw = WordMapLabels::logoWidth(shape.data, s);
    // The logo width is in screen pixels, so dividing by the scale gives map units around the
    // centre (0, 0).
    if (std::abs(p.x()) < lw / 2 / s && std::abs(p.y()) < lw / 2 / s / WordMapLabels::kLogoAspect) {
        tap.kind = Tap::Kind::logo;
        return tap;
    }
    if (s >= 0.9) {
        // Label rectangles are in screen pixels, so the tap is taken there too.
        const QPointF screen = camera.translation + s * scenePos;
        std::optional<std::size_t> index;
        if (auto sense = WordMapLabels::wordLabelAt(labelHits, screen)) {
            const auto& words = shape.data.words();
            for (std::size_t i = 0; i < words.size(); ++i)
                if (words[i].senseId == *sense) {
                    index = i;
                    break;
                }
        }
        // Without a label hit the nearest word counts, within 22 pixels: 11 map units at scale 2.
        // Below scale 1.5 words not yet added are passed over.
        if (!index) index = nearestWord(shape, progress, p, s < 1.5, kWordTapPixels / s);
        if (index) {
            tap.kind = Tap::Kind::word;
            tap.wordIndex = *index;
            tap.senseId = shape.data.words()[*index].senseId;
            return tap;
        }
    }
    if (auto region = shape.regionAt(p)) {
        tap.kind = Tap::Kind::region;
        tap.region = region;
        tap.fly = s < 0.9;
        return tap;
    }
    return tap;
}

}  // namespace WordMapViewRules

std::optional<WordMapSearchHit> findWordMapWord(const std::vector<WordMapWord>& words, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return std::nullopt;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].text.toLower() == q || words[i].translation.toLower() == q) return WordMapSearchHit{i, true};
    // A second pass lets a later exact match beat an earlier partial one: "art" finds "art" even
    // when "party" stands before it.
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].text.toLower().contains(q) || words[i].translation.toLower().contains(q))
            return WordMapSearchHit{i, false};
    return std::nullopt;
}

}  // namespace tavirol
