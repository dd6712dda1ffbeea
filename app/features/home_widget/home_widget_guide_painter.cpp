/*
 * Draws one frame of a looping phone animation from a step number and a time. paint() folds t into
 * the step's loop, takes the fade from sceneOpacity() and lets guideFrameOf() turn the moment into
 * plain numbers, which GuideScene draws from back to front, ending with the finger. The finger's
 * path comes from fingerAt(), whose tap times are repeated in guideFrameOf() for the rings and the
 * button, so the two timelines have to be changed together. Positions are in canvas units and the
 * painter's transform does the scaling.
 */
#include "features/home_widget/home_widget_guide_painter.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavirol {

namespace {

const QColor kGuideFinger(0xFF, 0xD6, 0x6B);
const QColor kGuideBlue(0x2F, 0x54, 0xE2);
const QColor kGuideBluePressed(0x1C, 0x3B, 0xB0);
const QColor kGuideDark(0x05, 0x0C, 0x26);
const QColor kGuideLight(0xEE, 0xF0, 0xF6);
const QColor kGuideLightBlue(0xE3, 0xE8, 0xFB);
const QColor kGuideGalleryOutline(0xD7, 0xDC, 0xF0);
const QColor kGuideGrey(0x7B, 0x83, 0xA3);
const QColor kGuideGreyDark(0x4D, 0x55, 0x73);

const QRectF kGuidePhone(40, 22, 120, 256);
const QRectF kGuideScreen(47, 29, 106, 242);
const QPointF kGuideLowerMiddle(100, 205);
// The finger's targets repeat positions used by the drawing code and must move with them. This one
// is the centre of the left top pill: 52 + 22 / 2 = 63 and 34 + 9 / 2 = 38.5.
const QPointF kGuideEditButton(63, 38.5);
const QPointF kGuideFirstMenuRow(72, 56);
const QPointF kGuideSearchField(92, 64);
const QPointF kGuideResultRow(84, 91);
const QPointF kGuideAddButton(100, 246);
// The sheet's top edge when it is hidden. The screen ends at 29 + 242 = 271, so at 275 the clip in
// paint() leaves nothing of the sheet to see.
constexpr double kGuideGalleryDown = 275;
constexpr double kGuideGalleryUp = 44;

double guideClamp(double v) { return std::clamp(v, 0.0, 1.0); }

// Multiplies the colour's own alpha instead of replacing it, so a translucent colour keeps its
// share while it fades.
QColor guideAlpha(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(guideClamp(c.alphaF() * opacity)));
    return c;
}

QColor guideMix(const QColor& a, const QColor& b, double f) {
    f = guideClamp(f);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * f),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * f),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * f),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * f));
}

QPointF guideLerp(QPointF a, QPointF b, double f) { return a + (b - a) * f; }

// The timing helpers of one frame time u.
struct GuideTiming {
    double u;
    // Progress through the span from a to b: 0 before it, 1 after it. The ends must differ, or
    // this divides by zero. A product such as segment(0.9, 1.0) * (1 - segment(2.4, 2.6)) rises,
    // holds at 1 and falls again.
    double segment(double a, double b) const { return guideClamp((u - a) / (b - a)); }
    double eased(double a, double b) const { return HomeWidgetGuidePainter::easeInOut(segment(a, b)); }
    // A triangle that peaks at 1 when u is x and reaches 0 at 0.14 seconds to either side; at x +
    // 0.07 it is 0.5.
    double tap(double x) const { return std::abs(u - x) < 0.14 ? 1 - std::abs(u - x) / 0.14 : 0; }
    // Grows from 0 to just under 1 in the half second after x; 0 also means that no ring is drawn.
    double ringAfter(double x) const { return u >= x && u < x + 0.5 ? (u - x) / 0.5 : 0; }
};

// What one frame shows, worked out from the step's timeline.
struct GuideFrame {
    double wobble = 0, badges = 0, topButtons = 0, editHighlight = 0;
    double placed = 0;
    double menu = 0, menuRowLit = 0;
    bool gallery = false;
    double galleryTop = kGuideGalleryDown;
    double typed = 0, results = 0, detail = 0, addPressed = 0;
    HomeWidgetGuidePainter::Finger finger;
    double ring = 0;
};

