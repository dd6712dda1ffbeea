// One host per data folder: a later start hands its link, tap or quick action to the
// running host over the quick actions' socket and ends; links of the application's own
// scheme read as their https form. The hand-over's lines are outside input: only lines that
// parse as one of the hand-overs reach the host, and a link reaches it as data.
#include "app_shortcuts_receiver.h"
#include "platform/link_attribution.h"

#include "support/build_paths.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <thread>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using host::AppShortcutsReceiver;
using HandOver = AppShortcutsReceiver::HandOver;
using Kind = HandOver::Kind;

// Upper bound in milliseconds for a started host to end or to write what a test waits for. The
// waits return as soon as their condition holds, so the full minute passes only when something is
// missing.
constexpr int kDeadlineMs = 60000;

// Runs parse over a table of lines. A link or notification line is a kind word, a space and a
// value, while a shortcut line is the bare action, so "add_word" gives kind shortcut and value
// "add_word".
TEST(HostSingleInstanceTest, OnlyWellFormedHandOversAreTaken) {
    struct Case {
        const char* line;
        // No value here means parse must refuse the line; the value column is then not looked at.
        std::optional<Kind> kind;
        const char* value;
    };
    // Shell characters do not by themselves refuse a line: "$(touch%20/tmp/x)" inside an https
    // link must come back unchanged. A notification is a number, with an action after a colon if
    // there is one, so "7; reboot" and "-1" are refused.
    const Case cases[] = {
        {"raise", Kind::raise, ""},
        {"add_word", Kind::shortcut, "add_word"},
        {"link tavirol://deck?code=AB12", Kind::link, "tavirol://deck?code=AB12"},
        {"link https://tavirol.link/x?a=$(touch%20/tmp/x)", Kind::link, "https://tavirol.link/x?a=$(touch%20/tmp/x)"},
        {"notification 101:save_streak", Kind::notification, "101:save_streak"},
        {"notification 7", Kind::notification, "7"},
        {"link ; rm -rf ~", std::nullopt, ""},
        {"link ", std::nullopt, ""},
        {"notification 7; reboot", std::nullopt, ""},
        {"notification -1", std::nullopt, ""},
        {"dance", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = HandOver::parse(QString::fromUtf8(c.line));
        // Ends the test on a mismatch, because the lines below dereference both optionals and rely
        // on them being set together.
        ASSERT_EQ(parsed.has_value(), c.kind.has_value()) << c.line;
        if (!parsed) continue;
        EXPECT_EQ(parsed->kind, *c.kind) << c.line;
        EXPECT_EQ(parsed->value, QString::fromUtf8(c.value)) << c.line;
        // What is sent reads back the same.
        EXPECT_EQ(HandOver::parse(parsed->line())->value, parsed->value) << c.line;
    }
}

// Sends a hand-over of each kind through the real socket and checks what the sink receives, then
// reads the kept shortcut back with the "take" call.
TEST(HostSingleInstanceTest, TheRunningHostIsToldOfEveryHandOverAndKeepsAShortcutForTake) {
    QTemporaryDir data;
    // A fresh name per run keeps this socket apart from a host already running on the machine and
    // from tests running in parallel.
    const QString name = QStringLiteral("tavirol-test-") + QUuid::createUuid().toString(QUuid::Id128);
    AppShortcutsReceiver receiver(QStringLiteral("tavirol"), data.path(), std::nullopt, name);
    std::vector<HandOver> told;
    // Set before listen(), so that no hand-over can arrive while nobody records it.
    receiver.setHandOverSink([&](const HandOver& h) { told.push_back(h); });
    ASSERT_TRUE(receiver.listen());
    // The shortcut goes last because the "take" call after the loop expects "lesson" to be
    // waiting. The link carries "$(id)" to show that it arrives as plain text.
    const std::vector<HandOver> sent{{Kind::link, QStringLiteral("tavirol://deck?code=AB12&x=$(id)")},
                                     {Kind::notification, QStringLiteral("103:save_streak")},
                                     {Kind::raise, {}},
                                     {Kind::shortcut, QStringLiteral("lesson")}};
    for (const HandOver& h : sent) {
        // The count before sending tells a new arrival from earlier ones: in the third round it is
        // 2, and the wait ends once told holds more than 2.
        const size_t before = told.size();
        bool handed = false;
        // The later start blocks while handing over: it runs on its own thread.
        std::thread later([&] { handed = AppShortcutsReceiver::handOver(h, name); });
        // qWaitFor keeps this thread's event loop turning, which the receiver needs to answer the
        // socket. The result is stored and asserted after join(), because returning from the test
        // with a joinable std::thread would terminate the program.
        const bool arrived = QTest::qWaitFor([&] { return told.size() > before; }, 20000);
        later.join();
        ASSERT_TRUE(arrived) << h.line().toStdString();
        // The other thread writes handed, so it may be read only after join().
        EXPECT_TRUE(handed);
        EXPECT_EQ(told.back().kind, h.kind);
        EXPECT_EQ(told.back().value, h.value);
    }
    // "take" answers with a map whose "action" entry is the shortcut handed over last.
    const QVariantMap taken = runTask(receiver.onMethodCall(QStringLiteral("take"), {})).toMap();
    EXPECT_EQ(taken.value(QStringLiteral("action")), QStringLiteral("lesson"));
}

// The program path holds a space on purpose, so the entry shows whether the path is quoted.
TEST(HostSingleInstanceTest, TheDesktopEntryHandlesTheSchemeAndIsMadeItsDefaultOnce) {
    QTemporaryDir data;
    AppShortcutsReceiver receiver(QStringLiteral("/opt/my apps/tavirol"), data.path(), std::nullopt);
    QStringList defaults;
    // Records each file name the receiver asks to make the default, so the calls can be counted
    // afterwards.
    receiver.setDefaultHandlerSetter([&](const QString& file) { defaults << file; });
    // The menu is set twice with the same data folder; the second call must not ask for the
    // default again.
    for (int i = 0; i < 2; ++i)
        runTask(receiver.onMethodCall(QStringLiteral("setMenu"), QVariantMap{{QStringLiteral("items"), QVariantList{}}}));
    QFile entry(receiver.desktopFile());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make this match a whole line of the entry. The quotes keep
    // "/opt/my apps/tavirol" one argument, and a launcher puts the opened link in place of %u.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/my apps/tavirol\" --open-link %u\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=x-scheme-handler/tavirol;\n"))) << text.toStdString();
    // Comparing with a list of one checks the name and the number of calls together.
    EXPECT_EQ(defaults, QStringList{QStringLiteral("tavirol.desktop")});
}

TEST(HostSingleInstanceTest, TheApplicationsSchemeReadsAsItsHttpsForm) {
    const QString domain = QStringLiteral("tavirol.link");
    struct Case {
        const char* link;
        // No value means that the link names nothing to open, as with the bare scheme or blank
        // text.
        std::optional<const char*> readable;
    };
    const Case cases[] = {
        {"tavirol://deck?~feature=shared_list&code=AB12", "https://tavirol.link/deck?~feature=shared_list&code=AB12"},
        {"tavirol://a/b?q=%20x", "https://tavirol.link/a/b?q=%20x"},
        {"tavirol://?code=AB12", "https://tavirol.link/?code=AB12"},
        {"https://tavirol.link/x?code=1", "https://tavirol.link/x?code=1"},
        {"tavirol://", std::nullopt},
        {"tavirol:///", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto readable = DesktopLinkAttribution::readableLink(QString::fromUtf8(c.link), domain);
        ASSERT_EQ(readable.has_value(), c.readable.has_value()) << c.link;
        if (readable) EXPECT_EQ(*readable, QString::fromUtf8(*c.readable)) << c.link;
    }
    // A link opened while the application runs is one more clicked event; a bare one is none.
    DesktopLinkAttribution links;
    std::vector<Json> events;
    // Without a context object the lambda runs directly inside the emitting call, so events can be
    // checked right after deliverOpened without waiting.
    QObject::connect(&links, &LinkAttributionClient::linkData, [&](const Json& d) { events.push_back(d); });
    links.deliverOpened(QStringLiteral("tavirol://"));
    links.deliverOpened(QStringLiteral("tavirol://deck?code=AB12"));
    // Fatal on a wrong count, since the next lines index the first event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["+clicked_branch_link"], true);
    EXPECT_EQ(events[0]["code"], "AB12");
}

// Runs the real host program in the fixture's folders and observes it from outside, through exit
// codes and the files it writes.
class HostSingleInstanceProgramTest : public TempDirTest {
protected:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();  // HOME, XDG_*, TMPDIR of the fixture
        // Lets the host create its windows on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Never the user's session: no notification server, no desktop settings.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // The folder in which the widget's "opened" mark is created further down.
        env.insert(QStringLiteral("TAVIROL_APP_GROUP_DIR"), path(QStringLiteral("group")));
        return env;
    }
    // Reads the first logs.txt found below the temporary folder. It gives empty text while there
    // is none, so callers can poll it from the moment the host starts, and it opens the file anew
    // each time to see lines added since.
    QString log() {
        QDirIterator it(tempPath(), {QStringLiteral("logs.txt")}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext()) return {};
        QFile f(it.next());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Starts a later host and waits for it to end; its exit code (-1: it did not end).
    int later(const QStringList& arguments) {
        QProcess host;
        host.setProcessEnvironment(environment());
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(test::hostProgram(), arguments);
        // This is false on a timeout and also when the program could not be started; both end as
        // -1. The wait after kill() lets the process go before its QProcess is destroyed.
        if (!host.waitForFinished(kDeadlineMs)) {
            host.kill();
            host.waitForFinished(5000);
            return -1;
        }
        // After a crash the exit code means nothing, so a crash is reported as -1 too.
        return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    }
};

TEST_F(HostSingleInstanceProgramTest, ALaterStartHandsItsLinkToTheRunningHostAndEnds) {
    QProcess first;
    first.setProcessEnvironment(environment());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(test::hostProgram(), QStringList{});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The later starts need a host that is already up, so the test waits for its log line and not
    // just for the process to exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(QStringLiteral("main started")); }, kDeadlineMs)) << log().toStdString();
    const auto linkEvents = [&] { return log().count(QStringLiteral("promotional link: ")); };
    // Taken as a baseline, so that link lines logged during the start do not count as the
    // hand-over.
    const qsizetype before = linkEvents();

    EXPECT_EQ(later({QStringLiteral("--open-link"), QStringLiteral("tavirol://deck?~feature=promotional_link&ref=ZZ9")}), 0);
    // Asks for exactly one more than before. The later process has ended by now, but the running
    // host may still be working on the link, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return linkEvents() == before + 1; }, kDeadlineMs)) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("/deck?~feature=promotional_link&ref=ZZ9"))) << log().toStdString();
    // The event names the link in its https form, although it was opened with the application's
    // own scheme.
    EXPECT_TRUE(log().contains(QStringLiteral("\"~referring_link\":\"https://"))) << log().toStdString();

    // A tap on the widget window marks "opened" and opens a bare "tavirol://": no link, the
    // window comes up and the tap is counted once.
    const auto widgetOpens = [&] {
        QFile events(path(QStringLiteral("data/Tavirol/tavirol/cloud/analytics.jsonl")));
        return events.open(QIODevice::ReadOnly) ? QString::fromUtf8(events.readAll()).count(QStringLiteral("\"home_widget_opened\"")) : 0;
    };
    QDir().mkpath(path(QStringLiteral("group")));
    // The mark is an empty file: its presence is the message. It must exist before the later start
    // that reports the tap.
    QFile mark(path(QStringLiteral("group/opened")));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    EXPECT_EQ(later({QStringLiteral("--open-link"), QStringLiteral("tavirol://")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return widgetOpens() == 1; }, kDeadlineMs));
    // The host removes the mark when it counts the tap, which keeps a later raise from counting it
    // again.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("group/opened"))));
    // A launcher's "--open-link" without a link only raises the window.
    EXPECT_EQ(later({QStringLiteral("--open-link")}), 0);
    EXPECT_EQ(linkEvents(), before + 1);
    EXPECT_EQ(widgetOpens(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Asks the host to close and waits for it, so that it no longer writes into the folder when
    // the fixture is torn down.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(kDeadlineMs));
}

}  // namespace
}  // namespace tavirol::test
