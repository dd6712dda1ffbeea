/*
 * Checks the path of a log line from DevLogger through masking and formatting into the log file.
 * The first tests feed text straight to the masking functions; the others log through DevLogger
 * and read back the file that logFilePod names. A manual clock fixes the timestamps, and several
 * tests replace the LogFile in the pod to control its folder. Trimming, clearing, lost files,
 * links, permissions and concurrent writers are covered on real files.
 */
#include "base/time/clock.h"
#include "services/logger/log_file.h"
#include "services/logger/logger_service.h"
#include "services/logger/sensitive_encoder.h"
#include "support/qt_printers.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <thread>

namespace tavirol {
namespace {

const QString kCollapsed = QStringLiteral("•••...•••");

TEST(SensitiveEncoderTest, MaskingTable) {
    const QString a49(49, 'a');
    const QString long50 = QStringLiteral("abc") + QString(44, 'x') + QStringLiteral("xyz");
    struct Case { QString in; QString out; };
    // Masking mostly keeps the length, with two limits. A secret value of 49 characters would give
    // 49 mask characters, more than the 24 a run may have, so it collapses. From 50 characters on,
    // the first and last three stay around 20 stars, even for a word with no key before it: "abc",
    // 44 x and "xyz" become 26 characters. A key must match as a whole name, so "mytoken" is left
    // alone although "access_token" is masked.
    const Case cases[] = {
        {"", ""},
        {"nothing to hide", "nothing to hide"},
        // header lines keep their word as written; the rest of the line goes
        {"Authorization: Bearer abc.def\nnext", "Authorization: ******\nnext"},
        {"COOKIE:  a=b; c=d", "COOKIE: ******"},
        // key=value, any letter case of the key
        {"PassWord=abc123", "PassWord=******"},
        {"TOKEN=Ab12Cd and pin: 1234", "TOKEN=****** and pin: ****"},
        {"access_token=abcdef", "access_token=******"},
        {"mytoken=abc123", "mytoken=abc123"},
        {"secret='a,b'", "secret='a,*'"},
        // JSON pairs
        {"{\"password\": \"hunter2\", \"name\": \"x\"}", "{\"password\": \"*******\", \"name\": \"x\"}"},
        {"{\"token\": \"\"}", "{\"token\": \"\"}"},
        // dotted tokens, in a value and free-standing
        {"token=\"aaaaaaaa.bbbbbbbb.cccccccc\"", "token=\"***.***.***\""},
        {"jwt aaaaaaaa.bbbbbbbb.cccccccc end", "jwt ***.***.*** end"},
        // 49 and 50 characters
        {"secret=" + a49, "secret=" + kCollapsed},
        {"secret=" + long50, "secret=abc" + QString(20, '*') + "xyz"},
        {"w " + a49, "w " + a49},
        {"w " + long50, "w abc" + QString(20, '*') + "xyz"},
        // cloud API keys
        {"key AIza" + QString(35, 'B') + " end", "key AIza" + QString(21, '*') + " end"},
        // e-mail addresses
        {"mail john.doe@example.com now", "mail j*******@e******.com now"},
        {"a@mail.example.org", "*@m***********.org"},
        // user dumps: a two-word value is blotted out in full
        {"User(displayName: John Smith, email: x)", "User(displayName: **** *****, email: x)"},
        // runs of mask characters
        {QString(24, '*'), QString(24, '*')},
        {QString(25, '*'), kCollapsed},
        {"x" + QString(12, QChar(0x2022)) + QString(13, QChar(0x00D7)) + "y", "x" + kCollapsed + "y"},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeSensitive(c.in), c.out) << c.in.toStdString();
}

TEST(SensitiveEncoderTest, Masks) {
    using namespace sensitive_masks;
    // The first word stays readable and later letters are masked. Text without any letter to mask,
    // or with a line break in it, is blotted out completely, line break included.
    EXPECT_EQ(maskKeepingLength("ab cd!"), "ab **!");
    EXPECT_EQ(maskKeepingLength("!!"), "**");
    EXPECT_EQ(maskKeepingLength("ab\ncd"), "*****");
    EXPECT_EQ(maskEmail("x@y.io"), "*@*.io");
    EXPECT_EQ(limitExcessiveEncoding(QString(30, QChar(0xFFFD))), kCollapsed);
}

class LoggerTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        // The last six digits are 123 milliseconds and 456 microseconds, so the timestamps show
        // whether the part below a millisecond is written.
        clock = std::make_shared<ManualClock>(Instant::fromMicros(1740837909123456));
        clockPod.overrideWith(clock);
    }
    QStringList fileLines() {
        QFile f(logFilePod().getFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Text that ends with a line feed splits into one extra empty element, which is checked
        // and then removed. An empty file gives just that element and so an empty list.
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        EXPECT_EQ(lines.last(), "") << "every line ends with a line feed";
        lines.removeLast();
        return lines;
    }
    // Writes through its own handle, past the logger. Numbering from 1 lets a test see which lines
    // a trim dropped.
    void writeRaw(int lineCount) {
        QFile f(logFilePod().getFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 1; i <= lineCount; ++i) f.write("line " + QByteArray::number(i) + "\n");
    }
    std::shared_ptr<ManualClock> clock;
};

TEST_F(LoggerTest, TimeAndGroupFormat) {
    const QString withMicros = DevLogger::formatTime(Instant::fromMicros(1740837909123456));
    // Formatted in local time, so the expected text is computed here and holds in any time zone.
    EXPECT_EQ(withMicros, Instant::fromMicros(1740837909123456).toLocal().toString("yyyy-MM-ddTHH:mm:ss.zzz") + "456");
    // With no microseconds left over, the text stops after the milliseconds: 23 characters instead
    // of 26.
    EXPECT_EQ(DevLogger::formatTime(Instant::fromMicros(1740837909123000)).size(), 23);
    // Groups are filled with dots up to 20 characters, and longer names are not cut.
    EXPECT_EQ(DevLogger::padGroup(QString(19, 'g')), QString(19, 'g') + ".");
    EXPECT_EQ(DevLogger::padGroup(QString(20, 'g')), QString(20, 'g'));
    EXPECT_EQ(DevLogger::padGroup(QString(21, 'g')), QString(21, 'g'));
    EXPECT_EQ(DevLogger::padGroup("navigation"), "navigation..........");
}

TEST_F(LoggerTest, EntriesInTheFile) {
    const QString time = DevLogger::formatTime(clock->now());
    DevLogger log("navigation");
    log.debug("never written");
    EXPECT_TRUE(fileLines().isEmpty());

    log.info("opened password=abc123");
    log.info("");
    log.warning("two\nlines");
    log.error("failed", LogError("token=secret1"));
    log.wtf("boom", LogError::object("Exception: user a@b.co"));
    log.empty();
    const QString head = time + " navigation.......... ";
    // The error text stands on its own line before the message it belongs to. A second message
    // line gets the icon but not the time and group, and empty() writes three lines with only the
    // icon.
    EXPECT_EQ(fileLines(), QStringList({
        "💡 " + head + "opened password=******",
        "💡 " + head,
        "⚠️ " + head + "two",
        "⚠️ lines",
        "token=*******",
        "⛔ " + head + "failed",
        "Exception: user *@*.co",
        "👾 " + head + "boom",
        "💡 ", "💡 ", "💡 ",
    }));
}

TEST_F(LoggerTest, StackFramesAreNumberedCappedAndMasked) {
    // The logger's own frame and the blank line are skipped, and the remaining frames are numbered
    // afresh from 0.
    const QString stack =
        "#0      DevLogger::error (services/logger/logger_service.cpp:1)\n"
        "#0      first (a.cpp:1)\n\n#1   second password=abc\n#2 third\n"
        "fourth\nfifth\nsixth\nseventh\neighth\nninth\ntenth";
    DevLogger log("root");
    log.warning("no error", std::nullopt, stack);
    QStringList lines = fileLines();
    // Without an error only two frames are kept, followed by the message.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "#0   first (a.cpp:1)");
    EXPECT_EQ(lines[1], "#1   second password=***");

    logFilePod().clearLogsFile();
    log.error("with error", LogError("e"), stack);
    lines = fileLines();
    // One line for the error, eight frames numbered 0 to 7, then the message.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "e");
    EXPECT_EQ(lines[8], "#7   eighth");
    EXPECT_TRUE(lines[9].startsWith("⛔ "));
}

TEST_F(LoggerTest, DelimitedEntryIsFramedAndPadded) {
    DevLogger::root().infoWithDelimiters("app starting");
    // The framed text is 10 + 12 + 10 = 32 characters, and 38 more dashes bring it to 70.
    const QString expected = "💡 " + DevLogger::formatTime(clock->now()) + " root................ " +
                             ("----------app starting----------" + QString(38, '-'));
    EXPECT_EQ(fileLines(), QStringList({expected}));
}

TEST_F(LoggerTest, TrimKeepsTheLast5000Lines) {
    writeRaw(5000);
    logFilePod().checkAndTrimLogFile();
    EXPECT_EQ(fileLines().size(), 5000);
    writeRaw(5001);
    logFilePod().checkAndTrimLogFile();
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 5000);
    EXPECT_EQ(lines.first(), "line 2");
    EXPECT_EQ(lines.last(), "line 5001");
    // The open appending output goes on at the new end.
    DevLogger("x").info("after");
    EXPECT_TRUE(fileLines().last().endsWith("after"));
    // Writing a line does not trim by itself, so the file may exceed the limit until the next
    // check.
    EXPECT_EQ(fileLines().size(), 5001);
}

