/*
 * Turns the backend's shop data into what can be drawn and sold, and carries out the user's
 * actions on it. The state's views start from items(), so an item that fails that filter can't be
 * previewed, bought or shown as a prize. An action that calls the backend first publishes a busy
 * or early state through setState, then waits, then builds the next state from a fresh copy of
 * state_, which may have changed meanwhile. A QPointer tells after a wait whether the notifier
 * still exists. The provider holds one notifier and drops it when the user id changes.
 */
#include "features/treats/treats_shop_notifier.h"

#include "base/time/clock.h"
#include "services/firebase/analytics_service.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QCoroTimer>
#include <chrono>
#include <array>

namespace tavirol {

namespace {

// An item whose slot isn't in this list is never shown or sold. layers() draws the first four on
// the dog and around() the other four beside it, so a new slot must be added there too.
const std::array<const char*, 8> kShopSlots = {"back", "neck", "eyes", "head", "toy", "bowl", "bed", "room"};

bool knownShopSlot(const QString& slot) {
    for (const char* s : kShopSlots) {
        if (slot == QLatin1String(s)) return true;
    }
    return false;
}

// Destroying a QCoro task doesn't stop its coroutine, so the work runs on with nobody waiting. An
// exception would reach no one either, which is why the coroutines passed here catch
// std::exception themselves.
void shopDetached(QCoro::Task<void> task) { [[maybe_unused]] QCoro::Task<void> t = std::move(task); }

QCoro::Task<void> shopBalanceTo(std::weak_ptr<TreatsService> engine, std::int64_t balance) {
    if (auto strong = engine.lock()) {
        auto applying = strong->applyServerBalance(balance);
        co_await std::move(applying);
    }
}

}  // namespace

// ---------------------------------------------------------------- state

std::vector<TreatShopItem> TreatsShopState::items() const {
    std::vector<TreatShopItem> out;
    if (!shop) return out;
    for (const auto& item : shop->items) {
        if (item.imageUrl.isEmpty() || !knownShopSlot(item.slot)) continue;
        // Tests whether a price is present, not its size. An item with neither a price nor an
        // unlock condition can't be obtained, so it is listed only when already owned.
        if (!item.owned && !item.price && !item.unlock) continue;
        out.push_back(item);
    }
    return out;
}

std::optional<TreatShopItem> TreatsShopState::selected() const {
    if (!selectedCode) return std::nullopt;
    for (auto& item : items()) {
        if (item.code == *selectedCode) return item;
    }
    return std::nullopt;
}

bool TreatsShopState::isOpen() const { return shop && shop->enabled && !items().empty(); }

std::optional<TreatDogTreats> TreatsShopState::dogTreats() const {
    return isOpen() ? shop->dogTreats : std::nullopt;
}

std::map<std::pair<QString, std::int64_t>, TreatShopItem> TreatsShopState::prizes() const {
    std::map<std::pair<QString, std::int64_t>, TreatShopItem> out;
    for (const auto& item : items()) {
        if (item.unlock) out.insert_or_assign({item.unlock->ladder, item.unlock->threshold}, item);
    }
    return out;
}

std::map<QString, TreatShopItem> TreatsShopState::shown(bool preview) const {
    std::map<QString, TreatShopItem> out;
    if (!shop) return out;
    const auto listed = items();
    // The outfit's slot names are ignored: the item's own slot is the key, and a code with no
    // listed item draws nothing.
    for (const auto& [slot, code] : shop->outfit) {
        for (const auto& item : listed) {
            if (item.code == code) out.insert_or_assign(item.slot, item);
        }
    }
    if (preview) {
        // An owned selected item takes the place of the worn one in its slot: with "cap" worn on
        // the head and an owned "hat" selected there, the preview shows "hat". An item not yet
        // owned is not previewed.
        if (const auto chosen = selected(); chosen && chosen->owned) out.insert_or_assign(chosen->slot, *chosen);
    }
    return out;
}

std::vector<QString> TreatsShopState::layers(bool preview) const {
    const auto onDog = shown(preview);
    std::vector<QString> out;
    // The order has to be spelled out, since walking the map would give back, eyes, head, neck.
    for (const char* slot : {"back", "neck", "eyes", "head"}) {
        if (const auto it = onDog.find(QLatin1String(slot)); it != onDog.end()) out.push_back(it->second.imageUrl);
    }
    return out;
}

std::map<QString, QString> TreatsShopState::around(bool preview) const {
    const auto onDog = shown(preview);
    std::map<QString, QString> out;
    for (const char* slot : {"bed", "bowl", "room", "toy"}) {
        if (const auto it = onDog.find(QLatin1String(slot)); it != onDog.end()) out[QLatin1String(slot)] = it->second.imageUrl;
    }
    return out;
}

// Asks about the worn room, without the preview, so merely selecting a room doesn't end the travel
// corner.
bool TreatsShopState::inTravelCorner() const { return !around(false).contains(QStringLiteral("room")); }

// ---------------------------------------------------------------- notifier

TreatsShopNotifier::TreatsShopNotifier(Dependencies dependencies) : deps_(std::move(dependencies)) {}
TreatsShopNotifier::~TreatsShopNotifier() = default;

// state_ is replaced only here and before the signal, so a slot that reads state() during
// changed() sees the new values.
void TreatsShopNotifier::setState(TreatsShopState state) {
    state_ = std::move(state);
    emit changed();
}

std::vector<TreatShopItem> TreatsShopNotifier::wornFrom(std::vector<TreatShopItem> items, const TreatOutfit& outfit) {
    for (auto& item : items) {
        const auto it = outfit.find(item.slot);
        // With an outfit of head -> "cap", the head item "cap" becomes worn and other head items
        // don't; items in a slot without an entry aren't worn either.
        item.worn = it != outfit.end() && it->second == item.code;
    }
    return items;
}

QCoro::Task<void> TreatsShopNotifier::load() {
    QPointer<TreatsShopNotifier> guard(this);
    // Numbered before the first wait, so numbers follow the order of the calls. If load 1 is
    // answered after load 2 began, 1 differs from lastLoad_ 2, and both its shop and its balance
    // are dropped.
    const std::uint64_t number = ++lastLoad_;
    // Lets the provider finish building before the first change.
    auto yielding = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(yielding);
    if (!guard) co_return;
    try {
        auto fetching = deps_.api->getShop(deps_.today());
        TreatShop shop = co_await std::move(fetching);
        // An older answer that comes back after a newer load began would undo what that
        // load brings (or has brought).
        if (!guard || number != lastLoad_) co_return;
        TreatsShopState next = state_;
        next.shop = shop;
        next.isLoading = false;
        setState(std::move(next));
        auto handing = deps_.balanceSink(shop.balance);
        co_await std::move(handing);
    } catch (const std::exception&) {
        // A failed load keeps the shop already shown and reports nothing. Only the newest load may
        // end the loading state; a failed refresh changes nothing, because isLoading is already
        // false by then.
        if (guard && number == lastLoad_ && state_.isLoading) {
            TreatsShopState next = state_;
            next.isLoading = false;
            setState(std::move(next));
        }
    }
}

QCoro::Task<void> TreatsShopNotifier::refresh() {
    // isLoading is true only until a first load settles, as load() never sets it again. Later
    // refreshes can therefore overlap, and the load number sorts them out.
    if (state_.isLoading) co_return;
    auto loading = load();
    co_await std::move(loading);
}

void TreatsShopNotifier::select(const QString& code) {
    TreatsShopState next = state_;
    if (next.selectedCode == code) next.selectedCode.reset();
    else next.selectedCode = code;
    setState(std::move(next));
}

// Needs a living notifier, so callers check their guard first.
TreatShopOutcome TreatsShopNotifier::failed(const std::exception_ptr& error) {
    const TreatShopFailure failure = treatShopFailureFromError(error);
    TreatsShopState next = state_;
    next.isBusy = false;
    setState(std::move(next));
    // A failure other than being offline can mean that the local shop no longer matches the
    // backend, so it is read again without holding up the outcome.
    if (failure != TreatShopFailure::offline) shopDetached(load());
    return TreatShopFailed{failure};
}

QCoro::Task<std::optional<TreatShopOutcome>> TreatsShopNotifier::buySelected() {
    const auto item = state_.selected();
    // Gives none, without calling the backend, for an item that is owned or can only be unlocked,
    // and while another purchase or outfit change runs.
    if (!item || !item->price || !state_.shop || item->owned || state_.isBusy) co_return std::nullopt;
    QPointer<TreatsShopNotifier> guard(this);
    TreatsShopState busy = state_;
    busy.isBusy = true;
    setState(busy);
    const TreatShop kept = *state_.shop;
    TreatPurchase purchase;
    std::exception_ptr error;
    try {
        auto buying = deps_.api->buy(item->code);
        purchase = co_await std::move(buying);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (!guard) co_return TreatShopOutcome{TreatShopFailed{treatShopFailureFromError(error)}};
        co_return failed(error);
    }
    TreatOutfit outfit = kept.outfit;
    try {
        auto wearing = deps_.api->wear(item->code, true);
        outfit = co_await std::move(wearing);
    } catch (const std::exception&) {
        // The purchase counts; the previous outfit stays.
    }
    auto handing = deps_.balanceSink(purchase.balance);
    co_await std::move(handing);
    if (!purchase.alreadyOwned) {
        // The values are passed as arguments because a coroutine keeps its parameters in its own
        // frame, whereas captures would die with the lambda at the end of this statement.
        shopDetached([](QString code, std::int64_t price, std::int64_t balance) -> QCoro::Task<void> {
            try {
                auto logging = analyticsServicePod().logTreatsItemBought(balance, code, price);
                co_await std::move(logging);
            } catch (const std::exception&) {
            }
        }(item->code, *item->price, purchase.balance));
    }
    std::vector<TreatShopItem> items = kept.items;
    for (auto& i : items) {
        if (i.code == item->code) i.owned = true;
    }
    items = wornFrom(std::move(items), outfit);
    // Starts as the item before the purchase and is replaced by its updated entry, so the outcome
    // carries the new owned and worn marks.
    TreatShopItem bought = *item;
    for (const auto& i : items) {
        if (i.code == item->code) bought = i;
    }
    if (guard) {
        TreatShop shop = kept;
        shop.balance = purchase.balance;
        shop.items = std::move(items);
        shop.outfit = outfit;
        TreatsShopState next = state_;
        next.shop = std::move(shop);
        next.isBusy = false;
        setState(std::move(next));
    }
    co_return TreatShopOutcome{TreatShopBought{bought, purchase.balance}};
}

QCoro::Task<std::optional<TreatShopOutcome>> TreatsShopNotifier::setSelectedWorn(bool worn) {
    const auto item = state_.selected();
    if (!item || !item->owned) co_return std::nullopt;
    auto changing = changeWorn(item->code, worn);
    co_return co_await std::move(changing);
}

// The code is taken by value: backToTravelCorner passes one stored inside state_, which setState
// replaces before the backend call uses it.
QCoro::Task<std::optional<TreatShopOutcome>> TreatsShopNotifier::changeWorn(QString code, bool worn) {
    if (!state_.shop || state_.isBusy) co_return std::nullopt;
    QPointer<TreatsShopNotifier> guard(this);
    TreatsShopState busy = state_;
    busy.isBusy = true;
    setState(busy);
    TreatOutfit outfit;
    std::exception_ptr error;
    try {
        auto wearing = deps_.api->wear(code, worn);
        outfit = co_await std::move(wearing);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (!guard) co_return TreatShopOutcome{TreatShopFailed{treatShopFailureFromError(error)}};
        co_return failed(error);
    }
    if (!guard) co_return TreatShopOutcome{TreatShopChanged{}};
    TreatsShopState next = state_;
    if (next.shop) {
        next.shop->outfit = outfit;
        next.shop->items = wornFrom(next.shop->items, outfit);
    }
    next.isBusy = false;
    // Without this the item just taken off would still be drawn in previews, because shown(true)
    // puts on the selected owned item.
    if (!worn) next.selectedCode.reset();
    setState(std::move(next));
    co_return TreatShopOutcome{TreatShopChanged{}};
}

QCoro::Task<std::optional<TreatShopOutcome>> TreatsShopNotifier::giveTreat() {
    const auto dog = state_.dogTreats();
    if (!state_.shop || !dog || state_.isFeeding) co_return std::nullopt;
    // Both limits are checked before anything changes, the day's limit first: at 3 of 3 treats the
    // dog is full whatever the balance. A balance equal to the price is enough.
    if (dog->fedToday >= dog->dailyLimit) co_return TreatShopOutcome{TreatShopFailed{TreatShopFailure::dogFull}};
    if (state_.shop->balance < dog->price) co_return TreatShopOutcome{TreatShopFailed{TreatShopFailure::notEnoughTreats}};
    QPointer<TreatsShopNotifier> guard(this);
    const TreatShop kept = *state_.shop;
    TreatsShopState fed = state_;
    // Shown before the backend answers: with balance 20, price 5 and 1 treat fed, the state goes
    // to 15 and 2 at once.
    fed.shop->dogTreats = dog->copyWith(dog->fedToday + 1);
    fed.shop->balance -= dog->price;
    fed.isFeeding = true;
    setState(std::move(fed));
    TreatDogTreatGiven given;
    std::exception_ptr error;
    try {
        auto giving = deps_.api->giveDogTreat(deps_.today(), deps_.uuid());
        given = co_await std::move(giving);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (!guard) co_return TreatShopOutcome{TreatShopFailed{treatShopFailureFromError(error)}};
        // Takes back the early change by restoring the whole shop from before it; failed() then
        // emits once more and, unless offline, reloads.
        TreatsShopState back = state_;
        back.shop = kept;
        back.isFeeding = false;
        setState(std::move(back));
        co_return failed(error);
    }
    auto handing = deps_.balanceSink(given.balance);
    co_await std::move(handing);
    shopDetached([](TreatDogTreatGiven answer) -> QCoro::Task<void> {
        try {
            auto logging = analyticsServicePod().logTreatsDogTreatGiven(answer.balance, answer.dogTreats.fedToday,
                                                                        answer.dogTreats.price);
            co_await std::move(logging);
        } catch (const std::exception&) {
        }
    }(given));
    if (guard) {
        TreatsShopState next = state_;
        if (!next.shop) next.shop = kept;
        // The backend's figures replace the early ones rather than being added to them, so a wrong
        // guess corrects itself.
        next.shop->balance = given.balance;
        next.shop->dogTreats = given.dogTreats;
        next.isFeeding = false;
        setState(std::move(next));
    }
    co_return TreatShopOutcome{TreatDogFed{}};
}

QCoro::Task<std::optional<TreatShopOutcome>> TreatsShopNotifier::backToTravelCorner() {
    if (state_.shop) {
        if (const auto room = state_.shop->outfit.find(QStringLiteral("room")); room != state_.shop->outfit.end()) {
            auto changing = changeWorn(room->second, false);
            co_return co_await std::move(changing);
        }
    }
    // With no room worn, a selected room is only a preview, so dropping the selection is enough
    // and there is no outcome to report.
    if (const auto chosen = state_.selected(); chosen && chosen->group() == TreatShopGroup::rooms) {
        TreatsShopState next = state_;
        next.selectedCode.reset();
        setState(std::move(next));
    }
    co_return std::nullopt;
}

// ---------------------------------------------------------------- provider

TreatsShopProvider::TreatsShopProvider() {
    auto engine = treatsServiceProvider.get();
    // Only a different user id drops the notifier. Nothing is built here: the next call to
    // notifier() does that for the new user.
    connect(engine.get(), &TreatsService::changed, this, [this] {
        if (notifier_ && treatsServiceProvider().userId() != userId_) {
            notifier_.reset();
            emit notifierChanged();
        }
    });
}

std::shared_ptr<TreatsShopNotifier> TreatsShopProvider::notifier() {
    if (notifier_) return notifier_;
    auto engine = treatsServiceProvider.get();
    userId_ = engine->userId();
    TreatsShopNotifier::Dependencies deps;
    deps.api = engine->api();
    deps.today = [] { return TreatsRules::localDate(clockPod().now()); };
    deps.uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    deps.balanceSink = [weak = std::weak_ptr<TreatsService>(engine)](std::int64_t balance) {
        return shopBalanceTo(weak, balance);
    };
    notifier_ = std::make_shared<TreatsShopNotifier>(std::move(deps));
    // load() yields once before its first change, so the caller gets the notifier, and can connect
    // to changed(), before that is emitted.
    shopDetached(notifier_->load());
    return notifier_;
}

const Pod<TreatsShopProvider> treatsShopProvider([] { return std::make_shared<TreatsShopProvider>(); });

}  // namespace tavirol
