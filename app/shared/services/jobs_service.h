#pragma once
// JobsService: named periodic background jobs on the event loop's timers. A job never runs
// twice at once (a tick that comes while its previous run is in progress is skipped), a
// failing run is only logged, and registering a name already in use replaces the old job.
// pauseAll/resumeAll follow the application going to the background and coming back: a
// resume starts each timer again with no run at that moment. Logs go to "jobs_service".
//
// Timers come from a JobTimers source, so tests tick jobs by hand.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tavirol {

struct Job {
    QString name;
    std::chrono::microseconds interval{0};
    bool runImmediately = false;
    std::function<QCoro::Task<void>()> action;
};

// "0:10:00.000000": hours, minutes, seconds with six decimals.
QString durationText(std::chrono::microseconds d);

// A running periodic timer; destroying it stops it.
class JobTimer {
public:
    virtual ~JobTimer() = default;
};

class JobTimers {
public:
    virtual ~JobTimers() = default;
    // Calls onTick every interval, the first time one interval from now.
    virtual std::unique_ptr<JobTimer> startPeriodic(std::chrono::microseconds interval, std::function<void()> onTick) = 0;
};

// QTimer-based timers on the calling thread.
class QtJobTimers final : public JobTimers {
public:
    std::unique_ptr<JobTimer> startPeriodic(std::chrono::microseconds interval, std::function<void()> onTick) override;
};

class JobsService {
public:
    explicit JobsService(std::shared_ptr<JobTimers> timers = {});
    ~JobsService();
    JobsService(const JobsService&) = delete;
    JobsService& operator=(const JobsService&) = delete;

    void registerJob(Job job);
    void pauseAll();
    void resumeAll();
    void dispose();

    bool isPaused() const { return paused_; }
    bool isRunning(const QString& name) const;
    bool hasTimer(const QString& name) const { return timers_.contains(name); }
    QStringList jobNames() const;

private:
    struct Shared;
    void startTimer(const Job& job);
    void scheduledRun(const QString& name);
    void immediateRun(const Job& job);

    std::shared_ptr<JobTimers> timerSource_;
    std::vector<Job> jobs_;
    std::map<QString, std::unique_ptr<JobTimer>> timers_;
    // Shared with runs in flight, which may end after the service is gone.
    std::shared_ptr<Shared> shared_;
    bool paused_ = false;
};

extern const Pod<JobsService> jobsServiceProvider;

}  // namespace tavirol
