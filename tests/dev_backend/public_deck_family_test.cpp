// The legacy public decks of the development backend, driven through the application's
// public-deck client: decks are created, paged, searched and visited; bad input and other
// users' changes are refused and store nothing.
#include "api/api_service.h"
#include "api/public_deck/public_deck_api.h"
#include "base/session/current_user.h"
#include "platform/identity_token.h"
#include "support/run_task.h"
#include "dev_backend_process.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Each test gets a running backend and talks to it as one user at a time. SetUp() creates the
// signing key, starts the backend and puts an ApiService aimed at it into apiServicePod. as() then
// signs a token with that key and sets it on the same ApiService, so a call runs as whoever as()
// named last. refusalOf() turns a thrown HttpException into values that a table of cases can
// compare.
class DevBackendPublicDeckTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        // TempDirTest is set up directly, which leaves the start of the backend to the explicit
        // call below, after the key file exists.
        TempDirTest::SetUp();
        key = IdentityTokenSigner::loadOrCreateKey(path("support/identity_token.key"));
        startBackend();
        // A fatal failure inside startBackend() returns only from that function, so without this
        // check SetUp() would go on with no backend to talk to.
        if (HasFatalFailure()) return;
        const QString base = publicApiServicePod().http().baseUrl();
        // The fixture keeps its own pointer to the client it puts into the pod, so that as() and
        // clearAuthorization() can change the caller later.
        older = std::make_shared<ApiService>(base, QStringLiteral("anon-key"), HttpTimeouts{5000, 5000, 5000});
        apiServicePod.overrideWith(older);
        as(QStringLiteral("user-a"));
    }
    // The next calls carry this user's token.
    void as(const QString& uid) {
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        // The token runs for 600 seconds from now, ten minutes, and takes the place of the
        // previous user's.
        older->setAuthorization(IdentityTokenSigner(key).issue({uid, false, now, now + 600}));
    }
    // Runs the call and gives its HTTP status with the "details"."field" of the answer. A call
    // that succeeds gives {0, "answered"}, which matches no expected refusal; exceptions other
    // than HttpException pass through to the test.
    static std::pair<int, std::string> refusalOf(QCoro::Task<void>&& call) {
        try {
            runTask(std::move(call));
        } catch (const HttpException& e) {
            const Json* details = json::member(e.responseData(), "details");
            // An answer without a "field" gives an empty string, which is what the 403 and 404
            // cases expect.
            return {e.statusCode().value_or(0),
                    details && details->is_object() ? json::stringOr(*details, "field", {}).toStdString() : std::string()};
        }
        return {0, "answered"};
    }
    // Builds a deck the backend accepts, so that a test can spoil one value at a time. With terms
    // = 3 it holds t0/tr0, t1/tr1 and t2/tr2; with terms = 0 the loop adds nothing and the deck
    // has no terms.
    static CreatePublicDeckModel deck(const QString& name, int terms = 3) {
        CreatePublicDeckModel m{.name = name, .description = "mine", .learningLanguageCode = "en", .translationLanguageCode = "es"};
        for (int i = 0; i < terms; ++i)
            m.terms.push_back({QStringLiteral("t%1").arg(i), QStringLiteral("tr%1").arg(i), "", "", i});
        return m;
    }
    static std::vector<QString> names(const std::vector<PublicDeckAllInfoModel>& decks) {
        std::vector<QString> out;
        for (const auto& d : decks) out.push_back(d.name);
        return out;
    }

    QByteArray key;
    std::shared_ptr<ApiService> older;
};

