#pragma once
// The pure rules behind the treats views: the short amount format, splitting an amount into
// flying stars and where each star is at a time, the dog's feeding moment and tail, the
// ladders against the user's progress, the labels of gifts and levels, and the action bar
// of the shop. Every function here is a function of its arguments (and, for texts, of the
// current translation table), so the views only draw what it gives.
#include "api/treats/treats_api.h"
#include "shared/models/treat_event.h"
#include "shared/services/treats_rules/treats_rules.h"
#include "shared/services/treats_service/treats_gift.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

// 999 -> "999", 1099 -> "1K", 1999 -> "1.9K", 2350000 -> "2.3M"; negative -> "0". Rounds down.
QString formatTreats(std::int64_t amount);
// The locale's decimal pattern with group separators ("12,345" in English).
QString formatTreatsGrouped(std::int64_t amount);

// ---- flights of treats ----
namespace TreatsFlightMath {
inline constexpr int kMaxStars = 15;
inline constexpr double kStaggerMs = 60;
inline constexpr double kTravelMs = 750;
inline constexpr double kBurstMs = 1000;
// At most 15 stars, the larger shares first; they sum to the amount. Empty below 1.
std::vector<std::int64_t> splitAmount(std::int64_t amount);
// 60 (n - 1) + 1750 ms.
double totalMs(int stars);
// Star i lands at 60 i + 750 ms.
double landingMs(int star);
// Only every second landing sounds (0, 2, 4, ...).
bool landingSounds(int star);
// The star's eased progress (cubic in-out) at the elapsed time, 0..1.
double progressOf(int star, double elapsedMs);
// The control point of star i's arc and its position at progress x.
QPointF controlPoint(QPointF start, QPointF end, int star);
QPointF positionOf(QPointF start, QPointF end, int star, double x);
// The star's scale and rotation (degrees, clockwise positive) at progress x.
double scaleOf(double x);
double rotationDegreesOf(int star, double x);
// How many stars have landed by the elapsed time.
int landedBy(int stars, double elapsedMs);
}  // namespace TreatsFlightMath

// ---- the dog and its feeding moment (t from 0 to 1 over 2400 ms) ----
namespace TreatsFeedMoment {
inline constexpr int kDurationMs = 2400;
inline constexpr double kMunchAt = 0.21;
double dogOffset(double t);
double fastWagAngle(double t);
bool catching(double t);
bool munching(double t);
bool eyesClosed(double t, bool playing, double blinkValue);
// The treats given today as the hearts show them while the moment plays.
std::int64_t heartsFilled(std::int64_t fedToday, bool playing, double t);
double heartPop(bool playing, bool animate, double t);
}  // namespace TreatsFeedMoment

namespace TreatsMovingDog {
// The idle wag of the 3200 ms loop, in radians.
double wagAngle(double loopValue);
// The tail angle: the fast wag while the moment plays (and the dog may animate), else idle.
double tailAngle(bool playing, bool animate, double t, double wagLoop);
}  // namespace TreatsMovingDog

// ---- the room ----
namespace TreatsRoomGeometry {
inline constexpr double kSceneHeight = 256;
inline constexpr double kDogHeight = 233;
inline constexpr double kDogWidth = 233.0 * 1159.0 / 1400.0;  // 192.8907142857143
inline constexpr double kDogCanvasWidth = 1159;
inline constexpr double kDogCanvasHeight = 1400;
double lift(bool withBed);
QPointF dogCorner(double sceneWidth, bool withBed);
QPointF treatStart();
QPointF mouth(double sceneWidth, bool withBed);
QPointF headTop(double sceneWidth, bool withBed);
// The pixel height at which the dog's pictures are decoded: its height times the device
// pixel ratio, rounded.
int dogCacheHeight(double devicePixelRatio);
}  // namespace TreatsRoomGeometry

// ---- the shop ----
// Whole hours to the time, cut toward zero; above 24 h, ceil(h / 24), else 1.
std::int64_t treatsDaysLeft(Instant now, Instant until);

enum class TreatsActionCase { takeOff, putOn, buy, pick, needMore, unlock };
struct TreatsActionBar {
    TreatsActionCase kase = TreatsActionCase::pick;
    bool enabled = false;
    QString label;      // translated
    QString priceText;  // for buy: the price in the locale's decimal pattern
};
TreatsActionBar treatsActionBar(const std::optional<TreatShopItem>& item, std::int64_t balance);
// The crop of a wear slot: left, top, right, bottom as fractions of the dog picture.
QRectF treatsSlotCrop(const QString& slot);
// The picture addresses the dress-up tab decodes ahead at the dog's height: those of every
// item that is not a room, toy, bowl or bed, without repeats, in the order of the items.
QStringList treatsOutfitPrecacheAddresses(const std::vector<TreatShopItem>& items);

// ---- ladders ----
struct TreatsLadderView {
    QString rule;
    std::int64_t value = 0;
    std::vector<TreatsLadderStep> steps;
    std::vector<bool> reached;

    static TreatsLadderView of(std::int64_t value, const std::set<QString>& knownKeys, const QString& rule,
                               const std::vector<TreatsLadderStep>& steps);
    static std::vector<TreatsLadderView> all(const TreatsProgress& progress, const TreatsLadders& ladders,
                                             const std::set<QString>& knownKeys);
    int level() const;
    std::optional<TreatsLadderStep> next() const;
    std::optional<int> nextIndex() const;
    std::int64_t remaining() const;
    bool operator==(const TreatsLadderView&) const = default;
};

enum class TreatsStepState { reached, next, later };

namespace TreatsLadderLabels {
// TreatsArgumentError for a rule that is no ladder level.
QString ladderName(const QString& rule);
QString ladderStepWithUnit(const QString& rule, std::int64_t n);
QString ladderNow(const QString& rule, std::int64_t n);
QString ladderUnit(const QString& rule, std::int64_t n);
// "F08A24", "4DA746" or "2F54E2".
QString colorDigits(const QString& rule);
// The ladder badge as SVG markup (view box 0 0 40 46).
QByteArray badgeSvg(const QString& rule);
}  // namespace TreatsLadderLabels

// "shared.treats.level.*" as the plural for the threshold; TreatsArgumentError otherwise.
QString treatsLevelLabel(const QString& rule, std::int64_t threshold);

// ---- gifts ----
namespace TreatsGiftSheetMath {
// The label key of a gift event; TreatsArgumentError for a lesson or progress event.
QString labelKeyOf(TreatEventType type);
QString labelOf(TreatEventType type);
int countUpDelayMs(int rows);
bool showsLines(const TreatsGift& gift);
int rows(const TreatsGift& gift);
// "+N", two blanks, then the labels joined by ", ".
QString toastText(std::int64_t total, const QStringList& labels);
QString bonusToastText(const TreatsGift& gift);
QString levelUpsToastText(const std::vector<TreatAward>& awards);
}  // namespace TreatsGiftSheetMath

// ---- drawing components ----
// Star i of a ring of n: direction i 2pi / n + 0.3, distance r (1 + 0.2 (i mod 3)).
QPointF treatsStarRingOffset(int star, int count, double radius);
// "+15" or "−15" (U+2212).
QString treatsAmountText(std::int64_t amount);

}  // namespace tavirol
