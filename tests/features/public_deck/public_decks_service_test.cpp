/*
 * Checks how the legacy public decks are paged, searched and reloaded, and how deck links and deck
 * actions behave, against scripted HTTP answers and hand-driven timers. A test scripts its answers
 * first and then creates the service, which loads the visited decks and the first page by itself.
 * From there it calls loadMoreDecks or search and compares the state with the requests recorded by
 * the backend. Time passes only through timers->advance, so the search delay and the reload can be
 * tested to the millisecond.
 */
#include "features/public_deck/public_deck_link.h"
#include "features/public_deck/public_decks_service.h"
#include "public_deck_fixture.h"
#include "services/dotenv/dotenv_service.h"

#include <QUrlQuery>

namespace tavirol::test {
namespace {

const std::string kAll = "/public-deck/deck/all";
const std::string kVisited = "/public-deck/deck/visited";

// Creating the service sets off the first load, so the answers for both deck paths must be
// scripted before start is called.
class PublicDecksServiceTest : public PublicDeckTest {
protected:
    // A service whose initial load is over and which shows `shown` decks.
    std::shared_ptr<PublicDecksService> start(std::size_t shown, PublicDeckPairKey pair = {"en", "es"}) {
        auto service = std::make_shared<PublicDecksService>(pair);
        EXPECT_TRUE(waitUntil([&] { return !service->state().isLoading && service->state().list.size() == shown; }))
            << service->state().list.size();
        return service;
    }
    // Keeps the order of the list, so comparing two results also notices decks that changed
    // places.
    static std::vector<QString> ids(const PublicDecksService& s) {
        std::vector<QString> out;
        for (const auto& d : s.state().list) out.push_back(d.id);
        return out;
    }
    // Gives the offset as the text that was sent. It is empty when no page was asked for or when
    // the parameter is missing.
    std::string offsetOfLastPage() const {
        const auto pages = requestsTo(kAll);
        return pages.empty() ? "" : pages.back().queryValue("offset").value_or("");
    }
};

TEST_F(PublicDecksServiceTest, PagesSkipOwnAndVisitedDecksAndGrowTheOffsetByTheNewOnes) {
    backend.script("GET", kVisited, ScriptedAnswer::json(Json::array({publicDeckJson("v0")})));
    // Ten decks a0 to a9, the first two of them the user's own.
    Json first = publicDeckPage("a", 10, 2);
    first[9] = publicDeckJson("v0");  // a visited deck comes back in a page
    backend.script("GET", kAll, {ScriptedAnswer::json(first), ScriptedAnswer::json(publicDeckPage("b", 9))});
    auto service = start(8);
    EXPECT_EQ(service->state().decks, PublicDecksState::Decks::data);  // v0 first, then a2..a8
    EXPECT_EQ(service->state().list.front().id, "v0");
    EXPECT_EQ(service->state().list[1].id, "a2");
    // Of the 10 decks received, 2 are own and 1 was already listed as visited, so 7 are new. The
    // visited deck counts for the list, which has 8, but not for the offset.
    EXPECT_EQ(service->offset(), 7);
    // The full page of 10 decides this, not the 7 that were left after filtering.
    EXPECT_TRUE(service->state().hasMoreDecks);
    const auto sent = requestsTo(kAll).front();
    // The whole target is compared, so an empty search must still be sent as a parameter.
    EXPECT_EQ(sent.target, kAll + "?learningLanguageCode=en&translationLanguageCode=es&offset=0&limit=10&search=");

    run(service->loadMoreDecks());
    EXPECT_EQ(offsetOfLastPage(), "7");
    // The 8 decks shown before plus 9 new ones.
    EXPECT_EQ(service->state().list.size(), 17u);
    EXPECT_FALSE(service->state().hasMoreDecks) << "a page of 9 is the last";
    const auto asked = requestsTo(kAll).size();
    // With hasMoreDecks false the call ends without a request, so the count taken before it must
    // not change.
    run(service->loadMoreDecks());
    EXPECT_EQ(requestsTo(kAll).size(), asked);
}

// A further page needs both a full page and at least one new deck. In the third case ten own decks
// add nothing and the offset stays 0, so asking on would fetch the same page again.
TEST_F(PublicDecksServiceTest, WhetherMorePagesFollow) {
    struct Case {
        const char* what;
        int count;
        int own;
        int offset;
        bool more;
    };
    const std::vector<Case> cases{{"10 decks, 2 own", 10, 2, 8, true},
                                  {"9 decks", 9, 0, 9, false},
                                  {"10 decks, all own", 10, 10, 0, false}};
    backend.script("GET", kVisited, ScriptedAnswer::json(Json::array()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        backend.script("GET", kAll, ScriptedAnswer::json(publicDeckPage("p", c.count, c.own)));
        // A pair of its own per case, so no kept page answers it.
        auto service = start(static_cast<std::size_t>(c.count - c.own), {"en", QStringLiteral("x%1").arg(i)});
        EXPECT_EQ(service->offset(), c.offset) << c.what;
        EXPECT_EQ(service->state().hasMoreDecks, c.more) << c.what;
    }
}

// Without the backend login, the user's visited and own decks come back empty without a request,
// while the public pages still load.
TEST_F(PublicDecksServiceTest, WithoutBackendLoginVisitedDecksAreNotAskedAndPagesStillLoad) {
    session->synced = false;
    backend.script("GET", kAll, ScriptedAnswer::json(publicDeckPage("p", 3)));
    auto service = start(3);
    EXPECT_TRUE(requestsTo(kVisited).empty());
    EXPECT_TRUE(run(getUserOwnedDecksProvider(QStringLiteral("user-1"))).empty());
    EXPECT_TRUE(requestsTo("/public-deck/deck/all-user-owned").empty());
}

TEST_F(PublicDecksServiceTest, QuickKeystrokesSearchOnceAndKeepTheVisitedDecks) {
    backend.script("GET", kVisited, ScriptedAnswer::json(Json::array({publicDeckJson("v0")})));
    // The first page has ten decks. The empty answer after it serves both the further page and the
    // later search.
    backend.script("GET", kAll, {ScriptedAnswer::json(publicDeckPage("a", 10)), ScriptedAnswer::json(Json::array())});
    auto service = start(11);
    run(service->loadMoreDecks());  // offset 10 answers nothing: no more pages
    ASSERT_FALSE(service->state().hasMoreDecks);
    backend.clearRequests();

    // Each keystroke starts the wait of 500 ms anew. By the last check before the search, 200 +
    // 200 + 499 = 899 ms have passed since "c" but just 499 since "cat", so nothing has been sent.
    service->search("c");
    timers->advance(200);
    service->search("ca");
    timers->advance(200);
    service->search("cat");
    timers->advance(499);
    EXPECT_TRUE(requestsTo(kAll).empty());
    timers->advance(1);
    // The search event is awaited first. After it, exactly one page request may have gone out,
    // with the last text typed.
    ASSERT_TRUE(waitUntil([&] { return eventsNamed("search") == 1; }));
    const auto pages = requestsTo(kAll);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].queryValue("search"), "cat");
    // The earlier paging had reached offset 10, and a new search has to start from the beginning
    // again.
    EXPECT_EQ(pages[0].queryValue("offset"), "0");
    EXPECT_EQ(analytics->events.back().second.at("search_term"), "cat");
    EXPECT_EQ(analytics->events.back().second.at("resource_name"), "public_decks");
    // The search matched nothing: the visited deck stays.
    EXPECT_EQ(ids(*service), std::vector<QString>{"v0"});
    EXPECT_EQ(service->offset(), 0);