// Each later step opens on the picture the one before it ended with: step 0 ends with the icons
// wobbling and step 1 starts with wobble at 1, then step 1 ends with the sheet up and step 2
// starts there. A step other than 0 and 1 takes the last branch.
GuideFrame guideFrameOf(int step, double u) {
    const GuideTiming T{u};
    GuideFrame f;
    f.finger = HomeWidgetGuidePainter::fingerAt(step, u);
    switch (step) {
        case 0: {
            f.wobble = f.badges = f.topButtons = T.eased(1.4, 1.7);
            // fmod() restarts the ring every 0.4 seconds, so the hold shows two of them: u = 0.8
            // gives 0.2 / 0.4 = 0.5, and the second starts at u = 1.0.
            if (u >= 0.6 && u < 1.4) f.ring = std::fmod(u - 0.6, 0.4) / 0.4;
            break;
        }
        case 1: {
            f.wobble = f.badges = f.topButtons = 1;
            f.editHighlight = T.segment(0.9, 1.0) * (1 - T.segment(2.4, 2.6));
            // The rings run from 1.0 to 1.5 and from 2.05 to 2.55 without overlapping, so max()
            // picks the one that is running.
            f.ring = std::max(T.ringAfter(1.0), T.ringAfter(2.05));
            f.menu = T.eased(1.05, 1.3) * (1 - T.eased(2.3, 2.5));
            f.menuRowLit = T.segment(1.95, 2.05);
            const double up = T.eased(2.45, 2.9);
            f.gallery = up > 0;
            f.galleryTop = kGuideGalleryDown + (kGuideGalleryUp - kGuideGalleryDown) * up;
            break;
        }
        default: {
            f.wobble = f.badges = f.topButtons = 1;
            f.gallery = true;
            f.galleryTop = kGuideGalleryUp + (kGuideGalleryDown - kGuideGalleryUp) * T.eased(3.45, 3.85);
            f.typed = T.segment(0.75, 1.6);
            f.results = T.segment(1.6, 1.8);
            f.detail = T.eased(2.45, 2.75);
            f.addPressed = T.tap(3.3);
            f.ring = std::max({T.ringAfter(0.55), T.ringAfter(2.3), T.ringAfter(3.3)});
            // Starts while the sheet is in its last 0.1 second of travel, so the widget appears as
            // the home screen comes free.
            f.placed = T.eased(3.75, 4.15);
            break;
        }
    }
    return f;
}

// Draws the parts with a borrowed painter, which must outlive it. Colours are multiplied by the
// scene's opacity, so the whole picture fades at once. The methods leave their pen and brush
// behind on the painter, so new drawing code has to set its own before it draws.
class GuideScene {
public:
    GuideScene(QPainter& p, double opacity, double u) : p_(p), opacity_(opacity), u_(u) {}

