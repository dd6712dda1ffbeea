// The collection sheet receiving page 20 of a 2,000-word collection (pages of 100): the
// page's words join the list, only their rows are inserted, the selection is pruned against
// the deck and the new rows' eligibility is read as the view reads it. Against it, in the
// same run: rebuilding the sheet's list from all 2,000 words with the same reads. The page
// must cost under 1 ms and well under the rebuild.
#include "features/explore/explore_collection_modal.h"
#include "shared/services/collections/collection_notifier.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <set>

namespace tavirol {
namespace {

// Times two ways of bringing the sheet to 2,000 words, on a real view model whose word source and
// deck are fakes. The benchmarks hand the words straight to resetWords and appendPage, so the fake
// source supplies none of them. Each iteration first puts the sheet back to its starting state
// with the timer paused, then times the change together with the row reads that follow it.
constexpr int kExploreBenchWords = 2000;
constexpr int kExploreBenchPage = 100;

class ExploreBenchSource final : public DictionaryWordsSource {
public:
    QCoro::Task<CollectionWordsPageResult> fetchCollectionWordsPage(QString, std::int64_t, LanguagePair, std::int64_t page,
                                                                    bool) override {
        co_return CollectionWordsPageResult{{}, false, page};
    }
    QCoro::Task<CollectionWordsPageResult> fetchLexemeSenseSearchPage(std::vector<QString>, std::vector<std::int64_t>,
                                                                      std::int64_t, LanguagePair) override {
        co_return CollectionWordsPageResult{};
    }
    QCoro::Task<CollectionWordsPageResult> fetchOnboardingPicks(std::vector<QString>, std::vector<std::int64_t>,
                                                                std::vector<QString>, LanguagePair) override {
        co_return CollectionWordsPageResult{};
    }
    QCoro::Task<std::map<std::int64_t, TermInformation>> fetchSenseInformationBatch(
        LanguagePair, std::vector<std::int64_t>,
        std::optional<std::map<std::int64_t, ExploreCollectionWordViewData>>) override {
        co_return std::map<std::int64_t, TermInformation>{};
    }
};

// A deck holding every seventh sense.
class ExploreBenchDeck final : public ExploreCollectionDeck {
public:
    // Goes by the sense id alone and ignores both strings. Senses 7, 14 and on up to 1995 are
    // present: 285 of the 2,000, and 14 of the last page's 100 (1904 to 1995).
    bool isTermAlreadyInDeck(std::int64_t senseId, const QString&, const QString&) override { return senseId % 7 == 0; }
    QCoro::Task<std::vector<WordRef>> save(std::vector<TermSaveItem>) override { co_return std::vector<WordRef>{}; }
    QCoro::Task<void> fileUnder(std::vector<WordIsar>, QString, QString) override { co_return; }
    void playWordAdded() override {}
};

const std::vector<ExploreCollectionWordViewData>& exploreBenchWords() {
    static const std::vector<ExploreCollectionWordViewData> words = [] {
        std::vector<ExploreCollectionWordViewData> out;
        for (int i = 0; i < kExploreBenchWords; ++i) {
            ExploreCollectionWordViewData w;
            w.senseId = i + 1;
            w.text = QStringLiteral("palabra %1").arg(i + 1);
            // Every thirteenth word, from the first, has a translation of one space, which is not
            // empty but shows nothing: senses 1, 14, 27 and so on. Sense 14 is also in the deck,
            // so the two cases overlap.
            w.translation = i % 13 == 0 ? QStringLiteral(" ") : QStringLiteral("word %1").arg(i + 1);
            out.push_back(std::move(w));
        }
        return out;
    }();
    return words;
}

std::unique_ptr<ExploreCollectionViewModel> exploreBenchSheet() {
    // Both pods are overridden before the view model is made, so it gets the fakes whether it
    // looks them up on construction or later.
    dictionaryWordsSourcePod.overrideWith(std::make_shared<ExploreBenchSource>());
    exploreCollectionDeckPod.overrideWith(std::make_shared<ExploreBenchDeck>());
    DictionaryCollection collection;
    collection.id = QStringLiteral("1");
    collection.title = QStringLiteral("bench");
    return std::make_unique<ExploreCollectionViewModel>(collection, LanguagePair::defaultPair());
}

// What the view reads of the rows [first, last).
int exploreBenchReadRows(ExploreCollectionViewModel& sheet, int first, int last) {
    int eligible = 0;
    auto* model = sheet.wordsModel();
    for (int i = first; i < last; ++i) {
        const QModelIndex index = model->index(i);
        // The && reads PresentRole only for pickable rows, while SelectedRole is read for every
        // row. The count is returned so that callers can pass it to DoNotOptimize, which keeps the
        // work from being dropped.
        eligible += model->data(index, ExploreCollectionWordsModel::PickableRole).toBool() &&
                    !model->data(index, ExploreCollectionWordsModel::PresentRole).toBool();
        benchmark::DoNotOptimize(model->data(index, ExploreCollectionWordsModel::SelectedRole));
    }
    return eligible;
}

// A selection of 100 spread over the first pages, as a user leaves it.
void exploreBenchSelect(ExploreCollectionViewModel& sheet) {
    // Stops at 60 picks, or earlier when the rows run out. A refused row uses up no pick: row 6
    // holds sense 7, which the deck has. toggleWord flips a row, so this expects rows that are not
    // yet selected.
    for (int i = 0, picked = 0; picked < 60 && i < sheet.wordCount(); i += 3)
        if (sheet.canCheckDeck(i) && !sheet.isAlreadyInDeck(i)) {
            sheet.toggleWord(i);
            ++picked;
        }
}

void BM_AppendPage20(benchmark::State& state) {
    auto sheet = exploreBenchSheet();
    const auto& all = exploreBenchWords();
    const std::vector<ExploreCollectionWordViewData> first19(all.begin(), all.end() - kExploreBenchPage);
    const std::vector<ExploreCollectionWordViewData> page20(all.end() - kExploreBenchPage, all.end());
    for (auto _ : state) {
        state.PauseTiming();
        // appendPage grows the sheet, so without this reset the second iteration would add the
        // page to a sheet that already has it.
        sheet->resetWords(first19);
        exploreBenchSelect(*sheet);
        CollectionWordsPageResult page{page20, false, 20};
        state.ResumeTiming();
        sheet->appendPage(std::move(page), 20);
        benchmark::DoNotOptimize(exploreBenchReadRows(*sheet, kExploreBenchWords - kExploreBenchPage, kExploreBenchWords));
    }
}
BENCHMARK(BM_AppendPage20)->Unit(benchmark::kMicrosecond);

void BM_RebuildAll2000(benchmark::State& state) {
    auto sheet = exploreBenchSheet();
    const auto& all = exploreBenchWords();
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the sheet and copying the words stay outside the timing, so the timed reset
        // starts from no rows and takes its list by move.
        sheet->resetWords({});
        std::vector<ExploreCollectionWordViewData> words = all;
        state.ResumeTiming();
        sheet->resetWords(std::move(words));
        sheet->pruneSelectedIndexesAgainstDeck();
        benchmark::DoNotOptimize(exploreBenchReadRows(*sheet, 0, kExploreBenchWords));
    }
}
BENCHMARK(BM_RebuildAll2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavirol

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
