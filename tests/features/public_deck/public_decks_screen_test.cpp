// The decks tab of the explore screen: which sections show for the gate and the moved old
// decks, and the tab itself in English over the real database, with the shared decks, the
// legacy decks only, and an empty public grid.
#include "../shared_list/own_deck_test_base.h"
#include "api/api_service.h"
#include "features/public_deck/public_decks_screen.h"
#include "features/shared_list/shared_decks.h"
#include "public_deck_fixture.h"
#include "shared/repositories/feature_reveal_repository.h"
#include "shared/services/feature_reveal_service.h"
#include "support/screen_harness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The gate decides first: with shared decks off, both rows give the same two legacy sections
// whatever the moved flag says. With the gate on, unmoved decks keep an older section for the
// user's own decks and a retitled section for all legacy decks. Moved decks leave just the shared
// decks and the public grid.
TEST(PublicDecksSectionsTest, TheSectionsFollowTheGateAndTheMovedDecks) {
    const QString older = QStringLiteral("shared_list.tab.older_others");
    struct Case {
        bool shared;
        bool moved;
        PublicDecksSections sections;
    };
    const Case cases[] = {
        {false, false, {.ownLegacy = true, .allLegacy = true}},
        {false, true, {.ownLegacy = true, .allLegacy = true}},
        {true, false,
         {.sharedDecks = true, .olderOwnLegacy = true, .publicGrid = true, .allLegacy = true, .allLegacyTitleKey = older}},
        {true, true, {.sharedDecks = true, .publicGrid = true}},
    };
    // Both flags are streamed into the failure text, because the rows share one assertion and the
    // line number can't tell them apart.
    for (const auto& c : cases) EXPECT_EQ(PublicDecksSections::of(c.shared, c.moved), c.sections) << c.shared << c.moved;
}

// Builds one deck of the public shared-lists answer, with values derived from i so that cards
// differ. For i = 3 the code is deck3003, the title "At the market", with 15 words and 9 openings.
// Titles repeat from i = 4 on.
Json gridDeckJson(int i, bool own, const char* owner) {
    return Json{{"code", QStringLiteral("deck%1").arg(3000 + i).toStdString()},
                {"title", std::vector<std::string>{"Kitchen talk", "Travel phrases", "Office words", "At the market"}[i % 4]},
                {"owner_name", owner},
                {"is_own", own},
                {"word_count", 12 + i},
                {"opened_count", 3 * i},
                {"cover_image_urls", Json::array()},
                {"cover_words", Json::array({"cup", "plate", "spoon", "fork"})}};
}

// Runs the tab against a scripted HTTP backend through a real ApiService. SetUp gives each
// endpoint a default answer, and a test scripts the same path again before loadTab when it needs
// other data. Flags in remote->values must also be set before the screen loads.
class PublicDecksScreenTest : public OwnDeckTest {
protected:
    void SetUp() override {
        OwnDeckTest::SetUp();
        session = std::make_shared<FakePublicDeckSession>();
        publicDeckSessionPod.overrideWith(session);
        // The service is the real one and just its address points at the scripted backend, so
        // paths and query values are checked as they are sent.
        apiServicePod.overrideWith(
            std::make_shared<ApiService>(backend.baseUrl(), QStringLiteral("anon-key"), HttpTimeouts{5000, 5000, 5000}));
        backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::json(Json::object()));
        backend.script("GET", "/public-deck/deck/visited", ScriptedAnswer::json(Json::array()));
        // The defaults describe a user with nothing of their own: three legacy decks by others, no
        // own legacy deck, no shares and an empty public grid.
        backend.script("GET", "/public-deck/deck/all", ScriptedAnswer::json(publicDeckPage("a", 3)));
        backend.script("GET", "/public-deck/deck/all-user-owned", ScriptedAnswer::json(Json::array()));
        // Enabled with an empty list is not the same as switched off: the shared sections still
        // show, with their empty notes.
        backend.script("GET", "/api/v1/public/user-data/term-list-shares",
                       ScriptedAnswer::json({{"enabled", true}, {"shares", Json::array()}}));
        backend.script("GET", "/api/v1/public/shared-lists",
                       ScriptedAnswer::json({{"enabled", true}, {"decks", Json::array()}, {"has_more", false}}));
    }
    // A failed load records the QML errors and returns at once, without waiting for a page that
    // can't come. Success means just that the page object exists. Its data may still be on the
    // way, so each test waits for the cards, notes or tips it needs.
    bool loadTab(ScreenHarness& h) {
        const bool loaded = h.loadModuleFile(QStringLiteral("features/explore/ExploreScreen.qml"), {{"initialTab", "publicDecks"}});
        if (!loaded) ADD_FAILURE() << h.lastErrors().toStdString();
        return loaded && h.waitFor([&] { return h.find("publicDecksScreen") || h.find("explorePublicDecksPage"); });
    }
    // Finding an item is not enough, since a section can exist while hidden or collapsed to zero
    // height. A missing item also counts as not shown, so a negative check passes whether the item
    // is hidden or was never created.
    static bool shown(ScreenHarness& h, const char* name) {
        auto* item = h.find(QString::fromLatin1(name));
        return item && item->isVisible() && item->height() > 0;
    }
    // Compares the path without the query, so differing offsets or searches on one endpoint are
    // returned together, in recorded order. The log covers the time since the last clearRequests.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<RecordedRequest> out;
        for (auto& r : backend.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // The test and the pod hold the same fake, so a change made here reaches the code under test.
    std::shared_ptr<FakePublicDeckSession> session;
};

