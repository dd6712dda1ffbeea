/*
 * Keeps one matrix, made of a single scale and a translation, that gestures, code and timed
 * flights all change. The pure functions split a matrix into those two parts, alter them and build
 * a new one, so unequal axis scales or a rotation do not survive a gesture. In the controller each
 * new matrix goes through setMatrix, which signals real changes only. Pan, pinch and wheel results
 * are held within the limits, while a flight writes whatever its path returns. A gesture's begin
 * call has to come before its updates, as it stops the flight that would otherwise overwrite them.
 */
#include "shared/components/pan_zoom.h"

#include "base/time/clock.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

namespace panZoomMath {

// Signs are dropped: entries -2 and 1 give 2, and a matrix rebuilt from that is no longer
// mirrored.
double scaleOf(const QMatrix4x4& m) {
    return std::max(std::abs(double(m(0, 0))), std::abs(double(m(1, 1))));
}

QPointF translationOf(const QMatrix4x4& m) { return {m(0, 3), m(1, 3)}; }

QMatrix4x4 matrixOf(double scale, QPointF translation) {
    QMatrix4x4 m;
    m(0, 0) = float(scale);
    m(1, 1) = float(scale);
    m(0, 3) = float(translation.x());
    m(1, 3) = float(translation.y());
    return m;
}

// Inverts each axis on its own: with scale 2 and translation 10, viewport 50 maps to content 20. A
// zero scale has no inverse and yields the origin.
QPointF toContent(const QMatrix4x4& m, QPointF viewPoint) {
    const double sx = m(0, 0);
    const double sy = m(1, 1);
    if (sx == 0 || sy == 0) return {};
    return {(viewPoint.x() - m(0, 3)) / sx, (viewPoint.y() - m(1, 3)) / sy};
}

QPointF toViewport(const QMatrix4x4& m, QPointF contentPoint) {
    return {m(0, 0) * contentPoint.x() + m(0, 3), m(1, 1) * contentPoint.y() + m(1, 3)};
}

// std::clamp needs ordered bounds, so the upper one is raised to minScale if need be: limits 3 and
// 2 always give 3.
double clampScale(double scale, const PanZoomLimits& limits) {
    return std::clamp(scale, limits.minScale, std::max(limits.minScale, limits.maxScale));
}

namespace {

// One axis: the boundary runs from lo to hi in content units, the viewport is `view` long.
double panZoomClampAxis(double scale, double t, double lo, double hi, double view) {
    // At scale 2, with a boundary from 0 to 100 and a view of 150, most is 0 and least is -50, so
    // t = 20 becomes 0.
    const double most = -scale * lo;          // boundary's start at the viewport's start
    const double least = view - scale * hi;   // boundary's end at the viewport's end
    // The scaled boundary is shorter than the view, and the bounds are in the wrong order for
    // std::clamp. At scale 1 the same boundary gives 0 and 50, hence a centred 25.
    if (least > most) {
        if (std::isinf(lo) || std::isinf(hi)) return t;
        return (most + least) / 2;
    }
    // With a positive scale an infinite margin makes its bound infinite, which leaves t free on
    // that side.
    return std::clamp(t, least, most);
}

}  // namespace

// Margins are in content units and so grow with the scale: a left margin of 10 at scale 2 lets the
// content move 20 viewport units to the right.
QPointF clampTranslation(double scale, QPointF t, const PanZoomLimits& limits) {
    const QMarginsF& mg = limits.margins;
    return {panZoomClampAxis(scale, t.x(), -mg.left(), limits.content.width() + mg.right(),
                             limits.viewport.width()),
            panZoomClampAxis(scale, t.y(), -mg.top(), limits.content.height() + mg.bottom(),
                             limits.viewport.height())};
}

// The scale is settled first because the translation's bounds depend on it.
QMatrix4x4 clamped(const QMatrix4x4& m, const PanZoomLimits& limits) {
    const double s = clampScale(scaleOf(m), limits);
    return matrixOf(s, clampTranslation(s, translationOf(m), limits));
}

// Only the translation is clamped, so a scale set from code outside the limits survives a pan.
QMatrix4x4 panned(const QMatrix4x4& m, QPointF delta, const PanZoomLimits& limits) {
    const double s = scaleOf(m);
    return matrixOf(s, clampTranslation(s, translationOf(m) + delta, limits));
}

QMatrix4x4 zoomedAboutFree(const QMatrix4x4& m, QPointF focal, double factor, double minScale,
                           double maxScale) {
    const double s = scaleOf(m);
    // Keeps the division below away from zero; the negated test also turns down a NaN factor.
    if (s <= 0 || !(factor > 0)) return m;
    const double s2 = std::clamp(s * factor, minScale, std::max(minScale, maxScale));
    // Taken from the clamped scale, so at a limit f is 1 and the content does not slide. From
    // scale 5 with factor 2 and maximum 6, f is 1.2; with focal 100 and t = 0 the new translation
    // is -20, and content point 20 stays at 100.
    const double f = s2 / s;
    // The content point under `focal` stays there: t' = focal − (focal − t)·f.
    const QPointF t = translationOf(m);
    return matrixOf(s2, focal - (focal - t) * f);
}

// The boundary has the last word: near an edge the content point may leave the focal point.
QMatrix4x4 zoomedAbout(const QMatrix4x4& m, QPointF focal, double factor, const PanZoomLimits& limits) {
    const QMatrix4x4 z = zoomedAboutFree(m, focal, factor, limits.minScale, limits.maxScale);
    const double s = scaleOf(z);
    return matrixOf(s, clampTranslation(s, translationOf(z), limits));
}

QMatrix4x4 lerp(const QMatrix4x4& a, const QMatrix4x4& b, double t) {
    const double s = scaleOf(a) + (scaleOf(b) - scaleOf(a)) * t;
    const QPointF ta = translationOf(a);
    const QPointF tb = translationOf(b);
    return matrixOf(s, ta + (tb - ta) * t);
}

}  // namespace panZoomMath