    void fillRound(const QRectF& r, double radius, const QColor& c, double opacity = 1) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(guideAlpha(c, opacity * opacity_));
        p_.drawRoundedRect(r, radius, radius);
    }
    void disc(QPointF c, double radius, const QColor& color, double opacity = 1) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(guideAlpha(color, opacity * opacity_));
        p_.drawEllipse(c, radius, radius);
    }

    void homeScreen(const GuideFrame& f) {
        // At full shift the icons move down by two rows of 24. The first row then has its centre
        // at y = 110 and its top edge at 101.5, clear of the widget's lower edge at 92.
        const double shift = 48 * f.placed;
        for (int i = 0; i < 16; ++i) {
            const QPointF c(64.5 + (i % 4) * 23.7, 62 + (i / 4) * 24 + shift);
            if (c.y() > 232) continue;  // moved below the grid's room
            icon(c, 17, i, f.wobble, f.badges);
        }
        fillRound(QRectF(53, 244, 94, 21), 9, QColor(255, 255, 255), 0.16);
        for (int i = 0; i < 4; ++i) icon(QPointF(68 + i * 21.3, 254.5), 14, 20 + i, f.wobble, 0);
        if (f.placed > 0) {
            const double scale = 0.85 + 0.15 * f.placed;
            const QRectF full(55, 50, 90, 42);
            const QRectF r(full.center().x() - full.width() * scale / 2, full.center().y() - full.height() * scale / 2,
                           full.width() * scale, full.height() * scale);
            appWidget(r, f.placed, false);
        }
    }

    void icon(QPointF c, double side, int index, double wobble, double badge) {
        p_.save();
        p_.translate(c);
        // The swing peaks at 0.07 radians, about 4 degrees, converted because rotate() takes
        // degrees. The sine makes 5 swings a second, and index * 1.7 shifts the phase so that
        // neighbouring icons do not move in step.
        p_.rotate(wobble * 0.07 * std::sin(u_ * 10 * std::numbers::pi + index * 1.7) * 180 / std::numbers::pi);
        fillRound(QRectF(-side / 2, -side / 2, side, side), side * 0.3, QColor(255, 255, 255), 0.35);
        if (badge > 0) {
            const QPointF b(-side / 2, -side / 2);
            disc(b, 3.2, QColor(255, 255, 255), 0.9 * badge);
            p_.setPen(QPen(guideAlpha(kGuideDark, 0.7 * badge * opacity_), 1.1));
            p_.drawLine(b + QPointF(-1.6, 0), b + QPointF(1.6, 0));
        }
        p_.restore();
    }

    void topButtons(const GuideFrame& f) {
        if (f.topButtons <= 0) return;
        fillRound(QRectF(52, 34, 22, 9), 4.5, guideMix(QColor(255, 255, 255), kGuideFinger, f.editHighlight), 0.85 * f.topButtons);
        fillRound(QRectF(126, 34, 22, 9), 4.5, QColor(255, 255, 255), 0.85 * f.topButtons);
    }

    // Lays the card out in a design 90 units wide and scales it by the width alone, so r has to
    // keep the 90 to 42 shape that both callers use.
    void appWidget(const QRectF& r, double opacity, bool outlined) {
        const double s = r.width() / 90;
        fillRound(r, 8 * s, QColor(255, 255, 255), opacity);
        if (outlined) {
            p_.setBrush(Qt::NoBrush);
            p_.setPen(QPen(guideAlpha(kGuideGalleryOutline, opacity * opacity_), 1));
            p_.drawRoundedRect(r, 8 * s, 8 * s);
        }
        const auto at = [&](double x, double y, double w, double h) {
            return QRectF(r.x() + x * s, r.y() + y * s, w * s, h * s);
        };
        fillRound(at(7, 6, 20, 4), 2 * s, kGuideBlue, opacity);
        disc(QPointF(r.x() + 70 * s, r.y() + 8 * s), 3 * s, kGuideLightBlue, opacity);
        disc(QPointF(r.x() + 79 * s, r.y() + 8 * s), 3 * s, kGuideLightBlue, opacity);
        fillRound(at(7, 16, 42, 6), 3 * s, kGuideDark, opacity);
        fillRound(at(7, 25, 26, 3.5), 1.75 * s, kGuideGrey, opacity);
        fillRound(at(7, 32, 50, 4), 2 * s, kGuideGreyDark, opacity);
    }

    void menu(const GuideFrame& f) {
        if (f.menu <= 0) return;
        const double scale = 0.6 + 0.4 * f.menu;
        p_.save();
        // The origin becomes the menu's top left corner, so the menu grows down and right from
        // there: at menu = 0.5 the scale is 0.8 and the size 49.6 by 32.
        p_.translate(52, 46);
        p_.scale(scale, scale);
        fillRound(QRectF(0, 0, 62, 40), 7, QColor(255, 255, 255), f.menu);
        for (int row = 0; row < 3; ++row) {
            const double y = 4 + row * 12;
            if (row == 0 && f.menuRowLit > 0) fillRound(QRectF(3, y - 1, 56, 11), 4, kGuideLightBlue, f.menu * f.menuRowLit);
            fillRound(QRectF(7, y + 3, 34 - row * 7, 3), 1.5, kGuideDark, f.menu);
            fillRound(QRectF(50, y + 2, 5, 5), 1, kGuideDark, f.menu);
        }
        p_.restore();
    }

    void gallery(const GuideFrame& f) {
        if (!f.gallery || f.galleryTop >= kGuideGalleryDown) return;
        const double top = f.galleryTop;
        QPainterPath sheet;
        // The lower edge stays at 295 wherever the top is. That is beyond the clipped screen, so
        // the rounded bottom corners stay out of sight.
        sheet.addRoundedRect(QRectF(47, top, 106, kGuideGalleryDown - top + 20), 12, 12);
        p_.setPen(Qt::NoPen);
        p_.setBrush(guideAlpha(QColor(255, 255, 255), opacity_));
        p_.drawPath(sheet);
        fillRound(QRectF(92, top + 4, 16, 3), 1.5, kGuideGalleryOutline);
        const double search = 1 - f.detail;
        if (search > 0) {
            fillRound(QRectF(55, top + 14, 90, 13), 6.5, kGuideLight, search);
            p_.setPen(QPen(guideAlpha(kGuideGrey, search * opacity_), 1.2));
            p_.setBrush(Qt::NoBrush);
            p_.drawEllipse(QPointF(62, top + 20), 2.6, 2.6);
            p_.drawLine(QPointF(64, top + 22), QPointF(65.6, top + 23.6));
            // The 7 is the length of the word drawn below and has to follow it. Rounding down
            // shows a letter only once its share of the time is over: typed = 0.5 gives 3.5, so
            // three letters.
            const int letters = static_cast<int>(std::floor(f.typed * 7));
            if (letters > 0) {
                QFont font(QStringLiteral("PlexSans"));
                font.setPixelSize(8);
                font.setWeight(QFont::Medium);
                p_.setFont(font);
                p_.setPen(guideAlpha(kGuideDark, search * opacity_));
                p_.drawText(QRectF(68, top + 14, 76, 13), Qt::AlignVCenter | Qt::AlignLeft,
                            QStringLiteral("Tavirol").left(letters));
            }
            const double tiles = search * (1 - f.results);
            if (tiles > 0) {
                fillRound(QRectF(55, top + 34, 42, 42), 6, kGuideLight, tiles);
                fillRound(QRectF(103, top + 34, 42, 42), 6, kGuideLight, tiles);
                fillRound(QRectF(55, top + 82, 90, 42), 6, kGuideLight, tiles);
            }
            const double result = search * f.results;
            if (result > 0) {
                fillRound(QRectF(55, top + 38, 14, 14), 4, kGuideBlue, result);
                disc(QPointF(62, top + 45), 2.2, QColor(255, 255, 255), result);
                fillRound(QRectF(74, top + 43, 40, 4), 2, kGuideDark, result);
            }
        }
        if (f.detail > 0) {
            const double d = f.detail;
            fillRound(QRectF(80, top + 14, 40, 5), 2.5, kGuideDark, d);
            appWidget(QRectF(55, top + 34, 90, 42), d, true);
            disc(QPointF(96, top + 86), 2, kGuideGreyDark, d);
            disc(QPointF(104, top + 86), 2, kGuideGalleryOutline, d);
            // The add button near the sheet's bottom (it moves with the sheet).
            const double b = top + 194;
            fillRound(QRectF(57, b, 86, 16), 8, guideMix(kGuideBlue, kGuideBluePressed, f.addPressed), d);
            p_.setPen(QPen(guideAlpha(QColor(255, 255, 255), d * opacity_), 1.4));
            p_.drawLine(QPointF(80, b + 8), QPointF(85, b + 8));
            p_.drawLine(QPointF(82.5, b + 5.5), QPointF(82.5, b + 10.5));
            fillRound(QRectF(89, b + 6.5, 30, 3), 1.5, QColor(255, 255, 255), d);
        }
    }

    void finger(const GuideFrame& f) {
        const double v = f.finger.visible;
        if (v <= 0) return;
        const double radius = (0.6 + 0.4 * v) * 8.5 * (1 - 0.18 * f.finger.press);
        disc(f.finger.at, radius, kGuideFinger, 0.95 * v);
        if (f.ring > 0) {
            p_.setBrush(Qt::NoBrush);
            // The ring fades as it grows: at ring = 0.5 its radius is 16 and its alpha 0.45. The
            // factor v lets it vanish with the finger.
            p_.setPen(QPen(guideAlpha(kGuideFinger, (1 - f.ring) * 0.9 * v * opacity_), 2));
            const double r = 9 + 14 * f.ring;
            p_.drawEllipse(f.finger.at, r, r);
        }
    }

