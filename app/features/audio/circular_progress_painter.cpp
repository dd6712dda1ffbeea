/*
 * Draws a progress pie with one routine shared by the QML item and the off-screen picture; the
 * setters keep the value unclamped, signal and ask for a repaint, and the range is applied only
 * while drawing.
 */
#include "features/audio/circular_progress_painter.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavirol {

CircularProgressPainter::CircularProgressPainter(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CircularProgressPainter::setProgress(double progress) {
    // NaN is unequal even to itself, so without this a repeated NaN would pass the test below and
    // signal each time.
    if (std::isnan(progress)) progress = 0.0;
    if (progress == progress_) return;
    progress_ = progress;
    emit progressChanged();
    update();
}

void CircularProgressPainter::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    emit colorChanged();
    update();
}

void CircularProgressPainter::paint(QPainter* painter) { draw(*painter, size(), progress_, color_); }

QImage CircularProgressPainter::render(QSize size, double progress, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QSizeF(size), progress, color);
    return image;
}

void CircularProgressPainter::draw(QPainter& painter, QSizeF size, double progress, const QColor& color) {
    const double p = std::clamp(progress, 0.0, 1.0);
    if (p <= 0.0) return;
    const double d = std::min(size.width(), size.height());
    // Centres the disc: a size of 100 by 60 gives d = 60 and a disc that starts at x = 20, y = 0.
    const QRectF disc((size.width() - d) / 2, (size.height() - d) / 2, d, d);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A whole turn is an ellipse; below it the span is negative for clockwise, so p = 0.25 gives
    // -1440.
    if (p >= 1.0) {
        painter.drawEllipse(disc);
        return;
    }
    // Qt's angles are in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawPie(disc, 90 * 16, -int(std::lround(p * 360.0 * 16.0)));
}

}  // namespace tavirol
