/*
 * Starts the database service in a temporary folder and judges it by what it leaves behind: the
 * log text, the file on disk and the published handle. The tests that run init drive it to its end
 * with QCoro::waitFor and then compare log lines, often in order. The log is also how a test
 * learns that the statistics worker is done: TearDown waits for a statistics line, so a fixture
 * test that starts no worker writes one itself. The last two tests call the statistics functions
 * directly, without init.
 */
#include "main/isar_collections.h"
#include "services/file_system/file_system_service.h"
#include "services/isar/isar_service.h"
#include "shared/models/learning_course.h"
#include "services/logger/log_file.h"
#include "services/logger/logger_service.h"
#include "support/log_text.h"
#include "support/temp_dir_fixture.h"

#include <QCoroTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

namespace tavirol {
namespace {

using test::logText;


// Every text must appear, each after the one before.
::testing::AssertionResult inOrder(const QString& text, const QStringList& parts) {
    // The search resumes behind the previous match, so matches can't overlap and a text listed
    // twice must occur twice. In "aba", {"ab", "a"} passes (0, then 2), but {"ab", "ba"} fails
    // because the second search starts at 2.
    qsizetype from = 0;
    for (const auto& p : parts) {
        const auto at = text.indexOf(p, from);
        if (at < 0) return ::testing::AssertionFailure() << "missing or out of order: " << p.toStdString() << "\n" << text.toStdString();
        from = at + p.size();
    }
    return ::testing::AssertionSuccess();
}

// The error text of a task, none when it succeeds. (QCoro::waitFor on a task that throws
// does not return, so failures are caught inside a coroutine.)
template <class T>
QCoro::Task<std::optional<std::string>> errorOf(QCoro::Task<T> task) {
    // Only IsarError becomes a text; another exception type leaves this coroutine as well. The
    // task's value is dropped, so success and failure differ only in whether the optional is
    // filled.
    try {
        co_await std::move(task);
    } catch (const isar::IsarError& e) {
        co_return std::string(e.what());
    }
    co_return std::nullopt;
}

class IsarServiceTest : public test::TempDirTest {
protected:
    // Either a result or an error ends the wait. The outcome of waitUntil is ignored, so a line
    // that never comes costs time but does not fail the test. The base TearDown has to come last,
    // after the worker has reported.
    void TearDown() override {
        // The statistics worker reports on its own time; let it finish inside this test.
        test::waitUntil([] { return logText().contains("database stats:") || logText().contains("error logging database stats"); });
        test::TempDirTest::TearDown();
    }
};

// Repairs that record their order and fail as told.
class ScriptedRepairs final : public IsarRepairs {
public:
    // A name is added before the throw, so a repair that fails still shows up here.
    std::vector<std::string> calls;
    bool throwFirst = false, throwSecond = false, throwThird = false;
    int delayMs = 0;
    // Not owned. While it is null the check below is skipped, and publishedDuringRepairs staying
    // false then proves nothing.
    IsarService* service = nullptr;
    bool publishedDuringRepairs = false;

