/*
 * Works out the numbers and texts that the treats views show: star flights, the dog's movements,
 * room positions, the shop's action bar, ladder progress and gift messages. Nothing here keeps
 * changing state; the animation functions take the time as an argument, so the same input gives
 * the same frame. Ladder progress is first turned into views with one reached flag per step, and
 * the level, next step and remaining amount are read from those flags. Texts come from the shared
 * translation service, and several label functions throw TreatsArgumentError for a rule or event
 * they do not know.
 */
#include "shared/components/treats/treats_math.h"

#include "services/i18n/i18n_service.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavirol {

namespace {

constexpr double kTreatsPi = std::numbers::pi;

double treatsClamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double treatsRadians(double degrees) { return degrees * kTreatsPi / 180.0; }

// Cuts instead of rounding, so a balance is not shown higher than it is: 1990 with unit 1000 gives
// 19 tenths and "1.9". A zero decimal is dropped, so 2040 gives "2".
QString treatsOneDecimalDown(std::int64_t value, std::int64_t unit) {
    const std::int64_t t = value * 10 / unit;
    QString text = QString::number(t / 10);
    if (t % 10 != 0) text += QLatin1Char('.') + QString::number(t % 10);
    return text;
}

// The two halves meet at 0.5, so the movement has no jump. An x of 0.75 gives 1 - 0.125 / 2 =
// 0.9375.
double treatsCubicInOut(double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2; }

double treatsEaseInOut(double x) { return treatsCubicInOut(x); }

// Runs from 0 to 1 but overshoots to about 1.1 near x = 0.58 before it settles, which gives the
// pop. Callers must accept values above 1.
double treatsBackOut(double x) {
    constexpr double c1 = 1.70158;
    constexpr double c3 = c1 + 1;
    return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2);
}

const I18nService& treatsTexts() { return i18nServicePod(); }

// The count n selects the plural form, while args holds the figures as they are to be printed.
QString treatsPlural(const QString& key, std::int64_t n, const QStringList& args) {
    return treatsTexts().translatePlural(key, static_cast<double>(n), args);
}

bool treatsIsStreak(const QString& rule) { return rule == QLatin1String("streak_level"); }
bool treatsIsWords(const QString& rule) { return rule == QLatin1String("words_mastered_level"); }

}  // namespace

// Negative amounts show as "0". Because the decimal is cut, 999999 becomes "999.9K" and never
// "1000K".
QString formatTreats(std::int64_t amount) {
    if (amount < 0) return QStringLiteral("0");
    if (amount < 1000) return QString::number(amount);
    if (amount < 1000000) return treatsOneDecimalDown(amount, 1000) + QLatin1Char('K');
    return treatsOneDecimalDown(amount, 1000000) + QLatin1Char('M');
}

// Uses the language chosen in the app, not the system's, for the digit grouping.
QString formatTreatsGrouped(std::int64_t amount) {
    const QLocale locale(treatsTexts().currentLocale().tag());
    return locale.toString(static_cast<qlonglong>(amount));
}

// ---------------------------------------------------------------- flights

