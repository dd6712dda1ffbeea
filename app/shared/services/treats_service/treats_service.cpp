/*
 * Holds the current user's treat events and snapshot in memory, saves them through the repository
 * and sends pending events to the API in batches. A report waits for the running load in
 * activeUser, then queue adds the event with locally estimated awards, saves it and starts a sync.
 * The server's answer replaces those estimates and the stored balance. Amounts the user has not
 * been shown yet are tracked apart, so that balance and shownBalance can differ. Since a user
 * switch replaces this state, coroutines compare the user or generation again after waiting. start
 * has to run before a user is followed.
 */
#include "shared/services/treats_service/treats_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/remote_config.h"
#include "shared/services/profile_service.h"
#include "shared/services/streak_freeze_service.h"
#include "shared/services/treats_past_progress/treats_past_progress.h"

#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <map>

namespace tavirol {

namespace {

bool treatsListHas(const std::vector<QString>& list, const QString& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::vector<QString> treatsListWith(const std::vector<QString>& list, const QString& value) {
    std::vector<QString> out = list;
    if (!treatsListHas(out, value)) out.push_back(value);
    return out;
}

std::optional<TreatsAmounts> treatsAmountsOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // With exceptions switched off, damaged text parses to a discarded value, which is not an
    // object, so amounts() falls back to the config.
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    return TreatsAmounts::fromJson(parsed);
}

// Runs a step started without waiting; its failure is logged.
void treatsDetached(QCoro::Task<void> task) { [[maybe_unused]] QCoro::Task<void> t = std::move(task); }

}  // namespace

const Pod<TreatsService> treatsServiceProvider([] {
    TreatsService::Dependencies deps;
    deps.repository = treatsRepositoryPod.get();
    deps.api = treatsApiPod.get();
    // A function and not a stored copy, so isEnabled() and amounts() ask remote config anew on
    // each call.
    deps.config = [] { return remoteConfigPod().getTreatsConfig(); };
    deps.uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    deps.countPastProgress = [](QString userId, Instant before) {
        return countPastProgress(std::move(userId), before, profileServicePod().currentCourse());
    };
    deps.countProgress = [](QString userId) {
        return countProgress(std::move(userId), profileServicePod().currentCourse(),
                             streakFreezeServicePod().state().frozenDays);
    };
    auto service = std::make_shared<TreatsService>(std::move(deps));
    service->start();
    return service;
});

TreatsService::TreatsService(Dependencies dependencies) : deps_(std::move(dependencies)) {}
TreatsService::~TreatsService() = default;

void TreatsService::start() {
    // A second call would connect the signal twice, and each user change would then be followed
    // twice.
    if (started_) return;
    started_ = true;
    const auto follow = [this] {
        const auto user = currentUserPod().user();
        const std::optional<QString> uid = user ? std::optional<QString>(user->uid) : std::nullopt;
        // An anonymous user has a uid but no account. When such a user becomes a full one under
        // the same uid, only this value changes, which reports the account without reloading the
        // user.
        const std::optional<QString> account =
            user && !user->isAnonymous ? std::optional<QString>(user->uid) : std::nullopt;
        if (uid != userId_) treatsDetached(setUser(uid));
        if (account != accountUserId_) {
            accountUserId_ = account;
            if (account) treatsDetached(reportAccountCreated(*account));
        }
    };
    connect(currentUserPod.get().get(), &CurrentUser::changed, this, follow);
    // The signal covers later changes only, so a user who is already signed in is picked up here.
    follow();
    // The service is passed as an argument because the captures of a temporary lambda are gone by
    // the time its coroutine resumes. The guard notices if the service was destroyed during the
    // wait.
    treatsDetached([](TreatsService* self) -> QCoro::Task<void> {
        QPointer<TreatsService> guard(self);
        auto ready = remoteConfigPod().ready();
        co_await std::move(ready);
        if (!guard) co_return;
        auto loading = self->onConfigLoaded(self->accountUserId_);
        co_await std::move(loading);
    }(this));
}

// ---------------------------------------------------------------- state

bool TreatsService::isEnabled() const { return deps_.config().enabled; }

// Amounts last received from the server win over the config, both for estimating awards and for
// the ladders.
TreatsAmounts TreatsService::amounts() const { return snapshotAmounts_ ? *snapshotAmounts_ : deps_.config().amounts; }

void TreatsService::notify() {
    if (!disposed_) emit changed();
}

// Only silences the changed signal; coroutines already running go on.
void TreatsService::dispose() { disposed_ = true; }

// True once this run has checked the user's past, or when an earlier run already queued the event.
// Until then reportProgress sends nothing and readyGift offers nothing.
bool TreatsService::pastCounted() const {
    return (userId_ && pastCheckedFor_ == userId_) ||
           (snapshot_ && treatsListHas(snapshot_->sentOnceTypes, TreatEventTypes::wire(TreatEventType::pastProgress)));
}

QCoro::Task<std::optional<QString>> TreatsService::activeUser() {
    // Waiting here lets a report made right after a user switch work on the loaded state instead
    // of being lost. The result is empty when there is no user, treats are off or the load failed;
    // callers then report nothing.
    if (const auto pending = load_) {
        auto waiting = pending->settle();
        co_await std::move(waiting);
    }
    // A copy: co_return of a member lvalue takes QCoro's forwarding overload, which moves
    // from it and would leave the engine's user id empty.
    std::optional<QString> active;
    if (userId_ && isEnabled() && snapshot_ && snapshot_->userId == *userId_) active = *userId_;
    co_return active;
}

// The pointer goes into events_, so it must not be kept across a co_await or a change of that
// vector.
TreatEvent* TreatsService::held(const QString& eventId) {
    for (auto& e : events_) {
        if (e.eventId == eventId) return &e;
    }
    return nullptr;
}

// ---------------------------------------------------------------- users

QCoro::Task<void> TreatsService::setUser(std::optional<QString> userId) {
    // A repeated call for the same user joins the existing load. reportAccountCreated relies on
    // this: it calls setUser just after start did, and a reset there would throw away the state
    // and read it again.
    if (userId == userId_ && load_) {
        const auto pending = load_;
        auto waiting = pending->settle();
        co_await std::move(waiting);
        co_return;
    }
    // Makes a load still in progress discard its result. Comparing user ids would not be enough:
    // after a switch from A to B and back to A, the first load of A would pass as current.
    ++generation_;
    userId_ = userId;
    snapshot_.reset();
    snapshotAmounts_.reset();
    events_.clear();
    unseen_ = 0;
    unseenIds_.clear();
    levelUps_.clear();
    lastStreak_.reset();
    load_.reset();
    if (userId) {
        const auto run = std::make_shared<SharedRun>();
        // Stored before load starts, so that calls to activeUser find a run to wait for.
        load_ = run;
        treatsDetached(load(*userId, generation_, run));
    }
    // Listeners see the emptied state at once, so the former user's balance is gone while the new
    // one loads.
    notify();
    if (const auto pending = load_) {
        auto waiting = pending->settle();
        co_await std::move(waiting);
    }
}

QCoro::Task<void> TreatsService::load(QString userId, std::uint64_t generation, std::shared_ptr<SharedRun> run) {
    // Reads into local variables and installs them in one go after the last read, so no other code
    // sees events without their snapshot.
    QPointer<TreatsService> guard(this);
    std::vector<TreatEvent> events;
    std::optional<TreatsSnapshot> snapshot;
    bool failed = false;
    try {
        auto readingEvents = deps_.repository->getEvents(userId);
        events = co_await std::move(readingEvents);
        auto readingSnapshot = deps_.repository->getSnapshot(userId);
        snapshot = co_await std::move(readingSnapshot);
    } catch (const std::exception& e) {
        if (guard) log_.error(QStringLiteral("Failed to load treats"), LogError(e));
        failed = true;
    }
    // The run is finished here as well, otherwise those waiting in activeUser would hang. After a
    // failure snapshot_ stays empty, which makes activeUser return nothing until the user is set
    // anew.
    if (!guard || failed || generation != generation_) {
        run->finish(nullptr);
        co_return;
    }
    if (!snapshot) {
        snapshot = TreatsSnapshot{};
        // A new snapshot needs its user id: activeUser compares it with userId_, and queue copies
        // it into the events.
        snapshot->userId = userId;
    }
    events_ = std::move(events);
    snapshotAmounts_ = treatsAmountsOf(snapshot->amountsJson);
    snapshot_ = std::move(snapshot);
    // Finished as soon as the state is in place, so waiting reports need not wait for the write in
    // markEnabledSince.
    run->finish(nullptr);
    notify();
    auto marking = markEnabledSince();
    co_await std::move(marking);
}

QCoro::Task<void> TreatsService::markEnabledSince() {
    // Set once and then left alone: checkPastProgress passes this moment on as the limit of what
    // counts as past, so moving it would change that count.
    if (!isEnabled() || !snapshot_ || snapshot_->enabledSince) co_return;
    snapshot_->enabledSince = clockPod().now();
    auto saving = persist({}, {}, true);
    co_await std::move(saving);
}

QCoro::Task<void> TreatsService::onConfigLoaded(std::optional<QString> accountUserId) {
    // Repeats what may have come too early. If the user was loaded before the config, isEnabled()
    // may still have been false, so no enabledSince was set and the account report was skipped. If
    // they did go through, markEnabledSince and queueOnce ignore the second try.
    if (const auto pending = load_) {
        auto waiting = pending->settle();
        co_await std::move(waiting);
    }
    if (!isEnabled() || !snapshot_) co_return;
    auto marking = markEnabledSince();
    co_await std::move(marking);
    notify();
    if (accountUserId) {
        auto reporting = reportAccountCreated(*accountUserId);
        co_await std::move(reporting);
    }
    treatsDetached(sync(true));
}

QCoro::Task<void> TreatsService::reportAccountCreated(QString userId) {
    // Puts the event on the right user. If that user is already set, this only waits for the load.
    auto switching = setUser(userId);
    co_await std::move(switching);
    auto reporting = reportOnce(TreatEventType::accountCreated);
    co_await std::move(reporting);
}

// ---------------------------------------------------------------- reports

QCoro::Task<std::optional<std::vector<TreatAward>>> TreatsService::reportOnce(TreatEventType type) {
    // As this is a coroutine, the exception reaches the caller when the task is awaited, not at
    // the call.
    if (!TreatEventTypes::isWelcome(type)) {
        throw TreatsArgumentError(QStringLiteral("type"), QStringLiteral("is not a welcome event"));
    }
    auto finding = activeUser();
    const auto user = co_await std::move(finding);
    if (!user) co_return std::nullopt;
    // The awards are worked out before queueOnce checks for a repeat; for a type already sent they
    // are dropped and the caller gets nullopt.
    auto queueing = queueOnce(type, TreatsRules::welcome(type, amounts()), Json::object());
    co_return co_await std::move(queueing);
}

QCoro::Task<std::optional<std::vector<TreatAward>>> TreatsService::queueOnce(TreatEventType type,
                                                                             std::vector<TreatAward> awards,
                                                                             Json data) {
    const QString wire = TreatEventTypes::wire(type);
    if (!snapshot_ || !userId_ || treatsListHas(snapshot_->sentOnceTypes, wire)) co_return std::nullopt;
    // Marked before the first co_await, so of two overlapping reports of one type only the first
    // gets through. The mark is saved with the snapshot and outlives the event itself.
    snapshot_->sentOnceTypes = treatsListWith(snapshot_->sentOnceTypes, wire);
    const Instant now = clockPod().now();
    TreatEvent event;
    event.userId = *userId_;
    // The type's name doubles as the event id, so a report of the same type from another device
    // carries the same id, unlike the random ids of progress events.
    event.eventId = wire;
    event.type = type;
    event.occurredAt = now;
    event.localDate = TreatsRules::localDate(now);
    event.dataJson = QString::fromStdString(data.dump());
    auto queueing = queue(std::move(event), awards);
    co_await std::move(queueing);
    co_return awards;
}

QCoro::Task<std::vector<TreatAward>> TreatsService::reportSessionFinished(std::int64_t answers, bool completed,
                                                                          QString eventId,
                                                                          std::optional<Instant> completedAt,
                                                                          std::int64_t objectiveCorrect) {
    auto finding = activeUser();
    const auto user = co_await std::move(finding);
    // A lesson whose event is still held is not counted twice. An empty list also stands for no
    // active user or no answers.
    if (!user || answers < 1 || held(eventId)) co_return std::vector<TreatAward>{};
    // A lesson reported late belongs to the day it was finished: the date, the day's cap and the
    // daily bonus below follow this moment.
    const Instant moment = completedAt.value_or(clockPod().now());
    const QString date = TreatsRules::localDate(moment);
    // With 620 answers and 510 correct both become 500; with 20 answers and -3 correct the values
    // are 20 and 0. The capped numbers are used for the estimate and sent to the server alike.
    const std::int64_t cappedAnswers = std::min<std::int64_t>(answers, 500);
    const std::int64_t correct = std::clamp<std::int64_t>(objectiveCorrect, 0, cappedAnswers);
    std::int64_t earnedToday = 0;
    bool bonusToday = false;
    // Adds up the day from pending and done events. studyAmount leaves out the daily bonus, so the
    // bonus does not use up the cap.
    for (const auto& e : events_) {
        if (e.localDate != date) continue;
        earnedToday += e.studyAmount;
        bonusToday = bonusToday || e.hasDailyBonus;
    }
    auto awards = TreatsRules::session(amounts(), cappedAnswers, completed, bonusToday, correct, earnedToday);
    TreatEvent event;
    event.userId = *user;
    event.eventId = eventId;
    event.type = TreatEventType::sessionFinished;
    event.occurredAt = moment;
    event.localDate = date;
    event.dataJson = QString::fromStdString(
        Json{{"answers", cappedAnswers}, {"objective_correct", correct}, {"completed", completed}}.dump());
    auto queueing = queue(std::move(event), awards);
    co_await std::move(queueing);
    co_return awards;
}

QCoro::Task<std::optional<std::vector<TreatAward>>> TreatsService::reportPastProgress(std::int64_t answeredLessons,
                                                                                      std::int64_t currentStreakDays,
                                                                                      std::int64_t masteredWords) {
    auto finding = activeUser();
    const auto user = co_await std::move(finding);
    if (!user) co_return std::nullopt;
    // Mind the order: the struct starts with the mastered words, while this method and
    // TreatsRules::pastProgress take the lessons first.
    const PastProgress past{masteredWords, currentStreakDays, answeredLessons};
    auto queueing = queueOnce(TreatEventType::pastProgress,
                              TreatsRules::pastProgress(amounts(), answeredLessons, currentStreakDays, masteredWords),
                              past.toData());
    co_return co_await std::move(queueing);
}

QCoro::Task<std::optional<TreatsProgress>> TreatsService::countCurrentProgress() {
    auto finding = activeUser();
    const auto user = co_await std::move(finding);
    if (!user) co_return std::nullopt;
    QPointer<TreatsService> guard(this);
    std::optional<TreatsProgress> progress;
    try {
        auto counting = deps_.countProgress(*user);
        progress = co_await std::move(counting);
    } catch (const std::exception& e) {
        if (guard) log_.error(QStringLiteral("Failed to count progress"), LogError(e));
        co_return std::nullopt;
    }
    // A count that ends after a user switch belongs to the former user and is dropped.
    if (!guard || userId_ != user) co_return std::nullopt;
    co_return progress;
}

QCoro::Task<void> TreatsService::reportCurrentProgress() {
    auto finding = activeUser();
    const auto user = co_await std::move(finding);
    // Without a finished past check reportProgress would refuse the result anyway, so the count is
    // not even started.
    if (!user || !pastCounted()) co_return;
    QPointer<TreatsService> guard(this);
    std::optional<TreatsProgress> progress;
    try {
        auto counting = deps_.countProgress(*user);
        progress = co_await std::move(counting);
    } catch (const std::exception& e) {
        if (guard) log_.error(QStringLiteral("Failed to count progress"), LogError(e));
        co_return;
    }
    if (!guard || userId_ != user) co_return;
    // Set only after a successful count, so a failed one is tried again at the next sync pass.
    // Once set, syncOnce no longer starts this report by itself for that user.
    progressReportedFor_ = user;
    auto reporting = reportProgress(*progress);
    co_await std::move(reporting);
}

QCoro::Task<bool> TreatsService::reportProgress(TreatsProgress progress) {
    auto finding = activeUser();
    const auto user = co_await std::move(finding);
    // The result tells whether an event was queued, not whether the server has accepted it.
    if (!user || !pastCounted()) co_return false;
    const std::vector<QString> known = snapshot_->reportedLevelKeys;
    std::vector<QString> fresh;
    for (const auto& key : TreatsRules::reachedLevelKeys(progress, amounts().ladders)) {
        if (!treatsListHas(known, key)) fresh.push_back(key);
    }
    // A streak can be worth an event without a new ladder step. If the last one reported was 7,
    // another 7 is no news, but 8 is, even with no step at 8. lastStreak_ is kept in memory only
    // and reset by setUser, so a streak of 7 or more is sent again after a restart.
    const bool streakNews = deps_.config().streakFreezeEnabled && progress.currentStreakDays >= 7 &&
                            lastStreak_ != progress.currentStreakDays;
    if (fresh.empty() && !streakNews) co_return false;
    lastStreak_ = progress.currentStreakDays;
    std::vector<QString> keys = known;
    keys.insert(keys.end(), fresh.begin(), fresh.end());
    // Recorded before queue waits, so an overlapping report does not send the same levels again. A
    // rejection in sendBatch clears the list.
    snapshot_->reportedLevelKeys = keys;
    const Instant now = clockPod().now();
    TreatEvent event;
    event.userId = *user;
    event.eventId = deps_.uuid();
    event.type = TreatEventType::progress;
    event.occurredAt = now;
    event.localDate = TreatsRules::localDate(now);
    event.dataJson = QString::fromStdString(progress.toData().dump());
    // No estimate here: level awards come from the backend only, so the amount stays 0 until its
    // answer arrives.
    auto queueing = queue(std::move(event), {});
    co_await std::move(queueing);
    co_return true;
}

void TreatsService::setAmounts(TreatEvent& event, const std::vector<TreatAward>& awards) {
    // Starts from zero because sendBatch calls this again to replace an estimate with the server's
    // awards. A session award of 12 and a daily_study award of 5 give amount 17, studyAmount 12
    // and the bonus flag.
    event.amount = 0;
    event.studyAmount = 0;
    event.hasDailyBonus = false;
    for (const auto& a : awards) {
        event.amount += a.amount;
        if (a.rule == TreatRule::session) event.studyAmount += a.amount;
        if (a.rule == TreatRule::dailyStudy) event.hasDailyBonus = true;
    }
}

QCoro::Task<void> TreatsService::queue(TreatEvent event, std::vector<TreatAward> awards) {
    // Needs snapshot_ to be set. From here to the notify below nothing waits, so listeners see the
    // event, the unseen amount and the trimmed list together.
    if (!snapshot_->enabledSince) snapshot_->enabledSince = clockPod().now();
    event.userId = snapshot_->userId;
    setAmounts(event, awards);
    events_.push_back(event);
    // Gift amounts are kept out of unseen_ because shownBalance already subtracts unopened gifts;
    // counting them here would subtract them twice. openGift moves them over.
    if (!TreatEventTypes::isGift(event.type)) {
        unseen_ += event.amount;
        unseenIds_.insert(event.eventId);
    }
    const std::vector<TreatEvent> trimmed = trim();
    notify();
    std::vector<std::int64_t> removeIds;
    for (const auto& e : trimmed) {
        // An event without a row id has not been written yet, so there is nothing to delete.
        if (e.id != isar::kAutoIncrement) removeIds.push_back(e.id);
    }
    std::vector<TreatEvent> save;
    // The new event may itself have been trimmed, for instance a late lesson older than a full
    // list of pending events. Saving it then would bring it back at the next start.
    if (held(event.eventId)) save.push_back(event);
    QPointer<TreatsService> guard(this);
    auto saving = persist(std::move(save), std::move(removeIds), true);
    co_await std::move(saving);
    // Must not be awaited: queue also runs inside a sync pass, through checkPastProgress, and
    // would then wait for the very run it is part of. In that case the call merely asks for one
    // more pass.
    if (guard) treatsDetached(sync(false));
}

std::vector<TreatEvent> TreatsService::trim() {
    if (events_.size() <= kMaxHeldEvents) return {};
    std::vector<std::size_t> order(events_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Picks what to drop: done events before pending ones, the oldest first within each group.
    // With 3 events too many and only 2 done, both of those go and then the oldest pending one.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool doneA = !events_[a].isPending();
        const bool doneB = !events_[b].isPending();
        if (doneA != doneB) return doneA;
        return events_[a].occurredAt < events_[b].occurredAt;
    });
    const std::size_t excess = events_.size() - kMaxHeldEvents;
    std::vector<bool> drop(events_.size(), false);
    for (std::size_t i = 0; i < excess; ++i) drop[order[i]] = true;
    std::vector<TreatEvent> kept;
    std::vector<TreatEvent> removed;
    // Walks the list in its own order, so the sort above decides only what is dropped and the
    // remaining events stay as they were.
    for (std::size_t i = 0; i < events_.size(); ++i) (drop[i] ? removed : kept).push_back(events_[i]);
    events_ = std::move(kept);
    return removed;
}

