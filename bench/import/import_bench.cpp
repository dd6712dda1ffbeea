// Importing a user's own export of 50,000 terms (details, history, dates, lists) into an
// empty user through the import wizard (the file picked, decoded and parsed, then stored),
// against a raw SQLite insert of the same rows (terms, details, lists and list members) in
// the same transactions of 100 rows.
#include "features/words_import/words_import_view_model.h"
#include "shared/repositories/learning_courses_repository.h"
#include "shared/services/words_service.h"
#include "platform/file_picker.h"
#include "support/ui_gap_meter.h"
#include "support/words_file_fixture.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace tavirol {
namespace {

// Times two ways of storing the same set of terms: a file taken through WordsImportViewModel, and
// the drafts parsed from those same bytes, bound straight into prepared SQLite statements. Both
// benchmarks draw on one fixture, which exports the fixture user's words and runs the result
// through the import parser. The raw benchmark writes over a connection of the fixture's own
// database, into bench_ tables kept for it. Each round takes a new user name from a counter, so
// the rows of earlier rounds stay in place.
struct ImportFixture {
    bench::WordsFileFixture base;
    QByteArray fileBytes;
    std::vector<WordDraft> parsed;

    ImportFixture() {
        const auto exported = QCoro::waitFor(UserWordsExportService().exportUserWords(bench::kWordsFileUser));
        if (!exported.success || !exported.content) throw std::runtime_error("the fixture user was not exported");
        // The three bytes are the UTF-8 byte order mark, so decodeFileBytes and the wizard both
        // meet a file that starts with one.
        fileBytes = QByteArrayLiteral("\xEF\xBB\xBF") + exported.content->toUtf8();
        const auto& parser = UserWordsImportParser::instance();
        // The raw benchmark reads these drafts, so its loop holds no decoding or parsing, while
        // the wizard's time includes both.
        parsed = parser.parseContent(parser.decodeFileBytes(fileBytes)).drafts;
    }
};

ImportFixture& importFixture() {
    // Built on the first call and then shared, which keeps the export and the parse out of the
    // timed loops. If the constructor throws, the object counts as not built and the next call
    // tries again.
    static ImportFixture f;
    return f;
}

// A chooser that answers the export file at once.
class ExportFilePicker final : public FilePicker {
public:
    explicit ExportFilePicker(QString path) : path_(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickFile(QStringList) override { co_return std::optional<QString>(path_); }

private:
    QString path_;
};

// The wizard's path as the sheet runs it, awaited from the event loop: the file picked,
// read and parsed, then imported; "ui_longest_gap_ms" is the longest time the event loop
// did not turn meanwhile, "ui_gap_cpu_ms" the most processor time the interface thread spent
// between two turns (the longest gap less the waits for a core on a busy machine).
void BM_Import50k(benchmark::State& state) {
    auto& f = importFixture();
    const QString file = f.base.dir.filePath(QStringLiteral("tavirol_words_export.csv"));
    {
        // The enclosing block ends before the wizard starts, so the destructor of QFile flushes
        // and closes the file first. Comparing the result of write with the full size catches a
        // short write as well as the -1 of an error.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(f.fileBytes) != f.fileBytes.size()) {
            state.SkipWithError("the export file could not be written");
            return;
        }
    }
    filePickerPod.overrideWith(std::make_shared<ExportFilePicker>(file));
    // Every round, in every repetition, imports into a user of its own (an import into a user
    // who has the terms already would only skip duplicates).
    static int round = 0;
    int drafts = 0;
    qint64 longestGapNs = 0;
    qint64 longestGapCpuNs = 0;
    for (auto _ : state) {
        // Signing in, making the course, loading the deck and walking to the file step all happen
        // with the clock stopped; the measured part begins at the file pick.
        state.PauseTiming();
        const QString user = QStringLiteral("importer-%1").arg(++round);
        SignedInUser signedIn;
        signedIn.uid = user;
        currentUserPod().signIn(signedIn);
        // The importer learns the file's pair, as every user past onboarding does: the
        // deck shown is that course's.
        const LearningCourse course = QCoro::waitFor(LearningCoursesRepository().ensureCourse(
            LanguagePair::fromCanonicalString(QStringLiteral("en-US_es-ES")), user));
        QCoro::waitFor(wordsServicePod().loadDeckForCourse(course, true));
        WordsImportViewModel wizard;
        wizard.selectFileImportMode();
        wizard.nextStep();
        state.ResumeTiming();
        // A new meter for each round, made after the set-up, so the blocking waits above do not
        // count as gaps.
        const bench::UiGapMeter gaps;
        QCoro::waitFor(wizard.pickFileTask());
        // Read between the two tasks, so the "terms" counter reports what was parsed from the
        // file.
        drafts = wizard.draftCount();
        // Stops here when the file could not be read or parsed into something to import; otherwise
        // a round without a real import would enter the timing.
        if (!wizard.isReadyForImport()) {
            state.SkipWithError("the picked file did not make the wizard ready");
            return;
        }
        QCoro::waitFor(wizard.executeImportTask());
        // The counters report the worst round, not a mean: gaps of 12 ms and 30 ms in two rounds
        // give 30.
        longestGapNs = std::max(longestGapNs, gaps.longestNsUntilNow());
        longestGapCpuNs = std::max(longestGapCpuNs, gaps.longestCpuNsUntilNow());
    }
    state.counters["terms"] = drafts;
    state.counters["file_mb"] = double(f.fileBytes.size()) / (1024.0 * 1024.0);
    state.counters["ui_longest_gap_ms"] = double(longestGapNs) / 1e6;
    state.counters["ui_gap_cpu_ms"] = double(longestGapCpuNs) / 1e6;
}
BENCHMARK(BM_Import50k)->Unit(benchmark::kMillisecond);

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases SQLite's buffer, and the fallback covers
        // a failure that left no message.
        const std::string text = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// Owns one prepared statement for its lifetime, so it must be destroyed before the connection
// closes. A failed prepare leaves st null, so the throwing constructor has nothing to finalize.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st); }
    void text(int at, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is gone
        // when this method returns. A null QString is bound as empty text, not as NULL.
        sqlite3_bind_text(st, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void integer(int at, std::int64_t value) { sqlite3_bind_int64(st, at, value); }
    // The reset readies the statement for the next row but keeps its bindings, so callers must
    // bind every parameter again. The returned id belongs to the row just inserted; for member,
    // whose insert may be ignored, the caller drops it.
    std::int64_t run(sqlite3* db) {
        sqlite3_step(st);
        sqlite3_reset(st);
        return sqlite3_last_insert_rowid(db);
    }
};

QString joined(const std::vector<QString>& values) {
    QStringList out;
    for (const auto& v : values) out << v;
    return out.join(QStringLiteral(", "));
}

void BM_RawPut50k(benchmark::State& state) {
    auto& f = importFixture();
    sqlite3* db = f.base.service->published()->raw();
    // Static because the library may call this function several times while it looks for an
    // iteration count; a local counter would begin again at raw-1.
    static int round = 0;
    // IF NOT EXISTS lets a repeated call reuse the tables with the rows already in them.
    exec(db,
         "CREATE TABLE IF NOT EXISTS bench_information (id INTEGER PRIMARY KEY, text TEXT, translation TEXT, "
         "definition TEXT, example TEXT, synonyms TEXT, antonyms TEXT, collocations TEXT, lexicalCategory TEXT, "
         "proficiency TEXT, transcriptions TEXT);"
         "CREATE TABLE IF NOT EXISTS bench_term (id INTEGER PRIMARY KEY, userId TEXT, languagePair TEXT, "
         "repetitions TEXT, createdAt INTEGER, lastRepetitionDate INTEGER, nextRepetitionDate INTEGER, source TEXT, "
         "information INTEGER);"
         "CREATE INDEX IF NOT EXISTS bench_term_user ON bench_term (userId);"
         "CREATE TABLE IF NOT EXISTS bench_list (id INTEGER PRIMARY KEY, userId TEXT, name TEXT);"
         "CREATE TABLE IF NOT EXISTS bench_list_term (src INTEGER, dst INTEGER, PRIMARY KEY (src, dst));");
    for (auto _ : state) {
        const std::string user = "raw-" + std::to_string(++round);
        Statement info(db, "INSERT INTO bench_information (text, translation, definition, example, synonyms, antonyms, "
                           "collocations, lexicalCategory, proficiency, transcriptions) VALUES (?,?,?,?,?,?,?,?,?,?)");
        Statement term(db, "INSERT INTO bench_term (userId, languagePair, repetitions, createdAt, lastRepetitionDate, "
                           "nextRepetitionDate, source, information) VALUES (?,?,?,?,?,?,?,?)");
        Statement list(db, "INSERT INTO bench_list (userId, name) VALUES (?,?)");
        // The pair is the primary key, so a draft that names the same list twice yields one
        // membership row and no error.
        Statement member(db, "INSERT OR IGNORE INTO bench_list_term (src, dst) VALUES (?,?)");
        // Maps a list name to its row id for this round's user, so each name is inserted once, at
        // its first use, and later terms reuse the id.
        QHash<QString, std::int64_t> lists;
        const QString userText = QString::fromStdString(user);
        // With 250 drafts and chunks of 100 the transactions cover 0 to 99, 100 to 199 and 200 to
        // 249; std::min cuts the last one short.
        for (std::size_t start = 0; start < f.parsed.size(); start += UserWordsExportService::kImportChunk) {
            const std::size_t end = std::min(f.parsed.size(), start + UserWordsExportService::kImportChunk);
            exec(db, "BEGIN");
            for (std::size_t i = start; i < end; ++i) {
                const WordDraft& d = f.parsed[i];
                info.text(1, d.studyTerm);
                info.text(2, d.nativeTerm);
                info.text(3, d.definition.value_or(QString()));
                info.text(4, d.example.value_or(QString()));
                info.text(5, joined(d.synonyms));
                info.text(6, joined(d.antonyms));
                info.text(7, joined(d.collocations));
                // The column is declared TEXT, so SQLite stores this number as text: 3 becomes
                // '3'. The same goes for proficiency and for the term's source.
                info.integer(8, int(d.lexicalCategory));
                info.integer(9, int(d.proficiency));
                info.text(10, d.transcriptions.empty() ? QString() : d.transcriptions.front().value);
                // The details go in first because the term row below stores their id.
                const std::int64_t infoId = info.run(db);
                term.text(1, userText);
                term.text(2, QStringLiteral("en-US_es-ES"));
                term.text(3, d.repetitions.value_or(QString()));
                // A missing date is stored as 0, not as NULL.
                term.integer(4, d.createdAt ? d.createdAt->micros : 0);
                term.integer(5, d.lastRepetitionDate ? d.lastRepetitionDate->micros : 0);
                term.integer(6, d.nextRepetitionDate ? d.nextRepetitionDate->micros : 0);
                term.integer(7, int(d.source));
                term.integer(8, infoId);
                const std::int64_t termId = term.run(db);
                for (const auto& name : d.wordLists) {
                    auto it = lists.find(name);
                    if (it == lists.end()) {
                        list.text(1, userText);
                        list.text(2, name);
                        it = lists.insert(name, list.run(db));
                    }
                    member.integer(1, *it);
                    member.integer(2, termId);
                    member.run(db);
                }
            }
            exec(db, "COMMIT");
        }
    }
    state.counters["terms"] = double(f.parsed.size());
}
BENCHMARK(BM_RawPut50k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
