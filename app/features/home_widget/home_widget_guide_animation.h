#pragma once
// The add-widget guide's looping drawing of one step. Its ticker reads the injected clock
// at every frame while animations are allowed; under reduced motion it stops and the step's
// still moment shows. A change of step or phone kind starts the loop again from 0. The
// drawing keeps its 2 : 3 shape inside the item.
#include "base/time/instant.h"
#include "features/home_widget/home_widget_guide_painter.h"

#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class HomeWidgetGuideAnimation : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(int phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    static constexpr int kFrameMs = 16;

    explicit HomeWidgetGuideAnimation(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    int step() const { return painter_.step; }
    void setStep(int step);
    int phone() const { return 0; }
    void setPhone(int) {}
    bool running() const { return ticker_.isActive(); }
    const HomeWidgetGuidePainter& painter() const { return painter_; }
    // One frame of the ticker (tests call it after moving the clock).
    void tick();

signals:
    void stepChanged();
    void phoneChanged();
    void runningChanged();

private:
    void restart();
    void followMotionSetting();
    bool reduced() const;

    HomeWidgetGuidePainter painter_;
    HomeWidgetGuidePainter drawn_;
    bool drawnAny_ = false;
    QTimer ticker_;
    Instant started_;
};

}  // namespace tavirol
