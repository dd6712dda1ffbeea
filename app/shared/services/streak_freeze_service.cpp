/*
 * Holds the backend's last streak-freeze answer for one user and translates between its dates and
 * day numbers. Answers arrive through refresh and load, or through apply after a use, repair or
 * purchase; both routes replace the status whole and emit changed. The user or the service itself
 * can change during an await, so load compares the user and its load id afterwards. The pod at the
 * end ties the service to sign-in and to the treats switch.
 */
#include "shared/services/streak_freeze_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "services/firebase/remote_config.h"
#include "shared/services/streak_freeze_planner.h"
#include "shared/services/treats_service/treats_service.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace tavirol {

StreakFreezeService::StreakFreezeService(std::shared_ptr<TreatsApi> api, ConfigSource treatsConfig, RequestIds requestIds)
    : api_(std::move(api)), treatsConfig_(std::move(treatsConfig)), requestIds_(std::move(requestIds)) {
    // An empty std::function throws when called, so buy needs this default.
    if (!requestIds_) requestIds_ = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

bool StreakFreezeService::isSwitchedOn() const {
    const TreatsConfig config = treatsConfig_();
    return config.enabled && config.streakFreezeEnabled;
}

// The switch is read on each call, so switching treats off hides the stored answer without erasing
// it.
std::optional<StreakFreezeStatus> StreakFreezeService::status() const {
    if (!isSwitchedOn() || !status_ || !status_->enabled) return std::nullopt;
    return status_;
}

StreakFreezeState StreakFreezeService::state() const {
    const auto s = status();
    if (!s) return {};
    StreakFreezeState state{{}, s->held, s->maxHeld};
    for (const auto& day : s->frozenDays)
        if (const auto n = StreakFreezePlanner::dayOf(day.localDate)) state.frozenDays.insert(*n);
    return state;
}

void StreakFreezeService::setUser(std::optional<QString> userId) {
    if (userId == user_) return;
    user_ = std::move(userId);
    // Cleared before the signal, so listeners never read the former user's status.
    status_.reset();
    // Without this, refresh would join the former user's load instead of starting one for the new
    // user.
    loadingId_ = 0;
    emit changed();
    if (user_) {
        // Not awaited: a QCoro task starts at once and runs on after `running` is destroyed.
        auto running = refresh();
    }
}

QCoro::Task<void> StreakFreezeService::refresh() {
    if (!isSwitchedOn() || !user_) co_return;
    if (loadingId_ != 0) {
        const std::uint64_t waitingFor = loadingId_;
        // The service may be gone when the wait resumes, so `self` is tested before loadingId_ is
        // read.
        QPointer<StreakFreezeService> self(this);
        while (self && loadingId_ == waitingFor) co_await qCoro(this, &StreakFreezeService::loadEnded);
        co_return;
    }
    // Counted up before use, so ids start at 1 and 0 stays free to mean no load.
    const std::uint64_t id = ++lastLoadId_;
    loadingId_ = id;
    auto task = load(id);
    co_await task;
}

QCoro::Task<void> StreakFreezeService::load(std::uint64_t id) {
    QPointer<StreakFreezeService> self(this);
    // Remembered before the request, to recognise an answer that arrives after the user has
    // changed.
    const std::optional<QString> user = user_;
    std::optional<StreakFreezeStatus> answer;
    std::optional<StreakFreezeFailure> failure;
    try {
        auto task = api_->getStreakFreeze();
        answer = co_await task;
    } catch (const StreakFreezeError& e) {
        failure = e.failure();
    } catch (const std::exception& e) {
        if (self) log_.warning(QStringLiteral("Loading streak freezes failed"), LogError(e));
    }
    if (!self) co_return;
    if (user_ == user) {
        if (answer) {
            status_ = std::move(answer);
            // Only `off` discards the status; after any other failure the last answer stays.
            emit changed();
        } else if (failure == StreakFreezeFailure::off && status_) {
            status_.reset();
            emit changed();
        }
    }
    // A superseded load must not end its successor. If load 1 is running when a new user starts
    // load 2, load 1 finds loadingId_ at 2 and leaves it, and the callers sharing load 2 keep
    // waiting.
    if (loadingId_ == id) {
        loadingId_ = 0;
        emit loadEnded();
    }
}

// The returned days come from the backend's answer, not from the days that were requested.
std::vector<std::int64_t> StreakFreezeService::apply(const StreakFreezeChange& change) {
    status_ = change.status;
    emit changed();
    std::vector<std::int64_t> days;
    for (const auto& date : change.changedDates)
        if (const auto n = StreakFreezePlanner::dayOf(date)) days.push_back(*n);
    return days;
}

QString StreakFreezeService::today() const {
    return StreakFreezePlanner::localDateOf(StreakStatsCalculationsService::today(clockPod().now()));
}

std::vector<QString> StreakFreezeService::localDates(const std::vector<std::int64_t>& days) {
    std::vector<QString> out;
    out.reserve(days.size());
    for (auto d : days) out.push_back(StreakFreezePlanner::localDateOf(d));
    return out;
}

QCoro::Task<std::vector<std::int64_t>> StreakFreezeService::use(std::vector<std::int64_t> days) {
    auto task = api_->useStreakFreezes(localDates(days), today());
    // A failure throws here, before apply, which is what keeps the status unchanged.
    const StreakFreezeChange change = co_await task;
    co_return apply(change);
}

QCoro::Task<std::vector<std::int64_t>> StreakFreezeService::repair(std::vector<std::int64_t> days, bool byLessons) {
    auto task = api_->repairStreak(localDates(days), today(), byLessons);
    const StreakFreezeChange change = co_await task;
    co_return apply(change);
}

QCoro::Task<void> StreakFreezeService::buy() {
    // A new request id is drawn on each call, so two purchases carry different ids.
    auto task = api_->buyStreakFreeze(requestIds_());
    const StreakFreezeChange change = co_await task;
    apply(change);
}

const Pod<StreakFreezeService> streakFreezeServicePod([] {
    auto service = std::make_shared<StreakFreezeService>(treatsApiPod.get(), [] { return remoteConfigPod().getTreatsConfig(); });
    // Treats switched on or off: the frozen days are loaded again (none while off). The
    // treats service reads the frozen days while it is being created, so when it is not
    // there yet it is followed from the next turn of the event loop.
    const auto followTreats = [s = service.get()] {
        TreatsService* treats = treatsServiceProvider.get().get();
        if (!treats) return;
        // With `s` as the context object, Qt drops the connection when the service is destroyed,
        // so the lambda can hold a bare pointer.
        QObject::connect(treats, &TreatsService::changed, s,
                         [s, treats, enabled = treats->isEnabled()]() mutable {
                             // `enabled` remembers the last known state between signals, so a
                             // change that does not flip the switch loads nothing.
                             if (treats->isEnabled() == enabled) return;
                             enabled = !enabled;
                             auto refreshing = s->refresh();
                         });
    };
    if (treatsServiceProvider.isCreated()) followTreats();
    else QTimer::singleShot(0, service.get(), followTreats);
    auto users = currentUserPod.get();
    QObject::connect(users.get(), &CurrentUser::changed, service.get(),
                     [s = service.get(), users] { s->setUser(users->uid()); });
    // The signal reports later changes only, so the present user is set by hand; setUser ignores a
    // repeat of the same one.
    service->setUser(users->uid());
    return service;
});

}  // namespace tavirol
