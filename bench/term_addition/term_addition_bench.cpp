// Typing on the add-term screen must never hold up a frame. Measured here, on the interface
// thread's code paths:
// - one keystroke: the text control's change reaching the form listener and restarting the
//   one-second pause before the lookup;
// - one lookup update of a large dictionary answer (30 lexemes of 8 senses each): picking
//   the photo senses, taking over the main record's texts, translation and alternatives,
//   and the copy and comparison of the screen state;
// - in the same run, the baseline: parsing that answer's JSON text alone, and parsing it
//   together with turning it into the records the update receives (both run on workers in
//   the app, off the interface thread);
// - the whole lookup over loopback, with the longest time the interface thread went
//   without turning while the answer was decoded and mapped.
// The answer is built here; the only network is a server thread on 127.0.0.1.
#include "api/dictionaries/dictionaries_api.h"
#include "api/dictionaries/dictionaries_models.h"
#include "api/public_api/public_api_service.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "features/term_addition/term_addition_state.h"
#include "services/isar/isar_service.h"
#include "shared/repositories/term_information_repository.h"
#include "shared/services/term_information/dictionary_term_information_mapper.h"
#include "shared/services/term_information/term_information_service.h"
#include "support/bench_database.h"
#include "support/ui_gap_meter.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>
#include <vector>

namespace tavirol {
namespace {

constexpr int kLexemes = 30;
constexpr int kSensesPerLexeme = 8;

std::int64_t senseId(int lexeme, int sense) { return 1000 + lexeme * 100 + sense; }

// A forward lookup answer for "bank", English to Spanish, as rich as the dictionary's
// complete answers: every sense with definition, its translation, transcriptions, three
// examples, translations, synonyms, antonyms, collocations and a picture.
std::string makeAnswer() {
    using Json = nlohmann::ordered_json;
    static const char* kPos[] = {"noun", "verb", "adjective", "adverb", "noun", "verb"};
    Json results = Json::array();
    for (int l = 0; l < kLexemes; ++l) {
        Json senses = Json::array();
        for (int s = 0; s < kSensesPerLexeme; ++s) {
            const std::string tag = std::to_string(l) + "-" + std::to_string(s);
            Json examples = Json::array();
            for (int e = 0; e < 3; ++e) {
                examples.push_back({{"id", senseId(l, s) * 10 + e},
                                    {"text", "She walked along the bank of the river every morning, example " + tag +
                                                 "/" + std::to_string(e) + "."},
                                    {"translation", "Ella caminaba por la orilla del río cada mañana, ejemplo " + tag +
                                                        "/" + std::to_string(e) + "."}});
            }
            senses.push_back({
                {"id", senseId(l, s)},
                {"text", "The land alongside or sloping down to a river or lake; sense " + tag +
                             " of the headword, with a definition of ordinary length."},
                {"translation", "La tierra junto a un río o lago, o que desciende hacia él; acepción " + tag +
                                    " de la palabra, con una definición de longitud normal."},
                {"transcriptions", {{"simple_ipa", "bæŋk"}, {"simple_ipa_gb", "baŋk"}, {"latin", "bank"}}},
                {"examples", examples},
                {"lexeme_translations",
                 {"orilla " + tag, "ribera " + tag, "margen " + tag, "banco " + tag}},
                {"synonyms", {"shore " + tag, "edge", "side", "embankment", "riverside"}},
                {"antonyms", {"middle", "centre " + tag}},
                {"collocations", {"river bank", "steep bank", "grassy bank " + tag, "opposite bank", "south bank"}},
                {"frequency", 0.5 + (l * kSensesPerLexeme + s) % 37 / 10.0},
                {"image",
                 {{"asset_id", senseId(l, s) + 50000},
                  {"full_url", "https://images.example.invalid/full/" + tag + ".jpg"},
                  {"thumb_url", "https://images.example.invalid/thumb/" + tag + ".jpg"}}},
            });
        }
        results.push_back({
            {"id", 100 + l},
            {"lemma", l == 0 ? std::string("bank") : "bank " + std::to_string(l)},
            {"pos_code", kPos[l % 6]},
            {"senses", senses},
            {"prefix", l % 2 == 0 ? "the" : ""},
            {"postfix", ""},
            {"form_grammar_features", {{"number", "singular"}}},
            {"grammar_features", {{"countability", "countable"}, {"register", "neutral"}}},
        });
    }
    Json progress = {{"returned_lexeme_ids", Json::array()},
                     {"returned_sense_ids", Json::array()},
                     {"needs_lexeme_discovery", false},
                     {"needs_enrichment", false},
                     {"needs_translation_completion", false}};
    for (int l = 0; l < kLexemes; ++l) {
        progress["returned_lexeme_ids"].push_back(100 + l);
        for (int s = 0; s < kSensesPerLexeme; ++s) progress["returned_sense_ids"].push_back(senseId(l, s));
    }
    const Json answer = {{"text", "bank"},
                         {"language_code", "en-US"},
                         {"translation_language_code", "es-ES"},
                         {"phase", "complete"},
                         {"results", results},
                         {"continuation", {{"required", false}, {"token", nullptr}, {"expires_at", ""}}},
                         {"progress", progress}};
    return answer.dump();
}

const std::string& answerText() {
    static const std::string text = makeAnswer();
    return text;
}

// What the lookup service makes of one answer: the best sense as the main record and
// every other sense as an alternative.
DictionaryTermInformationBundle mapAnswer(const DictionaryLookupResponse& response) {
    const DictionaryMappingContext context{DictionaryLookupMode::forward, QStringLiteral("bank"), std::nullopt,
                                           QStringLiteral("en-US"), QStringLiteral("es-ES")};
    const auto selection =
        DictionaryTermInformationMapper::selectBestSense(context.mode, context.query, response, std::nullopt);
    return DictionaryTermInformationMapper::mapBundle(context, response, *selection);
}

const DictionaryTermInformationBundle& answerBundle() {
    static const DictionaryTermInformationBundle bundle =
        mapAnswer(DictionaryLookupResponse::fromJson(nlohmann::ordered_json::parse(answerText())));
    return bundle;
}

// The services the add-term view model reads: a signed-in user whose profile is read
// from an empty database, so the course is the default English–Spanish one. The backend
// client points at a closed loopback port; nothing here calls it.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<IsarService> service;

    Fixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        publicApiServicePod.overrideWith(
            std::make_shared<PublicApiService>(QStringLiteral("http://127.0.0.1:9"), HttpTimeouts{2000, 2000, 2000}));
        service = bench::openBenchDatabase(dir.path());
        SignedInUser user;
        user.uid = QStringLiteral("user");
        currentUserPod().signIn(user);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One keystroke: the field writes its control, the form group tells the view model, which
// restarts the pause. Alternating two texts makes every write a change; the pause never
// ends while the loop runs, so no lookup starts.
void BM_Keystroke(benchmark::State& state) {
    (void)fixture();
    TermAdditionStateNotifier notifier;
    FormControl* field = notifier.textFieldControl();
    const QString texts[2] = {QStringLiteral("ban"), QStringLiteral("bank")};
    std::size_t i = 0;
    for (auto _ : state) {
        field->setValue(texts[i++ & 1]);
        benchmark::DoNotOptimize(notifier.runningLookupKey());
    }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

// One update of the lookup stream carrying the whole answer, delivered as the stream
// delivers it (the bundle copied into the call). Updates alternate between partial and
// complete with the same records, so each one is a real change of state that is compared
// record by record before it is taken.
void runLookupUpdates(benchmark::State& state, TermAdditionStateNotifier& notifier) {
    const std::optional<DictionaryTermInformationBundle> bundle = answerBundle();
    const AsynchorousActionStatus statuses[2] = {AsynchorousActionStatus::partialCompleted,
                                                 AsynchorousActionStatus::completed};
    std::size_t i = 0;
    for (auto _ : state) {
        notifier.handleTermInformationChange(bundle, std::nullopt, statuses[i++ & 1], std::nullopt);
        benchmark::DoNotOptimize(notifier.state().termAlternatives.size());
    }
    state.counters["records"] = static_cast<double>(1 + notifier.state().termAlternatives.size());
}

// A typed word: all 240 records become the main card and its alternatives.
void BM_LookupUpdate(benchmark::State& state) {
    (void)fixture();
    TermAdditionStateNotifier notifier;
    runLookupUpdates(state, notifier);
}
BENCHMARK(BM_LookupUpdate)->Unit(benchmark::kMicrosecond);

// A word read from a photo with two senses named: both are looked for among the 240
// records, put first in the order named, and the rest left out.
void BM_LookupUpdate_PhotoSenses(benchmark::State& state) {
    (void)fixture();
    TermAdditionStateNotifier notifier;
    notifier.textFieldControl()->setValue(QStringLiteral("bank"));
    notifier.preferPhotoSenses(QStringLiteral("bank"), {senseId(21, 7), senseId(3, 3)});
    runLookupUpdates(state, notifier);
}
BENCHMARK(BM_LookupUpdate_PhotoSenses)->Unit(benchmark::kMicrosecond);

// The baseline: parsing the answer's JSON text and nothing more.
void BM_ParseAnswer(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        auto json = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseAnswer)->Unit(benchmark::kMillisecond);

// Parsing plus turning the answer into the records of a lookup update: the work the
// lookup hands to workers for every answer.
void BM_ParseAndMapAnswer(benchmark::State& state) {
    (void)fixture();  // the records take their creation time from the clock
    const std::string& text = answerText();
    for (auto _ : state) {
        const auto response = DictionaryLookupResponse::fromJson(nlohmann::ordered_json::parse(text));
        auto bundle = mapAnswer(response);
        benchmark::DoNotOptimize(bundle);
    }
}
BENCHMARK(BM_ParseAndMapAnswer)->Unit(benchmark::kMillisecond);

// The whole lookup as the add-term screen runs it, over loopback: a server thread answers
// the progressive lookup with the large answer; the interface thread sends the request, and
// the answer is decoded, read into its records and mapped on workers. "ui_longest_gap_ms" is
// the longest time the event loop went without turning during any lookup (a 1 ms timer notes
// every turn), "ui_median_longest_gap_ms" the median over the lookups of each one's longest.
void BM_LookupOverLoopback(benchmark::State& state) {
    (void)fixture();
    httplib::Server server;
    const std::string body = answerText();
    server.Post("/api/v2/public/dictionaries/lookup/initial",
                [&body](const httplib::Request&, httplib::Response& res) {
                    // With the plain "application/json" type the server compresses the answer
                    // at brotli's slowest setting (about a second); the backend's own
                    // compression is not what this measures.
                    res.set_content(body, "application/json; charset=utf-8");
                });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    auto api = std::make_shared<DictionariesApi>(std::make_shared<PublicApiService>(
        QStringLiteral("http://127.0.0.1:%1").arg(port), HttpTimeouts{5000, 5000, 5000}));
    TermInformationService service(api, std::make_shared<TermInformationRepository>());

    std::vector<qint64> longestGapsNs;
    std::size_t records = 0;
    for (auto _ : state) {
        bool done = false;
        QEventLoop loop;
        const bench::UiGapMeter gaps;
        QCoro::Task<void> lookup = service.getOrGenerateTermInformation(
            std::make_shared<CancelToken>(), std::nullopt, true, QStringLiteral("bank"), std::nullopt,
            [&](const TermLookupUpdate& update) {
                if (update.status != AsynchorousActionStatus::completed &&
                    update.status != AsynchorousActionStatus::error)
                    return;
                records = update.bundle ? 1 + update.bundle->alternatives.size() : 0;
                done = true;
                loop.quit();
            });
        if (!done) loop.exec();
        longestGapsNs.push_back(gaps.longestNs());
    }
    server.stop();
    serving.join();
    // The longest gap of any lookup (the first one also connects), and that of a typical one.
    std::ranges::sort(longestGapsNs);
    state.counters["ui_longest_gap_ms"] = static_cast<double>(longestGapsNs.back()) / 1e6;
    state.counters["ui_median_longest_gap_ms"] = static_cast<double>(longestGapsNs[longestGapsNs.size() / 2]) / 1e6;
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_LookupOverLoopback)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace tavirol
