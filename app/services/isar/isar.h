#pragma once
// The object database: one SQLite file in WAL mode holding one table per collection.
//
//   auto db = isar::Isar::open({.directory = dir, .name = "isar_db", .schemas = {&FeatureReveal::isarSchema()}});
//   auto reveals = db->collection<FeatureReveal>();
//   db->writeTxn([&] { reveals.put(reveal); });          // atomic; rolls back on any exception
//   auto mine = reveals.filter(isar::Condition::equalTo("userId", uid)).sortBy("orderToReveal").findAll();
//
// A handle is used by one thread at a time: the thread that opened it, or a worker it hands
// the handle to (shared_from_this) while it does not touch the handle itself. A second handle
// on the same file may be opened read-only (Options::readOnly) in a worker thread while the
// main one writes.
// Writes are allowed only inside writeTxn(); reads work inside and outside. After a commit
// the handle emits collectionChanged once per changed collection and objectChanged once per
// changed id, on the committing thread; a rolled-back transaction emits nothing.
//
// A writable handle never copies the write-ahead log into the file while committing: once
// the log holds Options::checkpointPages pages, a worker thread with a connection of its own
// does it (a passive checkpoint, which never blocks the writer), and the handle does it once
// more when it closes. Should commits outpace the worker (the log reaching four times the
// threshold), the committing handle checkpoints itself, so the log never grows without bound;
// a writer of many transactions in a row avoids that by waiting for the worker off its thread
// (logIsLong, waitForLogCopied).
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"
#include "services/isar/isar_types.h"

#include <QObject>
#include <QString>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavirol::isar {

class Isar;
class CheckpointWorker;
template <class T>
class Collection;

// Runs a change listener; an exception it throws is logged and goes no further.
void runListener(const std::function<void()>& callback);

// A prepared statement borrowed from the handle's cache; reset and given back when it goes.
class Statement {
public:
    Statement(Isar* db, sqlite3_stmt* stmt, bool cached, bool* inUse);
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    sqlite3_stmt* get() const { return stmt_; }
    void bind(int index, const Value& v) { bindValue(stmt_, index, v); }
    void bindAll(const std::vector<Value>& values, int first = 1);
    // true for a row, false when done; throws IsarError (IsarUniqueViolation) on failure.
    bool step();

private:
    Isar* db_;
    sqlite3_stmt* stmt_;
    bool cached_;
    bool* inUse_;
};

class Isar : public QObject, public std::enable_shared_from_this<Isar> {
    Q_OBJECT

public:
    struct Options {
        QString directory;                             // must exist
        QString name = QStringLiteral("isar_db");      // file: directory + "/" + name + ".isar"
        std::vector<const SchemaInfo*> schemas;        // the collections, in order
        std::int64_t maxSizeMiB = 1024;                // the file may not grow beyond this
        bool readOnly = false;                         // a second handle that only reads
        int checkpointPages = 1000;                    // log size (pages) that wakes the checkpoint worker
        // The connection's page cache in KiB; 0 keeps SQLite's default (about 2 MiB). A handle
        // opened for one pass over a table reads each page once and needs few of them.
        int pageCacheKiB = 0;
    };

    // Opens (creating the file, tables, new columns and indexes as needed). Throws IsarError.
    // A writable instance of one file can be open only once per process.
    static std::shared_ptr<Isar> open(const Options& options);
    static QString fileFor(const QString& directory, const QString& name);

    ~Isar() override;
    Isar(const Isar&) = delete;
    Isar& operator=(const Isar&) = delete;

    const QString& path() const { return path_; }
    const QString& name() const { return name_; }
    bool isReadOnly() const { return readOnly_; }

    template <class T>
    Collection<T> collection();

    // Runs `body` in one write transaction: committed when it returns, rolled back when
    // it throws (the exception goes on to the caller). Not nestable.
    template <class F>
    decltype(auto) writeTxn(F&& body);
    // Runs `body` with one consistent snapshot of the data.
    template <class F>
    decltype(auto) readTxn(F&& body);
    bool inWriteTxn() const { return inWrite_; }

    // For a writer of many transactions in a row (an import): whether the log has grown to
    // three times the checkpoint threshold since it was last copied whole, and a wait (on any thread
    // but the writer's, with no commit meanwhile) until the checkpoint worker copied it, so
    // that the next write transaction starts it anew without the writer checkpointing itself.
    bool logIsLong() const;
    void waitForLogCopied();

    // Sizes in bytes of stored record data (indexes and links not included).
    std::int64_t databaseSize() const;
    std::int64_t collectionSize(const std::string& collection) const;
    // Number of records; 0 for a collection that has no table in the file yet.
    std::int64_t collectionCount(const std::string& collection) const;
    // Total number of entries of a list property over all records of a collection.
    std::int64_t listEntryCount(const std::string& collection, const std::string& property) const;