namespace TreatsFlightMath {

// Gives one share per star; the shares add up to the amount and differ by at most one, the larger
// ones first. Split over five stars, 12 becomes 3, 3, 2, 2, 2. An amount below the star limit
// gives single treats, and one below 1 gives no stars.
std::vector<std::int64_t> splitAmount(std::int64_t amount) {
    std::vector<std::int64_t> out;
    if (amount < 1) return out;
    const std::int64_t n = std::min<std::int64_t>(amount, kMaxStars);
    for (std::int64_t i = 0; i < n; ++i) out.push_back(amount / n + (i < amount % n ? 1 : 0));
    return out;
}

// The last star leaves after stars - 1 staggers, then travels and bursts. Zero stars take as long
// as one, since the stagger count is held at zero.
double totalMs(int stars) { return kStaggerMs * std::max(0, stars - 1) + kTravelMs + kBurstMs; }
double landingMs(int star) { return kStaggerMs * star + kTravelMs; }
bool landingSounds(int star) { return star % 2 == 0; }

// Held at 0 until the star's own staggered start and at 1 after it lands, so the result can go
// straight into positionOf and scaleOf.
double progressOf(int star, double elapsedMs) {
    return treatsCubicInOut(treatsClamp01((elapsedMs - kStaggerMs * star) / kTravelMs));
}

// Odd stars bend to the right and even ones to the left, each wider than the last: star 0 is
// shifted by -24 from the midpoint, star 1 by +34. The point lies 90 above the higher end, as y
// grows downwards.
QPointF controlPoint(QPointF start, QPointF end, int star) {
    const double s = star % 2 == 1 ? 1.0 : -1.0;
    const QPointF from(start.x() + s * 6 * star, start.y());
    return {(from.x() + end.x()) / 2 + s * (10.0 * star + 24), std::min(from.y(), end.y()) - 90};
}

QPointF positionOf(QPointF start, QPointF end, int star, double x) {
    const double s = star % 2 == 1 ? 1.0 : -1.0;
    // This shifted start must match the one in controlPoint, or the curve would bend from a
    // different place than it leaves. Star 0 leaves from start itself, star 1 from 6 to the right,
    // star 2 from 12 to the left.
    const QPointF from(start.x() + s * 6 * star, start.y());
    const QPointF c = controlPoint(start, end, star);
    // The weights of a quadratic Bezier curve; they add up to 1, so x = 0 gives the shifted start
    // and x = 1 gives exactly the end.
    const double a = (1 - x) * (1 - x);
    const double b = 2 * (1 - x) * x;
    const double d = x * x;
    return from * a + c * b + end * d;
}

// The star pops up from nothing during the first 15% of its way, while the second factor shrinks
// it steadily, down to 0.6 on landing.
double scaleOf(double x) { return treatsBackOut(treatsClamp01(x / 0.15)) * (1.15 - 0.55 * x); }

// Starts tilted by 0.6 radians, about 34 degrees, and is upright on landing. Neighbouring stars
// turn in opposite directions.
double rotationDegreesOf(int star, double x) {
    const double radians = (1 - x) * 0.6;
    return (star % 2 == 0 ? 1.0 : -1.0) * radians * 180.0 / kTreatsPi;
}

// Counts a star from the very millisecond of its landing. Stopping at the first star still in
// flight relies on stars landing in order of their index.
int landedBy(int stars, double elapsedMs) {
    int landed = 0;
    while (landed < stars && elapsedMs >= landingMs(landed)) ++landed;
    return landed;
}

}  // namespace TreatsFlightMath

// ---------------------------------------------------------------- the dog

namespace TreatsFeedMoment {

// Here t is the fraction of the feeding moment, from 0 to 1. The first term is a single leap that
// reaches -9 at t = 0.2; the second makes three bounces of 3 the other way while the dog munches.
// From 0.225 to 0.32 both apply and are added.
double dogOffset(double t) {
    double offset = 0;
    if (t > 0.08 && t < 0.32) offset += -9 * std::sin(kTreatsPi * (t - 0.08) / 0.24);
    if (t >= 0.225 && t < 0.54) offset += 3 * std::abs(std::sin(3 * kTreatsPi * (t - 0.225) / 0.315));
    return offset;
}

// Multiplying t by the duration gives elapsed milliseconds, so one wag takes 280 ms whatever the
// duration is. The angle swings 13 degrees to each side and is returned in radians.
double fastWagAngle(double t) { return treatsRadians(13.0) * std::sin(2 * kTreatsPi * kDurationMs * t / 280.0); }

// Catching ends at the same 0.225 where munching begins, and both ranges leave out their upper
// end, so the two are never true together.
bool catching(double t) { return t >= 0.1 && t < 0.225; }
bool munching(double t) { return t >= 0.225 && t < 0.54; }

bool eyesClosed(double t, bool playing, double blinkValue) {
    // The idle blink covers a short stretch of its loop. During feeding the eyes stay closed from
    // the first bite to the end of the moment, beyond the munching itself.
    return (blinkValue >= 0.92 && blinkValue <= 0.96) || (playing && t >= 0.225);
}

std::int64_t heartsFilled(std::int64_t fedToday, bool playing, double t) {
    // The newest heart is held back until munching ends at 0.54: with fedToday at 3, two hearts
    // show first and then three. The lower bound keeps a count of 0 from turning negative.
    return playing && t < 0.54 ? std::max<std::int64_t>(0, fedToday - 1) : fedToday;
}

// Not limited to 0..1: it is negative before 0.54, reaches 1 at 0.74 and 2.3 at the end, so the
// caller must handle values outside the pop.
double heartPop(bool playing, bool animate, double t) { return playing && animate ? (t - 0.54) / 0.2 : 0; }

}  // namespace TreatsFeedMoment