    service->resetSearch();
    EXPECT_EQ(service->searchText(), "");
    // The kept first page without a search comes back without a request.
    ASSERT_TRUE(waitUntil([&] { return service->state().list.size() == 11u; }));
    // The one request is the search for "cat", counted since clearRequests.
    EXPECT_EQ(requestsTo(kAll).size(), 1u);
    // Going well past the search delay shows that the reset left no search waiting.
    timers->advance(1000);
    EXPECT_EQ(eventsNamed("search"), 1);
}

// An error on a further page leaves decks, offset and hasMoreDecks as they were, so the next call
// asks for the same page again.
TEST_F(PublicDecksServiceTest, AFailedPageKeepsTheOffsetAndTheState) {
    backend.script("GET", kVisited, ScriptedAnswer::json(Json::array()));
    backend.script("GET", kAll, {ScriptedAnswer::json(publicDeckPage("a", 10)), ScriptedAnswer::text("down", 500)});
    auto service = start(10);
    const auto before = ids(*service);
    run(service->loadMoreDecks());
    // The request did go out with offset 10. It was the answer that failed, not a call that was
    // skipped.
    EXPECT_EQ(offsetOfLastPage(), "10");
    EXPECT_EQ(service->offset(), 10);
    EXPECT_TRUE(service->state().hasMoreDecks);
    EXPECT_EQ(ids(*service), before);
    EXPECT_EQ(service->state().decks, PublicDecksState::Decks::data);
}

TEST_F(PublicDecksServiceTest, TheFirstPageIsShownAgainFiveMinutesAfterEachSuccessfulLoad) {
    backend.script("GET", kVisited, ScriptedAnswer::json(Json::array()));
    backend.script("GET", kAll, {ScriptedAnswer::json(publicDeckPage("a", 10)), ScriptedAnswer::json(publicDeckPage("b", 3))});
    auto service = start(10);
    run(service->loadMoreDecks());
    ASSERT_EQ(service->state().list.size(), 13u);
    // One millisecond before the delay ends, all 10 + 3 decks must still be there.
    timers->advance(PublicDecksService::kReloadDelayMs - 1);
    EXPECT_EQ(service->state().list.size(), 13u);
    timers->advance(1);
    // The kept first page comes back; the further pages go.
    ASSERT_TRUE(waitUntil([&] { return !service->state().isLoading && service->state().list.size() == 10u; }));
    // The two requests are those for the pages themselves. The reload is answered from the kept
    // first page and sends nothing.
    EXPECT_EQ(requestsTo(kAll).size(), 2u) << "the page entries keep their answers";
}

TEST_F(PublicDecksServiceTest, LinkIdsSurviveWritingAndReadingBack) {
    struct Case {
        QString deckId;
        std::optional<QString> user;
        QString expectedUser;
    };
    // "#€ÿ" gives Base64 with "+" and "/".
    const QString plusAndSlash = QStringLiteral("#€ÿ");
    // A missing user is written as "unknown", so an id that is read back has a sharer in both
    // cases.
    const std::vector<Case> cases{{plusAndSlash, QStringLiteral("u?1"), QStringLiteral("u?1")},
                                  {plusAndSlash, std::nullopt, QStringLiteral("unknown")}};
    for (const auto& c : cases) {
        const QString id = publicDeckLinkId(c.deckId, c.user);
        // The id is the Base64 form of the UTF-8 text "deckId::user".
        EXPECT_EQ(QByteArray::fromBase64(id.toLatin1()), (c.deckId + "::" + c.expectedUser).toUtf8());
        const auto read = readPublicDeckLinkId(id);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->deckId, c.deckId);
        EXPECT_EQ(read->sharerId, c.expectedUser);
        // As a query value read with "+" turned into a blank.
        const auto blanked = readPublicDeckLinkId(QString(id).replace('+', ' '));
        ASSERT_TRUE(blanked);
        EXPECT_EQ(blanked->deckId, c.deckId);
    }
    // The deck id takes 6 bytes in UTF-8 and "::unknown" takes 9. These 15 bytes give 20
    // characters with no padding at the end.
    EXPECT_EQ(publicDeckLinkId(plusAndSlash, std::nullopt), "I+KCrMO/Ojp1bmtub3du");
    EXPECT_FALSE(readPublicDeckLinkId(QStringLiteral("%%%")));