TEST_F(LoggerTest, TimerTrimsOnItsInterval) {
    logFilePod().setTrimIntervalMs(20);
    logFilePod().startPeriodicLineCountCheck();
    // Written after the timer was started, so only a later tick can bring the 5003 lines down to
    // 5000.
    writeRaw(5003);
    EXPECT_TRUE(test::waitUntil([&] { return fileLines().size() == 5000; }, 3000));
}

TEST_F(LoggerTest, ClearAndAMissingFile) {
    DevLogger log("g");
    log.info("one");
    logFilePod().clearLogsFile();
    log.info("two");
    ASSERT_EQ(fileLines().size(), 1);
    EXPECT_TRUE(fileLines()[0].endsWith("two"));
    // On POSIX a handle that is still open would go on writing to the unlinked file, so the logger
    // has to notice the loss and create the file anew.
    ASSERT_TRUE(QFile::remove(logFilePod().getFile()));
    log.info("three");
    ASSERT_EQ(fileLines().size(), 1);
    EXPECT_TRUE(fileLines()[0].endsWith("three"));
}

TEST_F(LoggerTest, ConcurrentWritersAndTrimLoseNoLine) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            DevLogger log(QStringLiteral("thread%1").arg(t));
            for (int i = 0; i < 300; ++i) log.info(QStringLiteral("entry %1").arg(i));
        });
    }
    // The LogFile is fetched in the capture, on the test's thread, and shared with the trimming
    // thread.
    threads.emplace_back([file = logFilePod.get()] {
        for (int i = 0; i < 20; ++i) file->checkAndTrimLogFile();
    });
    for (auto& th : threads) th.join();
    const QStringList lines = fileLines();
    // 4 threads with 300 entries each stay far below the 5000-line limit, so the trims running
    // alongside must not drop anything.
    EXPECT_EQ(lines.size(), 1200);
    for (const QString& l : lines) ASSERT_TRUE(l.startsWith("💡 ") && l.contains(" entry ")) << l.toStdString();
}