private:
    QPainter& p_;
    double opacity_;
    double u_;
};

}  // namespace

// Each loop outlasts its last timed change, at 2.2, 2.9 and 4.15, so the final picture stands for
// a moment before the closing fade.
double HomeWidgetGuidePainter::loopLength(int step) { return step <= 0 ? 3.2 : step == 1 ? 4.0 : 5.0; }
// These moments lie outside the fades and show the step in one picture: the badges on the icons,
// the open menu with the finger on its first row, and the widget's detail page.
double HomeWidgetGuidePainter::stillMoment(int step) { return step <= 0 ? 2.2 : step == 1 ? 2.0 : 3.0; }

double HomeWidgetGuidePainter::frameTime(int step, double t) {
    const double u = std::fmod(t, loopLength(step));
    // fmod() keeps the sign of t, so a negative time needs one more loop added: for step 1, t = 9
    // gives 1 and t = -1 gives 3.
    return u < 0 ? u + loopLength(step) : u;
}

double HomeWidgetGuidePainter::sceneOpacity(int step, double u) {
    // For step 0 at u = 3.05 the first term is 1 and the second 0.15 / 0.3, so the result is 0.5.
    // At u = 0 it is 0 and paint() draws no scene.
    return std::min(guideClamp(u / 0.25), guideClamp((loopLength(step) - u) / 0.3));
}

