#pragma once
// The drawing of one frame of the add-widget guide: a phone whose user presses and holds
// the home screen (step 0), opens the edit menu (step 1), then searches for the
// application's widget and adds it (step 2). Everything is drawn from constants with simple
// shapes on a 200 x 300 canvas, scaled uniformly into the given size and centred.
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace tavirol {

enum class HomeWidgetGuidePhone { iphone };

struct HomeWidgetGuidePainter {
    static constexpr double kCanvasWidth = 200;
    static constexpr double kCanvasHeight = 300;

    HomeWidgetGuidePhone phone = HomeWidgetGuidePhone::iphone;
    int step = 0;
    // Seconds since the ticker started, or the still moment under reduced motion.
    double t = 0;

    static double loopLength(int step);
    static double stillMoment(int step);
    // The frame time of t: t modulo the loop length.
    static double frameTime(int step, double t);
    // min(clamp(u / 0.25), clamp((L - u) / 0.3)): each loop fades in and out.
    static double sceneOpacity(int step, double u);
    // The ease-in-out curve (cubic Bezier 0.42, 0, 0.58, 1) at x in [0, 1].
    static double easeInOut(double x);

    // Whether a frame of `other` differs from this one.
    bool shouldRepaint(const HomeWidgetGuidePainter& other) const {
        return phone != other.phone || step != other.step || t != other.t;
    }
    bool operator==(const HomeWidgetGuidePainter&) const = default;

    void paint(QPainter& painter, const QSizeF& size) const;
    // Where the finger is at frame time u, and how visible (for tests); visibility 0: none.
    struct Finger {
        QPointF at;
        double visible = 0;
        double press = 0;
    };
    static Finger fingerAt(int step, double u);
};

}  // namespace tavirol
