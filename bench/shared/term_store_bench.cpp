// The deck of the term store over one course of 50,000 terms, each with its information
// record: loading the deck (terms with both links) against a raw SQLite select of the same
// term and information rows into plain structs, with the longest stall of the loading
// thread's event loop; and the in-deck lookup of a screen of 20
// rows against a linear scan of the display texts.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "services/isar/isar_service.h"
#include "shared/services/words_service.h"
#include "support/bench_database.h"
#include "support/ui_gap_meter.h"

#include <QCoro/QCoroTask>
#include <algorithm>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <variant>

namespace tavirol {
namespace {

constexpr int kTerms = 50'000;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<IsarService> service;
    LearningCourse course;

    Fixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        service = bench::openBenchDatabase(dir.path());
        SignedInUser user;
        user.uid = QStringLiteral("user");
        currentUserPod().signIn(user);
        auto& db = *service->published();
        course = LearningCourse::create(QStringLiteral("en-US"), QStringLiteral("en-US_es-ES"), QStringLiteral("es-ES"),
                                        QStringLiteral("user"));
        db.writeTxn([&] { db.collection<LearningCourse>().put(course); });
        std::vector<TermInformation> infos(kTerms);
        std::vector<WordIsar> terms;
        terms.reserve(kTerms);
        for (int i = 0; i < kTerms; ++i) {
            infos[i].language = QStringLiteral("en");
            infos[i].text = QStringLiteral("word %1").arg(i);
            infos[i].translation = QStringLiteral("palabra %1").arg(i);
            infos[i].translationLanguage = QStringLiteral("es");
            infos[i].example = QStringLiteral("An example with word %1.").arg(i);
            WordIsar w = WordIsar::create(QStringLiteral("user"), {.languagePair = course.languagePair()});
            w.languagePairString = QStringLiteral("en-US_es-ES");
            w.repetitions = QStringLiteral("1101");
            terms.push_back(std::move(w));
        }
        db.writeTxn([&] {
            db.collection<TermInformation>().putAll(infos);
            auto collection = db.collection<WordIsar>();
            collection.putAll(terms);
            for (int i = 0; i < kTerms; ++i) {
                collection.setLink(terms[i].id, "information", infos[i].id);
                collection.setLink(terms[i].id, "course", course.id);
            }
        });
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LoadDeckForCourse(benchmark::State& state) {
    auto& f = fixture();
    auto& words = wordsServicePod();
    qint64 longestStallNs = 0;
    std::vector<qint64> stalls;
    for (auto _ : state) {
        const bench::UiGapMeter gaps;
        QCoro::waitFor(words.loadDeckForCourse(f.course, true));
        benchmark::DoNotOptimize(words.currentDeck().size());
        longestStallNs = std::max(longestStallNs, gaps.longestNsUntilNow());
        stalls.push_back(gaps.longestNsUntilNow());
    }
    std::sort(stalls.begin(), stalls.end());
    state.counters["stall_median_ms"] = stalls.empty() ? 0.0 : static_cast<double>(stalls[stalls.size() / 2]) / 1e6;
    state.counters["terms"] = static_cast<double>(words.currentDeck().size());
    // The longest time the calling (interface) thread's event loop did not turn.
    state.counters["stall_ms"] = static_cast<double>(longestStallNs) / 1e6;
}
BENCHMARK(BM_LoadDeckForCourse)->Unit(benchmark::kMillisecond);

// Every column of the term and of its information, copied into plain rows.
using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;
struct RawRow {
    std::vector<Cell> cells;
};

void BM_RawSelectOfTermsAndInformation(benchmark::State& state) {
    auto& f = fixture();
    sqlite3* raw = f.service->published()->raw();
    const char* sql =
        "SELECT t.*, i.* FROM WordIsar t JOIN \"_link_WordIsar_course\" c ON c.src = t.id "
        "LEFT JOIN \"_link_WordIsar_information\" l ON l.src = t.id LEFT JOIN TermInformation i ON i.id = l.dst "
        "WHERE t.userId = ?1 AND c.dst = ?2";
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, "user", -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, f.course.id);
        std::vector<RawRow> rows;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            RawRow row;
            row.cells.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: row.cells.emplace_back(std::int64_t(sqlite3_column_int64(st, c))); break;
                    case SQLITE_FLOAT: row.cells.emplace_back(sqlite3_column_double(st, c)); break;
                    case SQLITE_NULL: row.cells.emplace_back(std::monostate{}); break;
                    default:
                        row.cells.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                           sqlite3_column_bytes(st, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_RawSelectOfTermsAndInformation)->Unit(benchmark::kMillisecond);

// A screen of 20 rows spread over the deck.
std::vector<std::pair<QString, QString>> screenOfRows() {
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < 20; ++i) {
        const int n = (i * 2'477) % kTerms;
        out.emplace_back(QStringLiteral("Word %1").arg(n), QStringLiteral("palabra %1").arg(n));
    }
    return out;
}

void BM_FindExistingTermInCurrentDeck20(benchmark::State& state) {
    auto& f = fixture();
    auto& words = wordsServicePod();
    QCoro::waitFor(words.loadDeckForCourse(f.course));
    const auto rows = screenOfRows();
    words.findExistingTermInCurrentDeck(std::nullopt, rows[0].first, rows[0].second);  // the first lookup builds the index
    for (auto _ : state) {
        int found = 0;
        for (const auto& [text, translation] : rows) found += words.findExistingTermInCurrentDeck(std::nullopt, text, translation) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindExistingTermInCurrentDeck20)->Unit(benchmark::kMicrosecond);

void BM_LinearScanOfDisplayTexts20(benchmark::State& state) {
    auto& f = fixture();
    auto& words = wordsServicePod();
    QCoro::waitFor(words.loadDeckForCourse(f.course));
    const auto rows = screenOfRows();
    for (auto _ : state) {
        int found = 0;
        for (const auto& [text, translation] : rows) {
            const QString t = text.trimmed().toLower();
            const QString tr = translation.trimmed().toLower();
            for (const auto& w : words.currentDeck()) {
                if (WordIsarX::displayText(*w).toLower() == t && WordIsarX::displayTranslation(*w).toLower() == tr) {
                    ++found;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LinearScanOfDisplayTexts20)->Unit(benchmark::kMillisecond)->Iterations(3);

// Building the lookup index once after a deck change.
void BM_DeckIndexBuild(benchmark::State& state) {
    auto& f = fixture();
    auto& words = wordsServicePod();
    QCoro::waitFor(words.loadDeckForCourse(f.course));
    for (auto _ : state) {
        // A saved copy of the first term (another object of the same id): the deck list is
        // replaced and its index dropped, so the lookup below rebuilds it. (Handing back the
        // deck's own object keeps the list and its index.)
        state.PauseTiming();
        const auto saved = std::make_shared<WordIsar>(*words.currentDeck().front());
        state.ResumeTiming();
        words.syncSavedTermsIntoCurrentDeck({saved});
        benchmark::DoNotOptimize(words.findExistingTermInCurrentDeck(std::nullopt, QStringLiteral("word 1"),
                                                                     QStringLiteral("palabra 1")));
    }
}
BENCHMARK(BM_DeckIndexBuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
