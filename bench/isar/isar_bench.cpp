// The object database against the same work done with raw SQLite prepared statements:
// putting 50,000 term-sized records in one transaction, loading one user's records through
// an index, counting them, and the change notification of a 1,000-record transaction.
#include "services/isar/isar.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace tavirol {
namespace {

// Pairs the object database with hand-written SQLite on the same rows: a _Layer benchmark goes
// through isar::Isar and the schemas below, its _Raw partner through the Raw struct. The deck
// query through a link has no raw partner. makeTerms derives every row from its index and the user
// name, so both sides store equal content. The put benchmarks open a new database each round, the
// notification ones keep one per run, and the reading ones share a Filled that is built once and
// must stay unchanged.
constexpr int kTerms = 50'000;

// Mirrors table t of Raw. A new field has to be added to the schema here, to the CREATE TABLE, and
// at the same position in putAll and loadUser, which work by column number.
struct Term {
    // Stays at kAutoIncrement until a put stores the row and writes the real id back into the
    // object; Filled relies on that to set links.
    isar::Id id = isar::kAutoIncrement;
    Instant createdAt;
    QString example;
    QString pair;
    Instant lastRepetition;
    std::optional<double> difficulty;
    Instant nextRepetition;
    QString text;
    std::optional<std::int64_t> remoteId;
    QString repetitions;
    std::int64_t score = 0;
    // The schema's setter falls back to this same 8 when the stored value is missing or outside 0
    // to 10: 10 is kept, 11 becomes 8.
    int source = 8;
    std::optional<QString> syncId;
    bool syncPending = false;
    QString translation;
    QString userId;

