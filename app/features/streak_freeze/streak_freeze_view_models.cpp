/*
 * Computes what the repair page, the saved page and the info sheet show, and carries out their
 * payments and closings. Each model holds the shared freeze client, reads its status afresh
 * whenever a getter is called, and passes the client's change signal on so that the views read
 * again. A payment marks the model busy, waits for the client, and then turns the outcome into a
 * page change or a toast. Without a client the models still work, with fallback values and payment
 * switched off.
 */
#include "features/streak_freeze/streak_freeze_view_models.h"

#include "features/streak_freeze/streak_freeze_host.h"

#include "core/navigation/app_navigation.h"
#include "services/i18n/localized_dates.h"
#include "features/streak_calendar/streak_calendar_source.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/extensions/date_time_x.h"
#include "shared/helpers/guarded.h"
#include "shared/helpers/guarded_clock.h"

#include <QPointer>
#include <QUrl>

namespace tavirol {

namespace {

// Created at the first call, so it does not depend on the order in which objects at namespace
// scope are initialised.
const DevLogger& streakFreezeViewModelsLog() {
    static const DevLogger logger(QStringLiteral("streak-freeze-host"));
    return logger;
}

const QString kOffline = QStringLiteral("treats_screen.shop.error.offline");

// Turns a failed lookup into a null pointer, so that a page can still be built. Each constructor
// therefore tests the pointer before connecting, and statusOf tests it before reading.
std::shared_ptr<StreakFreezeActions> actionsOrNone() {
    try {
        return streakFreezeActionsPod.get();
    } catch (const std::exception& e) {
        streakFreezeViewModelsLog().error(QStringLiteral("The streak-freeze client is not available"), e);
        return nullptr;
    }
}

// The freeze status; none without the client or when it cannot be read (the pages then
// show no price and take no payment).
std::optional<StreakFreezeStatus> statusOf(const std::shared_ptr<StreakFreezeActions>& actions) {
    if (!actions) return std::nullopt;
    return guarded(streakFreezeViewModelsLog(), QStringLiteral("Reading the streak-freeze status"),
                   [&actions] { return actions->status(); });
}

}  // namespace

QString streakFreezeMessageOf(StreakFreezeFailure failure) {
    switch (failure) {
    case StreakFreezeFailure::notEnoughTreats: return QStringLiteral("treats_screen.shop.error.not_enough");
    case StreakFreezeFailure::limit: return QStringLiteral("streak_freeze.info.full");
    // Every other refusal lands here, including repairClosed, for which payTask also closes the
    // page.
    default: return kOffline;
    }
}

// ---- the repair page ----

StreakRepairPageModel::StreakRepairPageModel(QObject* parent) : QObject(parent), actions_(actionsOrNone()) {
    if (actions_) connect(actions_.get(), &StreakFreezeActions::changed, this, &StreakRepairPageModel::changed);
}

// Works on whole minutes, so leftover seconds are dropped before rounding up: 3659 s is 60 minutes
// and gives 1 hour, while 3660 s is 61 minutes and gives 2. Below one minute, or past the
// deadline, the result is still 1; 360000 s would be 100 hours and gives 99.
int StreakRepairPageModel::hoursLeftOf(std::int64_t secondsLeft) {
    const std::int64_t minutes = secondsLeft / 60;
    const std::int64_t hours = minutes <= 0 ? 0 : (minutes + 59) / 60;
    return static_cast<int>(std::clamp<std::int64_t>(hours, 1, 99));
}

void StreakRepairPageModel::setGapDays(const QVariantList& days) {
    const DaySet set = daySetOf(days);
    // Going through the set gives the gap in the set's order; startNew takes the front as the
    // first gap day, which names the stored preference.
    gap_.assign(set.begin(), set.end());
    emit changed();
}

void StreakRepairPageModel::setDeadline(const QDateTime& deadline) {
    deadline_ = deadline;
    const std::int64_t nowMs = guardedNow(streakFreezeViewModelsLog()).millis();
    // An invalid deadline counts as no time left: the page then shows 1 hour, and canPay stays
    // false.
    const std::int64_t leftMs = deadline.isValid() ? deadline.toMSecsSinceEpoch() - nowMs : 0;
    hoursLeft_ = hoursLeftOf(leftMs / 1000);
    // Tested in milliseconds rather than by the hours, because hoursLeft_ is at least 1 even when
    // the time is over.
    beforeDeadline_ = deadline.isValid() && leftMs > 0;
    emit changed();
}

int StreakRepairPageModel::price() const {
    const auto status = statusOf(actions_);
    return status ? static_cast<int>(status->repairPrice) : 0;
}

QString StreakRepairPageModel::priceText() const { return LocalizedDates::formatDecimal(price()); }

bool StreakRepairPageModel::canPay() const {
    const auto status = statusOf(actions_);
    // A price below 1 is not taken as a free repair but blocks payment. A balance equal to the
    // price is enough: at a price of 50, a balance of 50 passes and 49 does not.
    return status && status->repairPrice >= 1 && status->balance >= status->repairPrice && beforeDeadline_;
}

void StreakRepairPageModel::pay() {
    // canPay is true only with a status, and a status needs a client, so payTask can use actions_
    // without a null test.
    if (busy_ || !canPay()) return;
    // A QCoro task starts at the call and goes on after its handle is dropped. It runs up to its
    // first wait before returning here, so busy_ is already set when a second tap comes.
    [[maybe_unused]] QCoro::Task<void> paying = payTask();
}

QCoro::Task<void> StreakRepairPageModel::payTask() {
    // The page may be closed during the wait. The guarded pointer then becomes null, and the local
    // copy of the client keeps the call's owner alive.
    QPointer<StreakRepairPageModel> self(this);
    auto actions = actions_;
    busy_ = true;
    emit changed();
    // The outcome is only noted inside the try and acted on after it, so an error from navigation
    // or a toast is not mistaken for a failed payment.
    std::optional<std::vector<std::int64_t>> repaired;
    std::optional<StreakFreezeFailure> refused;
    bool failed = false;
    try {
        auto repairing = actions->repair(gap_, false);
        repaired = co_await repairing;
    } catch (const StreakFreezeError& e) {
        refused = e.failure();
    } catch (const std::exception& e) {
        // Network or format failures: said like an offline refusal, never left to the
        // global handler with the button stuck.
        streakFreezeViewModelsLog().error(QStringLiteral("Paying for the streak repair failed"), e);
        failed = true;
    }
    if (repaired && self) {
        // The saved page gets the days the client returned, not the gap that was asked for. If the
        // page has gone, no other page is replaced.
        appNavigationPod().replacePage(
            self->pageKey_, StreakFreezePageNames::saved,
            PageScreen{QUrl(QStringLiteral("qrc:/Tavirol/features/streak_freeze/StreakFreezeSavedPage.qml")),
                       savedPageProperties(DaySet(repaired->begin(), repaired->end()), true)},
            TransitionStyle{QStringLiteral("fade"), NavigationStreakFreezePages::kFadeMs,
                            NavigationStreakFreezePages::kFadeMs});
    }
    if (refused) {
        toastPresenterPod().showTranslatedErrorToast(streakFreezeMessageOf(*refused));
        if (*refused == StreakFreezeFailure::repairClosed && self) appNavigationPod().closePage(self->pageKey_);
    }
    if (failed) toastPresenterPod().showTranslatedErrorToast(kOffline);
    // Tested again because the model may have gone with the page that was replaced or closed
    // above.
    if (self) {
        self->busy_ = false;
        emit self->changed();
    }
}

// A choice that cannot be stored is asked again at the next check; the page closes either way.
void StreakRepairPageModel::startNew() {
    // An empty gap has no first day to store the choice under, and front() on an empty vector is
    // undefined.
    if (!gap_.empty()) {
        guarded(streakFreezeViewModelsLog(), QStringLiteral("Storing the choice to start anew"),
                [this] { StreakFreezeChecker::startAnew(gap_.front()); });
    }
    guarded(streakFreezeViewModelsLog(), QStringLiteral("Closing the streak repair page"),
            [this] { appNavigationPod().closePage(pageKey_); });
}

// ---- the saved page ----

StreakFreezeSavedPageModel::StreakFreezeSavedPageModel(QObject* parent) : QObject(parent), actions_(actionsOrNone()) {
    if (actions_) connect(actions_.get(), &StreakFreezeActions::changed, this, &StreakFreezeSavedPageModel::changed);
    try {
        auto source = streakCalendarSourcePod.get();
        studied_ = source->studiedDays();
        // The lambda holds a raw pointer because the connection belongs to the source: a shared
        // pointer in it would make the source keep itself alive. Qt drops the connection when
        // either side is destroyed, so the pointer is not used after that.
        connect(source.get(), &StreakCalendarSource::changed, this, [this, raw = source.get()] {
            studied_ = raw->studiedDays();
            emit changed();
        });
    } catch (const std::exception& e) {
        streakFreezeViewModelsLog().error(QStringLiteral("The studied days are not available"), e);
    }
}

void StreakFreezeSavedPageModel::setSavedDays(const QVariantList& days) {
    saved_ = daySetOf(days);
    emit changed();
}

int StreakFreezeSavedPageModel::freezesLeft() const {
    const auto status = statusOf(actions_);
    return status ? static_cast<int>(status->held) : 0;
}

QVariantList StreakFreezeSavedPageModel::week() const {
    const std::int64_t today = DateTimeX::calendarDayNumber(guardedNow(streakFreezeViewModelsLog()));
    const DaySet frozen = actions_ ? guarded(streakFreezeViewModelsLog(), QStringLiteral("Reading the frozen days"),
                                             [this] { return actions_->state().frozenDays; })
                                   : DaySet{};
    // Until the source has a value no day counts as studied, so the week shows only frozen, today
    // and missed.
    const DaySet studied = studied_.value_or(DaySet{});
    QVariantList out;
    // Both ends are included, which gives seven entries: with today as 100, the days 94 to 100.
    for (std::int64_t n = today - 6; n <= today; ++n) {
        const QDate date = StreakStatsCalculationsService::calendarDateOfDay(n);
        QString kind = QStringLiteral("missed");
        // The order decides when several kinds fit. A studied day stays studied even if it is also
        // frozen, and today is called today only while it is neither, so a day still running is
        // not shown as missed.
        if (studied.count(n)) kind = QStringLiteral("studied");
        else if (frozen.count(n)) kind = QStringLiteral("frozen");
        else if (n == today) kind = QStringLiteral("today");
        out.append(QVariantMap{
            {QStringLiteral("label"), LocaleContextExtension::trWeekName(i18nServicePod(), date.dayOfWeek()).left(1)},
            {QStringLiteral("day"), date.day()},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("frosting"), kind == QLatin1String("frozen") && saved_.count(n) > 0},
        });
    }
    return out;
}

