/*
 * Works out the shapes, places and fades of the onboarding scenes from a size, a clock or a
 * progress value, and paints some of them. The functions in OnboardingArt keep no state between
 * calls, so the caller owns the clock and may ask for the moving pieces in any order.
 * OnboardingArtMathQml packs their results into maps and lists for QML. The painted items call the
 * same functions from paint() with their current size, and their setters store a changed value,
 * signal it and ask for a repaint.
 */
#include "features/onboarding/illustrations/onboarding_art.h"

#include "shared/components/stage_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavirol::OnboardingArt {

namespace {
constexpr double kPi = std::numbers::pi;
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

constexpr std::array<QRgb, 4> kCycleColours{Palette::blue, Palette::gold, Palette::coral, Palette::green};

// The watering scene's spout and the top of the plant, in its 390 × 290 design.
constexpr QPointF kSpout(196, 118);
constexpr QPointF kPlantTop(292, 214);

// Where the confetti of the welcome scene starts, in its 390 × 470 design.
constexpr QPointF kConfettiOrigin(195, 210);
}  // namespace

// The outline is laid out on a 24 × 24 grid, mirrored about x = 12, with its tip at (12, 21) and
// its notch at (12, 7.2). Each axis is scaled by itself, so a box that is not square stretches the
// heart: in 48 × 24 the tip lands at (24, 21).
QPainterPath heartPath(const QSizeF& size) {
    QPainterPath p;
    p.moveTo(12, 21);
    p.cubicTo(12, 21, 4, 15.8, 4, 10);
    p.cubicTo(4, 5.8, 9.4, 4.4, 12, 7.2);
    p.cubicTo(14.6, 4.4, 20, 5.8, 20, 10);
    p.cubicTo(20, 15.8, 12, 21, 12, 21);
    p.closeSubpath();
    QTransform t;
    t.scale(size.width() / 24.0, size.height() / 24.0);
    return t.map(p);
}

RingGeometry ring(const QSizeF& box, double progress) {
    RingGeometry g;
    const double side = std::min(box.width(), box.height());
    g.strokeWidth = 0.075 * side;
    g.centre = QPointF(box.width() / 2, box.height() / 2);
    // The stroke lies half outside the radius, so half its width is taken off to keep it in the
    // box. A 200 × 100 box gives a side of 100, a stroke of 7.5 and a radius of 46.25, whose outer
    // edge is at 50.
    g.radius = std::max(0.0, side / 2 - g.strokeWidth / 2);
    g.sweepDegrees = progress > 0 ? 360.0 * clamp01(progress) : 0.0;
    return g;
}

QString medalText(int rank) { return QStringLiteral("#%1").arg(rank); }

// Half a sine wave: 0 at progress 0, 24 at 0.5 and 0 again at 1. Clamping keeps the figure on the
// ground before and after the hop.
double hop(double progress) { return 24.0 * std::sin(kPi * clamp01(progress)); }

// Holds the offset at 0.8 for the first 0.3 of the intro, then stretches the remaining 0.7 over
// the whole easing curve, so 0.65 reads the curve at 0.5. Where the curve rises above 1, the
// offset goes below 0.
double peekEntranceOffset(double introProgress) {
    const double p = clamp01(introProgress);
    if (p < 0.3) return 0.8;
    return 0.8 * (1 - StageArt::easeOutBack((p - 0.3) / 0.7));
}

std::vector<FetchChip> fetchChips(const QStringList& otherWords) {
    struct Slot {
        QPointF centre;
        double rotation;
        double phase;
    };
    static const std::array<Slot, 4> chipSlots{{{{86, 96}, -8, 0.0}, {{304, 84}, 7, 0.5}, {{74, 292}, 5, 1.0}, {{316, 280}, -6, 0.3}}};
    std::vector<FetchChip> out;
    // The number of chips made so far is also the next free slot, so words fill the slots in order
    // and those after the fourth are left out.
    for (qsizetype i = 0; i < otherWords.size() && out.size() < chipSlots.size(); ++i) {
        const Slot& s = chipSlots[out.size()];
        out.push_back({otherWords[i], s.centre, s.rotation, s.phase});
    }
    return out;
}

double chipBob(double clock, double phase) { return 11 * StageArt::wave(clock, 3.2, phase) - 5; }

