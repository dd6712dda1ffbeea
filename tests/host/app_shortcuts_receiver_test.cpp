// The desktop's end of the quick-action channel: the launcher's desktop entry, the action
// the host was started with, and one handed over by a second host.
#include "app_shortcuts_receiver.h"

#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <thread>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using host::AppShortcutsReceiver;

// Runs the receiver of the quick-action channel against a temporary data folder, calling its
// methods directly as the channel would. One test sends menus and reads back the desktop entry
// they produce, with this helper giving an empty string for a file it cannot open. The other
// follows an action from its arrival to "take", which hands out each action once: first the one
// given at start, then one passed by a second host. That hand-over works only after listen().
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QVariantMap item(const char* type, const char* title) {
    return {{QStringLiteral("type"), QString::fromUtf8(type)}, {QStringLiteral("title"), QString::fromUtf8(title)}};
}

TEST(AppShortcutsReceiverTest, SetMenuWritesOneDesktopActionPerItem) {
    QTemporaryDir data;
    // The program path contains a space, so the Exec line below has to quote it. No start action
    // is given, as this test is only about the menu.
    AppShortcutsReceiver receiver(QStringLiteral("/opt/my apps/tavirol"), data.path(), std::nullopt);
    // A line break in a title would end the Name line early, so it becomes a space. The type goes
    // into the command line, and one that is not a known kind of action is left out altogether.
    const QVariantList items{item("lesson", "Start a lesson"), item("add_word", "Add a word\nnow"), item("rm -rf", "x")};
    runTask(receiver.onMethodCall(QStringLiteral("setMenu"), QVariantMap{{QStringLiteral("items"), items}}));
    const QString entry = readAll(data.filePath(QStringLiteral("applications/tavirol.desktop")));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("Actions=lesson;add_word;\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("[Desktop Action lesson]\nName=Start a lesson\n"
                                              "Exec=\"/opt/my apps/tavirol\" --shortcut lesson\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Name=Add a word now\n")));
    EXPECT_FALSE(entry.contains(QStringLiteral("rm -rf")));

    // An empty menu must rewrite the entry, or the launcher would go on offering the old actions.
    runTask(receiver.onMethodCall(QStringLiteral("setMenu"), QVariantMap{{QStringLiteral("items"), QVariantList{}}}));
    const QString cleared = readAll(receiver.desktopFile());
    EXPECT_FALSE(cleared.contains(QStringLiteral("Actions=")));
    EXPECT_FALSE(cleared.contains(QStringLiteral("[Desktop Action")));
    // This call is accepted and answered with nothing, whereas an unknown method throws.
    EXPECT_EQ(runTask(receiver.onMethodCall(QStringLiteral("noteLessonDone"), {})), QVariant());
    EXPECT_THROW(runTask(receiver.onMethodCall(QStringLiteral("dance"), {})), MissingChannelImplementation);
}

TEST(AppShortcutsReceiverTest, TakeAnswersTheLaunchOnceThenAHandOver) {
    QTemporaryDir data;
    // A fresh name for each run keeps this listener apart from other test runs and from a host
    // already running on the machine.
    const QString name = QStringLiteral("tavirol-test-") + QUuid::createUuid().toString(QUuid::Id128);
    AppShortcutsReceiver receiver(QStringLiteral("tavirol"), data.path(), QStringLiteral("lesson"), name);
    QStringList calls;
    receiver.attach([&](QString method, QVariant) -> QCoro::Task<QVariant> {
        calls << method;
        co_return QVariant();
    });
    const QVariantMap launch = runTask(receiver.onMethodCall(QStringLiteral("take"), {})).toMap();
    EXPECT_EQ(launch.value(QStringLiteral("action")), QStringLiteral("lesson"));
    EXPECT_EQ(launch.value(QStringLiteral("source")), QStringLiteral("launch"));
    EXPECT_FALSE(runTask(receiver.onMethodCall(QStringLiteral("take"), {})).isValid());

    EXPECT_FALSE(AppShortcutsReceiver::handOver(QStringLiteral("add_word"), name));  // nobody listens yet
    ASSERT_TRUE(receiver.listen());
    // The second host blocks while handing over: it runs on its own thread.
    bool handed = false;
    // The wait below keeps this thread's event loop turning, so the receiver can answer. Joining
    // at once would block the very thread the answer comes from.
    std::thread second([&] { handed = AppShortcutsReceiver::handOver(QStringLiteral("add_word"), name); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == QStringList{QStringLiteral("changed")}; }, 5000));
    // The other thread writes the flag, so it may be read only after the join.
    second.join();
    EXPECT_TRUE(handed);
    const QVariantMap running = runTask(receiver.onMethodCall(QStringLiteral("take"), {})).toMap();
    EXPECT_EQ(running.value(QStringLiteral("action")), QStringLiteral("add_word"));
    EXPECT_EQ(running.value(QStringLiteral("source")), QStringLiteral("running"));
    EXPECT_FALSE(runTask(receiver.onMethodCall(QStringLiteral("take"), {})).isValid());
}

}  // namespace
}  // namespace tavirol::test