double HomeWidgetGuidePainter::easeInOut(double x) {
    x = guideClamp(x);
    // Solve the Bezier's x(s) = x for s by Newton steps, then give y(s).
    const double x1 = 0.42, x2 = 0.58;
    const auto bx = [&](double s) { return 3 * (1 - s) * (1 - s) * s * x1 + 3 * (1 - s) * s * s * x2 + s * s * s; };
    const auto dbx = [&](double s) {
        return 3 * (1 - s) * (1 - s) * x1 + 6 * (1 - s) * s * (x2 - x1) + 3 * s * s * (1 - x2);
    };
    // x is a close first guess, because the slope of x(s) only varies between about 0.87 and 1.26.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double d = dbx(s);
        if (std::abs(d) < 1e-9) break;
        s = std::clamp(s - (bx(s) - x) / d, 0.0, 1.0);
    }
    return 3 * (1 - s) * s * s + s * s * s;  // y1 = 0, y2 = 1
}

HomeWidgetGuidePainter::Finger HomeWidgetGuidePainter::fingerAt(int step, double u) {
    const GuideTiming T{u};
    Finger f;
    switch (step) {
        case 0:
            f.at = kGuideLowerMiddle;
            f.visible = T.segment(0.35, 0.55) * (1 - T.segment(1.9, 2.2));
            // A held press, not a tap: it is full from 0.70 to 1.4, and the icons start to wobble
            // as it lifts.
            f.press = T.segment(0.55, 0.70) * (1 - T.segment(1.4, 1.55));
            break;
        case 1:
            // The nested blends run one after the other: the inner one has reached the edit button
            // by 0.85, so the outer one, starting at 1.35, leaves from there. Overlapping spans
            // would bend the path.
            f.at = guideLerp(guideLerp(kGuideLowerMiddle, kGuideEditButton, T.eased(0.35, 0.85)), kGuideFirstMenuRow, T.eased(1.35, 1.85));
            f.visible = T.segment(0.1, 0.3) * (1 - T.segment(2.3, 2.5));
            f.press = std::max(T.tap(1.0), T.tap(2.05));
            break;
        default:
            f.at = guideLerp(guideLerp(kGuideSearchField, kGuideResultRow, T.eased(1.85, 2.2)), kGuideAddButton, T.eased(2.8, 3.15));
            f.visible = T.segment(0.15, 0.35) * (1 - T.segment(3.45, 3.6));
            f.press = std::max({T.tap(0.55), T.tap(2.3), T.tap(3.3)});
            break;
    }
    return f;
}

void HomeWidgetGuidePainter::paint(QPainter& painter, const QSizeF& size) const {
    // The smaller ratio fits the whole canvas: 400 by 300 gives min(2, 1) = 1 and a left margin of
    // (400 - 200) / 2 = 100.
    const double scale = std::min(size.width() / kCanvasWidth, size.height() / kCanvasHeight);
    if (scale <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((size.width() - kCanvasWidth * scale) / 2, (size.height() - kCanvasHeight * scale) / 2);
    painter.scale(scale, scale);
    // The phone and its screen at full opacity.
    painter.setPen(QPen(QColor(255, 255, 255), 3.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(kGuidePhone, 22, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 26));
    painter.drawRoundedRect(kGuideScreen, 16, 16);
    QPainterPath clip;
    clip.addRoundedRect(kGuideScreen, 16, 16);
    // Set after the scaling, so the path is in canvas units. It replaces a clip set by the caller
    // until restore() brings that one back.
    painter.setClipPath(clip);

    const double u = frameTime(step, t);
    const double opacity = sceneOpacity(step, u);
    if (opacity > 0) {
        const GuideFrame frame = guideFrameOf(step, u);
        GuideScene scene(painter, opacity, u);
        // The order matters, since later parts cover earlier ones: the sheet hides the icons and
        // the menu, and the finger stays on top.
        scene.homeScreen(frame);
        scene.topButtons(frame);
        scene.menu(frame);
        scene.gallery(frame);
        scene.finger(frame);
    }
    painter.restore();
}

}  // namespace tavirol
