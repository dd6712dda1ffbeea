// The dictionary answer's hot paths. Choosing the best sense and mapping a whole answer of
// 30 lexemes with 8 senses each (about 200 KB of JSON) into records should cost no more than
// parsing that text; finding terms in 1,000 example sentences should take under 5 ms.
#include "api/dictionaries/dictionaries_models.h"
#include "base/time/clock.h"
#include "shared/services/term_information/dictionary_term_information_mapper.h"
#include "shared/utils/example_word_matcher.h"

#include <benchmark/benchmark.h>

#include <random>

namespace tavirol {
namespace {

// Builds one synthetic answer as JSON text and times three steps over it separately: parsing the
// text, reading the parsed tree into records, and picking a sense and mapping it. Each benchmark
// does the steps before its own outside the timed loop, so the times can be compared. A fixed seed
// keeps the text the same in every run. The last benchmark uses none of this and matches terms in
// its own sentences.
std::string answerText() {
    std::mt19937 rng(7);
    Json results = Json::array();
    std::int64_t senseId = 1;
    for (int l = 0; l < 30; ++l) {
        Json senses = Json::array();
        for (int s = 0; s < 8; ++s) {
            Json examples = Json::array();
            for (int e = 0; e < 2; ++e) {
                // Read before senseId moves on below, so sense 1 has examples 10 and 11, and sense
                // 240, the last, has 2400 and 2401.
                examples.push_back({{"id", senseId * 10 + e},
                                    {"text", "The word number " + std::to_string(l) + " appears in this rather long example sentence."},
                                    {"translation", "La palabra número " + std::to_string(l) + " aparece en esta frase de ejemplo."}});
            }
            // Braced lists are evaluated left to right, so the id takes the old value and the
            // image's asset_id further down takes the new one: sense 1 carries asset 2. Moving the
            // image entry above this one would change the text.
            senses.push_back({{"id", senseId++},
                              {"text", "a definition of sense " + std::to_string(s) + " that runs on for a while to look real"},
                              {"translation", "una definición del sentido " + std::to_string(s)},
                              {"transcriptions", {{"broad", "wɜːd"}, {"simple_ipa", "wɜːd"}, {"simple_ipa_gb", "wɜːd"}}},
                              {"examples", examples},
                              {"lexeme_translations", {"palabra", "vocablo", "término", "Palabra"}},
                              {"synonyms", {"term", "vocable", "Term", " expression "}},
                              {"antonyms", {"silence"}},
                              {"collocations", {"word of honour", "in other words", "a word in edgeways"}},
                              {"frequency", static_cast<double>(rng() % 1000) / 10.0},
                              {"image", {{"asset_id", senseId}, {"full_url", "https://img/f.jpg"}, {"thumb_url", "https://img/t.jpg"}}}});
        }
        // The first lexeme's lemma is the query "word" itself; the others are word1 to word29, so
        // an exact match on the lemma has one candidate.
        results.push_back({{"id", l + 1},
                           {"lemma", l == 0 ? "word" : "word" + std::to_string(l)},
                           {"pos_code", "noun"},
                           {"prefix", ""},
                           {"grammar_features", {{"number", "singular"}, {"countable", "yes"}}},
                           {"form_grammar_features", {{"pos", "noun"}}},
                           {"senses", senses}});
    }
    return Json{{"text", "word"}, {"language_code", "en-US"}, {"translation_language_code", "es-ES"}, {"results", results}}
        .dump();
}

const std::string& text() {
    static const std::string t = answerText();
    return t;
}

void BM_ParseAnswerText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text()));
    state.counters["bytes"] = static_cast<double>(text().size());
}
BENCHMARK(BM_ParseAnswerText)->Unit(benchmark::kMillisecond);

void BM_ReadAnswerRecords(benchmark::State& state) {
    const Json j = Json::parse(text());
    for (auto _ : state) benchmark::DoNotOptimize(DictionaryLookupResponse::fromJson(j));
}
BENCHMARK(BM_ReadAnswerRecords)->Unit(benchmark::kMillisecond);

void BM_SelectBestSenseAndMapBundle(benchmark::State& state) {
    clockPod.bind([] { return std::make_shared<SystemClock>(); });
    const auto answer = DictionaryLookupResponse::fromJson(Json::parse(text()));
    // The query and both language codes repeat those written by answerText. Change them together,
    // or the selection is asked about a different lookup from the one the answer describes.
    const DictionaryMappingContext context{DictionaryLookupMode::forward, "word", std::nullopt, "en-US", "es-ES"};
    for (auto _ : state) {
        const auto selection = DictionaryTermInformationMapper::selectBestSense(context.mode, context.query, answer);
        benchmark::DoNotOptimize(DictionaryTermInformationMapper::mapBundle(context, answer, *selection));
    }
}
BENCHMARK(BM_SelectBestSenseAndMapBundle)->Unit(benchmark::kMillisecond);

void BM_FindTermsInExamples(benchmark::State& state) {
    std::vector<std::pair<QString, QString>> cases;
    const char* sentences[] = {"She looked up to her older brother for years.", "Der große Hund bellt die ganze Nacht.",
                               "The dogs were barking at the passing cars.", "昨日本を読みました。",
                               "I like the colour of the sea in winter."};
    const char* terms[] = {"look up to", "der Hund", "dog", "読みます", "colour/color"};
    // Sentence and term are paired by position, so both arrays must keep the same order and
    // length: i = 7 gives index 2, the barking dogs with "dog". Each pair occurs 200 times, and
    // converting to QString here keeps that cost out of the timing.
    for (int i = 0; i < 1000; ++i) cases.emplace_back(QString::fromUtf8(sentences[i % 5]), QString::fromUtf8(terms[i % 5]));
    for (auto _ : state) {
        for (const auto& [example, term] : cases) benchmark::DoNotOptimize(ExampleWordMatcher::find(example, term));
    }
}
BENCHMARK(BM_FindTermsInExamples)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavirol

// The generated main creates no Qt application object; a benchmark added here that needs an event
// loop would need a main that does.
BENCHMARK_MAIN();
