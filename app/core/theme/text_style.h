#pragma once
// Colours and text styles: the smallest pieces of the theme.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavirol {

// A colour given as 0xAARRGGBB.
inline QColor argb(quint32 v) { return QColor::fromRgba(v); }
// The colour with its opacity set to the given fraction (alpha rounded half away from zero).
QColor withOpacity(const QColor& c, double opacity);

// A text style. Unset members inherit from the surrounding style.
struct TextStyle {
    QString family;
    QStringList fallbacks;
    std::optional<double> size;
    std::optional<int> weight;
    std::optional<double> height;  // line height as a multiple of the size
    std::optional<QColor> color;
    std::optional<double> widthAxis;  // the "wdth" font variation

    // Later members win where set.
    TextStyle merge(const TextStyle& other) const;
    // The font of the style: its family, then its fallbacks, then `localeFamilies` (those of
    // the interface locale's script), then the emoji family; the system falls back after them.
    QFont toFont(const QStringList& localeFamilies = {}) const;
    bool operator==(const TextStyle&) const = default;
};

}  // namespace tavirol
