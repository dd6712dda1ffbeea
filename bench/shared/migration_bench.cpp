// The three start-up repairs of the database at an opening over 50,000 terms in the stored
// pair form and their 50,000 information records (nothing to repair: the common case at
// every start), against a raw SQLite scan of the same pair and language columns. The
// repairs find their candidates through partial indexes of the older shapes, so they read
// no table at all when there is nothing to repair.
#include "base/time/clock.h"
#include "main/isar_collections.h"
#include "shared/services/migration_helper.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace tavirol {
namespace {

constexpr int kTerms = 50'000;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<isar::Isar> db;

    Fixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        db = isar::Isar::open({.directory = dir.path(), .name = "bench", .schemas = isarCollections()});
        std::vector<TermInformation> infos(kTerms);
        std::vector<WordIsar> terms;
        terms.reserve(kTerms);
        for (int i = 0; i < kTerms; ++i) {
            infos[i].text = QStringLiteral("word %1").arg(i);
            infos[i].language = i % 2 ? QStringLiteral("en-US") : QStringLiteral("de-DE");
            infos[i].translationLanguage = QStringLiteral("es-ES");
            WordIsar w = WordIsar::create(QStringLiteral("user"));
            w.text = infos[i].text;
            w.languagePairString = i % 2 ? QStringLiteral("en-US_es-ES") : QStringLiteral("de-DE_es-ES");
            terms.push_back(std::move(w));
        }
        db->writeTxn([&] {
            db->collection<TermInformation>().putAll(infos);
            db->collection<WordIsar>().putAll(terms);
        });
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_StartupRepairs(benchmark::State& state) {
    auto& db = *fixture().db;
    for (auto _ : state) {
        const auto r = MigrationHelper::migrateLanguagePairFormats(db);
        const auto fixed = MigrationHelper::fixLearningCourseLanguageCodes(db);
        const auto outcomes = MigrationHelper::migrateFlashcardsSessionOutcome(db);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(fixed + outcomes);
    }
}
BENCHMARK(BM_StartupRepairs)->Unit(benchmark::kMillisecond);

// The floor: one raw scan of each table's pair or language columns.
void BM_RawScanOfPairColumns(benchmark::State& state) {
    sqlite3* raw = fixture().db->raw();
    for (auto _ : state) {
        std::int64_t seen = 0;
        for (const char* sql : {"SELECT \"languagePairString\" FROM \"WordIsar\"",
                                "SELECT \"language\", \"translationLanguage\" FROM \"TermInformation\""}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) seen += sqlite3_column_bytes16(st, 0);
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_RawScanOfPairColumns)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
