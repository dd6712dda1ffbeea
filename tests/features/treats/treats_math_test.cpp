/*
 * Pins down the numbers and texts behind the treats screens: amount formats, star flights, the
 * feeding moment, the dog's tail, room geometry, shop actions, ladders and gifts. Most tests call
 * pure functions over a table of cases, passing time in as a number, so no clock or window is
 * needed. The last two cover the loader of shop pictures, which fetches from a fake backend and
 * answers through Qt's asynchronous image response. A change to a timing or layout constant in the
 * treats code is meant to show up here.
 */
#include "services/i18n/i18n_service.h"
#include "shared/components/treats/treats_layer_images.h"
#include "shared/components/treats/treats_math.h"
#include "support/fake_backend.h"

#include <QBuffer>
#include <QImage>
#include <QQuickImageResponse>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <numbers>

using namespace tavirol;

namespace {

constexpr double kPiForTests = std::numbers::pi;
// Turns degrees into radians, the unit in which the tail angles are returned.
double deg(double d) { return d * kPiForTests / 180.0; }

// Code and picture are the same for all items built here, so cases differ only in slot, price,
// flags and unlock. No price means the item can't be bought with treats.
TreatShopItem shopItem(const char* slot, std::optional<std::int64_t> price, bool owned = false, bool worn = false,
                       std::optional<TreatShopUnlock> unlock = std::nullopt) {
    TreatShopItem item;
    item.code = QStringLiteral("it");
    item.slot = QLatin1String(slot);
    item.price = price;
    item.owned = owned;
    item.worn = worn;
    item.unlock = unlock;
    item.imageUrl = QStringLiteral("x.png");
    return item;
}

// The data defaults to an empty JSON object; only past-progress events in these tests carry real
// data.
TreatEvent giftEvent(TreatEventType type, std::int64_t amount, QString data = QStringLiteral("{}")) {
    TreatEvent e;
    e.type = type;
    e.amount = amount;
    e.dataJson = std::move(data);
    return e;
}

// Looks the text up in the same service as the tested code, so a case checks which key was chosen
// and not its wording.
QString t(const char* key) { return i18nServicePod().translate(QLatin1String(key)); }

}  // namespace

TEST(TreatsFormatTest, ShortFormRoundsDownAndGroupedFormUsesSeparators) {
    // The short form cuts after one decimal and drops a zero there: 1099 is 1.099 thousand, cut to
    // 1.0 and shown as "1K". Cutting also keeps 999999 at "999.9K", where rounding would give
    // 1000K. Negative amounts show as "0".
    const std::vector<std::pair<std::int64_t, const char*>> cases = {
        {0, "0"},          {-1, "0"},       {999, "999"},         {1000, "1K"},        {1099, "1K"},
        {1100, "1.1K"},    {1999, "1.9K"},  {10001, "10K"},       {123456, "123.4K"},  {999999, "999.9K"},
        {1000000, "1M"},   {1999999, "1.9M"}, {2350000, "2.3M"}};
    for (const auto& [amount, text] : cases) EXPECT_EQ(formatTreats(amount), QLatin1String(text)) << amount;
    EXPECT_EQ(formatTreatsGrouped(12345), QStringLiteral("12,345"));
    EXPECT_EQ(formatTreatsGrouped(999), QStringLiteral("999"));
}

TEST(TreatsFlightMathTest, SplitsAmountsLargerSharesFirst) {
    using V = std::vector<std::int64_t>;
    // At most 15 stars fly. Up to 15 treats they carry one each; above that the amount is divided
    // by 15 and the remainder goes one by one to the first stars. 100 / 15 is 6 with 10 left over,
    // so ten stars carry 7 and five carry 6. The lambdas only build the longer lists in place.
    const std::vector<std::pair<std::int64_t, V>> cases = {
        {0, {}}, {-3, {}}, {1, {1}}, {7, V(7, 1)}, {15, V(15, 1)},
        {16, [] { V v(15, 1); v[0] = 2; return v; }()},
        {25, [] { V v(10, 2); v.insert(v.end(), 5, 1); return v; }()},
        {100, [] { V v(10, 7); v.insert(v.end(), 5, 6); return v; }()}};
    for (const auto& [amount, stars] : cases) {
        const auto split = TreatsFlightMath::splitAmount(amount);
        EXPECT_EQ(split, stars) << amount;
        // Whatever the split, no treat may be lost or added; a negative amount counts as zero.
        std::int64_t sum = 0;
        for (auto s : split) sum += s;
        EXPECT_EQ(sum, std::max<std::int64_t>(0, amount)) << amount;
    }
}

