/*
 * Runs the shared-list calls against a scripted backend and checks what callers get back. A test
 * scripts an answer for a method and path, runs the call to its end, then looks at the parsed
 * value or the thrown type, the request the backend recorded, and the log text. A script stays in
 * force for its method and path until another replaces it, so several calls can share one. The log
 * keeps growing within a test, which makes the order of log checks matter. The first half covers
 * an owner's shares, the second half the calls that open, search and report lists by code.
 */
#include "api/shared_lists/shared_lists_api.h"
#include "api_test_base.h"

namespace tavirol::test {
namespace {

using SharedListsApiTest = ApiTest;

const std::string kShares = "/api/v1/public/user-data/term-list-shares";

// Builds a full share entry in the shape the server sends. Id and code are the parts that vary, so
// two entries with the same id can still be told apart by their code.
Json shareJson(const std::string& id, const std::string& code = "abcdefgh") {
    return Json{{"list_client_id", id}, {"code", code}, {"visibility", "public"}, {"opened_count", 3},
                {"title", "Fruit"},     {"word_count", 2}, {"added_count", 1}};
}

// Reading is lenient about absence and strict about kind: a missing or null field takes its
// default, while a field present with the wrong JSON type throws instead of being converted.
TEST(TermListShareTest, ReadsTheAnswerAsSentAndFailsOnAWrongKind) {
    const auto read = [](const char* text) { return TermListShare::fromJson(Json::parse(text)); };

    // Visibility text is matched with its case, so "PUBLIC" is as unknown as "secret". Unknown,
    // missing and null values all become link, not public.
    for (const char* visibility : {R"({"visibility": "PUBLIC"})", R"({"visibility": "secret"})", R"({})",
                                   R"({"visibility": null})"})
        EXPECT_EQ(read(visibility).visibility, DeckVisibility::link) << visibility;
    EXPECT_EQ(read(R"({"visibility": "private"})").visibility, DeckVisibility::private_);
    EXPECT_EQ(read(R"({"visibility": "public"})").visibility, DeckVisibility::public_);

    // Entries that are blank or not text are dropped one by one without failing the list. A kept
    // entry is not trimmed, so "pear " keeps its trailing space. A null list reads as empty.
    const TermListShare covers = read(R"({"cover_words": ["  ", "pear ", 4, ""], "cover_image_urls": null})");
    EXPECT_EQ(covers.coverWords, std::vector<QString>{QStringLiteral("pear ")});
    EXPECT_TRUE(covers.coverImageUrls.empty());

    // Fractions are cut, not rounded: 2.9 gives 2.
    EXPECT_EQ(read(R"({"opened_count": 2.9})").openedCount, 2);
    EXPECT_EQ(read(R"({"opened_count": null, "title": null, "hidden": null})"), TermListShare{});

    // The last entry differs from the unknown texts above: a visibility that is a number throws,
    // it does not fall back to link.
    for (const char* wrong : {R"({"code": 5})", R"({"opened_count": "2"})", R"({"cover_words": "pear"})",
                              R"({"hidden": "true"})", R"({"added_count": "1"})", R"({"visibility": 1})"})
        EXPECT_THROW(read(wrong), JsonReadException) << wrong;

    // The round trip fails if toJson drops or renames a field that shareJson fills with something
    // other than the default.
    const TermListShare full = read(shareJson("list-1").dump().c_str());
    EXPECT_EQ(TermListShare::fromJson(full.toJson()), full);
}

// The result is a map from list_client_id to share. The enabled flag is a gate in front of it:
// without a real boolean true the call throws, whatever else the answer holds.
TEST_F(SharedListsApiTest, MySharesNeedsEnabledTrueAndKeysByListId) {
    // A missing flag, the text "true" and false are treated alike.
    for (const Json& body : {Json::object(), Json{{"enabled", "true"}}, Json{{"enabled", false}}}) {
        backend.script("GET", kShares, ScriptedAnswer::json(body));
        EXPECT_THROW(run(sharedListsApiPod().myShares()), SharedListsPaused) << body.dump();
    }
    // A body that is not JSON also counts as paused here, not as a format failure.
    backend.script("GET", kShares, ScriptedAnswer::text("nope"));
    EXPECT_THROW(run(sharedListsApiPod().myShares()), SharedListsPaused);

    // Once enabled is true, a missing shares list is no error and gives an empty map.
    backend.script("GET", kShares, ScriptedAnswer::json({{"enabled", true}}));
    EXPECT_TRUE(run(sharedListsApiPod().myShares()).empty());

    // Four entries become two: the number 7 is skipped, and the second "a" overwrites the first,
    // so its code ends as "second22".
    backend.script("GET", kShares,
                   ScriptedAnswer::json({{"enabled", true},
                                         {"shares", {shareJson("a", "first111"), 7, shareJson("b"), shareJson("a", "second22")}}}));
    const auto shares = run(sharedListsApiPod().myShares());
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares.at(QStringLiteral("a")).code, QStringLiteral("second22"));
    EXPECT_EQ(shares.at(QStringLiteral("b")).visibility, DeckVisibility::public_);

