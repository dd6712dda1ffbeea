/*
 * Runs the dictionaries API against a scripted backend and checks both directions of a call: the
 * request that leaves, and the records or exceptions made from the answer. A test scripts an
 * answer under a method and path, makes the call through run(), or through failureOf when it
 * expects a typed exception, and then looks at the recorded requests and the log. A scripted
 * answer keeps serving its path until that path is scripted again, so the order of script and call
 * matters. The last test needs no backend: it turns validation errors into display texts through a
 * fake translator.
 */
#include "api/api_test_base.h"
#include "api/dictionaries/dictionaries_api.h"
#include "support/qt_printers.h"

namespace tavirol::test {
namespace {

using DictionariesApiTest = ApiTest;

// Prefix of the v1 paths. The progressive lookup test spells out its paths in full because they
// sit under v2.
const std::string kV1 = "/api/v1/public/dictionaries";

// The translation is wrapped in a list because a sense can carry several; the padded text gives
// the reader something to trim.
Json sense(std::int64_t id, const char* translation) {
    return {{"id", id}, {"text", " a definition "}, {"lexeme_translations", {translation}}};
}

TEST_F(DictionariesApiTest, BatchIdsAreCheckedBeforeAnythingIsSent) {
    // Filled with 1 to 101, so each id is valid by itself and only the length can be refused.
    // Dropping the last one later leaves exactly the permitted 100.
    std::vector<std::int64_t> hundredAndOne(101);
    std::iota(hundredAndOne.begin(), hundredAndOne.end(), 1);
    // The zero stands between two valid ids, so a check of only the first or last id would miss
    // it.
    const std::vector<std::pair<std::vector<std::int64_t>, const char*>> cases{
        {{}, "senseIds cannot be empty"},
        {hundredAndOne, "senseIds length cannot exceed 100"},
        {{3, 0, 4}, "senseIds must contain only positive integers"},
    };
    for (const auto& [ids, text] : cases) {
        const auto e = failureOf<ArgumentException>(dictionariesApiPod().getSenseDetailsBatch("en-US", ids, "es-ES"));
        EXPECT_EQ(e.message(), text);
    }
    // Page 0 is the only bad value here; the exclusion list is still empty, so the message can
    // only be about the page.
    DictionaryLexemeSenseSearchRequest search{.languageCode = "en-US", .translationLanguageCode = "es-ES", .page = 0};
    EXPECT_EQ(failureOf<ArgumentException>(dictionariesApiPod().searchLexemeSenses(search)).message(),
              "page must be positive");
    // The page is made valid first, which leaves the -1 as the only reason for the next refusal.
    search.page = 1;
    search.excludeSenseIds = {5, -1};
    EXPECT_EQ(failureOf<ArgumentException>(dictionariesApiPod().searchLexemeSenses(search)).message(),
              "excludeSenseIds must contain only positive integers");
    // Covers the five refused calls above. It has to stand before the first valid call, which adds
    // a request.
    EXPECT_EQ(backend.requestCount(), 0u);
    // The three batch messages contain this word, so its absence shows that refused arguments are
    // thrown to the caller but not logged.
    EXPECT_FALSE(logText().contains("senseIds"));

    // Exactly 100 go out; the answer must be a list, whose non-objects are skipped.
    hundredAndOne.pop_back();
    backend.script("POST", kV1 + "/senses/batch",
                   ScriptedAnswer::json(Json::array({{{"id", 1}, {"lemma", " dog "}}, 5, nullptr})));
    const auto details = run(dictionariesApiPod().getSenseDetailsBatch("en-US", hundredAndOne, "es-ES"));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].lemma, "dog");
    EXPECT_EQ(details[0].sense, DictionarySenseDetailsPayload{});  // no "sense": all defaults
    EXPECT_EQ(backend.lastRequest().jsonBody()["sense_ids"].size(), 100u);
    // Replaces the list scripted above. The single id 1 passes the argument checks, so the failure
    // comes from the answer being an object instead of a list.
    backend.script("POST", kV1 + "/senses/batch", ScriptedAnswer::json(Json::object()));
    EXPECT_EQ(failureOf<FormatException>(dictionariesApiPod().getSenseDetailsBatch("en-US", {1}, "es-ES")).message(),
              "Unexpected batch sense details response shape");
}

