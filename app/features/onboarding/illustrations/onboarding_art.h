#pragma once
// The geometry of the onboarding scenes: every shape and motion the scenes draw is a pure
// function here (of a size, an answer, the stage clock or a one-shot progress), so it is
// tested as numbers and paths. The QML scenes read the motions through the singleton
// `OnboardingArtMath`; the painted pieces are the small QQuickPaintedItems at the end.
#include "shared/models/onboarding_data.h"

#include <QColor>
#include <QLineF>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavirol::OnboardingArt {

// The scenes' palette (ARGB).
namespace Palette {
inline constexpr QRgb blue = 0xFF2F54E2;
inline constexpr QRgb gold = 0xFFD8BF42;
inline constexpr QRgb coral = 0xFFFE7254;
inline constexpr QRgb green = 0xFF66DE5D;
inline constexpr QRgb ink = 0xFF161613;
inline constexpr QRgb paleYellow = 0xFFF3E6AE;
inline constexpr QRgb warmYellow = 0xFFF6E39A;
inline constexpr QRgb heartRed = 0xFFE5483A;
inline constexpr QRgb lightHeartRed = 0xFFF27A6E;
inline constexpr QRgb dropBlue = 0xFFBFD3FF;
inline constexpr QRgb khaki = 0xFFB9A97A;
inline constexpr QRgb medalBrown = 0xFF8A5A00;
}  // namespace Palette

// The heart of a 24 × 24 box, scaled to `size`.
QPainterPath heartPath(const QSizeF& size);

// The progress ring in a box: the stroke keeps inside the box.
struct RingGeometry {
    double strokeWidth = 0;  // 7.5 % of the shorter side
    QPointF centre;
    double radius = 0;       // of the stroke's middle line
    double sweepDegrees = 0; // clockwise from the top; 0 draws no arc
};
RingGeometry ring(const QSizeF& box, double progress);

// "#" and the rank.
QString medalText(int rank);

// The lift of a hop (peeking dog, rating celebration): 24 × sin(π p), p in 0...1.
double hop(double progress);

// The entrance of the peeking dog: the share of its height it still sits below its place,
// over its 900 ms intro (still for the first 30 %, then an overshooting ease-out).
double peekEntranceOffset(double introProgress);

// Fetch scene: the chips of the other words (FetchedWords::otherWords), at most four, in
// their slots.
struct FetchChip {
    QString word;
    QPointF centre;       // in the 390 × 452 design
    double rotationDegrees = 0;
    double phase = 0;     // seconds, of the 3.2 s bob
};
std::vector<FetchChip> fetchChips(const QStringList& otherWords);
// The vertical bob of a chip: 11 × wave − 5.
double chipBob(double clock, double phase);

// Goal art: the mascot picture and the backdrop of each goal.
QString goalPicture(OnboardingGoal goal);
struct GoalBackdrop {
    QColor base;
    QColor top, bottom;            // a vertical gradient when top is valid
    QColor lineColor;
    double lineWidth = 0;
    std::vector<QLineF> lines;     // grid, rules, stripes, margin
    std::vector<QPointF> dots;
    double dotRadius = 0;
    std::vector<QRectF> bands;     // stripes and the ground band, in bandColor
    QColor bandColor;
    QPainterPath glow;             // the warm glow or the stage light, in glowColor
    QColor glowColor;
    QRectF floorOval;              // the stage light's bright oval (empty otherwise)
};
GoalBackdrop goalBackdrop(OnboardingGoal goal, const QSizeF& size);

// Watering scene: the plant that shows the daily time.
QString plantFor(const std::optional<LearningTime>& time);
struct Drop {
    QPointF position;  // centre in the 390 × 290 design
    double opacity = 0;
};
// Drop i (0...3) on its 1.2 s cycle from the can's spout to the plant.
Drop wateringDrop(double clock, int index);