    static const isar::CollectionSchema<Term>& isarSchema() {
        // Static because openLayer hands out the address of this object. Filters use the quoted
        // names, not the member names: text is stored as "origin" and createdAt as "createDate".
        static const auto s = isar::CollectionSchema<Term>("Term", &Term::id)
                                  .property("createDate", &Term::createdAt)
                                  .property("exampleOfUse", &Term::example)
                                  .property("languagePairString", &Term::pair)
                                  .property("lastRepetitionDate", &Term::lastRepetition)
                                  .property("memoryDifficulty", &Term::difficulty)
                                  .property("nextRepetitionDate", &Term::nextRepetition)
                                  .property("origin", &Term::text)
                                  .property("remoteId", &Term::remoteId)
                                  .property("repetitions", &Term::repetitions)
                                  .property("score", &Term::score)
                                  .property(
                                      "source", [](const Term& t) { return t.source; },
                                      [](Term& t, std::optional<int> v) { t.source = v && *v >= 0 && *v <= 10 ? *v : 8; })
                                  .property("syncId", &Term::syncId)
                                  .property("syncPending", &Term::syncPending)
                                  .property("translation", &Term::translation)
                                  .property("userId", &Term::userId)
                                  .index("userId", {{"userId"}})
                                  .index("syncId", {{"syncId"}})
                                  .link("course", "Course");
        return s;
    }
};

struct Course {
    isar::Id id = isar::kAutoIncrement;
    QString key;
    QString userId;
    static const isar::CollectionSchema<Course>& isarSchema() {
        // The name "Course" is the one Term's link refers to, so the two must change together. The
        // index treats the key without regard to case, as the deck query does.
        static const auto s = isar::CollectionSchema<Course>("Course", &Course::id)
                                  .property("key", &Course::key)
                                  .property("userId", &Course::userId)
                                  .index("key_userId", {{"key", isar::Case::Insensitive}, {"userId"}}, true, true);
        return s;
    }
};

// Uses no clock and no random source, so repeated calls give equal rows. Index 7 gives "Wort7",
// "word7" and "sync-7" for any user, so sync ids repeat between users and an index on them cannot
// be unique. Difficulty and remoteId stay unset and are stored by Raw as NULL.
Term makeTerm(int i, const QString& user) {
    Term t;
    // The base is in microseconds, 1.7 billion seconds after the epoch, and each term comes one
    // microsecond after the one before.
    t.createdAt = Instant::fromMicros(1'700'000'000'000'000 + i);
    t.example = QStringLiteral("Das ist ein Beispielsatz Nummer %1.").arg(i);
    t.pair = QStringLiteral("de-DE_en-US");
    t.lastRepetition = t.createdAt;
    t.nextRepetition = t.createdAt.addDays(1);
    t.text = QStringLiteral("Wort%1").arg(i);
    t.repetitions = QStringLiteral("1120");
    t.syncId = QStringLiteral("sync-%1").arg(i);
    t.translation = QStringLiteral("word%1").arg(i);
    t.userId = user;
    return t;
}

std::vector<Term> makeTerms(int n, const QString& user) {
    std::vector<Term> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.push_back(makeTerm(i, user));
    return out;
}

// ---- raw SQLite, the same table and the same work ----
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& file) {
        sqlite3_open(file.toUtf8().constData(), &db);
        // In WAL mode with synchronous=NORMAL a commit does not wait for a sync of the log. The
        // two indexes match those in Term's schema, so the inserts here keep up the same number of
        // them.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                         "CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, createDate INTEGER, exampleOfUse TEXT,"
                         " languagePairString TEXT, lastRepetitionDate INTEGER, memoryDifficulty REAL,"
                         " nextRepetitionDate INTEGER, origin TEXT, remoteId INTEGER, repetitions TEXT, score INTEGER,"
                         " source INTEGER, syncId TEXT, syncPending INTEGER, translation TEXT, userId TEXT);"
                         "CREATE INDEX IF NOT EXISTS t_user ON t(userId); CREATE INDEX IF NOT EXISTS t_sync ON t(syncId);",
                     nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses while a statement is still open, so each method below finalizes its
    // own before it returns.
    ~Raw() { sqlite3_close(db); }
    // Parameters are counted from 1 but result columns from 0, so createDate is bound as 2 in
    // putAll and read as 1 in loadUser.
    static void text(sqlite3_stmt* s, int i, const QString& v) {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    static QString col(sqlite3_stmt* s, int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    }
    // Inserts every term in one transaction and writes the new row ids back into the caller's
    // vector.
    void putAll(std::vector<Term>& terms) {
        // IMMEDIATE takes the write lock at once instead of at the first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        // No column names are given, so the sixteen parameters must follow the order of the CREATE
        // TABLE.
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &s, nullptr);
        for (auto& t : terms) {
            // NULL in an INTEGER PRIMARY KEY makes SQLite assign the id, whatever t.id held
            // before.
            sqlite3_bind_null(s, 1);
            sqlite3_bind_int64(s, 2, t.createdAt.micros);
            text(s, 3, t.example);
            text(s, 4, t.pair);
            sqlite3_bind_int64(s, 5, t.lastRepetition.micros);
            // The else branch is needed because sqlite3_reset keeps old bindings: without it a
            // term with no difficulty would be stored with that of an earlier term. The same holds
            // for remoteId and syncId.
            if (t.difficulty) sqlite3_bind_double(s, 6, *t.difficulty); else sqlite3_bind_null(s, 6);
            sqlite3_bind_int64(s, 7, t.nextRepetition.micros);
            text(s, 8, t.text);
            if (t.remoteId) sqlite3_bind_int64(s, 9, *t.remoteId); else sqlite3_bind_null(s, 9);
            text(s, 10, t.repetitions);
            sqlite3_bind_int64(s, 11, t.score);
            sqlite3_bind_int(s, 12, t.source);
            if (t.syncId) text(s, 13, *t.syncId); else sqlite3_bind_null(s, 13);
            sqlite3_bind_int(s, 14, t.syncPending);
            text(s, 15, t.translation);
            text(s, 16, t.userId);
            sqlite3_step(s);
            sqlite3_reset(s);
            t.id = sqlite3_last_insert_rowid(db);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    std::vector<Term> loadUser(const QString& user) {
        sqlite3_stmt* s = nullptr;
        // Entries of t_user with equal userId are already in id order, so SQLite can meet the
        // ORDER BY from the index without a sort.
        sqlite3_prepare_v2(db, "SELECT * FROM t WHERE userId = ? ORDER BY id", -1, &s, nullptr);
        text(s, 1, user);
        std::vector<Term> out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            Term t;
            t.id = sqlite3_column_int64(s, 0);
            t.createdAt = Instant::fromMicros(sqlite3_column_int64(s, 1));
            t.example = col(s, 2);
            t.pair = col(s, 3);
            t.lastRepetition = Instant::fromMicros(sqlite3_column_int64(s, 4));
            // The type is tested first because SQLite reads a NULL column as 0.0, which would turn
            // an unset difficulty into a real one.
            if (sqlite3_column_type(s, 5) != SQLITE_NULL) t.difficulty = sqlite3_column_double(s, 5);
            t.nextRepetition = Instant::fromMicros(sqlite3_column_int64(s, 6));
            t.text = col(s, 7);
            if (sqlite3_column_type(s, 8) != SQLITE_NULL) t.remoteId = sqlite3_column_int64(s, 8);
            t.repetitions = col(s, 9);
            t.score = sqlite3_column_int64(s, 10);
            t.source = sqlite3_column_int(s, 11);
            if (sqlite3_column_type(s, 12) != SQLITE_NULL) t.syncId = col(s, 12);
            t.syncPending = sqlite3_column_int(s, 13) != 0;
            t.translation = col(s, 14);
            t.userId = col(s, 15);
            out.push_back(std::move(t));
        }
        sqlite3_finalize(s);
        return out;
    }
    std::int64_t countUser(const QString& user) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM t WHERE userId = ?", -1, &s, nullptr);
        text(s, 1, user);
        // COUNT(*) yields exactly one row, with 0 when nothing matches, so a single step is
        // enough. The value must be read before the statement is finalized.
        sqlite3_step(s);
        const auto n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    }
};

// Registers both collections, since Term links to Course. The name is fixed, so callers keep
// databases apart by passing a temporary directory of their own.
std::shared_ptr<isar::Isar> openLayer(const QString& dir) {
    return isar::Isar::open(
        {.directory = dir, .name = "bench", .schemas = {&Term::isarSchema(), &Course::isarSchema()}});
}

void BM_PutAll50k_Layer(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = openLayer(dir.path());
        auto terms = makeTerms(kTerms, "user-a");
        state.ResumeTiming();
        // The timed work is the whole transaction, commit included; building the terms and opening
        // the database happen while the clock is stopped.
        db->writeTxn([&] { db->collection<Term>().putAll(terms); });
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTerms);
}