    // ---- used by Collection and Query ----
    struct Table {
        const SchemaInfo* schema = nullptr;
        std::string quoted;          // "Name"
        std::string selectPrefix;    // SELECT id, "a", "b" FROM "Name" AS t0
        std::string upsertSql;
        // The start of an insert of many rows with their ids ("INSERT INTO "Name"(id, "a", ...)
        // VALUES"), the parameters of one row ("(?, ?, ...)"), and the largest stored id.
        std::string insertHead, insertRowMarks, maxIdSql;
        bool uniqueIndexes = false;  // any unique index, replacing or not
        // The insert of n rows by n (made once per number).
        mutable std::map<std::size_t, std::string> insertRowsSql;
        std::vector<std::string> replaceLookups;  // one per unique index that replaces
        std::vector<std::string> replacePasses;   // per such index: the record passes its predicate
        std::vector<const IndexInfo*> replaceIndexes;
        std::string selectById;          // selectPrefix WHERE t0.id = ?
        std::vector<int> indexedColumns;  // positions of the columns an index refers to (at most 16)
        // SELECT ?1 IS "a", ?2 IS "b", ... FROM "Name" WHERE id = ?N over indexedColumns.
        std::string sameIndexedSql;
        // UPDATE statements by the set of indexed columns they leave out (bit k: indexedColumns[k]).
        mutable std::map<std::uint32_t, std::string> updateSql;
    };
    const Table& table(const std::string& collection) const;
    const Table* findTable(const std::string& collection) const;
    Statement prepare(const std::string& sql) const;
    void requireWrite() const;
    void noteChange(const std::string& collection, Id id);
    // Deletes records with their own and incoming links; notes the changes.
    void deleteIds(const Table& table, const std::vector<Id>& ids);
    // WHERE text for a condition on `table` (alias t0) with its parameters appended.
    std::string compileWhere(const Table& table, const Condition& c, std::vector<Value>& params) const;
    std::string compileOrder(const Table& table, const std::vector<SortBy>& sorts) const;
    std::string linkTable(const SchemaInfo& schema, const LinkInfo& link) const;
    // UPDATE "Name" SET "a" = ?2, ... WHERE id = ?1 over every column but the indexed ones in
    // `unchanged`; parameter i + 2 is column i, as in upsertSql. Empty when nothing is left.
    const std::string& updateSql(const Table& table, std::uint32_t unchanged) const;
    // insertHead and `rows` times insertRowMarks: parameter r * (columns + 1) + 1 is the id of
    // row r, and the row's column i follows at + i + 1.
    const std::string& insertRowsSql(const Table& table, std::size_t rows) const;
    // The most rows one insert of `table` takes (its parameters within SQLite's limit).
    std::size_t insertRowsAtMost(const Table& table) const;
    sqlite3* raw() const { return db_; }
    [[noreturn]] void fail(const std::string& what, int rc) const;

signals:
    void collectionChanged(const QString& collection);
    void objectChanged(const QString& collection, qint64 id);

private:
    Isar() = default;
    void exec(const char* sql) const;
    void createSchema();
    void beginWrite();
    void commitWrite();
    void notifyCommitted();
    void rollbackWrite();
    void beginRead();
    void endRead();
    std::string compile(const Table& table, const std::string& alias, const Condition& c,
                        std::vector<Value>& params, int& aliasCounter) const;
    static int walCommitted(void* self, sqlite3* db, const char* schema, int pages);
    std::atomic<int> logPages_{0};  // the log's size after the last commit

    sqlite3* db_ = nullptr;
    std::unique_ptr<CheckpointWorker> checkpointer_;
    int checkpointPages_ = 1000;
    int maxVariables_ = 999;  // parameters one statement may have
    QString path_;
    QString name_;
    bool readOnly_ = false;
    bool inWrite_ = false;
    int readDepth_ = 0;
    std::map<std::string, Table> tables_;
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    mutable std::unordered_map<std::string, std::unique_ptr<Cached>> cache_;
    std::map<std::string, std::vector<Id>> pending_;  // deduplicated at commit
    std::map<std::string, std::vector<Id>> committed_;
    const std::string* lastNoted_ = nullptr;  // the collection noted last, for runs of puts
    std::vector<Id>* lastNotedIds_ = nullptr;
};

// A query over one collection: a condition, an order, an offset and a limit.
template <class T>
class Query {
public:
    Query(Isar* db, const Isar::Table* table, const CollectionSchema<T>* schema)
        : db_(db), table_(table), schema_(schema) {}

    Query& filter(Condition c) {
        cond_ = cond_.op() == Condition::Op::All ? std::move(c) : std::move(cond_) && std::move(c);
        return *this;
    }
    Query& sortBy(std::string property) {
        sorts_.push_back({std::move(property), false});
        return *this;
    }
    Query& sortByDesc(std::string property) {
        sorts_.push_back({std::move(property), true});
        return *this;
    }
    Query& offset(std::int64_t n) {
        offset_ = n;
        return *this;
    }
    Query& limit(std::int64_t n) {
        limit_ = n;
        return *this;
    }

