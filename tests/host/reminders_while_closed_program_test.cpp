// Reminders with the application closed, as a user meets them: the host quits with a
// reminder to come and starts the reminders agent, which shows it through the notification
// server of a private bus when it falls due; a click there starts the host with the tap.
#include "platform/dbus_notification_presenter.h"

#include "support/build_paths.h"
#include "support/private_bus.h"
#include "support/temp_dir_fixture.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Upper bound in milliseconds for the host to quit, for the reminder to appear and for the click
// to reach the log. It must stay well above the 15 seconds until the reminder falls due.
constexpr int kAgentDeadlineMs = 60000;

// A small notification server for the private bus. It records what Notify is given and lets the
// test play the user's click by emitting ActionInvoked. It is created, called and deleted on the
// server thread.
class AgentNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Guards the lists between the server thread, where Notify fills them, and the test's thread,
    // which polls notified().
    QMutex mutex;
    QStringList summaries;
    QStringList actions;
    // Returns a copy taken under the lock, so the caller can use it while Notify goes on adding.
    QStringList notified() {
        QMutexLocker lock(&mutex);
        return summaries;
    }
public slots:
    // Announcing "actions" tells a client that buttons on a notification are supported.
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }
    // Summaries pile up, so a reminder shown twice would be seen, while actions holds those of the
    // latest call.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&, const QStringList& a,
                const QVariantMap&, int) {
        QMutexLocker lock(&mutex);
        summaries << summary;
        actions = a;
        // Every notification gets the id 7, the one the emitted click must carry.
        return 7;
    }
    void CloseNotification(uint) {}
signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);
};

// The host processes of this test's home (the agent and the host it starts), ended by id.
void endHostsOf(const QString& home) {
    // The exe links under /proc are resolved the same way, so both sides compare as canonical
    // paths.
    const QString program = QFileInfo(test::hostProgram()).canonicalFilePath();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        // Skips entries that are no process id, such as "self", and processes running another
        // program.
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly)) continue;
        // The environment is a list of entries separated by NUL bytes. Comparing a whole entry
        // means that a home of "/tmp/a" does not match a process with "HOME=/tmp/ab", so hosts of
        // other tests or of the user are left running.
        if (environ.readAll().split('\0').contains(QByteArray("HOME=") + home.toUtf8())) ::kill(static_cast<pid_t>(id), SIGTERM);
    }
}

