#pragma once
// The pan-and-zoom viewer's transform.
//
// A content item of `contentSize` (content units) is shown through a matrix that maps a
// content point p to s·p + t in the viewport: the scale s sits in entry 0 (and 5), the
// translation t in entries 12 and 13. Gestures keep s within [minScale, maxScale] and keep
// the visible part of the content inside the content rectangle grown by the boundary
// margins; matrices set from code (and flights) are taken as they are.
//
// PanZoomController is what PanZoomViewer.qml drives with its drag, pinch, wheel and tap
// handlers. It tracks when and where the last interaction began, reports taps with their
// release position in viewport and content units, and runs flights: a path of matrices
// over a duration with an easing curve. A pan, pinch or wheel zoom that starts stops a
// running flight.
#include <QEasingCurve>
#include <QMarginsF>
#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <limits>
#include <optional>

namespace tavirol {

struct PanZoomLimits {
    double minScale = 0.1;
    double maxScale = 6;
    // How far the content may be moved past the viewport's edges, in content units;
    // an infinite margin leaves that side free.
    QMarginsF margins;
    QSizeF content;
    QSizeF viewport;
};

namespace panZoomMath {

// The largest scale on the two axes.
double scaleOf(const QMatrix4x4& m);
QPointF translationOf(const QMatrix4x4& m);
// Maps p to s·p + t.
QMatrix4x4 matrixOf(double scale, QPointF translation);
QPointF toContent(const QMatrix4x4& m, QPointF viewPoint);
QPointF toViewport(const QMatrix4x4& m, QPointF contentPoint);

double clampScale(double scale, const PanZoomLimits& limits);
// The translation nearest to t that keeps the visible part inside the content rectangle
// grown by the margins; on an axis where the viewport is larger than that rectangle, the
// rectangle is centred.
QPointF clampTranslation(double scale, QPointF t, const PanZoomLimits& limits);
QMatrix4x4 clamped(const QMatrix4x4& m, const PanZoomLimits& limits);

QMatrix4x4 panned(const QMatrix4x4& m, QPointF delta, const PanZoomLimits& limits);
// Grows the map by `factor` about the viewport point `focal` (the content point under it
// stays there), with the scale clamped to the limits and then the translation clamped.
QMatrix4x4 zoomedAbout(const QMatrix4x4& m, QPointF focal, double factor, const PanZoomLimits& limits);
// The same without the boundary margins: only the scale limits apply.
QMatrix4x4 zoomedAboutFree(const QMatrix4x4& m, QPointF focal, double factor, double minScale,
                           double maxScale);
// Scale and translation blended linearly; t = 0 gives a, t = 1 gives b.
QMatrix4x4 lerp(const QMatrix4x4& a, const QMatrix4x4& b, double t);

}  // namespace panZoomMath

// A tap as the viewer saw it.
struct PanZoomTap {
    QPointF position;         // release point in viewport units
    QPointF contentPosition;  // the same in content units
    qint64 releaseMs = 0;
    qint64 interactionStartMs = 0;
    std::optional<QPointF> focalPoint;  // where the last interaction began (viewport units)
    bool panning = false;
    bool scaling = false;

    // A release counts as a tap when no pan or pinch is under way, at least `minHoldMs`
    // have passed since the interaction began and it lies within `maxMovement` of where
    // that interaction began.
    bool isSteady(qint64 minHoldMs, double maxMovement) const;
};

// The named curves of flights.
enum class PanZoomCurve { Linear, EaseInOut, EaseInOutCubic, EaseInOutQuint };
QEasingCurve panZoomEasing(PanZoomCurve curve);

class PanZoomController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QMatrix4x4 matrix READ matrix WRITE setMatrix NOTIFY matrixChanged)
    Q_PROPERTY(double scale READ scale NOTIFY matrixChanged)
    Q_PROPERTY(double translateX READ translateX NOTIFY matrixChanged)
    Q_PROPERTY(double translateY READ translateY NOTIFY matrixChanged)
    Q_PROPERTY(double viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY viewportChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportChanged)
    Q_PROPERTY(double contentWidth READ contentWidth WRITE setContentWidth NOTIFY limitsChanged)
    Q_PROPERTY(double contentHeight READ contentHeight WRITE setContentHeight NOTIFY limitsChanged)
    Q_PROPERTY(double minScale READ minScale WRITE setMinScale NOTIFY limitsChanged)
    Q_PROPERTY(double maxScale READ maxScale WRITE setMaxScale NOTIFY limitsChanged)
    Q_PROPERTY(bool flying READ flying NOTIFY flyingChanged)
    Q_PROPERTY(bool panning READ panning NOTIFY interactionChanged)
    Q_PROPERTY(bool scaling READ scaling NOTIFY interactionChanged)