    // `expectedRows`: room made at once for that many records (a caller that knows about how
    // many come saves the moves of a growing list).
    std::vector<T> findAll(std::size_t expectedRows = 0) const {
        std::vector<Value> params;
        Statement st = db_->prepare(selectSql(table_->selectPrefix, params));
        st.bindAll(params);
        std::vector<T> out;
        out.reserve(expectedRows);
        while (st.step()) out.push_back(readRow(st.get()));
        return out;
    }
    // findAll into shared records, each read in place (no move of a large record). The
    // records are allocated in blocks (up to 64, as many as are still expected): each pointer
    // shares the ownership of its block, so a block goes when the last of its records is
    // released, and a record stays valid as long as any pointer to it is held.
    std::vector<std::shared_ptr<T>> findAllShared(std::size_t expectedRows = 0) const {
        std::vector<Value> params;
        Statement st = db_->prepare(selectSql(table_->selectPrefix, params));
        st.bindAll(params);
        std::vector<std::shared_ptr<T>> out;
        out.reserve(expectedRows);
        constexpr std::size_t kBlockRecords = 64;
        constexpr std::size_t kUnexpectedBlockRecords = 8;  // rows beyond the expected number
        std::shared_ptr<T[]> block;
        std::size_t blockSize = 0, used = 0;
        while (st.step()) {
            if (used == blockSize) {
                blockSize = expectedRows > out.size() ? std::min(kBlockRecords, expectedRows - out.size())
                                                      : kUnexpectedBlockRecords;
                block = std::make_shared<T[]>(blockSize);
                used = 0;
            }
            T& record = block[used++];
            readRowInto(record, st.get());
            out.push_back(std::shared_ptr<T>(block, &record));
        }
        return out;
    }
    std::optional<T> findFirst() const {
        Query q = *this;
        q.limit_ = 1;
        auto all = q.findAll();
        if (all.empty()) return std::nullopt;
        return std::move(all.front());
    }
    std::int64_t count() const {
        std::vector<Value> params;
        std::string sql = "SELECT COUNT(*) FROM " + table_->quoted + " AS t0";
        if (cond_.op() != Condition::Op::All) sql += " WHERE " + db_->compileWhere(*table_, cond_, params);
        if (limit_ >= 0 || offset_ > 0) {
            Query q = *this;
            q.sorts_.clear();
            params.clear();
            sql = q.selectSql("SELECT COUNT(*) FROM (SELECT t0.id FROM " + table_->quoted + " AS t0", params) + ")";
        }
        Statement st = db_->prepare(sql);
        st.bindAll(params);
        st.step();
        return sqlite3_column_int64(st.get(), 0);
    }
    std::vector<Id> findIds() const {
        std::vector<Value> params;
        Statement st = db_->prepare(selectSql("SELECT t0.id FROM " + table_->quoted + " AS t0", params));
        st.bindAll(params);
        std::vector<Id> out;
        while (st.step()) out.push_back(sqlite3_column_int64(st.get(), 0));
        return out;
    }
    // The values of one property of the matching records, read with the same defaults as a
    // full read: property("repetitions", &WordIsar::repetitions).
    template <class Get>
    auto property(const std::string& name, Get get) const {
        using R = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;
        std::vector<R> out;
        forEachProperty(name, get, [&out](auto&& value) { out.push_back(std::forward<decltype(value)>(value)); });
        return out;
    }
    // The same values one at a time, `visit(value)` for each, without a list of them all.
    template <class Get, class Visit>
    void forEachProperty(const std::string& name, Get get, Visit&& visit) const {
        const int col = table_->schema->columnIndex(name);
        if (col < 0) throw IsarError("unknown property " + name + " of " + table_->schema->name());
        std::vector<Value> params;
        Statement st = db_->prepare(selectSql("SELECT t0.\"" + name + "\" FROM " + table_->quoted + " AS t0", params));
        st.bindAll(params);
        const auto& reader = schema_->readers()[static_cast<std::size_t>(col)];
        while (st.step()) {
            T tmp{};
            reader(tmp, sqlite3_column_value(st.get(), 0), 0);
            visit(std::invoke(get, std::as_const(tmp)));
        }
    }
    // The ids of the matching records, each with the value of one property (as property()
    // reads it), in one statement: what findIds() and property() give, without running the
    // query twice.
    template <class Get>
    auto idsWithProperty(const std::string& name, Get get) const {
        const int col = table_->schema->columnIndex(name);
        if (col < 0) throw IsarError("unknown property " + name + " of " + table_->schema->name());
        std::vector<Value> params;
        Statement st = db_->prepare(
            selectSql("SELECT t0.id, t0.\"" + name + "\" FROM " + table_->quoted + " AS t0", params));
        st.bindAll(params);
        using R = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;
        std::vector<std::pair<Id, R>> out;
        const auto& reader = schema_->readers()[static_cast<std::size_t>(col)];
        while (st.step()) {
            T tmp{};
            reader(tmp, sqlite3_column_value(st.get(), 1), 1);
            out.emplace_back(sqlite3_column_int64(st.get(), 0), std::invoke(get, std::as_const(tmp)));
        }
        return out;
    }
    // Deletes the matching records (inside a write transaction); gives their number.
    std::int64_t deleteAll() const {
        db_->requireWrite();
        const auto ids = findIds();
        db_->deleteIds(*table_, ids);
        return static_cast<std::int64_t>(ids.size());
    }

private:
    std::string selectSql(const std::string& head, std::vector<Value>& params) const {
        std::string sql = head;
        if (cond_.op() != Condition::Op::All) sql += " WHERE " + db_->compileWhere(*table_, cond_, params);
        sql += db_->compileOrder(*table_, sorts_);
        if (limit_ >= 0 || offset_ > 0) {
            sql += " LIMIT ? OFFSET ?";
            params.emplace_back(limit_ >= 0 ? limit_ : std::int64_t{-1});
            params.emplace_back(offset_);
        }
        return sql;
    }
    T readRow(sqlite3_stmt* s) const {
        T r{};
        readRowInto(r, s);
        return r;
    }
    // One pass over the row: each column's value is taken once and handed to its reader.
    void readRowInto(T& r, sqlite3_stmt* s) const {
        schema_->setId(r, sqlite3_column_int64(s, 0));
        const auto& readers = schema_->readers();
        for (std::size_t i = 0; i < readers.size(); ++i) {
            const int c = static_cast<int>(i) + 1;
            readers[i](r, sqlite3_column_value(s, c), c);
        }
    }
    friend class Collection<T>;

    Isar* db_;
    const Isar::Table* table_;
    const CollectionSchema<T>* schema_;
    Condition cond_;
    std::vector<SortBy> sorts_;
    std::int64_t offset_ = 0;
    std::int64_t limit_ = -1;
};

// The typed handle of one collection. Cheap to copy; valid while its database is open.
// T must declare `static const isar::CollectionSchema<T>& isarSchema();`.
template <class T>
class Collection {
public:
    Collection(Isar* db, const Isar::Table* table, const CollectionSchema<T>* schema)
        : db_(db), table_(table), schema_(schema) {}

    const std::string& name() const { return schema_->name(); }
    Isar& database() const { return *db_; }

    std::optional<T> get(Id id) const {
        Statement st = db_->prepare(table_->selectById);
        return readById(st, id);
    }
    // One statement for all ids.
    std::vector<std::optional<T>> getAll(const std::vector<Id>& ids) const {
        std::vector<std::optional<T>> out;
        out.reserve(ids.size());
        Statement st = db_->prepare(table_->selectById);
        for (Id id : ids) out.push_back(readById(st, id));
        return out;
    }
    std::int64_t count() const { return where().count(); }
    std::vector<T> findAll() const { return where().findAll(); }
    Query<T> where() const { return Query<T>(db_, table_, schema_); }
    Query<T> filter(Condition c) const { return where().filter(std::move(c)); }

