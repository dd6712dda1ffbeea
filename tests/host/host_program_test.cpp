// Starts the desktop host with its folders inside a temporary folder, lets it write a
// screenshot of the root view and checks the window picture and the log file.
#include "shared/utils/json.h"
#include "support/build_paths.h"
#include "support/temp_dir_fixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

namespace tavirol {
namespace {

using HostProgramTest = test::TempDirTest;

// Starts the real host program as a child process and judges it from outside: by exit code,
// output, the screenshot and the log. The fixture's environment points its folders into a
// temporary folder, and the offscreen platform spares it a display. This helper searches that
// folder for the log and gives an empty string while there is none, which the quick-action test
// relies on when it polls. Each wait has a limit, so a host that hangs fails the test instead of
// blocking the run.
QString findLogFile(const QString& root) {
    QDirIterator it(root, {QStringLiteral("logs.txt")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

TEST_F(HostProgramTest, ScreenshotExitsCleanlyAndLogsTheStart) {
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();  // HOME, XDG_*, TMPDIR of the fixture
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    // Error output goes straight to the test's own, so a failed start can be understood from the
    // test log.
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString png = path(QStringLiteral("out.png"));
    host.start(test::hostProgram(), {QStringLiteral("--screenshot"), png});
    ASSERT_TRUE(host.waitForStarted(10000));
    ASSERT_TRUE(host.waitForFinished(60000)) << "the host did not exit";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);

    const QImage shot(png);
    // A null image covers both a file that was not written and one that cannot be decoded.
    ASSERT_FALSE(shot.isNull()) << "no PNG at " << png.toStdString();
    EXPECT_GT(shot.width(), 0);
    EXPECT_GT(shot.height(), 0);

    const QString logPath = findLogFile(tempPath());
    ASSERT_FALSE(logPath.isEmpty()) << "no logs.txt under the temporary folder";
    // The user's own runtime folder, not the machine-wide temporary one; private.
    EXPECT_EQ(logPath, path(QStringLiteral("runtime/tavirol/tmp/logs.txt")));
    // On Unix Qt reports the current user's rights next to the owner's. With the user bits masked
    // out, owner read and write must be all that is left, so any group or other bit fails.
    EXPECT_EQ(QFile::permissions(logPath) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    for (const QString& message : {QStringLiteral("app starting"), QStringLiteral("main started")}) {
        // Ten dashes on each side, then filled with dashes to 70 characters: "app starting" has
        // 12, the frame makes it 32, and 38 more follow.
        const QString framed = (QStringLiteral("----------") + message + QStringLiteral("----------"))
                                   .leftJustified(70, QLatin1Char('-'));
        // The fraction of a second may have three or six digits, and "root" is filled with dots to
        // 20 characters. The multiline option makes the anchors match at each line, so the entry
        // must fill its line exactly.
        const QRegularExpression entry(
            QStringLiteral("^💡 \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})? root\\.{16} ") +
                QRegularExpression::escape(framed) + QStringLiteral("$"),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(entry.match(log).hasMatch()) << message.toStdString() << " not found in:\n" << log.toStdString();
    }
    EXPECT_LT(log.indexOf(QStringLiteral("app starting")), log.indexOf(QStringLiteral("main started")));
    // The cloud start found the host's options, and their API key never reached the log.
    EXPECT_FALSE(log.contains(QStringLiteral("start failed!"))) << log.toStdString();
    QFile options(test::hostAssetsDir() + QStringLiteral("/cloud_options.json"));
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    const QString apiKey = QString::fromStdString(Json::parse(options.readAll().toStdString())["apiKey"].get<std::string>());
    // Checked before the search, so that the next line looks for a whole key and not for some
    // empty or shortened text.
    ASSERT_EQ(apiKey.size(), 39);
    EXPECT_FALSE(log.contains(apiKey));
}

TEST_F(HostProgramTest, TheStartUpReportPrintsTheTimeOfTheFirstFrameShowingTheAskedItem) {
    // No item named: the initial screen's; a named one: the first frame that shows it.
    for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--startup-report-item"),
                                                                 QStringLiteral("initialScreenAnimation")}}) {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(env);
        // Unlike the screenshot test, this one leaves the output channels separate, so the pattern
        // is matched against standard output alone.
        host.start(test::hostProgram(), QStringList{QStringLiteral("--startup-report")} + extra);
        ASSERT_TRUE(host.waitForStarted(10000));
        ASSERT_TRUE(host.waitForFinished(60000)) << "the host did not exit";
        EXPECT_EQ(host.exitCode(), 0) << extra.join(' ').toStdString();
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        // The line may stand among others, but it must hold nothing except the name and a whole
        // number.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^first_frame_ms=\\d+$"), QRegularExpression::MultilineOption)
                        .match(out)
                        .hasMatch())
            << extra.join(' ').toStdString() << ": " << out.toStdString();
    }
}

TEST_F(HostProgramTest, AQuickActionWithoutAUserIsLoggedAndAMalformedOneIsRefused) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();  // HOME, XDG_*, TMPDIR of the fixture
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An unknown action and an id that is not a number must both be turned down while the
    // arguments are read: exit code 2 and the usage text, with no host left running.
    for (const char* bad : {"--shortcut=dance", "--open-notification=abc"}) {
        QProcess refused;
        refused.setProcessEnvironment(env);
        refused.start(test::hostProgram(), {QString::fromUtf8(bad)});
        ASSERT_TRUE(refused.waitForFinished(60000));
        EXPECT_EQ(refused.exitCode(), 2) << bad;
        EXPECT_TRUE(refused.readAllStandardError().contains("Usage:")) << bad;
    }

    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(test::hostProgram(), {QStringLiteral("--shortcut"), QStringLiteral("lesson")});
    ASSERT_TRUE(host.waitForStarted(10000));
    QString log;
    // Reads the log anew on every call, because the host is still writing it. Until the file can
    // be opened, the text stays as it was and the answer is false.
    const auto logged = [&] {
        const QString file = findLogFile(tempPath());
        QFile f(file);
        if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) log = QString::fromUtf8(f.readAll());
        return log.contains(QStringLiteral("Shortcut lesson from launch: signed_out"));
    };
    // The loop looks about every 100 ms and stops when the line is there, after 60 seconds or when
    // the host has ended. Waiting for the exit serves as the pause, so a crash is noticed at once.
    QElapsedTimer waited;
    waited.start();
    while (!logged() && waited.elapsed() < 60000 && host.state() == QProcess::Running) host.waitForFinished(100);
    // One more look after the loop catches a line written just before the host ended or the time
    // ran out.
    EXPECT_TRUE(logged()) << log.toStdString();
    // With a quick action the host stays open like a normal start, so it has to be told to quit
    // and must then do so in time.
    host.terminate();
    ASSERT_TRUE(host.waitForFinished(60000));
}

}  // namespace
}  // namespace tavirol
