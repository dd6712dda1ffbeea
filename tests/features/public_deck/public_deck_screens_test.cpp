// The legacy public-deck screens, over the older backend on loopback.
#include "features/public_deck/public_deck_view_model.h"
#include "features/public_deck_create/create_public_deck_view_model.h"
#include "features/public_deck_create/public_deck_sheets.h"
#include "public_deck_fixture.h"
#include "support/screen_harness.h"

#include <QQuickItem>

namespace tavirol::test {
namespace {

// A sheet's content on the sheet's colour, as the page stack shows it.
QByteArray sheetQml(const char* type) {
    return QByteArray("import QtQuick\nimport Tavirol\nRectangle {\n color: Theme.colors.surfaceContainerHighest\n"
                      " width: 390; height: 844\n property var model\n ") +
           type + " { x: 32; y: 40; width: 326; model: parent.model }\n}\n";
}

PublicDeckAllInfoModel deckOf(const std::string& id, bool own) {
    Json j = publicDeckJson(id, own ? "user-1" : "someone", own ? "My kitchen" : "Travel words");
    j["isUserOwnDeck"] = own;
    j["downloadsCount"] = own ? 0 : 12;
    j["description"] = "Words for the first days abroad";
    return PublicDeckAllInfoModel::fromJson(j);
}

Json termsJson() {
    return Json::array({Json{{"id", "t1"}, {"text", "ticket"}, {"translation", "billete"}, {"example", "I lost my ticket."},
                             {"english", "ticket"}, {"order", 0}},
                        Json{{"id", "t2"}, {"text", "luggage"}, {"translation", "equipaje"}, {"example", ""},
                             {"english", "luggage"}, {"order", 1}},
                        Json{{"id", "t3"}, {"text", "passport"}, {"translation", "pasaporte"}, {"example", ""},
                             {"english", "passport"}, {"order", 2}}});
}

using PublicDeckSectionAllScreenTest = PublicDeckTest;

TEST_F(PublicDeckSectionAllScreenTest, ShowsVisitedAndPagedDecksAndSearches) {
    backend.script("GET", "/public-deck/deck/visited", ScriptedAnswer::json(Json::array({publicDeckJson("v0", "x", "Visited deck")})));
    backend.script("GET", "/public-deck/deck/all",
                   {ScriptedAnswer::slow(4000, publicDeckPage("a", 10)), ScriptedAnswer::json(Json::array())});
    session->synced = false;  // the visited decks wait for the login
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nRectangle { color: Theme.pageBackground; width: 390; height: 844\n"
                          " PublicDeckSectionAll { x: 16; width: 358 } }"))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckSkeletons") != nullptr; }));
    h.savePng("public_deck_list_loading");

    session->changeLogin(true);
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckCard_10") != nullptr; }));
    // A full page may have more: the indicator waits below the cards.
    EXPECT_TRUE(h.find("public_deck_section_all_load_more") != nullptr) << [&] {
        std::string out;
        for (const auto& r : backend.requests()) out += r.target + "\n";
        return out;
    }();
    h.savePng("public_deck_list");

    h.type("zz", "publicDeckSearchField");
    EXPECT_TRUE(h.find("publicDeckSearchClear") != nullptr);
    timers->advance(500);
    ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckCard_1") == nullptr && h.find("publicDeckCard_0") != nullptr; }));
    h.savePng("public_deck_list_search");
    EXPECT_EQ(requestsTo("/public-deck/deck/all").back().queryValue("search"), "zz");
    ASSERT_TRUE(h.click("publicDeckSearchClear"));
    EXPECT_TRUE(h.waitFor([&] { return h.find("publicDeckCard_10") != nullptr; })) << "the kept first page is back";
    EXPECT_EQ(h.find("publicDeckSearchClear"), nullptr);
}

using PublicDeckViewModalScreenTest = PublicDeckTest;

TEST_F(PublicDeckViewModalScreenTest, ForeignAndOwnDecks) {
    backend.script("GET", "/public-deck/terms/f1", ScriptedAnswer::json(termsJson()));
    backend.script("GET", "/public-deck/terms/o1", ScriptedAnswer::json(termsJson()));
    backend.script("POST", "/public-deck/deck/f1/visit", ScriptedAnswer::empty(201));
    backend.script("POST", "/public-deck/deck/o1/visit", ScriptedAnswer::empty(201));
    struct Case {
        bool own;
        const char* id;
        const char* picture;
    };
    for (const Case c : {Case{false, "f1", "public_deck_view"}, Case{true, "o1", "public_deck_view_own"}}) {
        PublicDeckViewModel model(deckOf(c.id, c.own), false);
        model.start();
        ScreenHarness h;
        ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nRectangle { color: Theme.colors.surface; width: 390; height: 844\n"
                              " property var model\n PublicDeckViewModal { width: 390; model: parent.model } }",
                              {{"model", QVariant::fromValue(static_cast<QObject*>(&model))}}))
            << h.lastErrors().toStdString();
        ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckTermMark_2") != nullptr; }));
        EXPECT_EQ(h.find("publicDeckEdit") != nullptr, c.own);
        EXPECT_EQ(h.find("publicDeckOwnerLine") != nullptr, !c.own);
        EXPECT_EQ(h.find("publicDeckDownloadsChip") != nullptr, !c.own);
        if (!c.own) {
            EXPECT_EQ(h.text("publicDeckOwnerName"), "Ann");
            ASSERT_TRUE(h.click("publicDeckTermMark_0"));
            ASSERT_TRUE(h.click("publicDeckTermMark_2"));
            ASSERT_TRUE(h.waitFor([&] { return h.find("publicDeckAddSelected") != nullptr; }));
            h.click("publicDeckTermMark_0");
            ASSERT_TRUE(h.waitFor([&] { return model.chosenCount() == 1; }));
        }
        h.savePng(c.picture);
        EXPECT_TRUE(h.waitFor([&] { return !requestsTo(std::string("/public-deck/deck/") + c.id + "/visit").empty(); }));
    }
}

