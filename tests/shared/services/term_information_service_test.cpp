/*
 * Checks how questions about a term are resolved, streamed and written back into stored records,
 * against a scripted HTTP backend and a clock the tests move by hand. A test scripts answers per
 * method and path, asks the service or the stream provider, then compares the result, the sequence
 * of statuses and the number of requests that reached a path. The request counts are the evidence
 * for sharing, caching and fallback, because the answers alone often look the same either way. The
 * service keeps answers between calls, so tests step past its 600 seconds or change the text when
 * they need a new request. The later tests run the completion of a record on top of the same
 * lookups and read the repository back.
 */
#include "shared/services/term_information/term_information_provider.h"
#include "shared/services/term_information/term_information_service.h"
#include "shared/services/term_information/term_information_enhancement.h"
#include "shared/repositories/term_information_repository.h"
#include "shared/term_store_test_base.h"
#include "support/log_text.h"

namespace tavirol::test {
namespace {

const std::string kV1 = "/api/v1/public/dictionaries";
// The progressive lookup posts to v2 in two steps, initial and complete. The plain lookups it can
// fall back to are GET requests on v1.
const std::string kV2 = "/api/v2/public/dictionaries";

Json answer(const char* lemma, std::int64_t senseId, const char* translation) {
    // The extra brace level makes "results" and "senses" arrays of one object, which is why a test
    // can reach in with one["results"][0].
    return {{"results",
             {{{"id", 1},
               {"lemma", lemma},
               {"pos_code", "noun"},
               {"senses", {{{"id", senseId}, {"text", "a definition"}, {"lexeme_translations", {translation}}}}}}}}};
}
// Takes the body by value, so shared ones such as kNothing stay unchanged when a continuation is
// added.
Json withContinuation(Json j, bool required, const char* token) {
    j["continuation"] = {{"required", required}, {"token", token}};
    return j;
}
// A well-formed answer without results. It is a success at the HTTP level, so it takes a different
// path from an error status.
const Json kNothing = Json{{"results", Json::array()}};

using ActionStatus = AsynchorousActionStatus;

class TermInformationServiceTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        (void)profile();  // the current pair: the default one, en-US and es-ES
    }
    void TearDown() override {
        // The clients go before the backend, so that no open connection holds its stop.
        getOrGenerateTermInformationProvider.overrideWith(nullptr);
        // The order matters: the stream provider first, then the service, then the API client, and
        // the base fixture with the backend last.
        termInformationServicePod.overrideWith(nullptr);
        dictionariesApiPod.overrideWith(nullptr);
        TermStoreTest::TearDown();
    }
    TermInformationService& service() { return termInformationServicePod(); }
    // A sense id or a lexical category is not set here; a test that needs one assigns it on the
    // returned value.
    static TermResolutionRequest request(const QString& text, const QString& translation = {},
                                         LanguagePair pair = LanguagePair::defaultPair()) {
        return TermResolutionRequest{pair, std::nullopt, text, translation, std::nullopt};
    }
    // Compares the whole path, so "/lookup" does not count "/lookup/pair" or "/lookup/reverse".
    // The query string is not part of it, and the count runs on until the test calls
    // clearRequests().
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.path == path;
        return n;
    }

    // Watches a stream until it ends (or `stopAfter` arrives, when the handle is dropped).
    struct Watched {
        std::vector<TermLookupUpdate> updates;
        // Null after watch() has dropped the handle; otherwise it keeps the finished stream alive
        // for the caller.
        std::shared_ptr<TermLookupStream> stream;
        std::vector<ActionStatus> statuses() const {
            std::vector<ActionStatus> out;
            for (const auto& u : updates) out.push_back(u.status);
            return out;
        }
    };
    // Blocks until the stream is done or dropped. A timeout is reported as a failed expectation,
    // yet the updates gathered so far are still returned, so the caller's comparison shows how far
    // the stream got.
    Watched watch(const TermLookupRequest& r, std::optional<ActionStatus> dropAfter = std::nullopt) {
        Watched w;
        w.stream = getOrGenerateTermInformationProvider().watch(r);
        // Signals are not replayed to late listeners, so an update made before the connection
        // below can be had only from latest(). Without this line the recorded statuses could lack
        // their beginning.
        if (w.stream->latest()) w.updates.push_back(*w.stream->latest());
        // The stream is both sender and context object, so the connection ends together with it.
        QObject::connect(w.stream.get(), &TermLookupStream::updated, w.stream.get(),
                         [&w, dropAfter](const TermLookupUpdate& u) {
                             // The update is stored before the handle is released, because the
                             // reset can end the very stream that sent it.
                             w.updates.push_back(u);
                             if (dropAfter && u.status == *dropAfter) w.stream.reset();
                         });
        // The null check has to come first: after a drop there is no stream left to ask.
        EXPECT_TRUE(waitUntil([&] { return !w.stream || w.stream->isDone(); }));
        return w;
    }
};

