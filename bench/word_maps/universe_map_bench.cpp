// The universe map's tap query over 10,000 words: the quadtree of the map against a plain
// scan of the word list, both asked for the same 1,024 points (half of them on a word, half
// anywhere) in the same run. A query must cost under 5 µs.
#include "features/universe_map/models/universe_map_rules.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace tavirol {
namespace {

constexpr int kUniverseBenchWords = 10000;
constexpr int kUniverseBenchQueries = 1024;

// A fixed sequence (no random source): the same words and points in every run.
struct UniverseBenchSequence {
    std::uint32_t state = 12345;
    double next(double lo, double hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * (state >> 8) / double(1u << 24);
    }
};

const std::vector<UniverseMapTerm>& universeBenchWords() {
    static const std::vector<UniverseMapTerm> words = [] {
        UniverseBenchSequence seq;
        std::vector<UniverseMapTerm> out;
        out.reserve(kUniverseBenchWords);
        for (int i = 0; i < kUniverseBenchWords; ++i) {
            UniverseMapTerm w;
            w.x = seq.next(-5000, 5000);
            w.y = seq.next(-5000, 5000);
            w.dictionaryKey = QStringLiteral("word_%1_noun").arg(i);
            out.push_back(std::move(w));
        }
        return out;
    }();
    return words;
}

const std::vector<QPointF>& universeBenchPoints() {
    static const std::vector<QPointF> points = [] {
        UniverseBenchSequence seq{777};
        const auto& words = universeBenchWords();
        std::vector<QPointF> out;
        for (int i = 0; i < kUniverseBenchQueries; ++i) {
            if (i % 2 == 0) {
                const auto& w = words[static_cast<std::size_t>(seq.next(0, kUniverseBenchWords - 1))];
                out.emplace_back(w.x + seq.next(-8, 8), w.y + seq.next(-8, 8));
            } else {
                out.emplace_back(seq.next(-5000, 5000), seq.next(-5000, 5000));
            }
        }
        return out;
    }();
    return points;
}

void BM_UniverseTapQuadtree(benchmark::State& state) {
    const UniverseMapQuadtree tree = UniverseMapRules::buildQuadtree(universeBenchWords());
    const auto& points = universeBenchPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto hit = UniverseMapRules::hitWord(tree, points[i++ % points.size()]);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_UniverseTapQuadtree)->Unit(benchmark::kMicrosecond);

void BM_UniverseTapLinearScan(benchmark::State& state) {
    const auto& words = universeBenchWords();
    const auto& points = universeBenchPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto hit = UniverseMapRules::hitWordByScan(words, points[i++ % points.size()]);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_UniverseTapLinearScan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavirol

BENCHMARK_MAIN();
