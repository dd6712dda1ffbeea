#include "services/isar/isar_service.h"

#include "services/file_system/file_system_service.h"
#include "services/logger/logger_service.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QException>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <charconv>
#include <cmath>

namespace tavirol {

namespace {

DevLogger& isarLog() {
    static DevLogger log(QStringLiteral("isar"));
    return log;
}

DevLogger& migrationLog() {
    static DevLogger log(QStringLiteral("migration"));
    return log;
}

// The text of a failure. A worker's future wraps an exception it does not know in
// QUnhandledException, whose own text says nothing ("std::exception"): the wrapped one is
// rethrown and read instead.
QString errorText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const QUnhandledException& wrapper) {
        if (wrapper.exception()) return errorText(wrapper.exception());
        return QStringLiteral("unknown error");
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// ---- placeholder repairs ----

QCoro::Task<IsarRepairs::LanguagePairOutcome> PlaceholderIsarRepairs::migrateLanguagePairFormats(isar::Isar&) {
    migrationLog().debug(QStringLiteral("language pair migration is not provided yet"));
    co_return LanguagePairOutcome{};
}

QCoro::Task<std::int64_t> PlaceholderIsarRepairs::fixLearningCourseLanguageCodes(isar::Isar&) {
    migrationLog().debug(QStringLiteral("LearningCourse language codes fix is not provided yet"));
    co_return 0;
}

QCoro::Task<std::int64_t> PlaceholderIsarRepairs::migrateFlashcardsSessionOutcome(isar::Isar&) {
    migrationLog().debug(QStringLiteral("flashcards session outcome migration is not provided yet"));
    co_return 0;
}

// ---- the service ----

const Pod<IsarService> isarServicePod([] { return std::make_shared<IsarService>(); });

IsarService::IsarService(std::function<QString()> documentsFolder)
    : documentsFolder_(std::move(documentsFolder)), repairs_(std::make_shared<PlaceholderIsarRepairs>()) {
    if (!documentsFolder_) documentsFolder_ = [] { return fileSystemServicePod().appDocumentsDirectory(); };
}
IsarService::~IsarService() = default;

void IsarService::setCollections(std::vector<const isar::SchemaInfo*> collections) {
    collections_ = std::move(collections);
}

void IsarService::setRepairs(std::shared_ptr<IsarRepairs> repairs) {
    repairs_ = repairs ? std::move(repairs) : std::make_shared<PlaceholderIsarRepairs>();
}

QString IsarService::databaseFolder() const { return documentsFolder_() + QStringLiteral("/isar"); }

QCoro::Task<QString> IsarService::getDatabaseFile() const {
    co_return isar::Isar::fileFor(databaseFolder(), instanceName());
}

IsarService::Opening IsarService::startOpen(const QString& folder) const {
    Opening opening{folder, std::make_shared<Opened>(), {}};
    // The handle is made on a worker but used on the thread that asked for it: it moves there,
    // so that connections whose context is the handle are delivered at once on that thread
    // (a handle left on the worker's thread would queue them to a thread that never runs them).
    opening.done = QtConcurrent::run([opened = opening.opened, user = QThread::currentThread(),
                                      options = isar::Isar::Options{.directory = folder,
                                                                    .name = instanceName(),
                                                                    .schemas = collections_,
                                                                    .maxSizeMiB = kMaxSizeMiB,
                                                                    .readOnly = false}] {
        try {
            opened->db = isar::Isar::open(options);
            opened->db->moveToThread(user);
        } catch (...) {
            opened->error = std::current_exception();
        }
    });
    return opening;
}

void IsarService::beginOpening() {
    if (state_ != State::NotStarted || early_) return;
    const QString folder = databaseFolder();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) return;
    early_ = startOpen(folder);
}

QCoro::Task<void> IsarService::init() {
    if (state_ != State::NotStarted) throw isar::IsarError("the database is already initialised");
    state_ = State::Running;
    auto& log = isarLog();
    // The open (with a new or older file's schema work) runs on a worker, so that the
    // interface thread goes on with the rest of the start meanwhile; the handle is used
    // only here once the worker has handed it over. The worker leaves it in a record of
    // its own rather than in the future's result, which would keep a second reference to
    // the handle for as long as the future's state lives.
    std::shared_ptr<Opened> opened;
    std::optional<QString> statsFolder;
    const QString folder = databaseFolder();
    // An open begun ahead for another folder than the current one is left alone.
    if (early_ && early_->folder != folder) early_.reset();
    if (!early_ && !QDir(folder).exists() && !QDir().mkpath(folder)) {
        opened = std::make_shared<Opened>();
        opened->error = std::make_exception_ptr(
            isar::IsarError("cannot create the database folder " + folder.toStdString()));
    } else {
        log.info(QStringLiteral("starting isar"));
        // An open begun ahead (beginOpening) is taken over; otherwise one starts now.
        Opening opening = early_ ? std::move(*early_) : startOpen(folder);
        early_.reset();
        opened = std::move(opening.opened);
        co_await opening.done;
        // The figures of the file are read once the open has finished, so that their
        // read-only handle does not compete with the open (and its start-up repairs) for
        // the workers and the file.
        statsFolder = folder;
    }
    if (opened->error) {
        if (statsFolder) logInit(*statsFolder);
        state_ = State::Failed;
        failure_ = errorText(opened->error);
        emit settled();
        std::rethrow_exception(opened->error);
    }
    std::shared_ptr<isar::Isar> db = std::move(opened->db);
    log.info(QStringLiteral("isar started"));

    const auto repairs = repairs_;
    log.info(QStringLiteral("running language pair migration"));
    try {
        const auto outcome = co_await repairs->migrateLanguagePairFormats(*db);
        if (outcome.hasMigrations) {
            log.info(QStringLiteral("migration completed: ") + outcome.text);
        } else {
            log.info(QStringLiteral("no data needed migration"));
        }
    } catch (...) {
        log.error(QStringLiteral("error during language pair migration: ") + errorText(std::current_exception()));
    }

    log.info(QStringLiteral("running LearningCourse language codes fix"));
    try {
        const std::int64_t fixed = co_await repairs->fixLearningCourseLanguageCodes(*db);
        if (fixed > 0) log.info(QStringLiteral("✅ Fixed language codes for %1 courses").arg(fixed));
    } catch (...) {
        log.error(QStringLiteral("❌ LearningCourse language codes fix failed"),
                  LogError::object(errorText(std::current_exception())));
    }

    log.info(QStringLiteral("running flashcards session outcome migration"));
    try {
        const std::int64_t migrated = co_await repairs->migrateFlashcardsSessionOutcome(*db);
        if (migrated > 0) log.info(QStringLiteral("✅ Migrated %1 flashcards session outcomes").arg(migrated));
    } catch (...) {
        log.error(QStringLiteral("❌ Flashcards session outcome migration failed"),
                  LogError::object(errorText(std::current_exception())));
    }

    db_ = std::move(db);
    state_ = State::Published;
    if (statsFolder) logInit(*statsFolder);
    emit settled();
}

QCoro::Task<std::shared_ptr<isar::Isar>> IsarService::isar() {
    if (state_ == State::Running) co_await qCoro(this, &IsarService::settled);
    switch (state_) {
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        case State::Published: co_return std::shared_ptr<isar::Isar>(db_);
        case State::Failed: throw isar::IsarError("the database failed to open: " + failure_.toStdString());
        default: throw isar::IsarError("the database is not initialised");
    }
}

void IsarService::logInit(const QString& folder) {
    auto* watcher = new QFutureWatcher<IsarStats>();
    QObject::connect(watcher, &QFutureWatcher<IsarStats>::finished, watcher, [watcher] {
        try {
            isarLog().info(statsLine(watcher->result(), kMaxSizeMiB));
        } catch (...) {
            isarLog().error(QStringLiteral("error logging database stats: ") + errorText(std::current_exception()));
        }
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([folder, collections = collections_] {
        return loadStats(folder, instanceName(), kMaxSizeMiB, collections);
    }));
}

IsarStats IsarService::loadStats(const QString& folder, const QString& name, std::int64_t maxSizeMiB,
                                 const std::vector<const isar::SchemaInfo*>& collections) {
    auto db = isar::Isar::open(
        {.directory = folder, .name = name, .schemas = collections, .maxSizeMiB = maxSizeMiB, .readOnly = true});
    auto has = [&](const std::string& c) { return db->findTable(c) != nullptr; };
    auto count = [&](const std::string& c) { return has(c) ? db->collectionCount(c) : 0; };
    auto mb = [&](const std::string& c) { return has(c) ? bytesToMb(db->collectionSize(c)) : 0.0; };
    IsarStats s;
    return db->readTxn([&] {
        if (has("FlashcardsSession") && db->table("FlashcardsSession").schema->columnIndex("wordStats") >= 0) {
            s.repetitionsCount = db->listEntryCount("FlashcardsSession", "wordStats");
        }
        s.databaseMb = bytesToMb(db->databaseSize());
        s.termsCount = count("WordIsar");
        s.termsMb = mb("WordIsar");
        s.recordingsCount = count("Recording");
        s.recordingsMb = mb("Recording");
        s.sessionsCount = count("FlashcardsSession");
        s.sessionsMb = mb("FlashcardsSession");
        return s;
    });
}

double IsarService::bytesToMb(std::int64_t bytes) {
    return std::round(static_cast<double>(bytes) / 1048576.0 * 100.0) / 100.0;
}

QString IsarService::formatMb(double mb) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, mb);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

QString IsarService::statsLine(const IsarStats& s, std::int64_t maxSizeMiB) {
    return QStringLiteral("database stats: size: %1mb (limit: %2mb); terms count: %3 (size: %4mb); "
                          "recordings count: %5 (size: %6mb); sessions count: %7 (size: %8mb, repetitions count: %9)")
        .arg(formatMb(s.databaseMb))
        .arg(maxSizeMiB)
        .arg(s.termsCount)
        .arg(formatMb(s.termsMb))
        .arg(s.recordingsCount)
        .arg(formatMb(s.recordingsMb))
        .arg(s.sessionsCount)
        .arg(formatMb(s.sessionsMb))
        .arg(s.repetitionsCount);
}

}  // namespace tavirol