QCoro::Task<void> TreatsService::persist(std::vector<TreatEvent> save, std::vector<std::int64_t> remove,
                                         bool withSnapshot) {
    QPointer<TreatsService> guard(this);
    std::optional<TreatsSnapshot> snapshot;
    // Copied before the wait, so the write gets the state of this moment even if snapshot_ changes
    // meanwhile.
    if (withSnapshot) snapshot = snapshot_;
    const auto forUser = userId_;
    try {
        auto writing = deps_.repository->persist(std::move(save), std::move(remove), snapshot);
        const auto written = co_await std::move(writing);
        // Once-only events have the same event id for different users, so after a switch a row id
        // could end up on another user's event.
        if (!guard || userId_ != forUser) co_return;
        // Takes over the row ids the database assigned. Without them a later save would add a
        // second row for the same event, and a removal would skip it.
        for (const auto& e : written.events) {
            if (auto* mine = held(e.eventId); mine && mine->id == isar::kAutoIncrement) mine->id = e.id;
        }
        if (written.snapshot && snapshot_ && snapshot_->id == isar::kAutoIncrement) snapshot_->id = written.snapshot->id;
    } catch (const std::exception& e) {
        // A failed write is logged and not passed on; the state in memory stays valid and a later
        // save of the same items can still store it.
        if (guard) log_.error(QStringLiteral("Failed to save treats"), LogError(e));
    }
}