    QCoro::Task<LanguagePairOutcome> migrateLanguagePairFormats(isar::Isar&) override {
        calls.push_back("pairs");
        if (delayMs > 0) {
            // Awaiting the timer hands control back to the event loop, which lets a test act while
            // init is held inside this repair. The timer repeats by default, but it ends with this
            // block after one timeout.
            QTimer t;
            t.start(delayMs);
            co_await t;
        }
        // Looked at after the delay, and before a possible throw, so the check also happens in a
        // run where this repair fails.
        if (service && service->published()) publishedDuringRepairs = true;
        if (throwFirst) throw std::runtime_error("pairs broke");
        co_return LanguagePairOutcome{true, "MigrationResult(words: 2)"};
    }
    // The count returned here ends up in the log: 4 gives "Fixed language codes for 4 courses".
    QCoro::Task<std::int64_t> fixLearningCourseLanguageCodes(isar::Isar&) override {
        calls.push_back("codes");
        if (throwSecond) throw std::runtime_error("codes broke");
        co_return 4;
    }
    QCoro::Task<std::int64_t> migrateFlashcardsSessionOutcome(isar::Isar&) override {
        calls.push_back("outcomes");
        if (throwThird) throw std::runtime_error("outcomes broke");
        co_return 3;
    }
};

TEST_F(IsarServiceTest, FirstStartCreatesTheFileLogsInOrderAndPublishes) {
    IsarService service;
    service.setCollections(isarCollections());
    const QString file = QCoro::waitFor(service.getDatabaseFile());
    EXPECT_EQ(file, fileSystemServicePod().appDocumentsDirectory() + "/isar/isar_db.isar");
    // Asking for the path must not create anything; the file appears only through init.
    EXPECT_FALSE(QFileInfo::exists(file));

    QCoro::waitFor(service.init());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QCoro::waitFor(service.getDatabaseFile()), file);
    EXPECT_TRUE(inOrder(logText(), {"starting isar", "isar started", "running language pair migration",
                                    "no data needed migration", "running LearningCourse language codes fix",
                                    "running flashcards session outcome migration"}));
    // An empty database gives the repairs nothing to change, and a count of zero must not produce
    // a result line.
    EXPECT_FALSE(logText().contains("Fixed language codes"));
    EXPECT_FALSE(logText().contains("Migrated "));
    auto first = QCoro::waitFor(service.isar());
    ASSERT_TRUE(first);
    // Compares the pointers: repeated calls hand out the same handle and do not open another one.
    EXPECT_EQ(QCoro::waitFor(service.isar()), first);
    EXPECT_EQ(first->path(), file);
    // Opened on a worker, the handle lives on this thread: a listener whose context is the
    // handle hears a commit at once.
    EXPECT_EQ(first->thread(), QThread::currentThread());
    // No event loop runs between the commit and the check. Were the signal queued to another
    // thread, the list would still be empty at the comparison.
    QStringList heard;
    QObject::connect(first.get(), &isar::Isar::collectionChanged, first.get(),
                     [&heard](const QString& collection) { heard << collection; });
    LearningCourse course;
    first->writeTxn([&] { first->collection<LearningCourse>().put(course); });
    EXPECT_EQ(heard, QStringList{"LearningCourse"});