void BM_PutAll50k_Raw(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto raw = std::make_unique<Raw>(dir.path() + "/raw.db");
        auto terms = makeTerms(kTerms, "user-a");
        state.ResumeTiming();
        raw->putAll(terms);
        state.PauseTiming();
        // Runs ~Raw with the clock stopped. Closing the last connection to a WAL database also
        // checkpoints the log, and that work stays out of the time.
        raw.reset();
        state.ResumeTiming();
    }
    // Turns the time into a rate: five rounds of 50,000 terms count as 250,000 items.
    state.SetItemsProcessed(state.iterations() * kTerms);
}

// A database of 50,000 terms of one user among 50,000 terms of others.
struct Filled {
    // Declared first so that it is destroyed last: db and raw are let go before the directory and
    // its files are removed.
    QTemporaryDir dir;
    std::shared_ptr<isar::Isar> db;
    std::unique_ptr<Raw> raw;
    Filled() {
        db = openLayer(dir.path());
        raw = std::make_unique<Raw>(dir.path() + "/raw.db");
        for (const char* user : {"user-a", "user-b"}) {
            auto terms = makeTerms(kTerms, user);
            db->writeTxn([&] {
                Course course{isar::kAutoIncrement, "de_en-US", user};
                // The course is stored before the links are set, because setLink needs the id that
                // put writes into it; the terms get theirs from putAll in the same way.
                db->collection<Course>().put(course);
                auto termCollection = db->collection<Term>();
                termCollection.putAll(terms);
                for (const auto& t : terms) termCollection.setLink(t.id, "course", course.id);
            });
            auto rawTerms = makeTerms(kTerms, user);
            raw->putAll(rawTerms);
        }
    }
    static Filled& get() {
        // The filling happens on the first call, which each reading benchmark makes before its
        // loop, so it is not timed.
        static Filled f;
        return f;
    }
};

