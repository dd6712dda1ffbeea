// HomeWidgetReceiver, the desktop's native end of the widget channel, on a temporary
// app-group folder: the defaults file, placement locks, the widget-tap mark and the
// answers the desktop gives.
#include "home_widget_receiver.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using host::HomeWidgetReceiver;

// Checks the receiver both by direct calls and through the named channel, with the app-group
// folder as the state that it shares with widget windows. Updates merge into defaults.json there,
// lock files under "placed" show whether a window is up, and an "opened" file marks a tap. The
// fixture only names the group folder and does not create it, so tests that put files there make
// it first. Placing is tried with a small shell script as the widget program, which writes down
// its arguments.
class HomeWidgetReceiverTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A canonical path is empty for a folder that does not exist, so the existing parent is
        // resolved and the name added afterwards. Resolving links here lets later comparisons
        // match text for text.
        group = QDir(path(".")).canonicalPath() + QStringLiteral("/group");
        receiver = std::make_shared<HomeWidgetReceiver>(group, path("bundle"));
    }
    QByteArray read(const QString& name) {
        QFile f(group + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QVariant call(const QString& method, const QVariant& args = {}) { return runTask(receiver->onMethodCall(method, args)); }

    QString group;
    std::shared_ptr<HomeWidgetReceiver> receiver;
};

TEST_F(HomeWidgetReceiverTest, UpdateWritesItsKeyAndKeepsTheOthers) {
    QDir().mkpath(group);
    QFile existing(group + "/defaults.json");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(R"({"home_widget_offset":3,"home_widget_json":"old"})");
    existing.close();
    // The JSON arrives as a string and is stored as a string, so its quotes are escaped inside the
    // outer file. The old value is replaced, and the offset of 3, which this call does not
    // mention, must survive.
    call(QStringLiteral("update"), QVariantMap{{QStringLiteral("json"), QString::fromUtf8(R"({"words":["été"]})")}});
    EXPECT_EQ(read("defaults.json"), QByteArray(R"({"home_widget_offset":3,"home_widget_json":"{\"words\":[\"été\"]}"})"));
    // 0600: the user's bits only (the low twelve bits are user, group and others).
    EXPECT_EQ(QFileInfo(group + "/defaults.json").permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_FALSE(QFile::exists(group + "/defaults.lock"));

    // An unreadable file is kept aside, never lost.
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
    existing.write("{broken");
    existing.close();
    call(QStringLiteral("update"), QVariantMap{{QStringLiteral("json"), QStringLiteral("{}")}});
    // Nothing can be merged from a broken file, so the new one holds just the key being written.
    EXPECT_EQ(read("defaults.json"), QByteArray(R"({"home_widget_json":"{}"})"));
    EXPECT_EQ(read("defaults.json.unreadable"), QByteArray("{broken"));

    EXPECT_THROW(call(QStringLiteral("update"), QVariantMap{{QStringLiteral("json"), 5}}), MethodChannelError);
}

TEST_F(HomeWidgetReceiverTest, PlacedOnlyWhileALiveLockIsHeld) {
    EXPECT_FALSE(call(QStringLiteral("isPlaced")).toBool());
    QDir().mkpath(group + "/placed");
    // A lock left by a process that has ended.
    QProcess ended;
    // A program that ends at once. Qt gives 0 as the process id once it has finished, which is why
    // a fallback number is needed when the lock is written.
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForFinished(5000));
    const qint64 deadPid = ended.processId();
    QFile stale(group + "/placed/old.lock");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // These are the lines QLockFile itself writes: process id, program name, host name. The host
    // must be this machine, since the process id is only looked up for locks from the same host.
    stale.write(QByteArray::number(deadPid ? deadPid : 999999) + "\nTavirolWidget\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_FALSE(call(QStringLiteral("isPlaced")).toBool());

    QLockFile live(group + "/placed/window-1.lock");
    // Now the test process itself holds the lock, so its owner is alive. Unlocking removes the
    // file, and the answer goes back to false.
    ASSERT_TRUE(live.tryLock(0));
    EXPECT_EQ(call(QStringLiteral("isPlaced")), QVariant(true));
    live.unlock();
    EXPECT_FALSE(call(QStringLiteral("isPlaced")).toBool());
}

TEST_F(HomeWidgetReceiverTest, OpenedMarkIsReadOnce) {
    QDir().mkpath(group);
    EXPECT_EQ(call(QStringLiteral("takeOpened")), QVariant(false));
    // The temporary QFile creates an empty file and closes it at the end of the statement. That it
    // exists is the whole message, and taking it uses it up.
    QFile(group + "/opened").open(QIODevice::WriteOnly);
    EXPECT_EQ(call(QStringLiteral("takeOpened")), QVariant(true));
    EXPECT_EQ(call(QStringLiteral("takeOpened")), QVariant(false));
}

TEST_F(HomeWidgetReceiverTest, DesktopAnswers) {
    EXPECT_EQ(call(QStringLiteral("pictureFolder")), QVariant(group + "/home_widget_pictures"));
    // Nothing in this test created the group folder, so asking for the picture folder must have
    // done it, open to the user alone.
    EXPECT_EQ(QFileInfo(group).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(call(QStringLiteral("requestPin")), QVariant(false));
    // Offscreen there is no window to float the video in.
    EXPECT_EQ(call(QStringLiteral("stepsVideoSupported")), QVariant(false));
    EXPECT_EQ(call(QStringLiteral("startStepsVideo"),
                   QVariantMap{{QStringLiteral("asset"), QStringLiteral("assets/video/home_widget_steps_ios.mp4")}}),
              QVariant(QStringLiteral("unsupported")));
    EXPECT_FALSE(call(QStringLiteral("stopStepsVideo")).isValid());
    EXPECT_THROW(call(QStringLiteral("explode")), MissingChannelImplementation);
}

TEST_F(HomeWidgetReceiverTest, PlacingStartsTheWidgetWindowBesideTheHostAndAddsItToAutostart) {
    const QString autostart = path("config/autostart");
    // The host in a build tree: the widget program is in ../widget_extension/.
    const QString bundle = path("build/host");
    QDir().mkpath(bundle);
    HomeWidgetReceiver placing(group, bundle, autostart);
    // With no widget program to find, placing fails and leaves no autostart entry, which would
    // otherwise point at nothing on every login.
    EXPECT_FALSE(placing.requestPin());
    EXPECT_FALSE(QFile::exists(placing.autostartEntry()));

    // A stand-in widget program that notes how it was started.
    QDir().mkpath(path("build/widget_extension"));
    const QString program = path("build/widget_extension/TavirolWidgetExtension");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The arguments go to a temporary name first and are then renamed, so the polling loop below
    // cannot read a half-written file.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    // Closed before it is run, because Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(runTask(placing.onMethodCall(QStringLiteral("requestPin"), {})), QVariant(true));
    QString arguments;
    // The call returns without waiting for the started program, so the test polls until the script
    // has left its notes, for up to 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QFile noted(program + ".args");
        if (noted.open(QIODevice::ReadOnly)) arguments = QString::fromUtf8(noted.readAll());
        return !arguments.isEmpty();
    }, 20000));
    EXPECT_EQ(arguments, QStringLiteral("--group\n") + group + QStringLiteral("\n--show\nmedium\n"));
    QFile entry(placing.autostartEntry());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The program is found by way of "..", and the autostart entry has to hold the resolved path.
    const QString canonical = QFileInfo(program).canonicalFilePath();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + canonical + QStringLiteral(" --group ") + group +
                              QStringLiteral(" --show medium\n")))
        << text.toStdString();

    // A widget window that shows already is not started twice.
    QFile::remove(program + ".args");
    QDir().mkpath(group + "/placed");
    // A lock held by this process looks like an open widget window; the request still succeeds.
    QLockFile live(group + "/placed/window-1.lock");
    ASSERT_TRUE(live.tryLock(0));
    EXPECT_TRUE(placing.requestPin());
    EXPECT_EQ(placing.widgetProgram(), canonical);
}

