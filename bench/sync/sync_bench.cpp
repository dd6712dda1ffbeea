// The sync store over 50,000 pending terms, each with its information record: preparing one
// upload batch (the pending query with its links and the change records of 200 terms), and
// applying a downloaded page of 500 terms (read, mapped, written in one transaction),
// against raw SQLite doing the same rows in one transaction (BM_RawRows/200 reads the
// batch's term and information rows; BM_RawRows/500 reads and rewrites the page's rows).
#include "base/time/clock.h"
#include "services/isar/isar_service.h"
#include "shared/services/words_sync/words_sync_mapper.h"
#include "shared/services/words_sync/words_sync_repository.h"
#include "support/bench_database.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace tavirol {
namespace {

constexpr int kTerms = 50'000;
constexpr int kBatch = 200;
// The fixture spaces the page's terms kTerms / kPage apart, so kPage must not exceed kTerms, or
// the step becomes 0 and the same term is picked each time.
constexpr int kPage = 500;

struct SyncFixture {
    QTemporaryDir dir;
    std::shared_ptr<IsarService> service;
    LearningCourse course;
    std::vector<std::int64_t> pageIds;
    std::vector<UserTerm> page;

    SyncFixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        service = bench::openBenchDatabase(dir.path());
        auto& db = *service->published();
        course = LearningCourse::create(QStringLiteral("es"), QStringLiteral("es_en"), QStringLiteral("en"),
                                        QStringLiteral("user"));
        // The same 17 appears as a number in the page's learningCourseId and in the changeFor call
        // of BM_PendingBatch; change them together.
        course.remoteId = QStringLiteral("17");
        db.writeTxn([&] { db.collection<LearningCourse>().put(course); });
        std::vector<TermInformation> infos;
        std::vector<WordIsar> terms;
        infos.reserve(kTerms);
        terms.reserve(kTerms);
        for (int i = 0; i < kTerms; ++i) {
            infos.push_back(TermInformation::create(QStringLiteral("es"), QStringLiteral("palabra %1").arg(i),
                                                    QStringLiteral("word %1").arg(i), QStringLiteral("en")));
            WordIsar w = WordIsar::create(QStringLiteral("user"), {.languagePair = course.languagePair()});
            w.repetitions = QStringLiteral("1101");
            // The index is padded to 12 decimal digits, which keeps the id in UUID form and
            // unique: term 42 ends in 000000000042.
            w.syncId = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
            // Remote ids start at 1, and the page below uses the same i + 1, which is how
            // BM_ApplyPage matches a stored term to its downloaded one.
            w.remoteId = i + 1;
            // One answer shorter than the term's repetitions, so each term holds progress beyond
            // what was last synced.
            w.syncedRepetitions = QStringLiteral("110");
            w.syncPending = true;
            terms.push_back(std::move(w));
        }
        // The objects are stored before they are linked, because the links use the ids they hold
        // after putAll. Terms and information records are paired by their index in the two
        // vectors.
        db.writeTxn([&] {
            db.collection<TermInformation>().putAll(infos);
            auto collection = db.collection<WordIsar>();
            collection.putAll(terms);
            for (int i = 0; i < kTerms; ++i) {
                collection.setLink(terms[i].id, "information", infos[i].id);
                collection.setLink(terms[i].id, "course", course.id);
            }
        });
        // A page that touches 500 terms spread over the store.
        for (int k = 0; k < kPage; ++k) {
            // With 50,000 terms and a page of 500 the step is 100, so the page takes indexes 0,
            // 100, 200 and so on up to 49,900.
            const int i = k * (kTerms / kPage);
            pageIds.push_back(terms[i].id);
            // The text equals the stored one, while the translation gains "(b)" and the
            // repetitions one more answer, so the first application changes both content and
            // progress.
            page.push_back(UserTerm{.id = i + 1, .clientId = *terms[i].syncId, .learningCourseId = 17,
                                    .text = QStringLiteral("palabra %1").arg(i),
                                    .translation = QStringLiteral("word %1 (b)").arg(i), .repetitions = "11011",
                                    .nextRepetitionAt = Instant::fromMillis(1'800'000'000'000)});
        }
    }
};

// Built on the first call, which each benchmark makes before its timed loop. The store is shared
// and not reset, so rows rewritten by one benchmark stay rewritten for the next.
SyncFixture& fixture() {
    static SyncFixture f;
    return f;
}

void BM_PendingBatch(benchmark::State& state) {
    auto& f = fixture();
    WordsSyncRepository repo;
    std::size_t changes = 0;
    for (auto _ : state) {
        const auto terms = QCoro::waitFor(repo.pendingWords(QStringLiteral("user"), kBatch));
        // Reset in each iteration, so the counter reports the changes of one batch, at most
        // kBatch, and not a sum over the run.
        changes = 0;
        for (const auto& t : terms) changes += WordsSyncMapper::changeFor(t, 17).has_value() ? 1 : 0;
        benchmark::DoNotOptimize(changes);
    }
    state.counters["changes"] = static_cast<double>(changes);
    (void)f;
}
BENCHMARK(BM_PendingBatch)->Unit(benchmark::kMillisecond);