    // Saves a record (inside a write transaction) and gives its id. A record with
    // kAutoIncrement gets the next free id, written back into it. A record whose id exists
    // replaces the stored one. Unique indexes that replace delete the conflicting records;
    // the others throw IsarUniqueViolation.
    Id put(T& record) const {
        db_->requireWrite();
        Statement upsert = db_->prepare(table_->upsertSql);
        return putWith(record, upsert);
    }
    std::vector<Id> putAll(std::vector<T>& records) const {
        db_->requireWrite();
        std::vector<Id> ids;
        ids.reserve(records.size());
        Statement upsert = db_->prepare(table_->upsertSql);
        for (auto& r : records) ids.push_back(putWith(r, upsert));
        return ids;
    }
    // putAll with each record's column values made ahead (rows[k] for records[k], made by the
    // schema's encode from that record as it is now, its deferred columns aside; null: bound
    // from the record).
    std::vector<Id> putAll(std::vector<T>& records, const std::vector<const EncodedRow*>& rows) const {
        db_->requireWrite();
        const auto ids = putRows(
            records.size(), [&](std::size_t k) -> const T& { return records[k]; },
            [&](std::size_t k) { return k < rows.size() ? rows[k] : nullptr; });
        for (std::size_t k = 0; k < records.size(); ++k) {
            if (schema_->idOf(records[k]) == kAutoIncrement) schema_->setId(records[k], ids[k]);
        }
        return ids;
    }
    // putAll for records that stay as they are: an id given to a new record is not written
    // back into it, only given in the answer (in the records' order). Each record's column
    // values may be made ahead (rows[k] for records[k], made by the schema's encode from that
    // record as it is now; null: bound from the record).
    std::vector<Id> putAllOf(const std::vector<const T*>& records, const std::vector<const EncodedRow*>& rows) const {
        db_->requireWrite();
        return putRows(
            records.size(), [&](std::size_t k) -> const T& { return *records[k]; },
            [&](std::size_t k) { return k < rows.size() ? rows[k] : nullptr; });
    }
    // Writes records back that were read in this write transaction: the stored record
    // becomes the given one, as with put, but the entries of an index whose columns keep
    // their stored values are left as they are (put rewrites them all). A record whose id
    // is not stored is put. Each record needs an id.
    void updateAll(const std::vector<T>& records) const;
    // Sets the named properties of the stored records among `ids` to their values in `from`
    // with one statement, and gives the ids that are stored, in the order of `ids`: what
    // reading each record, setting those properties and updateAll give, the other columns
    // and their index entries left as they are. No property may be part of a replacing
    // unique index. Inside a write transaction.
    std::vector<Id> updateProperties(const std::vector<Id>& ids, const T& from,
                                     const std::vector<std::string>& properties) const;

    // Deletes by id (inside a write transaction); whether it existed.
    bool remove(Id id) const {
        db_->requireWrite();
        const bool existed = where().filter(Condition::idEqualTo(id)).count() > 0;
        if (existed) db_->deleteIds(*table_, {id});
        return existed;
    }
    std::int64_t removeAll(const std::vector<Id>& ids) const {
        std::int64_t n = 0;
        for (Id id : ids) n += remove(id) ? 1 : 0;
        return n;
    }
    // Deletes every record of the collection (inside a write transaction).
    void clear() const { where().deleteAll(); }

