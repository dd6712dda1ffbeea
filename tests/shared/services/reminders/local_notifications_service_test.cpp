// The local-notification door: the reminder payload, taps before and after the handler,
// the reminder tap's lesson request and event, and initialisation failures.
#include "services/local_notifications/local_notifications_service.h"

#include "base/time/clock.h"
#include "support/fake_cloud.h"
#include "support/fake_local_notifications.h"
#include "support/run_task.h"
#include "shared/services/home_launch_requests.h"

#include <QTest>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Exercises the local-notification service over a fake facility, from the payload's text form to
// the request a tapped reminder makes. A tap reaches the service either as the facility's launch
// response or through its onTap callback, then goes to the handler given to setOnOpened. With
// ReminderLaunch::handle as that handler, a reminder asks the recording receiver for a lesson and
// sends an analytics event. A tap that comes before the handler is kept until one is set.
class RecordingHomeLaunch final : public HomeLaunchRequests {
public:
    QStringList requests;
    bool request(const QString& action) override {
        requests << action;
        return true;
    }
};

TEST(ReminderPayloadTest, EncodesInOrderAndDecodesOnlyReminders) {
    const ReminderPayload p{QStringLiteral("streakAlert"), 1, 12};
    // The exact text is compared, so the order of the keys is part of the check and not only their
    // values.
    EXPECT_EQ(p.encode(), QStringLiteral(R"({"tavirol_reminder":1,"kind":"streakAlert","variant":1,"streak":12})"));
    EXPECT_EQ(ReminderPayload::decode(p.encode()), p);
    // A payload counts as a reminder only when tavirol_reminder is the number 1: 0, the string "1"
    // and the name appearing merely as a value are all refused. Missing fields get defaults, an
    // empty kind and 0 for the numbers. A field that is present with the wrong type, such as
    // variant 1.5 or streak "2", rejects the whole payload.
    struct Case {
        std::optional<QString> text;
        std::optional<ReminderPayload> payload;
    } cases[] = {
        {R"({"tavirol_reminder":1,"kind":"daily","variant":2,"streak":0})", ReminderPayload{"daily", 2, 0}},
        {R"({"tavirol_reminder":1,"kind":"daily"})", ReminderPayload{"daily", 0, 0}},
        {R"({"tavirol_reminder":1})", ReminderPayload{"", 0, 0}},
        {std::nullopt, std::nullopt},
        {"null", std::nullopt},
        {R"({"kind":"daily","variant":2})", std::nullopt},
        {R"({"note":"tavirol_reminder","kind":"daily"})", std::nullopt},
        {R"({"tavirol_reminder":0,"kind":"daily"})", std::nullopt},
        {R"({"tavirol_reminder":"1","kind":"daily"})", std::nullopt},
        {R"(["tavirol_reminder"])", std::nullopt},
        {R"({"tavirol_reminder":1,"kind":3})", std::nullopt},
        {R"({"tavirol_reminder":1,"variant":1.5})", std::nullopt},
        {R"({"tavirol_reminder":1,"streak":"2"})", std::nullopt},
        {R"({"tavirol_reminder":1,)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReminderPayload::decode(c.text), c.payload) << c.text.value_or("none").toStdString();
}

class LocalNotificationsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        localNotificationsPod.overrideWith(facility);
        productAnalyticsSinkPod.overrideWith(analytics);
        homeLaunchRequestsPod.overrideWith(launches);
    }
    LocalNotificationsService& service() { return localNotificationsServicePod(); }
    std::shared_ptr<FakeLocalNotifications> facility = std::make_shared<FakeLocalNotifications>();
    std::shared_ptr<FakeProductAnalyticsSink> analytics = std::make_shared<FakeProductAnalyticsSink>();
    std::shared_ptr<RecordingHomeLaunch> launches = std::make_shared<RecordingHomeLaunch>();
    // Made with the real encoder, so the taps below pass through the same decoding as a scheduled
    // reminder's text.
    const QString payload = ReminderPayload{QStringLiteral("streakAlert"), 1, 8}.encode();
};