// Both bounds are inclusive. Without a recorded starting point the movement is not checked, only
// the hold time.
bool PanZoomTap::isSteady(qint64 minHoldMs, double maxMovement) const {
    if (panning || scaling) return false;
    if (focalPoint) {
        const QPointF d = position - *focalPoint;
        if (std::hypot(d.x(), d.y()) > maxMovement) return false;
    }
    return releaseMs - interactionStartMs >= minHoldMs;
}

QEasingCurve panZoomEasing(PanZoomCurve curve) {
    switch (curve) {
    case PanZoomCurve::Linear: return QEasingCurve(QEasingCurve::Linear);
    case PanZoomCurve::EaseInOut: {
        // The common CSS-style ease-in-out: a cubic Bézier through (0.42, 0) and (0.58, 1).
        QEasingCurve c(QEasingCurve::BezierSpline);
        // The first two points are the control points; the last is the segment's end, which must
        // be (1, 1) for the curve to arrive at full progress.
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }
    case PanZoomCurve::EaseInOutCubic: return QEasingCurve(QEasingCurve::InOutCubic);
    case PanZoomCurve::EaseInOutQuint: return QEasingCurve(QEasingCurve::InOutQuint);
    }
    return QEasingCurve(QEasingCurve::Linear);
}

// Until a first press, hold times count from construction and there is no focal point.
PanZoomController::PanZoomController(QObject* parent)
    : QObject(parent), interactionStartMs_(clockPod().now().millis()) {}

// Stops the signal when nothing moved, as when a drag pushes on against the boundary.
void PanZoomController::setMatrix(const QMatrix4x4& m) {
    if (m == matrix_) return;
    matrix_ = m;
    emit matrixChanged();
}

// Like the other size and limit setters, stores the value and signals; the matrix is not clamped
// again until the next gesture.
void PanZoomController::setViewportWidth(double w) {
    if (w == limits_.viewport.width()) return;
    limits_.viewport.setWidth(w);
    emit viewportChanged();
}

void PanZoomController::setViewportHeight(double h) {
    if (h == limits_.viewport.height()) return;
    limits_.viewport.setHeight(h);
    emit viewportChanged();
}

void PanZoomController::setContentWidth(double w) {
    if (w == limits_.content.width()) return;
    limits_.content.setWidth(w);
    emit limitsChanged();
}

void PanZoomController::setContentHeight(double h) {
    if (h == limits_.content.height()) return;
    limits_.content.setHeight(h);
    emit limitsChanged();
}

void PanZoomController::setMinScale(double s) {
    if (s == limits_.minScale) return;
    limits_.minScale = s;
    emit limitsChanged();
}

void PanZoomController::setMaxScale(double s) {
    if (s == limits_.maxScale) return;
    limits_.maxScale = s;
    emit limitsChanged();
}

void PanZoomController::setMargins(QMarginsF margins) {
    limits_.margins = margins;
    emit limitsChanged();
}

void PanZoomController::setBoundaryMargins(double left, double top, double right, double bottom) {
    setMargins(QMarginsF(left, top, right, bottom));
}

// The start is captured by value, since matrix_ itself changes with each step of the flight.
void PanZoomController::flyTo(const QMatrix4x4& target, int durationMs, PanZoomCurve curve) {
    const QMatrix4x4 from = matrix_;
    flyAlong(durationMs, curve, [from, target](double t) { return panZoomMath::lerp(from, target, t); });
}