TEST_F(LoggerTest, AFixedFolderIsCreatedAgainWhenItWentMissing) {
    const QString folder = path("logs");
    logFilePod.overrideWith(std::make_shared<LogFile>(folder));
    DevLogger log("g");
    log.info("one");
    EXPECT_EQ(logFilePod().getFile(), folder + "/logs.txt");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    log.info("two");
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("two"));
}

TEST_F(LoggerTest, AFolderAskedOnEachUseTakesTheNextLineToItsNewPlace) {
    QString folder = path("first");
    // The folder is captured by reference, so the assignment below changes what the next call
    // returns.
    logFilePod.overrideWith(std::make_shared<LogFile>([&folder] { return folder; }));
    DevLogger log("g");
    log.info("one");
    folder = path("second");
    log.info("two");
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("two"));
    QFile first(path("first/logs.txt"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(first.readAll()).trimmed().endsWith("one"));
}

mode_t modeOf(const QString& p) {
    struct stat st {};
    // lstat reports on a link itself, not its target. A failed call gives 0, which matches none of
    // the expected modes.
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(LoggerTest, TheFileIsPrivateWhateverTheUmask) {
    // With a umask of 0 nothing is taken away from the requested modes, so the private modes must
    // come from the logger itself. The umask belongs to the whole process and is put back before
    // the checks.
    const mode_t saved = ::umask(0);
    const QString folder = path("logs/deeper");
    logFilePod.overrideWith(std::make_shared<LogFile>(folder));
    DevLogger("g").info("one");
    ::umask(saved);
    EXPECT_EQ(modeOf(path("logs")), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/logs.txt"), 0600u);
    ASSERT_EQ(fileLines().size(), 1);
}

TEST_F(LoggerTest, ALinkInThePlaceOfTheFileIsNotWrittenThrough) {
    const QString folder = path("logs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = path("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("untouched\n");
    }
    // The second target does not exist: opening such a link for writing with creation allowed
    // would make the file it points to.
    for (const QString& target : {victim, path("made-through-the-link.txt")}) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(QFile::link(target, folder + "/logs.txt"));
        logFilePod.overrideWith(std::make_shared<LogFile>(folder));
        // Logging swallows the failure, while the direct calls on the LogFile below report it.
        EXPECT_NO_THROW(DevLogger("g").info("secret line"));
        EXPECT_THROW(logFilePod().getFile(), LogFileError);
        EXPECT_THROW(logFilePod().clearLogsFile(), LogFileError);
        EXPECT_THROW(logFilePod().checkAndTrimLogFile(), LogFileError);
        // Removes the link and not its target, which frees the name for the next round.
        ASSERT_TRUE(QFile::remove(folder + "/logs.txt"));
    }
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "untouched\n");
    EXPECT_FALSE(QFile::exists(path("made-through-the-link.txt")));
}

