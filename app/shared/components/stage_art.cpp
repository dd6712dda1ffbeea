/*
 * Computes looping stage effects and glyph outlines, and paints the glyphs. wave and cycle turn
 * the shared clock into a position within a period, and the effect functions derive offsets,
 * scales and opacities from it without keeping state. StageMathQml wraps those results for QML.
 * StageGlyph holds the settings of one glyph, schedules a repaint when they change, and builds the
 * matching path or lines afresh in paint.
 */
#include "shared/components/stage_art.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavirol::StageArt {

namespace {
constexpr double kPi = std::numbers::pi;
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

// The period must not be 0. With period 1.6 and phase 0, t = 1/60 is 0.8 s, half a period, and
// gives the peak of 1.
double wave(double t, double period, double phase) {
    return 0.5 - 0.5 * std::cos(2 * kPi * (kLoopSeconds * t - phase) / period);
}

double cycle(double t, double period, double phase) {
    const double v = (kLoopSeconds * t - phase) / period;
    // floor, unlike truncation, keeps times before the phase in range: t = 0, phase 0.6 and period
    // 2.4 give v = -0.25 and f = 0.75.
    const double f = v - std::floor(v);
    // For a tiny negative v the subtraction can round to exactly 1, which would break the
    // half-open range.
    return f >= 1.0 ? 0.0 : f;
}

double easeOutCubic(double x) {
    const double u = 1 - x;
    return 1 - u * u * u;
}

// Runs from 0 to 1 but overshoots on the way: x = 0.5 already gives about 1.09. Callers must allow
// for results above 1.
double easeOutBack(double x) {
    constexpr double c1 = 1.70158;
    constexpr double c3 = c1 + 1;
    const double u = x - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

Sparkle sparkle(double t, double phase) {
    const double w = wave(t, 1.6, phase);
    return {0.45 + 0.55 * w, 0.55 + 0.45 * w};
}

// Falls at constant speed while making one and a half turns, and fades in the last tenth. Halfway
// through a fall of 200 it gives dx 15, dy 100 and full opacity; at c = 0.95 the opacity is 0.5.
Confetti fallingConfetti(double t, double fallDistance, double period, double phase) {
    const double c = cycle(t, period, phase);
    return {30 * c, fallDistance * c, 3 * kPi * c, c < 0.9 ? 1.0 : (1 - c) * 10};
}

// dy is negative because y grows downwards. At c = 0.5 the item is 95 up, at scale 0.8 and opacity
// 0.5.
FloatUp floatUp(double t, double drift, double phase) {
    const double c = cycle(t, kFloatUpPeriod, phase);
    return {drift * c, -kFloatUpRise * c, 0.5 + 0.6 * c, c < 0.15 ? c / 0.15 : 1 - c};
}

Burst burst(double t, double radius, double period, double phase) {
    const double c = cycle(t, period, phase);
    const double e = easeOutCubic(c);
    Burst b;
    b.fade = clamp01(c < 0.7 ? 1.0 : (1 - c) / 0.3);
    b.strokeWidth = 0.07 * radius;
    // Both ends slow down as they move out, the outer one faster, so a line grows from 0.15 to 0.3
    // of the radius. At c = 0.5, e is 0.875 and the line spans about 0.63 to 0.91.
    const double inner = (0.15 + 0.55 * e) * radius;
    const double outer = (0.3 + 0.7 * e) * radius;
    for (int i = 0; i < 10; ++i) {
        const double a = i * 2 * kPi / 10;
        const QPointF dir(std::cos(a), std::sin(a));
        b.lines.emplace_back(QPointF(radius, radius) + dir * inner, QPointF(radius, radius) + dir * outer);
    }
    return b;
}

// Each wedge is followed by a gap of the same width: n = 12 starts one every 30 degrees, 15
// degrees wide. Zero or less gives no wedges and avoids the division.
std::vector<Wedge> rayWedges(int n) {
    std::vector<Wedge> wedges;
    if (n <= 0) return wedges;
    for (int i = 0; i < n; ++i) wedges.push_back({i * 360.0 / n, 180.0 / n});
    return wedges;
}

// Laid out on a 24 by 24 grid and scaled separately on each axis, so a box that is not square
// stretches the star. Each curve joins two tips and bends in towards the centre.
QPainterPath sparklePath(const QSizeF& size) {
    const double sx = size.width() / 24, sy = size.height() / 24;
    auto p = [&](double x, double y) { return QPointF(x * sx, y * sy); };
    QPainterPath path(p(12, 0));
    path.cubicTo(p(13, 7), p(17, 11), p(24, 12));
    path.cubicTo(p(17, 13), p(13, 17), p(12, 24));
    path.cubicTo(p(11, 17), p(7, 13), p(0, 12));
    path.cubicTo(p(7, 11), p(11, 7), p(12, 0));
    path.closeSubpath();
    return path;
}

QPainterPath pawPrintPath(const QSizeF& size) {
    const double sx = size.width() / 24, sy = size.height() / 24;
    QPainterPath path;
    // The middle toes overlap slightly, with centres 4.4 apart and radii of 2.3. The default
    // odd-even rule would leave a hole there.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QPointF(12 * sx, 15.5 * sy), 4.5 * sx, 5.5 * sy);
    const struct { double x, y, r; } toes[] = {{6.2, 9.5, 2.2}, {9.8, 6.2, 2.3}, {14.2, 6.2, 2.3}, {17.8, 9.5, 2.2}};
    for (const auto& t : toes) path.addEllipse(QPointF(t.x * sx, t.y * sy), t.r * sx, t.r * sy);
    return path;
}

// Points are fractions of the box. The outline runs from the tip down the right side, round the
// base and up the left to a smaller tongue at (0.32, 0.18), then dips before returning to the tip.
QPainterPath streakFlamePath(const QSizeF& size) {
    const double w = size.width(), h = size.height();
    auto p = [&](double x, double y) { return QPointF(x * w, y * h); };
    QPainterPath path(p(0.5, 0));
    path.cubicTo(p(0.62, 0.22), p(0.95, 0.38), p(0.95, 0.66));
    path.cubicTo(p(0.95, 0.88), p(0.75, 1), p(0.5, 1));
    path.cubicTo(p(0.25, 1), p(0.05, 0.88), p(0.05, 0.66));
    path.cubicTo(p(0.05, 0.45), p(0.25, 0.35), p(0.32, 0.18));
    path.cubicTo(p(0.38, 0.32), p(0.42, 0.36), p(0.46, 0.38));
    path.cubicTo(p(0.44, 0.22), p(0.46, 0.1), p(0.5, 0));
    path.closeSubpath();
    return path;
}

// Starts at the bottom point, climbs the left side to the notch at (0.5, 0.24) and comes back down
// the right as its mirror image, so an edit on one side needs its counterpart on the other.
QPainterPath heartPath(const QSizeF& size) {
    const double w = size.width(), h = size.height();
    auto p = [&](double x, double y) { return QPointF(x * w, y * h); };
    QPainterPath path(p(0.5, 0.95));
    path.cubicTo(p(0.1, 0.68), p(0, 0.42), p(0.05, 0.25));
    path.cubicTo(p(0.12, 0.02), p(0.42, 0.02), p(0.5, 0.24));
    path.cubicTo(p(0.58, 0.02), p(0.88, 0.02), p(0.95, 0.25));
    path.cubicTo(p(1, 0.42), p(0.9, 0.68), p(0.5, 0.95));
    path.closeSubpath();
    return path;
}

}  // namespace tavirol::StageArt

namespace tavirol {

double StageMathQml::wave(double t, double period, double phase) const { return StageArt::wave(t, period, phase); }
double StageMathQml::cycle(double t, double period, double phase) const { return StageArt::cycle(t, period, phase); }
double StageMathQml::easeOutBack(double x) const { return StageArt::easeOutBack(x); }

QVariantMap StageMathQml::sparkle(double t, double phase) const {
    const auto s = StageArt::sparkle(t, phase);
    return {{QStringLiteral("opacity"), s.opacity}, {QStringLiteral("scale"), s.scale}};
}

QVariantMap StageMathQml::fallingConfetti(double t, double fallDistance, double period, double phase) const {
    const auto c = StageArt::fallingConfetti(t, fallDistance, period, phase);
    return {{QStringLiteral("dx"), c.dx},
            {QStringLiteral("dy"), c.dy},
            {QStringLiteral("rotation"), c.rotation * 180 / std::numbers::pi},
            {QStringLiteral("opacity"), c.opacity}};
}

QVariantMap StageMathQml::floatUp(double t, double drift, double phase) const {
    const auto f = StageArt::floatUp(t, drift, phase);
    return {{QStringLiteral("dx"), f.dx},
            {QStringLiteral("dy"), f.dy},
            {QStringLiteral("scale"), f.scale},
            {QStringLiteral("opacity"), f.opacity}};
}

StageGlyph::StageGlyph(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The setters that emit `changed` get their repaint from this connection, so a new one needs
    // only the signal.
    connect(this, &StageGlyph::changed, this, [this] { update(); });
}

void StageGlyph::setKind(Kind k) {
    // Skipping equal values avoids needless repaints and stops bindings from notifying in circles.
    if (k == kind_) return;
    kind_ = k;
    emit changed();
}
void StageGlyph::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    emit changed();
}
void StageGlyph::setRays(int n) {
    if (n == rays_) return;
    rays_ = n;
    emit changed();
}
void StageGlyph::setGradientStop(double s) {
    if (s == gradientStop_) return;
    gradientStop_ = s;
    emit changed();
}
void StageGlyph::setPeriod(double p) {
    if (p == period_) return;
    period_ = p;
    emit changed();
}
void StageGlyph::setPhase(double p) {
    if (p == phase_) return;
    phase_ = p;
    emit changed();
}
// Has its own signal, so a tick does not repaint the glyphs that stand still. The time is stored
// for every kind, so a glyph switched to Burst starts at the current moment.
void StageGlyph::setClock(double t) {
    if (t == clock_) return;
    clock_ = t;
    emit clockChanged();
    // Only the burst moves with the clock; the rays turn as a whole item.
    if (kind_ == Kind::Burst) update();
}

void StageGlyph::paint(QPainter* painter) {
    const QSizeF size(width(), height());
    if (size.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    switch (kind_) {
    case Kind::Sparkle:
        painter->fillPath(StageArt::sparklePath(size), color_);
        break;
    case Kind::Heart:
        painter->fillPath(StageArt::heartPath(size), color_);
        break;
    case Kind::Paw:
        painter->fillPath(StageArt::pawPrintPath(size), color_);
        break;
    case Kind::Flame: {
        QLinearGradient g(0, 0, 0, size.height());
        g.setColorAt(0, QColor(0xFF, 0xED, 0xD3));
        g.setColorAt(1, QColor(0xFF, 0xD6, 0xA3));
        painter->fillPath(StageArt::streakFlamePath(size), g);
        break;
    }
    case Kind::Rays: {
        const double r = std::min(size.width(), size.height()) / 2;
        const QPointF c(size.width() / 2, size.height() / 2);
        QRadialGradient g(c, r);
        QColor clear = color_;
        // Same colour with zero alpha, so only the opacity changes towards the rim.
        clear.setAlphaF(0);
        g.setColorAt(0, color_);
        // QGradient accepts positions from 0 to 1 only, hence the clamp. A stop of 0.5 keeps the
        // rays solid to half the radius and fades them from there.
        g.setColorAt(std::clamp(gradientStop_, 0.0, 1.0), color_);
        g.setColorAt(1, clear);
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        QPainterPath path;
        for (const auto& w : StageArt::rayWedges(rays_)) {
            // arcTo draws a line from the current point to the start of the arc, so each wedge
            // must begin again at the centre.
            path.moveTo(c);
            // Qt's angles run counter-clockwise; the wedges run clockwise from the x axis.
            path.arcTo(box, -w.startDegrees, -w.spanDegrees);
            path.closeSubpath();
        }
        painter->fillPath(path, g);
        break;
    }
    case Kind::Burst: {
        const double r = std::min(size.width(), size.height()) / 2;
        const auto b = StageArt::burst(clock_, r, period_, phase_);
        QColor c = color_;
        // Multiplying keeps the colour's own transparency: alpha 0.5 at fade 0.5 paints at 0.25.
        c.setAlphaF(c.alphaF() * b.fade);
        QPen pen(c, b.strokeWidth, Qt::SolidLine, Qt::RoundCap);
        // Replaces the NoPen set above, with which drawLine would show nothing.
        painter->setPen(pen);
        // The lines come in a square of side 2r; this centres it in the box. For 100 by 60, r is
        // 30 and the offset is (20, 0).
        const QPointF offset(size.width() / 2 - r, size.height() / 2 - r);
        for (const auto& l : b.lines) painter->drawLine(l.translated(offset));
        break;
    }
    }
}

}  // namespace tavirol
