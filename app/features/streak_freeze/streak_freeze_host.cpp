/*
 * Closes or offers to repair a gap in the streak, and shows the outcome. StreakFreezeHostModel
 * starts a delayed check once the host is on screen and the feature is switched on.
 * StreakFreezeChecker then refreshes the status, plans from the studied and frozen days, and
 * either spends freezes or goes on to offerRepair. The checker remembers a check under way and the
 * last repair by lessons, while the key-value store remembers per gap what was offered or
 * declined.
 */
#include "features/streak_freeze/streak_freeze_host.h"

#include "base/errors/app_error.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/app_theme.h"
#include "platform/key_value_store.h"
#include "shared/extensions/date_time_x.h"
#include "shared/helpers/app_haptics.h"

#include <algorithm>

namespace tavirol {

const Pod<StreakFreezeChecker> streakFreezeCheckerPod([] { return std::make_shared<StreakFreezeChecker>(); });

namespace {

class StreakFreezeCheckError : public AppError {
public:
    using AppError::AppError;
};

// A refusal, read out of its exception (a handler cannot await).
struct Refusal {
    StreakFreezeFailure failure;
    std::int64_t done = 0;
    std::int64_t needed = 0;
};

}  // namespace

// Each gap has its own entry, named by its first day. It holds either kStartedAnew, which ends all
// offers for that gap, or the number of the day the repair page was last offered.
QString StreakFreezeChecker::repairKey(std::int64_t firstGapDay) {
    return kRepairKeyPrefix + QString::number(firstGapDay);
}

void StreakFreezeChecker::startAnew(std::int64_t firstGapDay) {
    keyValueStorePod().setString(repairKey(firstGapDay), kStartedAnew);
}

// Only one check runs at a time; a call made meanwhile returns at once and isn't queued. Holding
// self by value keeps the checker alive across the awaits, and the flag is cleared after the
// handler so that a failed check doesn't block the next one.
QCoro::Task<void> StreakFreezeChecker::check(std::shared_ptr<StreakFreezeChecker> self, std::function<bool()> mounted) {
    if (self->running_) co_return;
    self->running_ = true;
    try {
        auto running = self->run(mounted);
        co_await running;
    } catch (const std::exception& e) {
        self->log_.error(QStringLiteral("Checking the streak failed"), e);
    }
    self->running_ = false;
}

QCoro::Task<void> StreakFreezeChecker::run(std::function<bool()> mounted) {
    auto actions = streakFreezeActionsPod.get();
    auto refreshing = actions->refresh();
    co_await refreshing;
    const std::optional<StreakFreezeStatus> status = actions->status();
    // The view may go away during any await, so mounted() is asked again after each one before the
    // check goes on to show something.
    if (!status || !mounted()) co_return;

    auto reading = actions->studiedDays();
    const DaySet studied = co_await reading;
    if (!mounted()) co_return;

    const bool repairAllowed = status->repairPrice >= 1 || status->repairLessons >= 1;
    StreakFreezePlan plan =
        StreakFreezePlanner::plan(repairAllowed, actions->state().frozenDays, status->held, clockPod().now(), studied);

    if (const auto* use = std::get_if<StreakFreezeUse>(&plan)) {
        std::optional<std::vector<std::int64_t>> saved;
        std::optional<StreakFreezeFailure> refused;
        try {
            auto using_ = actions->use(use->days);
            saved = co_await using_;
        } catch (const StreakFreezeError& e) {
            refused = e.failure();
        }
        if (saved) {
            // An empty list means no day was saved; the check then ends without a page.
            if (!saved->empty() && mounted()) {
                auto showing = showSaved(DaySet(saved->begin(), saved->end()), false);
                co_await showing;
            }
            co_return;
        }
        // Any other refusal ends the check here, with no offer of a repair.
        if (refused != StreakFreezeFailure::noFreezes) co_return;
        // The backend holds no freeze after all: plan again as if none were held.
        plan = StreakFreezePlanner::plan(repairAllowed, actions->state().frozenDays, 0, clockPod().now(), studied);
    }

    if (const auto* repair = std::get_if<StreakFreezeRepair>(&plan); repair && mounted()) {
        auto offering = offerRepair(*repair, studied, mounted);
        co_await offering;
    }
}

// Works in two stages: a repair by lessons already done, tried without asking, and then the repair
// page if that wasn't tried or didn't succeed.
QCoro::Task<void> StreakFreezeChecker::offerRepair(StreakFreezeRepair plan, DaySet studied,
                                                   std::function<bool()> mounted) {
    if (plan.days.empty()) co_return;
    const QString key = repairKey(plan.days.front());
    const std::optional<QString> stored = keyValueStorePod().getString(key);
    const QString today = QString::number(DateTimeX::calendarDayNumber(clockPod().now()));
    if (stored == kStartedAnew) co_return;

    auto actions = streakFreezeActionsPod.get();
    const std::optional<StreakFreezeStatus> status = actions->status();
    if (!status) throw StreakFreezeCheckError(QStringLiteral("the streak-freeze status went away before the repair"));
    std::int64_t lessons = status->repairLessons;

    const Instant now = clockPod().now();
    // Lessons count towards a repair only once a day after the gap is studied: for a gap of days
    // 100 and 101, a latest studied day of 102 qualifies and 99 doesn't.
    const bool studiedAfterGap = !studied.empty() && *studied.rbegin() > plan.days.back();
    const bool throttled =
        lastLessonsRepair_ && now.micros - lastLessonsRepair_->micros <= kLessonsRepairEverySeconds * 1'000'000;
    if (status->repairLessons > 0 && studiedAfterGap && !throttled) {
        // Noted before the first await, so an attempt that fails or is refused also starts the
        // waiting time.
        lastLessonsRepair_ = now;
        auto syncing = actions->syncTreats();
        co_await syncing;
        std::optional<std::vector<std::int64_t>> repaired;
        std::optional<Refusal> refused;
        try {
            auto repairing = actions->repair(plan.days, true);
            repaired = co_await repairing;
        } catch (const StreakFreezeError& e) {
            refused = Refusal{e.failure(), e.lessonsDone(), e.lessonsNeeded()};
        }
        if (repaired) {
            if (mounted()) {
                auto showing = showSaved(DaySet(repaired->begin(), repaired->end()), true);
                co_await showing;
            }
            co_return;
        }
        // Two refusals still lead to the page. With too few lessons it names the remainder, kept
        // between 1 and the status's number: needed 3 and done 1 gives 2, and needed 3 and done 3
        // gives 1. With repairOff the number from the status stands. Other refusals end here.
        if (refused->failure == StreakFreezeFailure::notEnoughLessons) {
            lessons = std::clamp<std::int64_t>(refused->needed - refused->done, 1,
                                               std::max<std::int64_t>(1, status->repairLessons));
        } else if (refused->failure != StreakFreezeFailure::repairOff) {
            co_return;
        }
    }

    // The page is offered at most once per calendar day for each gap, and a gap without an entry
    // counts as not yet offered. The day is stored before the page opens, so leaving the app while
    // it is open doesn't bring it back that day.
    if (stored != today && mounted()) {
        keyValueStorePod().setString(key, today);
        if (mounted()) {
            auto pages = streakFreezePagesPod.get();
            auto showing = pages->showRepair(plan, lessons);
            co_await showing;
        }
    }
}

QCoro::Task<void> StreakFreezeChecker::showSaved(DaySet days, bool repaired) {
    streakFreezeSoundPod().play();
    auto pages = streakFreezePagesPod.get();
    auto showing = pages->showSaved(std::move(days), repaired);
    co_await showing;
}

// ---- the host's view state ----

StreakFreezeHostModel::StreakFreezeHostModel(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(kViewDelayMs);
    connect(&timer_, &QTimer::timeout, this, &StreakFreezeHostModel::fire);
    try {
        actions_ = streakFreezeActionsPod.get();
        switchedOn_ = actions_->isSwitchedOn();
        connect(actions_.get(), &StreakFreezeActions::changed, this, [this] {
            const bool on = actions_->isSwitchedOn();
            // The actions also signal other changes; without this test each of them would restart
            // the delay and put the check off.
            if (on == switchedOn_) return;
            switchedOn_ = on;
            emit switchedOnChanged();
            reconsider();
        });
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("streak-freeze-host")).error(QStringLiteral("The streak-freeze host is off"), e);
    }
}