    // An error status keeps its own type, so callers can tell a failing server from sharing being
    // paused.
    backend.script("GET", kShares, ScriptedAnswer::text("down", 503));
    EXPECT_THROW(run(sharedListsApiPod().myShares()), HttpException);
}

// The description has three states: nullopt leaves the key out, an empty string is sent as "", and
// text is sent as it is. The public name has no such distinction, since an empty one is left out.
TEST_F(SharedListsApiTest, ShareSendsOnlyWhatIsGivenAndMapsTheAnswers) {
    const std::string path = kShares + "/list-1";
    backend.script("PUT", path, ScriptedAnswer::json({{"enabled", true}, {"share", shareJson("list-1")}}));

    const TermListShare share =
        run(sharedListsApiPod().share(std::nullopt, QStringLiteral("list-1"), QString(), DeckVisibility::public_));
    EXPECT_EQ(share.code, QStringLiteral("abcdefgh"));
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"visibility", "public"}}));

    // This QString() lands inside the optional as a value, so the body carries an empty
    // description, unlike the nullopt call above. The PUT script from that call still answers.
    run(sharedListsApiPod().share(QString(), QStringLiteral("list-1"), QStringLiteral("Ann"), DeckVisibility::private_));
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"visibility", "private"}, {"description", ""}, {"public_name", "Ann"}}));

    struct Case {
        ScriptedAnswer answer;
        std::function<void(std::exception_ptr)> check;
    };
    // Returns a checker that rethrows the stored exception to get its type back and then compares
    // the reason. Another type is reported as a test failure.
    const auto refusedWith = [](PublicRefusal reason) {
        return [reason](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const DeckPublicRefused& refused) {
                EXPECT_EQ(refused.reason(), reason);
            } catch (...) {
                ADD_FAILURE() << "not a refusal";
            }
        };
    };
    // The pointer argument exists just so that E can be deduced; it is null and must not be
    // dereferenced. A class derived from E passes too, because the catch is by reference to the
    // base.
    const auto is = []<class E>(E*) {
        return [](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const E&) {
            } catch (const std::exception& other) {
                ADD_FAILURE() << "another failure: " << other.what();
            }
        };
    };
    // The status is looked at before the body: a 404 means not found even when it carries a
    // complete share. A 422 becomes a refusal if its body is a JSON object, with checkUnavailable
    // when no reason is given, while plain text with 422 stays an HttpException. With enabled
    // true, a missing share means paused, but a share with a field of the wrong kind throws
    // JsonReadException.
    const std::vector<Case> cases{
        {ScriptedAnswer::json({{"enabled", true}}), is((SharedListsPaused*)nullptr)},
        {ScriptedAnswer::json({{"enabled", "true"}, {"share", shareJson("list-1")}}), is((SharedListsPaused*)nullptr)},
        {ScriptedAnswer::json({{"enabled", true}, {"share", shareJson("list-1")}}, 404), is((SharedListNotFound*)nullptr)},
        {ScriptedAnswer::text("whatever", 404), is((SharedListNotFound*)nullptr)},
        {ScriptedAnswer::errorBody(422, "refused", "m", "public_paused"), refusedWith(PublicRefusal::paused)},
        {ScriptedAnswer::errorBody(422, "refused", "m", "not_allowed"), refusedWith(PublicRefusal::notAllowed)},
        {ScriptedAnswer::json(Json::object(), 422), refusedWith(PublicRefusal::checkUnavailable)},
        {ScriptedAnswer::text("refused", 422), is((HttpException*)nullptr)},
        {ScriptedAnswer::text("down", 500), is((HttpException*)nullptr)},
        {ScriptedAnswer::json({{"enabled", true}, {"share", {{"code", 1}}}}), is((JsonReadException*)nullptr)},
    };
    for (const auto& c : cases) {
        backend.script("PUT", path, c.answer);
        std::exception_ptr error;
        try {
            run(sharedListsApiPod().share(std::nullopt, QStringLiteral("list-1"), QString(), DeckVisibility::link));
        } catch (...) {
            error = std::current_exception();
        }
        // Must be the fatal form: rethrowing a null exception_ptr inside check would be undefined
        // behaviour.
        ASSERT_TRUE(error) << c.answer.body;
        c.check(error);
    }
    EXPECT_TRUE(logText().contains("Failed to share a list"));
}