QString goalPicture(OnboardingGoal goal) {
    switch (goal) {
    case OnboardingGoal::masterTheBasics: return QStringLiteral("mascotGoalBasics");
    case OnboardingGoal::chatWithSpeakers: return QStringLiteral("mascotGoalChat");
    case OnboardingGoal::watchMovies: return QStringLiteral("mascotGoalMovies");
    case OnboardingGoal::learnAboutCulture: return QStringLiteral("mascotGoalCulture");
    case OnboardingGoal::connectWithFriends: return QStringLiteral("mascotGoalFriends");
    case OnboardingGoal::impressMyColleagues: return QStringLiteral("mascotGoalColleagues");
    case OnboardingGoal::aceMyTest: return QStringLiteral("mascotGoalTest");
    case OnboardingGoal::speakMoreFluently: return QStringLiteral("mascotGoalFluent");
    }
    // Reached only by a value that no case names; the switch has no default, which lets the
    // compiler warn about a goal without a picture.
    return {};
}

// Fills in just the parts that the goal's card uses. OnboardingGoalBackdropPainter::paint tells by
// an empty list, an empty path or an invalid colour what to leave out, so a part set here without
// need would be drawn.
GoalBackdrop goalBackdrop(OnboardingGoal goal, const QSizeF& size) {
    GoalBackdrop b;
    const double w = size.width();
    const double h = size.height();
    // Starts one step in and stops before the far edge, so no line lies on the border: a width of
    // 66 with a step of 22 gets lines at 22 and 44.
    auto grid = [&](double every) {
        for (double x = every; x < w; x += every) b.lines.emplace_back(x, 0, x, h);
        for (double y = every; y < h; y += every) b.lines.emplace_back(0, y, w, y);
    };
    switch (goal) {
    case OnboardingGoal::masterTheBasics:
        b.base = QColor(0xFBF5E6);
        b.lineColor = QColor(0xE8DCC0);
        b.lineWidth = 1;
        grid(22);
        break;
    case OnboardingGoal::chatWithSpeakers:
        b.base = QColor(0xDCE8FF);
        b.dotRadius = 3;
        for (double y = 13; y < h; y += 26)
            for (double x = 13; x < w; x += 26) b.dots.emplace_back(x, y);
        // This card has no lines; the painter fills the dots with the line colour.
        b.lineColor = QColor(0xB9CDF7);
        break;
    case OnboardingGoal::watchMovies: {
        b.base = QColor(0xB3261E);
        b.bandColor = QColor(0x94201A);
        // Bands of 18 at a step of 36 leave gaps as wide as themselves. The last may reach past
        // the right edge: at a width of 80 it runs from 72 to 90.
        for (double x = 0; x < w; x += 36) b.bands.emplace_back(x, 0, 18, h);
        b.glowColor = QColor(0xFFB35C);
        // Centred on the bottom edge, so only the upper half of the ellipse lies on the card and
        // reaches up to its middle.
        b.glow.addEllipse(QPointF(w / 2, h), w * 0.55, h * 0.5);
        break;
    }
    case OnboardingGoal::learnAboutCulture:
        b.base = QColor(0xE3F4DC);
        b.bandColor = QColor(0xB8DDA8);
        b.bands.emplace_back(0, 0.74 * h, w, 0.26 * h);
        b.lineColor = QColor(0x8CC178);
        b.lineWidth = 2;
        b.lines.emplace_back(0, 0.72 * h, w, 0.72 * h);
        break;
    case OnboardingGoal::connectWithFriends:
        b.base = QColor(0xF9D5E2);
        b.lineColor = QColor(0xFCE6EE);
        // Each stripe moves right by h on its way up, so the first has to start at -h to end in
        // the top left corner. Starting at 0 would leave the upper left triangle bare.
        b.lineWidth = 10;
        // 45° stripes: from the bottom edge up to the right, across the whole card.
        for (double x = -h; x < w; x += 30) b.lines.emplace_back(x, h, x + h, 0);
        break;
    case OnboardingGoal::impressMyColleagues:
        b.base = QColor(0xE6DEF7);
        b.lineColor = QColor(0xD2C5EE);
        b.lineWidth = 3;
        grid(60);
        break;
    case OnboardingGoal::aceMyTest:
        b.base = QColor(0xFFFFFF);
        b.lineColor = QColor(0xA9C1F2);
        b.lineWidth = 1;
        for (double y = 26; y < h; y += 26) b.lines.emplace_back(0, y, w, y);
        // the red margin, drawn as the last line
        b.lines.emplace_back(28, 0, 28, h);
        break;
    case OnboardingGoal::speakMoreFluently:
        b.base = QColor(0xFFDCC4);
        // A valid top colour makes the painter use the gradient from top to bottom in place of
        // base.
        b.top = QColor(0xFFE9D9);
        b.bottom = QColor(0xFFC6A3);
        b.glowColor = QColor(255, 255, 240, 110);
        // The beam widens from 0.12 w at the top to 0.68 w at 0.9 h. The oval below has that same
        // width and its centre at 0.84 h + 0.06 h = 0.9 h, so the beam ends across its middle;
        // change them together.
        b.glow.moveTo(w / 2 - 0.06 * w, 0);
        b.glow.lineTo(w / 2 + 0.06 * w, 0);
        b.glow.lineTo(w / 2 + 0.34 * w, 0.9 * h);
        b.glow.lineTo(w / 2 - 0.34 * w, 0.9 * h);
        b.glow.closeSubpath();
        b.floorOval = QRectF(w / 2 - 0.34 * w, 0.84 * h, 0.68 * w, 0.12 * h);
        break;
    }
    return b;
}

