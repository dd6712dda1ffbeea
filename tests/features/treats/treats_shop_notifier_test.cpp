/*
 * Runs the treats shop notifier against a scripted HTTP backend and checks its state, its outcomes
 * and the balances it hands on. A test scripts the backend's answers first, then loads the shop
 * through the real API classes, and only then selects, buys or feeds, since those steps work on
 * the loaded shop. Outcomes come back as an optional variant, where empty means that nothing was
 * attempted. The fixture's lambdas fix the day, number the request ids and record each balance
 * passed to the sink, so that a test can compare the recorded list with the state.
 */
#include "api/public_api/public_api_service.h"
#include "features/treats/treats_shop_notifier.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>
#include <set>

using namespace tavirol;
using namespace tavirol::test;

namespace {

class TreatsShopNotifierTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        bindFakeClientSources();
        auto api = std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{5000, 5000, 5000});
        TreatsShopNotifier::Dependencies deps;
        deps.api = std::make_shared<TreatsApi>(api);
        deps.today = [] { return QStringLiteral("2026-03-01"); };
        // Ids run req-1, req-2 and so on, so two requests share an id only if the notifier reuses
        // one.
        deps.uuid = [this] { return QStringLiteral("req-%1").arg(++uuids); };
        deps.balanceSink = [this](std::int64_t balance) -> QCoro::Task<void> {
            sunk.push_back(balance);
            co_return;
        };
        notifier = std::make_shared<TreatsShopNotifier>(std::move(deps));
    }

    // A null price leaves the key out of the JSON altogether, which is how an item that is not for
    // sale is written here.
    static Json item(const char* code, const char* slot, Json price, bool owned = false, const char* image = "x.png") {
        Json j = {{"code", code}, {"slot", slot}, {"image_url", image}, {"owned", owned}};
        if (!price.is_null()) j["price"] = price;
        return j;
    }
    // The answer has to be scripted before load() sends its request. Each call replaces the loaded
    // shop, so a test can go through several starting points; a treat costs 5 and the daily limit
    // is 3 in all of them.
    void loadShop(Json items, Json outfit = Json::object(), int fedToday = 0, int balance = 100) {
        backend.script("GET", "/api/v1/public/treats/shop",
                       ScriptedAnswer::json({{"enabled", true},
                                             {"balance", balance},
                                             {"items", items},
                                             {"outfit", outfit},
                                             {"dog_treat", {{"price", 5}, {"daily_limit", 3}, {"fed_today", fedToday}}}}));
        runTask(notifier->load());
        ASSERT_TRUE(notifier->state().shop.has_value());
    }

    // Declared before the notifier and so destroyed after it: the server outlives the client that
    // talks to it.
    FakeBackend backend;
    std::shared_ptr<TreatsShopNotifier> notifier;
    std::vector<std::int64_t> sunk;
    int uuids = 0;
};

}  // namespace

TEST_F(TreatsShopNotifierTest, ItemsAreFilteredAndPreviewShowsOnlyOwnedItems) {
    // Three of the six items survive. The ghost has an empty image, the wing sits in the slot
    // "wings", and the free item has no price, no unlock and no owner. The cap has no price either
    // but stays because it is owned, and the crown stays because it can be unlocked.
    loadShop(Json::array({item("hat", "head", 40), item("cap", "head", nullptr, true), item("ghost", "head", 10, false, ""),
                          item("wing", "wings", 10), item("free", "neck", nullptr),
                          {{"code", "crown"}, {"slot", "head"}, {"image_url", "c.png"},
                           {"unlock", {{"ladder", "streak"}, {"threshold", 7}}}}}),
             {{"head", "cap"}, {"neck", "gone"}});
    const auto& state = notifier->state();
    std::vector<QString> codes;
    for (const auto& i : state.items()) codes.push_back(i.code);
    EXPECT_EQ(codes, (std::vector<QString>{"hat", "cap", "crown"}));
    EXPECT_TRUE(state.isOpen());
    EXPECT_EQ(state.prizes().size(), 1u);
    // One load hands the balance on exactly once.
    EXPECT_EQ(sunk, (std::vector<std::int64_t>{100}));

    notifier->select(QStringLiteral("hat"));
    // The outfit's neck entry names an item that is not in the shop, so it adds no layer and the
    // list has a single image.
    EXPECT_EQ(notifier->state().layers(true), (std::vector<QString>{"x.png"}));  // the worn cap: hat not owned
    // Selecting the code that is already selected clears the selection.
    notifier->select(QStringLiteral("hat"));
    EXPECT_FALSE(notifier->state().selectedCode.has_value());
    notifier->select(QStringLiteral("crown"));
    EXPECT_FALSE(runTask(notifier->buySelected()).has_value());  // not for sale
    EXPECT_TRUE(notifier->state().inTravelCorner());
}