// ---------------------------------------------------------------- synchronisation

QCoro::Task<void> TreatsService::sync(bool refreshSummary) {
    // Only one run is active at a time. A call during a run asks for another pass and then waits
    // for the same run, so two runs cannot send the same events side by side.
    std::shared_ptr<SharedRun> run = syncRun_;
    if (run) {
        rerun_ = true;
        // Joined with "or", so a plain request does not cancel a refresh another caller has asked
        // for.
        refreshAsked_ = refreshAsked_ || refreshSummary;
    } else {
        run = std::make_shared<SharedRun>();
        syncRun_ = run;
        treatsDetached(runSync(refreshSummary, run));
    }
    auto waiting = run->settle();
    co_await std::move(waiting);
}

QCoro::Task<void> TreatsService::runSync(bool refresh, std::shared_ptr<SharedRun> run) {
    QPointer<TreatsService> guard(this);
    bool next = refresh;
    try {
        do {
            // Cleared before the pass and not after it, so a request that comes in during the pass
            // leads to another one.
            rerun_ = false;
            refreshAsked_ = false;
            auto pass = syncOnce(next);
            co_await std::move(pass);
            if (!guard) break;
            next = refreshAsked_;
        } while (rerun_);
    } catch (const std::exception& e) {
        if (guard) log_.error(QStringLiteral("Treats sync failed"), LogError(e));
    }
    // Released before the run is finished, so a waiter that calls sync again starts a new run
    // instead of joining one that has ended.
    if (guard && syncRun_ == run) syncRun_.reset();
    run->finish(nullptr);
}