    // Signed out, the link has no user to name, so it carries the same "unknown" id as above.
    signOut();
    dotenvServicePod().loadFromText(QStringLiteral("PRIVACY_POLICY_URL=a\nTOS_URL=b\nAPI_URL=http://127.0.0.1:1\nAPI_ANON_KEY=k\n"
                                                   "TAVIROL_API_URL=http://127.0.0.1:1\n"
                                                   "PUBLIC_DECK_LINK_URL=https://links.example/public-deck?id=\n"));
    const QString link = publicDeckLink(plusAndSlash);
    // "+" and "/" are percent-encoded, so a reader that turns "+" into a blank still gets the id
    // intact.
    EXPECT_EQ(link, "https://links.example/public-deck?id=I%2BKCrMO%2FOjp1bmtub3du");
    const QUrlQuery query(QUrl(link).query());
    EXPECT_EQ(readPublicDeckLinkId(query.queryItemValue("id", QUrl::FullyDecoded))->sharerId, "unknown");
}

// Creating a deck without the login throws, as the user is waiting for a result. Recording a visit
// says nothing, whether the login is missing or the server fails.
TEST_F(PublicDecksServiceTest, ActionsNeedTheBackendLogin) {
    session->synced = false;
    try {
        run(createPublicDeck(CreatePublicDeckModel{.name = "Abc"}));
        // Reached only when the call returns normally, which would mean the missing login went
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const StateException& e) {
        EXPECT_EQ(e.message(), "Supabase auth sync failed");
    }
    run(visitPublicDeckProvider({"d1", "explore"}));  // silent
    // Covers both calls above: neither the creation nor the visit may reach the backend.
    EXPECT_TRUE(backend.requests().empty());

    session->synced = true;
    backend.script("POST", "/public-deck/deck/d1/visit", ScriptedAnswer::text("no", 500));
    // The scripted 500 must be swallowed here, since an exception would end the test. The checks
    // below show that the visit was sent once, with its source.
    run(visitPublicDeckProvider({"d1", "explore"}));
    ASSERT_EQ(requestsTo("/public-deck/deck/d1/visit").size(), 1u);
    EXPECT_EQ(requestsTo("/public-deck/deck/d1/visit")[0].queryValue("source"), "explore");
}

}  // namespace
}  // namespace tavirol::test
