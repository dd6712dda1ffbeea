/*
 * Checks how treats calls turn server answers into results or failures, and how the treats records
 * are read from JSON. Failures take two routes: streak freeze calls throw a StreakFreezeError that
 * already holds the mapped reason, while a failed shop purchase is caught as it comes and
 * classified afterwards by treatShopFailureFromError. The record tests need no backend and parse
 * literals directly.
 */
#include "api/treats/treats_api.h"
#include "api_test_base.h"

namespace tavirol::test {
namespace {

using TreatsApiTest = ApiTest;

TEST_F(TreatsApiTest, StreakFreezeFailuresMapByReasonAndStatus) {
    // Because done and needed default to 0, each row without lesson counts also checks that the
    // error reports zeros.
    struct Case {
        ScriptedAnswer answer;
        StreakFreezeFailure failure;
        std::int64_t done = 0;
        std::int64_t needed = 0;
    };
    const auto withDetails = [](int status, Json details) {
        return ScriptedAnswer::json({{"error", "x"}, {"message", "m"}, {"details", details}}, status);
    };
    // In a 409 the reason inside details decides, and an unknown reason falls back to offline. A
    // 404 without a reason means the feature is off. A 500 and a closed connection both read as
    // offline.
    const std::vector<Case> cases{
        {withDetails(409, {{"reason", "not_enough_lessons"}, {"lessons_done", 1}, {"lessons_needed", 3}}),
         StreakFreezeFailure::notEnoughLessons, 1, 3},
        {withDetails(409, {{"reason", "streak_freeze_off"}}), StreakFreezeFailure::off},
        {withDetails(409, {{"reason", "no_freezes"}}), StreakFreezeFailure::noFreezes},
        {withDetails(409, {{"reason", "freeze_limit"}}), StreakFreezeFailure::limit},
        {withDetails(409, {{"reason", "not_for_sale"}}), StreakFreezeFailure::notForSale},
        {withDetails(409, {{"reason", "not_enough_treats"}}), StreakFreezeFailure::notEnoughTreats},
        {withDetails(409, {{"reason", "repair_window_closed"}}), StreakFreezeFailure::repairClosed},
        {withDetails(409, {{"reason", "use_freezes"}}), StreakFreezeFailure::useFreezes},
        {withDetails(409, {{"reason", "repair_off"}}), StreakFreezeFailure::repairOff},
        {withDetails(409, {{"reason", "who_knows"}}), StreakFreezeFailure::offline},
        {ScriptedAnswer::json(Json::object(), 404), StreakFreezeFailure::off},
        {ScriptedAnswer::text("down", 500), StreakFreezeFailure::offline},
        {ScriptedAnswer::closed(), StreakFreezeFailure::offline},
    };
    for (const auto& c : cases) {
        backend.script("POST", "/api/v1/public/treats/streak-freeze/purchases", c.answer);
        const auto e = failureOf<StreakFreezeError>(treatsApiPod().buyStreakFreeze(QStringLiteral("r1")));
        EXPECT_EQ(e.failure(), c.failure) << c.answer.body;
        EXPECT_EQ(e.lessonsDone(), c.done);
        EXPECT_EQ(e.lessonsNeeded(), c.needed);
    }
    // The log line carries the name of the operation, so a renamed operation changes this text.
    EXPECT_TRUE(logText().contains("Streak freeze buyStreakFreeze failed"));
    EXPECT_EQ(toString(StreakFreezeFailure::repairClosed), "StreakFreezeFailure.repairClosed");

    // A wrong shape is not a StreakFreezeError.
    backend.script("GET", "/api/v1/public/treats/streak-freeze", ScriptedAnswer::json(Json::array()));
    EXPECT_THROW(run(treatsApiPod().getStreakFreeze()), FormatException);
}

// Statuses vary between the rows, yet the result follows the reason: 400, 404 and 409 all appear
// among the itemGone rows. Four separate reasons share that one failure, and anything unrecognised
// becomes offline.
TEST_F(TreatsApiTest, ShopFailuresMapByReasonOnly) {
    struct Case {
        ScriptedAnswer answer;
        TreatShopFailure failure;
    };
    const auto reason = [](const char* r, int status = 409) { return ScriptedAnswer::errorBody(status, "x", "m", r); };
    const std::vector<Case> cases{
        {reason("not_enough_treats"), TreatShopFailure::notEnoughTreats},
        {reason("shop_closed", 403), TreatShopFailure::shopClosed},
        {reason("full_today"), TreatShopFailure::dogFull},
        {reason("item_not_found", 404), TreatShopFailure::itemGone},
        {reason("not_for_sale"), TreatShopFailure::itemGone},
        {reason("not_owned"), TreatShopFailure::itemGone},
        {reason("invalid_item", 400), TreatShopFailure::itemGone},
        {reason("other"), TreatShopFailure::offline},
        {ScriptedAnswer::text("x", 500), TreatShopFailure::offline},
    };
    for (const auto& c : cases) {
        backend.script("POST", "/api/v1/public/treats/shop/purchases", c.answer);
        // The exception is kept as a pointer because the classifier takes it in that form and has
        // to cope with more than one type.
        std::exception_ptr error;
        try {
            run(treatsApiPod().buy(QStringLiteral("hat")));
        } catch (...) {
            error = std::current_exception();
        }
        // Stops the test if the purchase succeeded, since there would be no exception to classify.
        ASSERT_TRUE(error);
        EXPECT_EQ(treatShopFailureFromError(error), c.failure) << c.answer.body;
    }
    EXPECT_TRUE(logText().contains("Failed to buy hat"));

    // An unreadable body ends in the same offline failure as a 500 but is logged with a text of
    // its own, so the two can be told apart in the log.
    backend.script("POST", "/api/v1/public/treats/shop/purchases", ScriptedAnswer::notJson());
    std::exception_ptr format;
    try {
        run(treatsApiPod().buy(QStringLiteral("hat")));
    } catch (...) {
        format = std::current_exception();
    }
    EXPECT_EQ(treatShopFailureFromError(format), TreatShopFailure::offline);
    EXPECT_TRUE(logText().contains("Unexpected response format for buy"));
}

// The lookup goes from exact to general: pt with BR finds pt-BR, pt with AO or no country lands on
// pt-PT although pt-BR exists too, and fr has no entry and takes en-US. The old language code iw
// is matched with he, so it finds he-IL.
TEST(TreatShopItemTest, NameForPicksTheBestLocaleKey) {
    TreatShopItem item;
    item.code = QStringLiteral("hat_01");
    item.names = {{"pt-PT", "Chapeu PT"}, {"pt-BR", "Chapeu BR"}, {"en-US", "Hat"}, {"he-IL", "Kova"}};
    struct Case {
        ShopLocale locale;
        QString name;
    };
    const std::vector<Case> cases{
        {{"pt", "BR"}, "Chapeu BR"}, {{"pt", "AO"}, "Chapeu PT"}, {{"pt", ""}, "Chapeu PT"},
        {{"fr", "FR"}, "Hat"},       {{"iw", "IL"}, "Kova"},
    };
    for (const auto& c : cases) EXPECT_EQ(item.nameFor(c.locale), c.name) << c.locale.languageCode.toStdString();
    // An empty name counts as missing, even under the en-US fallback, and the item code is shown
    // instead.
    item.names = {{"en-US", ""}};
    EXPECT_EQ(item.nameFor({"fr", "FR"}), "hat_01");
}

TEST(TreatsRecordsTest, ReadingRules) {
    // The streak ladder is given twice on purpose: threshold 2 inside amounts and threshold 4 at
    // the top level. The top-level one wins, so the result is {4, 7}. The balance 12.9 is cut to
    // 12, and the text "x" among the levels is skipped.
    const Json summary = {{"enabled", true},
                          {"balance", 12.9},
                          {"amounts", {{"answer", 3}, {"ladders", {{"streak", Json::array({{{"threshold", 2}, {"amount", 5}}})}}}}},
                          {"ladders", {{"streak", Json::array({{{"threshold", 4}, {"amount", 7}}})}}},
                          {"levels", Json::array({"x", {{"ladder", "streak"}, {"threshold", 3}}})}};
    const auto s = TreatsSummary::fromJson(summary);
    EXPECT_EQ(s.balance, 12);
    EXPECT_EQ(s.amounts.answer, 3);
    EXPECT_EQ(s.amounts.ladders.streak, (std::vector<TreatsLadderStep>{{4, 7}}));
    ASSERT_EQ(s.levels.size(), 1u);
    EXPECT_EQ(TreatsSummary::fromJson(Json::object()).amounts, TreatsAmounts::builtIn());
    // A balance sent as text throws, whereas an amount sent as text quietly takes its built-in
    // value in TreatsAmounts.
    EXPECT_THROW(TreatsSummary::fromJson({{"balance", "12"}}), JsonReadException);

    // A dog treat with a daily limit but no price is kept with price 0. An outfit slot whose value
    // is not text is dropped, and the bed slot puts an item in the corner group.
    const auto shop = TreatShop::fromJson({{"dog_treat", {{"daily_limit", 3}}},
                                           {"outfit", {{"head", "hat"}, {"neck", 5}}},
                                           {"items", Json::array({{{"code", "bed1"}, {"slot", "bed"}}})}});
    ASSERT_TRUE(shop.dogTreats.has_value());
    EXPECT_EQ(shop.dogTreats->price, 0);
    EXPECT_EQ(shop.outfit, (TreatOutfit{{"head", "hat"}}));
    EXPECT_EQ(shop.items.at(0).group(), TreatShopGroup::corner);
    // A daily limit of 0 removes the dog treat altogether, so code that finds one can count on a
    // limit other than zero.
    EXPECT_FALSE(TreatShop::fromJson({{"dog_treat", {{"daily_limit", 0}}}}).dogTreats.has_value());

    // With nothing sent, the limit of held freezes is 2, not 0.
    EXPECT_EQ(StreakFreezeStatus::fromJson(Json::object()).maxHeld, 2);
    const auto result = TreatEventResult::fromJson({{"status", "deferred"}});
    EXPECT_EQ(result.status, TreatEventResultStatus::deferred);
    // An unknown status gives no value instead of throwing, so callers must check before they read
    // it.
    EXPECT_FALSE(TreatEventResult::fromJson({{"status", "later"}}).status.has_value());
}

// An answer without an outfit is a valid one and reads as an empty map.
TEST_F(TreatsApiTest, WearWithoutOutfitGivesAnEmptyMapAndEventsAreSentInOrder) {
    backend.script("POST", "/api/v1/public/treats/shop/outfit", ScriptedAnswer::json({{"balance", 1}}));
    EXPECT_TRUE(run(treatsApiPod().wear(QStringLiteral("hat"), true)).empty());
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"item_code", "hat"}, {"worn", true}}));

    backend.script("POST", "/api/v1/public/treats/events", ScriptedAnswer::json({{"enabled", true}, {"balance", 5}}));
    TreatEventRequest e{QStringLiteral("e1"), QStringLiteral("session_finished"), Instant::fromMillis(0),
                        QStringLiteral("1970-01-01"), Json::object()};
    const auto r = run(treatsApiPod().postEvents({e}));
    EXPECT_EQ(r.balance, 5);
    // Compared as text, not as parsed JSON, so the key order, the three digits of milliseconds and
    // the closing Z are all part of the check.
    EXPECT_EQ(backend.lastRequest().body,
              R"({"events":[{"event_id":"e1","type":"session_finished","occurred_at":"1970-01-01T00:00:00.000Z","local_date":"1970-01-01","data":{}}]})");
}

}  // namespace
}  // namespace tavirol::test
