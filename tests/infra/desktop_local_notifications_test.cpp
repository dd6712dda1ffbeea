// The desktop's local notifications on a hand-moved clock: due notifications are shown
// once, a restart keeps what is pending and drops what fell due while closed, cancelling,
// expiry and taps; and the notification server of a private bus.
#include "platform/dbus_notification_presenter.h"
#include "platform/desktop_local_notifications.h"

#include "base/time/clock.h"
#include "support/private_bus.h"
#include "support/run_task.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Plays the screen: keeps what it was asked to show and withdraw in call order, and a test plays
// the user's tap by calling sink.
class RecordingPresenter final : public NotificationPresenter {
public:
    std::vector<LocalNotificationRequest> shown;
    std::vector<std::int64_t> withdrawn;
    TapSink sink;
    bool available = true;
    bool show(const LocalNotificationRequest& r) override {
        // A refused request leaves no entry in shown, so shown holds accepted notifications only.
        if (!available) return false;
        shown.push_back(r);
        return true;
    }
    void withdraw(std::int64_t id) override { withdrawn.push_back(id); }
    void setTapSink(TapSink s) override { sink = std::move(s); }
};

class DesktopLocalNotificationsTest : public ::testing::Test {
protected:
    // The override comes before open(), so the code under test reads the same clock that the tests
    // advance by hand.
    void SetUp() override { clockPod.overrideWith(clock); }
    std::unique_ptr<DesktopLocalNotifications> open() {
        // The refusing presenter stands first, so whatever presenter records also proves that the
        // list is tried further after a refusal. Every call passes the same directory, which is
        // how a second open() plays a restart of the app.
        return std::make_unique<DesktopLocalNotifications>(
            std::vector<std::shared_ptr<NotificationPresenter>>{unavailable, presenter}, dir.path());
    }
    // due counts from the clock's present moment, so the same seconds give a later time once the
    // clock has been advanced. Title and payload are derived from the id, which lets a test tell
    // from them which request came through.
    LocalNotificationRequest at(std::int64_t id, std::int64_t seconds) {
        LocalNotificationRequest r;
        r.id = id;
        r.title = QStringLiteral("Title %1").arg(id);
        r.body = QStringLiteral("Body");
        r.due = clock->now().addSeconds(seconds).toLocal();
        r.payload = QStringLiteral("payload-%1").arg(id);
        return r;
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromMillis(1'750'000'000'000));
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<RecordingPresenter> unavailable = [] {
        auto p = std::make_shared<RecordingPresenter>();
        p->available = false;
        return p;
    }();
    // Each test gets its own fixture and so its own directory; no schedule leaks from one test
    // into the next.
    QTemporaryDir dir;
};

TEST_F(DesktopLocalNotificationsTest, ADueNotificationIsShownOnceAndTappedWithItsPayload) {
    auto notifications = open();
    std::vector<LocalNotificationResponse> taps;
    runTask(notifications->initialize({}, [&](LocalNotificationResponse r) { taps.push_back(std::move(r)); }));
    runTask(notifications->schedule(at(100, 60)));
    notifications->showDue();
    EXPECT_TRUE(presenter->shown.empty());
    clock->advanceSeconds(60);
    // At exactly 60 of 60 seconds the notification counts as due. The second call finds it already
    // shown and must not show it again.
    notifications->showDue();
    notifications->showDue();
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].title, QStringLiteral("Title 100"));
    EXPECT_TRUE(runTask(notifications->pending()).empty());
    EXPECT_EQ(runTask(notifications->shownIds()), std::vector<std::int64_t>{100});

    // The sink passes only the id and the action; the payload expected below has to be looked up
    // from what was scheduled under id 100.
    presenter->sink(100, QStringLiteral("save_streak"));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (LocalNotificationResponse{100, QStringLiteral("save_streak"), QStringLiteral("payload-100")}));
    // A tap also takes the notification off the shown list.
    EXPECT_TRUE(runTask(notifications->shownIds()).empty());
}