namespace TreatsMovingDog {

double wagAngle(double v) {
    // Pairs of loop position and angle in degrees. The tail rests until 0.55, wags and is still
    // again from 0.86. Positions must stay in ascending order, because the search takes the first
    // frame at or past v.
    static constexpr std::array<std::pair<double, double>, 9> kFrames{{{0, 0},
                                                                      {0.55, 0},
                                                                      {0.6, -11},
                                                                      {0.65, 7},
                                                                      {0.7, -11},
                                                                      {0.75, 7},
                                                                      {0.8, -8},
                                                                      {0.86, 0},
                                                                      {1, 0}}};
    for (std::size_t i = 1; i < kFrames.size(); ++i) {
        if (kFrames[i].first >= v) {
            const auto [v0, d0] = kFrames[i - 1];
            const auto [v1, d1] = kFrames[i];
            // Two frames at the same position would divide by zero, so the later one is taken
            // whole. As an example, v = 0.575 lies halfway between 0.55 and 0.6 and gives -5.5
            // degrees.
            const double f = v1 > v0 ? treatsClamp01((v - v0) / (v1 - v0)) : 1.0;
            return treatsRadians(d0 + (d1 - d0) * treatsEaseInOut(f));
        }
    }
    return 0;
}

double tailAngle(bool playing, bool animate, double t, double wagLoop) {
    // The fast wag starts with the munching and stops at 0.95, a little before the moment ends;
    // outside it, or without animation, the idle loop decides.
    if (playing && animate && t >= 0.225 && t < 0.95) return TreatsFeedMoment::fastWagAngle(t);
    return wagAngle(wagLoop);
}

}  // namespace TreatsMovingDog

namespace TreatsRoomGeometry {

double lift(bool withBed) { return withBed ? 20 : 10; }
// The top left corner of the dog's picture: centred across the scene, with its lower edge raised
// from the floor by the lift, higher when there is a bed.
QPointF dogCorner(double sceneWidth, bool withBed) {
    return {(sceneWidth - kDogWidth) / 2, kSceneHeight - lift(withBed) - kDogHeight};
}
QPointF treatStart() { return {19, 284}; }
// Given as fractions of the dog's picture, as headTop is, so both points follow the dog when its
// size, the scene's width or the bed changes.
QPointF mouth(double sceneWidth, bool withBed) {
    return dogCorner(sceneWidth, withBed) + QPointF(0.505 * kDogWidth, 0.2815 * kDogHeight);
}
QPointF headTop(double sceneWidth, bool withBed) {
    return dogCorner(sceneWidth, withBed) + QPointF(0.5 * kDogWidth, 0.06 * kDogHeight);
}

int dogCacheHeight(double devicePixelRatio) {
    return static_cast<int>(std::lround(kDogHeight * devicePixelRatio));
}

}  // namespace TreatsRoomGeometry

// ---------------------------------------------------------------- the shop

std::int64_t treatsDaysLeft(Instant now, Instant until) {
    const std::int64_t hours = (until.micros - now.micros) / Instant::kMicrosPerHour;  // cut toward zero
    // Whole hours are rounded up to days: 25 hours give 48 / 24 = 2, while 24 hours and 59 minutes
    // are cut to 24 hours and give 1. A time already past also gives 1, so the result is never 0.
    if (hours > 24) return (hours + 23) / 24;
    return 1;
}

