// The three start-up repairs of the database at an opening over 50,000 terms in the stored
// pair form and their 50,000 information records (nothing to repair: the common case at
// every start), against a raw SQLite scan of the same pair and language columns. The
// repairs find their candidates through partial indexes of the older shapes, so they read
// no table at all when there is nothing to repair.
//
// BM_LegacyPairRepair is the first start after an update instead: every one of the 50,000
// terms has a legacy pair text and every information record bare language codes. The pass
// is awaited from the event loop as at start-up; "ui_longest_gap_ms" is the longest time the
// event loop went without turning meanwhile.
#include "base/time/clock.h"
#include "main/isar_collections.h"
#include "shared/services/migration_helper.h"
#include "support/ui_gap_meter.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>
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

// Gives every term a legacy pair text and every information record bare codes.
void makeLegacy(isar::Isar& db) {
    auto terms = db.collection<WordIsar>().findAll();
    auto infos = db.collection<TermInformation>().findAll();
    for (std::size_t i = 0; i < terms.size(); ++i) terms[i].languagePairString = i % 2 ? "en_es" : "de_es";
    for (std::size_t i = 0; i < infos.size(); ++i) {
        infos[i].language = i % 2 ? "en" : "de";
        infos[i].translationLanguage = "es";
    }
    db.writeTxn([&] {
        db.collection<WordIsar>().putAll(terms);
        db.collection<TermInformation>().putAll(infos);
    });
}

void BM_LegacyPairRepair(benchmark::State& state) {
    Fixture legacy;
    qint64 longestGapNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        makeLegacy(*legacy.db);
        state.ResumeTiming();
        const bench::UiGapMeter gaps;
        QEventLoop loop;
        auto run = [](isar::Isar* db, QEventLoop* waiting) -> QCoro::Task<void> {
            MigrationRepairs repairs;
            QCoro::Task<IsarRepairs::LanguagePairOutcome> pass = repairs.migrateLanguagePairFormats(*db);
            const auto outcome = co_await pass;
            benchmark::DoNotOptimize(outcome.hasMigrations);
            // The meter's timer turns once more first, so a pass that held the loop is measured.
            QTimer::singleShot(5, waiting, &QEventLoop::quit);
        };
        std::optional<QCoro::Task<void>> task;
        QTimer::singleShot(0, &loop, [&] { task.emplace(run(legacy.db.get(), &loop)); });
        loop.exec();
        longestGapNs = std::max(longestGapNs, gaps.longestNs());
    }
    state.counters["ui_longest_gap_ms"] = static_cast<double>(longestGapNs) / 1e6;
}
BENCHMARK(BM_LegacyPairRepair)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace tavirol
