// A writer killed with SIGKILL in the middle of a stream of transactions: after reopening,
// every transaction it reported as committed is there, whole, and none is there in part.
#include "services/isar/isar.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <map>

namespace tavirol {
namespace {

constexpr int kRowsPerBatch = 50;

struct Entry {
    isar::Id id = isar::kAutoIncrement;
    std::int64_t batch = 0;
    QString payload;
    static const isar::CollectionSchema<Entry>& isarSchema() {
        static const auto s = isar::CollectionSchema<Entry>("Entry", &Entry::id)
                                  .property("batch", &Entry::batch)
                                  .property("payload", &Entry::payload)
                                  .index("batch", {{"batch"}});
        return s;
    }
};

std::shared_ptr<isar::Isar> openAt(const QString& dir) {
    // A small log threshold: the worker checkpoints many times while the writer is killed.
    return isar::Isar::open({.directory = dir, .name = "killed", .schemas = {&Entry::isarSchema()}, .checkpointPages = 8});
}

// Runs only in the child process that the test below starts.
TEST(IsarKillChild, DISABLED_WriteUntilKilled) {
    const QString dir = qEnvironmentVariable("ISAR_KILL_DIR");
    ASSERT_FALSE(dir.isEmpty());
    auto db = openAt(dir);
    auto entries = db->collection<Entry>();
    for (std::int64_t batch = 1;; ++batch) {
        db->writeTxn([&] {
            for (int i = 0; i < kRowsPerBatch; ++i) {
                Entry e{isar::kAutoIncrement, batch, QString(100, QChar('a' + i % 26))};
                entries.put(e);
            }
        });
        std::printf("committed %lld\n", static_cast<long long>(batch));
        std::fflush(stdout);
    }
}

using IsarKillTest = test::TempDirTest;

TEST_F(IsarKillTest, CommittedTransactionsSurviveSigkillWhole) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("ISAR_KILL_DIR", tempPath());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=IsarKillChild.DISABLED_WriteUntilKilled", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(10000));

    std::int64_t lastReported = 0;
    QByteArray pending;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            pending += child.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(nl);
                pending.remove(0, nl + 1);
                if (line.startsWith("committed ")) lastReported = line.mid(10).toLongLong();
            }
            return lastReported >= 40;
        },
        20000));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // Lines written before the kill that were not read yet.
    pending += child.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n')) {
        if (line.startsWith("committed ")) lastReported = line.mid(10).toLongLong();
    }

    auto db = openAt(tempPath());
    auto entries = db->collection<Entry>();
    std::map<std::int64_t, int> perBatch;
    for (auto b : entries.where().property("batch", &Entry::batch)) ++perBatch[b];
    ASSERT_FALSE(perBatch.empty());
    const std::int64_t last = perBatch.rbegin()->first;
    EXPECT_GE(last, lastReported);                // every reported commit is there
    EXPECT_LE(last, lastReported + 1);            // at most the one being reported when killed
    for (std::int64_t b = 1; b <= last; ++b) EXPECT_EQ(perBatch[b], kRowsPerBatch) << "batch " << b;
    EXPECT_EQ(static_cast<std::int64_t>(perBatch.size()), last);
}

}  // namespace
}  // namespace tavirol