TEST(TreatsFlightMathTest, LandingTimesDurationsAndSounds) {
    // A flight of n stars lasts 60 x (n - 1) + 1750 ms, so 15 stars take 840 + 1750 = 2590 ms.
    // Star i lands at 750 + 60 x i ms, counted from 0, which puts star 14 at 1590 ms.
    EXPECT_DOUBLE_EQ(TreatsFlightMath::totalMs(15), 2590);
    EXPECT_DOUBLE_EQ(TreatsFlightMath::totalMs(1), 1750);
    EXPECT_DOUBLE_EQ(TreatsFlightMath::landingMs(0), 750);
    EXPECT_DOUBLE_EQ(TreatsFlightMath::landingMs(14), 1590);
    // Landed counts at moments around the landings of a five-star flight.
    const std::vector<std::pair<double, int>> landed = {{0, 0}, {749, 0}, {750, 1}, {809, 1}, {810, 2}, {990, 5}, {5000, 5}};
    // A star counts as landed from its exact moment on: star 1 is still in the air at 809 ms and
    // down at 810 ms. After the fifth landing, at 990 ms, the count stays at 5.
    for (const auto& [ms, count] : landed) EXPECT_EQ(TreatsFlightMath::landedBy(5, ms), count) << ms;
    std::vector<int> sounding;
    for (int i = 0; i < 5; ++i)
        if (TreatsFlightMath::landingSounds(i)) sounding.push_back(i);
    EXPECT_EQ(sounding, (std::vector<int>{0, 2, 4}));
}

TEST(TreatsFlightMathTest, StarsArcAboveBothPointsAlternatingSides) {
    const QPointF start(200, 600), end(340, 40);
    // Star 1 (odd) swings right, star 2 (even) left; both control points lie 90 above the higher point.
    const QPointF c1 = TreatsFlightMath::controlPoint(start, end, 1);
    // Star 1 sets off 6 to the right of the start, at 206. The point lies 34 to the right of the
    // middle between there and the end: 273 + 34 = 307.
    EXPECT_DOUBLE_EQ(c1.x(), (206 + 340) / 2.0 + 34);
    EXPECT_DOUBLE_EQ(c1.y(), -50);
    const QPointF c2 = TreatsFlightMath::controlPoint(start, end, 2);
    // Star 2 sets off 12 to the left, at 188, and bends 44 to the left of the middle: 264 - 44 =
    // 220.
    EXPECT_DOUBLE_EQ(c2.x(), (188 + 340) / 2.0 - 44);
    // Only the start is spread sideways. At progress 1 the star sits exactly on the shared end
    // point.
    EXPECT_EQ(TreatsFlightMath::positionOf(start, end, 2, 0), QPointF(188, 600));
    EXPECT_EQ(TreatsFlightMath::positionOf(start, end, 2, 1), end);
    // Star 3 sets off at 3 x 60 = 180 ms and flies for 750 ms, so 375 ms later it is halfway.
    // After the landing the progress stays at 1.
    EXPECT_DOUBLE_EQ(TreatsFlightMath::progressOf(3, 180), 0);
    EXPECT_DOUBLE_EQ(TreatsFlightMath::progressOf(3, 180 + 375), 0.5);
    EXPECT_DOUBLE_EQ(TreatsFlightMath::progressOf(3, 2000), 1);
    EXPECT_NEAR(TreatsFlightMath::scaleOf(1), 0.6, 1e-9);
}

