#pragma once
// The practice sky's math: the sky colours, the day and night factors, the arc of the sun
// and the moon, for a real-valued hour h in 0...24 (design size 326 x 300).
// PracticeSkyStage.qml draws from PracticeSkyModel.
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>
#include <utility>

namespace tavirol::PracticeSky {

// The top and bottom colours of the sky at h (blended between the two nearest stops).
std::pair<QColor, QColor> skyColors(double h);
// 1 by day, fading over 4.8-6 and 18-19.2.
double dayFactor(double h);
// 1 by night, fading out over 4.5-6 and in over 18.5-20.
double nightFactor(double h);
// The top-left corner of a body's box at x in 0...1 of its arc.
QPointF arc(double x);
double sunX(double h);
double moonX(double h);
// The reminder card's visibility at a point c in 0...1 of its 4.8 s cycle.
double reminderCardVisibility(double c);

}  // namespace tavirol::PracticeSky

namespace tavirol {

class PracticeSkyModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double hour READ hour WRITE setHour NOTIFY changed)
    Q_PROPERTY(QColor top READ top NOTIFY changed)
    Q_PROPERTY(QColor bottom READ bottom NOTIFY changed)
    Q_PROPERTY(double day READ day NOTIFY changed)
    Q_PROPERTY(double night READ night NOTIFY changed)
    Q_PROPERTY(QPointF sun READ sun NOTIFY changed)
    Q_PROPERTY(QPointF moon READ moon NOTIFY changed)
public:
    using QObject::QObject;
    double hour() const { return hour_; }
    void setHour(double h) {
        if (h == hour_) return;
        hour_ = h;
        emit changed();
    }
    QColor top() const { return PracticeSky::skyColors(hour_).first; }
    QColor bottom() const { return PracticeSky::skyColors(hour_).second; }
    double day() const { return PracticeSky::dayFactor(hour_); }
    double night() const { return PracticeSky::nightFactor(hour_); }
    QPointF sun() const { return PracticeSky::arc(PracticeSky::sunX(hour_)); }
    QPointF moon() const { return PracticeSky::arc(PracticeSky::moonX(hour_)); }
    Q_INVOKABLE double cardVisibility(double c) const { return PracticeSky::reminderCardVisibility(c); }

signals:
    void changed();

private:
    double hour_ = 0;
};

}  // namespace tavirol