// An empty optional equals neither value, so no choice yet gets the sprout, as does a time not
// named here.
QString plantFor(const std::optional<LearningTime>& time) {
    if (time == LearningTime::tenMinsDaily) return QStringLiteral("plantBush");
    if (time == LearningTime::fifteenMinsOrMore) return QStringLiteral("plantTree");
    return QStringLiteral("plantSprout");
}

Drop wateringDrop(double clock, int index) {
    static constexpr std::array<double, 4> phases{0, 0.3, 0.6, 0.9};
    static constexpr std::array<double, 4> sideways{0, 4, -3, 2};
    const int i = std::clamp(index, 0, 3);
    const double p = StageArt::cycle(clock, 1.2, phases[i]);
    Drop d;
    d.position = QPointF(kSpout.x() + (kPlantTop.x() - kSpout.x()) * p + sideways[i],
                         kSpout.y() + (kPlantTop.y() - kSpout.y()) * (0.2 * p + 0.8 * p * p));
    // Fades in over the first tenth and out over the last, which hides the jump from the plant
    // back to the spout.
    d.opacity = p < 0.1 ? p / 0.1 : (p > 0.9 ? (1 - p) / 0.1 : 1.0);
    return d;
}

namespace {
// The string's three points: just outside both sides, sagging in the middle.
std::array<QPointF, 3> stringPoints(const QSizeF& size) {
    return {QPointF(-8, 0.05 * size.height()), QPointF(size.width() / 2, 0.2 * size.height()),
            QPointF(size.width() + 8, 0.05 * size.height())};
}
// The same quadratic Bézier curve that quadTo draws in garlandString, so the pennants hang on the
// painted string. The middle point only pulls the curve: at t = 0.5 the height is 0.125 of the
// box, not 0.2.
QPointF onString(const std::array<QPointF, 3>& p, double t) {
    const double u = 1 - t;
    return u * u * p[0] + 2 * u * t * p[1] + t * t * p[2];
}
}  // namespace

QPainterPath garlandString(const QSizeF& size) {
    const auto p = stringPoints(size);
    QPainterPath path(p[0]);
    path.quadTo(p[1], p[2]);
    return path;
}

std::vector<Pennant> pennants(const QSizeF& size) {
    const auto p = stringPoints(size);
    std::vector<Pennant> out;
    constexpr int n = 9;
    for (int i = 0; i < n; ++i) {
        // The half step keeps the pennants off the string's ends: t runs from 1/18 to 17/18. The
        // tilt goes with it from about 15.1 degrees through 0 at the fifth pennant to about -15.1.
        const double t = (i + 0.5) / n;
        out.push_back({onString(p, t), 17.0 * (1 - 2 * t), kCycleColours[i % 4], 0.15 * i});
    }
    return out;
}