QCoro::Task<void> TreatsService::syncOnce(bool refresh) {
    auto finding = activeUser();
    const auto user = co_await std::move(finding);
    if (!user) co_return;
    QPointer<TreatsService> guard(this);
    if (!snapshot_->enabledSince) {
        snapshot_->enabledSince = clockPod().now();
        auto saving = persist({}, {}, true);
        co_await std::move(saving);
    }
    // Goes first, so events past their time are not sent further down.
    auto dropping = dropExpired();
    co_await std::move(dropping);
    // Has to come before the progress report, which does nothing until the past is counted. Events
    // queued by either step are picked up by the loop below.
    auto checking = checkPastProgress(*user);
    co_await std::move(checking);
    if (!guard) co_return;
    if (progressReportedFor_ != user && pastCounted()) {
        auto reporting = reportCurrentProgress();
        co_await std::move(reporting);
    }
    // Sends until nothing is pending. sendBatch returns false when it settled no event; going on
    // then would send the same batch over and over.
    while (guard && userId_ == user) {
        std::vector<TreatEvent> batch;
        for (const auto& e : events_) {
            if (!e.isPending()) continue;
            // Copied, because events_ can be rearranged while the request is running.
            batch.push_back(e);
            if (batch.size() == kBatchSize) break;
        }
        if (batch.empty()) break;
        auto sending = sendBatch(*user, std::move(batch));
        if (!co_await std::move(sending)) break;
    }
    if (!guard || !snapshot_ || userId_ != user) co_return;
    const Instant now = clockPod().now();
    // A summary is due when none was fetched yet or the last one is older than kSummaryAgeSeconds.
    // Being due is not enough: it is fetched only if a caller asked for a refresh.
    const bool due = !snapshot_->refreshedAt ||
                     now.micros - snapshot_->refreshedAt->micros > kSummaryAgeSeconds * Instant::kMicrosPerSecond;
    if (refresh && due) {
        auto refreshing = refreshSummary(*user);
        co_await std::move(refreshing);
    }
}

