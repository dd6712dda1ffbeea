// The sync engine's triggers, timers, run loop and pass; the steps live in
// words_sync_terms.cpp, words_sync_lists.cpp and words_sync_download.cpp.
#include "shared/services/words_sync/words_sync_service.h"

#include "base/time/clock.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/services/words_sync/settings_sync.h"

#include <QCoro/QCoroSignal>

namespace tavirol {

// One run loop's completion: every caller served by the loop waits for it.
class WordsSyncService::Run {
public:
    bool done = false;
    // Each pass of the loop overwrites this, so callers who joined at different moments all read
    // the result of the last pass.
    bool settled = false;
    SharedRun finished;
};

// `lessons_` is built from the member `api_`, as the parameter has been moved from by then; `api_`
// must therefore stay declared before it in the class.
WordsSyncService::WordsSyncService(WordsSyncCollaborators collaborators, std::shared_ptr<UserTermsApi> api)
    : c_(std::move(collaborators)),
      api_(std::move(api)),
      lessons_(api_),
      debounceTimer_(debounceTimersPod().create()),
      periodicTimer_(debounceTimersPod().create()) {}

WordsSyncService::~WordsSyncService() { dispose(); }

// A missing isEnabled function counts as enabled.
bool WordsSyncService::canSync() const { return userId_.has_value() && (!c_.isEnabled || c_.isEnabled()); }

// The local pointer keeps the run readable after the loop has let go of it. A failed pass does not
// throw here: runLoop logs the exception and the answer is false.
QCoro::Task<bool> WordsSyncService::sync() {
    auto run = schedule(true);
    QCoro::Task<void> waiting = run->finished.settle();
    co_await std::move(waiting);
    co_return std::as_const(run->settled);
}

QCoro::Task<bool> WordsSyncService::push() {
    auto run = schedule(false);
    QCoro::Task<void> waiting = run->finished.settle();
    co_await std::move(waiting);
    co_return std::as_const(run->settled);
}

// The push comes kDebounceMs later, not inside the save that sent the signal. Going to the
// background replaces the wait with an immediate push; a change of user cancels it.
void WordsSyncService::onLocalChange() {
    if (!canSync()) return;
    debounceTimer_->start(kDebounceMs, [this] { [[maybe_unused]] auto pass = push(); });
}

// Works while sync is switched off too, so the change gets its time when it is made. Nothing is
// sent from here: the settings go up with the next pass that gets that far.
void WordsSyncService::onSettingChange() {
    if (!userId_ || !c_.settingsSync) return;
    c_.settingsSync->localChangeSeen();
    [[maybe_unused]] auto noticing = noticeSettings(*userId_);
}

// The id is taken by value because setUser may replace `userId_` while this waits. Nobody awaits
// the task, so a failure is logged here.
QCoro::Task<void> WordsSyncService::noticeSettings(QString userId) {
    auto self = shared_from_this();
    try {
        QCoro::Task<void> noticing = c_.settingsSync->noticeLocalChanges(userId);
        co_await std::move(noticing);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Setting change notice failed"), LogError(e));
    }
}

void WordsSyncService::onForeground() {
    periodic_ = true;
    armPeriodic();
    [[maybe_unused]] auto pass = sync();
}

// Each tick arms the next one before it syncs, so the rhythm does not depend on how long a pass
// takes. A tick during a running loop only asks that loop for another round. The `periodic_` test
// stops a tick that still arrives after onBackground.
void WordsSyncService::armPeriodic() {
    periodicTimer_->start(kPeriodMs, [this] {
        if (!periodic_) return;
        armPeriodic();
        [[maybe_unused]] auto pass = sync();
    });
}

void WordsSyncService::onBackground() {
    periodic_ = false;
    periodicTimer_->cancel();
    debounceTimer_->cancel();
    [[maybe_unused]] auto pass = push();
}

// Raising the generation makes the current() of every pass already begun answer false, so its
// remaining guarded steps are skipped. `deckChanged_` is cleared because it spoke of the previous
// user's deck. If a loop is still running, the sync at the end becomes its next round, which reads
// the new user id.
void WordsSyncService::setUser(std::optional<QString> userId) {
    if (userId == userId_) return;
    userId_ = std::move(userId);
    ++generation_;
    debounceTimer_->cancel();
    deckChanged_ = false;
    if (!userId_) return;
    if (!c_.isEnabled || c_.isEnabled()) {
        [[maybe_unused]] auto marking = markTester();
    }
    [[maybe_unused]] auto pass = sync();
}

// Stops the timers, whose callbacks hold a plain `this`, and outdates a pass still in progress.
// Calling it again does no harm, as the destructor does after an explicit call.
void WordsSyncService::dispose() {
    periodic_ = false;
    periodicTimer_->cancel();
    debounceTimer_->cancel();
    ++generation_;
}

// At most one loop runs at a time. A caller who comes during it gets the same run and waits until
// the extra round is over too. If sync() arrives during a push, both flags are set and the next
// round pushes and downloads; a push() after that does not take the download back.
std::shared_ptr<WordsSyncService::Run> WordsSyncService::schedule(bool pull) {
    if (running_) {
        rerunRequested_ = true;
        if (pull) rerunWithPull_ = true;
        return running_;
    }
    auto run = std::make_shared<Run>();
    // This must be set before the loop starts: the coroutine runs at once and may even finish
    // inside the call, clearing `running_`. Set afterwards, a finished run would stay in place and
    // later callers would wait on it for nothing. For the same reason the local `run` is returned.
    running_ = run;
    [[maybe_unused]] QCoro::Task<void> loop = runLoop(pull, run);
    return run;
}

QCoro::Task<void> WordsSyncService::runLoop(bool pull, std::shared_ptr<Run> run) {
    // The loop keeps the service alive until it ends.
    auto self = shared_from_this();
    bool doPush = true;
    for (;;) {
        // The flags are cleared before the pass, not after it, so a request made while the pass
        // waits is still there when the loop checks.
        rerunRequested_ = false;
        rerunWithPull_ = false;
        try {
            QCoro::Task<bool> pass = runOnce(pull, doPush);
            run->settled = co_await std::move(pass);
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Word sync failed"), LogError(e));
            run->settled = false;
        } catch (...) {
            log_.error(QStringLiteral("Word sync failed"), LogError("unknown error"));
            run->settled = false;
        }
        // A pass asked for meanwhile runs now, also after a failed pass: its caller waits.
        doPush = rerunRequested_;
        pull = rerunWithPull_;
        if (!doPush && !pull) break;
    }
    // Nothing suspends between the last flag check and this line, so no request falls in between.
    // It also comes before finish(): a waiter that resumes and asks for a sync must start a new
    // loop, not flag one that has ended.
    running_.reset();
    run->done = true;
    run->finished.finish(nullptr);
}

// Notes the generation at the start: if it was 3 and setUser makes it 4, current() answers false
// from then on. The weak pointer keeps the context from prolonging the service's life, and copies
// of the context share one request budget.
SyncPassContext WordsSyncService::newPass(const QString& userId) {
    const std::uint64_t noted = generation_;
    std::weak_ptr<WordsSyncService> weak = weak_from_this();
    return SyncPassContext{userId,
                           [weak, noted] {
                               auto self = weak.lock();
                               return self && self->generation_ == noted;
                           },
                           std::make_shared<SyncRequestBudget>(kRequestsPerPass)};
}

// Sends terms, then lists, lessons and settings, and downloads last, so local changes go out
// before the backend's state is applied. True means that everything was settled for the user the
// pass began with.
QCoro::Task<bool> WordsSyncService::runOnce(bool pull, bool doPush) {
    ++passCount_;
    if (!userId_) co_return false;
    if (c_.isEnabled && !c_.isEnabled()) co_return false;
    const SyncPassContext pass = newPass(*userId_);
    // Asked anew before each step that needs it, because a lesson can start while an earlier step
    // waits for the network.
    const auto busy = [this] { return c_.isBusy && c_.isBusy(); };
    bool settled = true;
    // An exception is held back so that the deck reload and passFinished still happen; it is
    // thrown on to runLoop at the end.
    std::exception_ptr failure;
    try {
        bool termsUp = true;
        if (doPush && c_.settingsSync) {
            // Setting changes are noticed (and stamped) also when nothing reaches the backend.
            QCoro::Task<void> noticing = c_.settingsSync->noticeLocalChanges(pass.userId);
            co_await std::move(noticing);
        }
        if (doPush) {
            QCoro::Task<bool> terms = pushAll(pass);
            termsUp = co_await std::move(terms);
            settled = termsUp;
        }
        // Lists name their members by the terms' sync ids, so when not all terms went up, the
        // lists and everything after them wait for a later pass.
        if (termsUp) {
            if (doPush) {
                QCoro::Task<bool> lists = pushLists(pass);
                // Combined with the earlier result, so one unsettled step keeps the whole pass
                // unsettled even if later steps succeed.
                settled = co_await std::move(lists) && settled;
                if (!busy()) {
                    // Lessons and settings draw on the same budget, so requests spent on lessons
                    // leave fewer for settings.
                    auto take = [budget = pass.budget] { return budget->take(); };
                    QCoro::Task<bool> lessons = lessons_.push(pass.userId, take, pass.current);
                    settled = co_await std::move(lessons) && settled;
                    if (c_.settingsSync) {
                        QCoro::Task<bool> settings = c_.settingsSync->push(pass.userId, take, pass.current);
                        // The answer is dropped: unsent settings do not make the pass unsettled.
                        co_await std::move(settings);
                    }
                } else {
                    // The lessons were held back, so the caller must not be told that all is sent.
                    settled = false;
                }
            }
            if (pull && !busy() && pass.current()) {
                QCoro::Task<bool> download = pullAll(pass);
                const bool downloaded = co_await std::move(download);
                if (downloaded && pass.current() && !busy()) {
                    QCoro::Task<void> details = fillDetails(pass);
                    co_await std::move(details);
                }
            }
            if (pass.current()) {
                // Runs without a download as well, since an awaited term may have arrived in an
                // earlier pass.
                QCoro::Task<void> resolving = repo_.resolveAwaitingMembers(pass.userId);
                co_await std::move(resolving);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after a failure too, because steps before it may already have changed stored terms.
    // While a lesson is active the flag stays set and a later pass reloads. It is cleared before
    // the wait, so a change made during the reload is not lost.
    if (deckChanged_ && pass.current() && !busy()) {
        deckChanged_ = false;
        if (c_.reloadDeck) {
            QCoro::Task<void> reloading = c_.reloadDeck();
            co_await std::move(reloading);
        }
    }
    // Sent after failed passes too, but not when the pass ended early for want of a user or
    // because sync is off.
    emit passFinished(doPush, pull);
    if (failure) std::rethrow_exception(failure);
    co_return settled && !*pass.unsettled && pass.current();
}

QCoro::Task<void> WordsSyncService::syncCoursesNow(bool onlyIfStale) {
    const Instant now = clockPod().now();
    if (onlyIfStale && lastCourseSyncAt_ && lastCourseSyncAt_->addSeconds(kCourseSyncStaleSeconds) > now) co_return;
    // Stamped before the sync and kept when it fails, so calls with `onlyIfStale` neither start a
    // second sync meanwhile nor retry until kCourseSyncStaleSeconds have passed. A call without it
    // runs regardless.
    lastCourseSyncAt_ = now;
    if (!c_.syncCourses) co_return;
    try {
        QCoro::Task<void> syncing = c_.syncCourses();
        co_await std::move(syncing);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Course sync for words failed"), LogError(e));
    }
}

QCoro::Task<void> WordsSyncService::markTester() {
    auto self = shared_from_this();
    if (!c_.markTesterDevice) co_return;
    try {
        QCoro::Task<void> marking = c_.markTesterDevice();
        co_await std::move(marking);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Tester mark failed"), LogError(e));
    }
}

}  // namespace tavirol