// Covers the tab once the old decks have moved: one own shared deck above a grid of four public
// ones, and no legacy section.
TEST_F(PublicDecksScreenTest, SharedDecksAndThePublicGrid) {
    remote->values["are_old_decks_moved"] = "true";
    // The id "sync-1" has to equal list_client_id in the share below, as that is what ties the
    // local list to its share.
    storeDeck(QStringLiteral("Animals"), {gato, perro}, QStringLiteral("sync-1"));
    backend.script("GET", "/api/v1/public/user-data/term-list-shares",
                   ScriptedAnswer::json({{"enabled", true},
                                         {"shares", Json::array({{{"list_client_id", "sync-1"},
                                                                  {"code", "abcd2345"},
                                                                  {"visibility", "public"},
                                                                  {"word_count", 2},
                                                                  {"opened_count", 5},
                                                                  {"cover_words", Json::array({"gato", "perro"})}}})}}));
    // The four decks cover the subtitle cases: 0 and 3 have a named owner, 1 is the user's own and
    // 2 has a blank for a name.
    backend.script("GET", "/api/v1/public/shared-lists",
                   ScriptedAnswer::json({{"enabled", true},
                                         {"decks", Json::array({gridDeckJson(0, false, "Marta"), gridDeckJson(1, true, "Ann"),
                                                                gridDeckJson(2, false, " "), gridDeckJson(3, false, "Leo")})},
                                         {"has_more", false}}));
    ScreenHarness h;
    ASSERT_TRUE(loadTab(h));
    // Shares and public decks come from separate requests that may finish in either order, so the
    // checks wait for a card from each. Card 3 is the last of the grid, so the cards before it are
    // there too.
    ASSERT_TRUE(h.waitFor([&] { return h.find("sharedDeckCard_0") && h.find("publicDeckGridCard_3"); }));
    EXPECT_EQ(h.text("sharedDecksTitle"), tr("public_deck.view.sections.user_decks.title"));
    // The two leading blanks belong to the text itself and must stay in the expected value.
    EXPECT_EQ(h.text("sharedDecksCount"), "  1");
    EXPECT_EQ(h.text("publicDecksGridTitle"), tr("shared_list.tab.others_title"));
    // Being the user's own deck wins over the owner name: the answer says "Ann", yet the card says
    // it is by you.
    EXPECT_EQ(h.find("publicDeckGridCard_1")->property("subtitle").toString(), tr("shared_list.deck.by_you"));
    // A name of a single blank is treated like no name, so the card falls back to the general
    // learner wording.
    EXPECT_EQ(h.find("publicDeckGridCard_2")->property("subtitle").toString(), tr("shared_list.deck.by_learner"));
    EXPECT_EQ(h.find("publicDeckGridCard_0")->property("subtitle").toString(), tr("shared_list.deck.by", {"Marta"}));
    // 390 points wide: (390 − 92) / 2 = 149
    EXPECT_EQ(h.find("sharedDeckCard_0")->width(), 149);
    // the old decks moved: no legacy section
    EXPECT_FALSE(h.find("publicDeckSectionAll"));
    // These use find and not shown(), so the sections must be absent and not just hidden.
    EXPECT_FALSE(h.find("publicDeckSectionOlder"));
    EXPECT_FALSE(h.find("publicDeckSectionUserOwned"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("explore_public_decks_shared"));

    // a tap on the own deck opens its page
    ASSERT_TRUE(h.click("sharedDeckCard_0"));
    // Just the start of the location is compared, which leaves the deck's own part of the route
    // open.
    EXPECT_TRUE(h.waitFor([&] { return appNavigationPod().currentLocation().startsWith("/shared-deck"); }));
}

// Four cards don't fill the view, so the end of the grid is visible from the start. The next page
// must then load by itself, because a user with nothing to scroll could never ask for it.
TEST_F(PublicDecksScreenTest, AShortPageWhoseEndShowsLoadsTheNextWithoutScrolling) {
    remote->values["are_old_decks_moved"] = "true";
    Json first = Json::array();
    for (int i = 0; i < 4; ++i) first.push_back(gridDeckJson(i, false, "Marta"));
    // The two answers are served in order: four decks with more to come, then two decks that end
    // the list.
    backend.script("GET", "/api/v1/public/shared-lists",
                   {ScriptedAnswer::json({{"enabled", true}, {"decks", first}, {"has_more", true}}),
                    ScriptedAnswer::json({{"enabled", true},
                                          {"decks", Json::array({gridDeckJson(4, false, "Leo"), gridDeckJson(5, false, "Leo")})},
                                          {"has_more", false}})});
    ScreenHarness h;
    ASSERT_TRUE(loadTab(h));
    // The first page fills cards 0 to 3, so card 5 can exist only after the second page has been
    // appended to it.
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckGridCard_5") != nullptr; }));
    std::vector<std::string> offsets;
    for (const auto& r : backend.requests())
        if (r.path == "/api/v1/public/shared-lists") offsets.push_back(r.queryValue("offset").value_or(""));
    // The second offset is 20 although the first page held just four decks, so the offset grows by
    // a fixed step and not by the number received. The exact list also shows that has_more = false
    // stopped a third request.
    EXPECT_EQ(offsets, (std::vector<std::string>{"0", "20"}));
}

// Before the move, shared and legacy sections stand side by side. The test then pulls to refresh,
// and at last removes the user's own legacy decks.
TEST_F(PublicDecksScreenTest, BothGenerationsWhileTheOldDecksHaveNotMoved) {
    remote->values["are_old_decks_moved"] = "false";
    // Two decks, both the user's own, which fill publicDeckOwnCard_0 and _1 in the older section.
    backend.script("GET", "/public-deck/deck/all-user-owned", ScriptedAnswer::json(publicDeckPage("mine", 2, 2)));
    ScreenHarness h;
    ASSERT_TRUE(loadTab(h));
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckOwnCard_1") && h.find("publicDeckCard_2"); }));
    EXPECT_TRUE(shown(h, "sharedDecksSection"));
    EXPECT_TRUE(shown(h, "publicDeckSectionOlder"));
    EXPECT_EQ(h.text("publicDeckUserOwnedTitle"), tr("shared_list.decks.older_title"));
    EXPECT_FALSE(shown(h, "publicDeckUserOwnedCreate")) << "older decks have no create button";
    EXPECT_TRUE(shown(h, "publicDecksGrid"));
    ASSERT_TRUE(h.find("publicDeckSectionAll"));
    EXPECT_EQ(h.find("publicDeckSectionAll")->property("title").toString(), tr("shared_list.tab.older_others"));

    // pulled far enough and let go, the shares, the public pages and the legacy browsing
    // ask again, and the legacy section shows the new answer
    backend.script("GET", "/public-deck/deck/all", ScriptedAnswer::json(Json::array({publicDeckJson("f0", "x", "Fresh deck")})));
    // The first load already asked these paths. Without clearing the log, the checks after the
    // pull would pass on those earlier requests.
    backend.clearRequests();
    auto* scroll = h.find("publicDecksScroll");
    ASSERT_TRUE(scroll);
    // A negative contentY means the content is pulled down past its top. A pull of 40 must not
    // refresh and one of 100 must, so the threshold lies between them.
    scroll->setProperty("contentY", -40);
    // Setting contentY moves the content but is no gesture, so the end of the drag is signalled by
    // hand.
    QMetaObject::invokeMethod(scroll, "dragEnded");
    EXPECT_TRUE(backend.requests().empty()) << "a short pull does nothing";
    scroll->setProperty("contentY", -100);
    QMetaObject::invokeMethod(scroll, "dragEnded");
    const auto asked = [&](const std::string& path) { return !requestsTo(path).empty(); };
    EXPECT_TRUE(h.waitFor([&] {
        return asked("/api/v1/public/user-data/term-list-shares") && asked("/api/v1/public/shared-lists") &&
               asked("/public-deck/deck/all");
    }));
    EXPECT_TRUE(h.waitFor([&] {
        // Card object names carry just an index, so the fresh answer is recognised by the deck
        // name shown on a card.
        const auto names = h.findAll("publicDeckCardName");
        return std::any_of(names.begin(), names.end(), [](QQuickItem* n) { return n->property("text") == "Fresh deck"; });
    }));

    // without own legacy decks the older section goes
    backend.script("GET", "/public-deck/deck/all-user-owned", ScriptedAnswer::json(Json::array()));
    // A new script alone changes nothing on screen. The providers have to be invalidated before
    // they ask again and get the empty list.
    invalidateAllPublicDeckProviders();
    EXPECT_TRUE(h.waitFor([&] { return !shown(h, "publicDeckSectionOlder"); }));
}

// Only one deck tip shows at a time: the one for viewing a deck first, and the one for creating a
// deck once viewing counts as revealed.
TEST_F(PublicDecksScreenTest, TheDeckTooltipsFollowTheFeatureInTurn) {
    featureRevealServicePod.overrideWith(std::make_shared<FeatureRevealService>(true, std::make_shared<FeatureRevealRepository>()));
    // With these features already revealed, the deck tips are next in turn. This has to happen
    // before the tab loads.
    for (auto code : {FeatureRevealCode::wordOfTheDay, FeatureRevealCode::exploreGroups, FeatureRevealCode::typeNecessaryWord,
                      FeatureRevealCode::listOfWords, FeatureRevealCode::manageWords, FeatureRevealCode::groupsSelection,
                      FeatureRevealCode::createStory, FeatureRevealCode::createList})
        run(featureRevealServicePod().revealFeature(code));
    // The tips point at legacy sections, and those exist only while the old decks have not moved.
    remote->values["are_old_decks_moved"] = "false";
    ScreenHarness h;
    ASSERT_TRUE(loadTab(h));
    // viewing a deck comes first, over every legacy deck's section; creating one next
    ASSERT_TRUE(h.waitFor([&] { return shown(h, "publicDeckToViewTip"); }));
    EXPECT_FALSE(shown(h, "publicDeckCreateTip"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("explore_public_decks_view_tip"));
    // it points at the section's top, wherever the sections above left it
    auto* tip = h.find("publicDeckToViewTip");
    auto* legacy = h.find("publicDeckSectionAll");
    // Tip and section have different parents, so both edges are mapped to scene coordinates before
    // they are compared.
    const qreal tipBottom = tip->mapToScene(QPointF(0, tip->height())).y();
    const qreal sectionTop = legacy->mapToScene(QPointF(0, 0)).y();
    // The tip overlaps the section by 48 units. With the section's top at 300, its bottom edge
    // must lie between 347 and 349.
    EXPECT_NEAR(tipBottom, sectionTop + 48, 1);
    run(featureRevealServicePod().revealFeature(FeatureRevealCode::publicDeckToView));
    // Both conditions sit in one wait, so the test goes on only once the swap is complete, with
    // one tip gone and the other there.
    EXPECT_TRUE(h.waitFor([&] { return shown(h, "publicDeckCreateTip") && !shown(h, "publicDeckToViewTip"); }));
    h.waitForAnimations();
    h.savePng(QStringLiteral("explore_public_decks_create_tip"));
}

// With the gate off, the first two rows of the sections table apply, so the moved flag needs no
// value here.
TEST_F(PublicDecksScreenTest, LegacyDecksOnlyWhenSharedDecksAreOff) {
    remote->values["shared_lists"] = "off";
    backend.script("GET", "/public-deck/deck/all-user-owned", ScriptedAnswer::json(publicDeckPage("mine", 2, 2)));
    Json privateDeck = publicDeckJson("mine9", "user-1", "Secret words");
    // The two changes drive separate parts of the card: isPublic = false brings the private mark,
    // and the empty owner name brings the "no name" text.
    privateDeck["isPublic"] = false;
    privateDeck["ownerName"] = "";
    backend.script("GET", "/public-deck/deck/all", ScriptedAnswer::json(Json::array({publicDeckJson("a0", "x", "Travel words"),
                                                                                     privateDeck})));
    ScreenHarness h;
    ASSERT_TRUE(loadTab(h));
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckOwnCard_1") && h.find("publicDeckCard_1"); }));
    // The shared sections must not exist at all when the gate is off.
    EXPECT_FALSE(h.find("sharedDecksSection"));
    EXPECT_FALSE(h.find("publicDecksGrid"));
    // The same section that is titled as older decks beside the shared ones has its normal title
    // here, and its create button.
    EXPECT_EQ(h.text("publicDeckUserOwnedTitle"), tr("public_deck.view.sections.user_decks.title"));
    EXPECT_TRUE(shown(h, "publicDeckUserOwnedCreate"));
    EXPECT_TRUE(shown(h, "publicDeckUserOwnedDescription")) << "creating is not revealed yet";
    ASSERT_TRUE(h.find("publicDeckSectionAll"));
    EXPECT_EQ(h.find("publicDeckSectionAll")->property("title").toString(), QString()) << "its own title";
    // the private deck without an owner name
    const auto privateMarks = h.findAll("publicDeckCardPrivate");
    const auto owners = h.findAll("publicDeckCardOwner");
    // Each lookup returns the matching items of all cards, and one match is enough. The mark is
    // shown in capitals, so the translation is upper-cased before comparing.
    EXPECT_TRUE(std::any_of(privateMarks.begin(), privateMarks.end(), [&](QQuickItem* i) {
        return i->property("text").toString() == tr("public_deck.view.state.privateAccess").toUpper();
    }));
    EXPECT_TRUE(std::any_of(owners.begin(), owners.end(), [&](QQuickItem* i) {
        return i->property("text").toString() == tr("public_deck.view.author.noName");
    }));
    h.waitForAnimations();
    h.savePng(QStringLiteral("explore_public_decks_legacy"));

    ASSERT_TRUE(h.click("publicDeckUserOwnedCreate"));
    EXPECT_TRUE(h.waitFor([&] { return appNavigationPod().currentLocation().startsWith("/new-public-deck"); }))
        << appNavigationPod().currentLocation().toStdString();
}

// The default scripts already answer with no shares and no public decks, so just the moved flag is
// set, which keeps the legacy sections away.
TEST_F(PublicDecksScreenTest, AnEmptyGridAndASearchWithoutResults) {
    remote->values["are_old_decks_moved"] = "true";
    ScreenHarness h;
    ASSERT_TRUE(loadTab(h));
    // The two notes depend on separate requests, so both are awaited before their texts are read.
    ASSERT_TRUE(h.waitFor([&] { return shown(h, "publicDecksNote") && shown(h, "sharedDecksEmpty"); }));
    EXPECT_EQ(h.text("publicDecksNote"), tr("shared_list.tab.others_empty"));
    EXPECT_EQ(h.text("sharedDecksEmpty"), tr("shared_list.decks.empty"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("explore_public_grid_empty"));

    // The click puts the focus into the field before the typing starts.
    ASSERT_TRUE(h.click("publicDecksSearchField"));
    h.type(QStringLiteral("zzz"), QStringLiteral("publicDecksSearchField"));
    // The whole text is asked for (an earlier answer, for "z", may show the note first).
    const auto searched = [&] {
        // The copy gives begin and end the same list to work on, while the backend may go on
        // recording.
        const auto requests = backend.requests();
        return std::any_of(requests.begin(), requests.end(), [](const auto& r) {
            // A request without a search parameter yields an empty optional, which never equals
            // "zzz", so the first load can't satisfy this.
            return r.path == "/api/v1/public/shared-lists" && r.queryValue("search") == "zzz";
        });
    };
    EXPECT_TRUE(h.waitFor(searched));
    // The grid is empty both times, and just the wording tells an empty catalogue from a search
    // without matches.
    EXPECT_TRUE(h.waitFor([&] { return h.text("publicDecksNote") == tr("shared_list.tab.no_results"); }));
}

}  // namespace
}  // namespace tavirol::test
