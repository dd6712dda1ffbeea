// The word-lands map's two hot paths on a map of 6,000 words in 60 regions (6 lands of 10
// regions in two rings): building its shape once when the map opens (under 50 ms), and
// planning the labels of one frame at scale 1.5 with 380 word labels placed (under 2 ms).
// Against the planning, in the same run: the same frame with every placement test scanning
// the whole list of occupied rectangles.
#include "features/word_map/models/word_map_labels.h"
#include "features/word_map/models/word_map_view_rules.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

namespace tavirol {
namespace {

// Builds one synthetic ring-shaped map as JSON, parses it once, and times two steps on it:
// deriving the map's shape, and planning the labels of a single frame. The two label benchmarks
// run the same function and differ only in the plainScan flag, so their times compare directly.
// Map, shape and progress are function-local statics, created on first use and reused afterwards,
// which keeps their cost out of the label timings.
constexpr int kWordLandsBenchLands = 6;
constexpr int kWordLandsBenchRegionsPerRing = 5;
// 6 lands × 2 rings × 5 regions × 100 words make 6,000 words. The progress loop further down uses
// 6000 as a literal, so it has to change along with these constants.
constexpr int kWordLandsBenchWordsPerRegion = 100;

const WordMapData& wordLandsBenchMap() {
    static const WordMapData map = [] {
        const double pi = std::numbers::pi;
        Json lands = Json::array(), regions = Json::array(), words = Json::array();
        const double span = 2 * pi / kWordLandsBenchLands;
        // Both ids start at 1 and run on across all lands and rings, ending at 60 regions and
        // 6,000 words, so they stay unique over the whole map.
        std::int64_t collection = 1, sense = 1;
        for (int l = 0; l < kWordLandsBenchLands; ++l) {
            // Lands cover the full circle from -π to π in steps of π/3: land 0 spans -π to -2π/3,
            // and land 5 ends at π.
            const double a0 = -pi + span * l;
            lands.push_back({{"code", "land" + std::to_string(l)}, {"name", "Land " + std::to_string(l)},
                             {"start_angle", a0}, {"end_angle", a0 + span}, {"level_radii", {600.0, 1000.0}}});
            for (int ring = 0; ring < 2; ++ring)
                for (int k = 0; k < kWordLandsBenchRegionsPerRing; ++k, ++collection) {
                    const double s0 = a0 + span * k / kWordLandsBenchRegionsPerRing;
                    const double s1 = a0 + span * (k + 1) / kWordLandsBenchRegionsPerRing;
                    // The rings meet at 600 and end at 1,000, the same values as the land's
                    // level_radii, and the inner one starts at the core radius of 200. These
                    // numbers must be kept in step.
                    const double r0 = ring == 0 ? 200 : 600, r1 = ring == 0 ? 600 : 1000;
                    // The centre is the midpoint in angle and radius, turned into x and y
                    // afterwards. For the inner ring it lies at radius 400.
                    const double mid = (s0 + s1) / 2, rm = (r0 + r1) / 2;
                    regions.push_back({{"collection_id", collection}, {"title", "Region " + std::to_string(collection)},
                                       {"level", ring == 0 ? "A1" : "A2"}, {"land", "land" + std::to_string(l)},
                                       {"start_angle", s0}, {"end_angle", s1}, {"inner_radius", r0},
                                       {"outer_radius", r1}, {"center_x", rm * std::cos(mid)},
                                       {"center_y", rm * std::sin(mid)}, {"word_count", kWordLandsBenchWordsPerRegion}});
                    for (int j = 0; j < kWordLandsBenchWordsPerRegion; ++j, ++sense) {
                        // Steps by the golden ratio and keeps the fraction (0, 0.618, 0.236, ...),
                        // which spreads the words over the region's angle instead of lining them
                        // up in spokes.
                        const double a = s0 + (s1 - s0) * std::fmod(j * 0.618034, 1.0);
                        // The half step keeps words off the ring borders: in the inner ring the
                        // first lies at radius 202 and the last at 598.
                        const double r = r0 + (r1 - r0) * (j + 0.5) / kWordLandsBenchWordsPerRegion;
                        words.push_back({{"sense_id", sense}, {"collection_id", collection},
                                         {"text", "word" + std::to_string(sense)},
                                         {"translation", "palabra" + std::to_string(sense)},
                                         {"x", r * std::cos(a)}, {"y", r * std::sin(a)}});
                    }
                }
        }
        return WordMapData::fromJson({{"radius", 1000.0}, {"core_radius", 200.0}, {"levels", {"Core", "A1", "A2"}},
                                      {"lands", lands}, {"regions", regions}, {"words", words}});
    }();
    return map;
}

void BM_WordMapShape6000(benchmark::State& state) {
    // Fetched before the loop, so generating and parsing the JSON is not part of the measured
    // time.
    const WordMapData& map = wordLandsBenchMap();
    for (auto _ : state) benchmark::DoNotOptimize(WordMapShape::of(map));
}
BENCHMARK(BM_WordMapShape6000)->Unit(benchmark::kMillisecond);

// One frame at scale 1.5 over the rings beside the core, in a 1920 × 1200 view.
void wordLandsBenchLabels(benchmark::State& state, bool plainScan) {
    static const WordMapShape shape = WordMapShape::of(wordLandsBenchMap());
    static const WordMapProgress progress = [] {
        std::vector<WordMapTermSummary> terms;
        // Every ninth word gets a term, 667 in all. Since 9 is odd, the ids alternate between odd
        // and even, and so does the flag.
        for (std::int64_t s = 1; s <= 6000; s += 9) terms.push_back({s % 2 == 0, s, "", ""});
        return WordMapProgress::compute(shape.data, terms);
    }();
    WordMapTextMeasure measure;
    WordMapLabelFrame frame;
    frame.shape = &shape;
    frame.progress = &progress;
    frame.palette = WordMapPalette::ofTheme();
    frame.scale = 1.5;
    frame.size = QSizeF(1920, 1200);
    // With a map point p drawn at 1.5 · p + T, this puts the point (450, 0), inside the inner
    // ring, on the view's focus. The factor must equal frame.scale.
    frame.T = WordMapViewRules::focusOf(frame.size) - 1.5 * QPointF(450, 0);
    frame.measure = &measure;
    frame.plainScan = plainScan;
    const auto first = WordMapLabels::plan(frame);
    const auto words = std::count_if(first.labels.begin(), first.labels.end(),
                                     [](const WordMapLabel& l) { return l.kind == WordMapLabel::Kind::word; });
    // The first, untimed plan checks the workload: a frame with fewer word labels would be cheaper
    // to plan and give a misleadingly low time, so the benchmark reports an error instead.
    if (words < WordMapLabels::kMaxWordLabels) {
        state.SkipWithError("the frame places fewer than 380 word labels");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(WordMapLabels::plan(frame));
}

void BM_WordMapLabelsFrame(benchmark::State& state) { wordLandsBenchLabels(state, false); }
BENCHMARK(BM_WordMapLabelsFrame)->Unit(benchmark::kMicrosecond);

void BM_WordMapLabelsFramePlainScan(benchmark::State& state) { wordLandsBenchLabels(state, true); }
BENCHMARK(BM_WordMapLabelsFramePlainScan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavirol

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin while being
    // constructed. It also replaces a value set in the environment, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