TEST_F(DesktopLocalNotificationsTest, TheTimerShowsWhatFallsDue) {
    // A real timer needs real time, so this test leaves the hand-moved clock. at() still counts
    // from that one, which is why due is set again below.
    clockPod.overrideWith(std::make_shared<SystemClock>());
    auto notifications = open();
    auto r = at(101, 0);
    r.due = QDateTime::currentDateTime().addMSecs(200);
    runTask(notifications->schedule(r));
    // showDue() is not called here: qWaitFor runs the event loop, and the timer has to fire in it.
    // The 5 seconds are only a ceiling for the 200 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return presenter->shown.size() == 1; }, 5000));
}

TEST_F(DesktopLocalNotificationsTest, ARestartKeepsPendingAndDropsMissed) {
    {
        auto notifications = open();
        runTask(notifications->schedule(at(100, 60)));
        runTask(notifications->schedule(at(101, 600)));
        runTask(notifications->schedule(at(5, 1800)));
        // The reopened object can learn the schedule only from this directory, so the file is
        // waited for while the first object still lives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(notifications->scheduleFile()); }, 5000));
        // Masks out all but the read bits of group and others; an empty remainder means that
        // neither can read the schedule.
        EXPECT_EQ(QFile(notifications->scheduleFile()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions());
    }
    // With 120 seconds gone while closed, 100 (due at 60) was missed, while 101 (at 600) and 5 (at
    // 1800) still lie ahead.
    clock->advanceSeconds(120);
    auto restarted = open();
    std::vector<std::int64_t> ids;
    for (const auto& p : runTask(restarted->pending())) ids.push_back(p.id);
    // The order is by id: 5 comes before 101 although it is due later and was scheduled last.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{5, 101}));
    EXPECT_TRUE(presenter->shown.empty());  // the missed one is not shown late
}

TEST_F(DesktopLocalNotificationsTest, CancelWithdrawsPendingAndShownAndTheDayEndWithdrawsStreakKinds) {
    auto notifications = open();
    runTask(notifications->schedule(at(100, 60)));
    auto alert = at(101, 60);
    // Expiry is 3600 seconds after the start, not after the notification is shown.
    alert.expiry = clock->now().addSeconds(3600).toLocal();
    runTask(notifications->schedule(alert));
    runTask(notifications->schedule(at(102, 600)));
    runTask(notifications->cancel(102));
    runTask(notifications->cancel(150));  // nothing there: nothing happens
    clock->advanceSeconds(60);
    notifications->showDue();
    EXPECT_EQ(presenter->shown.size(), 2u);
    runTask(notifications->cancel(100));
    // Only 100 was on screen when cancelled. 102 was still pending, so its cancel did not reach
    // the presenter.
    EXPECT_EQ(presenter->withdrawn, std::vector<std::int64_t>{100});
    // The clock now stands at 60 + 3600 = 3660 seconds, past the expiry at 3600, so the next
    // showDue() withdraws 101 without a cancel.
    clock->advanceSeconds(3600);
    notifications->showDue();
    EXPECT_EQ(presenter->withdrawn, (std::vector<std::int64_t>{100, 101}));
    EXPECT_TRUE(runTask(notifications->shownIds()).empty());
    EXPECT_TRUE(runTask(notifications->pending()).empty());
    // A due time equal to now is refused: schedule() wants a moment that still lies ahead.
    EXPECT_THROW(runTask(notifications->schedule(at(103, 0))), LocalNotificationsError);
}

TEST_F(DesktopLocalNotificationsTest, TheLaunchOptionIsTheLaunchTap) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t id;
        std::optional<QString> action;
    } cases[] = {{"101", true, 101, std::nullopt},
                 {"101:save_streak", true, 101, QStringLiteral("save_streak")},
                 {"101:default", true, 101, std::nullopt},
                 {"101:", false, 0, std::nullopt},
                 {"abc", false, 0, std::nullopt},
                 {"-4", false, 0, std::nullopt},
                 {"", false, 0, std::nullopt}};
    for (const auto& c : cases) {
        std::int64_t id = 0;
        std::optional<QString> action;
        EXPECT_EQ(DesktopLocalNotifications::parseOpenOption(QString::fromUtf8(c.text), &id, &action), c.ok) << c.text;
        // id and action are compared only after a successful parse; the rows that fail say nothing
        // about what the outputs hold then.
        if (c.ok) EXPECT_EQ(std::pair(id, action), std::pair(c.id, c.action)) << c.text;
    }
    {
        // The first run shows the notification and closes, so the launch below has to find the
        // payload of one that was already shown, not pending.
        auto notifications = open();
        runTask(notifications->schedule(at(100, 60)));
        clock->advanceSeconds(60);
        notifications->showDue();
    }
    auto launched = open();
    launched->setLaunchOption(100, std::nullopt);
    EXPECT_EQ(launched->takeLaunchResponse(), (LocalNotificationResponse{100, std::nullopt, QStringLiteral("payload-100")}));
    // Taking the response uses it up, so one launch tap is not handled twice.
    EXPECT_EQ(launched->takeLaunchResponse(), std::nullopt);
}

