#pragma once
// What the treats views read and do of the reward engine, the shop and the sound player,
// behind one narrow interface so that the screens' models can be tried against a fake.
// The application's implementation forwards to TreatsService, the shop provider and
// PlayerService.
#include "base/di/pod.h"
#include "features/treats/treats_shop_notifier.h"
#include "shared/services/treats_service/treats_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

class TreatsViewsEngine : public QObject {
    Q_OBJECT
public:
    // Treats are on and the user's balance snapshot is loaded.
    virtual bool isShown() const = 0;
    virtual std::int64_t shownBalance() const = 0;
    virtual std::int64_t unseenAmount() const = 0;
    virtual void revealUnseen(std::int64_t amount) = 0;
    virtual void revealAllUnseen() = 0;
    virtual TreatsAmounts amounts() const = 0;
    virtual std::set<QString> knownLevelKeys() const = 0;
    virtual std::int64_t studyTreatsLeftToday() const = 0;
    virtual QCoro::Task<std::optional<TreatsProgress>> countCurrentProgress() = 0;
    virtual std::optional<TreatsGift> readyGift() const = 0;
    virtual void openGift(const TreatsGift& gift) = 0;
    virtual std::vector<TreatAward> readyLevelUps() const = 0;
    virtual void presentLevelUps(const std::vector<TreatAward>& awards) = 0;
    // The one shop notifier (made, and starting to load, on first use).
    virtual std::shared_ptr<TreatsShopNotifier> shop() = 0;

    // Sounds.
    virtual void playPurchaseSound() = 0;
    virtual void playTreatLandSound() = 0;
    virtual void playRewardSound() = 0;
    virtual void playDogMunchSound() = 0;

signals:
    // The engine's state changed.
    void changed();
    // Another shop notifier took the place of the last one (the user changed).
    void shopReplaced();
};

class AppTreatsViewsEngine final : public TreatsViewsEngine {
    Q_OBJECT
public:
    AppTreatsViewsEngine();
    bool isShown() const override;
    std::int64_t shownBalance() const override;
    std::int64_t unseenAmount() const override;
    void revealUnseen(std::int64_t amount) override;
    void revealAllUnseen() override;
    TreatsAmounts amounts() const override;
    std::set<QString> knownLevelKeys() const override;
    std::int64_t studyTreatsLeftToday() const override;
    QCoro::Task<std::optional<TreatsProgress>> countCurrentProgress() override;
    std::optional<TreatsGift> readyGift() const override;
    void openGift(const TreatsGift& gift) override;
    std::vector<TreatAward> readyLevelUps() const override;
    void presentLevelUps(const std::vector<TreatAward>& awards) override;
    std::shared_ptr<TreatsShopNotifier> shop() override;
    void playPurchaseSound() override;
    void playTreatLandSound() override;
    void playRewardSound() override;
    void playDogMunchSound() override;

private:
    std::shared_ptr<TreatsService> engine_;
    std::shared_ptr<TreatsShopProvider> shops_;
};

extern const Pod<TreatsViewsEngine> treatsViewsEnginePod;

}  // namespace tavirol
