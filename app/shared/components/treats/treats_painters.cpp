/*
 * Draws three decorations as Qt Quick painted items: a fan of rays, a level tag and a ladder
 * badge. A setter stores a changed value, emits its signal and calls update(); Qt Quick later
 * calls paint(), which only reads the stored values. Setters drop equal values, so a binding that
 * writes the same value again costs neither a signal nor a repaint.
 */
#include "shared/components/treats/treats_painters.h"

#include "shared/components/treats/treats_math.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace tavirol {

TreatsRaysPainter::TreatsRaysPainter(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void TreatsRaysPainter::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    emit colorChanged();
    update();
}

void TreatsRaysPainter::paint(QPainter* painter) {
    const QPointF c(width() / 2, height() / 2);
    const double r = std::min(width(), height()) / 2;
    QColor fill = color_;
    // Multiplies by the colour's own alpha, so a half-transparent colour ends at 0.175 and not at
    // 0.35.
    fill.setAlphaF(0.35 * color_.alphaF());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    // Ray 1 runs from 30 to 43.5 degrees, which leaves a gap of 16.5 degrees before ray 2. The
    // angles grow clockwise because y points down.
    for (int i = 0; i < 12; ++i) {
        const double a = (i * 30.0) * M_PI / 180.0;
        const double b = (i * 30.0 + 13.5) * M_PI / 180.0;
        QPainterPath ray;
        ray.moveTo(c);
        ray.lineTo(c + QPointF(std::cos(a) * r, std::sin(a) * r));
        ray.lineTo(c + QPointF(std::cos(b) * r, std::sin(b) * r));
        ray.closeSubpath();
        painter->drawPath(ray);
    }
}

TreatsLevelTag::TreatsLevelTag(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

// The five setters share one signal, so a change of one value makes QML read again whatever is
// bound to the others too.
#define TAVIROL_TAG_SETTER(name, member, type)          \
    void TreatsLevelTag::name(const type& v) {          \
        if (member == v) return;                        \
        member = v;                                     \
        emit changed();                                 \
        update();                                       \
    }
TAVIROL_TAG_SETTER(setTagState, state_, QString)
TAVIROL_TAG_SETTER(setLadderColor, ladder_, QColor)
TAVIROL_TAG_SETTER(setLaterColor, later_, QColor)
TAVIROL_TAG_SETTER(setOutlineColor, outline_, QColor)
TAVIROL_TAG_SETTER(setHoleColor, hole_, QColor)
#undef TAVIROL_TAG_SETTER

void TreatsLevelTag::setProgress(double p) {
    // qFuzzyCompare compares relative to the size of its arguments and is of no use near 0, so
    // both sides are shifted by 1. The value is stored unclamped; paint() limits it to 0..1.
    if (qFuzzyCompare(p + 1, progress_ + 1)) return;
    progress_ = p;
    emit changed();
    update();
}

void TreatsLevelTag::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // Only the width sets the scale. The "next" ring reaches down to 38 + 24 + 2.5 = 64.5 units,
    // so a tag 120 wide needs a height of 129 to show it whole.
    const double s = width() / 60.0;
    painter->scale(s, s);
    const bool later = state_ == QLatin1String("later");
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(later ? outline_ : hole_, 2.5));
    painter->drawEllipse(QPointF(30, 8), 5, 5);
    const QPointF centre(30, 38);
    if (later) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(later_);
        painter->drawEllipse(centre, 24, 24);
    } else if (state_ == QLatin1String("next")) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawEllipse(centre, 24, 24);
        QColor pale = ladder_;
        const double a = 0.22;
        // Mixes 22 % of the ladder colour with 78 % white into an opaque colour: a channel at 0
        // becomes 0.78, one at 1 stays 1.
        pale = QColor::fromRgbF(ladder_.redF() * a + (1 - a), ladder_.greenF() * a + (1 - a), ladder_.blueF() * a + (1 - a));
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(pale, 5, Qt::SolidLine, Qt::RoundCap));
        painter->drawEllipse(centre, 24, 24);
        // At 0 the arc is skipped, because the round cap could still leave a dot at the top.
        if (progress_ > 0) {
            painter->setPen(QPen(ladder_, 5, Qt::SolidLine, Qt::RoundCap));
            const QRectF box(centre.x() - 24, centre.y() - 24, 48, 48);
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. 90 * 16
            // therefore starts at the top and the minus runs clockwise: progress 0.25 gives a span
            // of -1440.
            painter->drawArc(box, 90 * 16, -static_cast<int>(std::round(std::clamp(progress_, 0.0, 1.0) * 360 * 16)));
        }
    } else {
        // Any state text other than "later" and "next" ends here, so an unknown one looks like a
        // reached level.
        painter->setPen(Qt::NoPen);
        painter->setBrush(ladder_);
        painter->drawEllipse(centre, 24, 24);
        QColor ring(Qt::white);
        ring.setAlphaF(0.45);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(ring, 2));
        painter->drawEllipse(centre, 19, 19);
    }
}

TreatsLevelBadge::TreatsLevelBadge(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void TreatsLevelBadge::setRule(const QString& r) {
    if (r == rule_) return;
    rule_ = r;
    emit ruleChanged();
    update();
}

void TreatsLevelBadge::paint(QPainter* painter) {
    // The markup is parsed anew on each paint, so a new rule needs no cache to be cleared.
    QSvgRenderer renderer(TreatsLadderLabels::badgeSvg(rule_));
    renderer.render(painter, QRectF(0, 0, width(), height()));
}

}  // namespace tavirol