QPainterPath pennantPath(const QSizeF& size) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(size.width(), 0);
    path.lineTo(size.width() / 2, size.height());
    path.closeSubpath();
    return path;
}

Flight welcomeConfetti(double clock, int index) {
    static const std::array<QPointF, 8> targets{{{-150, -120}, {140, -140}, {-170, 10}, {160, -30},
                                                 {-60, -170}, {70, -175}, {120, 60}, {-120, 70}}};
    const int i = std::clamp(index, 0, 7);
    // Eight pieces at steps of 0.3 make up the 2.4 of the cycle, so they set off evenly one after
    // another.
    const double c = StageArt::cycle(clock, 2.4, 0.3 * i);
    const double e = StageArt::easeOutCubic(c);
    Flight f;
    // The offset already contains the origin and is a place in the scene's design, unlike the
    // offset of burstHeart, which is only the distance from its start.
    f.offset = kConfettiOrigin + targets[i] * e;
    f.rotationDegrees = 360 * c;
    // The two parts meet at 1 when c = 0.15; from there the piece fades evenly, to 0.5 at c =
    // 0.575 and 0 at the end.
    f.opacity = c < 0.15 ? c / 0.15 : (1 - c) / 0.85;
    return f;
}

std::optional<Flight> burstHeart(double progress, int index) {
    static const std::array<QPointF, 8> targets{{{-110, -80}, {110, -70}, {-70, -150}, {70, -160},
                                                 {0, -190}, {-140, 10}, {140, 0}, {0, -110}}};
    // Outside the run there is no heart at all. An end value of exactly 1 counts as over, so a
    // finished animation leaves nothing visible.
    if (progress < 0 || progress >= 1) return std::nullopt;
    const int i = std::clamp(index, 0, 7);
    Flight f;
    f.offset = targets[i] * StageArt::easeOutCubic(progress);
    f.scale = 0.4 + 0.8 * progress;
    f.opacity = 1 - progress;
    return f;
}

double easeIn(double x) {
    // Solves x(s) = x for the bezier (0.42, 0, 1, 1) by bisection, then gives y(s).
    x = clamp01(x);
    // One coordinate of a cubic Bézier curve from 0 to 1 with the control values a and b; it
    // serves for x and for y. At s = 0.5 the x is 0.6575 and the y is 0.5, so easeIn(0.6575) gives
    // 0.5.
    auto bez = [](double s, double a, double b) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1;
    // Halving works because x(s) only rises between 0 and 1. After 40 rounds the interval is 2^-40
    // wide, far finer than a drawing needs, and the cost is the same for every input.
    for (int k = 0; k < 40; ++k) {
        const double mid = (lo + hi) / 2;
        (bez(mid, 0.42, 1.0) < x ? lo : hi) = mid;
    }
    return bez((lo + hi) / 2, 0.0, 1.0);
}

// The cards run a quarter of a cycle apart, each from its start to the centre. The offsets stay
// within ±0.66, so they are fractions to be scaled, not design units as in the other flights.
Flight flyingCard(double searching, int index) {
    static const std::array<QPointF, 4> starts{{{-0.62, -0.55}, {0.66, -0.42}, {-0.66, 0.42}, {0.6, 0.58}}};
    const int i = std::clamp(index, 0, 3);
    double t = std::fmod(searching + i / 4.0, 1.0);
    // fmod keeps the sign of its input, so -0.1 becomes 0.9 here.
    if (t < 0) t += 1;
    Flight f;
    f.offset = starts[i] * (1 - easeIn(t));
    // The tilt starts at half the sideways offset in radians and goes to 0 with t: the second card
    // begins at 0.66 * 0.5 = 0.33, about 18.9 degrees.
    f.rotationDegrees = starts[i].x() * (1 - t) * 0.5 * 180 / kPi;
    // The opacity is 0 at both ends of the cycle, so the jump from the centre back to the start
    // does not show.
    f.opacity = t < 0.25 ? t / 0.25 : 1 - easeIn(t);
    return f;
}

}  // namespace tavirol::OnboardingArt

