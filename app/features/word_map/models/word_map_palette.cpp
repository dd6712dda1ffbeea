/*
 * Turns hues and learning progress into the map's colours. tileFill starts from a land's hue,
 * mutes it and blends it towards the background, less so the further a region has progressed.
 */
#include "word_map_palette.h"

#include "core/theme/app_theme.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

WordMapPalette WordMapPalette::ofTheme() {
    const ColorScheme& c = ThemeX::colors();
    WordMapPalette p;
    p.background = c.surfaceContainerHighestOrSurface();
    p.ink = c.onSurface;
    p.accent = c.primary;
    p.onAccent = c.onPrimary;
    return p;
}

QColor WordMapPalette::hueColor(double hue) {
    // fmod keeps the sign, so -30 stays -30 and the next line makes it 330.
    double h = std::fmod(hue, 360.0);
    if (h < 0) h += 360;
    return QColor::fromHslF(static_cast<float>(h / 360.0), 0.75f, 0.32f, 1.0f);
}

QColor WordMapPalette::tileFill(std::optional<double> hue, WordMapRegionStatus status, double t) const {
    QColor base;
    if (hue) {
        double h = std::fmod(*hue, 360.0);
        if (h < 0) h += 360;
        base = QColor::fromHslF(static_cast<float>(h / 360.0), 0.85f, 0.7f, 1.0f);
    } else {
        base = QColor::fromRgba(0xFF9ED2FF).toHsl();
    }
    float bh = 0, bs = 0, bl = 0, ba = 0;
    base.getHslF(&bh, &bs, &bl, &ba);
    // getHslF reports a negative hue for greys, which fromHslF would reject.
    base = QColor::fromHslF(bh < 0 ? 0.0f : bh, bs * 0.415f, bl, ba).toRgb();
    const double f = status == WordMapRegionStatus::unexplored ? 0.6 : status == WordMapRegionStatus::exploring ? 0.36 : 0.1;
    const double c = 1 - (1 - f) * 0.595;
    // k is the background's share. An unexplored tile has c = 1 - 0.4 * 0.595 = 0.762 at the core
    // and reaches about 0.833 at the rim.
    const double k = std::clamp(c + (1 - c) * 0.3 * t, 0.0, 1.0);
    const QColor bg = background.toRgb();
    auto mix = [k](float a, float b) { return a + (b - a) * static_cast<float>(k); };
    return QColor::fromRgbF(mix(base.redF(), bg.redF()), mix(base.greenF(), bg.greenF()), mix(base.blueF(), bg.blueF()),
                            mix(base.alphaF(), bg.alphaF()));
}

// Rounds to tenths: 0.26 becomes 0.3.
double wordMapFadeStep(double v) { return std::round(std::clamp(v, 0.0, 1.0) * 10) / 10; }

}  // namespace tavirol