// Finding the folder may log (the temporary folder reports a refused folder); that line is
// written before the one being written, for every operation that asks for the folder.
TEST_F(LoggerTest, ALineLoggedWhileTheFolderIsFoundIsWrittenFirst) {
    const QString folder = path("logs");
    bool reading = false;  // the test's own reads ask for the folder too
    logFilePod.overrideWith(std::make_shared<LogFile>([folder, &reading] {
        // Logging from inside the folder lookup enters the same LogFile again, so this also checks
        // that the nested call neither hangs nor recurses without end.
        if (!reading) DevLogger("probe").info("folder asked");
        return folder;
    }));
    const auto messages = [&] {
        reading = true;
        QStringList out;
        // Fields 0 to 2 are icon, time and group; everything from field 3 on is the message,
        // including its spaces.
        for (const QString& line : fileLines()) out.append(line.section(' ', 3));
        reading = false;
        return out;
    };
    DevLogger("g").info("one");
    EXPECT_EQ(messages(), QStringList({"folder asked", "one"}));
    logFilePod().clearLogsFile();
    // The remaining line comes from the lookup made by the clear itself; the two older lines are
    // gone.
    EXPECT_EQ(messages(), QStringList({"folder asked"}));
    logFilePod().checkAndTrimLogFile();
    EXPECT_EQ(messages(), QStringList({"folder asked", "folder asked"}));
}

TEST_F(LoggerTest, ALogFileThatCannotBeOpenedNeverThrowsIntoTheCaller) {
    // The lookup fails on each use, so every kind of write below meets the exception and has to
    // keep it from the caller.
    logFilePod.overrideWith(std::make_shared<LogFile>([]() -> QString { throw std::runtime_error("no folder"); }));
    const DevLogger log("g");
    EXPECT_NO_THROW(log.info("dropped"));
    EXPECT_NO_THROW(log.error("dropped", LogError("e")));
    EXPECT_NO_THROW(log.infoWithDelimiters("dropped"));
    EXPECT_NO_THROW(log.empty());
}

}  // namespace
}  // namespace tavirol
