#pragma once
// The glow of a text while its pronunciation loads or plays: a light band sweeping across the
// text's own painted pixels, or, with reduced motion, those pixels in the primary colour. The
// painter takes the look of its source item (a grab, remade when the source changes size) as
// the mask, so nothing is drawn between or around the glyphs.
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QQuickItemGrabResult;

namespace tavirol {

namespace SpeakingShineLook {
// The band's colour: the primary colour mixed 45 % toward white.
QColor bandColor(const QColor& primary);
// The overlay over a child whose painted pixels are `mask` (its alpha counts): with `tint`,
// the mask in `color`; otherwise the band, a horizontal gradient of `color` (transparent at
// 0.3, full from 0.45 to 0.55, transparent at 0.7 of the width), shifted by width × (2t − 1),
// kept where the mask is painted.
QImage overlay(const QImage& mask, double t, const QColor& color, bool tint);
}  // namespace SpeakingShineLook

class SpeakingShinePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The item whose painted pixels glow; the painter lies over it, at its size.
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool tint READ tint WRITE setTint NOTIFY lookChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY lookChanged)
    // True once the source's look is taken (the overlay is drawn from then on).
    Q_PROPERTY(bool masked READ masked NOTIFY maskedChanged)

public:
    explicit SpeakingShinePainter(QQuickItem* parent = nullptr);

    QQuickItem* source() const { return source_; }
    void setSource(QQuickItem* item);
    bool active() const { return active_; }
    void setActive(bool v);
    bool tint() const { return tint_; }
    void setTint(bool v);
    QColor color() const { return color_; }
    void setColor(const QColor& v);
    double phase() const { return phase_; }
    void setPhase(double v);
    bool masked() const { return !mask_.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void activeChanged();
    void lookChanged();
    void maskedChanged();

private:
    void takeMask();

    QPointer<QQuickItem> source_;
    bool active_ = false;
    bool tint_ = false;
    QColor color_;
    double phase_ = 0;
    QImage mask_;
    QSharedPointer<QQuickItemGrabResult> grab_;
    QMetaObject::Connection waitForWindow_;
};

}  // namespace tavirol
