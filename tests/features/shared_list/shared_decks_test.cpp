// The shared decks of the explore tab's decks page: the gate, the card widths and subtitles,
// the user's own shared decks over the real database, and the public grid's search and
// pages on hand-moved debounce timers against the scripted backend.
#include "own_deck_test_base.h"
#include "features/shared_list/shared_decks.h"
#include "support/fake_debounce_timers.h"
#include "support/signed_in_user.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The values follow from `i`, so a deck can be recognised after paging: 44 gives the code
// "deck2044", the title "Deck 44" and 54 words.
Json publicDeckJson(int i, bool own = false, const char* owner = "Ann") {
    return Json{{"code", QStringLiteral("deck%1").arg(2000 + i).toStdString()},
                {"title", QStringLiteral("Deck %1").arg(i).toStdString()},
                {"owner_name", owner},
                {"is_own", own},
                {"word_count", 10 + i},
                {"opened_count", i},
                {"cover_image_urls", Json::array()},
                {"cover_words", Json::array({"cat", "dog"})}};
}

// Decks are numbered from `first` to `first + count - 1`. Pages built as (0, 20), (20, 20) and
// (40, 5) therefore join into decks 0 to 44 without a gap or a repeat.
Json publicPageJson(int first, int count, bool hasMore) {
    Json decks = Json::array();
    for (int i = first; i < first + count; ++i) decks.push_back(publicDeckJson(i));
    return Json{{"enabled", true}, {"decks", decks}, {"has_more", hasMore}};
}

const std::string kPublicDecksPath = "/api/v1/public/shared-lists";

class SharedDecksTest : public OwnDeckTest {
protected:
    void SetUp() override {
        OwnDeckTest::SetUp();
        timers = std::make_shared<ManualDebounceTimers>();
        // The override is in place before a test builds its model, so typing delays run on the
        // hand-moved clock.
        debounceTimersPod.overrideWith(timers);
    }
    // Other calls may reach the same backend, so only GETs of the public decks path are counted.
    // The result is a copy and does not follow later requests.
    std::vector<RecordedRequest> pageRequests() const {
        std::vector<RecordedRequest> out;
        for (const auto& r : backend.requests())
            if (r.method == "GET" && r.path == kPublicDecksPath) out.push_back(r);
        return out;
    }
    static std::string query(const RecordedRequest& r, const char* name) { return r.queryValue(name).value_or("<none>"); }

    std::shared_ptr<ManualDebounceTimers> timers;
};

using SharedDecksSectionModelTest = SharedDecksTest;
using PublicDecksGridModelTest = SharedDecksTest;

TEST_F(SharedDecksTest, TheGateFollowsTheFlagsAndTheUser) {
    enum class Who { nobody, anonymous, user };
    struct Case {
        const char* sharedLists;
        const char* wordsSync;
        Who who;
        bool shown;
    };
    // With nobody signed in the section is hidden whatever the flags say. An anonymous user needs
    // only `shared_lists`, so "on" with `words_sync` "off" shows it. A signed-in user needs both,
    // so the same pair hides it.
    const Case cases[] = {
        {"on", "on", Who::nobody, false},      {"off", "on", Who::anonymous, false},
        {"on", "off", Who::anonymous, true},   {"on", "on", Who::user, true},
        {"on", "off", Who::user, false},       {"testers", "on", Who::user, false},  // this phone is no tester
        {"off", "on", Who::user, false},
    };
    for (const auto& c : cases) {
        remote->values["shared_lists"] = c.sharedLists;
        remote->values["words_sync"] = c.wordsSync;
        if (c.who == Who::nobody) signOut();
        else if (c.who == Who::anonymous) signInAnonymously();
        else signIn(QStringLiteral("u1"));
        EXPECT_EQ(showSharedDecksProvider(), c.shown) << c.sharedLists << " " << c.wordsSync << " " << int(c.who);
    }
}

