#pragma once
// The universe map's rules as plain functions: which releases are taps, what a tap at a far
// zoom does, what it hits, the opening flight, the search and its flight, and the sizes and
// colours of what the painter draws.
#include "features/universe_map/models/quadtree.h"
#include "features/universe_map/models/universe_map_term.h"
#include "shared/components/pan_zoom.h"

#include <QColor>
#include <QMatrix4x4>
#include <QSizeF>

#include <array>
#include <optional>

namespace tavirol {

// A word's place in the quadtree: its position and its index in the word list (the list
// keeps its order when texts or learning states change).
struct UniverseMapPoint : MapEntity {
    int index = 0;
};
using UniverseMapQuadtree = Quadtree<UniverseMapPoint>;

namespace UniverseMapRules {

inline constexpr double kMinScale = 0.03325;
inline constexpr double kMaxScale = 5;
// How far the map may be dragged past the view's edges: left, top, right, bottom.
inline constexpr double kMarginLeft = 5200;
inline constexpr double kMarginTop = 8500;
inline constexpr double kMarginRight = 5200;
inline constexpr double kMarginBottom = 6000;
inline constexpr double kWorldHalf = 5000;
inline constexpr qint64 kTapMinHoldMs = 100;
inline constexpr double kTapMaxMovement = 10;
inline constexpr double kDetailScale = 0.75;  // labels and word taps above it, zoom taps below
inline constexpr double kMinorWordScale = 0.18;
inline constexpr double kIntroStartScale = 0.025;
inline constexpr double kIntroEndScale = 1.85;
inline constexpr double kSearchScale = 3.05;
inline constexpr int kSearchFlightMs = 500;
inline constexpr int kZoomFlightMs = 300;
inline constexpr double kLogoAspectRatio = 233.0 / 85.0;

// The quadtree of the whole world with every word in list order.
UniverseMapQuadtree buildQuadtree(const std::vector<UniverseMapTerm>& words);

bool isTap(const PanZoomTap& tap);
// The zoom of a tap below the detail scale: twice the scale (within the limits) about the
// tapped point, which stays where it is.
QMatrix4x4 zoomInTarget(const QMatrix4x4& current, QPointF viewPoint);
bool isLogoHit(QPointF mapPoint);
// The first word (in the quadtree's order) less than 10 units from the point on both axes.
std::optional<int> hitWord(const UniverseMapQuadtree& tree, QPointF mapPoint);
// The plain scan that the quadtree stands in for (benchmarks and tests).
std::optional<int> hitWordByScan(const std::vector<UniverseMapTerm>& words, QPointF mapPoint);

// The opening flight: the map centre in the middle of the view, from 0.025 to 1.85.
QMatrix4x4 introStart(QSizeF view);
QMatrix4x4 introEnd(QSizeF view);
// The word at (x, y) in the middle of the view at scale 3.05.
QMatrix4x4 searchTarget(QSizeF view, QPointF word);

struct SearchMatch {
    QString text;
    bool exact = false;
};
// The first word whose text equals the query, else the first whose text contains it; both
// compared case-folded, the query otherwise as typed (not trimmed).
std::optional<SearchMatch> findFirstMatchedWord(const std::vector<UniverseMapTerm>& words, const QString& query);
// The first word that shows exactly this text.
std::optional<int> firstWordWithText(const std::vector<UniverseMapTerm>& words, const QString& text);

// Drawing, in map units for scale s.
struct LevelRow {
    const char* label;
    double fraction;
    double radius() const { return fraction * kWorldHalf; }
};
inline constexpr std::array<LevelRow, 5> kLevels{{{"A1", 0.26}, {"A2", 0.41}, {"B1", 0.58}, {"B2", 0.76}, {"C1", 0.999}}};

// Three in four unknown words (by a stable hash of the key) are minor: left out far away.
bool isMinorWord(const UniverseMapTerm& word);
bool isWordDrawn(const UniverseMapTerm& word, double scale, const QRectF& visible);
double dotRadius(UniverseMapWordVariation v, double scale);
bool isDotFilled(UniverseMapWordVariation v, double scale);
double labelFontSize(double scale);

struct WordColors {
    QColor dot;
    QColor labelText;
    QColor labelBox;
    QColor labelBorder;
};
WordColors wordColors(UniverseMapWordVariation v, double scale);
QColor levelColor();

// The level label's best angle: towards the middle of the visible part, or the first of
// 30-degree steps either way at which the pill fits inside it.
double levelLabelAngle(double radius, QSizeF pill, const QRectF& visible);
double smoothedAngle(std::optional<double> previous, double best);

}  // namespace UniverseMapRules

}  // namespace tavirol