QCoro::Task<void> TreatsService::dropExpired() {
    const Instant limit = clockPod().now().addSeconds(-kExpirySeconds);
    std::vector<std::int64_t> ids;
    std::vector<TreatEvent> kept;
    std::size_t dropped = 0;
    for (auto& e : events_) {
        // Only pending events expire. Done ones stay until trim needs their place, as the day's
        // cap is added up from them.
        if (e.isPending() && e.occurredAt < limit) {
            ++dropped;
            if (e.id != isar::kAutoIncrement) ids.push_back(e.id);
        } else {
            kept.push_back(std::move(e));
        }
    }
    events_ = std::move(kept);
    if (dropped == 0) co_return;
    log_.warning(QStringLiteral("Dropping ") + QString::number(dropped) + QStringLiteral(" expired treat events"));
    notify();
    auto saving = persist({}, std::move(ids), false);
    co_await std::move(saving);
}

QCoro::Task<void> TreatsService::checkPastProgress(QString userId) {
    // Runs until it has succeeded once for this user: a queued event is remembered in the
    // snapshot, a completed check in pastCheckedFor_.
    if (!snapshot_ || !snapshot_->enabledSince ||
        treatsListHas(snapshot_->sentOnceTypes, TreatEventTypes::wire(TreatEventType::pastProgress)) ||
        pastCheckedFor_ == userId) {
        co_return;
    }
    QPointer<TreatsService> guard(this);
    std::optional<PastProgress> past;
    try {
        auto counting = deps_.countPastProgress(userId, *snapshot_->enabledSince);
        past = co_await std::move(counting);
    } catch (const std::exception& e) {
        if (guard) log_.error(QStringLiteral("Failed to count past progress"), LogError(e));
        // pastCheckedFor_ stays unset, so the next pass tries again; until then pastCounted()
        // holds back gifts and progress.
        co_return;
    }
    if (!guard || userId_ != userId) co_return;
    pastCheckedFor_ = userId;
    if (!past) {
        // With no past to report nothing is queued, yet pastCounted() has just become true and a
        // waiting gift may now be ready.
        notify();
        co_return;
    }
    auto reporting = reportPastProgress(past->completedSessions, past->currentStreakDays, past->masteredWords);
    co_await std::move(reporting);
}