// Welcome scene: the garland string (a quadratic curve) and its nine pennants.
QPainterPath garlandString(const QSizeF& size);
struct Pennant {
    QPointF top;            // top centre, on the string
    double angleDegrees = 0; // following the string: 17 at the left end, −17 at the right
    QRgb color = 0;
    double phase = 0;       // of its 1.6 s swing
};
std::vector<Pennant> pennants(const QSizeF& size);
// A pennant: a triangle with its tip down in its box.
QPainterPath pennantPath(const QSizeF& size);
struct Flight {
    QPointF offset;
    double rotationDegrees = 0;
    double scale = 1;
    double opacity = 0;
};
// Confetti bit i (0...7) shot from the mascot on its 2.4 s cycle.
Flight welcomeConfetti(double clock, int index);
// Celebration heart i (0...7) at progress p of the 900 ms run; none outside the run.
std::optional<Flight> burstHeart(double progress, int index);

// Preparing page: flying word card i (0...3) at searching value v, in units of the ring's side.
Flight flyingCard(double searching, int index);

// The cubic-bezier ease-in (0.42, 0, 1, 1).
double easeIn(double x);

}  // namespace tavirol::OnboardingArt

namespace tavirol {

// QML's access to the scene motions: `OnboardingArtMath.hop(p)` and the rest.
class OnboardingArtMathQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OnboardingArtMath)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE double hop(double progress) const { return OnboardingArt::hop(progress); }
    Q_INVOKABLE double peekEntranceOffset(double introProgress) const { return OnboardingArt::peekEntranceOffset(introProgress); }
    Q_INVOKABLE QString medalText(int rank) const { return OnboardingArt::medalText(rank); }
    // [{word, x, y, rotation, phase}]
    Q_INVOKABLE QVariantList fetchChips(const QStringList& words) const;
    Q_INVOKABLE double chipBob(double clock, double phase) const { return OnboardingArt::chipBob(clock, phase); }
    Q_INVOKABLE QString goalPicture(const QString& goal) const;
    Q_INVOKABLE QString plantFor(const QString& learningTime) const;
    // {x, y, opacity}
    Q_INVOKABLE QVariantMap wateringDrop(double clock, int index) const;
    // [{x, y, rotation, color, phase}] in a scene of the width and height
    Q_INVOKABLE QVariantList pennants(double width, double height) const;
    // {x, y, rotation, scale, opacity, visible}
    Q_INVOKABLE QVariantMap welcomeConfetti(double clock, int index) const;
    Q_INVOKABLE QVariantMap burstHeart(double progress, int index) const;
    Q_INVOKABLE QVariantMap flyingCard(double searching, int index) const;
};

// The heart of the scenes in its box; repaints only when the colour changes.
class HeartPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit HeartPainter(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    QColor color() const { return color_; }
    void setColor(const QColor& c);
signals:
    void colorChanged();

private:
    QColor color_ = QColor::fromRgba(OnboardingArt::Palette::heartRed);
};

// The progress ring of the preparing page: a faint disc, a track and the arc.
class OnboardingRingPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
public:
    explicit OnboardingRingPainter(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    double progress() const { return progress_; }
    void setProgress(double p);
    QColor color() const { return color_; }
    void setColor(const QColor& c);
signals:
    void changed();

private:
    double progress_ = 0;
    QColor color_ = Qt::white;
};

// The backdrop of a goal card (`goal` by its value name); repaints only when it changes.
class OnboardingGoalBackdropPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString goal READ goal WRITE setGoal NOTIFY goalChanged)
public:
    explicit OnboardingGoalBackdropPainter(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    QString goal() const { return goal_; }
    void setGoal(const QString& g);
signals:
    void goalChanged();

private:
    QString goal_;
};

// The garland's string (no input) and one pennant (a colour).
class OnboardingGarlandString : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit OnboardingGarlandString(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

class OnboardingGarlandFlag : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit OnboardingGarlandFlag(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    QColor color() const { return color_; }
    void setColor(const QColor& c);
signals:
    void colorChanged();

private:
    QColor color_;
};

}  // namespace tavirol