    // The ids of the records in a partial index of this schema (those that pass its
    // predicate), ascending; read from the index alone.
    std::vector<Id> idsInPartialIndex(const std::string& index) const {
        const IndexInfo* found = nullptr;
        for (const auto& idx : schema_->indexes()) {
            if (idx.name == index) found = &idx;
        }
        if (!found || found->where.empty()) throw IsarError("no partial index " + index + " of " + name());
        // INDEXED BY makes SQLite refuse the statement rather than scan the table.
        Statement st = db_->prepare("SELECT id FROM " + table_->quoted + " INDEXED BY \"" + name() + "_" + index +
                                    "\" WHERE " + found->where);
        std::vector<Id> ids;
        while (st.step()) ids.push_back(sqlite3_column_int64(st.get(), 0));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // ---- links (by link name of this schema) ----
    std::vector<Id> linkedIds(Id source, const std::string& link) const;
    // The first target (in link order), if any.
    std::optional<Id> linkedId(Id source, const std::string& link) const {
        Statement st = db_->prepare(firstLinkedSql(linkInfo(link)));
        return firstLinked(st, source);
    }
    // linkedId of each source, with one statement for all.
    std::vector<std::optional<Id>> linkedIdOf(const std::vector<Id>& sources, const std::string& link) const {
        Statement st = db_->prepare(firstLinkedSql(linkInfo(link)));
        std::vector<std::optional<Id>> out;
        out.reserve(sources.size());
        for (Id source : sources) out.push_back(firstLinked(st, source));
        return out;
    }
    // Sets a single link (nullopt empties it). Inside a write transaction.
    void setLink(Id source, const std::string& link, std::optional<Id> target) const {
        updateLinks(source, link, target ? std::vector<Id>{*target} : std::vector<Id>{}, {}, true);
    }
    // setLink for each (source, target) pair, in order, with statements prepared once and
    // rows written many to a statement. Inside a write transaction.
    void setLinks(const std::string& link, const std::vector<std::pair<Id, Id>>& sourcesAndTargets) const;
    // updateLinks(source, link, {target}) for each (source, target) pair, in order, with rows
    // of a many link written many to a statement. Inside a write transaction.
    void addLinks(const std::string& link, const std::vector<std::pair<Id, Id>>& sourcesAndTargets) const;
    // Adds and removes targets of a link; `reset` first removes every target. Inside a
    // write transaction.
    void updateLinks(Id source, const std::string& link, const std::vector<Id>& add,
                     const std::vector<Id>& removeIds = {}, bool reset = false) const;
    // The linked records, read from their own collection.
    template <class U>
    std::vector<U> loadLinks(Id source, const std::string& link) const {
        auto target = db_->template collection<U>();
        std::vector<U> out;
        for (Id id : linkedIds(source, link)) {
            if (auto r = target.get(id)) out.push_back(std::move(*r));
        }
        return out;
    }
    template <class U>
    std::optional<U> loadLink(Id source, const std::string& link) const {
        auto all = loadLinks<U>(source, link);
        if (all.empty()) return std::nullopt;
        return std::move(all.front());
    }

    // ---- change notification (after commit) ----
    // Called once per committed transaction that changed this collection.
    QMetaObject::Connection watchLazy(QObject* context, std::function<void()> callback) const {
        const QString mine = QString::fromStdString(name());
        return QObject::connect(db_, &Isar::collectionChanged, context, [mine, cb = std::move(callback)](const QString& c) {
            if (c == mine) runListener(cb);
        });
    }
    // Called once per committed transaction that saved, replaced or deleted the record `id`.
    QMetaObject::Connection listenById(Id id, QObject* context, std::function<void()> callback) const {
        const QString mine = QString::fromStdString(name());
        return QObject::connect(db_, &Isar::objectChanged, context,
                                [mine, id, cb = std::move(callback)](const QString& c, qint64 changed) {
                                    if (changed == id && c == mine) runListener(cb);
                                });
    }

    // Bytes of stored record data.
    std::int64_t size() const { return db_->collectionSize(name()); }

private:
    std::optional<T> readById(Statement& st, Id id) const {
        sqlite3_bind_int64(st.get(), 1, id);
        std::optional<T> out;
        if (st.step()) {
            out.emplace();
            Query<T>(db_, table_, schema_).readRowInto(*out, st.get());
        }
        sqlite3_reset(st.get());
        return out;
    }

    // The aggregate names the row of the lowest rowid, so no sort is needed.
    std::string firstLinkedSql(const LinkInfo& l) const {
        return "SELECT dst, min(rowid) FROM " + db_->linkTable(*table_->schema, l) + " WHERE src = ?";
    }
    static std::optional<Id> firstLinked(Statement& st, Id source) {
        sqlite3_bind_int64(st.get(), 1, source);
        std::optional<Id> out;
        if (st.step() && sqlite3_column_type(st.get(), 0) != SQLITE_NULL) out = sqlite3_column_int64(st.get(), 0);
        sqlite3_reset(st.get());
        return out;
    }

    // Deletes the stored records that a unique index which replaces would see conflict
    // with the record.
    void removeReplaced(const T& record, Id id, bool assign) const {
        if (!table_->replaceIndexes.empty()) {
            std::vector<Id> conflicting;
            for (std::size_t k = 0; k < table_->replaceIndexes.size(); ++k) {
                if (!table_->replacePasses[k].empty()) {
                    Statement check = db_->prepare(table_->replacePasses[k]);
                    const auto& bind = schema_->binders();
                    for (std::size_t i = 0; i < bind.size(); ++i) bind[i](record, check.get(), static_cast<int>(i) + 1);
                    if (!check.step()) continue;  // outside the partial index: no conflict
                }
                Statement st = db_->prepare(table_->replaceLookups[k]);
                int p = 1;
                for (const auto& part : table_->replaceIndexes[k]->parts) {
                    const int col = table_->schema->columnIndex(part.property);
                    schema_->binders()[static_cast<std::size_t>(col)](record, st.get(), p++);
                }
                if (assign) sqlite3_bind_null(st.get(), p); else sqlite3_bind_int64(st.get(), p, id);
                while (st.step()) conflicting.push_back(sqlite3_column_int64(st.get(), 0));
            }
            if (!conflicting.empty()) db_->deleteIds(*table_, conflicting);
        }
    }

    // Writes records 0 .. count - 1 (recordAt(k), with its column values made ahead or null)
    // in order and gives their ids; the records are left as they are. A run of records without
    // an id goes in with inserts of many rows, under the ids that inserting them one by one
    // gives (each the largest stored id + 1).
    template <class RecordAt, class RowAt>
    std::vector<Id> putRows(std::size_t count, RecordAt recordAt, RowAt rowAt) const {
        std::vector<Id> ids;
        ids.reserve(count);
        std::optional<Statement> upsert;
        for (std::size_t k = 0; k < count;) {
            std::size_t run = 0;
            while (k + run < count && schema_->idOf(recordAt(k + run)) == kAutoIncrement) ++run;
            if (run >= 2 && insertNew(k, run, recordAt, rowAt, ids)) {
                k += run;
                continue;
            }
            // One record at a time: one with an id, or a run that cannot go in as one.
            const std::size_t end = std::max<std::size_t>(k + run, k + 1);
            if (!upsert) upsert.emplace(db_->prepare(table_->upsertSql));
            for (; k < end; ++k) {
                const T& record = recordAt(k);
                ids.push_back(upsertWith(record, schema_->idOf(record), *upsert, rowAt(k)));
            }
        }
        // The rows' texts were bound without copies: the statement lets go of them.
        if (upsert) sqlite3_clear_bindings(upsert->get());
        return ids;
    }
    // Inserts the records from, ..., from + run - 1, none of which has an id, under the
    // largest stored id + 1 onwards, many to a statement; their ids are added to `ids`.
    // False (nothing written) where that would not do what inserts one after the other do:
    // with a unique index (one that replaces may delete records first; a refusal would undo
    // the statement's earlier rows too), or with stored ids at the end of their range.
    template <class RecordAt, class RowAt>
    bool insertNew(std::size_t from, std::size_t run, RecordAt recordAt, RowAt rowAt, std::vector<Id>& ids) const {
        if (table_->uniqueIndexes) return false;
        Id next = 1;  // an empty table's first id
        {
            Statement max = db_->prepare(table_->maxIdSql);
            if (max.step() && sqlite3_column_type(max.get(), 0) != SQLITE_NULL) {
                const Id largest = sqlite3_column_int64(max.get(), 0);
                // Past the largest id SQLite picks ids at random.
                if (largest > std::numeric_limits<Id>::max() - static_cast<Id>(run)) return false;
                next = largest + 1;
            }
        }
        const int width = static_cast<int>(schema_->binders().size()) + 1;
        const std::size_t most = db_->insertRowsAtMost(*table_);
        const auto write = [&](Statement& st, std::size_t first, std::size_t rows) {
            sqlite3_stmt* s = st.get();
            for (std::size_t r = 0; r < rows; ++r) {
                const int base = static_cast<int>(r) * width + 1;
                sqlite3_bind_int64(s, base, next + static_cast<Id>(first - from + r));
                bindColumns(recordAt(first + r), rowAt(first + r), s, base + 1);
            }
            st.step();
            sqlite3_reset(s);
            // The rows' texts were bound without copies: the statement lets go of them.
            sqlite3_clear_bindings(s);
        };
        std::size_t k = from;
        const std::size_t end = from + run;
        if (run >= most) {
            Statement many = db_->prepare(db_->insertRowsSql(*table_, most));
            for (; k + most <= end; k += most) write(many, k, most);
        }
        if (k < end) {
            Statement rest = db_->prepare(db_->insertRowsSql(*table_, end - k));
            write(rest, k, end - k);
        }
        for (std::size_t r = 0; r < run; ++r) {
            const Id id = next + static_cast<Id>(r);
            ids.push_back(id);
            db_->noteChange(schema_->name(), id);
        }
        return true;
    }

    // Binds the record's columns from parameter `first` on: from `row` (its column values made
    // ahead, the deferred ones bound from the record) when given, else from the record.
    void bindColumns(const T& record, const EncodedRow* row, sqlite3_stmt* s, int first) const {
        const auto& binders = schema_->binders();
        if (row && row->size() == binders.size()) {
            row->bind(s, first);
            for (const std::size_t i : row->deferred()) binders[i](record, s, first + static_cast<int>(i));
        } else {
            for (std::size_t i = 0; i < binders.size(); ++i) binders[i](record, s, first + static_cast<int>(i));
        }
    }

    Id putWith(T& record, Statement& upsert, const EncodedRow* row = nullptr) const {
        const Id id = schema_->idOf(record);
        const bool assign = id == kAutoIncrement;
        const Id written = upsertWith(record, id, upsert, row);
        if (assign) schema_->setId(record, written);
        return written;
    }
    // Writes the record under `id` (kAutoIncrement: the next free one) and gives the id.
    // `row`: the record's column values made ahead, bound in place of the binders' work.
    Id upsertWith(const T& record, Id id, Statement& upsert, const EncodedRow* row = nullptr) const {
        const bool assign = id == kAutoIncrement;
        removeReplaced(record, id, assign);
        sqlite3_stmt* s = upsert.get();
        if (assign) sqlite3_bind_null(s, 1); else sqlite3_bind_int64(s, 1, id);
        bindColumns(record, row, s, 2);
        upsert.step();
        sqlite3_reset(s);
        if (assign) id = sqlite3_last_insert_rowid(db_->raw());
        db_->noteChange(schema_->name(), id);
        return id;
    }

    const LinkInfo& linkInfo(const std::string& link) const {
        const LinkInfo* l = table_->schema->findLink(link);
        if (!l) throw IsarError("unknown link " + link + " of " + name());
        return *l;
    }

    Isar* db_;
    const Isar::Table* table_;
    const CollectionSchema<T>* schema_;
};

// ---- template definitions ----

template <class T>
Collection<T> Isar::collection() {
    const CollectionSchema<T>& schema = T::isarSchema();
    const Table& t = table(schema.name());
    if (t.schema != &schema) throw IsarError("collection " + schema.name() + " was opened with another schema");
    return Collection<T>(this, &t, &schema);
}

template <class F>
decltype(auto) Isar::writeTxn(F&& body) {
    beginWrite();
    // Listeners hear of the changes only after the commit, and outside the guarded part, so
    // a listener can never turn a committed transaction into a reported failure.
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        try {
            std::forward<F>(body)();
            commitWrite();
        } catch (...) {
            rollbackWrite();
            throw;
        }
        notifyCommitted();
    } else {
        std::optional<std::invoke_result_t<F>> result;
        try {
            result.emplace(std::forward<F>(body)());
            commitWrite();
        } catch (...) {
            rollbackWrite();
            throw;
        }
        notifyCommitted();
        // A value, not a reference: `result` dies with this frame (decltype(auto) of a
        // plain name is its declared type).
        std::invoke_result_t<F> value = std::move(*result);
        return value;
    }
}

template <class F>
decltype(auto) Isar::readTxn(F&& body) {
    beginRead();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            std::forward<F>(body)();
            endRead();
        } else {
            auto result = std::forward<F>(body)();
            endRead();
            return result;
        }
    } catch (...) {
        endRead();
        throw;
    }
}

template <class T>
void Collection<T>::updateAll(const std::vector<T>& records) const {
    db_->requireWrite();
    const auto& binders = schema_->binders();
    const auto& indexed = table_->indexedColumns;
    for (const T& record : records) {
        if (schema_->idOf(record) == kAutoIncrement) throw IsarError("an update needs the record's id (" + name() + ")");
    }
    if (indexed.empty()) {  // no index entry to spare
        Statement upsert = db_->prepare(table_->upsertSql);
        for (const T& record : records) upsertWith(record, schema_->idOf(record), upsert);
        return;
    }
    Statement same = db_->prepare(table_->sameIndexedSql);
    std::map<std::uint32_t, Statement> updates;
    for (const T& record : records) {
        const Id id = schema_->idOf(record);
        // Which indexed columns keep their values (bit k for indexed[k]).
        std::uint32_t unchanged = 0;
        sqlite3_stmt* check = same.get();
        for (std::size_t k = 0; k < indexed.size(); ++k)
            binders[static_cast<std::size_t>(indexed[k])](record, check, static_cast<int>(k) + 1);
        sqlite3_bind_int64(check, static_cast<int>(indexed.size()) + 1, id);
        const bool stored = same.step();
        if (stored) {
            for (std::size_t k = 0; k < indexed.size(); ++k)
                if (sqlite3_column_int(check, static_cast<int>(k)) != 0) unchanged |= 1u << k;
        }
        sqlite3_reset(check);
        if (!stored) {
            Statement upsert = db_->prepare(table_->upsertSql);
            upsertWith(record, id, upsert);
            continue;
        }
        removeReplaced(record, id, false);
        const std::string& sql = db_->updateSql(*table_, unchanged);
        if (!sql.empty()) {
            auto it = updates.find(unchanged);
            if (it == updates.end()) it = updates.emplace(unchanged, db_->prepare(sql)).first;
            sqlite3_stmt* s = it->second.get();
            sqlite3_bind_int64(s, 1, id);
            std::size_t k = 0;
            for (std::size_t i = 0; i < binders.size(); ++i) {
                const bool left = k < indexed.size() && indexed[k] == static_cast<int>(i);
                if (left && (unchanged >> k++ & 1u)) continue;
                binders[i](record, s, static_cast<int>(i) + 2);
            }
            it->second.step();
            sqlite3_reset(s);
        }
        db_->noteChange(schema_->name(), id);
    }
}

