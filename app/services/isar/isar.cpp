// The database: opening and schema creation, statements, transactions, change notices and
// sizes. The query compiler is in isar_query.cpp, the schema descriptions in isar_schema.cpp.
#include "services/isar/isar.h"

#include "services/isar/isar_sql.h"
#include "services/logger/logger_service.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tavirol::isar {

// ---- values and folding ----------------------------------------------------------------

void bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    const auto& v = value.storage();
    if (std::holds_alternative<std::monostate>(v)) {
        sqlite3_bind_null(stmt, index);
    } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
        sqlite3_bind_int64(stmt, index, *i);
    } else if (const auto* d = std::get_if<double>(&v)) {
        sqlite3_bind_double(stmt, index, *d);
    } else {
        StoreTraits<QString>::bind(stmt, index, std::get<QString>(v));
    }
}

namespace {

std::string foldUtf8(const char* data, int size) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(data, size));
    u.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    u.toUTF8String(out);
    return out;
}

// isar_fold(text): the case-folded text; other values pass unchanged.
void sqlFold(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string folded = foldUtf8(p, sqlite3_value_bytes(argv[0]));
    sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

using sql::quote;

const char* sqlType(ColumnKind k) {
    switch (k) {
        case ColumnKind::Integer: return "INTEGER";
        case ColumnKind::Real: return "REAL";
        case ColumnKind::Text: return "TEXT";
    }
    return "BLOB";
}

// The files open for writing in this process (one writable handle per file and process).
// Never destroyed: a handle held by a provider is closed while the process exits, after
// function-local statics made later than the provider are gone.
std::mutex& openMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::set<QString>& openPaths() {
    static auto* s = new std::set<QString>;
    return *s;
}

}  // namespace

QString foldCase(const QString& text) {
    const QByteArray u = text.toUtf8();
    const std::string f = foldUtf8(u.constData(), static_cast<int>(u.size()));
    return QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size()));
}

// ---- change listeners ------------------------------------------------------------------

void runListener(const std::function<void()>& callback) {
    try {
        callback();
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("isar")).error(QStringLiteral("database change listener failed"), e);
    } catch (...) {
        DevLogger(QStringLiteral("isar")).error(QStringLiteral("database change listener failed"));
    }
}

// ---- statements ------------------------------------------------------------------------

Statement::Statement(Isar* db, sqlite3_stmt* stmt, bool cached, bool* inUse)
    : db_(db), stmt_(stmt), cached_(cached), inUse_(inUse) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), cached_(other.cached_), inUse_(other.inUse_) {
    other.stmt_ = nullptr;
    other.inUse_ = nullptr;
}

