// Exporting a user's 50,000 terms with their details, history, dates and word lists to the
// CSV text (the terms read with their details, the lists read once into one term → list
// names map). With TAVIROL_BENCH_EXPORT_FILE set, the last export's text is written there
// (UTF-8), so that two builds' files can be compared.
#include "support/words_file_fixture.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace tavirol {
namespace {

bench::WordsFileFixture& exportFixture() {
    static bench::WordsFileFixture f;
    return f;
}

void BM_Export50k(benchmark::State& state) {
    exportFixture();
    int count = 0;
    qsizetype size = 0;
    QString last;
    for (auto _ : state) {
        auto result = QCoro::waitFor(UserWordsExportService().exportUserWords(bench::kWordsFileUser));
        count = result.count;
        size = result.content ? result.content->size() : 0;
        state.PauseTiming();
        if (result.content) last = std::move(*result.content);
        state.ResumeTiming();
    }
    if (const QString path = qEnvironmentVariable("TAVIROL_BENCH_EXPORT_FILE"); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(last.toUtf8());
    }
    state.counters["terms"] = count;
    state.counters["chars_m"] = double(size) / 1e6;
}
BENCHMARK(BM_Export50k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol
