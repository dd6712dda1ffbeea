// The pan-and-zoom viewer's transform: scale limits and boundary margins, zoom about a focal
// point, taps with their start time and focal point, and flights.
#include "shared/components/pan_zoom.h"

#include "base/time/clock.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace tavirol {
namespace {

using namespace panZoomMath;

// The word-lands map: a 2.4 R scene square with R = 1000, 2.4 R of margin on every side.
PanZoomLimits landsLimits() {
    PanZoomLimits l;
    l.minScale = 0.1;
    l.maxScale = 6;
    l.content = QSizeF(2400, 2400);
    l.margins = QMarginsF(2400, 2400, 2400, 2400);
    l.viewport = QSizeF(390, 844);
    return l;
}

// The universe map: the content is the view itself, with uneven margins.
PanZoomLimits universeLimits() {
    PanZoomLimits l;
    l.minScale = 0.03325;
    l.maxScale = 5;
    l.content = QSizeF(390, 844);
    l.margins = QMarginsF(5200, 8500, 5200, 6000);
    l.viewport = QSizeF(390, 844);
    return l;
}

void expectNear(QPointF a, QPointF b, double eps = 1e-3) {
    EXPECT_NEAR(a.x(), b.x(), eps);
    EXPECT_NEAR(a.y(), b.y(), eps);
}

TEST(PanZoomControllerTest, PansStopAtTheBoundaryMargins) {
    struct Case {
        const char* name;
        PanZoomLimits limits;
        double scale;
        QPointF delta;
        QPointF expected;
    };
    const Case cases[] = {
        // Inside the bounds a pan moves freely.
        {"lands free", landsLimits(), 1, {-100, 50}, {-100, 50}},
        // Dragged right: the boundary's left edge (−2400) may reach the viewport's left.
        {"lands left edge", landsLimits(), 1, {5000, 0}, {2400, 0}},
        // Dragged left: the boundary's right edge (4800) stops at the viewport's right (390).
        {"lands right edge", landsLimits(), 1, {-10000, 0}, {390 - 4800, 0}},
        // At scale 2 the margins are twice as far on screen.
        {"lands scaled", landsLimits(), 2, {0, 9000}, {0, 4800}},
        {"universe top", universeLimits(), 1, {0, 20000}, {0, 8500}},
        {"universe bottom", universeLimits(), 1, {0, -20000}, {0, 844 - (844 + 6000)}},
        {"universe right", universeLimits(), 1, {-20000, 0}, {390 - (390 + 5200), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QMatrix4x4 m = panned(matrixOf(c.scale, {0, 0}), c.delta, c.limits);
        EXPECT_DOUBLE_EQ(scaleOf(m), c.scale);
        expectNear(translationOf(m), c.expected);
    }
}

TEST(PanZoomControllerTest, ContentSmallerThanTheViewportIsCentred) {
    // At 0.03325 the universe's boundary (10790 wide) is 358.8 points: less than the view.
    const PanZoomLimits l = universeLimits();
    const double s = 0.03325;
    const QPointF t = clampTranslation(s, {1000, 0}, l);
    const double boundaryLeft = t.x() + s * -5200;
    const double boundaryRight = t.x() + s * (390 + 5200);
    EXPECT_NEAR(boundaryLeft, 390 - boundaryRight, 1e-6);
}

TEST(PanZoomControllerTest, ZoomKeepsTheFocalPointAndTheScaleLimits) {
    struct Case {
        double scale;
        double factor;
        double expectedScale;
    };
    const Case cases[] = {
        {1, 2, 2},        // free
        {4, 2, 5},        // capped at the largest scale
        {0.05, 0.5, 0.03325},  // and at the smallest
        {0.5, 2, 1},
        {0.7, 2, 1.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const QMatrix4x4 m = matrixOf(c.scale, {195, 422});
        const QPointF focal(250, 300);
        const QPointF under = toContent(m, focal);
        const QMatrix4x4 z = zoomedAboutFree(m, focal, c.factor, 0.03325, 5);
        EXPECT_NEAR(scaleOf(z), c.expectedScale, 1e-6);
        expectNear(toViewport(z, under), focal);
    }
    // With the margins, the focal point holds as long as the bounds allow.
    const QMatrix4x4 lands = matrixOf(1, {-1000, -1000});
    const QPointF focal(195, 300);
    const QPointF under = toContent(lands, focal);
    const QMatrix4x4 z = zoomedAbout(lands, focal, 1.5, landsLimits());
    EXPECT_DOUBLE_EQ(scaleOf(z), 1.5);
    expectNear(toViewport(z, under), focal);
}

TEST(PanZoomControllerTest, TapsCountOnlyWhenHeldStillLongEnough) {
    struct Case {
        const char* name;
        qint64 heldMs;
        QPointF release;
        bool panning;
        bool scaling;
        bool steady;
    };
    const QPointF start(100, 100);
    const Case cases[] = {
        {"held 100 ms", 100, {100, 100}, false, false, true},
        {"held 99 ms", 99, {100, 100}, false, false, false},
        {"moved 10", 300, {106, 108}, false, false, true},
        {"moved 10.1", 300, {110.1, 100}, false, false, false},
        {"panning", 300, {100, 100}, true, false, false},
        {"scaling", 300, {100, 100}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanZoomTap tap;
        tap.interactionStartMs = 1000;
        tap.releaseMs = 1000 + c.heldMs;
        tap.focalPoint = start;
        tap.position = c.release;
        tap.panning = c.panning;
        tap.scaling = c.scaling;
        EXPECT_EQ(tap.isSteady(100, 10), c.steady);
    }
}

TEST(PanZoomControllerTest, ReportsTapsWithTheirStartTimeAndContentPosition) {
    auto clock = std::make_shared<ManualClock>(Instant::fromMillis(5000));
    clockPod.overrideWith(clock);
    PanZoomController c;
    c.setMatrix(matrixOf(2, {100, 50}));
    std::optional<PanZoomTap> seen;
    QObject::connect(&c, &PanZoomController::tapped, [&](const PanZoomTap& t) { seen = t; });
    c.pressAt({140, 90});
    clock->advanceMicros(150 * Instant::kMicrosPerMilli);
    c.tapAt({142, 91});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->interactionStartMs, 5000);
    EXPECT_EQ(seen->releaseMs, 5150);
    EXPECT_EQ(seen->focalPoint, QPointF(140, 90));
    expectNear(seen->contentPosition, {21, 20.5});
    EXPECT_TRUE(seen->isSteady(100, 10));
}

TEST(PanZoomControllerTest, FlightsEndOnTheirTargetAndGesturesStopThem) {
    const QMatrix4x4 from = matrixOf(0.025, {195, 422});
    const QMatrix4x4 to = matrixOf(1.85, {195, 422});
    // The blend's end points and middle.
    expectNear(translationOf(lerp(from, to, 0)), {195, 422});
    EXPECT_NEAR(scaleOf(lerp(from, to, 0)), 0.025, 1e-6);
    EXPECT_NEAR(scaleOf(lerp(from, to, 1)), 1.85, 1e-6);
    EXPECT_NEAR(scaleOf(lerp(from, to, 0.5)), 0.9375, 1e-6);
    // Every curve starts at 0 and ends at 1.
    for (PanZoomCurve curve : {PanZoomCurve::Linear, PanZoomCurve::EaseInOut, PanZoomCurve::EaseInOutCubic,
                               PanZoomCurve::EaseInOutQuint}) {
        const QEasingCurve e = panZoomEasing(curve);
        EXPECT_NEAR(e.valueForProgress(0), 0, 1e-6);
        EXPECT_NEAR(e.valueForProgress(1), 1, 1e-6);
        EXPECT_NEAR(e.valueForProgress(0.5), 0.5, 1e-3);
    }

    PanZoomController c;
    c.setMatrix(from);
    QSignalSpy finished(&c, &PanZoomController::flightFinished);
    c.flyTo(to, 60, PanZoomCurve::EaseInOutQuint);
    EXPECT_TRUE(c.flying());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(c.flying());
    EXPECT_EQ(c.matrix(), to);

    // A pan that starts stops the flight where it is.
    c.flyTo(from, 5000, PanZoomCurve::Linear);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scaleOf(c.matrix()) < 1.84; }, 5000));
    c.beginPan({10, 10});
    EXPECT_FALSE(c.flying());
    const QMatrix4x4 stopped = c.matrix();
    QTest::qWait(50);  // nothing may move it any more
    EXPECT_EQ(c.matrix(), stopped);
    EXPECT_EQ(finished.count(), 1);
    c.endPan();
    // And so does a pinch.
    c.flyTo(to, 5000, PanZoomCurve::Linear);
    c.beginPinch({10, 10});
    EXPECT_FALSE(c.flying());
}

class PanZoomViewerScreenTest : public test::TempDirTest {};

TEST_F(PanZoomViewerScreenTest, DragPansWheelZoomsAndTapsReportContentUnits) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Item {
    width: 390; height: 844
    property alias controller: ctl
    PanZoomController { id: ctl; contentWidth: 2400; contentHeight: 2400; minScale: 0.1; maxScale: 6
        Component.onCompleted: setBoundaryMargins(2400, 2400, 2400, 2400) }
    PanZoomViewer { objectName: "viewer"; anchors.fill: parent; controller: ctl
        Rectangle { width: 2400; height: 2400; color: "#ddeedd" } }
}
)")) << h.lastErrors().toStdString();
    auto* c = h.root()->property("controller").value<PanZoomController*>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->viewportWidth(), 390);
    // A drag moves the content by as much as the pointer went after the drag threshold.
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("viewer"), -200, 20));
    EXPECT_TRUE(h.waitFor([&] { return !c->panning(); }));
    EXPECT_LT(c->translateX(), -150);
    EXPECT_GE(c->translateX(), -200);
    EXPECT_DOUBLE_EQ(c->scale(), 1);

    // A wheel notch zooms about the pointer.
    const QPointF at(100, 200);
    const QPointF under = c->toContent(at);
    QWheelEvent wheel(at, h.view().mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&h.view(), &wheel);
    EXPECT_GT(c->scale(), 1.1);
    expectNear(c->toViewport(under), at, 0.5);

    // A click is a tap in content units.
    std::optional<PanZoomTap> seen;
    QObject::connect(c, &PanZoomController::tapped, [&](const PanZoomTap& t) { seen = t; });
    ASSERT_TRUE(h.click(QStringLiteral("viewer")));
    ASSERT_TRUE(h.waitFor([&] { return seen.has_value(); }));
    expectNear(seen->contentPosition, c->toContent({195, 422}), 1);
    ASSERT_TRUE(seen->focalPoint);
    expectNear(*seen->focalPoint, {195, 422}, 1);
}


