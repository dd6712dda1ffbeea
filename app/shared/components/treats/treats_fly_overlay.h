#pragma once
// Flying treats: the process-wide player of flights. One flight at a time lives in the root
// view's top layer (TreatsFlightLayer), so it goes on while the user navigates; the layer's
// one frame animation calls `advance` and draws the stars this object computes from the
// elapsed time. Each star that lands moves its share of the unseen treats into the counter.
// Points are in the root view's coordinates.
#include "base/di/pod.h"
#include "shared/components/treats/treats_math.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

class TreatsFlyOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool flying READ isFlying NOTIFY flyingChanged)
    Q_PROPERTY(QVariantList stars READ stars NOTIFY framed)
    Q_PROPERTY(bool burst READ burst NOTIFY framed)
    Q_PROPERTY(QPointF end READ end NOTIFY flyingChanged)
public:
    using Landing = std::function<void(std::int64_t)>;
    using Completion = std::function<void()>;

    // Not default-constructible, so that QML takes the process instance through create().
    explicit TreatsFlyOverlay(QObject* parent) : QObject(parent) {}
    static TreatsFlyOverlay* create(QQmlEngine*, QJSEngine*);

    bool isFlying() const { return flight_.has_value(); }
    // Starts a flight, or calls `completed` at once when there is nothing to fly or a flight
    // is already on screen.
    void play(std::int64_t amount, QPointF start, QPointF end, Landing landed, Completion completed);
    // The frame animation's tick: moves the running flight on by `ms`, lands the stars whose
    // time came (sound on every second one, a selection haptic each), and ends the flight.
    Q_INVOKABLE void advance(double ms);

    // The start of the next flight, set by the gift scene, taken by the next fly-in.
    Q_INVOKABLE void setPendingOrigin(QPointF point) { pendingOrigin_ = point; }
    std::optional<QPointF> takePendingOrigin();
    std::optional<QPointF> pendingOrigin() const { return pendingOrigin_; }

    // The fly-in host's step: flies the unseen treats from the pending origin (else the
    // source's centre, else 50 % across and 65 % down the window) to the target's centre;
    // without a target on screen, or under reduced motion, shows them all at once.
    Q_INVOKABLE void flyUnseen(QQuickItem* target, QQuickItem* source);

    QVariantList stars() const;
    bool burst() const;
    QPointF end() const { return flight_ ? flight_->end : QPointF(); }
    double elapsedMs() const { return flight_ ? flight_->elapsed : 0; }
    int landedCount() const { return flight_ ? flight_->landed : 0; }

signals:
    void flyingChanged();
    void framed();

private:
    struct Flight {
        QPointF start;
        QPointF end;
        std::vector<std::int64_t> amounts;
        Landing onLanded;
        Completion onCompleted;
        double elapsed = 0;
        int landed = 0;
    };
    std::optional<Flight> flight_;
    std::optional<QPointF> pendingOrigin_;
};

extern const Pod<TreatsFlyOverlay> treatsFlyOverlayPod;

}  // namespace tavirol
