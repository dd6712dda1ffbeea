#pragma once
// Helpers on colours and numbers: ColorX and DoubleEx.
#include <QColor>
#include <QImage>
#include <QPainter>

namespace tavirol {

// A colour filter: paints its colour in the given blend mode over a picture.
struct ColorFilter {
    QColor color;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceIn;

    // The picture painted with the colour: with source-in it takes the colour and keeps
    // its shape (its alpha).
    QImage apply(const QImage& image) const;
    bool operator==(const ColorFilter&) const = default;
};

namespace ColorX {
// The source-in filter of the colour: an icon or picture takes the colour, keeps its shape.
ColorFilter filter(const QColor& color);
}  // namespace ColorX

namespace DoubleEx {
// Rounded to two decimals by writing it with exactly two decimals and reading that back.
double toFixed(double value);
}  // namespace DoubleEx

}  // namespace tavirol
