#pragma once
// The state of a two-sided card that turns over on a tap: which side shows, the turn (0 with
// the front towards the viewer, 1 with the back), the press shrink and the bounce after each
// turn. The view (FlipCard.qml) lays the two sides on top of each other, turns each by its
// angle and scales the whole by `scale`; the timing runs here so that tests can drive it.
#include <QEasingCurve>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

namespace FlipCardMath {
// The angle of each side in radians over the turn t in [0, 1]: the front turns away over
// the first half (ease-in) and stands edge-on after it; the back stands edge-on over the
// first half and turns in from -pi/2 over the second (ease-out).
double frontAngle(double t);
double backAngle(double t);
// The bounce over its progress p in [0, 1]: 1 -> 1.1 -> 0.975 -> 1.025 -> 1, four linear parts.
double bounceScale(double p);
// The press shrink over its progress p in [0, 1]: 1 -> 0.95 along a fast-in, slow-out curve.
double pressScale(double p);
}  // namespace FlipCardMath

class FlipCardState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The side shown when the state is made ("front" or "back"); later changes are ignored.
    Q_PROPERTY(QString side READ side WRITE setSide NOTIFY sideChanged)
    Q_PROPERTY(int speed MEMBER speed_ NOTIFY settingsChanged)
    Q_PROPERTY(bool flipDisabled MEMBER flipDisabled_ NOTIFY settingsChanged)
    // Press, bounce and turn take no time while set (reduced motion).
    Q_PROPERTY(bool instant MEMBER instant_ NOTIFY settingsChanged)
    Q_PROPERTY(bool frontShows READ frontShows NOTIFY frontShowsChanged)
    Q_PROPERTY(double turn READ turn NOTIFY geometryChanged)
    Q_PROPERTY(double frontAngle READ frontAngleDegrees NOTIFY geometryChanged)
    Q_PROPERTY(double backAngle READ backAngleDegrees NOTIFY geometryChanged)
    Q_PROPERTY(double scale READ scale NOTIFY geometryChanged)
    Q_PROPERTY(bool turning READ turning NOTIFY geometryChanged)
public:
    static constexpr int kPressMs = 1000;
    static constexpr int kPressReturnMs = 100;
    static constexpr int kBounceMs = 500;

    explicit FlipCardState(QObject* parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;

    QString side() const { return side_; }
    void setSide(const QString& side);
    bool frontShows() const { return frontShows_; }
    double turn() const { return turn_; }
    double frontAngleDegrees() const;
    double backAngleDegrees() const;
    double scale() const { return press_ * bounce_; }
    bool turning() const;

    // The press: down shrinks, cancel returns, up returns quickly and then turns the card.
    Q_INVOKABLE void tapDown();
    Q_INVOKABLE void tapCancel();
    Q_INVOKABLE void tapUp();
    // Turns the card once (or reports the tap when turning is disabled).
    Q_INVOKABLE void toggle();

signals:
    void sideChanged();
    void settingsChanged();
    void frontShowsChanged();
    void geometryChanged();
    void flipStarted();
    // After a finished turn: whether the front shows now.
    void flipDone(bool frontShows);
    void tappedWhileDisabled();

private:
    void runPress(bool forward, int durationMs);
    void turnFinished();

    QString side_ = QStringLiteral("front");
    bool created_ = false;
    int speed_ = 200;
    bool flipDisabled_ = false;
    bool instant_ = false;
    bool frontShows_ = true;
    bool turnFromFront_ = true;
    double turn_ = 0;
    double press_ = 1;
    double bounce_ = 1;
    double pressProgress_ = 0;
    int pressReturnMs_ = kPressMs;
    QVariantAnimation turnAnimation_;
    QVariantAnimation pressAnimation_;
    QVariantAnimation bounceAnimation_;
};

}  // namespace tavirol
