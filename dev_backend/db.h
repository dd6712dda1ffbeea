#pragma once
// A small wrapper over one SQLite connection: statements with bound values and
// transactions that roll back unless committed. Not thread-safe; the store serialises.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace devbackend {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Stmt {
public:
    Stmt(sqlite3* db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}
    Stmt& operator=(Stmt&&) = delete;

    Stmt& bind(int index, const std::string& v);
    Stmt& bind(int index, std::int64_t v);
    Stmt& bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
    Stmt& bind(int index, bool v) { return bind(index, static_cast<std::int64_t>(v ? 1 : 0)); }
    Stmt& bind(int index, const std::optional<std::string>& v);
    Stmt& bind(int index, const char* v) { return bind(index, std::string(v)); }
    Stmt& bind(int index, double v);

    // Binds the values to the parameters 1, 2, ... in order.
    template <class... A>
    Stmt& with(const A&... values) & {
        int i = 1;
        (bind(i++, values), ...);
        return *this;
    }
    template <class... A>
    Stmt&& with(const A&... values) && {
        int i = 1;
        (bind(i++, values), ...);
        return std::move(*this);
    }

    // True while there is a row.
    bool step();
    // Runs to the end; the number of rows changed.
    int run();

    std::string text(int col) const;
    std::optional<std::string> optText(int col) const;
    std::int64_t integer(int col) const;
    double real(int col) const;
    bool isNull(int col) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Db {
public:
    enum class Mode { readWrite, readOnly };
    explicit Db(const std::string& path, Mode mode = Mode::readWrite);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const std::string& sql);
    Stmt prepare(const char* sql) { return Stmt(db_, sql); }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE on creation; ROLLBACK on destruction unless commit() ran.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();

private:
    Db& db_;
    bool done_ = false;
};

}  // namespace devbackend
