// Reminders with the application closed: the reminders agent shows what the application
// scheduled once it falls due, each once, only while no application runs, drops what is
// long past, and a click starts the host with the tap; the application, started later,
// finds the shown notification and shows nothing twice.
#include "platform/desktop_local_notifications.h"
#include "platform/reminder_agent.h"

#include "base/time/clock.h"
#include "support/run_task.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class AgentPresenter final : public NotificationPresenter {
public:
    std::vector<LocalNotificationRequest> shown;
    std::vector<LocalNotificationCategory> categories;
    TapSink sink;
    bool show(const LocalNotificationRequest& r) override {
        shown.push_back(r);
        return true;
    }
    void withdraw(std::int64_t) override {}
    void setTapSink(TapSink s) override { sink = std::move(s); }
    void setCategories(std::vector<LocalNotificationCategory> c) override { categories = std::move(c); }
};

class RemindersWhileClosedTest : public ::testing::Test {
protected:
    void SetUp() override { clockPod.overrideWith(clock); }

    // The application schedules, then quits.
    void scheduleAndQuit(const std::vector<LocalNotificationRequest>& requests) {
        auto app = std::make_unique<DesktopLocalNotifications>(
            std::vector<std::shared_ptr<NotificationPresenter>>{appPresenter}, dir.path());
        runTask(app->initialize({{QStringLiteral("streak_alert"), QStringLiteral("save_streak"), QStringLiteral("Save it")}},
                                [](LocalNotificationResponse) {}));
        for (const auto& r : requests) runTask(app->schedule(r));
    }
    LocalNotificationRequest at(std::int64_t id, std::int64_t seconds, std::optional<std::int64_t> expirySeconds = {}) {
        LocalNotificationRequest r;
        r.id = id;
        r.title = QStringLiteral("Title %1").arg(id);
        r.body = QStringLiteral("Body");
        r.due = clock->now().addSeconds(seconds).toLocal();
        if (expirySeconds) r.expiry = clock->now().addSeconds(*expirySeconds).toLocal();
        r.payload = QStringLiteral("payload-%1").arg(id);
        return r;
    }
    std::unique_ptr<ReminderAgent> agent() {
        return std::make_unique<ReminderAgent>(ReminderAgent::Options{
            dir.path(), agentPresenter, [this] { return clock->now().toLocal(); }, [this] { return hostRuns; },
            [this](const QStringList& arguments) { opened.push_back(arguments); }});
    }
    std::vector<std::int64_t> shownIds() const {
        std::vector<std::int64_t> ids;
        for (const auto& r : agentPresenter->shown) ids.push_back(r.id);
        return ids;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromMillis(1'750'000'000'000));
    std::shared_ptr<AgentPresenter> appPresenter = std::make_shared<AgentPresenter>();
    std::shared_ptr<AgentPresenter> agentPresenter = std::make_shared<AgentPresenter>();
    bool hostRuns = false;
    std::vector<QStringList> opened;
    QTemporaryDir dir;
};

TEST_F(RemindersWhileClosedTest, TheAgentShowsEachDueReminderOnceWhileNoApplicationRuns) {
    scheduleAndQuit({at(100, 60), at(101, 3600), at(102, 7200, 20000)});
    auto closed = agent();
    EXPECT_TRUE(closed->showDue().empty());
    clock->advanceSeconds(60);
    // While the application runs it shows its own.
    hostRuns = true;
    EXPECT_TRUE(closed->showDue().empty());
    hostRuns = false;
    EXPECT_EQ(closed->showDue(), std::vector<std::int64_t>{100});
    EXPECT_TRUE(closed->showDue().empty());
    // A second agent (a new login) finds it shown already.
    EXPECT_TRUE(agent()->showDue().empty());
    EXPECT_EQ(shownIds(), std::vector<std::int64_t>{100});
    // The actions of the application's categories come along.
    ASSERT_EQ(agentPresenter->categories.size(), 1u);
    EXPECT_EQ(agentPresenter->categories[0].actionId, QStringLiteral("save_streak"));
    EXPECT_TRUE(closed->hasWork());

    // The machine was off: 101 is long past and dropped; 102 is late but its day has not ended.
    clock->advanceSeconds(2 * 3600 + 1800);
    EXPECT_EQ(closed->showDue(), std::vector<std::int64_t>{102});
    QFile file(dir.filePath(QStringLiteral("schedule.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject schedule = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_TRUE(schedule.value(QStringLiteral("pending")).toArray().isEmpty());
    EXPECT_EQ(schedule.value(QStringLiteral("shown")).toArray().size(), 2);
    EXPECT_EQ(QFile::permissions(file.fileName()) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_TRUE(appPresenter->shown.empty());
}

TEST_F(RemindersWhileClosedTest, AClickStartsTheHostWithTheTapAndTheApplicationTakesIt) {
    scheduleAndQuit({at(100, 60, 600)});
    auto closed = agent();
    clock->advanceSeconds(61);
    ASSERT_EQ(closed->showDue(), std::vector<std::int64_t>{100});
    ASSERT_TRUE(agentPresenter->sink);
    agentPresenter->sink(100, QStringLiteral("save_streak"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (QStringList{QStringLiteral("--open-notification"), QStringLiteral("100:save_streak")}));

    // The host starts with that option: the tap carries the payload and nothing shows again.
    auto app = std::make_unique<DesktopLocalNotifications>(
        std::vector<std::shared_ptr<NotificationPresenter>>{appPresenter}, dir.path());
    std::int64_t id = 0;
    std::optional<QString> action;
    ASSERT_TRUE(DesktopLocalNotifications::parseOpenOption(opened[0][1], &id, &action));
    app->setLaunchOption(id, action);
    runTask(app->initialize({}, [](LocalNotificationResponse) {}));
    const auto launch = app->takeLaunchResponse();
    ASSERT_TRUE(launch.has_value());
    EXPECT_EQ(launch->payload, QStringLiteral("payload-100"));
    EXPECT_EQ(launch->action, QStringLiteral("save_streak"));
    EXPECT_TRUE(appPresenter->shown.empty());
}

}  // namespace
}  // namespace tavirol::test