// The order of the checks decides the case: what is owned comes before any price, and a price
// before an unlock level. An owned item is therefore never offered for sale again, even if it
// still has a price.
TreatsActionBar treatsActionBar(const std::optional<TreatShopItem>& item, std::int64_t balance) {
    const auto& texts = treatsTexts();
    // Reads the item without checking that there is one, so it may be called only after the empty
    // case has returned.
    auto byGroup = [&](const char* wear, const char* corner, const char* rooms) {
        switch (item->group()) {
        case TreatShopGroup::wear: return texts.translate(QLatin1String(wear));
        case TreatShopGroup::corner: return texts.translate(QLatin1String(corner));
        case TreatShopGroup::rooms: return texts.translate(QLatin1String(rooms));
        }
        return QString();
    };
    const QString pick = texts.translate(QStringLiteral("treats_screen.shop.action.pick"));
    if (!item) return {TreatsActionCase::pick, false, pick, {}};
    if (item->owned && item->worn)
        return {TreatsActionCase::takeOff, true,
                byGroup("treats_screen.shop.action.take_off", "treats_screen.shop.action.put_away",
                        "treats_screen.shop.action.travel_room"),
                {}};
    if (item->owned)
        return {TreatsActionCase::putOn, true,
                byGroup("treats_screen.shop.action.wear", "treats_screen.shop.action.put_out",
                        "treats_screen.shop.action.move_room"),
                {}};
    if (item->price && balance >= *item->price)
        return {TreatsActionCase::buy, true, texts.translate(QStringLiteral("treats_screen.shop.action.get")),
                formatTreatsGrouped(*item->price)};
    // Reached only when the balance is too low, so at least 1 is missing: a price of 120 with a
    // balance of 45 asks for 75 more.
    if (item->price) {
        const std::int64_t missing = *item->price - balance;
        return {TreatsActionCase::needMore, false,
                treatsPlural(QStringLiteral("treats_screen.shop.action.need_more"), missing, {formatTreatsGrouped(missing)}),
                {}};
    }
    if (item->unlock) {
        // The unlock holds the bare ladder name, and the suffix turns it into a rule name, such as
        // "streak" into "streak_level". A ladder that treatsLevelLabel does not know makes it
        // throw.
        const QString level = treatsLevelLabel(item->unlock->ladder + QStringLiteral("_level"), item->unlock->threshold);
        return {TreatsActionCase::unlock, false,
                texts.translate(QStringLiteral("treats_screen.shop.action.unlock"), {level}), {}};
    }
    // An item that is not owned and has neither a price nor an unlock gets the same disabled bar
    // as no item at all.
    return {TreatsActionCase::pick, false, pick, {}};
}

QStringList treatsOutfitPrecacheAddresses(const std::vector<TreatShopItem>& items) {
    static const std::set<QString> kAround{QStringLiteral("room"), QStringLiteral("toy"), QStringLiteral("bowl"),
                                           QStringLiteral("bed")};
    QStringList out;
    for (const auto& item : items) {
        // Leaves out the slots of things around the dog. Items that share a picture add its
        // address once, in the order of first appearance.
        if (kAround.contains(item.slot) || item.imageUrl.isEmpty() || out.contains(item.imageUrl)) continue;
        out << item.imageUrl;
    }
    return out;
}

QRectF treatsSlotCrop(const QString& slot) {
    // The arguments are the left, top, right and bottom edges as fractions of the picture, not a
    // width and height. The head crop is thus 0.48 wide and 0.27 high, and a slot not listed shows
    // the whole picture.
    auto crop = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
    if (slot == QLatin1String("head")) return crop(0.26, 0.0, 0.74, 0.27);
    if (slot == QLatin1String("eyes")) return crop(0.26, 0.03, 0.74, 0.28);
    if (slot == QLatin1String("neck")) return crop(0.28, 0.26, 0.82, 0.6);
    return crop(0, 0, 1, 1);
}

// ---------------------------------------------------------------- ladders

TreatsLadderView TreatsLadderView::of(std::int64_t value, const std::set<QString>& knownKeys, const QString& rule,
                                      const std::vector<TreatsLadderStep>& steps) {
    TreatsLadderView view{rule, value, steps, {}};
    for (const auto& step : steps) {
        const QString key = rule + QLatin1Char(':') + QString::number(step.threshold);
        // A known key such as "streak_level:7" keeps a step reached even when the value has fallen
        // below its threshold, as a broken streak does. One flag is added per step, so both lists
        // share their indexes.
        view.reached.push_back(value >= step.threshold || knownKeys.contains(key));
    }
    return view;
}

std::vector<TreatsLadderView> TreatsLadderView::all(const TreatsProgress& progress, const TreatsLadders& ladders,
                                                    const std::set<QString>& knownKeys) {
    // This list fixes the order of the views, whatever order the ladders come in.
    const std::vector<std::pair<QString, std::int64_t>> values = {
        {QStringLiteral("streak_level"), progress.currentStreakDays},
        {QStringLiteral("words_mastered_level"), progress.masteredWords},
        {QStringLiteral("lessons_finished_level"), progress.finishedLessons}};
    const auto byRule = ladders.byRule();
    std::vector<TreatsLadderView> out;
    for (const auto& [rule, value] : values) {
        std::vector<TreatsLadderStep> steps;
        for (const auto& [name, ladder] : byRule) {
            // A ladder that is absent leaves the steps empty; its view is still returned, with
            // level 0 and no next step.
            if (name == rule && ladder) steps = *ladder;
        }
        out.push_back(of(value, knownKeys, rule, steps));
    }
    return out;
}

// Counts all reached steps, wherever they stand. Flags of true, false, true give level 2, while
// nextIndex still points to the gap at index 1.
int TreatsLadderView::level() const { return static_cast<int>(std::count(reached.begin(), reached.end(), true)); }