TEST_F(TermInformationServiceTest, EqualQuestionsShareOneRequestAndItsCacheUntilThePairOrTheTimeChanges) {
    // The delay keeps the first request open while the second question arrives, so sharing is
    // tested and not just the cache.
    backend.script("GET", kV1 + "/lookup", ScriptedAnswer::slow(200, answer("bank", 7, "banco")));
    // Asked at once in two letter cases: one request, one answer for both.
    auto first = service().resolveTermInformation(request("Bank"));
    auto second = service().resolveTermInformation(request(" bank "));
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    ASSERT_TRUE(a && a->bundle);
    ASSERT_TRUE(b && b->bundle);
    EXPECT_EQ(a->bundle->main.text, "bank");
    EXPECT_EQ(b->bundle->main.dictionarySenseId, 7);
    EXPECT_EQ(a->source, TermResolutionSource::lookup);
    EXPECT_EQ(requestsTo(kV1 + "/lookup"), 1u);
    EXPECT_EQ(backend.lastRequest().queryValue("text"), "Bank");  // sent with its letter case

    // Later within the 600 seconds: from the cache.
    clock->advanceSeconds(599);
    for (int i = 0; i < 2; ++i) {
        const auto again = run(service().resolveTermInformation(request("bank")));
        ASSERT_TRUE(again && again->bundle);
        EXPECT_EQ(again->bundle->main.dictionarySenseId, 7);
    }
    EXPECT_EQ(requestsTo(kV1 + "/lookup"), 1u);
    // Another pair empties every cache, so coming back asks again.
    const auto german = LanguagePair::fromCanonicalString("de-DE_en-US");
    // The clock still stands at 599, so the first entry would be valid if it had survived. One
    // request so far, one for the German pair and one for the return make 3; with the old entry
    // kept it would be 2.
    run(service().resolveTermInformation(request("bank", {}, german)));
    run(service().resolveTermInformation(request("bank")));
    EXPECT_EQ(requestsTo(kV1 + "/lookup"), 3u);
    // 600 seconds after the request started the entry is gone.
    clock->advanceSeconds(600);
    run(service().resolveTermInformation(request("bank")));
    EXPECT_EQ(requestsTo(kV1 + "/lookup"), 4u);
}

// A failed lookup leaves nothing behind, so the same question is sent again. A refusal is a valid
// answer and is kept like one.
TEST_F(TermInformationServiceTest, FailuresAreNotCachedButRefusalsAre) {
    // The two answers are used up in order: the first request gets the 500, the second one the
    // entry for "cat".
    backend.script("GET", kV1 + "/lookup",
                   {ScriptedAnswer::errorBody(500, "x", "boom"), ScriptedAnswer::json(answer("cat", 3, "gato"))});
    // A server error comes back as an empty result and a log line, not as an exception.
    // Cancellation is different and does throw, as a later test shows.
    EXPECT_FALSE(run(service().resolveTermInformation(request("cat"))));
    EXPECT_TRUE(logText().contains("resolver:lookup-fallback source=TermResolutionSource.lookup query=\"cat\""));
    EXPECT_TRUE(run(service().resolveTermInformation(request("cat"))));
    EXPECT_EQ(requestsTo(kV1 + "/lookup"), 2u);

    backend.script("GET", kV1 + "/lookup/reverse",
                   ScriptedAnswer::json({{"results", Json::array()},
                                         {"validation_error", {{"code", "language_mismatch"}, {"message", "no"}}}}));
    for (int i = 0; i < 2; ++i) {
        // With an empty text and a translation the question goes to the reverse lookup. The second
        // round gets the same refusal, while the count below stays at 1.
        const auto refused = run(service().resolveTermInformation(request("", "perro")));
        ASSERT_TRUE(refused && refused->validationError);
        EXPECT_FALSE(refused->bundle);
        EXPECT_EQ(refused->source, TermResolutionSource::reverseLookup);
    }
    EXPECT_EQ(requestsTo(kV1 + "/lookup/reverse"), 1u);
}