void StreakFreezeHostModel::setOnScreen(bool value) {
    if (value == onScreen_) return;
    onScreen_ = value;
    emit onScreenChanged();
    reconsider();
}

// Stopping first makes every call begin the full delay again, and leaves no check waiting when
// either condition has ceased. The signal is left out only when no check was pending before or
// after.
void StreakFreezeHostModel::reconsider() {
    const bool wasPending = timer_.isActive();
    timer_.stop();
    if (onScreen_ && switchedOn_) timer_.start();
    if (wasPending != timer_.isActive() || wasPending) emit checkPendingChanged();
}

// A single-shot timer is already inactive when it fires, so the pending state has changed and is
// signalled first. The check can outlive this object, so it gets a QPointer to ask and not the
// bare pointer.
void StreakFreezeHostModel::fire() {
    emit checkPendingChanged();
    emit checkRequested();
    QPointer<StreakFreezeHostModel> guard(this);
    [[maybe_unused]] QCoro::Task<void> checking =
        StreakFreezeChecker::check(streakFreezeCheckerPod.get(), [guard] { return !guard.isNull(); });
}

// Returns without waiting for the sheet to close. An exception while opening it is logged and
// doesn't reach the caller, such as the calendar's freeze chip.
void StreakFreezeHost::showInfo() {
    try {
        [[maybe_unused]] QCoro::Task<void> haptic = appHapticsPod().lightImpact();
        DynamicModalOptions options;
        options.bottomSheetColor = ThemeX::colors().surface;
        [[maybe_unused]] QCoro::Task<QVariant> opening = appNavigationPod().openDynamicHeightModal(
            PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/streak_freeze/StreakFreezeInfoSheet.qml")), {}},
            ModalRouteName::streakFreezeInfo, options);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("streak-freeze-host")).error(QStringLiteral("The streak-freeze sheet did not open"), e);
    }
}

}  // namespace tavirol
