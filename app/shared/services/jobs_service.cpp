/*
 * Runs named jobs from periodic timers and keeps a running flag for each name. A timer callback
 * knows just the job's name; on each tick it looks up the registered job, checks the flag and
 * starts the action in a guarded coroutine that logs failures and clears the flag. The flags and
 * the logger live in a shared block that each run holds, so a run can end after the service is
 * destroyed. Pausing removes the timers but keeps the jobs, from which resuming builds new timers.
 */
#include "shared/services/jobs_service.h"

#include <QTimer>

namespace tavirol {

const Pod<JobsService> jobsServiceProvider([] { return std::make_shared<JobsService>(); });

// The sign is split off first so that the divisions work on a positive number: -90,500,000
// microseconds gives "-0:01:30.500000". Hours are not wrapped into days.
QString durationText(std::chrono::microseconds d) {
    const bool negative = d.count() < 0;
    const qint64 us = negative ? -d.count() : d.count();
    const qint64 hours = us / 3'600'000'000LL;
    const qint64 minutes = us / 60'000'000LL % 60;
    const qint64 seconds = us / 1'000'000LL % 60;
    const qint64 micros = us % 1'000'000LL;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

namespace {

class QtJobTimer final : public JobTimer {
public:
    QtJobTimer(std::chrono::microseconds interval, std::function<void()> onTick) {
        timer_.setTimerType(Qt::CoarseTimer);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(interval).count();
        // Whole milliseconds, at least 1 and at most what an int holds. An interval of 500
        // microseconds truncates to 0, which QTimer would fire on every pass of the event loop, so
        // it becomes 1.
        timer_.setInterval(static_cast<int>(std::clamp<qint64>(ms, 1, std::numeric_limits<int>::max())));
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
        timer_.start();
    }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<JobTimer> QtJobTimers::startPeriodic(std::chrono::microseconds interval, std::function<void()> onTick) {
    return std::make_unique<QtJobTimer>(interval, std::move(onTick));
}

struct JobsService::Shared {
    std::map<QString, bool> running;
    DevLogger log{QStringLiteral("jobs_service")};
};

JobsService::JobsService(std::shared_ptr<JobTimers> timers)
    : timerSource_(timers ? std::move(timers) : std::make_shared<QtJobTimers>()), shared_(std::make_shared<Shared>()) {}

// The timer callbacks hold a plain this pointer, so the timers go first. Runs in flight carry on
// with their own hold on the shared block.
JobsService::~JobsService() { timers_.clear(); }

// Uses find, as operator[] would add an entry for an unknown name; such a name counts as not
// running.
bool JobsService::isRunning(const QString& name) const {
    const auto it = shared_->running.find(name);
    return it != shared_->running.end() && it->second;
}

QStringList JobsService::jobNames() const {
    QStringList names;
    for (const auto& j : jobs_) names << j.name;
    return names;
}

// A replaced job loses its timer and moves to the end of jobNames().
void JobsService::registerJob(Job job) {
    const auto same = [&](const Job& j) { return j.name == job.name; };
    if (std::any_of(jobs_.begin(), jobs_.end(), same)) {
        shared_->log.warning(QStringLiteral("Job ") + job.name + QStringLiteral(" already registered, replacing"));
        timers_.erase(job.name);
        std::erase_if(jobs_, same);
    }
    jobs_.push_back(job);
    shared_->running[job.name] = false;
    // While paused the job is just recorded; resumeAll() starts its timer later.
    if (!paused_) {
        startTimer(job);
        shared_->log.info(QStringLiteral("Running job immediately: ") + job.name);
        immediateRun(job);
    }
    shared_->log.info(QStringLiteral("Registered job: ") + job.name + QStringLiteral(" (interval: ") +
                      durationText(job.interval) + QStringLiteral(", runImmediately: ") +
                      (job.runImmediately ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
}

void JobsService::startTimer(const Job& job) {
    const QString name = job.name;
    // The callback captures the name and not the job, so a tick looks up what is registered at
    // that moment. Assigning to the map entry destroys a timer already held under the name.
    timers_[name] = timerSource_->startPeriodic(job.interval, [this, name] { scheduledRun(name); });
}

namespace {

// The action is held by value, so its closure outlives the job being replaced or removed during
// the run. The keep pointer is not read; it holds the shared block that running and log point
// into.
QCoro::Task<void> runGuarded(std::function<QCoro::Task<void>()> action, QString name, std::shared_ptr<void> keep,
                             std::map<QString, bool>* running, const DevLogger* log, QString failureSuffix) {
    try {
        auto task = action();
        co_await task;
    } catch (const std::exception& e) {
        // Both handlers swallow the failure, so the flag below them is cleared after a failed run
        // too and the next tick can start the job again.
        log->error(QStringLiteral("Job ") + name + failureSuffix, e);
    } catch (...) {
        log->error(QStringLiteral("Job ") + name + failureSuffix, QStringLiteral("unknown error"));
    }
    (*running)[name] = false;
}

}  // namespace

void JobsService::scheduledRun(const QString& name) {
    const auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.name == name; });
    if (it == jobs_.end()) return;
    // A skipped tick is not made up. With a 10-minute interval, a run that starts at minute 10 and
    // ends at 22 skips the tick at 20, and the next run starts at 30.
    if (isRunning(name)) {
        shared_->log.debug(QStringLiteral("Job ") + name + QStringLiteral(" still running, skipping this cycle"));
        return;
    }
    // Set before the call, because the coroutine starts at once and may finish inside it. Setting
    // it afterwards would leave the flag true for good.
    shared_->running[name] = true;
    auto run = runGuarded(it->action, name, shared_, &shared_->running, &shared_->log, QStringLiteral(" failed"));
}

void JobsService::immediateRun(const Job& job) {
    shared_->running[job.name] = true;
    auto run = runGuarded(job.action, job.name, shared_, &shared_->running, &shared_->log,
                          QStringLiteral(" failed on immediate execution"));
}

// Stops further ticks; runs already in progress go on to their end.
void JobsService::pauseAll() {
    if (paused_) return;
    shared_->log.info(QStringLiteral("Pausing all jobs"));
    paused_ = true;
    timers_.clear();
    shared_->log.info(QStringLiteral("All jobs paused (") + QString::number(jobs_.size()) + QStringLiteral(" jobs)"));
}

void JobsService::resumeAll() {
    if (!paused_) return;
    shared_->log.info(QStringLiteral("Resuming all jobs"));
    paused_ = false;
    // Each timer counts a full interval from now, whatever part of it had passed before the pause.
    for (const auto& job : jobs_) startTimer(job);
    shared_->log.info(QStringLiteral("All jobs resumed (") + QString::number(jobs_.size()) + QStringLiteral(" jobs)"));
}

// Runs in flight are not cancelled; when one ends it writes its false flag into the cleared map.
// The pause is lifted as well, so a job registered later gets its timer directly.
void JobsService::dispose() {
    shared_->log.info(QStringLiteral("Disposing JobsService"));
    timers_.clear();
    jobs_.clear();
    shared_->running.clear();
    paused_ = false;
}

}  // namespace tavirol