std::optional<int> TreatsLadderView::nextIndex() const {
    for (std::size_t i = 0; i < reached.size(); ++i) {
        if (!reached[i]) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<TreatsLadderStep> TreatsLadderView::next() const {
    const auto i = nextIndex();
    if (!i) return std::nullopt;
    return steps[static_cast<std::size_t>(*i)];
}

std::int64_t TreatsLadderView::remaining() const {
    const auto n = next();
    // With a value of 5 and the next step at 7 this gives 2; a finished ladder gives 0.
    return n ? std::max<std::int64_t>(0, n->threshold - value) : 0;
}

namespace TreatsLadderLabels {

// Throws for an unknown rule, whereas the unit, colour and badge functions below treat every rule
// but streak and words as lessons.
QString ladderName(const QString& rule) {
    const auto& texts = treatsTexts();
    if (treatsIsStreak(rule)) return texts.translate(QStringLiteral("treats_screen.ladder.streak"));
    if (treatsIsWords(rule)) return texts.translate(QStringLiteral("treats_screen.ladder.words_mastered"));
    if (rule == QLatin1String("lessons_finished_level"))
        return texts.translate(QStringLiteral("treats_screen.ladder.lessons_finished"));
    throw TreatsArgumentError(QStringLiteral("rule"), QStringLiteral("is not a ladder level"));
}

QString ladderStepWithUnit(const QString& rule, std::int64_t n) {
    const QString key = treatsIsStreak(rule)  ? QStringLiteral("treats_screen.ladder.days")
                        : treatsIsWords(rule) ? QStringLiteral("treats_screen.ladder.words")
                                        : QStringLiteral("treats_screen.ladder.lessons");
    return treatsPlural(key, n, {formatTreatsGrouped(n)});
}

// The streak has a sentence of its own; the other ladders put their figure with its unit into a
// shared one.
QString ladderNow(const QString& rule, std::int64_t n) {
    if (treatsIsStreak(rule)) return treatsPlural(QStringLiteral("treats_screen.ladder.days_now"), n, {formatTreatsGrouped(n)});
    return treatsTexts().translate(QStringLiteral("treats_screen.ladder.count_now"), {ladderStepWithUnit(rule, n)});
}

QString ladderUnit(const QString& rule, std::int64_t n) {
    const QString key = treatsIsStreak(rule)  ? QStringLiteral("treats_screen.ladder.unit_days")
                        : treatsIsWords(rule) ? QStringLiteral("treats_screen.ladder.unit_words")
                                        : QStringLiteral("treats_screen.ladder.unit_lessons");
    return treatsPlural(key, n, {formatTreatsGrouped(n)});
}

// Bare hex digits without "#", which badgeSvg puts in front itself.
QString colorDigits(const QString& rule) {
    if (treatsIsStreak(rule)) return QStringLiteral("F08A24");
    if (treatsIsWords(rule)) return QStringLiteral("4DA746");
    return QStringLiteral("2F54E2");
}

QByteArray badgeSvg(const QString& rule) {
    QString glyph;
    if (treatsIsStreak(rule)) {
        glyph = QStringLiteral(
            R"(<path d="M20 17 C26 22 28 27 26 31 C24.5 35 15.5 35 14 31 C12 27 15 23.5 17.5 20.5 C18 25 21.5 25 20 17 Z" fill="#FFFFFF"/>)");
    } else if (treatsIsWords(rule)) {
        glyph = QStringLiteral(
            R"(<path d="M15 35 V18" stroke="#FFFFFF" stroke-width="2.5" stroke-linecap="round" fill="none"/>)"
            R"(<path d="M15.5 18.5 H27 L24 23 L27 27.5 H15.5 Z" fill="#FFFFFF"/>)");
    } else {
        // The custom raw string delimiter is needed because the closing bracket and quote of the
        // rotate value would end a plain raw string early.
        glyph = QStringLiteral(
            R"svg(<rect x="12.5" y="20" width="11" height="14" rx="2" fill="#FFFFFF" fill-opacity="0.6" transform="rotate(-12 18 27)"/>)svg"
            R"(<rect x="16.5" y="20" width="11" height="14" rx="2" fill="#FFFFFF"/>)");
    }
    // Both placeholders are filled in one arg call, so a percent sign inside the glyph would not
    // be taken for a placeholder.
    const QString svg =
        QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="46" viewBox="0 0 40 46">)"
                       R"(<circle cx="20" cy="6" r="4.5" fill="none" stroke="#A7A68C" stroke-width="2.5"/>)"
                       R"(<circle cx="20" cy="27" r="17" fill="#%1"/>)"
                       R"(<circle cx="20" cy="27" r="13" fill="none" stroke="#FFFFFF" stroke-opacity="0.45" stroke-width="2"/>)"
                       "%2</svg>")
            .arg(colorDigits(rule), glyph);
    return svg.toUtf8();
}

}  // namespace TreatsLadderLabels

QString treatsLevelLabel(const QString& rule, std::int64_t threshold) {
    QString key;
    if (treatsIsStreak(rule)) key = QStringLiteral("shared.treats.level.streak");
    else if (treatsIsWords(rule)) key = QStringLiteral("shared.treats.level.words_mastered");
    else if (rule == QLatin1String("lessons_finished_level")) key = QStringLiteral("shared.treats.level.lessons_finished");
    else throw TreatsArgumentError(QStringLiteral("rule"), QStringLiteral("is not a ladder level"));
    return treatsPlural(key, threshold, {formatTreatsGrouped(threshold)});
}

// ---------------------------------------------------------------- gifts

namespace TreatsGiftSheetMath {

// A new gift type needs its own case here: the default branch hides the compiler's warning about
// it, and the label functions would throw when such a gift is shown.
QString labelKeyOf(TreatEventType type) {
    switch (type) {
    case TreatEventType::onboardingCompleted: return QStringLiteral("shared.treats.gift.onboarding_completed");
    case TreatEventType::placementCompleted: return QStringLiteral("shared.treats.gift.placement_completed");
    case TreatEventType::accountCreated: return QStringLiteral("shared.treats.gift.account_created");
    case TreatEventType::reminderEnabled: return QStringLiteral("shared.treats.gift.reminder_enabled");
    case TreatEventType::pastProgress: return QStringLiteral("shared.treats.gift.past_progress");
    default: break;
    }
    throw TreatsArgumentError(QStringLiteral("type"), QStringLiteral("is not a gift"));
}

QString labelOf(TreatEventType type) { return treatsTexts().translate(labelKeyOf(type)); }

// Each row adds 250 ms, so the count-up starts later the longer the list is: three rows give 1450
// ms.
int countUpDelayMs(int rows) { return 250 * rows + 700; }

// A past progress gift with a single part shows no lines.
bool showsLines(const TreatsGift& gift) { return !gift.pastProgress || gift.parts.size() >= 2; }

int rows(const TreatsGift& gift) {
    // Past progress takes one row of its own besides the lines: with one part it has 1 row, with
    // two parts 3, while an ordinary gift of two parts has 2.
    return (showsLines(gift) ? static_cast<int>(gift.parts.size()) : 0) + (gift.pastProgress ? 1 : 0);
}

QString toastText(std::int64_t total, const QStringList& labels) {
    return QStringLiteral("+") + QString::number(total) + QStringLiteral("  ") + labels.join(QStringLiteral(", "));
}

QString bonusToastText(const TreatsGift& gift) {
    QStringList labels;
    for (const auto& part : gift.parts) labels << labelOf(part.type);
    return toastText(gift.total(), labels);
}

// One toast covers all the awards, with their amounts added up and their labels in the order
// given. An award with an unknown rule makes treatsLevelLabel throw, so no text is returned.
QString levelUpsToastText(const std::vector<TreatAward>& awards) {
    std::int64_t sum = 0;
    QStringList labels;
    for (const auto& award : awards) {
        sum += award.amount;
        labels << treatsLevelLabel(award.rule, award.threshold);
    }
    return toastText(sum, labels);
}

}  // namespace TreatsGiftSheetMath

QPointF treatsStarRingOffset(int star, int count, double radius) {
    // Spreads the stars evenly round the circle, turned by 0.3 radians so that the first is not
    // exactly to the right. The bound of 1 avoids a division by zero.
    const double theta = star * 2 * kTreatsPi / std::max(1, count) + 0.3;
    // The distance cycles through 1, 1.2 and 1.4 times the radius, so the ring looks scattered.
    const double d = radius * (1 + 0.2 * (star % 3));
    return {std::cos(theta) * d, std::sin(theta) * d};
}

QString treatsAmountText(std::int64_t amount) {
    if (amount >= 0) return QStringLiteral("+") + QString::number(amount);
    // Uses the typographic minus sign, so the number itself is negated first to keep a hyphen from
    // appearing after it.
    return QString(QChar(0x2212)) + QString::number(-amount);
}

}  // namespace tavirol