TEST_F(DictionariesApiTest, LookupSendsItsQueryEncodedAndReadsTheAnswer) {
    // In these brace lists a list made up only of pairs that start with a text becomes an object,
    // and other lists become arrays. Adding a non-pair to an object's braces therefore changes its
    // JSON type. Good and unusable values are mixed to show which ones are dropped quietly.
    backend.script("GET", kV1 + "/lookup",
                   ScriptedAnswer::json({{"text", "x"},
                                         {"results",
                                          {{{"id", 7.9},
                                            {"lemma", " C++ "},
                                            {"pos_code", "noun"},
                                            {"postfix", nullptr},
                                            {"grammar_features", {{"z", " 1 "}, {"a", "2"}, {"m", ""}, {" ", "x"}}},
                                            {"senses",
                                             {{{"id", 3},
                                               {"transcriptions", {{"simple_ipa", "a"}, {"latin", 5}, {"x", nullptr}}},
                                               {"synonyms", {" s ", 4, ""}},
                                               {"frequency", 2},
                                               {"image", {{"full_url", "https://i/f.jpg"}}}},
                                              "not an object"}}},
                                           17}},
                                         {"validation_error", {{"code", "word_not_found"}, {"message", ""}}},
                                         {"continuation", "no"},
                                         {"progress", {{"returned_sense_ids", {1, nullptr}}}}}));
    // Space, &, =, + and % have a meaning of their own in a query string. Sent raw, the & would
    // end the text parameter early, so the decoded value must equal the argument.
    const auto r = run(dictionariesApiPod().lookup("C++ & co=1+1%", "en-US", "es-ES"));
    const auto request = backend.lastRequest();
    EXPECT_EQ(request.queryValue("text"), "C++ & co=1+1%");
    EXPECT_EQ(request.queryValue("source_language_code"), "en-US");
    EXPECT_EQ(request.queryValue("translation_language_code"), "es-ES");

    // The scripted list also holds the number 17, which is skipped without failing the answer.
    ASSERT_EQ(r.results.size(), 1u);
    const auto& result = r.results[0];
    // A fractional id is cut, not rounded: 7.9 gives 7.
    EXPECT_EQ(result.id, 7);
    EXPECT_EQ(result.lemma, "C++");
    // Four features go in and two come out: " 1 " is trimmed, while the blank value of "m" and the
    // blank key drop their entries.
    EXPECT_EQ(result.grammarFeatures, (TextMap{{"z", "1"}, {"a", "2"}}));  // order kept
    ASSERT_EQ(result.senses.size(), 1u);
    // A number among the transcriptions is turned into text, 5 into "5", and a null entry is
    // dropped.
    EXPECT_EQ(result.senses[0].transcriptions, (TextMap{{"simple_ipa", "a"}, {"latin", "5"}}));
    // Synonyms are stricter than transcriptions: the number 4 is dropped, not converted, and so is
    // the empty text.
    EXPECT_EQ(result.senses[0].synonyms, std::vector<QString>{"s"});
    EXPECT_EQ(result.senses[0].frequency, 2.0);
    // The image has only a full_url, which then also serves as the thumbnail.
    EXPECT_EQ(result.senses[0].image->thumbUrl, "https://i/f.jpg");
    EXPECT_FALSE(r.validationError);  // a code without a message is no refusal
    // A continuation that is not an object counts as absent. The null among the returned sense ids
    // does not fail the answer either.
    EXPECT_FALSE(r.continuation);
}

// Marks the limit of the tolerance shown by the lookup test: a misplaced list element is skipped,
// but a field holding the wrong type of value throws and no part of the answer is returned.
TEST_F(DictionariesApiTest, WrongValueTypesFailTheWholeAnswerWithoutALogLine) {
    // The wrong value sits at a different depth from case to case: in a result, in a sense, in
    // place of the results list, and inside progress and continuation. A continuation object with
    // a numeric token throws, although a continuation that is plain text is merely ignored.
    const std::vector<Json> answers{
        {{"results", {{{"lemma", 5}}}}},
        {{"results", {{{"id", "7"}}}}},
        {{"results", "none"}},
        {{"results", {{{"senses", {{{"frequency", "high"}}}}}}}},
        {{"progress", {{"needs_enrichment", "yes"}}}},
        {{"continuation", {{"token", 3}}}},
    };
    for (const auto& answer : answers) {
        backend.script("GET", kV1 + "/lookup", ScriptedAnswer::json(answer));
        EXPECT_THROW(run(dictionariesApiPod().lookup("a", "en-US", "es-ES")), JsonReadException) << answer.dump();
    }
    // Neither the line for a wrong overall shape nor the one for a failed request may appear, so a
    // read error has to pass both logging paths by.
    EXPECT_FALSE(logText().contains("Unexpected dictionary lookup response shape"));
    EXPECT_FALSE(logText().contains("Failed dictionary lookup"));
}

