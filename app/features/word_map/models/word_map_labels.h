#pragma once
// The labels of the word-lands map, planned in screen pixels at every frame in a fixed
// priority order (level names on the rings, land names, region names with their progress,
// word labels) against one list of occupied rectangles, so that no two labels overlap.
// Each accepted label occupies its rectangle; the painter draws the planned labels after
// the map. Word labels also become tap targets (`labelHits`).
#include "features/word_map/models/word_map_palette.h"
#include "features/word_map/models/word_map_progress.h"
#include "features/word_map/models/word_map_shape.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

// Text widths of single-line labels, cached (a layout at 100 px scaled to the size).
class WordMapTextMeasure {
public:
    virtual ~WordMapTextMeasure() = default;
    // Width and height of one line of text in pixels.
    virtual QSizeF measure(const QString& text, double size, int weight, double letterSpacing = 0);
    void clear() { widths_.clear(); }

private:
    QHash<int, QHash<QString, double>> widths_;  // weight → text → width at 100 px
};

// The occupied rectangles of one frame. Rectangles that only touch do not overlap. A grid of
// cells finds the rectangles near a candidate; `plainScan` tests every rectangle instead.
class WordMapOccupied {
public:
    explicit WordMapOccupied(bool plainScan = false) : plain_(plainScan) {}
    bool isFree(const QRectF& r) const;
    void add(const QRectF& r);
    const std::vector<QRectF>& all() const { return rects_; }
    static bool overlaps(const QRectF& a, const QRectF& b);

private:
    static constexpr double kCell = 64;
    template <class F>
    void forCells(const QRectF& r, F&& f) const;
    bool plain_;
    std::vector<QRectF> rects_;
    QHash<qint64, std::vector<int>> cells_;
};

struct WordMapLabel {
    enum class Kind { level, land, region, word };
    enum class Look { pill, halo };
    Kind kind = Kind::word;
    Look look = Look::pill;
    QString text;
    QPointF center;
    QRectF rect;
    double size = 12;
    int weight = 500;
    double letterSpacing = 0;
    QColor textColor;
    QColor fill;                      // pill only
    std::optional<QColor> stroke;     // pill only
    double halo = 0;                  // halo text only
    double opacity = 1;               // halo text only: the halo's share
    bool flag = false;                // a flag above a finished region
    std::int64_t senseId = 0;         // word labels
};

struct WordMapLabelFrame {
    const WordMapShape* shape = nullptr;
    const WordMapProgress* progress = nullptr;
    WordMapPalette palette;
    double scale = 1;
    QPointF T;      // screen position of the map centre
    QSizeF size;    // screen size
    std::optional<std::int64_t> selectedWord;
    std::optional<std::int64_t> selectedRegion;
    bool showTranslations = false;
    std::function<QString(const WordMapRegion&)> regionName;
    std::function<QString(const WordMapLand&)> landName;
    std::optional<QRectF> logoRect;  // occupied first (inflated by 4)
    WordMapTextMeasure* measure = nullptr;
    bool plainScan = false;  // test every occupied rectangle (for comparison)

    QPointF toScreen(QPointF p) const { return T + scale * p; }
};

struct WordMapLabelPlan {
    std::vector<WordMapLabel> labels;                       // in planning order
    QSet<std::int64_t> covered;                             // words whose label sits on the dot
    std::vector<std::pair<QRectF, std::int64_t>> labelHits;  // grown word label rectangles
    std::vector<QRectF> occupied;
};

namespace WordMapLabels {
constexpr int kMaxWordLabels = 380;
constexpr double kLogoAspect = 2.7411764705882353;

// Runs every planner the scale asks for.
WordMapLabelPlan plan(const WordMapLabelFrame& frame);

void planLevelLabels(const WordMapLabelFrame& f, WordMapOccupied& occupied, WordMapLabelPlan& out);
void planLandLabels(const WordMapLabelFrame& f, WordMapOccupied& occupied, WordMapLabelPlan& out);
void planRegionLabels(const WordMapLabelFrame& f, WordMapOccupied& occupied, WordMapLabelPlan& out);
void planWordLabels(const WordMapLabelFrame& f, WordMapOccupied& occupied, WordMapLabelPlan& out);

// The first free spot for a label of `size` at `point`: the point itself, then (with far
// placement) below, above, right and left of it; each tested grown by `gap`.
std::optional<QRectF> freeSpot(QPointF point, QSizeF size, const WordMapOccupied& occupied, bool far, double gap);

// The label text of a region: its name, " ✓" when complete, " known/total" while exploring.
QString regionLabelText(const QString& name, const WordMapRegionProgress& progress);

// clamp(coreRadius × 0.3 × s, 40, 100)
double logoWidth(const WordMapData& map, double s);
QRectF logoRect(const WordMapData& map, double s, QPointF T);

// The sense id of the last label rectangle holding the point (left/top inclusive,
// right/bottom exclusive), or none.
std::optional<std::int64_t> wordLabelAt(const std::vector<std::pair<QRectF, std::int64_t>>& hits, QPointF point);
}  // namespace WordMapLabels

}  // namespace tavirol
