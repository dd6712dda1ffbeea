// Seeding an empty deck with 28,685 debug terms and their information records on a
// database file (build, save in one call, merge into the deck) against a raw SQLite insert
// of the same rows (terms, information records and their links) in one transaction with
// prepared statements. The seeding should stay within three times the raw insert.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "features/profile/debug/debug_deck_seed_service.h"
#include "shared/services/words_service.h"
#include "support/bench_database.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace tavirol {
namespace {

constexpr int kDebugSeedTarget = 28'685;

LearningCourse seedCourse() { return LearningCourse::fromCodes(QStringLiteral("es"), QStringLiteral("en")); }

// Both benchmarks call this first. The uid must match the one the raw baseline passes to
// buildTerms, so that both store rows for the same user.
void signInSeedUser() {
    clockPod.bind([] { return std::make_shared<SystemClock>(); });
    SignedInUser user;
    user.uid = QStringLiteral("seed-user");
    currentUserPod().signIn(user);
}

void BM_SeedDebugDeck(benchmark::State& state) {
    signInSeedUser();
    std::int64_t created = 0;
    for (auto _ : state) {
        // Creating the folder and the database is kept out of the measured time, so every round
        // starts with a fresh database.
        state.PauseTiming();
        // Held by pointer so that the folder can be removed inside the paused part below, rather
        // than at the end of the scope.
        auto dir = std::make_unique<QTemporaryDir>();
        auto db = bench::openBenchDatabase(dir->path());
        WordsService words;
        state.ResumeTiming();
        // Blocks until the coroutine has finished, so the time covers the whole seeding and not
        // just its start.
        const auto result = QCoro::waitFor(DebugDeckSeedService::fillCurrentCourseDeck(seedCourse(), kDebugSeedTarget, words));
        created = result.createdCount;
        state.PauseTiming();
        // The database goes before the folder that holds its files.
        db.reset();
        dir.reset();
        state.ResumeTiming();
    }
    state.counters["terms"] = double(created);
}
// Three rounds are fixed instead of letting the library choose a number. Real time is used because
// CPU time would leave out waiting for the disk.
BENCHMARK(BM_SeedDebugDeck)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied before being freed and then thrown.
        const std::string text = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite take its own copy, which is needed
// because bytes is gone when this function returns.
void bindText(sqlite3_stmt* st, int i, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(st, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// The same rows the seeding stores, with the same texts and dates, written directly.
void BM_SeedRawInsertBaseline(benchmark::State& state) {
    signInSeedUser();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QByteArray file = (dir.path() + QStringLiteral("/raw.db")).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open(file.constData(), &db);
        // sqlite3_exec runs all the statements in the string. The index on userId and the primary
        // key of term_info are kept up during the inserts, so their cost is part of the baseline.
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE info(id INTEGER PRIMARY KEY, createdAt INTEGER, language TEXT, text TEXT,"
                 " translation TEXT, translationLanguage TEXT, example TEXT);"
                 "CREATE TABLE term(id INTEGER PRIMARY KEY, createDate INTEGER, languagePairString TEXT,"
                 " lastRepetitionDate INTEGER, nextRepetitionDate INTEGER, origin TEXT, repetitions TEXT,"
                 " source INTEGER, syncPending INTEGER, syncChangedAt INTEGER, translation TEXT, userId TEXT);"
                 "CREATE INDEX term_user ON term(userId);"
                 "CREATE TABLE term_info(source INTEGER, target INTEGER, PRIMARY KEY(source, target));");
        state.ResumeTiming();
        // Building the terms is timed here as well, since the seeding also builds its own.
        const auto terms = DebugDeckSeedService::buildTerms(seedCourse(), QStringLiteral("seed-user"), 0, kDebugSeedTarget, false);
        // Each statement is prepared once and reused for every term, so the SQL is parsed three
        // times per round rather than three times per row.
        sqlite3_stmt *info = nullptr, *term = nullptr, *link = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO info(createdAt, language, text, translation, translationLanguage, example) VALUES (?,?,?,?,?,?)", -1, &info, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO term(createDate, languagePairString, lastRepetitionDate, nextRepetitionDate, origin,"
                               " repetitions, source, syncPending, syncChangedAt, translation, userId) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &term, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO term_info(source, target) VALUES (?,?)", -1, &link, nullptr);
        // Without a surrounding transaction each insert would commit by itself: three per term,
        // 28,685 * 3 = 86,055 commits.
        exec(db, "BEGIN");
        for (const auto& t : terms) {
            const TermInformation& i = *t->information;
            sqlite3_bind_int64(info, 1, i.createdAt.micros);
            bindText(info, 2, i.language);
            bindText(info, 3, i.text);
            bindText(info, 4, i.translation);
            bindText(info, 5, i.translationLanguage);
            bindText(info, 6, i.example);
            sqlite3_step(info);
            // A statement must be reset before new values can be bound. The old bindings survive a
            // reset, but each round binds every parameter again.
            sqlite3_reset(info);
            // Taken right away, because the insert into term replaces the connection's last row
            // id.
            const auto infoId = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(term, 1, t->createdAt.micros);
            bindText(term, 2, t->languagePairString);
            sqlite3_bind_int64(term, 3, t->lastRepetitionDate.micros);
            sqlite3_bind_int64(term, 4, t->nextRepetitionDate.micros);
            // The term's text is stored in the column named origin.
            bindText(term, 5, t->text);
            bindText(term, 6, t->repetitions);
            sqlite3_bind_int(term, 7, static_cast<int>(t->source));
            sqlite3_bind_int(term, 8, 1);
            // The creation time also serves as the time of the sync change.
            sqlite3_bind_int64(term, 9, t->createdAt.micros);
            bindText(term, 10, t->translation);
            bindText(term, 11, t->userId);
            sqlite3_step(term);
            sqlite3_reset(term);
            // The last insert was the term, so source is the term's id and target the id of its
            // information record. The first term in the empty tables gives the pair (1, 1).
            sqlite3_bind_int64(link, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_int64(link, 2, infoId);
            sqlite3_step(link);
            sqlite3_reset(link);
        }
        exec(db, "COMMIT");
        // Finalized before the close, because sqlite3_close refuses a connection that still has
        // open statements.
        sqlite3_finalize(info);
        sqlite3_finalize(term);
        sqlite3_finalize(link);
        // Closing the last connection moves the WAL's content into the database file, so it is
        // kept out of the time.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    // The requested number of terms, whereas the seeding benchmark reports the count its service
    // returned.
    state.counters["terms"] = double(kDebugSeedTarget);
}
BENCHMARK(BM_SeedRawInsertBaseline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace tavirol