// An id has to survive the trip as one path segment. A raw "?" would end the path, and the server
// would be asked to delete "a b" with the query "c".
TEST_F(SharedListsApiTest, ListIdsAreOneEncodedSegmentAndBadOnesSendNothing) {
    // The server sees the id decoded, whole, with no query split off.
    backend.script("DELETE", kShares + "/a b?c", ScriptedAnswer::json(Json::object()));
    run(sharedListsApiPod().stopSharing(QStringLiteral("a b?c")));
    EXPECT_EQ(backend.lastRequest().method, "DELETE");
    EXPECT_TRUE(backend.lastRequest().query.empty());
    EXPECT_EQ(SharedListsApi::pathOf(QStringLiteral("a b?c")), QString::fromStdString(kShares) + "/a%20b%3Fc");

    // Resets the count, so the zero below speaks for the bad ids alone.
    backend.clearRequests();
    // Dot segments and slashes could make the path point at another resource, and an empty id
    // would leave no segment at all. Both calls refuse these ids before a request goes out.
    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
                               QStringLiteral("a/b"), QStringLiteral("a\nb")}) {
        EXPECT_THROW(run(sharedListsApiPod().stopSharing(bad)), InvalidListClientId);
        EXPECT_THROW(run(sharedListsApiPod().share(std::nullopt, bad, QString(), DeckVisibility::link)), InvalidListClientId);
    }
    EXPECT_EQ(backend.requestCount(), 0u);

    backend.script("DELETE", kShares + "/gone", ScriptedAnswer::text("x", 500));
    EXPECT_THROW(run(sharedListsApiPod().stopSharing(QStringLiteral("gone"))), HttpException);
    EXPECT_TRUE(logText().contains("Failed to stop sharing a list"));
}


// ---- The reader's operations ----

const std::string kReader = "/api/v1/public/shared-lists";

TEST_F(SharedListsApiTest, OpeningAListNeedsEnabledTrueAndAListObject) {
    const Json list{{"code", "deck2345"}, {"title", "Fruit"}, {"is_own", false}};
    // The bodies fail in turn by no list, a text flag, a false flag and a list that is not an
    // object. Even the last one ends as paused, not as a read failure.
    for (const Json& body : {Json{{"enabled", true}}, Json{{"enabled", "true"}, {"list", list}},
                             Json{{"enabled", false}, {"list", list}}, Json{{"enabled", true}, {"list", 5}}}) {
        backend.script("GET", kReader + "/deck2345", ScriptedAnswer::json(body));
        EXPECT_THROW(run(sharedListsApiPod().sharedList(QStringLiteral("deck2345"), QStringLiteral("es"))), SharedListsPaused)
            << body.dump();
    }
    backend.script("GET", kReader + "/deck2345", ScriptedAnswer::json({{"enabled", true}, {"list", list}}));
    EXPECT_EQ(run(sharedListsApiPod().sharedList(QStringLiteral("deck2345"), QStringLiteral("es"))).title, "Fruit");
    EXPECT_EQ(backend.lastRequest().queryValue("translation_language_code"), "es");

    // 404 is "not found" without a log line; 500 is logged and passed on.
    backend.script("GET", kReader + "/deck2345", ScriptedAnswer::text("gone", 404));
    EXPECT_THROW(run(sharedListsApiPod().sharedList(QStringLiteral("deck2345"), QStringLiteral("es"))), SharedListNotFound);
    // Has to come before the 500 below, whose log line would stay in the text and break this
    // check.
    EXPECT_FALSE(logText().contains("Failed to open a shared list"));
    backend.script("GET", kReader + "/deck2345", ScriptedAnswer::text("down", 500));
    EXPECT_THROW(run(sharedListsApiPod().sharedList(QStringLiteral("deck2345"), QStringLiteral("es"))), HttpException);
    EXPECT_TRUE(logText().contains("Failed to open a shared list"));
}

