/*
 * Checks the public deck client against the scripted backend: how deck and term records are read
 * and written as JSON, and which method, path, query and body the calls send. deckJson() supplies
 * one complete record that the tests thin out or spoil, so that a failure points to the changed
 * key. The fixture swaps in an ApiService aimed at the local backend before a test asks
 * publicDeckApiPod() for the client. Failures matter as much as results here, because the list
 * calls do not all treat a bad record alike.
 */
#include "api/public_deck/public_deck_api.h"
#include "api_test_base.h"

namespace tavirol::test {
namespace {

// Holds the optional keys along with the required ones. The two dates differ in form on purpose of
// coverage: one ends in plain Z, the other has milliseconds and an offset, so both forms are read
// with each record.
Json deckJson(const std::string& id, const std::string& name = "Deck") {
    return Json{{"id", id},
                {"ownerId", "o-1"},
                {"name", name},
                {"description", "d"},
                {"isPublic", true},
                {"createdAt", "2024-05-01T10:00:00Z"},
                {"updatedAt", "2024-05-02T10:00:00.123+02:00"},
                {"termsCount", 3},
                {"downloadsCount", 2},
                {"ownerProviderUserId", "user-9"},
                {"ownerName", "Ann"},
                {"ownerImage", "http://127.0.0.1/a.png"},
                {"isUserOwnDeck", false},
                {"learningLanguageCode", "en"},
                {"translationLanguageCode", "es"}};
}

class PublicDeckApiTest : public ApiTest {
protected:
    // The base fixture is set up first because the address of its backend goes into the service.
    // The override is done before the test body runs, so the client is not first used with another
    // service.
    void SetUp() override {
        ApiTest::SetUp();
        older = std::make_shared<ApiService>(backend.baseUrl(), QStringLiteral("anon-key"), HttpTimeouts{2000, 2000, 2000});
        apiServicePod.overrideWith(older);
    }
    std::shared_ptr<ApiService> older;
};

// The first half covers what may be missing: counts become 0, texts become empty and the flag
// false, while ownerId stays without a value, so an absent owner differs from an empty one. The
// second half covers what must throw: a missing required key, an unreadable date, or a wrong type,
// even on the optional termsCount.
TEST_F(PublicDeckApiTest, DeckRecordsReadDefaultsAndRefuseBadValues) {
    Json minimal = deckJson("d1");
    for (const char* key : {"termsCount", "downloadsCount", "isUserOwnDeck", "description", "ownerName", "ownerImage",
                            "ownerId", "ownerProviderUserId"})
        minimal.erase(key);
    // Put back as null after the erase, so that an explicit null has to read as 0 just like the
    // missing downloadsCount.
    minimal["termsCount"] = nullptr;
    const auto read = PublicDeckAllInfoModel::fromJson(minimal);
    EXPECT_EQ(read.termsCount, 0);
    EXPECT_EQ(read.downloadsCount, 0);
    EXPECT_FALSE(read.isUserOwnDeck);
    EXPECT_EQ(read.description, "");
    EXPECT_EQ(read.ownerName, "");
    EXPECT_EQ(read.ownerImage, "");
    EXPECT_FALSE(read.ownerId.has_value());

    struct Case {
        const char* what;
        const char* key;
        Json value;  // null: the key is removed
    };
    const std::vector<Case> bad{{"no id", "id", nullptr},
                                {"no name", "name", nullptr},
                                {"no isPublic", "isPublic", nullptr},
                                {"no learning language", "learningLanguageCode", nullptr},
                                {"createdAt not a date", "createdAt", "yesterday"},
                                {"no updatedAt", "updatedAt", nullptr},
                                {"number for a text", "name", 5},
                                {"text for a boolean", "isPublic", "true"},
                                {"text for an integer", "termsCount", "3"}};
    for (const auto& c : bad) {
        // A fresh record for each row keeps exactly one thing wrong at a time.
        Json j = deckJson("d1");
        if (c.value.is_null()) j.erase(c.key);
        else j[c.key] = c.value;
        EXPECT_THROW(PublicDeckAllInfoModel::fromJson(j), JsonReadException) << c.what;
    }
}

// The paged list passes a bad record on as an exception. The visited and the user-owned lists
// swallow it and come back empty, so the good deck in the same answer is lost with the broken one.
TEST_F(PublicDeckApiTest, ListsSendTheirQueriesAndOneBadDeckFailsOnlyThePagedList) {
    backend.script("GET", "/public-deck/deck/all", ScriptedAnswer::json(Json::array({deckJson("b"), deckJson("a")})));
    const auto decks = run(publicDeckApiPod().getAllPublicDecks("en", "es", 10, 20, ""));
    ASSERT_EQ(decks.size(), 2u);
    // "b" before "a" shows that the client keeps the order of the answer and does not sort.
    EXPECT_EQ(decks[0].id, "b");
    const auto sent = backend.lastRequest();
    ASSERT_EQ(sent.method, "GET");
    // The call passes the limit 10 before the offset 20, while the query names the offset first;
    // the two values differ so that a swap would show. An empty search is still sent as a key
    // without a value.
    EXPECT_EQ(sent.target, "/public-deck/deck/all?learningLanguageCode=en&translationLanguageCode=es&offset=20&limit=10&search=");

    Json broken = Json::array({deckJson("a"), deckJson("b")});
    // Spoils only the second deck, so the empty lists below cannot be explained by an answer with
    // nothing readable in it.
    broken[1]["createdAt"] = "not a date";
    for (const char* path : {"/public-deck/deck/all", "/public-deck/deck/visited", "/public-deck/deck/all-user-owned"})
        backend.script("GET", path, ScriptedAnswer::json(broken));
    EXPECT_THROW(run(publicDeckApiPod().getAllPublicDecks("en", "es", 10, 0, "x")), JsonReadException);
    EXPECT_TRUE(run(publicDeckApiPod().getVisitedPublicDecks("he", "es")).empty());
    EXPECT_EQ(backend.lastRequest().target, "/public-deck/deck/visited?learningLanguageCode=he&translationLanguageCode=es");
    EXPECT_TRUE(run(publicDeckApiPod().getUserDecks("en", "es")).empty());
    EXPECT_TRUE(logText().contains("failed to get visited public decks"));
    EXPECT_TRUE(logText().contains("failed to get all public decks"));

    // Other failures keep their own types: a 503 gives HttpException, and an object where an array
    // is due gives FormatException, as against JsonReadException for a bad record.
    backend.script("GET", "/public-deck/deck/all", ScriptedAnswer::text("down", 503));
    EXPECT_THROW(run(publicDeckApiPod().getAllPublicDecks("en", "es", 10, 0, "")), HttpException);
    backend.script("GET", "/public-deck/deck/all", ScriptedAnswer::json(Json::object()));
    EXPECT_THROW(run(publicDeckApiPod().getAllPublicDecks("en", "es", 10, 0, "")), FormatException);
}

// The terms arrive with order 1 before order 0 and must stay that way, so the list is not sorted
// by that field. The second one has no id, which reads as no value and is written back as null.
TEST_F(PublicDeckApiTest, TermsKeepTheAnswerOrderAndWriteBackTheirId) {
    backend.script("GET", "/public-deck/terms/d1",
                   ScriptedAnswer::json(Json::array({Json{{"id", "t2"}, {"text", "b"}, {"translation", "B"}, {"example", ""},
                                                          {"english", "b"}, {"order", 1}},
                                                     Json{{"text", "a"}, {"translation", "A"}, {"example", "an a"},
                                                          {"english", ""}, {"order", 0}}})));
    const auto terms = run(publicDeckApiPod().getDeckTerms("d1"));
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].text, "b");
    EXPECT_FALSE(terms[1].id.has_value());
    // Comparing the dumped text pins the order of the keys as well as their values.
    EXPECT_EQ(terms[1].toJson().dump(),
              R"({"id":null,"text":"a","translation":"A","example":"an a","english":"","order":0})");

