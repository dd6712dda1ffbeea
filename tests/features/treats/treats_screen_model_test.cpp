/*
 * Drives the treats screen model without a view and checks which tab, tiles, action and toast it
 * offers. A fake engine holds the shop and the balance, a fake backend answers the posts with
 * scripted replies, and timers moved by hand stand for the clock. The fixture puts the engine and
 * the timers into their pods before a test body builds its model. The tests then feed a shop or a
 * balance to the engine, act on the model and read the result back.
 */
#include "features/treats/treats_screen_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "support/fake_debounce_timers.h"
#include "support/temp_dir_fixture.h"
#include "fake_treats_views_engine.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tavirol;
using namespace tavirol::test;

namespace {

Json shopItemJson(const char* code, const char* slot, Json price, bool owned = false) {
    Json j = {{"code", code}, {"slot", slot}, {"image_url", "http://127.0.0.1/x.webp"}, {"owned", owned},
              {"names", {{"en-US", code}}}};
    // A null price leaves the key out altogether instead of sending null.
    if (!price.is_null()) j["price"] = price;
    return j;
}

class TreatsScreenModelTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        bindFakeClientSources();
        engine = std::make_shared<FakeTreatsViewsEngine>(backend);
        treatsViewsEnginePod.overrideWith(engine);
        debounceTimersPod.overrideWith(timers);
    }
    QString t(const char* key, const QStringList& args = {}) { return i18nServicePod().translate(QLatin1String(key), args); }

    FakeBackend backend;
    std::shared_ptr<FakeTreatsViewsEngine> engine;
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
};

}  // namespace

TEST_F(TreatsScreenModelTest, TheFirstTabIsFixedOnceTheShopAnsweredOr1200msPassed) {
    const Json open = FakeTreatsViewsEngine::shopJson(Json::array({shopItemJson("hat", "head", 40)}));
    {
        // The shop answers within the wait: the dress-up tab comes first and is shown.
        TreatsScreenModel model;
        EXPECT_TRUE(model.loading());
        // -1 stands for no tab yet: neither the shop's answer nor the time limit has settled it.
        EXPECT_EQ(model.currentTabIndex(), -1);
        // 1000 ms is short of 1200, so it is the shop's answer below and not the limit that ends
        // the wait.
        timers->advance(1000);
        engine->loadShop(backend, open);
        EXPECT_FALSE(model.loading());
        EXPECT_EQ(model.currentTab(), TreatsTab::dressUp);
        EXPECT_TRUE(model.dressUpActive());
        EXPECT_EQ(model.tabLabels(), (QStringList{t("treats_screen.tabs.dress_up"), t("treats_screen.tabs.achievements"),
                                                  t("treats_screen.tabs.earn")}));
    }
    {
        // A fresh shop that has not answered after 1200 ms: achievements, and it stays so
        // when the shop opens later, though the dress-up tab is then offered.
        engine = std::make_shared<FakeTreatsViewsEngine>(backend);
        treatsViewsEnginePod.overrideWith(engine);
        TreatsScreenModel model;
        // 1199 ms still waits and the next one makes 1200, so reaching the limit already ends the
        // loading.
        timers->advance(1199);
        EXPECT_TRUE(model.loading());
        timers->advance(1);
        EXPECT_FALSE(model.loading());
        EXPECT_EQ(model.currentTab(), TreatsTab::achievements);
        EXPECT_EQ(model.tabLabels().size(), 2);
        engine->loadShop(backend, open);
        EXPECT_EQ(model.tabLabels().size(), 3);
        EXPECT_EQ(model.currentTab(), TreatsTab::achievements);
        // The dress-up tab came in at the front and pushed achievements from 0 to 1; the index
        // must follow the tab, or the view would jump to another one.
        EXPECT_EQ(model.currentTabIndex(), 1);
        EXPECT_FALSE(model.dressUpActive());
        model.chooseTab(0);
        EXPECT_TRUE(model.dressUpActive());
    }
}

TEST_F(TreatsScreenModelTest, AClosedShopFallsBackToTheFirstOfferedTab) {
    engine->loadShop(backend, FakeTreatsViewsEngine::shopJson(Json::array({shopItemJson("hat", "head", 40)})));
    TreatsScreenModel model;
    model.chooseTab(0);
    ASSERT_EQ(model.currentTab(), TreatsTab::dressUp);
    // The item stays in the list, so it is the enabled flag alone that withdraws the tab.
    Json closed = FakeTreatsViewsEngine::shopJson(Json::array({shopItemJson("hat", "head", 40)}));
    closed["enabled"] = false;
    engine->loadShop(backend, closed);
    EXPECT_EQ(model.currentTab(), TreatsTab::achievements);
    EXPECT_EQ(model.currentTabIndex(), 0);
    EXPECT_FALSE(model.dressUpActive());
}