TEST(TreatsFeedMomentTest, DogOffsetTailAndPoses) {
    struct Case {
        double t;
        double offset;
        double fastWag;
    };
    // Times are shares of a moment of 2400 ms, and the fast wag swings 13 degrees either way once
    // in 280 ms. The dog is 9 up at 0.2, negative being upwards. From 0.225 to 0.54, a span of
    // 0.315, it bobs three times by up to 3; at 0.32 that gives about 0.88. Outside those
    // movements the offset is 0.
    const std::vector<Case> cases = {
        {0.0, 0, 0},
        {0.08, 0, deg(13) * std::sin(2 * kPiForTests * 2400 * 0.08 / 280)},
        {0.2, -9, deg(13) * std::sin(2 * kPiForTests * 2400 * 0.2 / 280)},
        {0.32, 3 * std::abs(std::sin(3 * kPiForTests * (0.32 - 0.225) / 0.315)),
         deg(13) * std::sin(2 * kPiForTests * 2400 * 0.32 / 280)},
        {0.54, 0, deg(13) * std::sin(2 * kPiForTests * 2400 * 0.54 / 280)},
        {0.9, 0, deg(13) * std::sin(2 * kPiForTests * 2400 * 0.9 / 280)}};
    for (const auto& c : cases) {
        EXPECT_NEAR(TreatsFeedMoment::dogOffset(c.t), c.offset, 1e-9) << c.t;
        EXPECT_NEAR(TreatsFeedMoment::fastWagAngle(c.t), c.fastWag, 1e-9) << c.t;
    }
    EXPECT_TRUE(TreatsFeedMoment::catching(0.1));
    EXPECT_FALSE(TreatsFeedMoment::munching(0.1));
    // The moment 0.225 belongs to munching alone, so the two poses never overlap there.
    EXPECT_FALSE(TreatsFeedMoment::catching(0.225));
    EXPECT_TRUE(TreatsFeedMoment::munching(0.225));
    // Munching shuts the eyes by itself: the blink value 0 lies outside the blink.
    EXPECT_TRUE(TreatsFeedMoment::eyesClosed(0.225, true, 0));
    // The blink bounds are both included.
    for (double b : {0.92, 0.94, 0.96}) EXPECT_TRUE(TreatsFeedMoment::eyesClosed(0, false, b)) << b;
    for (double b : {0.919, 0.961}) EXPECT_FALSE(TreatsFeedMoment::eyesClosed(0, false, b)) << b;
    // Hearts: the new one fills at 0.54 and pops over the next 0.2 only when animating.
    EXPECT_EQ(TreatsFeedMoment::heartsFilled(3, true, 0.53), 2);
    // Until 0.54 the newest heart is held back, so three feedings show two hearts at 0.53.
    EXPECT_EQ(TreatsFeedMoment::heartsFilled(3, true, 0.54), 3);
    // The pop is the share of its 0.2 gone by: (0.64 - 0.54) / 0.2 = 0.5.
    EXPECT_NEAR(TreatsFeedMoment::heartPop(true, true, 0.64), 0.5, 1e-9);
    EXPECT_EQ(TreatsFeedMoment::heartPop(true, false, 0.64), 0);
}

TEST(TreatsMovingDogTest, IdleWagKeyframesAndTailChoice) {
    // The idle tail rests until 0.55, swings to -11, 7 and -8 degrees, and is back at rest from
    // 0.86. Values beyond 1 stay at rest as well.
    const std::vector<std::pair<double, double>> cases = {
        {0, 0}, {0.3, 0}, {0.55, 0}, {0.6, deg(-11)}, {0.65, deg(7)}, {0.8, deg(-8)}, {0.86, 0}, {1, 0}, {1.2, 0}};
    for (const auto& [v, angle] : cases) EXPECT_NEAR(TreatsMovingDog::wagAngle(v), angle, 1e-9) << v;
    // Halfway between 0.55 and 0.6 the ease-in-out gives half of the way.
    EXPECT_NEAR(TreatsMovingDog::wagAngle(0.575), deg(-5.5), 1e-9);
    // With both flags set the tail follows the feeding moment, here at 0.3. With the second one
    // off it falls back to the idle wag, which is -11 degrees at 0.6.
    EXPECT_NEAR(TreatsMovingDog::tailAngle(true, true, 0.3, 0.6), TreatsFeedMoment::fastWagAngle(0.3), 1e-12);
    EXPECT_NEAR(TreatsMovingDog::tailAngle(true, false, 0.3, 0.6), deg(-11), 1e-9);
    // By 0.95 of the moment the fast wag is over, so the idle wag takes the tail back even with
    // both flags set.
    EXPECT_NEAR(TreatsMovingDog::tailAngle(true, true, 0.95, 0.6), deg(-11), 1e-9);
}