// The lookup does not throw for these answers. A code that is empty or not text and a failed
// request all give nullopt, and the 500 is the one that leaves a warning.
TEST_F(SharedListsApiTest, CodeForOldDeckGivesNothingForEveryOddAnswer) {
    const struct {
        const char* name;
        ScriptedAnswer answer;
        std::optional<QString> code;
        bool warned;
    } cases[] = {
        {"a code", ScriptedAnswer::json({{"code", "deck2345"}}), QStringLiteral("deck2345"), false},
        {"empty", ScriptedAnswer::json({{"code", ""}}), std::nullopt, false},
        {"numeric", ScriptedAnswer::json({{"code", 12345678}}), std::nullopt, false},
        {"404", ScriptedAnswer::text("no", 404), std::nullopt, false},
        {"500", ScriptedAnswer::text("down", 500), std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("GET", kReader + "/old/a b", c.answer);
        // Remembering the old length limits the check to what this case wrote; a row placed after
        // the 500 would otherwise see its warning.
        const QString before = logText();
        EXPECT_EQ(run(sharedListsApiPod().codeForOldDeck(QStringLiteral("a b"))), c.code);
        EXPECT_EQ(logText().mid(before.size()).contains("Failed to look up a moved old deck"), c.warned);
        EXPECT_EQ(backend.lastRequest().path, kReader + "/old/a b");
    }
}

TEST_F(SharedListsApiTest, GridQueryReportAndEventsSendWhatTheySay) {
    // The 3 among the decks is skipped, so one deck is left.
    backend.script("GET", kReader, ScriptedAnswer::json({{"enabled", true}, {"decks", {{{"code", "deck2345"}}, 3}}, {"has_more", true}}));
    const auto page = run(sharedListsApiPod().publicDecks(QStringLiteral("en"), 40, QStringLiteral("  ")));
    ASSERT_EQ(page.decks.size(), 1u);
    EXPECT_TRUE(page.hasMore);
    // The target is compared as raw text, so the parameter order counts. A search of blanks is
    // left out entirely, and the limit of 20 comes from the call itself, not from an argument.
    EXPECT_EQ(backend.lastRequest().target, kReader + "?learning_language_code=en&offset=40&limit=20");
    // The search text is trimmed before it is sent: " cat " becomes cat.
    run(sharedListsApiPod().publicDecks(QStringLiteral("en"), 0, QStringLiteral(" cat ")));
    EXPECT_EQ(backend.lastRequest().target, kReader + "?learning_language_code=en&search=cat&offset=0&limit=20");
    // Having a decks list is not enough; without enabled true the page counts as paused.
    backend.script("GET", kReader, ScriptedAnswer::json({{"decks", Json::array()}}));
    EXPECT_THROW(run(sharedListsApiPod().publicDecks(QStringLiteral("en"), 0, QString())), SharedListsPaused);

    backend.script("POST", kReader + "/deck2345/reports", ScriptedAnswer::json(Json::object()));
    // Details follow the same rule as the search text: blanks drop the key, other text is trimmed.
    run(sharedListsApiPod().report(QStringLiteral("deck2345"), QStringLiteral("  "), DeckReportReason::wrongWords));
    EXPECT_EQ(Json::parse(backend.lastRequest().body), (Json{{"reason", "wrong_words"}}));
    run(sharedListsApiPod().report(QStringLiteral("deck2345"), QStringLiteral(" rude "), DeckReportReason::other));
    EXPECT_EQ(Json::parse(backend.lastRequest().body), (Json{{"reason", "other"}, {"details", "rude"}}));
    backend.script("POST", kReader + "/deck2345/reports", ScriptedAnswer::text("no", 404));
    EXPECT_THROW(run(sharedListsApiPod().report(QStringLiteral("deck2345"), QString(), DeckReportReason::spam)),
                 SharedListNotFound);

    // A failed event is logged and the call ends normally.
    backend.script("POST", kReader + "/deck2345/events", ScriptedAnswer::text("down", 500));
    run(sharedListsApiPod().recordEvent(QStringLiteral("deck2345"), QStringLiteral("added")));
    // Shows that the event did go out, so the quiet ending comes from handling the 500 and not
    // from skipping the request.
    EXPECT_EQ(Json::parse(backend.lastRequest().body), (Json{{"type", "added"}}));
    EXPECT_TRUE(logText().contains("Failed to record a shared list event"));
}

}  // namespace
}  // namespace tavirol::test