class RemindersWhileClosedProgramTest : public TempDirTest {
protected:
    // Gives the text of the first logs.txt below the temporary folder, or nothing while there is
    // none, so it can be polled before the clicked host has started.
    QString log() {
        QDirIterator it(tempPath(), {QStringLiteral("logs.txt")}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext()) return {};
        QFile f(it.next());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Writes a schedule, lets the host run briefly and quit, waits for the reminder on the private
// bus, then clicks it and looks for the tap in the log of the host that opens.
TEST_F(RemindersWhileClosedProgramTest, TheHostStartsTheAgentThatShowsTheReminderAndAClickOpensTheHost) {
    PrivateBus bus;
    // Without a bus daemon there is nothing to test against, so the test is skipped, not failed.
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    // The server answers on its own thread.
    QThread serverThread;
    serverThread.start();
    auto* serverContext = new QObject;
    // Functions invoked on this object run on the server thread. It is created without a parent,
    // as moveToThread requires.
    serverContext->moveToThread(&serverThread);
    AgentNotificationServer* server = nullptr;
    bool registered = false;
    // The server is created inside the call so that it belongs to the server thread. The blocking
    // call returns when the lambda is done, which keeps the captured references valid and makes
    // registered ready to read.
    QMetaObject::invokeMethod(
        serverContext,
        [&] {
            server = new AgentNotificationServer;
            QDBusConnection serverBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("agent-server"));
            // Each step runs only if the one before succeeded. The object is registered before the
            // service name, so whoever finds the name finds the object too.
            registered = serverBus.isConnected() &&
                         serverBus.registerObject(DBusNotificationPresenter::kPath, server,
                                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                         serverBus.registerService(DBusNotificationPresenter::kService);
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(registered);

    // A reminder the application scheduled, due a little after it quits.
    const QString folder = path(QStringLiteral("data/Tavirol/tavirol/notifications"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The host quits after 2 seconds and the reminder is due after 15, so it falls due while the
    // application is closed. Starting at 1000000, due is 1015000 and expiry, an hour later,
    // 4615000.
    const qint64 due = QDateTime::currentMSecsSinceEpoch() + 15000;
    // The id 200 is what the log must name after the click. The category refers to the entry below
    // that supplies the "save_streak" button.
    const QJsonObject reminder{{QStringLiteral("id"), 200},
                               {QStringLiteral("title"), QStringLiteral("Your streak is waiting")},
                               {QStringLiteral("body"), QStringLiteral("Two minutes keep it")},
                               {QStringLiteral("due"), due},
                               {QStringLiteral("expiry"), due + 3600 * 1000},
                               {QStringLiteral("payload"), QStringLiteral(R"({"tavirol_reminder":1,"kind":"streakAlert","variant":0,"streak":3})")},
                               {QStringLiteral("category"), QStringLiteral("streak_alert")},
                               {QStringLiteral("thread"), QStringLiteral("com.tavirol.reminders")}};
    const QJsonObject schedule{
        {QStringLiteral("pending"), QJsonArray{reminder}},
        {QStringLiteral("shown"), QJsonArray{}},
        {QStringLiteral("categories"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("streak_alert")},
                                {QStringLiteral("action"), QStringLiteral("save_streak")},
                                {QStringLiteral("actionTitle"), QStringLiteral("Save my streak")}}}}};
    QFile file(folder + QStringLiteral("/schedule.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(schedule).toJson());
    // Closing flushes the schedule to disk before the host starts and reads it.
    file.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();  // HOME, XDG_*, TMPDIR of the fixture
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Points the host at the private bus, so the reminder reaches this test's server and not the
    // user's desktop.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The host ends by itself after 2 seconds, which makes this an ordinary quit with a reminder
    // still pending.
    host.start(test::hostProgram(), {QStringLiteral("--quit-after-ms"), QStringLiteral("2000")});
    ASSERT_TRUE(host.waitForFinished(kAgentDeadlineMs));
    EXPECT_EQ(host.exitCode(), 0);
    // The session starts the agent at login too.
    QFile autostart(path(QStringLiteral("config/autostart/tavirol-reminders.desktop")));
    ASSERT_TRUE(autostart.open(QIODevice::ReadOnly));
    // The space before and the line break after show that the option is a separate argument and
    // the last one on its line.
    EXPECT_TRUE(autostart.readAll().contains(" --reminders-agent\n"));

    const bool shown = QTest::qWaitFor([&] { return !server->notified().isEmpty(); }, kAgentDeadlineMs);
    EXPECT_TRUE(shown);
    // A branch and not an assertion: an early return here would skip the clean-up below and leave
    // the agent and the server thread running.
    if (shown) {
        // A list of one also shows that the reminder was not shown twice.
        EXPECT_EQ(server->notified(), QStringList{QStringLiteral("Your streak is waiting")});
        EXPECT_TRUE(server->actions.contains(QStringLiteral("save_streak")));
        // Emitted on the server's own thread. The 7 is the id Notify returned, by which the
        // receiver of the signal recognises its notification.
        QMetaObject::invokeMethod(server, [&] { emit server->ActionInvoked(7, QStringLiteral("save_streak")); },
                                  Qt::BlockingQueuedConnection);
        // The log names the reminder's id 200, not the bus id 7, so the tap was traced back to the
        // scheduled reminder.
        EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains(QStringLiteral("Notification opened: 200 save_streak")); },
                                    kAgentDeadlineMs))
            << log().toStdString();
    }
    // The agent and the host opened by the click are not children of this test's QProcess, so they
    // are looked up by their home folder.
    endHostsOf(path(QStringLiteral("home")));
    // The server is deleted on the thread it lives on. The context object follows, and the thread
    // must have finished before its QThread is destroyed.
    QMetaObject::invokeMethod(serverContext, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverContext->deleteLater();
    serverThread.quit();
    serverThread.wait();
}

}  // namespace
}  // namespace tavirol::test

#include "reminders_while_closed_program_test.moc"