TEST_F(DictionariesApiTest, FailuresReachTheCallerWithStatusAndBody) {
    // The body of an error answer is kept as JSON on the exception, so the caller can read the
    // backend's error code next to the status.
    backend.script("GET", kV1 + "/senses/42", ScriptedAnswer::json({{"error", "not_found"}}, 404));
    const auto e = failureOf<HttpException>(dictionariesApiPod().getSenseDetails("en-US", 42, "es-ES"));
    EXPECT_EQ(e.statusCode(), 404);
    EXPECT_EQ(e.responseData()["error"], "not_found");
    EXPECT_TRUE(logText().contains("Failed to fetch sense details"));

    // The request itself succeeds here, but a list arrives where an object is expected. This kind
    // of failure is logged as well as thrown, unlike the value type errors above.
    backend.script("GET", kV1 + "/senses/daily", ScriptedAnswer::json(Json::array()));
    EXPECT_EQ(failureOf<FormatException>(dictionariesApiPod().getDailySenseDetails("en-US", "es-ES")).message(),
              "Unexpected daily sense details response shape");
    EXPECT_TRUE(logText().contains("Unexpected daily sense details response shape"));
}

TEST_F(DictionariesApiTest, PairLookupNormalisesThePartOfSpeechAndFallsBackOnARefusal) {
    // An empty result list without a validation_error is not a refusal, so no fallback follows.
    // The check of translation_text after the loop confirms it, since the fallback request does
    // not carry that parameter.
    backend.script("GET", kV1 + "/lookup/pair", ScriptedAnswer::json({{"results", Json::array()}}));
    // A known name is shortened (Adjective to adj), a hyphen becomes an underscore, and an unknown
    // code is only trimmed. An empty code is still sent, as a parameter with an empty value.
    const std::vector<std::pair<const char*, const char*>> codes{
        {"Adjective", "adj"}, {"prop-noun", "prop_noun"}, {" zzz ", "zzz"}, {"", ""}};
    for (const auto& [given, sent] : codes) {
        run(dictionariesApiPod().lookupPair("dog", "perro", given, "en-US", "es-ES"));
        EXPECT_EQ(backend.lastRequest().queryValue("pos_code"), sent);
    }
    EXPECT_EQ(backend.lastRequest().queryValue("translation_text"), "perro");

    // Forgets the four requests of the loop, so that the count of two below covers only the
    // refused call and its fallback.
    backend.clearRequests();
    // The refusal carries both a code and a message, which is what makes it count. It also brings
    // a result, "pair", which must give way to the one from the plain lookup.
    backend.script("GET", kV1 + "/lookup/pair",
                   ScriptedAnswer::json({{"results", {{{"lemma", "pair"}}}},
                                         {"validation_error", {{"code", "language_mismatch"}, {"message", "no"}}}}));
    backend.script("GET", kV1 + "/lookup", ScriptedAnswer::json({{"results", {{{"lemma", "forward"}}}}}));
    const auto r = run(dictionariesApiPod().lookupPair("dog", "perro", "noun", "en-US", "es-ES"));
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].lemma, "forward");
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, kV1 + "/lookup");
    // The fallback is a plain forward lookup, so the expected translation is left out of its
    // query.
    EXPECT_FALSE(requests[1].queryValue("translation_text"));
}