Statement::~Statement() {
    if (!stmt_) return;
    if (cached_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (inUse_) *inUse_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

void Statement::bindAll(const std::vector<Value>& values, int first) {
    for (std::size_t i = 0; i < values.size(); ++i) bindValue(stmt_, first + static_cast<int>(i), values[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const int ext = sqlite3_extended_errcode(db_->raw());
    sqlite3_reset(stmt_);
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) {
        throw IsarUniqueViolation(std::string("unique index violated: ") + sqlite3_errmsg(db_->raw()));
    }
    db_->fail("statement failed", ext);
}

// ---- the checkpoint worker -------------------------------------------------------------

// How many times its threshold the log may reach before the writer checkpoints itself.
constexpr int kCheckpointBehind = 4;
// How many times its threshold the log holds when logIsLong() says so.
constexpr int kCheckpointSettleFrom = 3;

// Copies the write-ahead log of one file into the file, on a thread and a connection of its
// own, whenever the writing handle asks. Requests made while a checkpoint runs are merged.
class CheckpointWorker {
public:
    explicit CheckpointWorker(QString path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~CheckpointWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    CheckpointWorker(const CheckpointWorker&) = delete;
    CheckpointWorker& operator=(const CheckpointWorker&) = delete;

    // Checkpoints on the caller's connection, after the worker's checkpoint in progress (if
    // any) ended: a checkpoint that overlaps none of the caller's commits copies the whole log,
    // so the next write transaction starts it anew from its beginning.
    void checkpointOn(sqlite3* db) {
        std::lock_guard running(running_);
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

    void request() {
        {
            std::lock_guard lock(mutex_);
            if (requested_) return;
            requested_ = true;
        }
        wake_.notify_one();
    }

    // Asks for a checkpoint and waits until one that began after the asking ended (or the
    // worker stops): with no commit meanwhile it copied the whole log.
    void requestAndWait() {
        std::unique_lock lock(mutex_);
        const std::uint64_t after = started_;
        requested_ = true;
        wake_.notify_one();
        done_.wait(lock, [&] { return ended_ > after || stopping_; });
    }

private:
    void run() {
        sqlite3* conn = nullptr;
        const QByteArray file = path_.toUtf8();
        int opened = sqlite3_open_v2(file.constData(), &conn, SQLITE_OPEN_READWRITE, nullptr);
        // A first read makes the connection find the file in WAL mode; until then it has no
        // log to checkpoint.
        if (opened == SQLITE_OK) opened = sqlite3_exec(conn, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (opened != SQLITE_OK) {
            DevLogger(QStringLiteral("isar")).error(QStringLiteral("checkpoint worker cannot open %1: %2")
                                                        .arg(path_, QString::fromUtf8(sqlite3_errstr(opened))));
        }
        bool reported = false;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return requested_ || stopping_; });
            if (stopping_) break;
            requested_ = false;
            const std::uint64_t number = ++started_;
            lock.unlock();
            // Passive: copies what no reader still needs and never waits for anyone. A
            // checkpoint already running elsewhere (SQLITE_BUSY) leaves the work to it.
            int rc = opened;
            if (opened == SQLITE_OK) {
                std::lock_guard running(running_);
                rc = sqlite3_wal_checkpoint_v2(conn, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED && !reported) {
                reported = true;  // once per handle: the writer's own checkpoints still bound the log
                DevLogger(QStringLiteral("isar")).error(
                    QStringLiteral("checkpoint of %1 failed: %2").arg(path_, QString::fromUtf8(sqlite3_errstr(rc))));
            }
            lock.lock();
            ended_ = number;
            done_.notify_all();
        }
        done_.notify_all();
        lock.unlock();
        if (conn) sqlite3_close_v2(conn);
    }

    QString path_;
    std::mutex mutex_;
    std::mutex running_;  // held while a checkpoint runs
    std::condition_variable wake_;
    std::condition_variable done_;  // a checkpoint ended
    std::uint64_t started_ = 0;     // checkpoints begun
    std::uint64_t ended_ = 0;       // the number of the last one ended
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the state above exists
};

// Called by SQLite after each commit of the writing handle, with the log's size in pages.
int Isar::walCommitted(void* self, sqlite3* db, const char*, int pages) {
    auto* isar = static_cast<Isar*>(self);
    isar->logPages_.store(pages, std::memory_order_relaxed);
    if (pages >= isar->checkpointPages_ * kCheckpointBehind && isar->checkpointer_) {
        // Commits follow each other faster than the worker's checkpoints end, so the log is
        // never copied whole and never starts anew: the writer bounds it itself this once.
        isar->checkpointer_->checkpointOn(db);
    } else if (pages >= isar->checkpointPages_ && isar->checkpointer_) {
        isar->checkpointer_->request();
    }
    return SQLITE_OK;
}

bool Isar::logIsLong() const {
    return checkpointer_ && logPages_.load(std::memory_order_relaxed) >= checkpointPages_ * kCheckpointSettleFrom;
}

void Isar::waitForLogCopied() {
    if (!checkpointer_) return;
    checkpointer_->requestAndWait();
    logPages_.store(0, std::memory_order_relaxed);
}

// ---- the database ----------------------------------------------------------------------

QString Isar::fileFor(const QString& directory, const QString& name) {
    return directory + QStringLiteral("/") + name + QStringLiteral(".isar");
}

void Isar::fail(const std::string& what, int rc) const {
    std::string msg = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    if ((rc & 0xff) == SQLITE_FULL) msg += " (the database reached its size limit)";
    throw IsarError(msg);
}

void Isar::exec(const char* sql) const {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = std::string(sql) + ": " + (err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        throw IsarError(msg);
    }
}

std::shared_ptr<Isar> Isar::open(const Options& options) {
    if (options.name.isEmpty() || options.name.contains(QLatin1Char('/')) || options.name.contains(QLatin1Char('\\'))) {
        throw IsarError("invalid database name: " + options.name.toStdString());
    }
    if (!QFileInfo(options.directory).isDir()) {
        throw IsarError("database folder does not exist: " + options.directory.toStdString());
    }
    std::shared_ptr<Isar> db(new Isar());
    db->readOnly_ = options.readOnly;
    db->name_ = options.name;
    db->path_ = fileFor(QDir(options.directory).absolutePath(), options.name);

    if (!db->readOnly_) {
        std::lock_guard lock(openMutex());
        if (!openPaths().insert(db->path_).second) {
            throw IsarError("the database " + options.name.toStdString() + " is already open");
        }
    }
    try {
        const QByteArray file = db->path_.toUtf8();
        // One handle per thread at a time (the owner's; workers open their own), so SQLite's
        // lock around every call on the connection is not needed: reading a large result
        // makes several such calls per column.
        const int rc = sqlite3_open_v2(file.constData(), &db->db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) db->fail("cannot open " + db->path_.toStdString(), rc);
        sqlite3_extended_result_codes(db->db_, 1);
        sqlite3_busy_timeout(db->db_, 10000);
        db->maxVariables_ = sqlite3_limit(db->db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        sqlite3_create_function_v2(db->db_, "isar_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, &sqlFold, nullptr, nullptr, nullptr);
        for (const SchemaInfo* s : options.schemas) {
            if (db->tables_.count(s->name())) throw IsarError("collection listed twice: " + s->name());
            Table t;
            t.schema = s;
            t.quoted = quote(s->name());
            std::string cols;
            for (const auto& c : s->columns()) cols += ", t0." + quote(c.name);
            t.selectPrefix = "SELECT t0.id" + cols + " FROM " + t.quoted + " AS t0";
            std::string names = "id", marks = "?", updates;
            for (const auto& c : s->columns()) {
                names += ", " + quote(c.name);
                marks += ", ?";
                updates += (updates.empty() ? "" : ", ") + quote(c.name) + " = excluded." + quote(c.name);
            }
            t.upsertSql = "INSERT INTO " + t.quoted + "(" + names + ") VALUES(" + marks + ")" +
                          (updates.empty() ? std::string(" ON CONFLICT(id) DO NOTHING")
                                           : " ON CONFLICT(id) DO UPDATE SET " + updates);
            t.insertHead = "INSERT INTO " + t.quoted + "(" + names + ") VALUES";
            t.insertRowMarks = "(" + marks + ")";
            t.maxIdSql = "SELECT max(id) FROM " + t.quoted;
            t.uniqueIndexes = std::any_of(s->indexes().begin(), s->indexes().end(),
                                          [](const IndexInfo& idx) { return idx.unique; });
            t.selectById = t.selectPrefix + " WHERE t0.id = ?";
            // The columns an index refers to (a key part, or named in a partial index's
            // predicate): an update leaves out those that keep their stored values, and
            // SQLite then leaves the entries of the indexes over them alone.
            for (std::size_t c = 0; c < s->columns().size() && t.indexedColumns.size() < 16; ++c) {
                const std::string& col = s->columns()[c].name;
                const bool indexed = std::any_of(s->indexes().begin(), s->indexes().end(), [&](const IndexInfo& idx) {
                    return std::any_of(idx.parts.begin(), idx.parts.end(),
                                       [&](const IndexPart& p) { return p.property == col; }) ||
                           idx.where.find(quote(col)) != std::string::npos;
                });
                if (indexed) t.indexedColumns.push_back(static_cast<int>(c));
            }
            if (!t.indexedColumns.empty()) {
                std::string same;
                for (std::size_t k = 0; k < t.indexedColumns.size(); ++k) {
                    same += (k == 0 ? "" : ", ") + std::string("?") + std::to_string(k + 1) + " IS " +
                            quote(s->columns()[static_cast<std::size_t>(t.indexedColumns[k])].name);
                }
                t.sameIndexedSql = "SELECT " + same + " FROM " + t.quoted + " WHERE id = ?" +
                                   std::to_string(t.indexedColumns.size() + 1);
            }
            for (const auto& idx : s->indexes()) {
                if (!idx.replace) continue;
                // "IS" compares null-safely: a missing value (a course without a user) is
                // one value of the key like any other, so it conflicts with itself.
                std::string where;
                for (const auto& p : idx.parts) {
                    const bool ci = p.caseMode == Case::Insensitive;
                    where += (ci ? "isar_fold(" + quote(p.property) + ") IS isar_fold(?)" : quote(p.property) + " IS ?");
                    where += " AND ";
                }
                // A partial index only holds (and only conflicts among) the rows that pass
                // its predicate; whether the record being saved passes is asked of SQLite
                // with the record's values bound under the column names.
                std::string passes;
                if (!idx.where.empty()) {
                    where += "(" + idx.where + ") AND ";
                    std::string values;
                    for (const auto& c : s->columns()) values += (values.empty() ? "? AS " : ", ? AS ") + quote(c.name);
                    passes = "SELECT 1 FROM (SELECT " + values + ") WHERE " + idx.where;
                }
                t.replaceLookups.push_back("SELECT id FROM " + t.quoted + " WHERE " + where + "id IS NOT ?");
                t.replacePasses.push_back(std::move(passes));
                t.replaceIndexes.push_back(&idx);
            }
            db->tables_.emplace(s->name(), std::move(t));
        }
        if (options.pageCacheKiB > 0) {
            db->exec(("PRAGMA cache_size = -" + std::to_string(options.pageCacheKiB)).c_str());
        }
        if (db->readOnly_) {
            db->exec("PRAGMA query_only = 1");
        } else {
            db->exec("PRAGMA journal_mode = WAL");
            db->exec("PRAGMA synchronous = NORMAL");
            std::int64_t pageSize = 4096;
            {
                Statement st = db->prepare("PRAGMA page_size");
                if (st.step()) pageSize = sqlite3_column_int64(st.get(), 0);
            }
            const std::int64_t pages = options.maxSizeMiB * 1024 * 1024 / std::max<std::int64_t>(pageSize, 512);
            db->exec(("PRAGMA max_page_count = " + std::to_string(pages)).c_str());
            db->createSchema();
            // Replaces SQLite's own checkpoint at commit (a stall of milliseconds now and then).
            db->checkpointPages_ = std::max(1, options.checkpointPages);
            db->checkpointer_ = std::make_unique<CheckpointWorker>(db->path_);
            sqlite3_wal_hook(db->db_, &Isar::walCommitted, db.get());
        }
    } catch (...) {
        if (!db->readOnly_) {
            std::lock_guard lock(openMutex());
            openPaths().erase(db->path_);
        }
        throw;
    }
    return db;
}

Isar::~Isar() {
    checkpointer_.reset();
    for (auto& [sql, c] : cache_) sqlite3_finalize(c->stmt);
    cache_.clear();
    if (db_) {
        // The log goes into the file even when other handles keep the file open (the last
        // connection to close would do it anyway).
        if (!readOnly_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    if (!readOnly_) {
        std::lock_guard lock(openMutex());
        openPaths().erase(path_);
    }
}

void Isar::createSchema() {
    exec("BEGIN IMMEDIATE");
    try {
        // What the file holds already, read once: the tables and the text of each index.
        std::set<std::string> tables;
        std::map<std::string, std::string> indexSql;
        {
            Statement st = prepare("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'index')");
            while (st.step()) {
                const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
                const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
                if (type == "table") {
                    tables.insert(name);
                } else if (const auto* sql = sqlite3_column_text(st.get(), 2)) {
                    indexSql.emplace(name, reinterpret_cast<const char*>(sql));
                }
            }
        }
        for (auto& [name, t] : tables_) {
            const SchemaInfo& s = *t.schema;
            if (!tables.count(s.name())) {
                // A new table is made with all its columns at once: each added column would
                // rewrite and reload the whole schema.
                std::string columns = "id INTEGER PRIMARY KEY";
                for (const auto& c : s.columns()) {
                    if (c.name != "id") columns += ", " + quote(c.name) + " " + sqlType(c.kind);
                }
                exec(("CREATE TABLE " + t.quoted + "(" + columns + ")").c_str());
            } else {
                std::set<std::string> existing;
                {
                    Statement st = prepare("SELECT name FROM pragma_table_info(?)");
                    sqlite3_bind_text(st.get(), 1, s.name().c_str(), -1, SQLITE_TRANSIENT);
                    while (st.step()) existing.insert(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
                }
                // New properties are added as columns; rows written before read them as NULL,
                // which the schema turns into the property's value when missing.
                for (const auto& c : s.columns()) {
                    if (!existing.count(c.name)) {
                        exec(("ALTER TABLE " + t.quoted + " ADD COLUMN " + quote(c.name) + " " + sqlType(c.kind)).c_str());
                    }
                }
            }
            for (const auto& idx : s.indexes()) {
                std::string parts;
                for (const auto& p : idx.parts) {
                    parts += (parts.empty() ? "" : ", ") +
                             (p.caseMode == Case::Insensitive ? "isar_fold(" + quote(p.property) + ")" : quote(p.property));
                }
                // SQLite keeps the text an index was made with (without "IF NOT EXISTS"):
                // an index whose definition changed since is made anew.
                const std::string plain = s.name() + "_" + idx.name;
                const std::string indexName = quote(plain);
                const std::string create = "CREATE " + std::string(idx.unique ? "UNIQUE " : "") + "INDEX " +
                                           indexName + " ON " + t.quoted + "(" + parts + ")" +
                                           (idx.where.empty() ? std::string() : " WHERE " + idx.where);
                const auto stored = indexSql.find(plain);
                if (stored != indexSql.end() && stored->second != create) exec(("DROP INDEX " + indexName).c_str());
                if (stored == indexSql.end() || stored->second != create) exec(create.c_str());
            }
            for (const auto& l : s.links()) {
                const std::string lt = linkTable(s, l);
                if (!tables.count("_link_" + s.name() + "_" + l.name)) {
                    exec(("CREATE TABLE IF NOT EXISTS " + lt +
                          "(src INTEGER NOT NULL, dst INTEGER NOT NULL, UNIQUE(src, dst))")
                             .c_str());
                }
                // Covers lookups from a target back to its sources (link filters, deletes).
                const std::string reverse = "_link_" + s.name() + "_" + l.name + "_dst_src";
                if (!indexSql.count(reverse)) {
                    exec(("CREATE INDEX IF NOT EXISTS " + quote(reverse) + " ON " + lt + "(dst, src)").c_str());
                }
            }
        }
        exec("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::string Isar::linkTable(const SchemaInfo& schema, const LinkInfo& link) const {
    return quote("_link_" + schema.name() + "_" + link.name);
}

const std::string& Isar::updateSql(const Table& table, std::uint32_t unchanged) const {
    auto it = table.updateSql.find(unchanged);
    if (it != table.updateSql.end()) return it->second;
    const auto& columns = table.schema->columns();
    std::string sets;
    std::size_t k = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool indexed = k < table.indexedColumns.size() && table.indexedColumns[k] == static_cast<int>(i);
        if (indexed && (unchanged >> k++ & 1u)) continue;
        sets += (sets.empty() ? "" : ", ") + quote(columns[i].name) + " = ?" + std::to_string(i + 2);
    }
    std::string sql = sets.empty() ? std::string() : "UPDATE " + table.quoted + " SET " + sets + " WHERE id = ?1";
    return table.updateSql.emplace(unchanged, std::move(sql)).first->second;
}

const std::string& Isar::insertRowsSql(const Table& table, std::size_t rows) const {
    auto it = table.insertRowsSql.find(rows);
    if (it != table.insertRowsSql.end()) return it->second;
    std::string sql = table.insertHead;
    sql.reserve(sql.size() + rows * (table.insertRowMarks.size() + 2));
    for (std::size_t r = 0; r < rows; ++r) {
        if (r > 0) sql += ", ";
        sql += table.insertRowMarks;
    }
    return table.insertRowsSql.emplace(rows, std::move(sql)).first->second;
}

std::size_t Isar::insertRowsAtMost(const Table& table) const {
    // More rows to a statement save little more, and make statements SQLite takes longer to
    // prepare.
    constexpr std::size_t kRows = 32;
    const std::size_t width = table.schema->columns().size() + 1;
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::max(maxVariables_, 1)) / width, 1, kRows);
}

const Isar::Table* Isar::findTable(const std::string& collection) const {
    auto it = tables_.find(collection);
    return it == tables_.end() ? nullptr : &it->second;
}

const Isar::Table& Isar::table(const std::string& collection) const {
    const Table* t = findTable(collection);
    if (!t) throw IsarError("collection " + collection + " is not part of this database");
    return *t;
}

Statement Isar::prepare(const std::string& sql) const {
    auto it = cache_.find(sql);
    if (it != cache_.end() && !it->second->inUse) {
        it->second->inUse = true;
        return Statement(const_cast<Isar*>(this), it->second->stmt, true, &it->second->inUse);
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail("cannot prepare " + sql, rc);
    if (it == cache_.end() && cache_.size() < 512) {
        auto c = std::make_unique<Cached>();
        c->stmt = stmt;
        c->inUse = true;
        bool* flag = &c->inUse;
        cache_.emplace(sql, std::move(c));
        return Statement(const_cast<Isar*>(this), stmt, true, flag);
    }
    return Statement(const_cast<Isar*>(this), stmt, false, nullptr);
}

void Isar::requireWrite() const {
    if (readOnly_) throw IsarError("the database handle is read-only");
    if (!inWrite_) throw IsarError("writes need a write transaction");
}

void Isar::noteChange(const std::string& collection, Id id) {
    if (lastNoted_ && *lastNoted_ == collection) {
        lastNotedIds_->push_back(id);
        return;
    }
    auto it = pending_.try_emplace(collection).first;
    lastNoted_ = &it->first;
    lastNotedIds_ = &it->second;
    it->second.push_back(id);
}

void Isar::deleteIds(const Table& table, const std::vector<Id>& ids) {
    requireWrite();
    const SchemaInfo& s = *table.schema;
    std::vector<std::string> statements{"DELETE FROM " + table.quoted + " WHERE id = ?"};
    for (const auto& l : s.links()) statements.push_back("DELETE FROM " + linkTable(s, l) + " WHERE src = ?");
    for (const auto& [name, other] : tables_) {
        for (const auto& l : other.schema->links()) {
            if (l.target == s.name()) statements.push_back("DELETE FROM " + linkTable(*other.schema, l) + " WHERE dst = ?");
        }
    }
    for (Id id : ids) {
        for (const auto& sql : statements) {
            Statement st = prepare(sql);
            sqlite3_bind_int64(st.get(), 1, id);
            st.step();
        }
        noteChange(s.name(), id);
    }
}

void Isar::beginWrite() {
    if (readOnly_) throw IsarError("the database handle is read-only");
    if (inWrite_) throw IsarError("write transactions cannot be nested");
    if (readDepth_ > 0) throw IsarError("a write transaction cannot start inside a read transaction");
    exec("BEGIN IMMEDIATE");
    inWrite_ = true;
    pending_.clear();
    lastNoted_ = nullptr;
    lastNotedIds_ = nullptr;
}

void Isar::commitWrite() {
    exec("COMMIT");
    inWrite_ = false;
    committed_ = std::move(pending_);
    pending_.clear();
    lastNoted_ = nullptr;
    lastNotedIds_ = nullptr;
}

void Isar::notifyCommitted() {
    auto changes = std::move(committed_);
    committed_.clear();
    for (auto& [collection, ids] : changes) {
        const QString name = QString::fromStdString(collection);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (Id id : ids) emit objectChanged(name, id);
        emit collectionChanged(name);
    }
}

void Isar::rollbackWrite() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inWrite_ = false;
    pending_.clear();
    lastNoted_ = nullptr;
    lastNotedIds_ = nullptr;
}

void Isar::beginRead() {
    if (readDepth_++ == 0 && !inWrite_) exec("BEGIN");
}

void Isar::endRead() {
    if (--readDepth_ == 0 && !inWrite_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

// ---- sizes -----------------------------------------------------------------------------

std::int64_t Isar::collectionSize(const std::string& collection) const {
    table(collection);
    Statement st = prepare("SELECT COALESCE(SUM(pgsize - unused), 0) FROM dbstat('main', 1) WHERE name = ?");
    sqlite3_bind_text(st.get(), 1, collection.c_str(), -1, SQLITE_TRANSIENT);
    return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
}

std::int64_t Isar::databaseSize() const {
    std::int64_t total = 0;
    for (const auto& [name, t] : tables_) total += collectionSize(name);
    return total;
}

std::int64_t Isar::collectionCount(const std::string& collection) const {
    const Table& t = table(collection);
    {
        Statement st = prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        sqlite3_bind_text(st.get(), 1, collection.c_str(), -1, SQLITE_TRANSIENT);
        if (!st.step() || sqlite3_column_int64(st.get(), 0) == 0) return 0;
    }
    Statement st = prepare("SELECT COUNT(*) FROM " + t.quoted);
    return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
}

std::int64_t Isar::listEntryCount(const std::string& collection, const std::string& property) const {
    const Table& t = table(collection);
    if (t.schema->columnIndex(property) < 0) throw IsarError("unknown property " + property + " of " + collection);
    {
        Statement st = prepare("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?");
        sqlite3_bind_text(st.get(), 1, collection.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st.get(), 2, property.c_str(), -1, SQLITE_TRANSIENT);
        if (!st.step() || sqlite3_column_int64(st.get(), 0) == 0) return 0;
    }
    const std::string col = quote(property);
    Statement st = prepare("SELECT COALESCE(SUM(json_array_length(" + col + ")), 0) FROM " + t.quoted +
                           " WHERE json_valid(" + col + ") AND json_type(" + col + ") = 'array'");
    return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
}

}  // namespace tavirol::isar
