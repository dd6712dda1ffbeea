#pragma once
// IsarService: the single owner of the local database "isar_db" in "<documents>/isar",
// reached through isarServicePod. init() opens it, runs the three one-shot data repairs and
// only then publishes the handle; repositories await isar() before each use.
#include "base/di/pod.h"
#include "services/isar/isar.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

// The three one-shot repairs of stored data that run at every start, in this order.
// The term-store layer provides the real ones (setRepairs); until then placeholders run.
// The handle is not published while they run, so a repair may hand it to a worker.
class IsarRepairs {
public:
    struct LanguagePairOutcome {
        bool hasMigrations = false;
        QString text;  // the result's text form, written after "migration completed: "
    };
    virtual ~IsarRepairs() = default;
    virtual QCoro::Task<LanguagePairOutcome> migrateLanguagePairFormats(isar::Isar& db) = 0;
    // The number of courses fixed.
    virtual QCoro::Task<std::int64_t> fixLearningCourseLanguageCodes(isar::Isar& db) = 0;
    // The number of lesson answer entries migrated.
    virtual QCoro::Task<std::int64_t> migrateFlashcardsSessionOutcome(isar::Isar& db) = 0;
};

// Repairs that find nothing to do; each logs that it is not provided yet.
class PlaceholderIsarRepairs final : public IsarRepairs {
public:
    QCoro::Task<LanguagePairOutcome> migrateLanguagePairFormats(isar::Isar& db) override;
    QCoro::Task<std::int64_t> fixLearningCourseLanguageCodes(isar::Isar& db) override;
    QCoro::Task<std::int64_t> migrateFlashcardsSessionOutcome(isar::Isar& db) override;
};

// The figures of the statistics line.
struct IsarStats {
    double databaseMb = 0;
    std::int64_t termsCount = 0;
    double termsMb = 0;
    std::int64_t recordingsCount = 0;
    double recordingsMb = 0;
    std::int64_t sessionsCount = 0;
    double sessionsMb = 0;
    std::int64_t repetitionsCount = 0;
};

class IsarService : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t kMaxSizeMiB = 1024;
    static QString instanceName() { return QStringLiteral("isar_db"); }

    // The database lives under the folder that `documentsFolder` names each time it is
    // asked; without one, FileSystemService's documents folder.
    explicit IsarService(std::function<QString()> documentsFolder = {});
    ~IsarService() override;

    // Before init: the collections to open (in order) and the repairs.
    void setCollections(std::vector<const isar::SchemaInfo*> collections);
    void setRepairs(std::shared_ptr<IsarRepairs> repairs);

    // Creates the folder, starts the statistics worker without waiting, opens the database,
    // runs the repairs one after the other (a failing one is logged and the next runs) and
    // publishes the handle. A failure to create the folder or to open reaches the caller.
    QCoro::Task<void> init();
    // Starts opening the database on a worker ahead of init, which then takes that open's
    // outcome instead of starting its own: the open overlaps what runs before init. Does
    // nothing once init has started, when called before, or when the folder cannot be
    // made (init reports that). Logs nothing; init logs as always.
    void beginOpening();

    // The published handle. Waits while init is running; throws isar::IsarError when the
    // open failed or init was never started.
    QCoro::Task<std::shared_ptr<isar::Isar>> isar();
    // The handle once published, else null.
    std::shared_ptr<isar::Isar> published() const { return db_; }

    // "<documents>/isar/isar_db.isar", whether or not it exists or is open.
    QCoro::Task<QString> getDatabaseFile() const;
    QString databaseFolder() const;

    // The statistics of the database in `folder`, read through a second read-only handle
    // (run in a worker). Collections that are not in `collections` count as empty.
    static IsarStats loadStats(const QString& folder, const QString& name, std::int64_t maxSizeMiB,
                               const std::vector<const isar::SchemaInfo*>& collections);
    static QString statsLine(const IsarStats& stats, std::int64_t maxSizeMiB);
    // A two-decimal MB value in its shortest form with at least one decimal: 0.0, 0.5, 1.25.
    static QString formatMb(double mb);
    static double bytesToMb(std::int64_t bytes);

signals:
    // init has finished, with the handle published or failed.
    void settled();

private:
    enum class State { NotStarted, Running, Published, Failed };
    void logInit(const QString& folder);
    // The outcome of the worker's open; the worker leaves the handle here only.
    struct Opened {
        std::shared_ptr<isar::Isar> db;
        std::exception_ptr error;
    };
    struct Opening {
        QString folder;
        std::shared_ptr<Opened> opened;
        QFuture<void> done;
    };
    Opening startOpen(const QString& folder) const;

    std::function<QString()> documentsFolder_;
    std::vector<const isar::SchemaInfo*> collections_;
    std::shared_ptr<IsarRepairs> repairs_;
    State state_ = State::NotStarted;
    QString failure_;
    std::shared_ptr<isar::Isar> db_;
    std::optional<Opening> early_;
};

extern const Pod<IsarService> isarServicePod;

}  // namespace tavirol
