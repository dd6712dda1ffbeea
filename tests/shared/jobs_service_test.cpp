// JobsService on timers that tick when the test says: one run at a time per job, failures
// only logged, replacement by name, pause and resume.
#include "shared/services/jobs_service.h"

#include "support/fake_app_shell.h"
#include "support/log_text.h"
#include "support/temp_dir_fixture.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using namespace std::chrono_literals;

// A job whose runs wait until the test opens the gate.
struct GatedJob {
    // Goes up before the wait, while finished goes up after it, so started 1 with finished 0 means
    // a run is suspended at the gate.
    int started = 0;
    int finished = 0;
    bool fail = false;
    QTimer gate;
    GatedJob() { gate.setSingleShot(true); }
    Job job(const QString& name, std::chrono::microseconds interval = 1s) {
        // The coroutine reaches the counters and the gate through the captured this, so the
        // GatedJob must outlive its runs. A failing run throws after the increment and therefore
        // still counts as finished.
        return Job{name, interval, true, [this]() -> QCoro::Task<void> {
                       ++started;
                       co_await qCoro(&gate, &QTimer::timeout);
                       ++finished;
                       if (fail) throw std::runtime_error("job broke");
                   }};
    }
    void open() {
        // A zero timeout fires from the event loop and not inside start(), so the waiting run
        // resumes only while events are processed. The gate does not stay open: a later run waits
        // for a new timeout, so each run needs its own open().
        gate.start(0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

class JobsServiceTest : public test::TempDirTest {
protected:
    // Shared with the service so that the test can tick and count the timers the service creates.
    // It is declared before jobs because jobs is initialised from it.
    std::shared_ptr<test::FakeJobTimers> timers = std::make_shared<test::FakeJobTimers>();
    JobsService jobs{timers};
};

TEST_F(JobsServiceTest, RunsAtRegistrationAndNeverTwiceAtOnce) {
    GatedJob g;
    jobs.registerJob(g.job(QStringLiteral("sync")));
    EXPECT_EQ(g.started, 1) << "the registration runs the job at once";
    EXPECT_TRUE(jobs.isRunning(QStringLiteral("sync")));

    // Ticks during the run are skipped.
    timers->tickAll();
    // Skipped ticks are dropped and not queued. A queued one would start a run as soon as the
    // first ended, and isRunning would still be true after the gate opens.
    timers->tickAll();
    EXPECT_EQ(g.started, 1);

    g.open();
    EXPECT_EQ(g.finished, 1);
    EXPECT_FALSE(jobs.isRunning(QStringLiteral("sync")));

    // The first tick after the run starts the next one.
    timers->tickAll();
    EXPECT_EQ(g.started, 2);
    timers->tickAll();
    EXPECT_EQ(g.started, 2);
    g.open();
    EXPECT_EQ(g.finished, 2);
}

// The first job's run has ended before the name is registered again, so this covers a replacement
// with no run in progress. Afterwards one tick must reach the second job alone: its count goes
// from 1 to 2 while the first job's stays at 1.
TEST_F(JobsServiceTest, ReplacingANameStopsTheOldTimerAndLeavesOneJob) {
    GatedJob first;
    GatedJob second;
    jobs.registerJob(first.job(QStringLiteral("sync")));
    first.open();
    jobs.registerJob(second.job(QStringLiteral("sync")));

    EXPECT_EQ(jobs.jobNames(), QStringList{QStringLiteral("sync")});
    EXPECT_EQ(timers->liveCount(), 1);
    EXPECT_EQ(second.started, 1) << "the new job runs at once when not paused";
    second.open();
    timers->tickAll();
    EXPECT_EQ(first.started, 1) << "the old job's timer is gone";
    EXPECT_EQ(second.started, 2);
    second.open();
    EXPECT_TRUE(test::logText().contains(QStringLiteral("Job sync already registered, replacing")));
}

TEST_F(JobsServiceTest, PauseAndResumeRunNothingAtThatMoment) {
    GatedJob g;
    jobs.registerJob(g.job(QStringLiteral("sync")));
    g.open();

    jobs.pauseAll();
    // The repeated call must do nothing, which the single "Pausing all jobs" entry in the log
    // shows at the end. The doubled resume below is checked in the same way.
    jobs.pauseAll();
    EXPECT_EQ(timers->liveCount(), 0);
    EXPECT_EQ(timers->tickAll(), 0);

    // Registered while paused: no run, no timer until the resume.
    GatedJob late;
    // The job asks to run immediately, and the pause overrides that: it is only remembered,
    // without a run or a timer.
    jobs.registerJob(late.job(QStringLiteral("late")));
    EXPECT_EQ(late.started, 0);
    EXPECT_FALSE(jobs.hasTimer(QStringLiteral("late")));

    jobs.resumeAll();
    jobs.resumeAll();
    EXPECT_EQ(g.started, 1) << "a resume runs nothing at once";
    EXPECT_EQ(late.started, 0);
    EXPECT_EQ(timers->liveCount(), 2);
    timers->tickAll();
    // One run from the registration plus one from this tick make 2. The late job never had its
    // registration run, so the same tick brings it to 1.
    EXPECT_EQ(g.started, 2);
    EXPECT_EQ(late.started, 1);
    // Both ticked runs are waiting at their gates. They must end before the two GatedJob locals
    // are destroyed, since the runs use their members.
    g.open();
    late.open();

    const QString log = test::logText();
    EXPECT_EQ(log.count(QStringLiteral("Pausing all jobs")), 1);
    // The pause saw one job and the resume sees two, because "late" was registered in between.
    EXPECT_EQ(log.count(QStringLiteral("All jobs paused (1 jobs)")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Resuming all jobs")), 1);
    EXPECT_EQ(log.count(QStringLiteral("All jobs resumed (2 jobs)")), 1);
}

TEST_F(JobsServiceTest, AFailingRunIsLoggedAndTheNextTickTriesAgain) {
    GatedJob g;
    g.fail = true;
    jobs.registerJob(g.job(QStringLiteral("sync")));
    g.open();
    EXPECT_FALSE(jobs.isRunning(QStringLiteral("sync")));
    timers->tickAll();
    g.open();
    EXPECT_EQ(g.finished, 2);
    EXPECT_FALSE(jobs.isRunning(QStringLiteral("sync")));

    const QString log = test::logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Job sync failed on immediate execution")));
    // This text is also the beginning of the "on immediate execution" message, so the count of 2
    // is made up of the registration run and the ticked run.
    EXPECT_EQ(log.count(QStringLiteral("Job sync failed")), 2);
}

TEST_F(JobsServiceTest, RegistrationLogsTheIntervalInItsTextForm) {
    jobs.registerJob(Job{QStringLiteral("treats_sync"), 300s, true, []() -> QCoro::Task<void> { co_return; }});
    EXPECT_TRUE(test::logText().contains(
        QStringLiteral("Registered job: treats_sync (interval: 0:05:00.000000, runImmediately: true)")));

    // Hours are neither padded nor carried into days, so 25 hours stay "25", while minutes and
    // seconds take two digits and the fraction six: 7 microseconds read as ".000007".
    const std::vector<std::pair<std::chrono::microseconds, const char*>> cases = {
        {600s, "0:10:00.000000"}, {0s, "0:00:00.000000"}, {1500ms, "0:00:01.500000"},
        {std::chrono::hours(25) + 7us, "25:00:00.000007"}};
    for (const auto& [d, text] : cases) EXPECT_EQ(durationText(d), QString::fromLatin1(text));
}

TEST_F(JobsServiceTest, DisposeForgetsEverything) {
    GatedJob g;
    jobs.registerJob(g.job(QStringLiteral("sync")));
    g.open();
    jobs.pauseAll();
    // Disposing while paused shows that the pause flag is reset along with the names.
    jobs.dispose();
    EXPECT_TRUE(jobs.jobNames().isEmpty());
    EXPECT_FALSE(jobs.isPaused());
    EXPECT_EQ(timers->liveCount(), 0);
}

}  // namespace
}  // namespace tavirol