TEST(TreatsRoomGeometryTest, PointsHandedToTheFeedingMoment) {
    EXPECT_DOUBLE_EQ(TreatsRoomGeometry::kDogWidth, 192.8907142857143);
    EXPECT_EQ(TreatsRoomGeometry::treatStart(), QPointF(19, 284));
    const QPointF corner = TreatsRoomGeometry::dogCorner(390, false);
    // The dog is 233 high and stands 10 above the 256 line, which puts its top at 13, or at 3 on a
    // bed.
    EXPECT_DOUBLE_EQ(corner.y(), 256 - 10 - 233);
    EXPECT_DOUBLE_EQ(TreatsRoomGeometry::dogCorner(390, true).y(), corner.y() - 10);  // a bed lifts the dog by 10
    const QPointF mouth = TreatsRoomGeometry::mouth(390, false);
    // The mouth is a fixed share of the dog's size, measured from its corner: 0.505 of the width
    // and 0.2815 of the height. It therefore moves along when the corner does.
    EXPECT_DOUBLE_EQ(mouth.x(), corner.x() + 0.505 * TreatsRoomGeometry::kDogWidth);
    EXPECT_DOUBLE_EQ(mouth.y(), corner.y() + 0.2815 * 233);
}

TEST(TreatsRoomGeometryTest, DogCacheHeightIsTheDogsPixelHeightRounded) {
    const struct {
        double ratio;
        int height;
    } cases[] = {{1.0, 233}, {1.5, 350}, {2.0, 466}, {2.625, 612}, {3.0, 699}};
    for (const auto& c : cases) EXPECT_EQ(TreatsRoomGeometry::dogCacheHeight(c.ratio), c.height) << c.ratio;
}

TEST(TreatsShopViewsTest, OutfitsDecodedAheadLeaveOutRoomsAndCornerItems) {
    const auto item = [](const char* slot, const char* url) {
        TreatShopItem i;
        i.code = QLatin1String(slot);
        i.slot = QLatin1String(slot);
        i.imageUrl = QLatin1String(url);
        return i;
    };
    // The neck item shares its address with the head item and must not be listed twice; the body
    // item has no address and is dropped. What remains keeps the order of the items.
    const std::vector<TreatShopItem> items{item("head", "https://s/hat"), item("room", "https://s/garden"),
                                           item("toy", "https://s/ball"),  item("eyes", "https://s/glasses"),
                                           item("bowl", "https://s/bowl"), item("bed", "https://s/bed"),
                                           item("neck", "https://s/hat"),  item("body", ""),
                                           item("back", "https://s/wings")};
    EXPECT_EQ(treatsOutfitPrecacheAddresses(items),
              (QStringList{"https://s/hat", "https://s/glasses", "https://s/wings"}));
}

