/*
 * Recolours pictures with a painter fill and rounds numbers through text.
 */
#include "shared/extensions/color_x.h"

#include <QString>

namespace tavirol {

QImage ColorFilter::apply(const QImage& image) const {
    // Source-in scales the fill by the alpha already there, so the copy needs an alpha format.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(mode);
    p.fillRect(out.rect(), color);
    p.end();
    return out;
}

ColorFilter ColorX::filter(const QColor& color) { return ColorFilter{color, QPainter::CompositionMode_SourceIn}; }

double DoubleEx::toFixed(double value) { return QString::number(value, 'f', 2).toDouble(); }

}  // namespace tavirol