QCoro::Task<bool> TreatsService::sendBatch(QString userId, std::vector<TreatEvent> batch) {
    QPointer<TreatsService> guard(this);
    std::vector<TreatEventRequest> requests;
    std::vector<QString> batchIds;
    for (const auto& e : batch) {
        // The amounts are not sent: the server gets the facts of the event and answers with its
        // own awards.
        requests.push_back({e.eventId, TreatEventTypes::wire(e.type), e.occurredAt, e.localDate, e.data()});
        batchIds.push_back(e.eventId);
    }
    TreatEventsResponse response;
    std::optional<int> refusedStatus;
    try {
        auto posting = deps_.api->postEvents(std::move(requests));
        response = co_await std::move(posting);
    } catch (const HttpException& e) {
        const auto status = e.statusCode();
        // These three statuses refuse the request itself, so they count against its events. With
        // any other status, or none, such as a lost connection, the events stay untouched for a
        // later sync.
        if (!status || (*status != 400 && *status != 413 && *status != 422)) co_return false;
        refusedStatus = status;
    } catch (const FormatException&) {
        co_return false;
    }
    if (!guard) co_return false;
    if (refusedStatus) {
        auto counting = countRefused(batchIds);
        co_await std::move(counting);
        co_return false;
    }
    // An answer that arrives after a user switch must not touch the new user's balance.
    if (userId_ != userId || !snapshot_) co_return false;

    std::set<QString> open(batchIds.begin(), batchIds.end());
    std::vector<QString> doneIds;
    std::vector<QString> rejectedIds;
    std::vector<TreatAward> earned;
    for (const auto& result : response.results) {
        // Handles each sent event at most once: a repeated result, or one for an id outside this
        // batch, erases nothing and is skipped.
        if (!open.erase(result.eventId)) continue;
        TreatEvent* event = held(result.eventId);
        // The event may have been trimmed during the request. One without a readable status stays
        // pending and is sent again later.
        if (!event || !result.status) continue;
        const auto status = *result.status;
        if (status == TreatEventResultStatus::applied || status == TreatEventResultStatus::duplicate) {
            event->status = TreatEventStatus::done;
            const std::int64_t before = event->amount;
            setAmounts(*event, result.awards);
            // Corrects the unseen amount if the server gave less than estimated: with 30 unseen,
            // an event that drops from 17 to 12 leaves 25. If it gave more, unseen_ stays as it is
            // and the surplus shows in the balance at once.
            if (unseenIds_.erase(event->eventId) && event->amount < before) {
                unseen_ = std::max<std::int64_t>(0, unseen_ - (before - event->amount));
            }
            // Level awards wait in levelUps_, and shownBalance leaves them out until
            // presentLevelUps takes them.
            if (event->type == TreatEventType::progress) {
                for (const auto& a : result.awards) {
                    if (TreatRule::isLevel(a.rule) && a.amount >= 1) levelUps_.push_back(a);
                }
            }
            // A duplicate was granted before, so it is not logged as earned again, and a gift
            // among them is marked as shown instead of being offered a second time.
            if (status == TreatEventResultStatus::applied) {
                earned.insert(earned.end(), result.awards.begin(), result.awards.end());
            } else if (TreatEventTypes::isGift(event->type)) {
                snapshot_->shownGiftTypes = treatsListWith(snapshot_->shownGiftTypes, TreatEventTypes::wire(event->type));
            }
            doneIds.push_back(event->eventId);
        } else if (status == TreatEventResultStatus::rejected) {
            // The estimate will not be paid, so it also leaves the unseen amount; otherwise
            // shownBalance would stay too low.
            if (unseenIds_.erase(event->eventId) && event->amount > 0) {
                unseen_ = std::max<std::int64_t>(0, unseen_ - event->amount);
            }
            // The levels sent with this event were not accepted. Clearing the list lets the next
            // progress report name the reached levels again.
            if (event->type == TreatEventType::progress) snapshot_->reportedLevelKeys = {};
            log_.warning(QStringLiteral("Treat event ") + TreatEventTypes::wire(event->type) +
                         QStringLiteral(" rejected: ") + result.reason.value_or(QString()));
            rejectedIds.push_back(event->eventId);
        }
    }
    // Set before the notify below, together with the done marks: the settled events have left
    // pendingAmount, so the new balance does not count them twice.
    snapshot_->balance = response.balance;
    snapshot_->isServerEnabled = response.enabled;
    std::vector<std::int64_t> removeIds;
    std::vector<TreatEvent> kept;
    for (auto& e : events_) {
        if (treatsListHas(rejectedIds, e.eventId)) {
            if (e.id != isar::kAutoIncrement) removeIds.push_back(e.id);
        } else {
            kept.push_back(std::move(e));
        }
    }
    events_ = std::move(kept);
    notify();
    std::vector<TreatEvent> save;
    for (const auto& id : doneIds) {
        // Looked up again because events_ was rebuilt above and earlier pointers no longer hold.
        if (const TreatEvent* e = held(id)) save.push_back(*e);
    }
    auto saving = persist(std::move(save), std::move(removeIds), true);
    co_await std::move(saving);
    for (const auto& a : earned) {
        if (a.amount < 1) continue;
        // Analytics runs on its own and swallows its failures, so it neither delays nor ends the
        // sync.
        treatsDetached([](std::int64_t amount, std::int64_t balance, QString rule) -> QCoro::Task<void> {
            try {
                auto logging = analyticsServicePod().logTreatsEarned(amount, balance, rule);
                co_await std::move(logging);
            } catch (const std::exception&) {
            }
        }(a.amount, response.balance, a.rule));
    }
    // A batch without a single settled event gives false, which ends the loop in syncOnce.
    co_return !doneIds.empty() || !rejectedIds.empty();
}

