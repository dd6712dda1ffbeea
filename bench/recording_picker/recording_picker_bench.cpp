// The term picker of a new recording over 50,000 terms: each order followed by the search
// filter (what one change of order or one keystroke costs), against a plain std::sort of
// the same display texts by UTF-16 code units in the same run. Each must stay under 40 ms.
#include "features/audio/create_recording_view_model.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace tavirol {
namespace {

constexpr int kRecordingPickerTerms = 50'000;

const std::vector<WordRef>& pickerTerms() {
    static const std::vector<WordRef> terms = [] {
        std::mt19937 rng(7);
        const char* words[] = {"haus", "Baum", "élan", "wasser", "zeit", "apfel", "Ärger", "straße"};
        std::vector<WordRef> out;
        out.reserve(kRecordingPickerTerms);
        for (int i = 0; i < kRecordingPickerTerms; ++i) {
            auto w = std::make_shared<WordIsar>();
            w->id = i + 1;
            w->text = QString::fromUtf8(words[rng() % 8]) + QString::number(rng() % 100000);
            w->translation = QStringLiteral("translation %1").arg(i);
            out.push_back(std::move(w));
        }
        return out;
    }();
    return terms;
}

// Every 100th term picked.
const std::vector<WordRef>& pickedTerms() {
    static const std::vector<WordRef> picked = [] {
        std::vector<WordRef> out;
        for (std::size_t i = 0; i < pickerTerms().size(); i += 100) out.push_back(pickerTerms()[i]);
        return out;
    }();
    return picked;
}

void BM_AudioWordSortAndSearch(benchmark::State& state) {
    const auto order = static_cast<AudioWordsSortBy>(state.range(0));
    const QString query = state.range(1) ? QStringLiteral("haus1") : QString();
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto out = recordingPickerTerms(order, pickerTerms(), pickedTerms(), query);
        shown = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel((AudioWordsSortBys::name(order) + (query.isEmpty() ? QString() : QStringLiteral(" + search"))).toStdString());
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_AudioWordSortAndSearch)
    ->ArgsProduct({{int(AudioWordsSortBy::alphabeticallyAtoZ), int(AudioWordsSortBy::alphabeticallyZtoA),
                    int(AudioWordsSortBy::selectedFirst)},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The reference: the display texts alone, sorted by code units.
void BM_PlainSortOfDisplayTexts(benchmark::State& state) {
    std::vector<QString> texts;
    for (const auto& w : pickerTerms()) texts.push_back(WordIsarX::displayText(*w));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> copy = texts;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), [](const QString& a, const QString& b) { return QStringView(a).compare(QStringView(b)) < 0; });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_PlainSortOfDisplayTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