template <class T>
std::vector<Id> Collection<T>::linkedIds(Id source, const std::string& link) const {
    const LinkInfo& l = linkInfo(link);
    Statement st = db_->prepare("SELECT dst FROM " + db_->linkTable(*table_->schema, l) + " WHERE src = ? ORDER BY rowid");
    sqlite3_bind_int64(st.get(), 1, source);
    std::vector<Id> out;
    while (st.step()) out.push_back(sqlite3_column_int64(st.get(), 0));
    return out;
}

namespace detail {
// Link rows written by one statement at most.
inline constexpr std::size_t kLinkRowsPerStatement = 32;
// "INSERT OR IGNORE INTO <table>(src, dst) VALUES(?, ?), ..." for `rows` rows.
inline std::string insertLinkRowsSql(const std::string& table, std::size_t rows) {
    std::string sql = "INSERT OR IGNORE INTO " + table + "(src, dst) VALUES(?, ?)";
    for (std::size_t i = 1; i < rows; ++i) sql += ", (?, ?)";
    return sql;
}
// Inserts (source, target) rows of a link table in order, `kLinkRowsPerStatement` of them per
// statement where there are enough, and the rest with one statement of their number (so at
// most that many statements are ever prepared per table).
template <class Target>
void insertLinkRows(const Isar& db, const std::string& table, Id source, const std::vector<Target>& targets,
                    std::size_t count, Id (*sourceOf)(Id, const Target&), Id (*targetOf)(const Target&)) {
    const auto write = [&](Statement& st, std::size_t from, std::size_t rows) {
        for (std::size_t k = 0; k < rows; ++k) {
            sqlite3_bind_int64(st.get(), static_cast<int>(2 * k + 1), sourceOf(source, targets[from + k]));
            sqlite3_bind_int64(st.get(), static_cast<int>(2 * k + 2), targetOf(targets[from + k]));
        }
        st.step();
        sqlite3_reset(st.get());
    };
    std::size_t i = 0;
    if (count >= kLinkRowsPerStatement) {
        Statement many = db.prepare(insertLinkRowsSql(table, kLinkRowsPerStatement));
        for (; i + kLinkRowsPerStatement <= count; i += kLinkRowsPerStatement) write(many, i, kLinkRowsPerStatement);
    }
    if (i == count) return;
    Statement rest = db.prepare(insertLinkRowsSql(table, count - i));
    write(rest, i, count - i);
}
// Deletes the rows of a link table whose source is one of `sources`: a run of consecutive
// ids with one statement over its range, any other id with one of its own.
template <class Source>
void deleteLinkRowsOf(const Isar& db, const std::string& table, const std::vector<Source>& sources,
                      Id (*sourceOf)(const Source&)) {
    std::optional<Statement> one, range;
    for (std::size_t i = 0; i < sources.size();) {
        const Id first = sourceOf(sources[i]);
        std::size_t j = i + 1;
        while (j < sources.size() && sourceOf(sources[j]) == first + static_cast<Id>(j - i)) ++j;
        if (j - i == 1) {
            if (!one) one.emplace(db.prepare("DELETE FROM " + table + " WHERE src = ?"));
            sqlite3_bind_int64(one->get(), 1, first);
            one->step();
            sqlite3_reset(one->get());
        } else {
            if (!range) range.emplace(db.prepare("DELETE FROM " + table + " WHERE src BETWEEN ? AND ?"));
            sqlite3_bind_int64(range->get(), 1, first);
            sqlite3_bind_int64(range->get(), 2, sourceOf(sources[j - 1]));
            range->step();
            sqlite3_reset(range->get());
        }
        i = j;
    }
}
}  // namespace detail

