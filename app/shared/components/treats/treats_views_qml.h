/*
 * Offers the pure treats functions to QML as the singleton TreatsViews, mostly passing arguments
 * straight through and converting number types. It holds no state and sends no signals, so a
 * binding that calls it is evaluated again when a property it reads for the arguments changes.
 */
#pragma once
// QML's view of the treats rules (`TreatsViews.dogOffset(t)`, ...): the views draw what
// these functions of time give.
#include "shared/components/treats/treats_math.h"

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class TreatsViewsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TreatsViews)
    QML_SINGLETON
    Q_PROPERTY(double dogWidth READ dogWidth CONSTANT)
public:
    using QObject::QObject;
    double dogWidth() const { return TreatsRoomGeometry::kDogWidth; }
    // The pixel height at which the dog's pictures are decoded for this device pixel ratio.
    Q_INVOKABLE int dogCacheHeight(double devicePixelRatio) const { return TreatsRoomGeometry::dogCacheHeight(devicePixelRatio); }
    // Takes a double because an int parameter would limit QML's numbers to 32 bits: 3000000000
    // still fits here. The cast cuts the fraction toward zero, so 1999.7 is formatted as 1999.
    Q_INVOKABLE QString format(double amount) const { return formatTreats(static_cast<std::int64_t>(amount)); }
    Q_INVOKABLE QString grouped(double amount) const { return formatTreatsGrouped(static_cast<std::int64_t>(amount)); }
    Q_INVOKABLE QString amountText(int amount) const { return treatsAmountText(amount); }
    Q_INVOKABLE double dogOffset(double t) const { return TreatsFeedMoment::dogOffset(t); }
    Q_INVOKABLE double tailAngle(bool playing, bool animate, double t, double wagLoop) const {
        return TreatsMovingDog::tailAngle(playing, animate, t, wagLoop);
    }
    // The rule knows only the time, so the test for a playing moment is added here; otherwise a t
    // left standing after the moment could still show the catch.
    Q_INVOKABLE bool catching(bool playing, double t) const { return playing && TreatsFeedMoment::catching(t); }
    Q_INVOKABLE bool munching(bool playing, double t) const { return playing && TreatsFeedMoment::munching(t); }
    // The rule takes t before playing, the reverse of the order here. Since bool and double
    // convert into each other silently, swapped arguments would still compile.
    Q_INVOKABLE bool eyesClosed(bool playing, double t, double blink) const {
        return TreatsFeedMoment::eyesClosed(t, playing, blink);
    }
    Q_INVOKABLE int heartsFilled(int fedToday, bool playing, double t) const {
        return static_cast<int>(TreatsFeedMoment::heartsFilled(fedToday, playing, t));
    }
    Q_INVOKABLE double heartPop(bool playing, bool animate, double t) const {
        return TreatsFeedMoment::heartPop(playing, animate, t);
    }
    Q_INVOKABLE QPointF mouth(double sceneWidth, bool withBed) const { return TreatsRoomGeometry::mouth(sceneWidth, withBed); }
    Q_INVOKABLE QPointF headTop(double sceneWidth, bool withBed) const {
        return TreatsRoomGeometry::headTop(sceneWidth, withBed);
    }
    Q_INVOKABLE QPointF starRingOffset(int star, int count, double radius) const {
        return treatsStarRingOffset(star, count, radius);
    }
};

}  // namespace tavirol
