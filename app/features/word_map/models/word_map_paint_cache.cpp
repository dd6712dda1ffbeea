/*
 * Draws the soft glow behind the map's rim and reuses it until its inputs change. glowImage
 * compares shape, progress and palette with those of the last drawing; on a mismatch
 * drawWordMapGlow paints the rim tiles in the colours of wordMapTileColor and passes the picture
 * through wordMapGaussianBlur. The word index is separate: prepare fills it and wordBySense reads
 * it, so prepare must have run for the current shape first. The index holds plain pointers into
 * that shape, which has to stay alive while they are used.
 */
#include "word_map_paint_cache.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavirol {

QImage wordMapGaussianBlur(const QImage& source, double sigma) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma <= 0 || image.isNull()) return image;
    // Three sigmas hold nearly all of the bell curve's weight. A sigma of 15.06 gives radius 46
    // and a kernel of 93 weights.
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const float v = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
        kernel[static_cast<std::size_t>(i + radius)] = v;
        sum += v;
    }
    // Scaling the weights to a sum of 1 keeps flat areas at their brightness although the curve's
    // tails are cut off.
    for (auto& v : kernel) v /= sum;
    const int w = image.width();
    const int h = image.height();
    // Floats carry the fractions from one pass to the next, so rounding happens once, at the end.
    // Each pixel takes four slots: alpha, red, green, blue.
    std::vector<float> a(static_cast<std::size_t>(w) * h * 4);
    std::vector<float> b(a.size());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t o = (static_cast<std::size_t>(y) * w + x) * 4;
            a[o] = static_cast<float>(qAlpha(line[x]));
            a[o + 1] = static_cast<float>(qRed(line[x]));
            a[o + 2] = static_cast<float>(qGreen(line[x]));
            a[o + 3] = static_cast<float>(qBlue(line[x]));
        }
    }
    // Horizontal pass a → b, vertical pass b → a.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                // Samples beyond the border repeat the edge pixel, so the weights still add up to
                // 1 there.
                const int sx = std::clamp(x + k, 0, w - 1);
                const std::size_t o = (static_cast<std::size_t>(y) * w + sx) * 4;
                const float kv = kernel[static_cast<std::size_t>(k + radius)];
                for (int c = 0; c < 4; ++c) acc[c] += a[o + c] * kv;
            }
            const std::size_t d = (static_cast<std::size_t>(y) * w + x) * 4;
            for (int c = 0; c < 4; ++c) b[d + c] = acc[c];
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                const int sy = std::clamp(y + k, 0, h - 1);
                const std::size_t o = (static_cast<std::size_t>(sy) * w + x) * 4;
                const float kv = kernel[static_cast<std::size_t>(k + radius)];
                for (int c = 0; c < 4; ++c) acc[c] += b[o + c] * kv;
            }
            const std::size_t d = (static_cast<std::size_t>(y) * w + x) * 4;
            for (int c = 0; c < 4; ++c) a[d + c] = acc[c];
        }
    for (int y = 0; y < h; ++y) {
        // The writable scanLine detaches the image, so a source that shares its pixels is not
        // altered.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t o = (static_cast<std::size_t>(y) * w + x) * 4;
            auto ch = [&](int c) { return std::clamp(static_cast<int>(std::lround(a[o + c])), 0, 255); };
            const int alpha = ch(0);
            // A premultiplied colour may not exceed its alpha, and separate rounding could push it
            // one above, hence the cap.
            line[x] = qRgba(std::min(ch(1), alpha), std::min(ch(2), alpha), std::min(ch(3), alpha), alpha);
        }
    }
    return image;
}

void WordMapPaintCache::prepare(const WordMapShape* shape) {
    if (shape == indexed_) return;
    indexed_ = shape;
    wordsBySense_.clear();
    if (!shape) return;
    // A sense id that occurs twice keeps its last word, because insert replaces the earlier one.
    for (const auto& w : shape->data.words()) wordsBySense_.insert(w.senseId, &w);
}

const WordMapWord* WordMapPaintCache::wordBySense(std::int64_t senseId) const { return wordsBySense_.value(senseId, nullptr); }

QColor wordMapTileColor(const WordMapShape& shape, const WordMapProgress& progress, const WordMapPalette& palette,
                        const WordMapRegion& region) {
    const double R = shape.data.radius();
    const double C = shape.data.coreRadius();
    // Maps the middle of the region's ring to 0 at the core and 1 at the rim. With C = 200 and R =
    // 1000, a ring from 400 to 600 gives (500 - 200) / 800 = 0.375.
    const double t = R - C == 0 ? 0.0 : std::clamp(((region.innerRadius + region.outerRadius) / 2 - C) / (R - C), 0.0, 1.0);
    return palette.tileFill(shape.hueOfList(region.collectionId), progress.regionOf(region).status(), t);
}

QImage drawWordMapGlow(const WordMapShape& shape, const WordMapProgress& progress, const WordMapPalette& palette) {
    const int size = WordMapPaintCache::kGlowSize;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double R = shape.data.radius();
    // Pixels per map unit: the image spans 1.7 R to each side of the centre, leaving room for the
    // glow outside the rim. R = 1000 gives about 0.188.
    const double k = size / (2 * 1.7 * R);
    {
        // The inner block ends the painter before the blur reads the pixels.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(size / 2.0, size / 2.0);
        p.scale(k, k);
        for (const auto& r : shape.data.regions()) {
            // Only regions that reach the rim, within half a unit, contribute to the glow.
            if (r.outerRadius < R - 0.5) continue;
            auto tile = shape.tiles.constFind(r.collectionId);
            if (tile == shape.tiles.constEnd()) continue;
            const QColor colour = wordMapTileColor(shape, progress, palette, r);
            QPainterPath path;
            path.addPolygon(*tile);
            path.closeSubpath();
            p.fillPath(path, colour);
            // The width is in map units because the painter is scaled. Half of it, 81.6 units,
            // falls outside the tile's outline.
            QPen pen(colour, 163.2);
            pen.setJoinStyle(Qt::RoundJoin);
            p.strokePath(path, pen);
        }
    }
    // Sigma is 80 map units, turned into pixels.
    return wordMapGaussianBlur(image, 80 * k);
}

const QImage& WordMapPaintCache::glowImage(const std::shared_ptr<const WordMapShape>& shape,
                                           const std::shared_ptr<const WordMapProgress>& progress,
                                           const WordMapPalette& palette) {
    // Shape and progress compare by pointer, the palette by value. A null glow never counts as a
    // hit.
    if (shape == glowShape_ && progress == glowProgress_ && glowPalette_ && *glowPalette_ == palette && !glow_.isNull())
        return glow_;
    // Clearing first means that a missing shape or progress yields a null image instead of the
    // previous glow.
    glow_ = QImage();
    glowShape_ = shape;
    glowProgress_ = progress;
    glowPalette_ = palette;
    if (shape && progress) {
        glow_ = drawWordMapGlow(*shape, *progress, palette);
        ++glowDraws_;
    }
    return glow_;
}

// Drops the glow together with its keys, which also releases the shared shape and progress. The
// word index and the draw counter stay as they are.
void WordMapPaintCache::dispose() {
    glow_ = QImage();
    glowShape_.reset();
    glowProgress_.reset();
    glowPalette_.reset();
}

}  // namespace tavirol