template <class T>
void Collection<T>::setLinks(const std::string& link, const std::vector<std::pair<Id, Id>>& sourcesAndTargets) const {
    db_->requireWrite();
    if (sourcesAndTargets.empty()) return;
    const std::string lt = db_->linkTable(*table_->schema, linkInfo(link));
    detail::deleteLinkRowsOf<std::pair<Id, Id>>(*db_, lt, sourcesAndTargets,
                                                [](const std::pair<Id, Id>& p) { return p.first; });
    // A source named twice keeps its last target, as with setLink one pair after the other.
    std::vector<std::pair<Id, Id>> rows;
    const std::vector<std::pair<Id, Id>>* written = &sourcesAndTargets;
    {
        // Ascending sources (new records) name none twice; any other order is checked.
        bool repeated = false;
        const bool ascending = std::adjacent_find(sourcesAndTargets.begin(), sourcesAndTargets.end(),
                                                  [](const auto& a, const auto& b) { return a.first >= b.first; }) ==
                               sourcesAndTargets.end();
        if (!ascending) {
            std::set<Id> seen;
            for (const auto& pair : sourcesAndTargets) repeated = !seen.insert(pair.first).second || repeated;
        }
        if (repeated) {
            std::map<Id, std::size_t> last;
            for (std::size_t i = 0; i < sourcesAndTargets.size(); ++i) last[sourcesAndTargets[i].first] = i;
            for (std::size_t i = 0; i < sourcesAndTargets.size(); ++i) {
                if (last[sourcesAndTargets[i].first] == i) rows.push_back(sourcesAndTargets[i]);
            }
            written = &rows;
        }
    }
    detail::insertLinkRows<std::pair<Id, Id>>(
        *db_, lt, 0, *written, written->size(), [](Id, const std::pair<Id, Id>& p) { return p.first; },
        [](const std::pair<Id, Id>& p) { return p.second; });
    for (const auto& pair : sourcesAndTargets) db_->noteChange(name(), pair.first);
}

template <class T>
void Collection<T>::addLinks(const std::string& link, const std::vector<std::pair<Id, Id>>& sourcesAndTargets) const {
    db_->requireWrite();
    if (sourcesAndTargets.empty()) return;
    const LinkInfo& l = linkInfo(link);
    if (!l.many) {  // each added target replaces the one before
        for (const auto& [source, target] : sourcesAndTargets) updateLinks(source, link, {target});
        return;
    }
    detail::insertLinkRows<std::pair<Id, Id>>(
        *db_, db_->linkTable(*table_->schema, l), 0, sourcesAndTargets, sourcesAndTargets.size(),
        [](Id, const std::pair<Id, Id>& p) { return p.first; }, [](const std::pair<Id, Id>& p) { return p.second; });
    for (const auto& pair : sourcesAndTargets) db_->noteChange(name(), pair.first);
}

template <class T>
std::vector<Id> Collection<T>::updateProperties(const std::vector<Id>& ids, const T& from,
                                                const std::vector<std::string>& properties) const {
    db_->requireWrite();
    if (ids.empty() || properties.empty()) return {};
    std::vector<int> columns;
    std::string sql = "UPDATE " + table_->quoted + " SET ";
    for (const auto& property : properties) {
        const int col = table_->schema->columnIndex(property);
        if (col < 0) throw IsarError("unknown property " + property + " of " + name());
        for (const IndexInfo* index : table_->replaceIndexes) {
            for (const auto& part : index->parts) {
                if (part.property == property) throw IsarError("a replacing unique index holds " + property);
            }
        }
        if (!columns.empty()) sql += ", ";
        columns.push_back(col);
        sql += "\"" + property + "\" = ?" + std::to_string(columns.size());
    }
    // Ids go a bounded number to a statement, well within SQLite's count of parameters.
    constexpr std::size_t kIdsPerStatement = 500;
    std::set<Id> stored;
    const auto& binders = schema_->binders();
    for (std::size_t begin = 0; begin < ids.size(); begin += kIdsPerStatement) {
        const std::size_t end = std::min(ids.size(), begin + kIdsPerStatement);
        std::string text = sql + " WHERE id IN (";
        for (std::size_t i = begin; i < end; ++i) text += i == begin ? "?" : ", ?";
        text += ") RETURNING id";
        Statement st = db_->prepare(text);
        int p = 1;
        for (const int col : columns) binders[static_cast<std::size_t>(col)](from, st.get(), p++);
        for (std::size_t i = begin; i < end; ++i) sqlite3_bind_int64(st.get(), p++, ids[i]);
        while (st.step()) stored.insert(sqlite3_column_int64(st.get(), 0));
    }
    std::vector<Id> out;
    out.reserve(stored.size());
    for (const Id id : ids) {
        if (stored.contains(id)) {
            out.push_back(id);
            db_->noteChange(name(), id);
        }
    }
    return out;
}

template <class T>
void Collection<T>::updateLinks(Id source, const std::string& link, const std::vector<Id>& add,
                                const std::vector<Id>& removeIds, bool reset) const {
    db_->requireWrite();
    const LinkInfo& l = linkInfo(link);
    const std::string lt = db_->linkTable(*table_->schema, l);
    if (reset || !l.many) {
        if (reset || !add.empty()) {
            Statement st = db_->prepare("DELETE FROM " + lt + " WHERE src = ?");
            sqlite3_bind_int64(st.get(), 1, source);
            st.step();
        }
    }
    if (!removeIds.empty()) {
        Statement st = db_->prepare("DELETE FROM " + lt + " WHERE src = ? AND dst = ?");
        for (Id id : removeIds) {
            sqlite3_bind_int64(st.get(), 1, source);
            sqlite3_bind_int64(st.get(), 2, id);
            st.step();
            sqlite3_reset(st.get());
        }
    }
    const std::size_t n = l.many ? add.size() : std::min<std::size_t>(add.size(), 1);
    detail::insertLinkRows<Id>(
        *db_, lt, source, add, n, [](Id from, const Id&) { return from; }, [](const Id& to) { return to; });
    db_->noteChange(name(), source);
}

}  // namespace tavirol::isar
