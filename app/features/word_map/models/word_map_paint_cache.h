#pragma once
// What the word-lands painter keeps between frames: the blurred glow behind the rim (redrawn
// only when the shape, the progress or the palette change), the words by sense id of the
// indexed shape, and the word label rectangles of the last frame for taps.
#include "features/word_map/models/word_map_labels.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPolygonF>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tavirol {

// A separable Gaussian blur of an ARGB32 premultiplied image, edges clamped.
QImage wordMapGaussianBlur(const QImage& image, double sigma);

class WordMapPaintCache {
public:
    static constexpr int kGlowSize = 640;

    // Re-indexes the words when the shape is another one.
    void prepare(const WordMapShape* shape);
    const WordMapWord* wordBySense(std::int64_t senseId) const;

    // The glow image of the rim tiles: drawn anew only when the key differs.
    const QImage& glowImage(const std::shared_ptr<const WordMapShape>& shape,
                            const std::shared_ptr<const WordMapProgress>& progress, const WordMapPalette& palette);
    // How many times the glow was drawn (the painter's tests watch it).
    int glowDraws() const { return glowDraws_; }

    WordMapTextMeasure& measure() { return measure_; }

    std::vector<std::pair<QRectF, std::int64_t>> labelHits;
    std::optional<std::int64_t> wordLabelAt(QPointF screen) const { return WordMapLabels::wordLabelAt(labelHits, screen); }

    void dispose();

private:
    const WordMapShape* indexed_ = nullptr;
    QHash<std::int64_t, const WordMapWord*> wordsBySense_;
    std::shared_ptr<const WordMapShape> glowShape_;
    std::shared_ptr<const WordMapProgress> glowProgress_;
    std::optional<WordMapPalette> glowPalette_;
    QImage glow_;
    int glowDraws_ = 0;
    WordMapTextMeasure measure_;
};

// The glow: rim tiles filled and stroked wide in their tile colours, blurred.
QImage drawWordMapGlow(const WordMapShape& shape, const WordMapProgress& progress, const WordMapPalette& palette);
// The tile colour of a region (its hue, its progress, how far out it lies).
QColor wordMapTileColor(const WordMapShape& shape, const WordMapProgress& progress, const WordMapPalette& palette,
                        const WordMapRegion& region);

}  // namespace tavirol