// The ways a resolution falls back: a sense whose details fail resolves through the text; a
// pair lookup without a usable sense goes to the forward lookup, which prefers the sense of
// the asked translation; the request's category fills in a category the dictionary left
// unknown and never replaces a known one.
TEST_F(TermInformationServiceTest, ResolutionsFallBackThroughTheTextAndTheForwardLookup) {
    // The order of the senses is part of the test: "gato" belongs to the second one. Code that
    // simply took the first sense would return 31 instead of 32.
    const Json twoSenses = {{"results",
                             {{{"id", 1},
                               {"lemma", "cat"},
                               {"pos_code", "noun"},
                               {"senses",
                                {{{"id", 31}, {"text", "a feline"}, {"lexeme_translations", {"felino"}}},
                                 {{"id", 32}, {"text", "a pet"}, {"lexeme_translations", {"gato"}}}}}}}}};
    backend.script("GET", kV1 + "/senses/999", ScriptedAnswer::errorBody(404, "not_found", "no such sense"));
    backend.script("GET", kV1 + "/lookup/pair", ScriptedAnswer::json(kNothing));
    backend.script("GET", kV1 + "/lookup", ScriptedAnswer::json(twoSenses));

    auto bySense = request("cat");
    // The sense id is tried before the text. Its 404 must not end the resolution, and the source
    // of the result then names the lookup that really answered.
    bySense.senseId = 999;
    const auto throughText = run(service().resolveTermInformation(bySense));
    ASSERT_TRUE(throughText && throughText->bundle);
    EXPECT_EQ(throughText->source, TermResolutionSource::lookup);
    EXPECT_EQ(throughText->bundle->main.text, "cat");
    EXPECT_EQ(requestsTo(kV1 + "/senses/999"), 1u);

    // This question has a translation, so the pair lookup is asked first. It returns no results,
    // and the forward lookup then uses "gato" to choose between the senses.
    const auto forward = run(service().resolveTermInformation(request("Cat", "gato")));
    ASSERT_TRUE(forward && forward->bundle);
    EXPECT_EQ(requestsTo(kV1 + "/lookup/pair"), 1u);
    EXPECT_EQ(forward->source, TermResolutionSource::lookup);
    EXPECT_EQ(forward->bundle->main.dictionarySenseId, 32) << "the sense of the expected translation";

    struct Case {
        const char* posCode;
        TermLexicalCategory expected;
    };
    // Both rounds ask for a verb. An empty pos_code leaves the category open, so verb is filled
    // in; "noun" is known and stays although the request says otherwise.
    for (const auto& c : {Case{"", TermLexicalCategory::verb}, Case{"noun", TermLexicalCategory::noun}}) {
        SCOPED_TRACE(c.posCode);
        Json one = answer("run", 41, "correr");
        one["results"][0]["pos_code"] = c.posCode;
        backend.script("GET", kV1 + "/lookup", ScriptedAnswer::json(one));
        auto asked = request(QStringLiteral("run ") + QString::fromLatin1(c.posCode));  // a new key each time
        asked.lexicalCategory = TermLexicalCategory::verb;
        const auto resolved = run(service().resolveTermInformation(asked));
        ASSERT_TRUE(resolved && resolved->bundle);
        EXPECT_EQ(resolved->bundle->main.lexicalCategory, c.expected);
    }
}