TEST_F(DictionariesApiTest, ProgressiveLookupCarriesItsContinuation) {
    // The token is padded and expires_at is not a date; the first must come out trimmed, and the
    // second must not disturb the reading.
    backend.script("POST", "/api/v2/public/dictionaries/lookup/initial",
                   ScriptedAnswer::json({{"phase", "initial"},
                                         {"results", {{{"id", 1}, {"senses", {sense(2, "perro")}}}}},
                                         {"continuation", {{"required", true}, {"token", " t-1 "}, {"expires_at", "soon"}}}}));
    const auto first = run(dictionariesApiPod().lookupInitialV2("dog", "en-US", "es-ES"));
    EXPECT_EQ(first.continuation, (DictionaryLookupContinuation{true, QStringLiteral("t-1")}));
    EXPECT_EQ(backend.lastRequest().jsonBody(),
              Json({{"text", "dog"}, {"source_language_code", "en-US"}, {"translation_language_code", "es-ES"}}));

    // The text "true" is not the boolean true, so required becomes false without an exception, and
    // the missing token stays empty.
    backend.script("POST", "/api/v2/public/dictionaries/lookup/complete",
                   ScriptedAnswer::json({{"continuation", {{"required", "true"}}}}));
    const auto done = run(dictionariesApiPod().lookupCompleteV2("t-1"));
    EXPECT_EQ(done.continuation, (DictionaryLookupContinuation{false, std::nullopt}));
    // The second step identifies the lookup by its token alone: neither the text nor the languages
    // are sent again.
    EXPECT_EQ(backend.lastRequest().jsonBody(), Json({{"token", "t-1"}}));
}

TEST_F(DictionariesApiTest, SensePagesNeedPositiveIdsAndATrueHasNext) {
    DictionaryLexemeSenseSearchRequest search{.languageCode = "en-US", .translationLanguageCode = "es-ES"};
    // has_next is given as a text and the page numbers are left out on purpose; the checks below
    // show false for the first and the values 1 and 20 for the others.
    backend.script("POST", kV1 + "/senses/search",
                   ScriptedAnswer::json({{"items", {{{"sense_id", 4}, {"text", "dog"}}}}, {"has_next", "true"}}));
    const auto page = run(dictionariesApiPod().searchLexemeSenses(search));
    EXPECT_FALSE(page.hasNext);
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.pageSize, 20);
    // An empty level filter is left out of a search, while the onboarding request further down
    // sends its empty lists.
    EXPECT_FALSE(backend.lastRequest().jsonBody().contains("collection_levels"));

    // One item has id 0 and the other has no id. Each follows a valid item, so a single bad entry
    // is shown to fail the whole page instead of being skipped.
    for (const Json& item : {Json{{"sense_id", 0}}, Json{{"text", "x"}}}) {
        backend.script("POST", kV1 + "/senses/search",
                       ScriptedAnswer::json({{"items", {{{"sense_id", 4}}, item}}, {"has_next", true}}));
        const auto e = failureOf<JsonReadException>(dictionariesApiPod().searchLexemeSenses(search));
        EXPECT_EQ(e.detail(), "Collection item has invalid or missing positive sense_id");
    }

    // The answer has no items member, which is accepted; has_next is still read.
    backend.script("POST", kV1 + "/senses/onboarding-picks", ScriptedAnswer::json({{"has_next", true}}));
    DictionaryOnboardingPicksRequest picks{.languageCode = "en-US", .translationLanguageCode = "es-ES"};
    EXPECT_TRUE(run(dictionariesApiPod().pickOnboardingSenses(picks)).hasNext);
    // Comparing the whole body pins the default limit of 18 and the three lists that are sent even
    // when empty.
    EXPECT_EQ(backend.lastRequest().jsonBody(),
              Json({{"language_code", "en-US"}, {"translation_language_code", "es-ES"}, {"limit", 18},
                    {"collection_levels", Json::array()}, {"interests", Json::array()},
                    {"exclude_sense_ids", Json::array()}}));
}