    ASSERT_TRUE(test::waitUntil([] { return logText().contains("database stats:"); }));
    // The course written above is in none of these counts, which cover terms, recordings and
    // sessions. The database size in front of the limit is left out of the comparison because it
    // depends on the file.
    EXPECT_TRUE(logText().contains(
        "(limit: 1024mb); terms count: 0 (size: 0.0mb); recordings count: 0 (size: 0.0mb); "
        "sessions count: 0 (size: 0.0mb, repetitions count: 0)"));
    EXPECT_TRUE(QCoro::waitFor(errorOf(service.init())));  // once per process
}

TEST_F(IsarServiceTest, AThrowingRepairIsLoggedAndTheNextStillRuns) {
    IsarService service;
    service.setCollections(isarCollections());
    auto repairs = std::make_shared<ScriptedRepairs>();
    // Two failures in a row show that each repair is guarded separately; one guard around all
    // three would stop the calls at "pairs".
    repairs->throwFirst = true;
    repairs->throwSecond = true;
    // Lets the first repair see whether the handle is already out. Publishing before the repairs
    // would hand callers data that is not repaired yet.
    repairs->service = &service;
    service.setRepairs(repairs);
    QCoro::waitFor(service.init());
    EXPECT_EQ(repairs->calls, (std::vector<std::string>{"pairs", "codes", "outcomes"}));
    EXPECT_FALSE(repairs->publishedDuringRepairs);
    // The first repair's error text is part of its failure line, while for the second the error
    // text has to come before the line that says it failed.
    EXPECT_TRUE(inOrder(logText(), {"running language pair migration", "error during language pair migration: pairs broke",
                                    "running LearningCourse language codes fix", "codes broke",
                                    "❌ LearningCourse language codes fix failed",
                                    "running flashcards session outcome migration",
                                    "✅ Migrated 3 flashcards session outcomes"}));
    EXPECT_TRUE(QCoro::waitFor(service.isar()));
}

TEST_F(IsarServiceTest, SuccessfulRepairsLogTheirResults) {
    IsarService service;
    auto repairs = std::make_shared<ScriptedRepairs>();
    // The failure sits in the last repair this time: no later repair follows it, but the handle
    // must still be published.
    repairs->throwThird = true;
    service.setRepairs(repairs);
    QCoro::waitFor(service.init());
    EXPECT_TRUE(inOrder(logText(), {"migration completed: MigrationResult(words: 2)", "✅ Fixed language codes for 4 courses",
                                    "outcomes broke", "❌ Flashcards session outcome migration failed"}));
    EXPECT_TRUE(service.published());
}

TEST_F(IsarServiceTest, AWaiterGetsTheHandleAfterTheRepairs) {
    IsarService service;
    auto repairs = std::make_shared<ScriptedRepairs>();
    repairs->delayMs = 20;
    service.setRepairs(repairs);
    // Before init has been called there is nothing to wait for, so isar() must fail at once
    // instead of suspending forever.
    EXPECT_TRUE(QCoro::waitFor(errorOf(service.isar())));  // init never started
    // A QCoro task runs from the call up to its first suspension, so init is under way without
    // being awaited. From here on isar() has to wait, where it failed a line earlier.
    auto init = service.init();
    auto waiter = service.isar();  // init is inside the first repair now
    EXPECT_FALSE(service.published());
    // Waiting for the waiter runs the event loop, and that also moves init forward. Init is
    // awaited afterwards so that its coroutine has finished before the service goes out of scope.
    auto handle = QCoro::waitFor(std::move(waiter));
    QCoro::waitFor(std::move(init));
    EXPECT_EQ(handle, service.published());
    ASSERT_TRUE(handle);
}

TEST_F(IsarServiceTest, AFailedOpenReachesTheCallerAndEveryWaiter) {
    // A file where the folder should be: the folder cannot be created.
    const QString docs = path("docs");
    QDir().mkpath(docs);
    QFile blocker(docs + "/isar");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IsarService service([docs] { return docs; });
    EXPECT_TRUE(QCoro::waitFor(errorOf(service.init())));
    // This call comes after init has already failed, so the service must remember the failure.
    // Otherwise the caller would wait for a handle that never comes.
    const auto waiterError = QCoro::waitFor(errorOf(service.isar()));
    ASSERT_TRUE(waiterError);
    EXPECT_NE(waiterError->find("failed to open"), std::string::npos);
    EXPECT_FALSE(service.published());
    EXPECT_FALSE(logText().contains("starting isar"));
    // Nothing started, so nothing will report statistics: write a marker for TearDown.
    DevLogger(QStringLiteral("test")).info(QStringLiteral("database stats: none"));
}

// An open begun ahead is the one init publishes, with init's log as always; one begun for
// a folder that is no longer the current one is not taken, and a folder that cannot be
// made still fails in init.
TEST_F(IsarServiceTest, AnOpenBegunAheadIsTakenOverByInit) {
    QString docs = path("ahead");
    IsarService service([&docs] { return docs; });
    service.setCollections(isarCollections());
    service.beginOpening();
    const QString file = docs + "/isar/isar_db.isar";
    // The file appearing without init proves that the open really runs ahead. The log has to stay
    // silent until init, or the usual order of lines would change.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(file); }));
    EXPECT_FALSE(logText().contains("starting isar"));
    QCoro::waitFor(service.init());
    EXPECT_TRUE(inOrder(logText(), {"starting isar", "isar started", "running language pair migration",
                                    "running flashcards session outcome migration"}));
    ASSERT_TRUE(service.published());
    EXPECT_EQ(service.published()->path(), file);
    service.beginOpening();  // after init: nothing
    EXPECT_EQ(QCoro::waitFor(service.isar()), service.published());

    // The lambda reads this variable by reference, so changing it later changes the folder the
    // service is given. The wait for the file makes sure the early open has used "before" by then;
    // init must afterwards publish the file under "after".
    QString moved = path("before");
    IsarService movedService([&moved] { return moved; });
    movedService.beginOpening();
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(moved + "/isar/isar_db.isar"); }));
    moved = path("after");
    QCoro::waitFor(movedService.init());
    ASSERT_TRUE(movedService.published());
    EXPECT_EQ(movedService.published()->path(), path("after") + "/isar/isar_db.isar");

    const QString blocked = path("blocked");
    QDir().mkpath(blocked);
    QFile blocker(blocked + "/isar");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // beginOpening has no caller to report to, so the folder error must be kept or met again and
    // come out of init.
    IsarService failing([blocked] { return blocked; });
    failing.beginOpening();
    EXPECT_TRUE(QCoro::waitFor(errorOf(failing.init())));
    EXPECT_FALSE(failing.published());
}