TEST_F(TermInformationServiceTest, ASharedRequestIsAbortedOnlyWhenEveryCallerHasCancelled) {
    // The answer is slow enough for both callers to join, and for one or both to leave, while the
    // request is still open.
    backend.script("GET", kV1 + "/lookup", ScriptedAnswer::slow(300, answer("dog", 5, "perro")));
    auto leaving = std::make_shared<CancelToken>();
    auto staying = std::make_shared<CancelToken>();
    auto first = service().resolveTermInformation(request("dog"), leaving);
    auto second = service().resolveTermInformation(request("dog"), staying);
    leaving->cancel("closed");
    // A plain try block instead of a throw macro, because the kind of the exception is checked as
    // well. ADD_FAILURE reports a missing exception without ending the test.
    try {
        runTask(std::move(first));
        ADD_FAILURE() << "the cancelled caller got an answer";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.kind(), HttpFailureKind::cancel);
    }
    // The second caller still gets its answer, which shows that the first one's cancellation did
    // not reach the shared request.
    const auto kept = runTask(std::move(second));
    ASSERT_TRUE(kept && kept->bundle);
    EXPECT_EQ(kept->bundle->main.text, "dog");

    // When both leave, the request is aborted and nothing is cached: the next one asks again.
    clock->advanceSeconds(601);
    auto a = std::make_shared<CancelToken>(), b = std::make_shared<CancelToken>();
    auto third = service().resolveTermInformation(request("dog"), a);
    auto fourth = service().resolveTermInformation(request("dog"), b);
    a->cancel();
    b->cancel();
    // Pointers, because an initializer list would copy the tasks, while runTask is given each one
    // by move.
    for (auto* task : {&third, &fourth}) {
        try {
            runTask(std::move(*task));
            ADD_FAILURE() << "a cancelled caller got an answer";
        } catch (const HttpException& e) {
            EXPECT_EQ(e.kind(), HttpFailureKind::cancel);
        }
    }
    // a later caller starts a fresh request (the aborted one may still reach the server late
    // on a loaded machine, so count at least one more)
    const auto before = requestsTo(kV1 + "/lookup");
    EXPECT_TRUE(run(service().resolveTermInformation(request("dog"))));
    EXPECT_GE(requestsTo(kV1 + "/lookup"), before + 1);
}