namespace tavirol {


// x and y give the chip's centre, not its top left corner.
QVariantList OnboardingArtMathQml::fetchChips(const QStringList& words) const {
    QVariantList out;
    for (const OnboardingArt::FetchChip& c : OnboardingArt::fetchChips(words))
        out << QVariantMap{{QStringLiteral("word"), c.word}, {QStringLiteral("x"), c.centre.x()},
                           {QStringLiteral("y"), c.centre.y()}, {QStringLiteral("rotation"), c.rotationDegrees},
                           {QStringLiteral("phase"), c.phase}};
    return out;
}

QString OnboardingArtMathQml::goalPicture(const QString& goal) const {
    const auto g = OnboardingEnums::goalFromName(goal);
    return g ? OnboardingArt::goalPicture(*g) : QString();
}

QString OnboardingArtMathQml::plantFor(const QString& learningTime) const {
    return OnboardingArt::plantFor(OnboardingEnums::learningTimeFromName(learningTime));
}

QVariantMap OnboardingArtMathQml::wateringDrop(double clock, int index) const {
    const OnboardingArt::Drop d = OnboardingArt::wateringDrop(clock, index);
    return {{QStringLiteral("x"), d.position.x()}, {QStringLiteral("y"), d.position.y()}, {QStringLiteral("opacity"), d.opacity}};
}

QVariantList OnboardingArtMathQml::pennants(double width, double height) const {
    QVariantList out;
    // The colour is stored as a plain QRgb number; as a QColor in the map it reaches QML as a
    // colour.
    for (const OnboardingArt::Pennant& p : OnboardingArt::pennants(QSizeF(width, height)))
        out << QVariantMap{{QStringLiteral("x"), p.top.x()}, {QStringLiteral("y"), p.top.y()},
                           {QStringLiteral("rotation"), p.angleDegrees}, {QStringLiteral("color"), QColor::fromRgba(p.color)},
                           {QStringLiteral("phase"), p.phase}};
    return out;
}

namespace {
QVariantMap onboardingFlightMap(const std::optional<OnboardingArt::Flight>& f) {
    // Gives the same keys as a real flight, so QML bindings never read an undefined value while
    // the piece is hidden.
    if (!f) return {{QStringLiteral("visible"), false}, {QStringLiteral("x"), 0.0}, {QStringLiteral("y"), 0.0},
                    {QStringLiteral("rotation"), 0.0}, {QStringLiteral("scale"), 1.0}, {QStringLiteral("opacity"), 0.0}};
    return {{QStringLiteral("visible"), true},           {QStringLiteral("x"), f->offset.x()},
            {QStringLiteral("y"), f->offset.y()},         {QStringLiteral("rotation"), f->rotationDegrees},
            {QStringLiteral("scale"), f->scale},          {QStringLiteral("opacity"), f->opacity}};
}
}  // namespace

// A plain Flight turns into a filled optional, so confetti and flying cards are always marked
// visible and vanish by opacity alone; only burstHeart can give a hidden one.
QVariantMap OnboardingArtMathQml::welcomeConfetti(double clock, int index) const {
    return onboardingFlightMap(OnboardingArt::welcomeConfetti(clock, index));
}
QVariantMap OnboardingArtMathQml::burstHeart(double progress, int index) const {
    return onboardingFlightMap(OnboardingArt::burstHeart(progress, index));
}
QVariantMap OnboardingArtMathQml::flyingCard(double searching, int index) const {
    return onboardingFlightMap(OnboardingArt::flyingCard(searching, index));
}

// ---- painted items ----

HeartPainter::HeartPainter(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void HeartPainter::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(OnboardingArt::heartPath(QSizeF(width(), height())), color_);
}

void HeartPainter::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    emit colorChanged();
    // A painted item keeps its last picture until update() asks for a new one, so without this the
    // old colour would stay.
    update();
}