TEST_F(LocalNotificationsServiceTest, ALaunchTapWaitsForTheHandlerAndOpensOneLesson) {
    // Set before init(), so that the launch tap is there whenever the service asks for it.
    facility->launchResponse = LocalNotificationResponse{101, std::nullopt, payload};
    runTask(service().init());
    EXPECT_EQ(facility->categories.size(), 1u);
    EXPECT_EQ(facility->categories[0].id, QStringLiteral("streak_alert"));
    EXPECT_EQ(facility->categories[0].actionId, QStringLiteral("save_streak"));
    EXPECT_TRUE(launches->requests.isEmpty());

    // Setting the handler delivers the kept tap within this call, so the request is checked
    // without waiting. Only the analytics event needs a wait.
    service().setOnOpened(&ReminderLaunch::handle);
    EXPECT_EQ(launches->requests, QStringList{QStringLiteral("lesson")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !analytics->events.empty(); }, 5000));
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].first, QStringLiteral("reminder_opened"));
    // A response without an action id, meaning the notification itself was tapped, is reported as
    // "tap".
    EXPECT_EQ(analytics->events[0].second["action"], "tap");
    EXPECT_EQ(analytics->events[0].second["kind"], "streakAlert");
    // A second handler finds nothing pending.
    service().setOnOpened(&ReminderLaunch::handle);
    EXPECT_EQ(launches->requests.size(), 1);
}

TEST_F(LocalNotificationsServiceTest, TheSaveActionOpensALessonAndOtherTapsDoNot) {
    runTask(service().init());
    service().setOnOpened(&ReminderLaunch::handle);
    // The button's id becomes the event's action. The second tap carries an empty payload, which
    // is no reminder, so two taps lead to one lesson request.
    facility->onTap(LocalNotificationResponse{100, QStringLiteral("save_streak"), payload});
    facility->onTap(LocalNotificationResponse{5, std::nullopt, QString()});
    EXPECT_EQ(launches->requests, QStringList{QStringLiteral("lesson")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !analytics->events.empty(); }, 5000));
    EXPECT_EQ(analytics->events[0].second["action"], "save_streak");
}

TEST_F(LocalNotificationsServiceTest, AFailedInitialisationIsTriedAgain) {
    facility->failInitialize = true;
    // cancel() initialises the facility first, so an initialisation failure comes out of a call
    // that only meant to cancel.
    EXPECT_THROW(runTask(service().cancel(100)), LocalNotificationsError);
    facility->failInitialize = false;
    runTask(service().cancel(100));  // no notification: nothing happens
    // One failed attempt and one retry: a failure is not remembered as done.
    EXPECT_EQ(facility->initializeCalls, 2);
    runTask(service().cancel(101));
    // Success is remembered, so a further call does not initialise again and the count stays at 2.
    EXPECT_EQ(facility->initializeCalls, 2);
}

TEST_F(LocalNotificationsServiceTest, TheSignUpNotificationComesHalfAnHourLater) {
    // The clock stands still, so the due time can be compared exactly: 1,750,000,000,000 ms plus
    // 1800 s is 1,750,001,800,000 ms.
    auto clock = std::make_shared<ManualClock>(Instant::fromMillis(1'750'000'000'000));
    clockPod.overrideWith(clock);
    runTask(service().delayedNotification(QStringLiteral("Come back"), QStringLiteral("Sign up")));
    // The notification has the fixed id 5, which is what lets cancelNotificationById() find it
    // without an argument. The test stops here if it is absent, because at(5) below needs the
    // entry.
    ASSERT_EQ(facility->scheduledIds(), (std::vector<std::int64_t>{5}));
    const auto& r = facility->scheduledById.at(5);
    EXPECT_EQ(Instant::fromDateTime(r.due), clock->now().addSeconds(1800));
    // With an empty payload, a tap on this notification does not count as a reminder and opens no
    // lesson.
    EXPECT_TRUE(r.payload.isEmpty());
    runTask(service().cancelNotificationById());
    EXPECT_TRUE(facility->scheduledIds().empty());
}

}  // namespace
}  // namespace tavirol::test
