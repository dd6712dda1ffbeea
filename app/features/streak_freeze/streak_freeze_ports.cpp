/*
 * Connects the streak-freeze seams to the services and the navigation of the application. The
 * freeze client hands its calls to one shared service and passes that service's changes on as its
 * own signal, while the studied days and the treats sync are looked up at the call. The pages are
 * shown through the navigation, with their days packed into variant lists, the form in which the
 * view models take them back.
 */
#include "features/streak_freeze/streak_freeze_ports.h"
#include "shared/services/treats_service/treats_service.h"

#include "core/navigation/app_navigation.h"
#include "services/logger/logger_service.h"
#include "shared/managers/learning_manager_ports.h"
#include "shared/services/flashcards_sessions_service.h"

#include <QCoroSignal>
#include <QUrl>

namespace tavirol {

const Pod<StreakFreezeActions> streakFreezeActionsPod([] { return std::make_shared<ServiceStreakFreezeActions>(); });
const Pod<StreakFreezeSound> streakFreezeSoundPod([] { return std::make_shared<LoggedStreakFreezeSound>(); });
const Pod<StreakFreezePages> streakFreezePagesPod([] { return std::make_shared<NavigationStreakFreezePages>(); });

// The service is resolved once and held as long as this client lives. Signal is joined to signal,
// so a listener hears of a change without knowing the service.
ServiceStreakFreezeActions::ServiceStreakFreezeActions() : service_(streakFreezeServicePod.get()) {
    connect(service_.get(), &StreakFreezeService::changed, this, &StreakFreezeActions::changed);
}

bool ServiceStreakFreezeActions::isSwitchedOn() const { return service_->isSwitchedOn(); }
std::optional<StreakFreezeStatus> ServiceStreakFreezeActions::status() const { return service_->status(); }
StreakFreezeState ServiceStreakFreezeActions::state() const { return service_->state(); }

QCoro::Task<void> ServiceStreakFreezeActions::refresh() {
    // The local copy sits in the coroutine frame, so the service outlives the wait even if this
    // client is destroyed meanwhile. Nothing after the wait touches a member; use, repair and buy
    // follow the same rule.
    auto service = service_;
    auto refreshing = service->refresh();
    co_await refreshing;
}

QCoro::Task<std::vector<std::int64_t>> ServiceStreakFreezeActions::use(std::vector<std::int64_t> days) {
    auto service = service_;
    // The trailing underscore is needed because using is a keyword.
    auto using_ = service->use(std::move(days));
    std::vector<std::int64_t> saved = co_await using_;
    co_return saved;
}

QCoro::Task<std::vector<std::int64_t>> ServiceStreakFreezeActions::repair(std::vector<std::int64_t> days,
                                                                          bool byLessons) {
    auto service = service_;
    auto repairing = service->repair(std::move(days), byLessons);
    std::vector<std::int64_t> saved = co_await repairing;
    co_return saved;
}

QCoro::Task<void> ServiceStreakFreezeActions::buy() {
    auto service = service_;
    auto buying = service->buy();
    co_await buying;
}

// Returns without waiting when a value is already there. Otherwise each change wakes the loop,
// which tests again because a change alone does not prove that a value has arrived.
QCoro::Task<DaySet> ServiceStreakFreezeActions::studiedDays() {
    // Kept alive while waiting for the first value.
    auto studied = studiedDaysPod.get();
    while (!studied->value()) co_await qCoro(studied.get(), &StudiedDays::changed);
    DaySet days = *studied->value();
    co_return days;
}

QCoro::Task<void> ServiceStreakFreezeActions::syncTreats() {
    auto treats = treatsServiceProvider.get();
    auto syncing = treats->sync(false);
    co_await std::move(syncing);
}

void LoggedStreakFreezeSound::play() {
    DevLogger(QStringLiteral("streak-freeze-host")).info(QStringLiteral("Streak-freeze sound (no player bound)"));
}

QVariantList dayList(const std::vector<std::int64_t>& days) {
    QVariantList out;
    // The conversion to qint64 is explicit because std::int64_t is long on some platforms, and
    // QVariant has no constructor of its own for long.
    for (auto d : days) out.append(QVariant::fromValue<qint64>(d));
    return out;
}

DaySet daySetOf(const QVariantList& days) {
    DaySet out;
    for (const auto& d : days) out.insert(d.toLongLong());
    return out;
}

QVariantMap savedPageProperties(const DaySet& days, bool repaired) {
    // The braces copy the set into the vector that dayList expects. Both keys are also property
    // names of StreakFreezeSavedPageModel, so a rename has to be made in both places.
    return {{QStringLiteral("savedDays"), dayList({days.begin(), days.end()})},
            {QStringLiteral("repaired"), repaired}};
}

namespace {

TransitionStyle fade() {
    return TransitionStyle{QStringLiteral("fade"), NavigationStreakFreezePages::kFadeMs,
                           NavigationStreakFreezePages::kFadeMs};
}

QUrl page(const char* file) { return QUrl(QStringLiteral("qrc:/Tavirol/features/streak_freeze/") + QLatin1String(file)); }

}  // namespace

QCoro::Task<void> NavigationStreakFreezePages::showSaved(DaySet days, bool repaired) {
    auto navigation = appNavigationPod.get();
    auto showing = navigation->showPage(StreakFreezePageNames::saved,
                                        PageScreen{page("StreakFreezeSavedPage.qml"), savedPageProperties(days, repaired)},
                                        fade());
    co_await showing;
}

QCoro::Task<void> NavigationStreakFreezePages::showRepair(StreakFreezeRepair repair, std::int64_t lessons) {
    auto navigation = appNavigationPod.get();
    // The four keys are also property names of StreakRepairPageModel. The day numbers go in as a
    // list that setGapDays can read back through daySetOf.
    const QVariantMap properties{
        {QStringLiteral("gapDays"), dayList(repair.days)},
        {QStringLiteral("lostStreakLength"), QVariant::fromValue<qint64>(repair.lostStreakLength)},
        {QStringLiteral("deadline"), repair.deadline},
        {QStringLiteral("lessons"), QVariant::fromValue<qint64>(lessons)},
    };
    auto showing = navigation->showPage(StreakFreezePageNames::repair,
                                        PageScreen{page("StreakRepairPage.qml"), properties}, fade());
    co_await showing;
}

}  // namespace tavirol
