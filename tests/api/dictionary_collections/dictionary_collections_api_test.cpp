/*
 * Checks the collections API, from the queries it sends to the time it waits, and the conversion
 * of backend summaries into the records shown to the user. The first tests script a backend
 * answer, make the call and look at the request, the result or the exception. Optional localised
 * texts may be unusable without harm, whereas wrong types in the main fields fail the whole
 * catalogue. The time-out test uses delayed answers, and the last test works on plain records
 * without a backend.
 */
#include "api/api_test_base.h"
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "shared/models/dictionary_collection.h"
#include "support/qt_printers.h"

namespace tavirol::test {
namespace {

using DictionaryCollectionsApiTest = ApiTest;

const std::string kCollectionsBase = "/api/v1/public/collections";

TEST_F(DictionaryCollectionsApiTest, CatalogueSendsTheTagOnlyWhenGivenAndReadsEntries) {
    // The entries mix padded, empty and wrongly typed values, with a bare number between two
    // objects, so that one call shows which are repaired, skipped or read as absent.
    backend.script("GET", kCollectionsBase,
                   ScriptedAnswer::json(Json::array(
                       {{{"id", 12.7},
                         {"title", " Food "},
                         {"total_items", 40},
                         {"master_collection_slug", " food-a1 "},
                         {"image_url", ""},
                         {"category", {{"code", " topics "}, {"title", "Topics"}, {"localized_title", 5}}},
                         {"localized_title", " Comida "},
                         {"localized_description", 3}},
                        7,
                        {{"id", 13}, {"category", "not an object"}}})));
    const auto answer = run(dictionaryCollectionsApiPod().getCatalog("es-ES", std::nullopt));
    // Without a tag the parameter is missing altogether, not sent with an empty value.
    EXPECT_FALSE(backend.lastRequest().queryValue("ui_language"));
    EXPECT_EQ(backend.lastRequest().queryValue("language_code"), "es-ES");
    ASSERT_EQ(answer.collections.size(), 2u);  // the number is skipped
    const auto& food = answer.collections[0];
    // The fraction is cut, as with dictionary ids: 12.7 gives 12.
    EXPECT_EQ(food.id, 12);
    EXPECT_EQ(food.title, "Food");
    EXPECT_EQ(food.totalItems, 40);
    EXPECT_EQ(food.masterCollectionSlug, "food-a1");
    // An empty image address stays an empty text at this stage and does not become an absent
    // value.
    EXPECT_EQ(food.imageUrl, "");
    ASSERT_TRUE(food.category);
    EXPECT_EQ(food.category->code, "topics");
    // A number in an optional localised field reads as absent, whereas a number as the title fails
    // the catalogue in the next test.
    EXPECT_EQ(food.category->localizedTitle, std::nullopt);
    EXPECT_EQ(food.localizedTitle, "Comida");
    EXPECT_EQ(food.localizedDescription, std::nullopt);
    // The entry itself survives a category that is not an object; only its category is absent.
    EXPECT_FALSE(answer.collections[1].category);

    run(dictionaryCollectionsApiPod().getCatalog("es-ES", QStringLiteral("pt-BR")));
    EXPECT_EQ(backend.lastRequest().queryValue("ui_language"), "pt-BR");
}

TEST_F(DictionaryCollectionsApiTest, WrongShapesAndTypesFail) {
    // The catalogue must be a list and the items answer an object, so each call is given the shape
    // that the other one expects.
    backend.script("GET", kCollectionsBase, ScriptedAnswer::json(Json::object()));
    EXPECT_EQ(failureOf<FormatException>(dictionaryCollectionsApiPod().getCatalog("en-US", std::nullopt)).message(),
              "Unexpected collection catalog response shape");
    EXPECT_TRUE(logText().contains("Unexpected collection catalog response shape"));
    // A text where a number or a text belongs fails the whole catalogue.
    for (const Json& entry : {Json{{"id", "1"}}, Json{{"title", 5}}, Json{{"total_items", "9"}}}) {
        backend.script("GET", kCollectionsBase, ScriptedAnswer::json(Json::array({entry})));
        failureOf<JsonReadException>(dictionaryCollectionsApiPod().getCatalog("en-US", std::nullopt));
    }
    backend.script("GET", kCollectionsBase + "/3/items", ScriptedAnswer::json(Json::array()));
    EXPECT_EQ(failureOf<FormatException>(dictionaryCollectionsApiPod().getCollectionItems(3, 1, 20, "es-ES")).message(),
              "Unexpected collection items response shape");
    // An HTTP failure writes its own log line, separate from the one for a wrong shape, and still
    // reaches the caller.
    backend.script("GET", kCollectionsBase + "/3/items", ScriptedAnswer::errorBody(500, "boom", "boom"));
    failureOf<HttpException>(dictionaryCollectionsApiPod().getCollectionItems(3, 1, 20, "es-ES"));
    EXPECT_TRUE(logText().contains("Failed to fetch collection items"));
}

TEST_F(DictionaryCollectionsApiTest, ItemsAndWordMapSendTheirQueries) {
    // The collection id belongs to the path, while the page and its size travel as text in the
    // query.
    backend.script("GET", kCollectionsBase + "/42/items",
                   ScriptedAnswer::json({{"items", {{{"sense_id", 5}, {"text", "perro"}}}}, {"has_next", true}, {"page", 2}}));
    const auto page = run(dictionaryCollectionsApiPod().getCollectionItems(42, 2, 30, "en-US"));
    const auto request = backend.lastRequest();
    EXPECT_EQ(request.queryValue("translation_language_code"), "en-US");
    EXPECT_EQ(request.queryValue("page"), "2");
    EXPECT_EQ(request.queryValue("page_size"), "30");
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_TRUE(page.hasNext);

    const Json map{{"lands", Json::array({{{"id", 1}}})}};
    backend.script("GET", kCollectionsBase + "/word-map", ScriptedAnswer::json(map));
    // The word map is handed on as the JSON that arrived, so it is compared with the scripted
    // value directly.
    EXPECT_EQ(run(dictionaryCollectionsApiPod().getWordMap("es-ES", "en-US")), map);
    EXPECT_EQ(backend.lastRequest().queryValue("translation_language_code"), "en-US");
}

TEST_F(DictionaryCollectionsApiTest, TheWordMapWaitsByItsOwnReceiveTimeout) {
    // Pinned on its own because the held answer below would also arrive in time under a much
    // shorter limit, such as 5 seconds.
    EXPECT_EQ(kWordMapReceiveTimeoutMs, 20'000);
    // A client whose reads give up after 300 ms: an answer held for 1.2 s fails other
    // calls, while the word map's own time-out lets it arrive.
    api->http().setTimeouts(HttpTimeouts{2000, 2000, 300, 30'000});
    const Json map{{"lands", Json::array()}};
    // The delay of 1200 ms lies between the client's 300 ms and the word map's 20,000 ms, so the
    // same wait must fail one call and not the other.
    backend.script("GET", kCollectionsBase + "/word-map", ScriptedAnswer::slow(1200, map));
    backend.script("GET", kCollectionsBase + "/7/items", ScriptedAnswer::slow(1200, Json{{"items", Json::array()}}));
    EXPECT_EQ(run(dictionaryCollectionsApiPod().getWordMap("es-ES", "en-US")), map);
    EXPECT_EQ(failureOf<HttpException>(dictionaryCollectionsApiPod().getCollectionItems(7, 1, 20, "en-US")).kind(),
              HttpFailureKind::receiveTimeout);

    // The request's own time-out also shortens the client's.
    api->http().setTimeouts(HttpTimeouts{2000, 2000, 20'000, 30'000});
    backend.script("GET", "/held", ScriptedAnswer::slow(3000));
    HttpRequest held = makeRequest("GET", QStringLiteral("/held"));
    // Must be set before the request is moved into fetch.
    held.receiveTimeoutMs = 200;
    EXPECT_EQ(failureOf<HttpException>(api->http().fetch(std::move(held))).kind(), HttpFailureKind::receiveTimeout);
}

TEST(DictionaryCollectionRecordsTest, CategoriesAndTitles) {
    struct Case {
        const char* code;
        const char* title;
        const char* id;
        const char* expectedCode;
        const char* titleEn;
    };
    // Without a code, the id and code are made from the title: lower case, the & dropped and each
    // blank turned into a hyphen, hence the two hyphens in "food--drink". With a code, the id
    // loses the accented letter while the code is only trimmed. With neither, the category becomes
    // "other".
    for (const auto& c : std::vector<Case>{{"", "Food & Drink", "food--drink", "food--drink", "Food & Drink"},
                                           {" Café ", "x", "caf", "Café", "x"},
                                           {"", "", "other", "other", "Other"}}) {
        const auto category = DictionaryCategory::fromBackend(c.code, c.title);
        EXPECT_EQ(category.id, c.id) << c.title;
        EXPECT_EQ(category.code, c.expectedCode) << c.title;
        EXPECT_EQ(category.titleEn, c.titleEn) << c.title;
    }
    // A category without a localised title writes just these three members.
    EXPECT_EQ(DictionaryCategory::fromBackend("a", "A").toJson(), (Json{{"id", "a"}, {"code", "a"}, {"title_en", "A"}}));

    BackendCollectionSummaryDto summary;
    summary.id = 9;
    summary.title = "HOME and family";
    summary.description = "About home";
    summary.imageThumbUrl = " ";
    summary.localizedTitle = "Casa e família";
    summary.localizedDescription = "Sobre a casa";
    // The language of the localised texts is passed separately for the category and for the
    // collection, because each picks its own text by locale.
    const auto collection = DictionaryCollection::fromBackendSummary(
        summary, DictionaryCategory::fromBackend("home", "Home", QStringLiteral("Casa"), QStringLiteral("pt-BR")),
        QStringLiteral("pt-BR"));
    EXPECT_EQ(collection.id, "9");
    // A thumbnail address of blanks becomes absent here, so later code does not try to load it.
    EXPECT_EQ(collection.imageThumbUrl, std::nullopt);
    const LocaleCode brazil(QStringLiteral("pt"), QStringLiteral("BR"));
    const LocaleCode portugal(QStringLiteral("pt"), QStringLiteral("PT"));
    EXPECT_EQ(collection.getLocaleTitle(brazil), "Casa e família");
    EXPECT_EQ(collection.getLocaleDescription(brazil), "Sobre a casa");
    // The region counts as well as the language: pt-PT does not get the pt-BR text but falls back
    // to the English title, whose capitals are evened out from "HOME and family".
    EXPECT_EQ(collection.getLocaleTitle(portugal), "Home and family");
    EXPECT_EQ(collection.getLocaleDescription(portugal), "About home");
    // The category follows the same rule with its own texts: "Casa" for the exact locale, "Home"
    // otherwise.
    EXPECT_EQ(collection.category.getLocaleTitle(brazil), "Casa");
    EXPECT_EQ(collection.category.getLocaleTitle(portugal), "Home");
}

}  // namespace
}  // namespace tavirol::test
