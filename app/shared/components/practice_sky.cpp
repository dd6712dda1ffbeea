/*
 * Turns an hour of the day into colours, fade factors and positions, keeping no state between
 * calls. skyColors finds the pair of stops around the hour and blends them channel by channel,
 * while sunX and moonX give a progress that arc turns into a point. Hours beyond the range are
 * held at the nearest end, not wrapped.
 */
#include "shared/components/practice_sky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavirol::PracticeSky {

namespace {

struct Stop {
    double hour;
    QRgb top, bottom;
};

// Hours must rise strictly, because skyColors divides by the gap between neighbours. The last row
// repeats the first, so midnight passes without a jump.
constexpr std::array<Stop, 9> kStops{{
    {0, 0xFF0B1645, 0xFF22357F},
    {5, 0xFF1E2A6B, 0xFF4B4F9C},
    {6, 0xFFF6A77D, 0xFFFDE3B5},
    {9, 0xFF7DB7F5, 0xFFCFE6FF},
    {15, 0xFF6FA8EE, 0xFFD6E9FF},
    {18, 0xFFEE7E57, 0xFFFBCB8A},
    {20, 0xFF34307A, 0xFF7A5C9E},
    {22, 0xFF101C52, 0xFF283C8F},
    {24, 0xFF0B1645, 0xFF22357F},
}};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

QColor blend(QRgb a, QRgb b, double f) {
    const auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return QColor(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)), mix(qAlpha(a), qAlpha(b)));
}

}  // namespace

std::pair<QColor, QColor> skyColors(double h) {
    // The bound of 7 keeps i + 1 inside the table. Hour 7.5 stops at i = 2 (6 to 9) and gives f =
    // 0.5.
    size_t i = 0;
    while (i < 7 && !(h <= kStops[i + 1].hour)) ++i;
    const Stop& a = kStops[i];
    const Stop& b = kStops[i + 1];
    const double f = clamp01((h - a.hour) / (b.hour - a.hour));
    return {blend(a.top, b.top, f), blend(a.bottom, b.bottom, f)};
}

double dayFactor(double h) {
    if (h < 6) return clamp01(1 - (6 - h) / 1.2);
    if (h <= 18) return 1;
    return clamp01(1 - (h - 18) / 1.2);
}

// From 6 to 18.5 the second branch is negative or zero, so the clamp holds it at 0.
double nightFactor(double h) { return clamp01(h < 6 ? (6 - h) / 1.5 : (h - 18.5) / 1.5); }

// y grows downwards: the ends lie at (22, 160) and (280, 160), the top at (151, 25).
QPointF arc(double x) { return {22 + 258 * x, 160 - 135 * std::sin(std::numbers::pi * x)}; }

double sunX(double h) { return clamp01((h - 6) / 12); }

// One path spans midnight: hours 24 and 0 both give 0.5. From 6 until 18 it rests at 1.
double moonX(double h) { return clamp01(h >= 18 ? (h - 18) / 12 : (h + 6) / 12); }

double reminderCardVisibility(double c) {
    if (c < 0.08) return 0;
    if (c < 0.16) return (c - 0.08) / 0.08;
    if (c < 0.78) return 1;
    if (c < 0.88) return 1 - (c - 0.78) / 0.1;
    return 0;
}

}  // namespace tavirol::PracticeSky
