#pragma once
// The fixture of the repository and service tests: the application's database opened on
// the test's own folder through an IsarService put into isarServicePod, a manual clock, and
// helpers to run tasks and read the log.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "main/isar_collections.h"
#include "services/isar/isar_service.h"
#include "services/logger/log_file.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QDir>
#include <QFile>

namespace tavirol::test {

class RepositoryTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        clock = std::make_shared<ManualClock>(Instant::fromMillis(1'700'000'000'000));
        clockPod.overrideWith(clock);
        QDir().mkpath(path("docs"));
        service = std::make_shared<IsarService>([folder = path("docs")] { return folder; });
        service->setCollections(isarCollections());
        isarServicePod.overrideWith(service);
        if (openDatabase) runTask(service->init());
    }
    void TearDown() override {
        // The statistics worker of the opening reports on its own; let it end in this test.
        if (openDatabase) waitUntil([] { return logText().contains("database stats:"); });
        TempDirTest::TearDown();
    }

    isar::Isar& db() { return *service->published(); }

    template <class T>
    static T run(QCoro::Task<T>&& task) {
        return runTask(std::move(task));
    }
    static void run(QCoro::Task<void>&& task) { runTask(std::move(task)); }


    // Stores a course directly.
    LearningCourse storeCourse(const QString& key, const QString& userId,
                               LearningCourseSyncStatus status = LearningCourseSyncStatus::synced,
                               std::optional<QString> remoteId = std::nullopt) {
        const auto [l, t] = LearningCourse::parseKeyValue(key);
        LearningCourse c = LearningCourse::create(l, key, t, userId);
        c.syncStatus = status;
        c.remoteId = std::move(remoteId);
        db().writeTxn([&] { db().collection<LearningCourse>().put(c); });
        return c;
    }

    bool openDatabase = true;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<IsarService> service;
};

}  // namespace tavirol::test