void PanZoomController::flyAlong(int durationMs, PanZoomCurve curve, std::function<QMatrix4x4(double)> path) {
    // Remembered so that replacing a running flight does not signal flyingChanged: flying() is
    // true before and after.
    const bool wasFlying = flying();
    if (flight_) {
        // Disconnected before path_ is replaced, so the old animation can neither write through
        // the new path nor finish the new flight. deleteLater is used because this may run inside
        // one of its own signals.
        flight_->disconnect(this);
        flight_->stop();
        flight_->deleteLater();
        flight_ = nullptr;
    }
    path_ = std::move(path);
    // No animation is made: the end is applied at once and flightFinished is emitted before the
    // call returns.
    if (durationMs <= 0) {
        setMatrix(path_(1.0));
        path_ = nullptr;
        if (wasFlying) emit flyingChanged();
        emit flightFinished();
        return;
    }
    flight_ = new QVariantAnimation(this);
    flight_->setStartValue(0.0);
    flight_->setEndValue(1.0);
    flight_->setDuration(durationMs);
    flight_->setEasingCurve(panZoomEasing(curve));
    connect(flight_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (path_) setMatrix(path_(v.toDouble()));
    });
    connect(flight_, &QVariantAnimation::finished, this, &PanZoomController::finishFlight);
    setMatrix(path_(0.0));
    flight_->start();
    if (!wasFlying) emit flyingChanged();
}

void PanZoomController::flyToMatrix(const QMatrix4x4& target, int durationMs, int curve) {
    // Out-of-range numbers from QML are pulled to the nearest curve: -1 becomes Linear, 7 becomes
    // EaseInOutQuint.
    flyTo(target, durationMs, static_cast<PanZoomCurve>(std::clamp(curve, 0, 3)));
}

void PanZoomController::finishFlight() {
    // Lands exactly on the path's end, whatever the last animated value was.
    if (path_) setMatrix(path_(1.0));
    path_ = nullptr;
    if (flight_) {
        flight_->deleteLater();
        flight_ = nullptr;
    }
    emit flyingChanged();
    emit flightFinished();
}

// The matrix stays where the last step left it.
void PanZoomController::stopFlight() {
    if (!flight_) return;
    flight_->disconnect(this);
    flight_->stop();
    flight_->deleteLater();
    flight_ = nullptr;
    path_ = nullptr;
    emit flyingChanged();
}

void PanZoomController::beginInteraction(QPointF point) {
    focalPoint_ = point;
    interactionStartMs_ = clockPod().now().millis();
}

void PanZoomController::pressAt(QPointF point) { beginInteraction(point); }

void PanZoomController::beginPan(QPointF point) {
    stopFlight();
    // A pan that begins during a pinch keeps the pinch's starting point and time.
    if (!scaling_) beginInteraction(point);
    panning_ = true;
    emit interactionChanged();
}

void PanZoomController::panBy(QPointF delta) {
    if (scaling_) return;  // the pinch moves the map while it lasts
    setMatrix(panZoomMath::panned(matrix_, delta, limits_));
}

// The starting point and time are kept, so a tap reported after the drag is still measured from
// where it began.
void PanZoomController::endPan() {
    panning_ = false;
    emit interactionChanged();
}

void PanZoomController::beginPinch(QPointF centroid) {
    stopFlight();
    beginInteraction(centroid);
    scaling_ = true;
    emit interactionChanged();
}

void PanZoomController::pinchBy(QPointF centroid, double factor, QPointF delta) {
    // The move comes first, to bring the held content under the new centroid; the zoom then keeps
    // it there. Zooming first would hold a different point.
    const QMatrix4x4 movedMatrix = panZoomMath::panned(matrix_, delta, limits_);
    setMatrix(panZoomMath::zoomedAbout(movedMatrix, centroid, factor, limits_));
}

void PanZoomController::endPinch() {
    scaling_ = false;
    emit interactionChanged();
}

void PanZoomController::wheelAt(QPointF point, double angleDeltaY) {
    stopFlight();
    // One notch (120) grows the map by about a fifth.
    const double factor = std::exp(angleDeltaY / 600.0);
    setMatrix(panZoomMath::zoomedAbout(matrix_, point, factor, limits_));
}

// Reports each tap without judging it; a receiver of `tapped` can ask isSteady.
void PanZoomController::tapAt(QPointF point) {
    PanZoomTap tap;
    tap.position = point;
    tap.contentPosition = toContent(point);
    tap.releaseMs = clockPod().now().millis();
    tap.interactionStartMs = interactionStartMs_;
    tap.focalPoint = focalPoint_;
    tap.panning = panning_;
    tap.scaling = scaling_;
    emit tapped(tap);
    emit tappedAt(tap.position, tap.contentPosition);
}

}  // namespace tavirol
