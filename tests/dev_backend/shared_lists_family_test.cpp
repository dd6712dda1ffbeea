// The readers' side of shared lists: the answer records read from JSON (a table of
// answers), and the development backend's shared-list family driven through the
// application's client: the seeded deck, opening, events, reports, the public grid, moved
// older decks and the refusals of bad input.
#include "api/shared_lists/shared_lists_api.h"
#include "api/user_data/user_data_api.h"
#include "api/user_terms/user_terms_api.h"
#include "dev_backend_process.h"
#include "dictionary_fixture.h"
#include "support/log_text.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Checks shared lists at two levels. The first test feeds JSON texts to the record readers and
// needs no backend. The tests of DevBackendSharedListsTest start a backend with a small
// dictionary, sign a user in through currentUserPod() and then call SharedListsApi, or send raw
// requests with statusOf() where the server's own answer to bad input matters. Which user is
// signed in decides what a list shows and whether it opens at all.
TEST(SharedListsReadersTest, AnswersReadAsTheRecordsSay) {
    const struct {
        const char* name;
        const char* json;
        bool readable;
        // Left null in the rows that must not be readable, because the loop moves on to the next
        // row before it would call it.
        std::function<void(const SharedList&)> check;
    } cases[] = {
        {"absent and null give defaults", R"({"code":"deck2345","title":null,"words":[{"text":"a"}]})", true,
         [](const SharedList& l) {
             EXPECT_EQ(l.title, "");
             EXPECT_FALSE(l.isOwn);
             EXPECT_EQ(l.openedCount, 0);
             ASSERT_EQ(l.words.size(), 1u);
             EXPECT_EQ(l.words[0].senseId, std::nullopt);
             EXPECT_EQ(l.words[0].dictionary, std::nullopt);
         }},
        {"fractions are cut", R"({"opened_count":3.9,"word_count":2.2})", true,
         [](const SharedList& l) {
             // Cut, not rounded: 3.9 gives 3, where rounding would give 4.
             EXPECT_EQ(l.openedCount, 3);
             EXPECT_EQ(l.wordCount, 2);
         }},
        {"entries that are not objects are skipped", R"({"words":[1,{"text":"b"},"c"]})", true,
         [](const SharedList& l) {
             // The number 1 and the text "c" are left out without failing the list, so the one
             // object moves to index 0.
             ASSERT_EQ(l.words.size(), 1u);
             EXPECT_EQ(l.words[0].text, "b");
         }},
        {"a text dictionary is no dictionary", R"({"words":[{"text":"b","dictionary":"x"}]})", true,
         [](const SharedList& l) { EXPECT_EQ(l.words.at(0).dictionary, std::nullopt); }},
        {"an empty thumbnail takes image_url",
         R"({"words":[{"sense_id":7,"dictionary":{"sense_id":7,"translation":"manzana","image":{"thumb_url":""},"image_url":"http://127.0.0.1/a.png"}}]})",
         true,
         [](const SharedList& l) {
             // The same answer gives sense_id twice, once on the word and once inside its
             // dictionary part; this reads the word's own.
             EXPECT_EQ(l.words.at(0).senseId, 7);
             EXPECT_EQ(l.words.at(0).dictionary->imageUrl, QStringLiteral("http://127.0.0.1/a.png"));
             EXPECT_EQ(l.words.at(0).dictionary->translation, "manzana");
         }},
        {"a thumbnail wins", R"({"words":[{"dictionary":{"sense_id":7,"image":{"thumb_url":"t"},"image_url":"u"}}]})", true,
         [](const SharedList& l) { EXPECT_EQ(l.words.at(0).dictionary->imageUrl, QStringLiteral("t")); }},
        {"a dictionary without sense_id", R"({"words":[{"dictionary":{"translation":"x"}}]})", false, nullptr},
        {"a number for a text", R"({"title":5})", false, nullptr},
        {"a text for a flag", R"({"is_own":"true"})", false, nullptr},
        {"a number for visibility", R"({"visibility":1})", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json j = Json::parse(c.json);
        if (!c.readable) {
            // Wrong types inside a record fail the whole list. A dictionary object without
            // sense_id does so too, while a dictionary that is a plain text only counts as absent,
            // as the row further up shows.
            EXPECT_THROW(SharedList::fromJson(j), JsonReadException);
            continue;
        }
        c.check(SharedList::fromJson(j));
    }
    // Cover lists keep non-blank texts only.
    const auto deck = PublicDeck::fromJson(Json::parse(R"({"cover_image_urls":[" ",4,"http://127.0.0.1/p.png"]})"));
    // The blank text and the number 4 are dropped, which leaves one of the three entries.
    EXPECT_EQ(deck.coverImageUrls, std::vector<QString>{QStringLiteral("http://127.0.0.1/p.png")});
    // Share codes.
    EXPECT_EQ(shareCodeOf(QStringLiteral("  DECK2345 ")), QStringLiteral("deck2345"));
    // The first two codes have seven and nine characters instead of eight. The next five have the
    // right length but hold one of 0, 1, i, l and o, which codes do not use.
    for (const char* bad : {"deck234", "deck23456", "deck2340", "deck2341", "deci2345", "decl2345", "deco2345", ""})
        EXPECT_EQ(shareCodeOf(QString::fromLatin1(bad)), std::nullopt) << bad;
}

// Starts the backend with a dictionary of twenty English words and their Spanish translations,
// then signs in reader-1. Tests that need another user call signIn() again, which takes effect for
// the calls that follow.
class DevBackendSharedListsTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        // The seeded deck's dictionary words.
        writeDictionary(path("dictionary.sqlite"),
                        wordsFixture("en", "es",
                                     {{"act", "actuar"}, {"action", "acción"}, {"active", "activo"}, {"address", "dirección"},
                                      {"advance", "avance"}, {"aim", "objetivo"}, {"answer", "respuesta"}, {"apple", "manzana"},
                                      {"apply", "aplicar"}, {"around", "alrededor de"}, {"attack", "ataque"},
                                      {"average", "promedio"}, {"away", "lejos"}, {"back", "espalda"}, {"bar", "bar"},
                                      {"beautiful", "bonito"}, {"black", "negro"}, {"blind", "ciego"}, {"block", "bloque"},
                                      {"blue", "azul"}}));
        // The dictionary file and this argument must both be in place before startBackend(),
        // because they are handed over on the command line of the process.
        extraArguments << "--dictionary" << path("dictionary.sqlite");
        startBackend();
        if (HasFatalFailure()) return;
        signIn("reader-1");
    }
    void TearDown() override {
        // The signed-in user is held behind currentUserPod(), outside the fixture, so it is
        // removed here before the base class tears down the rest.
        currentUserPod().signOut();
        DevBackendProcessTest::TearDown();
    }
    void signIn(const QString& uid) {
        currentUserPod().signIn(SignedInUser{.uid = uid, .idTokens = std::make_shared<SignedTokenSource>(key, uid)});
    }
    // Sends a request past SharedListsApi, which stops some bad input itself, so that the server
    // has to judge it.
    static int statusOf(const char* method, const QString& path, std::optional<Json> body = std::nullopt,
                        std::vector<std::pair<QString, QString>> query = {}) {
        try {
            runTask(publicApiServicePod().http().fetch(makeRequest(method, path, std::move(body), std::move(query))));
            // Stands for any call that did not throw; the status of a good answer is not read.
            return 200;
        } catch (const HttpException& e) {
            // An exception without a status gives -1, which no case expects.
            return e.statusCode().value_or(-1);
        }
    }
    QByteArray key;
};

TEST_F(DevBackendSharedListsTest, TheSeededDeckOpensWithDictionaryParts) {
    auto& api = sharedListsApiPod();
    const SharedList list = runTask(api.sharedList(QStringLiteral("deck2345"), QStringLiteral("es")));
    EXPECT_EQ(list.code, "deck2345");
    EXPECT_EQ(list.title, "Everyday English");
    EXPECT_FALSE(list.isOwn);
    EXPECT_EQ(list.words.size(), 30u);
    EXPECT_EQ(list.wordCount, 30);
    EXPECT_EQ(list.learningLanguageCode, "en-US");
    int withSense = 0, withDictionary = 0;
    for (const auto& w : list.words) {
        // has_value() adds 1 or 0, so both sums count the words that have the part.
        withSense += w.senseId.has_value();
        withDictionary += w.dictionary.has_value();
    }
    // The twenty words of the fixture dictionary; the other ten of the thirty carry neither a
    // sense nor a dictionary part.
    EXPECT_EQ(withSense, 20);
    EXPECT_EQ(withDictionary, 20);
    EXPECT_EQ(list.words[7].text, "apple");
    EXPECT_EQ(list.words[7].dictionary->translation, "manzana");
    // Another reader language gets no dictionary part.
    const SharedList german = runTask(api.sharedList(QStringLiteral("DECK2345"), QStringLiteral("de")));
    // The fixture dictionary goes from English to Spanish only, so there is nothing to attach for
    // "de". The code in upper case opened the same list.
    EXPECT_FALSE(german.words[0].dictionary.has_value());

    // "opened" counts for others; an older deck moved to the list.
    runTask(api.recordEvent(QStringLiteral("deck2345"), QStringLiteral("opened")));
    // Compared with the count read at the start, so the seeded value does not matter. The German
    // reading in between must not have counted, as only the event adds one.
    EXPECT_EQ(runTask(api.sharedList(QStringLiteral("deck2345"), QStringLiteral("es"))).openedCount, list.openedCount + 1);
    EXPECT_EQ(runTask(api.codeForOldDeck(QStringLiteral("seed-kitchen"))), QStringLiteral("deck2345"));
    // The client turns the server's 404 for an unknown old deck into an empty optional instead of
    // an exception.
    EXPECT_EQ(runTask(api.codeForOldDeck(QStringLiteral("no-such-deck"))), std::nullopt);

    // The grid: the seeded public deck, a blank search is not sent, a non-matching one finds none.
    const auto page = runTask(api.publicDecks(QStringLiteral("en"), 0, QStringLiteral("   ")));
    ASSERT_FALSE(page.decks.empty());
    // The grid was asked for "en" and gives a list whose language is "en-US", so the region does
    // not keep it out.
    EXPECT_EQ(page.decks[0].code, "deck2345");
    EXPECT_TRUE(page.hasMore) << "more seeded decks follow";
    EXPECT_TRUE(runTask(api.publicDecks(QStringLiteral("en"), 0, QStringLiteral("zzz"))).decks.empty());
    EXPECT_TRUE(runTask(api.publicDecks(QStringLiteral("fr"), 0, QString())).decks.empty());

    // Reports: blank details send only the reason.
    runTask(api.report(QStringLiteral("deck2345"), QStringLiteral("   "), DeckReportReason::wrongWords));
    // The reports return nothing to compare; a refusal would throw out of runTask() and fail the
    // test.
    runTask(api.report(QStringLiteral("deck2345"), QStringLiteral(" rude "), DeckReportReason::offensive));
}

TEST_F(DevBackendSharedListsTest, SeededPublicDecksFillMoreThanOnePageInEachLanguage) {
    // One of the seeded decks belongs to this user, which lets the test see isOwn set in the grid.
    signIn("local-test-user");
    auto& api = sharedListsApiPod();
    const auto first = runTask(api.publicDecks(QStringLiteral("en"), 0, QString()));
    // The second argument is an offset, not a page number. The 23 English decks split into 20 from
    // offset 0 and 3 from offset 20, after which hasMore is false.
    const auto second = runTask(api.publicDecks(QStringLiteral("en"), 20, QString()));
    ASSERT_EQ(first.decks.size(), 20u);
    EXPECT_TRUE(first.hasMore);
    ASSERT_EQ(second.decks.size(), 3u);
    EXPECT_FALSE(second.hasMore);
    std::vector<QString> own;
    bool blankOwner = false;
    for (const auto* page : {&first, &second})
        for (const auto& deck : page->decks) {
            // Collected over both pages, so the comparison below also fails when a deck of this
            // user is missing or shows up twice.
            if (deck.isOwn) own.push_back(deck.code);
            blankOwner = blankOwner || deck.ownerName.isEmpty();
            EXPECT_GE(deck.wordCount, 3) << deck.code.toStdString();
            EXPECT_FALSE(deck.coverWords.empty()) << deck.code.toStdString();
        }
    EXPECT_EQ(own, std::vector<QString>{QStringLiteral("endeckmy")});
    EXPECT_TRUE(blankOwner) << "one owner shows no name";
    const auto spanish = runTask(api.publicDecks(QStringLiteral("es"), 0, QString()));
    EXPECT_EQ(spanish.decks.size(), 3u);
    EXPECT_FALSE(spanish.hasMore);
    // a seeded deck opens with its words
    const SharedList deck = runTask(api.sharedList(spanish.decks[0].code, QStringLiteral("en")));
    EXPECT_EQ(deck.title, "Saludos");
    EXPECT_EQ(deck.words.size(), 3u);
}

TEST_F(DevBackendSharedListsTest, UnknownCodesAreNotFoundWithoutALogLine) {
    auto& api = sharedListsApiPod();
    // The log may already hold lines from the start of the test, so its length now marks where the
    // new lines begin.
    const QString before = logText();
    // The code is well formed but belongs to no list, so this is the server's answer and not the
    // client's own check.
    EXPECT_THROW(runTask(api.sharedList(QStringLiteral("zzzz2345"), QStringLiteral("es"))), SharedListNotFound);
    EXPECT_THROW(runTask(api.report(QStringLiteral("zzzz2345"), QString(), DeckReportReason::spam)), SharedListNotFound);
    // A text that is not a code never reaches the server.
    EXPECT_THROW(runTask(api.sharedList(QStringLiteral("../../me"), QStringLiteral("es"))), SharedListNotFound);
    EXPECT_EQ(runTask(api.codeForOldDeck(QStringLiteral(".."))), std::nullopt);
    // The client's own group writes nothing (the HTTP client's request lines are not its).
    EXPECT_FALSE(logText().mid(before.size()).contains(QStringLiteral("shared-lists-api")));
}

TEST_F(DevBackendSharedListsTest, PrivateListsOpenForTheirOwnerOnly) {
    signIn("owner-1");
    // A list is synced into a course, so owner-1 needs one first. The id arrives as text and goes
    // into the list change as a number.
    const auto courseId = runTask(userDataApiPod().createCourse({"en", "es"})).id.toLongLong();
    // The list must be on the backend before it can be shared; it is named "mine" by the client
    // and holds no terms.
    const auto sent = runTask(userTermsApiPod().uploadLists({UserTermListChange{
        .clientId = "mine", .learningCourseId = courseId, .title = "Mine", .source = "createdByUser",
        .current = std::vector<QString>{}}}));
    ASSERT_EQ(sent.results.at(0).status, UserTermResultStatus::applied);
    // No description is given, and "Ann" is the name that readers see as ownerName.
    const auto share = runTask(sharedListsApiPod().share(std::nullopt, "mine", QStringLiteral("Ann"), DeckVisibility::private_));
    // A private share gets a code as well, and that code opens the list for its owner.
    const SharedList own = runTask(sharedListsApiPod().sharedList(share.code, QStringLiteral("es")));
    EXPECT_TRUE(own.isOwn);
    EXPECT_EQ(own.ownerName, "Ann");
    signIn("reader-2");
    // The answer is the same as for a code that does not exist, so it does not tell the reader
    // that the list is there.
    EXPECT_THROW(runTask(sharedListsApiPod().sharedList(share.code, QStringLiteral("es"))), SharedListNotFound);
}

// The table holds one fault in each request, so the status can be traced to it. Most rows use the
// seeded deck2345, which exists, to keep a 404 from hiding a 400.
TEST_F(DevBackendSharedListsTest, BadInputIsRefused) {
    const QString base = SharedListsApi::kReaderBase;
    const struct {
        const char* name;
        const char* method;
        QString path;
        std::optional<Json> body;
        // Used by the grid rows: a limit of 0 and one of 21 are both refused, on either side of
        // the allowed range.
        std::vector<std::pair<QString, QString>> query;
        int status;
    } cases[] = {
        {"unknown code", "GET", base + "/zzzz2345", std::nullopt, {}, 404},
        {"malformed code", "GET", base + "/DECK-2345", std::nullopt, {}, 404},
        {"event type", "POST", base + "/deck2345/events", Json{{"type", "liked"}}, {}, 400},
        {"event without type", "POST", base + "/deck2345/events", Json::object(), {}, 400},
        {"unknown reason", "POST", base + "/deck2345/reports", Json{{"reason", "boring"}}, {}, 400},
        {"long details", "POST", base + "/deck2345/reports",
         Json{{"reason", "spam"}, {"details", std::string(501, 'x')}}, {}, 400},
        {"limit over 20", "GET", base, std::nullopt, {{"learning_language_code", "en"}, {"limit", "21"}}, 400},
        {"limit 0", "GET", base, std::nullopt, {{"learning_language_code", "en"}, {"limit", "0"}}, 400},
        {"unknown old deck", "GET", base + "/old/nothing", std::nullopt, {}, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusOf(c.method, c.path, c.body, c.query), c.status);
    }
    // The largest details that fit: 500 characters pass, where the table's 501 were refused.
    EXPECT_EQ(statusOf("POST", base + "/deck2345/reports", Json{{"reason", "spam"}, {"details", std::string(500, 'x')}}), 200);
    currentUserPod().signOut();
    // This list opens for a signed-in reader, so the 401 comes from the missing user.
    EXPECT_EQ(statusOf("GET", base + "/deck2345"), 401);
}

}  // namespace
}  // namespace tavirol::test