TEST_F(TreatsScreenModelTest, GivingATreatIsRefusedWithTheRightToast) {
    struct Case {
        int fedToday;
        int balance;
        bool starts;
        QString toast;
    };
    // Three treats already meet the daily limit of 3, whatever the balance; 4 is one short of the
    // price of 5; and 2 fed with a balance of exactly 5 sits on both bounds and still goes
    // through.
    const std::vector<Case> cases = {{3, 100, false, t("treats_screen.give_treat.full_note")},
                                     {0, 4, false, i18nServicePod().translatePlural(QStringLiteral("treats_screen.give_treat.not_enough"), 5, {QStringLiteral("5")})},
                                     {2, 5, true, QString()}};
    for (const auto& c : cases) {
        // The toast service is shared by the cases, so the not-enough toast of the second would
        // otherwise be read as the third's, which expects none.
        toastServicePod().dismiss();
        engine->loadShop(backend, FakeTreatsViewsEngine::shopJson(Json::array({shopItemJson("hat", "head", 40)}), c.balance,
                                                                  c.fedToday));
        backend.script("POST", "/api/v1/public/treats/dog-treats",
                       ScriptedAnswer::json({{"price", 5}, {"daily_limit", 3}, {"fed_today", c.fedToday + 1},
                                             {"balance", c.balance - 5}}));
        TreatsScreenModel model;
        EXPECT_EQ(model.giveTreat(), c.starts) << c.fedToday;
        EXPECT_EQ(toastServicePod().showing() ? toastServicePod().text() : QString(), c.toast) << c.fedToday;
        // Either moment is accepted: the request is still running, or its answer is already in and
        // has raised the count from 2 to 3.
        if (c.starts) {
            // While the treat is on its way a second ask does nothing.
            EXPECT_TRUE(engine->shop()->state().isFeeding || engine->shop()->state().shop->dogTreats->fedToday == 3);
        }
    }
}

TEST_F(TreatsScreenModelTest, APurchaseOfAnItemNoLongerForSaleShowsTheGoneText) {
    // 100 covers the price of 40, so the model offers to buy and the refusal comes from the
    // backend's answer.
    engine->setBalance(100);
    engine->loadShop(backend, FakeTreatsViewsEngine::shopJson(Json::array({shopItemJson("hat", "head", 40)})));
    backend.script("POST", "/api/v1/public/treats/shop/purchases",
                   ScriptedAnswer::errorBody(409, "conflict", "gone", "not_for_sale"));
    TreatsScreenModel model;
    model.select(QStringLiteral("hat"));
    EXPECT_EQ(model.actionCase(), QStringLiteral("buy"));
    model.buy();
    ASSERT_TRUE(QTest::qWaitFor([] { return toastServicePod().showing(); }, 5000));
    EXPECT_EQ(toastServicePod().text(), t("treats_screen.shop.error.gone"));
    EXPECT_EQ(engine->sounds, QStringList{});
}

TEST_F(TreatsScreenModelTest, ShelfTilesAndTheActionBarFollowTheShop) {
    Json items = Json::array({shopItemJson("hat", "head", 150), shopItemJson("cap", "head", 10, true),
                              shopItemJson("bowl", "bowl", 20), shopItemJson("den", "room", 80, true)});
    // The cap is marked worn here and in the worn map passed to shopJson below; the bowl gets the
    // end date that puts it on the seasonal shelf.
    items[1]["worn"] = true;
    items[2]["available_until"] = "2026-03-03T12:00:00Z";
    engine->setBalance(120);
    engine->loadShop(backend, FakeTreatsViewsEngine::shopJson(items, 120, 0, {{"head", "cap"}}));
    TreatsScreenModel model;
    QStringList filterKeys;
    for (const auto& f : model.filters()) filterKeys << f.toMap().value(QStringLiteral("key")).toString();
    EXPECT_EQ(filterKeys, (QStringList{"wear", "corner", "rooms", "seasonal"}));
    const auto tiles = model.tiles();
    // The wear shelf is open at first and takes the two head items in shop order; the bowl and the
    // den are left to other shelves.
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[1].toMap().value(QStringLiteral("status")).toString(), t("treats_screen.shop.wearing"));
    EXPECT_EQ(tiles[0].toMap().value(QStringLiteral("priceText")).toString(), QStringLiteral("150"));

    model.select(QStringLiteral("hat"));
    EXPECT_EQ(model.actionCase(), QStringLiteral("needMore"));
    EXPECT_EQ(model.actionLabel(), QStringLiteral("Need 30 more treats"));
    // Selecting the chosen item again clears it, so the action falls back to pick.
    model.select(QStringLiteral("hat"));
    EXPECT_EQ(model.actionCase(), QStringLiteral("pick"));

    // The rooms shelf starts with the travel corner; seasonal lists every time-limited item.
    model.chooseFilter(QStringLiteral("rooms"));
    EXPECT_TRUE(model.tiles().front().toMap().value(QStringLiteral("travel")).toBool());
    model.chooseFilter(QStringLiteral("seasonal"));
    ASSERT_EQ(model.tiles().size(), 1);
    EXPECT_FALSE(model.tiles().front().toMap().value(QStringLiteral("badge")).toString().isEmpty());
}

TEST_F(TreatsScreenModelTest, TheBalanceChipGroupsDigitsButItsLabelDoesNot) {
    engine->setBalance(12345);
    TreatsScreenModel model;
    EXPECT_EQ(model.balanceText(), QStringLiteral("12,345"));
    // The number picks the plural form and the string is what the label shows, so it is passed
    // ungrouped as 12345 and not as 12,345.
    EXPECT_EQ(model.balanceLabel(), i18nServicePod().translatePlural(QStringLiteral("shared.treats.balance_label"), 12345, {QStringLiteral("12345")}));
}
