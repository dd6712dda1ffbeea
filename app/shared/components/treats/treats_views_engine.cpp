/*
 * Forwards the calls of the treats views to the reward engine, the shop provider and the sound
 * player, and keeps nothing of its own but shared pointers to the first two. News travels the
 * other way: the constructor's connections pass the sources' signals on as changed and
 * shopReplaced, so a view needs to listen to this object alone.
 */
#include "shared/components/treats/treats_views_engine.h"

#include "shared/services/player_service/player_service.h"

namespace tavirol {

AppTreatsViewsEngine::AppTreatsViewsEngine()
    : engine_(treatsServiceProvider.get()), shops_(treatsShopProvider.get()) {
    // With this object as the receiver, Qt drops both connections when it is destroyed, even if
    // the sources live on.
    connect(engine_.get(), &TreatsService::changed, this, &TreatsViewsEngine::changed);
    connect(shops_.get(), &TreatsShopProvider::notifierChanged, this, &TreatsViewsEngine::shopReplaced);
}

bool AppTreatsViewsEngine::isShown() const { return engine_->isEnabled() && engine_->hasSnapshot(); }
std::int64_t AppTreatsViewsEngine::shownBalance() const { return engine_->shownBalance(); }
std::int64_t AppTreatsViewsEngine::unseenAmount() const { return engine_->unseenAmount(); }
void AppTreatsViewsEngine::revealUnseen(std::int64_t amount) { engine_->revealUnseen(amount); }
void AppTreatsViewsEngine::revealAllUnseen() { engine_->revealAllUnseen(); }
TreatsAmounts AppTreatsViewsEngine::amounts() const { return engine_->amounts(); }
std::set<QString> AppTreatsViewsEngine::knownLevelKeys() const { return engine_->knownLevelKeys(); }
std::int64_t AppTreatsViewsEngine::studyTreatsLeftToday() const { return engine_->studyTreatsLeftToday(); }
// A QCoro task starts running at once, so engine_ is read before the first suspension and no
// member is touched after the wait.
QCoro::Task<std::optional<TreatsProgress>> AppTreatsViewsEngine::countCurrentProgress() {
    auto counting = engine_->countCurrentProgress();
    co_return co_await std::move(counting);
}
std::optional<TreatsGift> AppTreatsViewsEngine::readyGift() const { return engine_->readyGift(); }
void AppTreatsViewsEngine::openGift(const TreatsGift& gift) { engine_->openGift(gift); }
std::vector<TreatAward> AppTreatsViewsEngine::readyLevelUps() const { return engine_->readyLevelUps(); }
void AppTreatsViewsEngine::presentLevelUps(const std::vector<TreatAward>& awards) { engine_->presentLevelUps(awards); }
// Asked of the provider on each call and not kept here, so a call after shopReplaced gets the
// provider's current notifier.
std::shared_ptr<TreatsShopNotifier> AppTreatsViewsEngine::shop() { return shops_->notifier(); }
void AppTreatsViewsEngine::playPurchaseSound() { audioPlayerServicePod().playPurchaseSound(); }
void AppTreatsViewsEngine::playTreatLandSound() { audioPlayerServicePod().playTreatLandSound(); }
void AppTreatsViewsEngine::playRewardSound() { audioPlayerServicePod().playRewardSound(); }
void AppTreatsViewsEngine::playDogMunchSound() { audioPlayerServicePod().playDogMunchSound(); }

const Pod<TreatsViewsEngine> treatsViewsEnginePod([]() -> std::shared_ptr<TreatsViewsEngine> {
    return std::make_shared<AppTreatsViewsEngine>();
});

}  // namespace tavirol