QCoro::Task<void> TreatsService::countRefused(std::vector<QString> eventIds) {
    std::vector<TreatEvent> save;
    std::vector<std::int64_t> removeIds;
    std::size_t givenUp = 0;
    std::vector<TreatEvent> kept;
    for (auto& e : events_) {
        if (!treatsListHas(eventIds, e.eventId)) {
            kept.push_back(std::move(e));
            continue;
        }
        // The refusal covers the request as a whole, so each event in it gets one more attempt
        // counted. The count is saved with the event and so goes on after a restart.
        ++e.attempts;
        if (e.attempts >= kMaxRefusals) {
            ++givenUp;
            if (e.id != isar::kAutoIncrement) removeIds.push_back(e.id);
        } else {
            save.push_back(e);
            kept.push_back(std::move(e));
        }
    }
    events_ = std::move(kept);
    // Listeners are told only if events were dropped, since a higher attempt count alone changes
    // no amount.
    if (givenUp > 0) {
        log_.error(QStringLiteral("Dropping ") + QString::number(givenUp) +
                   QStringLiteral(" treat events the server refused"));
        notify();
    }
    auto saving = persist(std::move(save), std::move(removeIds), false);
    co_await std::move(saving);
}

QCoro::Task<void> TreatsService::refreshSummary(QString userId) {
    QPointer<TreatsService> guard(this);
    TreatsSummary summary;
    try {
        auto fetching = deps_.api->getSummary();
        summary = co_await std::move(fetching);
    } catch (const HttpException&) {
        // refreshedAt is left alone, so the next sync that asks for a refresh tries again.
        co_return;
    } catch (const FormatException&) {
        co_return;
    }
    if (!guard || userId_ != userId || !snapshot_) co_return;
    snapshot_->balance = summary.balance;
    snapshot_->isServerEnabled = summary.enabled;
    // Kept twice: as text for the next start, when load parses it, and parsed for use right now.
    snapshot_->amountsJson = QString::fromStdString(summary.amounts.toJson().dump());
    snapshotAmounts_ = summary.amounts;
    snapshot_->refreshedAt = clockPod().now();
    // Levels the server already knows, perhaps from another device, are added to those reported
    // here, so they are not sent again. Ladder "streak" with threshold 7 becomes "streak_level:7",
    // the form reachedLevelKeys returns. Keys are only added, as a level just queued may be
    // missing from the summary.
    std::vector<QString> keys = snapshot_->reportedLevelKeys;
    for (const auto& level : summary.levels) {
        const QString key = TreatsRules::levelKey(level.ladder + QStringLiteral("_level"), level.threshold);
        if (!treatsListHas(keys, key)) keys.push_back(key);
    }
    snapshot_->reportedLevelKeys = keys;
    notify();
    auto saving = persist({}, {}, true);
    co_await std::move(saving);
}

// ---------------------------------------------------------------- balance, gifts, level-ups

std::int64_t TreatsService::pendingAmount() const {
    // Estimates of events the server has not settled yet; done events are already part of the
    // stored balance.
    std::int64_t sum = 0;
    for (const auto& e : events_) {
        if (e.isPending()) sum += e.amount;
    }
    return sum;
}

std::int64_t TreatsService::balance() const { return (snapshot_ ? snapshot_->balance : 0) + pendingAmount(); }