TEST_F(DevBackendPublicDeckTest, CreatedDecksArePublicPagedSearchedAndVisited) {
    auto& api = publicDeckApiPod();
    const auto created = runTask(api.createPublicDeck(deck("Kitchen Words")));
    EXPECT_TRUE(created.isPublic);
    EXPECT_TRUE(created.isUserOwnDeck);
    EXPECT_EQ(created.termsCount, 3);
    EXPECT_EQ(created.ownerProviderUserId, "user-a");
    const auto terms = runTask(api.getDeckTerms(created.id));
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[2].text, "t2");
    EXPECT_EQ(names(runTask(api.getUserDecks("en", "es"))), std::vector<QString>{"Kitchen Words"});

    as(QStringLiteral("user-b"));
    const auto all = runTask(api.getAllPublicDecks("en", "es", 50, 0, ""));
    // The seeded decks share the listing, so only a lower bound is certain. Two decks are needed
    // for the page of two below.
    ASSERT_GE(all.size(), 2u) << "our deck and the seeded ones";
    const auto firstTwo = runTask(api.getAllPublicDecks("en", "es", 2, 0, ""));
    const auto nextTwo = runTask(api.getAllPublicDecks("en", "es", 2, 2, ""));
    ASSERT_EQ(firstTwo.size(), 2u);
    // Pages must cut the same order as the full listing: limit 2 at offset 0 gives its entries 0
    // and 1, and offset 2 goes on at entry 2.
    EXPECT_EQ(firstTwo[1].id, all[1].id);
    // With exactly two decks the second page is empty, and front() on an empty vector is
    // undefined.
    if (all.size() > 2) EXPECT_EQ(nextTwo.front().id, all[2].id);
    // The search text is lower case and stops inside the second word, yet it must find "Kitchen
    // Words".
    const auto found = runTask(api.getAllPublicDecks("en", "es", 10, 0, "kitchen w"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, created.id);
    // The flag depends on who asks: it was true for user-a, who created the same deck.
    EXPECT_FALSE(found[0].isUserOwnDeck);
    // The language pair has a direction, so en to es decks do not show up under es to en.
    EXPECT_TRUE(runTask(api.getAllPublicDecks("es", "en", 10, 0, "")).empty());

    EXPECT_TRUE(runTask(api.getVisitedPublicDecks("en", "es")).empty());
    runTask(api.visitDeck(created.id, "explore"));
    EXPECT_EQ(names(runTask(api.getVisitedPublicDecks("en", "es"))), std::vector<QString>{"Kitchen Words"});

    // A deck made unlisted leaves the search but stays reachable by its id.
    as(QStringLiteral("user-a"));
    // Only the owner may change the visibility, hence the switch to user-a and back to user-b.
    EXPECT_FALSE(runTask(api.setPublicDeckPublicVisibility(created.id, false)).isPublic);
    as(QStringLiteral("user-b"));
    EXPECT_TRUE(runTask(api.getAllPublicDecks("en", "es", 10, 0, "kitchen w")).empty());
    EXPECT_EQ(runTask(api.getDeckTerms(created.id)).size(), 3u);
}

TEST_F(DevBackendPublicDeckTest, OneDeckByItsId) {
    auto& api = publicDeckApiPod();
    const auto travel = runTask(api.getPublicDeckById(QStringLiteral("seed-travel")));
    EXPECT_EQ(travel.id, "seed-travel");
    EXPECT_EQ(travel.name, "Travel phrases");
    EXPECT_EQ(travel.termsCount, 3);
    EXPECT_FALSE(travel.isUserOwnDeck);
    const auto created = runTask(api.createPublicDeck(deck("Mine")));
    EXPECT_TRUE(runTask(api.getPublicDeckById(created.id)).isUserOwnDeck);
    try {
        runTask(api.getPublicDeckById(QStringLiteral("no-such-deck")));
        // Reached only when the call did not throw. The try block is used because the status of
        // the exception is checked too.
        ADD_FAILURE() << "an unknown deck was found";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.statusCode(), 404);
    }
}

TEST_F(DevBackendPublicDeckTest, UpdatesReplaceTermsInTheirNewOrder) {
    auto& api = publicDeckApiPod();
    const auto created = runTask(api.createPublicDeck(deck("Travel")));
    // The ids come from the backend, since deck() sends none; the update needs them to name the
    // terms it keeps and deletes.
    const auto stored = runTask(api.getDeckTerms(created.id));
    UpdatePublicDeckModel update{.deckId = created.id, .name = "Travel 2", .description = "", .isPublic = true,
                                 .termIdsToDelete = {*stored[0].id}, .terms = {stored[2], stored[1]}};
    // A term without an id is a new one. With t0 deleted and t2 and t1 sent in that order, the
    // deck must read t2, t1, new.
    update.terms.push_back(PublicDeckTermModel{std::nullopt, "new", "nuevo", "", "", 2});
    runTask(api.updateDeck(update));
    const auto after = runTask(api.getDeckTerms(created.id));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].text, "t2");
    EXPECT_EQ(after[1].text, "t1");
    EXPECT_EQ(after[2].text, "new");
    EXPECT_EQ(runTask(api.getUserDecks("en", "es")).front().name, "Travel 2");
    runTask(api.deleteDeck(created.id));
    EXPECT_TRUE(runTask(api.getUserDecks("en", "es")).empty());
}