// The worker's failure reaches the log with its own text, not that of the wrapper the
// worker's future puts around it.
TEST_F(IsarServiceTest, AFailingStatisticsWorkerLogsTheRealError) {
    // A file that is not a database: the open fails, and so does the statistics read.
    const QString docs = path("docs");
    QDir().mkpath(docs + "/isar");
    QFile garbage(docs + "/isar/isar_db.isar");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The content matters: SQLite accepts an empty file as a new database, but 8192 bytes without
    // its header are refused as "not a database".
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    IsarService service([docs] { return docs; });
    service.setCollections(isarCollections());
    EXPECT_TRUE(QCoro::waitFor(errorOf(service.init())));

    ASSERT_TRUE(test::waitUntil([] { return logText().contains("error logging database stats: "); })) << logText().toStdString();
    const QString log = logText();
    // Cuts the log down to the one line that starts with this message. The failed open may log the
    // same SQLite text elsewhere, and that must not satisfy the checks below.
    const QString line = log.mid(log.indexOf("error logging database stats: ")).section('\n', 0, 0);
    EXPECT_TRUE(line.contains("not a database")) << line.toStdString();
    EXPECT_FALSE(line.contains("std::exception")) << line.toStdString();
}

TEST_F(IsarServiceTest, TheProviderUsesTheDocumentsFolderAndAGivenFolderIsAskedEachTime) {
    EXPECT_EQ(QCoro::waitFor(isarServicePod().getDatabaseFile()),
              fileSystemServicePod().appDocumentsDirectory() + "/isar/isar_db.isar");
    EXPECT_FALSE(isarServicePod().published());

    // Captured by reference, so the second assignment shows whether the folder is asked for again:
    // a path cached at the first call would still end in "first/isar".
    QString docs = path("first");
    IsarService service([&docs] { return docs; });
    EXPECT_EQ(service.databaseFolder(), path("first") + "/isar");
    docs = path("second");
    EXPECT_EQ(QCoro::waitFor(service.getDatabaseFile()), path("second") + "/isar/isar_db.isar");
    DevLogger(QStringLiteral("test")).info(QStringLiteral("database stats: none"));
}

