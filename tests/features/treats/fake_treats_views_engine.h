/*
 * Keeps treats in two pots, unseen and balance_, and moves them the way the views expect. Opening
 * a gift or presenting level-ups adds to unseen; revealing moves treats from there into the
 * balance. These steps emit changed(), which is how a host or overlay learns of them, and they
 * leave a record the test can read afterwards. The shop has its own path: its notifier writes the
 * balance through a sink.
 */
#pragma once
// A treats engine for the views' tests: values set by the test, a shop notifier over the
// fake backend that loads only when the test says so, and a record of the sounds.
#include "api/public_api/public_api_service.h"
#include "shared/components/treats/treats_views_engine.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/run_task.h"

#include <QStringList>

namespace tavirol::test {

class FakeTreatsViewsEngine final : public TreatsViewsEngine {
public:
    explicit FakeTreatsViewsEngine(FakeBackend& backend) {
        auto api = std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{5000, 5000, 5000});
        TreatsShopNotifier::Dependencies deps;
        deps.api = std::make_shared<TreatsApi>(api);
        // A fixed day and a fixed request id keep the shop's requests the same on every run.
        deps.today = [] { return QStringLiteral("2026-03-01"); };
        deps.uuid = [] { return QStringLiteral("req"); };
        // The sink holds a bare this, so the notifier may report balances only while the engine
        // lives. Unlike setBalance(), it sets the balance without emitting changed().
        deps.balanceSink = [this](std::int64_t balance) -> QCoro::Task<void> {
            balance_ = balance;
            co_return;
        };
        shop_ = std::make_shared<TreatsShopNotifier>(std::move(deps));
    }

    // Answers the shop request with this shop and loads it.
    static Json shopJson(Json items, int balance = 100, int fedToday = 0, Json outfit = Json::object()) {
        return {{"enabled", true},
                {"balance", balance},
                {"items", std::move(items)},
                {"outfit", std::move(outfit)},
                {"dog_treat", {{"price", 5}, {"daily_limit", 3}, {"fed_today", fedToday}}}};
    }
    // The answer has to be scripted before load() runs, because the load asks the backend for it.
    void loadShop(FakeBackend& backend, Json shop) {
        backend.script("GET", "/api/v1/public/treats/shop", ScriptedAnswer::json(std::move(shop)));
        runTask(shop_->load());
    }

    bool isShown() const override { return shown; }
    std::int64_t shownBalance() const override { return balance_; }
    std::int64_t unseenAmount() const override { return unseen; }
    // Moves no more than is unseen but records the amount asked for: with 5 unseen, a call for 8
    // moves 5 and records 8. Zero or less leaves no record and sends no signal.
    void revealUnseen(std::int64_t amount) override {
        if (amount <= 0) return;
        const auto moved = std::min(amount, unseen);
        unseen -= moved;
        balance_ += moved;
        revealed.push_back(amount);
        emit changed();
    }
    void revealAllUnseen() override { revealUnseen(unseen); }
    TreatsAmounts amounts() const override { return amountsValue; }
    std::set<QString> knownLevelKeys() const override { return knownKeys; }
    std::int64_t studyTreatsLeftToday() const override { return studyLeft; }
    // Passed on as const, so the stored value can't be moved out and later calls still find it.
    QCoro::Task<std::optional<TreatsProgress>> countCurrentProgress() override { co_return std::as_const(progress); }
    std::optional<TreatsGift> readyGift() const override { return gift; }
    void openGift(const TreatsGift& g) override {
        opened.push_back(g);
        gift.reset();
        unseen += g.total();
        emit changed();
    }
    std::vector<TreatAward> readyLevelUps() const override { return levelUps; }
    // The whole batch becomes one entry in presented, and levelUps is emptied whichever awards
    // were passed in.
    void presentLevelUps(const std::vector<TreatAward>& awards) override {
        for (const auto& a : awards) unseen += a.amount;
        presented.push_back(awards);
        levelUps.clear();
        emit changed();
    }
    std::shared_ptr<TreatsShopNotifier> shop() override { return shop_; }
    void playPurchaseSound() override { sounds << QStringLiteral("purchase"); }
    void playTreatLandSound() override { sounds << QStringLiteral("treatLand"); }
    void playRewardSound() override { sounds << QStringLiteral("reward"); }
    void playDogMunchSound() override { sounds << QStringLiteral("dogMunch"); }

    void setBalance(std::int64_t b) {
        balance_ = b;
        emit changed();
    }

    // Tests write these fields directly, which emits nothing. Set them before the view looks, or
    // follow with a call that emits changed().
    bool shown = true;
    std::int64_t unseen = 0;
    TreatsAmounts amountsValue = TreatsAmounts::builtIn();
    std::set<QString> knownKeys;
    std::int64_t studyLeft = 150;
    std::optional<TreatsProgress> progress = TreatsProgress{10, 40, 12};
    std::optional<TreatsGift> gift;
    std::vector<TreatAward> levelUps;
    std::vector<TreatsGift> opened;
    std::vector<std::vector<TreatAward>> presented;
    std::vector<std::int64_t> revealed;
    QStringList sounds;

private:
    std::shared_ptr<TreatsShopNotifier> shop_;
    std::int64_t balance_ = 0;
};

}  // namespace tavirol::test