// Runs a table of scripted answers through the stream. A second step needs both a required
// continuation and a token that is not blank. A 404, a 405 or a 500 with the session message
// switches to the v1 lookup, while another 500 ends in an error. Once a partial result is shown, a
// failing or empty second step turns into backgroundError and the partial stays.
TEST_F(TermInformationServiceTest, TheProgressiveStreamFollowsItsAnswers) {
    // The spaces around the token are deliberate: the completion request is expected to carry
    // "t1".
    const auto partial = withContinuation(answer("bank", 7, "banco"), true, " t1 ");
    struct Case {
        const char* name;
        ScriptedAnswer initial;
        ScriptedAnswer completion;
        std::vector<ActionStatus> statuses;
        const char* finalMain;  // main text of the last update, "" for none
        // Expected numbers of requests to the v2 completion and to the v1 lookup, counted for one
        // case.
        std::size_t completions, lookups;
    };
    // In "nothing at all" the initial answer is empty but has a continuation, so the completion is
    // still requested, without a partialCompleted in between. Because that is empty too, the
    // stream ends in error, not in backgroundError: there is no partial to keep.
    const std::vector<Case> cases{
        {"partial then complete", ScriptedAnswer::json(partial), ScriptedAnswer::json(answer("bank", 8, "orilla")),
         {ActionStatus::idle, ActionStatus::fetching, ActionStatus::partialCompleted, ActionStatus::completed}, "bank", 1, 0},
        {"no continuation needed", ScriptedAnswer::json(withContinuation(answer("bank", 7, "banco"), false, "t1")),
         ScriptedAnswer::json(kNothing), {ActionStatus::idle, ActionStatus::fetching, ActionStatus::completed}, "bank", 0, 0},
        {"empty token", ScriptedAnswer::json(withContinuation(answer("bank", 7, "banco"), true, "  ")),
         ScriptedAnswer::json(kNothing), {ActionStatus::idle, ActionStatus::fetching, ActionStatus::completed}, "bank", 0, 0},
        {"initial 404 falls back", ScriptedAnswer::errorBody(404, "x", "nope"), ScriptedAnswer::json(kNothing),
         {ActionStatus::idle, ActionStatus::fetching, ActionStatus::completed}, "bank", 0, 1},
        {"initial 405 falls back", ScriptedAnswer::errorBody(405, "x", "nope"), ScriptedAnswer::json(kNothing),
         {ActionStatus::idle, ActionStatus::fetching, ActionStatus::completed}, "bank", 0, 1},
        {"session error falls back", ScriptedAnswer::json({{"message", "  Progressive LOOKUP session error "}}, 500),
         ScriptedAnswer::json(kNothing), {ActionStatus::idle, ActionStatus::fetching, ActionStatus::completed}, "bank", 0, 1},
        {"other 500 fails", ScriptedAnswer::json({{"message", "database down"}}, 500), ScriptedAnswer::json(kNothing),
         {ActionStatus::idle, ActionStatus::fetching, ActionStatus::error}, "", 0, 0},
        {"completion 500 keeps the partial", ScriptedAnswer::json(partial), ScriptedAnswer::errorBody(500, "x", "boom"),
         {ActionStatus::idle, ActionStatus::fetching, ActionStatus::partialCompleted, ActionStatus::backgroundError}, "bank", 1, 0},
        {"empty completion keeps the partial", ScriptedAnswer::json(partial), ScriptedAnswer::json(kNothing),
         {ActionStatus::idle, ActionStatus::fetching, ActionStatus::partialCompleted, ActionStatus::backgroundError}, "bank", 1, 0},
        {"nothing at all", ScriptedAnswer::json(withContinuation(kNothing, true, "t1")), ScriptedAnswer::json(kNothing),
         {ActionStatus::idle, ActionStatus::fetching, ActionStatus::error}, "", 1, 0},
        {"refused", ScriptedAnswer::json({{"validation_error", {{"code", "word_not_found"}, {"message", "m"}}}}),
         ScriptedAnswer::json(kNothing), {ActionStatus::idle, ActionStatus::fetching, ActionStatus::validationError}, "", 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts are replaced per case, but recorded requests pile up, so they are cleared to let
        // the counts below start at 0.
        backend.clearRequests();
        backend.script("POST", kV2 + "/lookup/initial", c.initial);
        backend.script("POST", kV2 + "/lookup/complete", c.completion);
        // Scripted in all cases, even where no fallback is expected. A wrong fallback would then
        // succeed and show up in the request count and the statuses.
        backend.script("GET", kV1 + "/lookup", ScriptedAnswer::json(answer("bank", 9, "banco")));
        // A distinct text per case, so the resolver's cache never answers for the backend.
        const QString text = QStringLiteral("bank") + QString(++n, QLatin1Char(' '));
        const auto w = watch(TermLookupRequest{.text = text, .progressive = true});
        EXPECT_EQ(w.statuses(), c.statuses);
        const auto& last = w.updates.back();
        // Without a bundle this compares a null QString, which Qt treats as equal to "", the
        // table's mark for no result.
        EXPECT_EQ(last.bundle ? last.bundle->main.text : QString(), c.finalMain);
        EXPECT_EQ(last.validationError.has_value(), last.status == ActionStatus::validationError);
        EXPECT_EQ(requestsTo(kV2 + "/lookup/complete"), c.completions);
        EXPECT_EQ(requestsTo(kV1 + "/lookup"), c.lookups);
        // When a completion was sent it is the last request of the case, so its body can be read
        // from there.
        if (c.completions) EXPECT_EQ(backend.lastRequest().jsonBody()["token"], "t1");
        // Index 2 is the partial result, after idle at 0 and fetching at 1. The background error
        // must carry an equal bundle.
        if (last.status == ActionStatus::backgroundError) EXPECT_EQ(last.bundle, w.updates[2].bundle);
        // The texts differ only in trailing spaces, and the resolver ignores spaces around a text.
        // Going past the 600 seconds is therefore what lets each of the three fallback cases send
        // its own v1 lookup.
        clock->advanceSeconds(601);
    }
}

TEST_F(TermInformationServiceTest, ATextWithATranslationNeverGoesProgressiveAndEmptyRequestsSendNothing) {
    backend.script("GET", kV1 + "/lookup/pair", ScriptedAnswer::json(answer("bank", 7, "banco")));
    // The stream asks for progressive mode, but the translation takes it to the pair lookup, so
    // there is no partial status.
    const auto w = watch(TermLookupRequest{.text = "bank", .translation = "banco", .progressive = true});
    EXPECT_EQ(w.statuses(), (std::vector<ActionStatus>{ActionStatus::idle, ActionStatus::fetching, ActionStatus::completed}));
    EXPECT_EQ(requestsTo(kV1 + "/lookup/pair"), 1u);
    EXPECT_EQ(requestsTo(kV2 + "/lookup/initial"), 0u);

    backend.clearRequests();
    // A blank translation counts as none, and with an empty text the stream is done at idle. A
    // text made of spaces goes one step further and ends in error, also without a request.
    EXPECT_EQ(watch(TermLookupRequest{.text = "", .translation = "  "}).statuses(), std::vector<ActionStatus>{ActionStatus::idle});
    EXPECT_EQ(watch(TermLookupRequest{.text = "   "}).statuses(), (std::vector<ActionStatus>{ActionStatus::idle, ActionStatus::error}));
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(TermInformationServiceTest, EqualRequestsShareOneStreamAndItsLookup) {
    backend.script("POST", kV2 + "/lookup/initial", ScriptedAnswer::slow(100, answer("tree", 4, "árbol")));
    // Declared before the streams, so it outlives them: the callback given to the first watch
    // writes into it by reference.
    std::vector<std::pair<ActionStatus, std::optional<QString>>> forwarded;
    const TermLookupRequest r{.text = "tree", .forwardToAddTerm = true, .lookupKey = "tree|k", .progressive = true};
    auto one = getOrGenerateTermInformationProvider().watch(
        r, [&](const TermLookupUpdate& u, const std::optional<QString>& key) { forwarded.emplace_back(u.status, key); });
    // Asked while the first lookup is still open and without a callback. It must return the same
    // stream, not an equal one.
    auto two = getOrGenerateTermInformationProvider().watch(r);
    EXPECT_EQ(one, two);
    ASSERT_TRUE(waitUntil([&] { return one->isDone(); }));
    EXPECT_EQ(requestsTo(kV2 + "/lookup/initial"), 1u);
    // Idle, fetching and completed, once each: the second watcher does not cause a second round of
    // forwarding.
    ASSERT_EQ(forwarded.size(), 3u);
    EXPECT_EQ(forwarded.back(), std::make_pair(ActionStatus::completed, std::optional<QString>("tree|k")));
    EXPECT_EQ(one->latest()->bundle->main.translation, "árbol");
}

TEST_F(TermInformationServiceTest, DroppingTheLastHandleDuringTheCompletionEndsTheStreamSilently) {
    backend.script("POST", kV2 + "/lookup/initial",
                   ScriptedAnswer::json(withContinuation(answer("bank", 7, "banco"), true, "t1")));
    // The delay of 400 leaves the completion open when the partial arrives and the handle is
    // dropped. The wait of 600 below goes past it, and running into that timeout is the expected
    // outcome.
    backend.script("POST", kV2 + "/lookup/complete", ScriptedAnswer::slow(400, answer("bank", 8, "orilla")));
    const auto w = watch(TermLookupRequest{.text = "bank", .progressive = true}, ActionStatus::partialCompleted);
    // Past the time the completion would have answered: nothing more, and no failure logged.
    EXPECT_FALSE(waitUntil([&] { return w.updates.size() > 3 || logText().contains("progressive-complete"); }, 600));
    EXPECT_EQ(w.statuses(), (std::vector<ActionStatus>{ActionStatus::idle, ActionStatus::fetching, ActionStatus::partialCompleted}));
}

TEST(ShouldFallbackToLegacyForwardLookup, OnlyMissingRoutesAndTheSessionErrorQualify) {
    // Builds the exception a failed request would give. With a status it is a bad response
    // carrying the body; without one it is a timeout that has no response at all, so the tested
    // function must cope with its absence.
    const auto failure = [](std::optional<int> status, Json body) {
        std::optional<HttpResponse> response;
        if (status) response = HttpResponse{.statusCode = *status, .data = std::move(body)};
        return std::make_exception_ptr(
            HttpException(response ? HttpFailureKind::badResponse : HttpFailureKind::receiveTimeout, "f",
                          HttpRequest{}, response));
    };
    // For a 500 the body must be an object whose "message" is a string with the full phrase, where
    // case and surrounding white space do not count. Half the phrase, a number, or the phrase as a
    // bare string body does not qualify, and neither does the right message under a 502.
    const std::vector<std::tuple<std::optional<int>, Json, bool>> cases{
        {404, nullptr, true},
        {405, "text", true},
        {500, {{"message", " progressive lookup SESSION error\n"}}, true},
        {500, {{"message", "progressive lookup"}}, false},
        {500, {{"message", 5}}, false},
        {500, "progressive lookup session error", false},
        {502, {{"message", "progressive lookup session error"}}, false},
        {std::nullopt, nullptr, false},
    };
    for (const auto& [status, body, expected] : cases)
        EXPECT_EQ(shouldFallbackToLegacyForwardLookup(failure(status, body)), expected) << body.dump();
    // An exception of another type is answered with false and is not passed on.
    EXPECT_FALSE(shouldFallbackToLegacyForwardLookup(std::make_exception_ptr(AppError("x"))));
}

// ---- completing a stored record ----

class TermInformationEnhancementTest : public TermInformationServiceTest {
protected:
    // Runs the completion of `record` and gives the statuses it went through.
    std::vector<ActionStatus> enhance(const std::shared_ptr<TermInformation>& record) {
        std::vector<ActionStatus> statuses;
        // Runs to the end before returning, so the callback may hold the local vector by
        // reference.
        runTask(service().enhanceSingleTermInformationStream(record, [&](ActionStatus s) { statuses.push_back(s); }));
        return statuses;
    }
    // A record with just its languages and texts, unsaved and lacking the other dictionary fields,
    // so completion has work to do.
    static std::shared_ptr<TermInformation> bare(const char* text, const char* translation = "") {
        auto r = std::make_shared<TermInformation>(TermInformation::create("en-US", text, translation, "es-ES"));
        return r;
    }
    // Reads from the repository, to tell what was saved from what merely changed on the object in
    // memory.
    std::vector<TermInformation> stored() {
        return runTask(TermInformationRepository().getAll());
    }
};

TEST_F(TermInformationEnhancementTest, ACompleteRecordOnlyIdles) {
    auto record = bare("bank", "banco");
    record->lexicalCategory = TermLexicalCategory::noun;
    record->definition = QStringLiteral("a place for money");
    record->transcription = QStringLiteral("bæŋk");
    record->transcriptions = {TermTranscription{"ipa", "bæŋk"}};
    record->example = QStringLiteral("The bank is closed.");
    record->synonyms = {QStringLiteral("lender")};
    // Guards the premise of the test. If completeness came to require a further field, the test
    // would stop here instead of failing on the statuses below.
    ASSERT_FALSE(TermInformationCompleteness::needsEnhancement(*record));
    EXPECT_EQ(enhance(record), std::vector<ActionStatus>{ActionStatus::idle});
    // A null record is accepted and treated like a complete one: idle, and no request.
    EXPECT_EQ(enhance(nullptr), std::vector<ActionStatus>{ActionStatus::idle});
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(TermInformationEnhancementTest, TheDictionaryOrTheTranslatorCompletesAndTheRecordIsStored) {
    // The dictionary knows the word: its translation and the check note, no translation request.
    backend.script("GET", kV1 + "/lookup", ScriptedAnswer::json(answer("bank", 7, "banco")));
    auto record = bare("bank");
    record->ownPictureFile = QStringLiteral("mine.jpg");
    EXPECT_EQ(enhance(record), (std::vector<ActionStatus>{ActionStatus::idle, ActionStatus::fetching, ActionStatus::completed}));
    EXPECT_EQ(record->translation, "banco");
    EXPECT_EQ(record->lexicalCategory, TermLexicalCategory::noun);
    EXPECT_EQ(record->ownPictureFile, "mine.jpg");  // the target keeps its own fields
    EXPECT_TRUE(record->getAdditionalInformationValue().has_value());
    EXPECT_EQ(requestsTo(kV1 + "/translations"), 0u);
    // The id has changed from the unsaved mark, which shows that the completion stored the record
    // and wrote the new id back to it.
    EXPECT_NE(record->id, kUnsavedRecordId);

    // Nothing in the dictionary, the translator answers: saved without the note.
    backend.script("GET", kV1 + "/lookup", ScriptedAnswer::json(kNothing));
    backend.script("POST", kV1 + "/translations", ScriptedAnswer::json({{"translation", " sofá "}}));
    service().clearResolutionCache();
    auto couch = bare("couch");
    EXPECT_EQ(enhance(couch), (std::vector<ActionStatus>{ActionStatus::idle, ActionStatus::fetching, ActionStatus::completed}));
    // The translator's answer " sofá " is trimmed before it reaches the record.
    EXPECT_EQ(couch->translation, "sofá");
    EXPECT_FALSE(couch->getAdditionalInformationValue().has_value());
    EXPECT_EQ(stored().size(), 2u);

    // Neither: error, unchanged and not stored.
    backend.script("POST", kV1 + "/translations", ScriptedAnswer::errorBody(500, "boom", "boom"));
    auto nothing = bare("zzz");
    EXPECT_EQ(enhance(nothing), (std::vector<ActionStatus>{ActionStatus::idle, ActionStatus::fetching, ActionStatus::error}));
    EXPECT_EQ(nothing->translation, "");
    EXPECT_EQ(nothing->id, kUnsavedRecordId);
    // Still the records for "bank" and "couch"; the failed one added nothing.
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_TRUE(logText().contains("resolver:term-translation-fallback-failed text=\"zzz\""));
}

// A twin has the same text, translation and both languages. The second stored record differs in
// its translation language alone, so it must not be picked.
TEST_F(TermInformationEnhancementTest, AnUnsavedRecordReplacesOnlyAStoredTwin) {
    backend.script("GET", kV1 + "/lookup", ScriptedAnswer::json(kNothing));
    backend.script("POST", kV1 + "/translations", ScriptedAnswer::json({{"translation", "banco"}}));
    const auto twinId = runTask(TermInformationRepository().save(TermInformation::create("en-US", "bank", "banco", "es-ES")));
    const auto otherId = runTask(TermInformationRepository().save(TermInformation::create("en-US", "bank", "banco", "pt-BR")));
    // Starts without a translation, so it matches no stored record yet. The translator supplies
    // "banco", which makes it equal to the first stored one, and saving then takes over that id.
    auto record = bare("bank");
    EXPECT_EQ(enhance(record).back(), ActionStatus::completed);
    EXPECT_EQ(record->id, twinId);
    // A saved record keeps its own id, even when a twin is stored.
    auto own = std::make_shared<TermInformation>(*runTask(TermInformationRepository().getById(otherId)));
    // Clearing the translation gives the completion something to do, and the language change makes
    // the finished record equal to the twin. Its id must still stay the one it was loaded with.
    own->translation.clear();
    own->translationLanguage = QStringLiteral("es-ES");
    EXPECT_EQ(enhance(own).back(), ActionStatus::completed);
    EXPECT_EQ(own->id, otherId);
    // Two records were saved and two completions ran, yet there are still 2: both completions
    // updated a stored record instead of adding one.
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(TermInformationEnhancementTest, WatchersOfOneRecordShareOneCompletion) {
    backend.script("GET", kV1 + "/lookup", ScriptedAnswer::slow(100, answer("bank", 7, "banco")));
    auto record = bare("bank");
    // The completion belongs to the record object, not to its content: the same pointer gives the
    // same watcher, while a new record with equal text gets its own further down.
    auto first = singleTermInformationEnchancingProvider(record);
    auto second = singleTermInformationEnchancingProvider(record);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->status(), ActionStatus::fetching);
    ASSERT_TRUE(waitUntil([&] { return first->isDone(); }));
    EXPECT_EQ(first->status(), ActionStatus::completed);
    // Checked before the other record starts, so the count covers the two shared watchers alone.
    EXPECT_EQ(requestsTo(kV1 + "/lookup"), 1u);
    auto other = singleTermInformationEnchancingProvider(bare("bank"));
    EXPECT_NE(other, first);  // another object
    // Its own completion ends here: the service it runs on goes with the test.
    ASSERT_TRUE(waitUntil([&] { return other->isDone(); }));
}

TEST(CopyDictionaryDataToCardTest, CopiesTheDictionaryPartAndKeepsTheRest) {
    TermInformation source = TermInformation::create("en-US", "bank", "banco", "es-ES");
    source.lexicalCategory = TermLexicalCategory::noun;
    source.definition = QStringLiteral("money place");
    source.synonyms = {QStringLiteral("lender")};
    source.dictionarySenseId = 7;
    source.publicImageFullUrl = QStringLiteral("http://127.0.0.1/dictionary.webp");
    // The text differs from the source in case and the translation is blank but not empty, to show
    // that the first is overwritten and the second counts as missing.
    TermInformation target = TermInformation::create("en-US", "Bank", "  ", "es-ES");
    target.id = 42;
    target.ownPictureFile = QStringLiteral("mine.jpg");
    // Both sides have an image address here. The one already on the target must win, unlike the
    // definition or the synonyms, which are taken from the source.
    target.publicImageFullUrl = QStringLiteral("http://127.0.0.1/kept.webp");
    TermInformationService::copyDictionaryDataToCard(source, target);
    EXPECT_EQ(target.text, "bank");
    EXPECT_EQ(target.translation, "banco");  // the blank translation is replaced
    EXPECT_EQ(target.definition, "money place");
    EXPECT_EQ(target.synonyms, source.synonyms);
    EXPECT_EQ(target.dictionarySenseId, 7);
    EXPECT_EQ(target.id, 42);
    EXPECT_EQ(target.ownPictureFile, "mine.jpg");
    EXPECT_EQ(target.publicImageFullUrl, "http://127.0.0.1/kept.webp");
    // The first copy left "banco" here. A different value is set so that a second copy of the same
    // source would show if it overwrote it.
    target.translation = QStringLiteral("orilla");
    TermInformationService::copyDictionaryDataToCard(source, target);
    EXPECT_EQ(target.translation, "orilla");  // a present translation stays
}

}  // namespace
}  // namespace tavirol::test