// A swipe on an item over the viewer is the item's: with a drag handler of its own (declared
// with a property of its own, as the app's handlers are) or a mouse area, the item keeps the
// point to the release and the viewer under it never pans.
TEST_F(PanZoomViewerScreenTest, ASwipeOnAnItemAboveReachesThatItem) {
    struct Case {
        const char* name;
        const char* swiper;
    };
    const Case cases[] = {
        {"drag handler", R"(
    DragHandler {
        property real travelled: 0
        target: null
        onActiveChanged: if (!active) swiper.swipedBy = travelled
        onTranslationChanged: travelled = translation.x
    })"},
        {"mouse area", R"(
    MouseArea {
        property real fromX: 0
        anchors.fill: parent
        onPressed: (mouse) => fromX = mouse.x
        onReleased: (mouse) => swiper.swipedBy = mouse.x - fromX
    })"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScreenHarness h;
        ASSERT_TRUE(h.loadQml(QStringLiteral(R"(
import QtQuick
import Tavirol
Item {
    width: 390; height: 844
    property alias controller: ctl
    PanZoomController { id: ctl; contentWidth: 2400; contentHeight: 2400; minScale: 0.1; maxScale: 6
        Component.onCompleted: setBoundaryMargins(2400, 2400, 2400, 2400) }
    PanZoomViewer { objectName: "viewer"; anchors.fill: parent; controller: ctl }
    Rectangle {
        id: swiper
        objectName: "swiper"
        property real swipedBy: 0
        x: 20; y: 200; width: 350; height: 400
        %1
    }
}
)").arg(QLatin1String(c.swiper)).toUtf8())) << h.lastErrors().toStdString();
        auto* controller = h.root()->property("controller").value<PanZoomController*>();
        ASSERT_NE(controller, nullptr);
        QQuickItem* swiper = h.find(QStringLiteral("swiper"));
        ASSERT_TRUE(h.dragHorizontally(QStringLiteral("swiper"), 160, 16, 60));
        EXPECT_TRUE(h.waitFor([&] { return swiper->property("swipedBy").toDouble() > 100; }))
            << swiper->property("swipedBy").toDouble();
        EXPECT_DOUBLE_EQ(controller->translateX(), 0);
        EXPECT_FALSE(controller->panning());
        // Beside the item the same drag pans the map.
        QTest::mousePress(&h.view(), Qt::LeftButton, {}, QPoint(195, 700));
        for (int i = 1; i <= 16; ++i) QTest::mouseMove(&h.view(), QPoint(195 - i * 10, 700), 16);
        QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, QPoint(35, 700));
        EXPECT_TRUE(h.waitFor([&] { return controller->translateX() < -100; })) << controller->translateX();
    }
}

}  // namespace
}  // namespace tavirol