TEST_F(DevBackendPublicDeckTest, RefusalsStoreNothing) {
    auto& api = publicDeckApiPod();
    // This deck belongs to user-a and is the target of the cases that user-b tries below.
    const auto mine = runTask(api.createPublicDeck(deck("Mine")));
    const auto termsBefore = runTask(api.getDeckTerms(mine.id));
    // Wraps one term in an otherwise good deck, so that a refusal can only be about that term.
    auto withTerm = [](PublicDeckTermModel t) {
        return CreatePublicDeckModel{.name = "Good name", .learningLanguageCode = "en", .translationLanguageCode = "es",
                                     .terms = {{t.text, t.translation, "", "", 0}}};
    };
    struct Case {
        const char* what;
        // The task is made when the function is called, not when the table is built, so each
        // request starts under the user set just before the loop.
        std::function<QCoro::Task<void>()> call;
        int status;
        std::string field;
    };
    // Drops the created deck to fit the table's Task<void>. The model is taken by value, so it
    // lives in the coroutine as long as the call needs it.
    auto create = [&api](CreatePublicDeckModel m) -> QCoro::Task<void> {
        auto creating = api.createPublicDeck(std::move(m));
        co_await std::move(creating);
    };
    const QString longName(26, QLatin1Char('n'));
    const std::vector<Case> cases{
        {"name of 2", [&] { return create(deck("ab")); }, 400, "name"},
        {"name of 26", [&] { return create(deck(longName)); }, 400, "name"},
        {"description of 101", [&] { auto m = deck("Fine"); m.description = QString(101, 'd'); return create(m); }, 400, "description"},
        {"no terms", [&] { return create(deck("Fine", 0)); }, 400, "terms"},
        {"term without text", [&] { return create(withTerm({std::nullopt, "", "x", "", "", 0})); }, 400, "terms"},
        {"term without translation", [&] { return create(withTerm({std::nullopt, "x", "", "", "", 0})); }, 400, "terms"},
        {"unknown source", [&] { return api.visitDeck(mine.id, "mail"); }, 400, "source"},
        {"unknown deck", [&] { return api.visitDeck("nope", "explore"); }, 404, ""},
        {"other's update", [&] {
             // The name and the terms are good, so the ownership is what is left to refuse.
             return api.updateDeck({.deckId = mine.id, .name = "Taken over", .termIdsToDelete = {}, .terms = termsBefore});
         }, 403, ""},
        {"other's delete", [&] { return api.deleteDeck(mine.id); }, 403, ""},
        {"other's visibility", [&] { return [](PublicDeckApi& a, QString id) -> QCoro::Task<void> {
             // The lambda object is gone once the task is returned, so the client and the id are
             // passed as parameters, which the coroutine keeps; captures would dangle.
             auto setting = a.setPublicDeckPublicVisibility(id, false);
             co_await std::move(setting);
         }(api, mine.id); }, 403, ""},
    };
    as(QStringLiteral("user-b"));
    for (const auto& c : cases) {
        const auto [status, field] = refusalOf(c.call());
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(field, c.field) << c.what;
    }
    older->clearAuthorization();
    // The deck itself is valid, so the 401 comes from the missing token alone.
    EXPECT_EQ(refusalOf(create(deck("Fine"))).first, 401);

    // The lists below belong to a user, so a token is needed again after clearAuthorization().
    as(QStringLiteral("user-b"));
    EXPECT_TRUE(runTask(api.getUserDecks("en", "es")).empty()) << "no refused deck was stored";
    EXPECT_TRUE(runTask(api.getVisitedPublicDecks("en", "es")).empty());
    as(QStringLiteral("user-a"));
    const auto mineAfter = runTask(api.getUserDecks("en", "es"));
    // One deck left shows that the delete did nothing; its name, visibility and terms below answer
    // for the other two attempts.
    ASSERT_EQ(mineAfter.size(), 1u);
    EXPECT_EQ(mineAfter[0].name, "Mine");
    EXPECT_TRUE(mineAfter[0].isPublic);
    EXPECT_EQ(runTask(api.getDeckTerms(mine.id)), termsBefore);
}

}  // namespace
}  // namespace tavirol::test