TEST_F(SharedDecksTest, CardWidthsAndSubtitles) {
    // The width stays between 120 and 200. A screen of 400 falls in between at 154, screens of 200
    // and 320 both give the lower bound, and 600 and 1000 both give the upper one.
    const std::pair<double, double> widths[] = {{400, 154}, {320, 120}, {600, 200}, {200, 120}, {1000, 200}};
    for (const auto& [screen, card] : widths) EXPECT_DOUBLE_EQ(SharedDecks::cardWidth(screen), card) << screen;

    struct Case {
        bool own;
        const char* owner;
        QString subtitle;
    };
    // Ownership is decided first, so "Ann" is ignored on an own deck. Otherwise the name is
    // trimmed, and a name of blanks only counts as no name and gives the general learner text.
    const Case cases[] = {
        {true, "Ann", tr("shared_list.deck.by_you")},
        {false, "  Ann ", tr("shared_list.deck.by", {"Ann"})},
        {false, "  ", tr("shared_list.deck.by_learner")},
    };
    for (const auto& c : cases) {
        PublicDeck deck;
        deck.isOwn = c.own;
        deck.ownerName = QString::fromUtf8(c.owner);
        EXPECT_EQ(SharedDecks::publicDeckSubtitle(deck), c.subtitle) << c.owner;
    }
}