// ---- the notification server of a private bus ----

struct ServerRecord {
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// The slots and signals are exported under their C++ names, and together with the interface name
// they form what the presenter calls and listens to; renaming one cuts that link. Q_OBJECT in a
// .cpp file also needs the .moc include at the end.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<ServerRecord> records;  // read after the calls returned
    std::vector<uint> closed;
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")};
public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout) {
        records.push_back({summary, body, actions, hints, timeout});
        // The first record gets 41, the second 42. Ids unlike the request's own 101 and 100 force
        // the presenter to keep a mapping between the two.
        return static_cast<uint>(records.size()) + 40;
    }
    void CloseNotification(uint id) { closed.push_back(id); }
signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);
};


TEST(DBusNotificationPresenterTest, NotifyCarriesTheFieldsAndActionInvokedIsTheTap) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    // The server answers on its own thread, so the presenter's blocking calls get answers;
    // it is made and registered there.
    QThread serverThread;
    serverThread.start();
    // An object living in the server thread, so that invokeMethod has a target there before the
    // server itself exists.
    auto* serverContext = new QObject;
    serverContext->moveToThread(&serverThread);
    FakeNotificationServer* server = nullptr;
    bool registered = false;
    // The blocking call makes the captured locals ready on return. It needs a target in another
    // thread with a running event loop; within one thread it would deadlock.
    QMetaObject::invokeMethod(
        serverContext,
        [&] {
            server = new FakeNotificationServer;
            QDBusConnection serverBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notification-server"));
            // The object is registered before the service name, so a client that sees the name
            // also finds the object behind it.
            registered = serverBus.isConnected() &&
                         serverBus.registerObject(DBusNotificationPresenter::kPath, server,
                                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                         serverBus.registerService(DBusNotificationPresenter::kService);
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(registered);

    const QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notification-client"));
    auto clock = std::make_shared<ManualClock>(Instant::fromMillis(1'750'000'000'000));
    // The presenter turns expiry into a timeout, so it must read the same clock from which
    // alert.expiry is computed.
    clockPod.overrideWith(clock);
    DBusNotificationPresenter presenter(clientBus);
    presenter.setCategories({{QStringLiteral("streak_alert"), QStringLiteral("save_streak"), QStringLiteral("Save my streak")}});
    std::vector<std::pair<std::int64_t, std::optional<QString>>> taps;
    presenter.setTapSink([&](std::int64_t id, std::optional<QString> action) { taps.emplace_back(id, std::move(action)); });

    LocalNotificationRequest alert;
    alert.id = 101;
    alert.title = QStringLiteral("Your streak ends today");
    alert.body = QStringLiteral("R&B <3 > jazz");
    alert.attachment = QStringLiteral("/tmp/101_1.png");
    alert.picture = QStringLiteral("/tmp/v2_worried.png");
    alert.category = QStringLiteral("streak_alert");
    alert.expiry = clock->now().addSeconds(7200).toLocal();
    ASSERT_TRUE(presenter.show(alert));
    LocalNotificationRequest daily;
    daily.id = 100;
    daily.title = QStringLiteral("Time for a lesson");
    ASSERT_TRUE(presenter.show(daily));

    ASSERT_EQ(server->records.size(), 2u);
    const ServerRecord& first = server->records[0];
    EXPECT_EQ(first.summary, alert.title);
    // A server with body-markup reads the body as markup, so the three special characters must
    // arrive as entities to be displayed as typed.
    EXPECT_EQ(first.body, QStringLiteral("R&amp;B &lt;3 &gt; jazz"));
    // The list alternates key and label. The default pair comes first, then the action registered
    // for the category streak_alert; daily has no category and gets the default pair alone.
    EXPECT_EQ(first.actions, (QStringList{"default", "Open", "save_streak", "Save my streak"}));
    // Both attachment and picture are set on the alert; the attachment is the one that goes out as
    // image-path.
    EXPECT_EQ(first.hints.value(QStringLiteral("image-path")).toString(), QStringLiteral("/tmp/101_1.png"));
    // 7200 seconds until expiry, in milliseconds. Without an expiry the value is -1, which leaves
    // the duration to the server.
    EXPECT_EQ(first.timeout, 7'200'000);
    EXPECT_EQ(server->records[1].actions, (QStringList{"default", "Open"}));
    EXPECT_EQ(server->records[1].timeout, -1);

    // Queued to the server's thread, where the signals are emitted. 41 stands for request 101 and
    // 42 for request 100, while 99 was not given out by this server.
    QMetaObject::invokeMethod(server, [server] { emit server->ActionInvoked(41, QStringLiteral("save_streak")); });
    QMetaObject::invokeMethod(server, [server] { emit server->ActionInvoked(42, QStringLiteral("default")); });
    QMetaObject::invokeMethod(server, [server] { emit server->ActionInvoked(99, QStringLiteral("default")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return taps.size() == 2; }, 5000));
    EXPECT_EQ(taps[0], (std::pair<std::int64_t, std::optional<QString>>{101, QStringLiteral("save_streak")}));
    // The key "default" means a tap on the notification itself, so it arrives as no action.
    EXPECT_EQ(taps[1], (std::pair<std::int64_t, std::optional<QString>>{100, std::nullopt}));

    presenter.withdraw(100);
    // The close call may reach the server after withdraw() has returned, so it is polled for.
    // closed is read in the server's thread, because that is where it is written.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool done = false;
        QMetaObject::invokeMethod(server, [&] { done = !server->closed.empty(); }, Qt::BlockingQueuedConnection);
        return done;
    }, 5000));

    // The connection and the server are taken down in the thread that made them, the connection
    // first so that no call arrives at a deleted object. This has to precede quit(), since a
    // blocking call needs the thread's event loop.
    QMetaObject::invokeMethod(
        serverContext,
        [&] {
            QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
            delete server;
            delete serverContext;
        },
        Qt::BlockingQueuedConnection);
    serverThread.quit();
    // A QThread must have finished before it is destroyed, and serverThread is a local of this
    // test.
    serverThread.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-client"));
}

TEST(DBusNotificationPresenterTest, WithoutAServerTheBannerIsUsed) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    const QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("lonely-client"));
    DBusNotificationPresenter presenter(clientBus);
    LocalNotificationRequest r;
    r.id = 100;
    // The bus runs, but nobody owns the notification service on it. False is the answer on which a
    // list of presenters, like the one in open(), moves on to the next.
    EXPECT_FALSE(presenter.show(r));
    // An unknown connection name gives a connection that is not connected; show() has to answer
    // false here as well, not fail in another way.
    DBusNotificationPresenter disconnected(QDBusConnection(QStringLiteral("no-such-bus")));
    EXPECT_FALSE(disconnected.show(r));
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely-client"));
}

}  // namespace
}  // namespace tavirol::test

#include "desktop_local_notifications_test.moc"