TEST_F(DictionariesApiTest, TranslationsAndRespellings) {
    backend.script("POST", kV1 + "/translations", ScriptedAnswer::json({{"translation", " hola "}}));
    EXPECT_EQ(run(dictionariesApiPod().translateContent("en-US", TermContentType::example, 9, "es-ES")).translation,
              "hola");
    EXPECT_EQ(backend.lastRequest().jsonBody(),
              Json({{"target", "example"}, {"target_id", 9}, {"source_language_code", "en-US"},
                    {"translation_language_code", "es-ES"}}));
    // Uses the same path, so the answer scripted above serves again. Free text is sent under the
    // target "sense", with the text itself in the body.
    run(dictionariesApiPod().translateText("en-US", "hello", "es-ES"));
    EXPECT_EQ(backend.lastRequest().jsonBody()["target"], "sense");
    EXPECT_EQ(backend.lastRequest().jsonBody()["text"], "hello");

    // The second item has no transcription; its member must then be missing from the body instead
    // of being sent as an empty text.
    const std::vector<RespellItem> items{{"water", "ˈwɔːtər"}, {"cat", ""}};
    // Answers carry no key and are matched to the items by position, so a null respelling must
    // still fill its place with an empty text.
    backend.script("POST", kV1 + "/respellings",
                   ScriptedAnswer::json({{"items", {{{"respelling", " uóter "}}, {{"respelling", nullptr}}}}}));
    EXPECT_EQ(run(dictionariesApiPod().respell(items, "en", "es")), (std::vector<QString>{"uóter", ""}));
    EXPECT_EQ(backend.lastRequest().jsonBody(),
              Json({{"language_code", "en"}, {"reader_language_code", "es"},
                    {"items", {{{"text", "water"}, {"transcription", "ˈwɔːtər"}}, {{"text", "cat"}}}}}));

    // One answer for two items could not be matched by position, so a differing count is refused
    // as a wrong shape.
    backend.script("POST", kV1 + "/respellings", ScriptedAnswer::json({{"items", {{{"respelling", "uóter"}}}}}));
    EXPECT_EQ(failureOf<FormatException>(dictionariesApiPod().respell(items, "en", "es")).message(),
              "Unexpected respelling response shape");
    EXPECT_TRUE(logText().contains("Unexpected respelling response shape"));
}

TEST_F(DictionariesApiTest, ValidationErrorTexts) {
    // Language names exist only for "de", and the word-not-found title is blank, so the cases
    // below have to go through the fallbacks.
    FakeUiTranslator t;
    t.texts = {{"termAddition.form.languageMismatch.title", "Wrong language"},
               {"termAddition.form.languageMismatch.description", "{detectedLanguage} is not {expectedLanguage}"},
               {"termAddition.form.languageMismatch.unknownLanguage", "an unknown language"},
               {"termAddition.form.servicesUnavailable.title", "Unavailable"},
               {"termAddition.form.servicesUnavailable.description", "Try later"},
               {"termAddition.form.wordNotFound.title", " "},
               {"termAddition.form.wordNotFound.description", "No such word"},
               {"languages_pages.languageNames.de", "German"}};
    struct Case {
        DictionaryValidationError error;
        ValidationErrorMessage shown;
    };
    // The third field fills the detected language and the fourth the expected one. "de_at" finds a
    // name through its "de" part and gives "German (DE_AT)"; "fr-FR" has none and appears as
    // "FR-FR"; an absent or blank code gives the unknown text. A blank title falls back to the
    // general one. For other codes the error's own message comes before "Try later".
    const std::vector<Case> cases{
        {{"language_mismatch", "m", QStringLiteral("de_at"), QStringLiteral("fr-FR")},
         {"Wrong language", "German (DE_AT) is not FR-FR"}},
        {{"language_mismatch", "m", std::nullopt, QStringLiteral(" ")},
         {"Wrong language", "an unknown language is not an unknown language"}},
        {{"word_not_found", " Nothing ", {}, {}}, {"Unavailable", "No such word"}},
        {{"other", "", {}, {}}, {"Unavailable", "Try later"}},
        {{"other", "Down", {}, {}}, {"Unavailable", "Down"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizeDictionaryValidationError(c.error, t), c.shown) << c.error.code.toStdString();
    }
    t.texts.remove("termAddition.form.servicesUnavailable.title");
    t.texts["termAddition.form.servicesUnavailable.title"] = "";
    t.texts["termAddition.form.wordNotFound.description"] = "";
    // With both titles and the word-not-found description blank, the error's own message fills
    // both places, untrimmed. The general description "Try later" is still there but is not used.
    EXPECT_EQ(localizeDictionaryValidationError({"word_not_found", " Nothing ", {}, {}}, t),
              (ValidationErrorMessage{" Nothing ", " Nothing "}));
}

}  // namespace
}  // namespace tavirol::test