TEST(TreatsShopViewsTest, DaysLeftCutsHoursAndRoundsDaysUp) {
    // Part hours are dropped first, then the days are rounded up, with 1 as the least. 25 hours
    // less a minute counts as 24 hours, so 1 day, while a full 25 hours gives 2. A moment already
    // past still gives 1.
    const Instant now = Instant::fromMicros(1'000'000'000'000'000);
    const std::vector<std::pair<std::int64_t, std::int64_t>> minutesToDays = {
        {30, 1}, {-24 * 60, 1}, {24 * 60, 1}, {25 * 60, 2}, {25 * 60 - 1, 1}, {48 * 60, 2}, {49 * 60, 3}, {49 * 60 + 59, 3}};
    for (const auto& [minutes, days] : minutesToDays)
        EXPECT_EQ(treatsDaysLeft(now, now.addMinutes(minutes)), days) << minutes;
}

TEST(TreatsShopViewsTest, ActionBarFollowsTheItemInOrder) {
    struct Case {
        std::optional<TreatShopItem> item;
        std::int64_t balance;
        TreatsActionCase kase;
        bool enabled;
        QString label;
    };
    // The first six rows have a balance of 0, which shows that worn and owned are settled before
    // the price matters. A balance equal to the price is enough to buy; at 120 of 150 the label
    // asks for 30 more, and at 149 it turns to the singular. Without a price, the unlock rule
    // decides, and without that too the bar falls back to pick, disabled.
    const std::vector<Case> cases = {
        {shopItem("head", 10, true, true), 0, TreatsActionCase::takeOff, true, t("treats_screen.shop.action.take_off")},
        {shopItem("bowl", 10, true, true), 0, TreatsActionCase::takeOff, true, t("treats_screen.shop.action.put_away")},
        {shopItem("room", 10, true, true), 0, TreatsActionCase::takeOff, true, t("treats_screen.shop.action.travel_room")},
        {shopItem("head", 10, true), 0, TreatsActionCase::putOn, true, t("treats_screen.shop.action.wear")},
        {shopItem("toy", 10, true), 0, TreatsActionCase::putOn, true, t("treats_screen.shop.action.put_out")},
        {shopItem("room", 10, true), 0, TreatsActionCase::putOn, true, t("treats_screen.shop.action.move_room")},
        {shopItem("head", 150), 150, TreatsActionCase::buy, true, t("treats_screen.shop.action.get")},
        {std::nullopt, 500, TreatsActionCase::pick, false, t("treats_screen.shop.action.pick")},
        {shopItem("head", 150), 120, TreatsActionCase::needMore, false, QStringLiteral("Need 30 more treats")},
        {shopItem("head", 150), 149, TreatsActionCase::needMore, false, QStringLiteral("Need 1 more treat")},
        {shopItem("head", std::nullopt, false, false, TreatShopUnlock{QStringLiteral("streak"), 7}), 900,
         TreatsActionCase::unlock, false, QStringLiteral("Unlocks at 7-day streak")},
        {shopItem("head", std::nullopt), 900, TreatsActionCase::pick, false, t("treats_screen.shop.action.pick")}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto bar = treatsActionBar(cases[i].item, cases[i].balance);
        EXPECT_EQ(bar.kase, cases[i].kase) << i;
        EXPECT_EQ(bar.enabled, cases[i].enabled) << i;
        EXPECT_EQ(bar.label, cases[i].label) << i;
    }
    EXPECT_EQ(treatsActionBar(shopItem("head", 1500), 2000).priceText, QStringLiteral("1,500"));
}

TEST(TreatsLadderViewTest, ReachedLevelNextAndRemaining) {
    const std::vector<TreatsLadderStep> streak = {{3, 5}, {7, 10}, {14, 20}, {30, 40}, {60, 60}, {100, 80}, {180, 100}, {365, 200}};
    struct Case {
        std::int64_t value;
        std::set<QString> known;
        std::vector<TreatsLadderStep> steps;
        int level;
        std::optional<std::int64_t> next;
        std::int64_t remaining;
        std::vector<bool> firstReached;
    };
    // A step is reached if the value is high enough or its key is already known, so a streak that
    // fell to 2 keeps its old levels. The level counts reached steps and is not a position: with
    // only 7 known it is 1, and the next step is 3, the first one still open, with 3 - 2 = 1 to
    // go. A ladder climbed to its end has no next step and 0 remaining.
    const std::vector<Case> cases = {
        {10, {}, streak, 2, 14, 4, {true, true, false}},
        {2, {QStringLiteral("streak_level:3"), QStringLiteral("streak_level:7")}, streak, 2, 14, 12, {true, true, false}},
        {2, {QStringLiteral("streak_level:7")}, streak, 1, 3, 1, {false, true, false}},
        {400, {}, streak, 8, std::nullopt, 0, {true, true, true}},
        {5, {}, {}, 0, std::nullopt, 0, {}}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto view = TreatsLadderView::of(c.value, c.known, QStringLiteral("streak_level"), c.steps);
        EXPECT_EQ(view.level(), c.level) << i;
        EXPECT_EQ(view.next() ? std::optional<std::int64_t>(view.next()->threshold) : std::nullopt, c.next) << i;
        EXPECT_EQ(view.remaining(), c.remaining) << i;
        // Only the first steps are compared, as many as the case lists; for the empty ladder there
        // are none.
        for (std::size_t k = 0; k < c.firstReached.size(); ++k) EXPECT_EQ(view.reached[k], c.firstReached[k]) << i;
    }
    // Three different values show that each ladder gets its own number, and the order of the views
    // is fixed too.
    const auto views = TreatsLadderView::all(TreatsProgress{10, 20, 30}, TreatsLadders::builtIn(), {});
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].rule, QStringLiteral("streak_level"));
    EXPECT_EQ(views[0].value, 10);
    EXPECT_EQ(views[1].rule, QStringLiteral("words_mastered_level"));
    EXPECT_EQ(views[1].value, 20);
    EXPECT_EQ(views[2].rule, QStringLiteral("lessons_finished_level"));
    EXPECT_EQ(views[2].value, 30);
}