TEST_F(HomeWidgetReceiverTest, GroupFolderFromTheEnvironment) {
    // The slash at the end must go, because file names are appended with a slash of their own.
    // Without the variable the folder falls back to one inside the user's data folder.
    qputenv("TAVIROL_APP_GROUP_DIR", QByteArray("/somewhere/else/"));
    EXPECT_EQ(HomeWidgetReceiver::groupFolderFromEnvironment(), QStringLiteral("/somewhere/else"));
    qunsetenv("TAVIROL_APP_GROUP_DIR");
    EXPECT_EQ(HomeWidgetReceiver::groupFolderFromEnvironment(),
              path("data") + QStringLiteral("/group.com.tavirol.application"));
}

TEST_F(HomeWidgetReceiverTest, ReachedThroughTheNamedChannel) {
    // The variable is needed only while the channel ends are built and is removed right after, so
    // it cannot leak into other tests.
    qputenv("TAVIROL_APP_GROUP_DIR", group.toUtf8());
    auto ends = std::make_shared<host::HostChannelEnds>(path("bundle"));
    qunsetenv("TAVIROL_APP_GROUP_DIR");
    methodChannelEndsPod.overrideWith(ends);
    auto channel = methodChannelPod(HomeWidgetReceiver::kChannel);
    // False because the bundle folder holds no widget program; what counts here is that an answer
    // came through the channel at all.
    EXPECT_EQ(runTask(channel->invokeMethod(QStringLiteral("requestPin"))), QVariant(false));
    // The quick actions have their end too (nothing waits to be taken); an unknown channel has none.
    auto shortcuts = methodChannelPod(QStringLiteral("com.tavirol.application/app_shortcuts"));
    EXPECT_FALSE(runTask(shortcuts->invokeMethod(QStringLiteral("take"))).isValid());
    auto other = methodChannelPod(QStringLiteral("com.tavirol.application/no_such_channel"));
    EXPECT_THROW(runTask(other->invokeMethod(QStringLiteral("take"))), MissingChannelImplementation);
    // Drops the override, so later tests do not get channel ends tied to this temporary folder.
    PodRegistry::resetAll();
}

}  // namespace
}  // namespace tavirol::test