// Stand-ins with the collection names the statistics read.
struct StatTerm {
    // The statistics find a collection by its stored name, "WordIsar", not by the C++ type, so a
    // small struct can take the place of the real record.
    isar::Id id = isar::kAutoIncrement;
    QString userId;
    // A function-local static is built once and keeps its address, which the schema lists need
    // because they hold pointers.
    static const isar::CollectionSchema<StatTerm>& isarSchema() {
        static const auto s = isar::CollectionSchema<StatTerm>("WordIsar", &StatTerm::id).property("userId", &StatTerm::userId);
        return s;
    }
};
struct StatSession {
    isar::Id id = isar::kAutoIncrement;
    // Repetitions are counted as entries of this list, so plain numbers serve as well as full
    // objects.
    std::vector<int> wordStats;
    static const isar::CollectionSchema<StatSession>& isarSchema() {
        static const auto s =
            isar::CollectionSchema<StatSession>("FlashcardsSession", &StatSession::id).embedded("wordStats", &StatSession::wordStats);
        return s;
    }
};

TEST_F(IsarServiceTest, StatisticsCountThroughASecondHandle) {
    const std::vector<const isar::SchemaInfo*> schemas = {&StatTerm::isarSchema(), &StatSession::isarSchema()};
    auto db = isar::Isar::open({.directory = tempPath(), .name = "stats", .schemas = schemas, .maxSizeMiB = 1024});
    db->writeTxn([&] {
        for (int i = 0; i < 3; ++i) {
            StatTerm t{isar::kAutoIncrement, "u"};
            db->collection<StatTerm>().put(t);
        }
        // Lists of 2, 3 and 0 entries give 3 sessions but 2 + 3 + 0 = 5 repetitions; the empty
        // list counts as a session and adds no repetition.
        for (auto list : {std::vector<int>{1, 2}, std::vector<int>{3, 4, 5}, std::vector<int>{}}) {
            StatSession s{isar::kAutoIncrement, list};
            db->collection<StatSession>().put(s);
        }
    });
    // Gets folder, name and schemas instead of the open handle, so it reads the committed rows
    // through its own one while db stays open.
    const IsarStats stats = IsarService::loadStats(tempPath(), "stats", 1024, schemas);
    EXPECT_EQ(stats.termsCount, 3);
    EXPECT_EQ(stats.sessionsCount, 3);
    EXPECT_EQ(stats.repetitionsCount, 5);
    EXPECT_EQ(stats.recordingsCount, 0);  // not a collection of this database
    EXPECT_EQ(stats.recordingsMb, 0.0);
    EXPECT_GE(stats.databaseMb, stats.termsMb);
    EXPECT_EQ(db->collection<StatTerm>().count(), 3);  // the main handle stays usable
    DevLogger(QStringLiteral("test")).info(QStringLiteral("database stats: none"));
}

TEST(IsarStatsTest, NumbersAndLine) {
    struct Row {
        std::int64_t bytes;
        QString text;
    };
    // One megabyte is 1048576 bytes. Whole values keep one decimal, 1310720 needs two (1.25), and
    // 12939427 is about 12.3399992, so "12.34" shows rounding where cutting off would give 12.33.
    for (const auto& [bytes, text] : std::vector<Row>{{0, "0.0"},
                                                      {1, "0.0"},
                                                      {524288, "0.5"},
                                                      {1572864, "1.5"},
                                                      {1310720, "1.25"},
                                                      {12939427, "12.34"},
                                                      {1073741824, "1024.0"}}) {
        EXPECT_EQ(IsarService::formatMb(IsarService::bytesToMb(bytes)), text) << bytes;
    }
    // Filled by position: database size, then count and size for terms, recordings and sessions,
    // and the repetitions last. Reordering the fields of IsarStats would silently move these
    // numbers.
    IsarStats s{1.5, 120, 0.02, 0, 0.0, 14, 0.01, 310};
    EXPECT_EQ(IsarService::statsLine(s, 1024),
              "database stats: size: 1.5mb (limit: 1024mb); terms count: 120 (size: 0.02mb); recordings count: 0 "
              "(size: 0.0mb); sessions count: 14 (size: 0.01mb, repetitions count: 310)");
}

}  // namespace
}  // namespace tavirol