    UpdatePublicDeckModel update{.deckId = "d1", .name = "N", .description = "", .isPublic = false, .termIdsToDelete = {},
                                 .terms = terms};
    // A list with nothing to delete must be written as an empty array; at() throws if the key was
    // left out.
    EXPECT_TRUE(update.toJson().at("termIdsToDelete").is_array());
    EXPECT_TRUE(update.toJson().at("termIdsToDelete").empty());
    CreatePublicDeckModel create{.name = "N", .description = "D", .learningLanguageCode = "en",
                                 .translationLanguageCode = "es", .terms = {{"a", "A", "", "", 0}}};
    // Terms of a new deck are written without an id key, unlike the null id above.
    EXPECT_EQ(create.toJson().dump(),
              R"({"name":"N","description":"D","learningLanguageCode":"en","translationLanguageCode":"es","terms":[{"text":"a","translation":"A","example":"","english":"","order":0}]})");
}

// An id is percent-encoded as one path segment but stays raw in a body: "a/b?x" is a%2Fb%3Fx in
// the target and unchanged in deckId. Scripts are keyed by the decoded path, so the encoding can
// only be seen in target.
TEST_F(PublicDeckApiTest, WritesGoToTheirPathsWithEncodedIds) {
    backend.script("POST", "/public-deck/deck/create", ScriptedAnswer::json(deckJson("new")));
    backend.script("PUT", "/public-deck/deck/a/b?x", ScriptedAnswer::empty(200));
    backend.script("DELETE", "/public-deck/deck/d 1", ScriptedAnswer::empty(204));
    backend.script("POST", "/public-deck/deck/d1/set-visibility", ScriptedAnswer::json(deckJson("d1")));
    backend.script("POST", "/public-deck/deck/d+1/visit", ScriptedAnswer::empty(201));

    EXPECT_EQ(run(publicDeckApiPod().createPublicDeck(CreatePublicDeckModel{.name = "Nn"})).id, "new");
    EXPECT_EQ(backend.lastRequest().jsonBody().at("name"), "Nn");
    // Creating a deck sends no visibility at all, although the update model has a field for it.
    EXPECT_FALSE(backend.lastRequest().jsonBody().contains("isPublic"));

    run(publicDeckApiPod().updateDeck(UpdatePublicDeckModel{.deckId = "a/b?x", .name = "Nn"}));
    EXPECT_EQ(backend.lastRequest().target, "/public-deck/deck/a%2Fb%3Fx");
    EXPECT_EQ(backend.lastRequest().method, "PUT");
    EXPECT_EQ(backend.lastRequest().jsonBody().at("deckId"), "a/b?x");

    run(publicDeckApiPod().deleteDeck("d 1"));
    EXPECT_EQ(backend.lastRequest().target, "/public-deck/deck/d%201");
    EXPECT_TRUE(backend.lastRequest().body.empty());

    run(publicDeckApiPod().setPublicDeckPublicVisibility("d1", false));
    // The new visibility travels in the query, and the body stays empty.
    EXPECT_EQ(backend.lastRequest().target, "/public-deck/deck/d1/set-visibility?isPublic=false");
    EXPECT_TRUE(backend.lastRequest().body.empty());

    run(publicDeckApiPod().visitDeck("d+1", "explore"));
    // The plus has to be encoded, since some decoders read a bare "+" as a space.
    EXPECT_EQ(backend.lastRequest().target, "/public-deck/deck/d%2B1/visit?source=explore");

    // Drops the requests made so far, so that the count of 0 at the end speaks only of the refused
    // ids.
    backend.clearRequests();
    // Encoding does not help with these: an empty id or a dot segment would address another path,
    // with ".." climbing to the parent. They and the id with a line break must be refused before
    // anything is sent.
    for (const QString& id : {QString(), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a\nb")}) {
        EXPECT_THROW(run(publicDeckApiPod().getDeckTerms(id)), ArgumentException) << id.toStdString();
        EXPECT_THROW(run(publicDeckApiPod().deleteDeck(id)), ArgumentException) << id.toStdString();
    }
    EXPECT_EQ(backend.requestCount(), 0u);
}

}  // namespace
}  // namespace tavirol::test