TEST(TreatsLadderViewTest, LabelsByRuleAndRefusals) {
    EXPECT_EQ(TreatsLadderLabels::ladderStepWithUnit(QStringLiteral("words_mastered_level"), 1000), QStringLiteral("1,000 words"));
    // An unknown rule falls back to lessons here, and to a default colour further down, while
    // ladderName() and treatsLevelLabel() throw for a rule they don't know.
    EXPECT_EQ(TreatsLadderLabels::ladderStepWithUnit(QStringLiteral("other"), 1), QStringLiteral("1 lesson"));
    EXPECT_EQ(TreatsLadderLabels::ladderNow(QStringLiteral("streak_level"), 4), QStringLiteral("4 days now"));
    EXPECT_EQ(TreatsLadderLabels::ladderNow(QStringLiteral("lessons_finished_level"), 2), QStringLiteral("2 lessons now"));
    EXPECT_EQ(TreatsLadderLabels::colorDigits(QStringLiteral("unknown")), QStringLiteral("2F54E2"));
    EXPECT_EQ(treatsLevelLabel(QStringLiteral("words_mastered_level"), 1), QStringLiteral("1 mastered word"));
    // The rule has to match in full: "streak" without "_level" is refused.
    EXPECT_THROW(TreatsLadderLabels::ladderName(QStringLiteral("streak")), TreatsArgumentError);
    EXPECT_THROW(treatsLevelLabel(QStringLiteral("answer"), 3), TreatsArgumentError);
    EXPECT_TRUE(TreatsLadderLabels::badgeSvg(QStringLiteral("streak_level")).contains("#F08A24"));
}