void StreakFreezeSavedPageModel::proceed() { appNavigationPod().closePage(pageKey_); }

// ---- the info sheet ----

StreakFreezeInfoModel::StreakFreezeInfoModel(QObject* parent) : QObject(parent), actions_(actionsOrNone()) {
    if (actions_) connect(actions_.get(), &StreakFreezeActions::changed, this, &StreakFreezeInfoModel::changed);
}

int StreakFreezeInfoModel::held() const {
    const auto status = statusOf(actions_);
    return status ? static_cast<int>(status->held) : 0;
}

int StreakFreezeInfoModel::maxHeld() const {
    const auto status = statusOf(actions_);
    // The fallback of 2 goes with the fallback of 0 in held(), so without a status the sheet does
    // not claim to be full.
    return status ? static_cast<int>(status->maxHeld) : 2;
}

int StreakFreezeInfoModel::price() const {
    const auto status = statusOf(actions_);
    return status ? static_cast<int>(status->price) : 0;
}

QString StreakFreezeInfoModel::priceText() const { return LocalizedDates::formatDecimal(price()); }

bool StreakFreezeInfoModel::canBuy() const {
    const auto status = statusOf(actions_);
    // With 2 held of at most 2 this is false whatever the balance; with 1 held, a balance equal to
    // the price is enough.
    return status && status->enabled && status->price >= 1 && status->held < status->maxHeld &&
           status->balance >= status->price;
}

void StreakFreezeInfoModel::buy() {
    if (!buyEnabled()) return;
    [[maybe_unused]] QCoro::Task<void> buying = buyTask();
}

QCoro::Task<void> StreakFreezeInfoModel::buyTask() {
    // Follows the pattern of payTask: the model may vanish during the wait, so it is reached only
    // through the guarded pointer afterwards, while the toasts appear either way.
    QPointer<StreakFreezeInfoModel> self(this);
    auto actions = actions_;
    busy_ = true;
    emit changed();
    std::optional<StreakFreezeFailure> refused;
    bool failed = false;
    try {
        auto buying = actions->buy();
        co_await buying;
    } catch (const StreakFreezeError& e) {
        refused = e.failure();
    } catch (const std::exception& e) {
        streakFreezeViewModelsLog().error(QStringLiteral("Buying a streak freeze failed"), e);
        failed = true;
    }
    if (refused) toastPresenterPod().showTranslatedErrorToast(streakFreezeMessageOf(*refused));
    if (failed) toastPresenterPod().showTranslatedErrorToast(kOffline);
    if (self) {
        self->busy_ = false;
        emit self->changed();
    }
}

}  // namespace tavirol