public:
    explicit PanZoomController(QObject* parent = nullptr);

    const QMatrix4x4& matrix() const { return matrix_; }
    void setMatrix(const QMatrix4x4& m);
    double scale() const { return panZoomMath::scaleOf(matrix_); }
    double translateX() const { return matrix_(0, 3); }
    double translateY() const { return matrix_(1, 3); }

    double viewportWidth() const { return limits_.viewport.width(); }
    double viewportHeight() const { return limits_.viewport.height(); }
    void setViewportWidth(double w);
    void setViewportHeight(double h);
    QSizeF viewportSize() const { return limits_.viewport; }
    double contentWidth() const { return limits_.content.width(); }
    double contentHeight() const { return limits_.content.height(); }
    void setContentWidth(double w);
    void setContentHeight(double h);
    double minScale() const { return limits_.minScale; }
    double maxScale() const { return limits_.maxScale; }
    void setMinScale(double s);
    void setMaxScale(double s);
    void setMargins(QMarginsF margins);
    Q_INVOKABLE void setBoundaryMargins(double left, double top, double right, double bottom);
    const PanZoomLimits& limits() const { return limits_; }

    bool flying() const { return flight_ != nullptr; }
    bool panning() const { return panning_; }
    bool scaling() const { return scaling_; }
    qint64 interactionStartMs() const { return interactionStartMs_; }
    std::optional<QPointF> interactionFocalPoint() const { return focalPoint_; }

    Q_INVOKABLE QPointF toContent(QPointF viewPoint) const { return panZoomMath::toContent(matrix_, viewPoint); }
    Q_INVOKABLE QPointF toViewport(QPointF contentPoint) const {
        return panZoomMath::toViewport(matrix_, contentPoint);
    }

    // Flights. A new flight replaces a running one; `flightFinished` tells that one ran
    // to its end (not when it was stopped).
    void flyTo(const QMatrix4x4& target, int durationMs, PanZoomCurve curve);
    void flyAlong(int durationMs, PanZoomCurve curve, std::function<QMatrix4x4(double)> path);
    Q_INVOKABLE void flyToMatrix(const QMatrix4x4& target, int durationMs, int curve);
    Q_INVOKABLE void stopFlight();

    // What the viewer's handlers report (viewport units).
    Q_INVOKABLE void pressAt(QPointF point);
    Q_INVOKABLE void beginPan(QPointF point);
    Q_INVOKABLE void panBy(QPointF delta);
    Q_INVOKABLE void endPan();
    Q_INVOKABLE void beginPinch(QPointF centroid);
    // `factor` is the growth since the previous update, `delta` the centroid's move.
    Q_INVOKABLE void pinchBy(QPointF centroid, double factor, QPointF delta);
    Q_INVOKABLE void endPinch();
    Q_INVOKABLE void wheelAt(QPointF point, double angleDeltaY);
    Q_INVOKABLE void tapAt(QPointF point);

signals:
    void matrixChanged();
    void viewportChanged();
    void limitsChanged();
    void flyingChanged();
    void interactionChanged();
    void flightFinished();
    void tapped(const tavirol::PanZoomTap& tap);
    // The same for QML: the release point in viewport and in content units.
    void tappedAt(QPointF position, QPointF contentPosition);

private:
    void beginInteraction(QPointF point);
    void finishFlight();

    QMatrix4x4 matrix_;
    PanZoomLimits limits_;
    QVariantAnimation* flight_ = nullptr;
    std::function<QMatrix4x4(double)> path_;
    bool panning_ = false;
    bool scaling_ = false;
    qint64 interactionStartMs_ = 0;
    std::optional<QPointF> focalPoint_;
};

}  // namespace tavirol