void BM_ApplyPage(benchmark::State& state) {
    auto& f = fixture();
    WordsSyncRepository repo;
    // Points into the fixture's page, which must not grow or move while the map is in use.
    std::map<std::int64_t, const UserTerm*> byRemote;
    for (const auto& t : f.page) byRemote[t.id] = &t;
    for (auto _ : state) {
        const auto found = QCoro::waitFor(repo.updateWords(QStringLiteral("user"), f.pageIds, [&](WordIsar& term) {
            // Both lookups rely on the fixture: each id in pageIds belongs to a term with a remote
            // id that is in the page. For index 300 both sides hold 301; a missing key would make
            // at() throw.
            const UserTerm& remote = *byRemote.at(*term.remoteId);
            WordsSyncMapper::applyProgress(term, remote);
            WordsSyncMapper::applyContent(term, remote);
            WordsSyncMapper::markSynced(term, remote);
            return true;
        }));
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_ApplyPage)->Unit(benchmark::kMillisecond);

// Raw SQLite: the rows of the terms and their information by id, in one transaction;
// with `write`, every row is written back.
void rawRows(sqlite3* raw, const std::vector<std::int64_t>& ids, bool write) {
    // IMMEDIATE takes the write lock at the start, while a plain BEGIN waits for the first
    // statement to take a lock. This runs on the database service's own connection, so no
    // transaction may be open on it already.
    sqlite3_exec(raw, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* term = nullptr;
    sqlite3_stmt* info = nullptr;
    sqlite3_stmt* putTerm = nullptr;
    sqlite3_stmt* putInfo = nullptr;
    sqlite3_prepare_v2(raw, "SELECT * FROM WordIsar WHERE id = ?1", -1, &term, nullptr);
    sqlite3_prepare_v2(raw,
                       "SELECT i.* FROM \"_link_WordIsar_information\" l JOIN TermInformation i ON i.id = l.dst "
                       "WHERE l.src = ?1",
                       -1, &info, nullptr);
    // Parameter 2 is used twice, so one bound text sets both repetition columns to the same value.
    sqlite3_prepare_v2(raw, "UPDATE WordIsar SET repetitions = ?2, syncedRepetitions = ?2, syncPending = 0 WHERE id = ?1",
                       -1, &putTerm, nullptr);
    sqlite3_prepare_v2(raw, "UPDATE TermInformation SET translation = ?2 WHERE id = ?1", -1, &putInfo, nullptr);
    std::size_t cells = 0;
    for (const auto id : ids) {
        sqlite3_bind_int64(term, 1, id);
        while (sqlite3_step(term) == SQLITE_ROW) cells += sqlite3_column_count(term);
        // A statement must be reset before it can be bound again for the next id.
        sqlite3_reset(term);
        sqlite3_bind_int64(info, 1, id);
        // Cleared for each term, so a term without a linked record cannot write to the record of
        // the term before it.
        std::int64_t infoId = 0;
        while (sqlite3_step(info) == SQLITE_ROW) {
            // Relies on id being the first column of TermInformation, since the query selects i.*.
            infoId = sqlite3_column_int64(info, 0);
            cells += sqlite3_column_count(info);
        }
        sqlite3_reset(info);
        if (!write) continue;
        sqlite3_bind_int64(putTerm, 1, id);
        // SQLITE_STATIC lets SQLite use the literal without copying it, which holds because
        // literals live as long as the program.
        sqlite3_bind_text(putTerm, 2, "11011", -1, SQLITE_STATIC);
        sqlite3_step(putTerm);
        sqlite3_reset(putTerm);
        sqlite3_bind_int64(putInfo, 1, infoId);
        sqlite3_bind_text(putInfo, 2, "word (b)", -1, SQLITE_STATIC);
        sqlite3_step(putInfo);
        sqlite3_reset(putInfo);
    }
    for (auto* s : {term, info, putTerm, putInfo}) sqlite3_finalize(s);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(cells);
}

void BM_RawRows(benchmark::State& state) {
    auto& f = fixture();
    sqlite3* raw = f.service->published()->raw();
    // The argument picks the mode as well as the size: 500 reads and rewrites the fixture's page,
    // 200 only reads. An argument other than kPage would also read just kBatch rows.
    const bool write = state.range(0) == kPage;
    std::vector<std::int64_t> ids = f.pageIds;
    if (!write) {
        ids.clear();
        // Takes the stored term ids to run from 1 upwards; an id without a row would add no cells.
        for (std::int64_t id = 1; id <= kBatch; ++id) ids.push_back(id);
    }
    for (auto _ : state) rawRows(raw, ids, write);
}
BENCHMARK(BM_RawRows)->Arg(kBatch)->Arg(kPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