TEST(TreatsGiftViewsTest, GiftsOrderLinesRowsAndCountUp) {
    struct Case {
        std::vector<TreatEvent> events;
        TreatsGiftKind kind;
        std::int64_t total;
        std::vector<TreatEventType> lines;
        bool showsLines;
        int countUpMs;
    };
    const QString progress = QStringLiteral(R"({"mastered_words":12,"current_streak_days":3,"completed_sessions":40})");
    // The kind follows the events: past progress decides it even when a reminder event comes
    // along. Events worth 0 are dropped, and the lines come in a fixed order whatever the order of
    // the events. Past progress alone shows no lines. The count-up waits longer the more there is
    // to show: 950 ms for the one-line bonus, 1200 ms for the two-line welcome.
    const std::vector<Case> cases = {
        {{giftEvent(TreatEventType::accountCreated, 20), giftEvent(TreatEventType::onboardingCompleted, 25)},
         TreatsGiftKind::welcome, 45, {TreatEventType::onboardingCompleted, TreatEventType::accountCreated}, true, 1200},
        {{giftEvent(TreatEventType::pastProgress, 300, progress)}, TreatsGiftKind::pastProgress, 300,
         {TreatEventType::pastProgress}, false, 950},
        {{giftEvent(TreatEventType::reminderEnabled, 20), giftEvent(TreatEventType::pastProgress, 300, progress)},
         TreatsGiftKind::pastProgress, 320, {TreatEventType::pastProgress, TreatEventType::reminderEnabled}, true, 1450},
        {{giftEvent(TreatEventType::reminderEnabled, 0), giftEvent(TreatEventType::placementCompleted, 10)},
         TreatsGiftKind::bonus, 10, {TreatEventType::placementCompleted}, true, 950}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto gift = TreatsGift::fromEvents(cases[i].events);
        EXPECT_EQ(gift.kind(), cases[i].kind) << i;
        EXPECT_EQ(gift.total(), cases[i].total) << i;
        std::vector<TreatEventType> lines;
        for (const auto& part : gift.parts) lines.push_back(part.type);
        EXPECT_EQ(lines, cases[i].lines) << i;
        EXPECT_EQ(TreatsGiftSheetMath::showsLines(gift), cases[i].showsLines) << i;
        // The delay is taken from rows() and not from the lines, which is why the third case waits
        // 1450 ms with the same number of lines as the first.
        EXPECT_EQ(TreatsGiftSheetMath::countUpDelayMs(TreatsGiftSheetMath::rows(gift)), cases[i].countUpMs) << i;
    }
    const auto bonus = TreatsGift::fromEvents(
        {giftEvent(TreatEventType::reminderEnabled, 20), giftEvent(TreatEventType::placementCompleted, 10)});
    EXPECT_EQ(TreatsGiftSheetMath::bonusToastText(bonus), QStringLiteral("+30  Placement test, Reminders on"));
    // Amounts are added up, 10 + 5, and the labels joined in the order of the awards.
    EXPECT_EQ(TreatsGiftSheetMath::levelUpsToastText({TreatAward{QStringLiteral("streak_level"), 10, 7},
                                                      TreatAward{QStringLiteral("lessons_finished_level"), 5, 10}}),
              QStringLiteral("+15  7-day streak, 10 finished lessons"));
    // These event types have no gift label, so asking for one is refused rather than answered with
    // an empty text.
    EXPECT_THROW(TreatsGiftSheetMath::labelKeyOf(TreatEventType::sessionFinished), TreatsArgumentError);
    EXPECT_THROW(TreatsGiftSheetMath::labelKeyOf(TreatEventType::progress), TreatsArgumentError);
}

TEST(TreatsDrawingTest, StarRingAndAmountLines) {
    const QPointF s0 = treatsStarRingOffset(0, 7, 56);
    EXPECT_NEAR(std::atan2(s0.y(), s0.x()), 0.3, 1e-9);
    EXPECT_NEAR(std::hypot(s0.x(), s0.y()), 56, 1e-9);
    // Stars stand 1/7 of a turn apart, starting at 0.3 radians, and star 1 sits 1.2 times as far
    // out: 67.2 instead of 56. Both angles checked here are below pi, so atan2 returns them
    // without wrapping round.
    const QPointF s1 = treatsStarRingOffset(1, 7, 56);
    EXPECT_NEAR(std::atan2(s1.y(), s1.x()), 0.3 + 2 * kPiForTests / 7, 1e-9);
    EXPECT_NEAR(std::hypot(s1.x(), s1.y()), 56 * 1.2, 1e-9);
    // Negative amounts use the real minus sign, U+2212, and not the hyphen; zero takes a plus.
    EXPECT_EQ(treatsAmountText(-15), QString(QChar(0x2212)) + QStringLiteral("15"));
    EXPECT_EQ(treatsAmountText(0), QStringLiteral("+0"));
}

