/*
 * Wraps SQLite so that destructors release its handles and failures arrive as DbError. A Stmt is
 * prepared on a connection, given its values by chained bind calls, then either walked with step
 * and read by column or finished with run. A Transaction groups statements and rolls back unless
 * commit succeeded.
 */
#include "db.h"

namespace devbackend {

namespace {
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DbError(what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}
}  // namespace

Stmt::Stmt(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, std::string("prepare ") + sql);
}

Stmt::~Stmt() { sqlite3_finalize(stmt_); }

Stmt& Stmt::bind(int index, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be a temporary.
    if (sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Stmt& Stmt::bind(int index, std::int64_t v) {
    if (sqlite3_bind_int64(stmt_, index, v) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Stmt& Stmt::bind(int index, const std::optional<std::string>& v) {
    if (v) return bind(index, *v);
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool Stmt::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

int Stmt::run() {
    while (step()) {
    }
    // Counts the rows of the connection's latest INSERT, UPDATE or DELETE; other statements leave
    // the older count.
    return sqlite3_changes(db_);
}

std::string Stmt::text(int col) const {
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
}

std::optional<std::string> Stmt::optText(int col) const {
    // Asked before text(), which may convert the column and would turn NULL into an empty string.
    if (isNull(col)) return std::nullopt;
    return text(col);
}

std::int64_t Stmt::integer(int col) const { return sqlite3_column_int64(stmt_, col); }

double Stmt::real(int col) const { return sqlite3_column_double(stmt_, col); }

Stmt& Stmt::bind(int index, double v) {
    if (sqlite3_bind_double(stmt_, index, v) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool Stmt::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

Db::Db(const std::string& path, Mode mode) {
    const int flags = mode == Mode::readOnly ? SQLITE_OPEN_READONLY
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK)
        fail(db_, "open " + path);
    // Waits up to five seconds for another connection's lock before failing.
    sqlite3_busy_timeout(db_, 5000);
}

Db::~Db() { sqlite3_close_v2(db_); }

void Db::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, because sqlite3_free releases the message.
        const std::string text = error ? error : "unknown";
        sqlite3_free(error);
        throw DbError("exec: " + text);
    }
}

// IMMEDIATE takes the write lock now, not at the first write. BEGIN does not nest, so a second
// Transaction on the same connection throws.
Transaction::Transaction(Db& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!done_) {
        try {
            // An exception leaving a destructor would end the program, so a failed rollback is
            // dropped.
            db_.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // Reached only when COMMIT succeeded; otherwise the destructor still rolls back.
    done_ = true;
}

}  // namespace devbackend