std::vector<const TreatEvent*> TreatsService::unopenedGiftEvents() const {
    // The pointers go into events_, so callers must use them before that list changes.
    std::vector<const TreatEvent*> out;
    if (!snapshot_) return out;
    for (const auto& e : events_) {
        if (TreatEventTypes::isGift(e.type) &&
            !treatsListHas(snapshot_->shownGiftTypes, TreatEventTypes::wire(e.type))) {
            out.push_back(&e);
        }
    }
    return out;
}

std::int64_t TreatsService::shownBalance() const {
    // Takes off what the user has not been shown yet. A balance of 100 with 20 unseen, an unopened
    // gift of 30 and a level-up of 10 shows 40.
    std::int64_t shown = balance() - unseen_;
    for (const auto* e : unopenedGiftEvents()) shown -= e->amount;
    for (const auto& a : levelUps_) shown -= a.amount;
    return std::max<std::int64_t>(0, shown);
}

void TreatsService::revealUnseen(std::int64_t amount) {
    if (amount <= 0 || unseen_ == 0) return;
    unseen_ = std::max<std::int64_t>(0, unseen_ - amount);
    // With nothing left to reveal the ids go too; otherwise a late correction of an old event
    // would lower the unseen amount of newer ones.
    if (unseen_ == 0) unseenIds_.clear();
    notify();
}

std::optional<TreatsGift> TreatsService::readyGift() const {
    // Waits for the past to be counted, so a welcome is not handed over just before a
    // past-progress event joins it.
    if (!isEnabled() || !pastCounted()) return std::nullopt;
    const auto unopened = unopenedGiftEvents();
    if (unopened.empty()) return std::nullopt;
    std::vector<TreatEvent> events;
    for (const auto* e : unopened) {
        // Past progress holds back the whole gift until the server has settled its amount; other
        // gift types may go out with their estimate.
        if (e->type == TreatEventType::pastProgress && e->isPending()) return std::nullopt;
        events.push_back(*e);
    }
    auto gift = TreatsGift::fromEvents(std::move(events));
    // A gift worth nothing is not offered.
    if (gift.total() <= 0) return std::nullopt;
    return gift;
}

void TreatsService::openGift(const TreatsGift& gift) {
    if (!snapshot_) return;
    std::vector<const TreatEvent*> taken;
    // Matches by type, since the gift carries no event ids.
    for (const auto* e : unopenedGiftEvents()) {
        if (std::find(gift.eventTypes.begin(), gift.eventTypes.end(), e->type) != gift.eventTypes.end()) {
            taken.push_back(e);
        }
    }
    // Opening the same gift again finds nothing unopened, so its amount is not added twice.
    if (taken.empty()) return;
    std::vector<QString> shown = snapshot_->shownGiftTypes;
    for (const auto* e : taken) {
        shown = treatsListWith(shown, TreatEventTypes::wire(e->type));
        // Moves the amount from the unopened gifts to the unseen ones, so shownBalance does not
        // jump; it grows later, when revealUnseen is called.
        unseen_ += e->amount;
        unseenIds_.insert(e->eventId);
    }
    snapshot_->shownGiftTypes = shown;
    notify();
    treatsDetached([](std::int64_t total, QString kind) -> QCoro::Task<void> {
        try {
            auto logging = analyticsServicePod().logTreatsGrantShown(total, kind);
            co_await std::move(logging);
        } catch (const std::exception&) {
        }
    }(gift.total(), treatsGiftKindText(gift.kind())));
    treatsDetached(persist({}, {}, true));
}

std::vector<TreatAward> TreatsService::readyLevelUps() const {
    if (!isEnabled()) return {};
    return levelUps_;
}

void TreatsService::presentLevelUps(const std::vector<TreatAward>& awards) {
    std::int64_t sum = 0;
    std::vector<TreatAward> kept;
    for (const auto& held : levelUps_) {
        // Matched by value. Awards that are not waiting are ignored, so presenting the same list
        // twice has no further effect.
        const bool given = std::any_of(awards.begin(), awards.end(), [&](const TreatAward& a) {
            return a.rule == held.rule && a.threshold == held.threshold && a.amount == held.amount;
        });
        if (given) sum += held.amount;
        else kept.push_back(held);
    }
    if (kept.size() == levelUps_.size()) return;
    // Like an opened gift, the amount stays out of shownBalance until revealUnseen releases it.
    unseen_ += sum;
    levelUps_ = std::move(kept);
    notify();
}

std::set<QString> TreatsService::knownLevelKeys() const {
    if (!snapshot_) return {};
    return {snapshot_->reportedLevelKeys.begin(), snapshot_->reportedLevelKeys.end()};
}

std::int64_t TreatsService::studyTreatsLeftToday() const {
    if (!isEnabled() || !snapshot_) return 0;
    const QString today = TreatsRules::localDate(clockPod().now());
    std::int64_t earned = 0;
    for (const auto& e : events_) {
        // Uses the device's date, as reportSessionFinished does. With a cap of 100 and 85 earned
        // today 15 are left; if the cap has since dropped below the sum, the answer is 0.
        if (e.localDate == today) earned += e.studyAmount;
    }
    return std::max<std::int64_t>(0, amounts().studyDailyCap - earned);
}

QCoro::Task<void> TreatsService::applyServerBalance(std::int64_t balance) {
    // Replaces only the server's part; balance() still adds the pending events. An unchanged value
    // causes neither a signal nor a write.
    if (!snapshot_ || snapshot_->balance == balance) co_return;
    snapshot_->balance = balance;
    notify();
    auto saving = persist({}, {}, true);
    co_await std::move(saving);
}

}  // namespace tavirol