// ---- the loader of shop pictures ----

namespace {

struct LoadedLayer {
    bool done = false;
    QString error;
    QImage image;
};

// Plays the part of the QML engine: asks the provider for a picture, waits for the answer and
// takes the image out of the texture factory. The image stays null when the response reports an
// error.
LoadedLayer loadLayer(TreatsLayerImageProvider& provider, const QString& address, QSize size = {}) {
    const QString source = treatsLayerImageProvider(address);
    // A refused address yields no source, so its id is built by hand. That way the request still
    // reaches the provider, whose own refusal gets tested.
    const QString id = source.isEmpty() ? QString::fromLatin1(QUrl::toPercentEncoding(address))
                                        : source.mid(QStringLiteral("image://treatslayer/").size());
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, size));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    LoadedLayer out;
    // wait() notices only signals sent after it is called, so a finish that the spy has already
    // caught must be looked up first.
    out.done = finished.count() > 0 || finished.wait(5000);
    out.error = response->errorString();
    if (out.error.isEmpty()) {
        // The caller owns the factory that textureFactory() returns, hence the unique_ptr.
        std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
        if (factory) out.image = factory->image();
    }
    return out;
}

}  // namespace

TEST(TreatsLayerImagesTest, OnlySafeAddressesAreFetched) {
    const std::vector<std::pair<const char*, bool>> cases = {{"https://cdn.example.org/a.webp", true},
                                                             {"http://127.0.0.1:8080/shop-images/a.webp", true},
                                                             {"http://cdn.example.org/a.webp", false},
                                                             {"http://localhost/a.webp", false},
                                                             {"file:///etc/passwd", false},
                                                             {"ftp://127.0.0.1/a.webp", false},
                                                             {"", false}};
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(TreatsLayerImageProvider::isAllowed(QUrl(QLatin1String(address))), allowed) << address;
        // The source helper must agree with isAllowed(): a refused address gives an empty source,
        // so nothing is asked for.
        EXPECT_EQ(treatsLayerImageProvider(QLatin1String(address)).isEmpty(), !allowed) << address;
    }
}

TEST(TreatsLayerImagesTest, DecodesAtTheAskedSizeAndDropsOversizedPictures) {
    test::FakeBackend backend;
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    test::ScriptedAnswer answer = test::ScriptedAnswer::text(png.toStdString());
    answer.contentType = "image/png";
    backend.script("GET", "/pic.png", answer);
    // Both large answers are 6 MiB against the limit of 5 MiB set below. They are sent in two
    // ways, and the limit has to hold for both.
    backend.script("GET", "/huge.png", test::ScriptedAnswer::large(6 * 1024 * 1024, true));
    backend.script("GET", "/huge-chunked.png", test::ScriptedAnswer::large(6 * 1024 * 1024, false));

    TreatsLayerImageProvider provider(TreatsLayerLimits{5ll * 1024 * 1024, 15000});
    // A width of 0 leaves the width to follow from the height: the 200 x 100 picture asked for at
    // height 50 comes out as 100 x 50.
    const auto small = loadLayer(provider, backend.baseUrl() + QStringLiteral("/pic.png"), QSize(0, 50));
    ASSERT_TRUE(small.done);
    EXPECT_TRUE(small.error.isEmpty()) << small.error.toStdString();
    EXPECT_EQ(small.image.size(), QSize(100, 50));

    for (const char* path : {"/huge.png", "/huge-chunked.png"}) {
        const auto huge = loadLayer(provider, backend.baseUrl() + QLatin1String(path));
        ASSERT_TRUE(huge.done) << path;
        EXPECT_FALSE(huge.error.isEmpty()) << path;
        EXPECT_TRUE(huge.image.isNull()) << path;
    }
    const auto refused = loadLayer(provider, QStringLiteral("http://cdn.example.org/a.png"));
    // A refused request must still finish, or whoever waits for the picture would wait for good.
    EXPECT_TRUE(refused.done);
    EXPECT_TRUE(refused.image.isNull());
}