OnboardingRingPainter::OnboardingRingPainter(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void OnboardingRingPainter::paint(QPainter* painter) {
    const OnboardingArt::RingGeometry g = OnboardingArt::ring(QSizeF(width(), height()), progress_);
    // A box without width or height has radius 0 and nothing to draw.
    if (g.radius <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    QColor disc = color_;
    // Replaces the alpha of the colour rather than scaling it, so disc and track look equally
    // faint for a half transparent colour; only the arc keeps the colour's own alpha.
    disc.setAlphaF(0.07);
    painter->setPen(Qt::NoPen);
    painter->setBrush(disc);
    painter->drawEllipse(g.centre, g.radius, g.radius);
    QColor track = color_;
    track.setAlphaF(0.15);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(track, g.strokeWidth));
    painter->drawEllipse(g.centre, g.radius, g.radius);
    // At progress 0 the disc and the empty track remain, without the arc and its round caps.
    if (g.sweepDegrees <= 0) return;
    painter->setPen(QPen(color_, g.strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // The square around the circle on which the stroke is centred. The arc starts at twelve
    // o'clock (90 * 16) and its negative span runs clockwise: progress 0.25 sweeps 90 degrees, a
    // span of -1440.
    const QRectF box(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
    // Qt angles are counter-clockwise in 1/16 degree from three o'clock.
    painter->drawArc(box, 90 * 16, -static_cast<int>(std::lround(g.sweepDegrees * 16)));
}

void OnboardingRingPainter::setProgress(double p) {
    if (p == progress_) return;
    // Stored as given; ring() limits it when painting.
    progress_ = p;
    emit changed();
    update();
}

void OnboardingRingPainter::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    emit changed();
    update();
}

OnboardingGoalBackdropPainter::OnboardingGoalBackdropPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

// Paints from back to front: ground, bands, glow, floor oval, lines, dots. A name that is no goal
// leaves the item empty.
void OnboardingGoalBackdropPainter::paint(QPainter* painter) {
    const auto goal = OnboardingEnums::goalFromName(goal_);
    if (!goal) return;
    const QSizeF size(width(), height());
    const OnboardingArt::GoalBackdrop b = OnboardingArt::goalBackdrop(*goal, size);
    painter->setRenderHint(QPainter::Antialiasing);
    if (b.top.isValid()) {
        QLinearGradient g(0, 0, 0, size.height());
        g.setColorAt(0, b.top);
        g.setColorAt(1, b.bottom);
        painter->fillRect(QRectF(QPointF(0, 0), size), g);
    } else {
        painter->fillRect(QRectF(QPointF(0, 0), size), b.base);
    }
    for (const QRectF& r : b.bands) painter->fillRect(r, b.bandColor);
    if (!b.glow.isEmpty()) {
        // The floor oval decides where the light comes from: with it the glow starts at the top
        // centre, without it at the bottom centre. It is clear at a distance of h, so the beam,
        // which ends at 0.9 h, keeps about a tenth of its alpha there on its axis.
        QRadialGradient g(QPointF(size.width() / 2, b.floorOval.isEmpty() ? size.height() : 0), size.height());
        QColor clear = b.glowColor;
        clear.setAlpha(0);
        g.setColorAt(0, b.glowColor);
        g.setColorAt(1, clear);
        painter->fillPath(b.glow, g);
    }
    if (!b.floorOval.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 235, 150));
        painter->drawEllipse(b.floorOval);
    }
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
        // The notebook's last line is its red margin.
        const bool margin = *goal == OnboardingGoal::aceMyTest && i + 1 == b.lines.size();
        painter->setPen(QPen(margin ? QColor(0xE5483A) : b.lineColor, margin ? 1.5 : b.lineWidth));
        painter->drawLine(b.lines[i]);
    }
    // The pen has to go first, or the dots would get an outline; the dotted card draws no lines,
    // so that would be the painter's default black one.
    painter->setPen(Qt::NoPen);
    painter->setBrush(b.lineColor);
    for (const QPointF& d : b.dots) painter->drawEllipse(d, b.dotRadius, b.dotRadius);
}

void OnboardingGoalBackdropPainter::setGoal(const QString& g) {
    if (g == goal_) return;
    goal_ = g;
    emit goalChanged();
    update();
}

OnboardingGarlandString::OnboardingGarlandString(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void OnboardingGarlandString::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor::fromRgba(OnboardingArt::Palette::khaki), 2));
    painter->setBrush(Qt::NoBrush);
    // The string's ends lie 8 outside the item, where nothing is painted, so it seems to come in
    // from beyond both sides.
    painter->drawPath(OnboardingArt::garlandString(QSizeF(width(), height())));
}

OnboardingGarlandFlag::OnboardingGarlandFlag(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void OnboardingGarlandFlag::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(OnboardingArt::pennantPath(QSizeF(width(), height())), color_);
}

void OnboardingGarlandFlag::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    emit colorChanged();
    update();
}

}  // namespace tavirol