void BM_LoadUser50k_Layer(benchmark::State& state) {
    auto& f = Filled::get();
    auto terms = f.db->collection<Term>();
    for (auto _ : state) {
        auto all = terms.filter(isar::Condition::equalTo("userId", "user-a")).findAll();
        // Both users have 50,000 terms, so a filter that let everything through would return
        // 100,000 and fail here.
        if (all.size() != kTerms) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(all);
    }
    state.SetItemsProcessed(state.iterations() * kTerms);
}

// The deck of one course: the user's terms whose linked course has the key (any case).
void BM_LoadDeckThroughLink50k_Layer(benchmark::State& state) {
    auto& f = Filled::get();
    auto terms = f.db->collection<Term>();
    for (auto _ : state) {
        // The stored key is "de_en-US", so the match depends on the case-insensitive comparison.
        // All of user-a's terms link to one course, so the result is as large as in the plain
        // load, and the extra time is the price of the link condition.
        auto all = terms
                       .filter(isar::Condition::equalTo("userId", "user-a") &&
                               isar::Condition::link("course", isar::Condition::equalTo("key", "DE_en-us", isar::Case::Insensitive)))
                       .findAll();
        if (all.size() != kTerms) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(all);
    }
    state.SetItemsProcessed(state.iterations() * kTerms);
}

void BM_LoadUser50k_Raw(benchmark::State& state) {
    auto& f = Filled::get();
    for (auto _ : state) {
        auto all = f.raw->loadUser("user-a");
        if (all.size() != kTerms) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(all);
    }
    state.SetItemsProcessed(state.iterations() * kTerms);
}

void BM_CountUser_Layer(benchmark::State& state) {
    auto& f = Filled::get();
    auto terms = f.db->collection<Term>();
    for (auto _ : state) benchmark::DoNotOptimize(terms.filter(isar::Condition::equalTo("userId", "user-a")).count());
}

void BM_CountUser_Raw(benchmark::State& state) {
    auto& f = Filled::get();
    for (auto _ : state) benchmark::DoNotOptimize(f.raw->countUser("user-a"));
}

// One transaction of 1,000 puts with a collection watcher: the watcher runs once.
void BM_Notify1000_Layer(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = openLayer(dir.path());
    auto terms = db->collection<Term>();
    QObject context;
    int calls = 0;
    terms.watchLazy(&context, [&] { ++calls; });
    for (auto _ : state) {
        state.PauseTiming();
        // New terms with unset ids, so each round adds 1,000 rows to the same database instead of
        // rewriting earlier ones.
        auto batch = makeTerms(1000, "user-n");
        const int before = calls;
        state.ResumeTiming();
        db->writeTxn([&] { terms.putAll(batch); });
        state.PauseTiming();
        // No event loop turns between the transaction and this check, so it passes only if the
        // watcher ran before writeTxn returned; the measured time therefore includes the call.
        // With 3 calls before, there must be 4 now.
        if (calls != before + 1) state.SkipWithError("the watcher did not run exactly once");
        state.ResumeTiming();
    }
}

// Has no watcher: it gives the cost of the bare 1,000-row transaction, against which the layer's
// figure, notification included, can be read.
void BM_Notify1000_Raw(benchmark::State& state) {
    QTemporaryDir dir;
    Raw raw(dir.path() + "/raw.db");
    for (auto _ : state) {
        state.PauseTiming();
        auto batch = makeTerms(1000, "user-n");
        state.ResumeTiming();
        raw.putAll(batch);
    }
}

// The round count is fixed at five; left to itself, the library would choose it from the measured
// time, which leaves out the costly set-up of each round.
BENCHMARK(BM_PutAll50k_Layer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PutAll50k_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadUser50k_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDeckThroughLink50k_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUser50k_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountUser_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountUser_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Notify1000_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Notify1000_Raw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
