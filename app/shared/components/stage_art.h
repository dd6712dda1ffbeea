#pragma once
// The stage art's clock math and glyphs. A stage owns one looping clock t in 0...1 over 48
// seconds; every effect is a pure function of it, reading time as s = 48 t, so periods that
// divide 48 loop without a jump. The QML effects (StageSparkle, StageFallingConfetti,
// StageFloatUp, StageBurst, StageRays) read these through the singleton `StageMath`, and
// the glyphs are drawn by `StageGlyph`.
#include <QColor>
#include <QLineF>
#include <QObject>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tavirol::StageArt {

inline constexpr double kLoopSeconds = 48.0;

// 0.5 − 0.5 cos(2π (48t − φ) / P): 0 at s = φ, 1 at s = φ + P/2.
double wave(double t, double period, double phase);
// The fractional part of (48t − φ) / P, in [0, 1).
double cycle(double t, double period, double phase);
double easeOutCubic(double x);
double easeOutBack(double x);

struct Sparkle {
    double opacity = 0;
    double scale = 0;
};
// Twinkles with a 1.6 s wave: opacity 0.45...1, scale 0.55...1.
Sparkle sparkle(double t, double phase);

struct Confetti {
    double dx = 0, dy = 0;
    double rotation = 0;  // radians
    double opacity = 1;
};
Confetti fallingConfetti(double t, double fallDistance, double period, double phase);

struct FloatUp {
    double dx = 0, dy = 0;
    double scale = 0.5;
    double opacity = 0;
};
inline constexpr double kFloatUpPeriod = 2.4;
inline constexpr double kFloatUpRise = 190.0;
// Rises 190 over 2.4 s while growing from 0.5 to 1.1; fades in over the first 15 % of its
// cycle, then out linearly to 0 at the cycle's end.
FloatUp floatUp(double t, double drift, double phase);

struct Burst {
    double fade = 0;           // opacity of the lines
    std::vector<QLineF> lines; // in a square of side 2R, centred at (R, R)
    double strokeWidth = 0;
};
// Ten lines moving outwards from the centre, fading after 70 % of the cycle.
Burst burst(double t, double radius, double period, double phase);

struct Wedge {
    double startDegrees = 0;
    double spanDegrees = 0;
};
// n wedges, wedge i from i × 360 / n over 180 / n degrees.
std::vector<Wedge> rayWedges(int n);

// The four-pointed star, the paw print and the streak flame in a box of the size.
QPainterPath sparklePath(const QSizeF& size);
QPainterPath pawPrintPath(const QSizeF& size);
QPainterPath streakFlamePath(const QSizeF& size);
// The heart that floats up on the stages.
QPainterPath heartPath(const QSizeF& size);

}  // namespace tavirol::StageArt

namespace tavirol {

// QML: `StageMath.wave(stage.clock, 1.6, phase)`, `StageMath.floatUp(clock, drift, phase)`.
class StageMathQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(StageMath)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE double wave(double t, double period, double phase) const;
    Q_INVOKABLE double cycle(double t, double period, double phase) const;
    Q_INVOKABLE double easeOutBack(double x) const;
    // {opacity, scale}
    Q_INVOKABLE QVariantMap sparkle(double t, double phase) const;
    // {dx, dy, rotation (degrees), opacity}
    Q_INVOKABLE QVariantMap fallingConfetti(double t, double fallDistance, double period, double phase) const;
    // {dx, dy, scale, opacity}
    Q_INVOKABLE QVariantMap floatUp(double t, double drift, double phase) const;
};

// A glyph of the stage and statistics art, painted in its box: the sparkle star, the paw
// print, the heart, the streak flame (its own gradient), the rays (`rays`, `gradientStop`) and the
// burst (`clock`, `period`, `phase`).
class StageGlyph : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(int rays READ rays WRITE setRays NOTIFY changed)
    Q_PROPERTY(double gradientStop READ gradientStop WRITE setGradientStop NOTIFY changed)
    Q_PROPERTY(double clock READ clock WRITE setClock NOTIFY clockChanged)
    Q_PROPERTY(double period READ period WRITE setPeriod NOTIFY changed)
    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY changed)
public:
    enum class Kind { Sparkle, Paw, Flame, Rays, Burst, Heart };
    Q_ENUM(Kind)
    explicit StageGlyph(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    Kind kind() const { return kind_; }
    void setKind(Kind k);
    QColor color() const { return color_; }
    void setColor(const QColor& c);
    int rays() const { return rays_; }
    void setRays(int n);
    double gradientStop() const { return gradientStop_; }
    void setGradientStop(double s);
    double clock() const { return clock_; }
    void setClock(double t);
    double period() const { return period_; }
    void setPeriod(double p);
    double phase() const { return phase_; }
    void setPhase(double p);

signals:
    void changed();
    void clockChanged();

private:
    Kind kind_ = Kind::Sparkle;
    QColor color_ = Qt::white;
    int rays_ = 12;
    double gradientStop_ = 0.5;
    double clock_ = 0;
    double period_ = 1.2;
    double phase_ = 0;
};

}  // namespace tavirol
