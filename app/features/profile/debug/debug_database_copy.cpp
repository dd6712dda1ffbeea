/*
 * Copies an SQLite database into a fresh file through the backup API, with one connection for each
 * side, and turns failures of the copy into AppError.
 */
#include "features/profile/debug/debug_database_copy.h"

#include "base/errors/app_error.h"

#include <QFile>
#include <sqlite3.h>

namespace tavirol {

namespace {

struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle() {
        // SQLite usually hands out a handle even when opening fails, so it is closed on that path
        // too, after failCopy has read its message.
        if (db) sqlite3_close_v2(db);
    }
};

[[noreturn]] void failCopy(const QString& what, sqlite3* db) {
    throw AppError(what + QStringLiteral(": ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

void copyDatabaseForSharing(const QString& source, const QString& target) {
    if (!QFile::exists(source)) throw AppError(QStringLiteral("No database file at ") + source);
    // The old target goes before the source is opened, so both paths must never name the same
    // file.
    QFile::remove(target);
    SqliteHandle from, to;
    if (sqlite3_open_v2(source.toUtf8().constData(), &from.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        failCopy(QStringLiteral("Opening the database failed"), from.db);
    if (sqlite3_open_v2(target.toUtf8().constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        failCopy(QStringLiteral("Creating the copy failed"), to.db);
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) failCopy(QStringLiteral("Starting the copy failed"), to.db);
    // -1 copies all pages in one step. The backup is finished before either result is checked, so
    // a failed step releases it too.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) failCopy(QStringLiteral("Copying the database failed"), to.db);
    // The copy is one self-contained file.
    sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

}  // namespace tavirol