TEST_F(TreatsShopNotifierTest, ABuyWhoseWearFailsIsOwnedButNotWorn) {
    loadShop(Json::array({item("hat", "head", 40)}));
    // Buying and wearing are two requests. The purchase takes 40 of the 100 treats and answers 60;
    // the failed second request must not undo it or turn the outcome into a failure.
    backend.script("POST", "/api/v1/public/treats/shop/purchases", ScriptedAnswer::json({{"balance", 60}}));
    backend.script("POST", "/api/v1/public/treats/shop/outfit", ScriptedAnswer::errorBody(500, "internal", "boom"));
    notifier->select(QStringLiteral("hat"));
    const auto outcome = runTask(notifier->buySelected());
    ASSERT_TRUE(outcome.has_value());
    const auto* bought = std::get_if<TreatShopBought>(&*outcome);
    ASSERT_NE(bought, nullptr);
    EXPECT_TRUE(bought->item.owned);
    EXPECT_FALSE(bought->item.worn);
    EXPECT_EQ(bought->balance, 60);
    EXPECT_EQ(notifier->state().shop->balance, 60);
    EXPECT_FALSE(notifier->state().isBusy);
    EXPECT_EQ(sunk.back(), 60);
}

TEST_F(TreatsShopNotifierTest, FeedingIsRefusedBeforeAnyRequestAndAFailedTreatIsPutBack) {
    loadShop(Json::array({item("hat", "head", 40)}), Json::object(), 3);
    // Drops the load's own request from the record, so that a count of zero shows the refusal was
    // decided locally.
    backend.clearRequests();
    const auto full = runTask(notifier->giveTreat());
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(std::get<TreatShopFailed>(*full).failure, TreatShopFailure::dogFull);
    EXPECT_EQ(backend.requestCount(), 0u);

    // Two of three treats are fed, so the daily limit allows one more; the balance of 4 against
    // the price of 5 is what refuses.
    loadShop(Json::array({item("hat", "head", 40)}), Json::object(), 2, 4);
    backend.clearRequests();
    EXPECT_EQ(std::get<TreatShopFailed>(*runTask(notifier->giveTreat())).failure, TreatShopFailure::notEnoughTreats);
    EXPECT_EQ(backend.requestCount(), 0u);

    // One treat fed and a balance of 50 pass both local checks, so this request is sent and the
    // refusal comes from the backend's full_today code.
    loadShop(Json::array({item("hat", "head", 40)}), Json::object(), 1, 50);
    backend.script("POST", "/api/v1/public/treats/dog-treats",
                   ScriptedAnswer::errorBody(409, "conflict", "full", "full_today"));
    const auto refused = runTask(notifier->giveTreat());
    EXPECT_EQ(std::get<TreatShopFailed>(*refused).failure, TreatShopFailure::dogFull);
    // Count and balance are back at their values from before the attempt, 1 and 50.
    EXPECT_EQ(notifier->state().shop->dogTreats->fedToday, 1);
    EXPECT_EQ(notifier->state().shop->balance, 50);
    EXPECT_FALSE(notifier->state().isFeeding);

    backend.script("POST", "/api/v1/public/treats/dog-treats",
                   ScriptedAnswer::json({{"price", 5}, {"daily_limit", 3}, {"fed_today", 2}, {"balance", 45}}));
    backend.clearRequests();
    // The task starts running when it is called, not when it is awaited, so the notifier is
    // already feeding when the next line calls it again.
    auto first = notifier->giveTreat();
    EXPECT_FALSE(runTask(notifier->giveTreat()).has_value());  // while the first is on its way
    EXPECT_TRUE(std::holds_alternative<TreatDogFed>(*runTask(std::move(first))));
    // The first answer left two of three fed and 45 treats, so another one is allowed and really
    // sent.
    runTask(notifier->giveTreat());
    std::set<std::string> ids;
    for (const auto& r : backend.requests()) {
        if (r.path == "/api/v1/public/treats/dog-treats") ids.insert(r.jsonBody().at("request_id").get<std::string>());
    }
    EXPECT_EQ(ids.size(), 2u);  // a new request id for every treat
}

// Two loads overlap and the older one's answer comes back last: the state and the balance
// handed on are the newer load's.
TEST_F(TreatsShopNotifierTest, AnOlderLoadAnsweringLastDoesNotUndoTheNewerOne) {
    const auto shop = [](int balance) {
        return Json{{"enabled", true},
                    {"balance", balance},
                    {"items", Json::array()},
                    {"outfit", Json::object()},
                    {"dog_treat", {{"price", 5}, {"daily_limit", 3}, {"fed_today", 0}}}};
    };
    // The answers are used in the order the requests arrive: the first waits 600 ms and carries
    // balance 1, the second comes at once with 2.
    backend.script("GET", "/api/v1/public/treats/shop", {ScriptedAnswer::slow(600, shop(1)), ScriptedAnswer::json(shop(2))});
    auto older = notifier->load();
    // Without this wait the newer load could reach the backend first and take the slow answer,
    // which would turn the case around.
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount() == 1; }));
    auto newer = notifier->load();
    runTask(std::move(newer));
    ASSERT_TRUE(notifier->state().shop.has_value());
    EXPECT_EQ(notifier->state().shop->balance, 2);
    // Waits for the late answer to be handled; the check after it would prove nothing while that
    // answer was still on its way.
    runTask(std::move(older));
    EXPECT_EQ(notifier->state().shop->balance, 2);
    // A single entry shows that the older load did not pass its balance to the sink either.
    EXPECT_EQ(sunk, std::vector<std::int64_t>{2});
}