TEST_F(SharedDecksSectionModelTest, OwnSharedDecksOfEveryCourseWithTheirCounts) {
    // The sync id is what ties a stored list to its share. "sync-2" has no share in the answer
    // below, so that list must not appear.
    const WordList animals = storeDeck(QStringLiteral("Animals"), {gato, perro}, QStringLiteral("sync-1"));
    storeDeck(QStringLiteral("Not shared"), {gato}, QStringLiteral("sync-2"));
    // a deck of another course of the same user
    const LearningCourse german = storeCourse("de-DE_es-ES", "u1");
    // `storeDeck` files lists under the fixture's course, so a list of the German course is built
    // by hand. It gets no terms, which matters for its word count below.
    WordList other = WordList::create(QStringLiteral("Tiere"), {.course = german, .languagePair = german.languagePair(),
                                                                .source = WordListSource::createdByUser});
    other.syncId = QStringLiteral("sync-3");
    db().writeTxn([&] { WordListLinks::putWithLinks(db(), other); });
    backend.script("GET", "/api/v1/public/user-data/term-list-shares",
                   ScriptedAnswer::json({{"enabled", true},
                                         {"shares", Json::array({{{"list_client_id", "sync-1"},
                                                                  {"code", "abcd2345"},
                                                                  {"visibility", "public"},
                                                                  {"word_count", 0},
                                                                  {"opened_count", 4}},
                                                                 {{"list_client_id", "sync-3"},
                                                                  {"code", "efgh2345"},
                                                                  {"visibility", "link"},
                                                                  {"word_count", 9},
                                                                  {"hidden", true}}})}}));
    SharedDecksSectionModel section;
    // The model starts loading by itself when it is created, so the test waits for the status
    // instead of calling a load.
    ASSERT_TRUE(waitUntil([&] { return section.status() == QStringLiteral("data"); }));
    const QVariantList decks = section.decks();
    ASSERT_EQ(decks.size(), 2);
    const QVariantMap first = decks[0].toMap();
    EXPECT_EQ(first["title"].toString(), "Animals");
    // The row carries the id of the stored list, not the code or client id of the share.
    EXPECT_EQ(first["listId"].toDouble(), double(animals.id));
    EXPECT_EQ(first["wordCount"].toDouble(), 2) << "a share of 0 words shows the linked terms";
    EXPECT_EQ(first["openedCount"].toDouble(), 4);
    EXPECT_EQ(first["subtitle"].toString(), tr("shared_list.deck.by_you"));
    const QVariantMap second = decks[1].toMap();
    EXPECT_EQ(second["title"].toString(), "Tiere");
    // The stored list is empty, so 9 can only come from the share. A count above 0 is taken as it
    // is; only 0 falls back to the linked terms.
    EXPECT_EQ(second["wordCount"].toDouble(), 9);
    EXPECT_TRUE(second["hidden"].toBool());
    EXPECT_EQ(second["visibility"].toString(), "link");

    // an anonymous user has no shares: an empty section without a request
    backend.clearRequests();
    signInAnonymously();
    // The status is already "data" from the earlier user, so waiting for it alone could pass
    // before the change has taken effect. The empty list shows that the new user was handled.
    ASSERT_TRUE(waitUntil([&] { return section.status() == QStringLiteral("data") && section.decks().isEmpty(); }));
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(PublicDecksGridModelTest, TypingQuicklySendsOneRequestAfterTheLastLetter) {
    // The answer has to be scripted before the grid exists, because the grid sends its first
    // request on creation.
    backend.script("GET", kPublicDecksPath, ScriptedAnswer::json(publicPageJson(0, 3, false)));
    PublicDecksGridModel grid;
    ASSERT_TRUE(waitUntil([&] { return !grid.loading() && grid.decks().size() == 3; }));
    ASSERT_EQ(pageRequests().size(), 1u);
    // The course is en-US, but the request carries only the language without its region.
    EXPECT_EQ(query(pageRequests()[0], "learning_language_code"), "en");
    EXPECT_EQ(query(pageRequests()[0], "search"), "<none>");
    backend.clearRequests();

    // Each letter restarts the 400 ms wait. The first two get only 150 ms before the next one
    // arrives, and after "cat" 399 ms are still too few, although 699 ms have passed since the
    // first letter.
    grid.setQuery(QStringLiteral("c"));
    timers->advance(150);
    grid.setQuery(QStringLiteral("ca"));
    timers->advance(150);
    grid.setQuery(QStringLiteral("cat"));
    timers->advance(399);
    // `search` is the applied text, not the typed one, so it stays empty until the wait is over.
    EXPECT_EQ(grid.search(), QString());
    EXPECT_TRUE(pageRequests().empty());
    timers->advance(1);
    EXPECT_EQ(grid.search(), QStringLiteral("cat"));
    ASSERT_TRUE(waitUntil([&] { return !grid.loading(); }));
    const auto sent = pageRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(query(sent[0], "search"), "cat");
    EXPECT_EQ(query(sent[0], "offset"), "0");
    EXPECT_EQ(query(sent[0], "limit"), "20");

    // a trailing blank changes nothing; clearing goes back to the unsearched first page
    grid.setQuery(QStringLiteral("cat "));
    timers->advance(400);
    // The count is still the one request for "cat": the trimmed text equals the applied search, so
    // nothing is reloaded.
    EXPECT_EQ(pageRequests().size(), 1u);
    EXPECT_FALSE(grid.loading());
    grid.setQuery(QString());
    timers->advance(400);
    ASSERT_TRUE(waitUntil([&] { return !grid.loading(); }));
    ASSERT_EQ(pageRequests().size(), 2u);
    // Index 1 is the second request since the clearing above. An empty search leaves the parameter
    // out instead of sending an empty value.
    EXPECT_EQ(query(pageRequests()[1], "search"), "<none>");
    EXPECT_EQ(query(pageRequests()[1], "offset"), "0");
}

TEST_F(PublicDecksGridModelTest, PagesLoadNearTheEndOneAtATime) {
    backend.script("GET", kPublicDecksPath, ScriptedAnswer::json(publicPageJson(0, 20, true)));
    PublicDecksGridModel grid;
    grid.setQuery(QStringLiteral("cat"));
    timers->advance(400);
    ASSERT_TRUE(waitUntil([&] { return !grid.loading() && grid.decks().size() == 20 && grid.more(); }));
    // The requests of the first page are forgotten here, so the counts at the end cover pages 2
    // and 3 only.
    backend.clearRequests();

    // far from the end: nothing; within 600 points (also above the screen's bottom): page 1
    grid.checkLoadMore(600);
    grid.checkLoadMore(100, false);
    EXPECT_EQ(grid.pageCount(), 1);
    ScriptedAnswer slow = ScriptedAnswer::json(publicPageJson(20, 20, true));
    // The delay keeps page 2 in flight long enough to look at the state between the request and
    // its answer.
    slow.delayMs = 300;
    backend.script("GET", kPublicDecksPath, slow);
    grid.checkLoadMore(-50);
    EXPECT_EQ(grid.pageCount(), 2);
    EXPECT_TRUE(grid.loading());
    EXPECT_EQ(grid.decks().size(), 20) << "loaded decks stay while the next page loads";
    // The view may report its position repeatedly while scrolling. A report during loading must
    // not raise the page count, or a page would be asked for too early.
    grid.checkLoadMore(-50);
    EXPECT_EQ(grid.pageCount(), 2) << "one page in flight";
    ASSERT_TRUE(waitUntil([&] { return !grid.loading() && grid.decks().size() == 40; }));

    // The last page is short, 5 decks instead of 20, and says that no more follow, so the total
    // becomes 40 + 5 = 45.
    backend.script("GET", kPublicDecksPath, ScriptedAnswer::json(publicPageJson(40, 5, false)));
    grid.checkLoadMore(100);
    ASSERT_TRUE(waitUntil([&] { return !grid.loading() && grid.decks().size() == 45; }));
    EXPECT_FALSE(grid.more());
    grid.checkLoadMore(100);
    EXPECT_EQ(grid.pageCount(), 3) << "the last page stops the loading";

    const auto sent = pageRequests();
    ASSERT_EQ(sent.size(), 2u);
    // The offset is the number of decks on the earlier pages: page 3 starts after 2 × 20 = 40. The
    // search goes with the later pages too, so they continue the same result.
    EXPECT_EQ(query(sent[1], "offset"), "40");
    EXPECT_EQ(query(sent[1], "limit"), "20");
    EXPECT_EQ(query(sent[1], "search"), "cat");
    // The index counts from 0, so the last of 45 decks is number 44. Its code shows that pages are
    // appended in order.
    EXPECT_EQ(grid.decks()[44].toMap()["code"].toString(), "deck2044");
}

TEST_F(PublicDecksGridModelTest, PausedOrGatedPagesAreEmpty) {
    // the server paused shared lists: an empty page and the empty note
    backend.script("GET", kPublicDecksPath, ScriptedAnswer::json(Json{{"enabled", false}}));
    {
        // The paused answer has neither decks nor a `has_more` value, and the grid still finishes
        // loading. The block ends this grid's life before the next answer is scripted, so it
        // cannot take part in the later checks.
        PublicDecksGridModel grid;
        ASSERT_TRUE(waitUntil([&] { return !grid.loading(); }));
        EXPECT_TRUE(grid.decks().isEmpty());
        EXPECT_FALSE(grid.showsGrid());
        EXPECT_EQ(grid.noteKey(), "shared_list.tab.others_empty");
    }
    // a search without results names the search
    backend.script("GET", kPublicDecksPath, ScriptedAnswer::json(publicPageJson(0, 0, false)));
    {
        PublicDecksGridModel grid;
        grid.setQuery(QStringLiteral("zzz"));
        timers->advance(400);
        // The search is part of the condition because an unsearched load would also end without
        // decks, but with the other note.
        ASSERT_TRUE(waitUntil([&] { return !grid.loading() && grid.search() == "zzz"; }));
        EXPECT_EQ(grid.noteKey(), "shared_list.tab.no_results");
    }
    // gated: no request at all
    remote->values["shared_lists"] = "testers";
    // Clearing has to come before the grid is created, since an ungated grid would send its
    // request straight away.
    backend.clearRequests();
    PublicDecksGridModel grid;
    // A closed gate must still end the loading state, or the page would wait for an answer to a
    // request that was not sent.
    ASSERT_TRUE(waitUntil([&] { return !grid.loading(); }));
    EXPECT_TRUE(grid.decks().isEmpty());
    EXPECT_TRUE(pageRequests().empty());
}

}  // namespace
}  // namespace tavirol::test