using CreatePublicDeckScreenTest = PublicDeckTest;

TEST_F(CreatePublicDeckScreenTest, CreateAndEditForms) {
    {
        ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile("features/public_deck_create/CreatePublicDeckScreen.qml")) << h.lastErrors().toStdString();
        EXPECT_EQ(h.find("createPublicDeckVisibility"), nullptr);
        EXPECT_EQ(h.find("createPublicDeckDelete"), nullptr);
        EXPECT_EQ(h.find("createPublicDeckSubmit"), nullptr);
        h.type("Kitchen", "createPublicDeckNameInput");
        auto* vm = h.root()->findChild<CreatePublicDeckViewModel*>();
        ASSERT_TRUE(vm);
        vm->addWords({QVariantMap{{"text", "spoon"}, {"translation", "cuchara"}, {"example", "Stir with a spoon."}},
                      QVariantMap{{"text", "fork"}, {"translation", "tenedor"}}});
        ASSERT_TRUE(h.waitFor([&] { return h.find("createPublicDeckSubmit") != nullptr; }));
        h.savePng("public_deck_create");
    }
    session->synced = true;
    backend.script("GET", "/public-deck/deck/all-user-owned", ScriptedAnswer::json(Json::array({[] {
                       Json d = publicDeckJson("o1", "user-1", "My kitchen");
                       d["isUserOwnDeck"] = true;
                       return d;
                   }()})));
    backend.script("GET", "/public-deck/terms/o1", ScriptedAnswer::json(termsJson()));
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile("features/public_deck_create/CreatePublicDeckScreen.qml", {{"deckId", "o1"}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find("createPublicDeckTerm_2") != nullptr; }));
    EXPECT_TRUE(h.find("createPublicDeckVisibility") != nullptr);
    EXPECT_TRUE(h.find("createPublicDeckDelete") != nullptr);
    EXPECT_EQ(h.text("createPublicDeckCount"), "3 words");
    h.savePng("public_deck_edit");
}

using CreatePublicDeckSuccessModalScreenTest = PublicDeckTest;

TEST_F(CreatePublicDeckSuccessModalScreenTest, AFailureOffersRetryAndTheEditor) {
    backend.script("POST", "/public-deck/deck/create", ScriptedAnswer::text("down", 500));
    PublicDeckResultModel model(CreatePublicDeckModel{.name = "Kitchen", .terms = {{"a", "b", "", "", 0}}});
    run(model.send());
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(sheetQml("CreatePublicDeckSuccessModal"), {{"model", QVariant::fromValue(static_cast<QObject*>(&model))}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text("publicDeckResultErrorTitle"), "The deck was not published");
    EXPECT_TRUE(h.find("publicDeckResultRetry") != nullptr);
    EXPECT_TRUE(h.find("publicDeckResultBackToEditor") != nullptr);
    h.savePng("public_deck_create_result_error");
}

using CreatePublicDeckWordsSourceModalScreenTest = PublicDeckTest;

TEST_F(CreatePublicDeckWordsSourceModalScreenTest, OffersTheTwoSources) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml("import QtQuick\nimport Tavirol\nRectangle { color: Theme.colors.surfaceContainerHighest;"
                          " width: 390; height: 844\n CreatePublicDeckWordsSourceModal { x: 32; y: 40; width: 326 } }"))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text("publicDeckAddNewOption"), "Type a new word");
    EXPECT_EQ(h.text("publicDeckPickFromGroupOption"), "Pick from my lists");
    h.savePng("public_deck_words_source");
}

}  // namespace
}  // namespace tavirol::test
