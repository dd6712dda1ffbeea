#pragma once
// The colours of the word-lands map and the rule that colours a region's tile by its land's
// hue, its progress and how far out it lies.
#include "features/word_map/models/word_map_progress.h"

#include <QColor>
#include <optional>

namespace tavirol {

struct WordMapPalette {
    QColor background;
    QColor ink;
    QColor accent;
    QColor onAccent;
    QColor fresh = QColor::fromRgba(0xFF5BC353);
    QColor flag = QColor::fromRgba(0xFFD8BF42);

    // From the application theme.
    static WordMapPalette ofTheme();

    // HSL (hue, 0.75, 0.32): labels, dots and dust of a land.
    static QColor hueColor(double hue);
    // The tile colour; `t` is 0 at the core and 1 at the rim.
    QColor tileFill(std::optional<double> hue, WordMapRegionStatus status, double t) const;

    bool operator==(const WordMapPalette&) const = default;
};

// Opacity steps of labels: clamp(v, 0, 1) in tenths.
double wordMapFadeStep(double v);

}  // namespace tavirol
