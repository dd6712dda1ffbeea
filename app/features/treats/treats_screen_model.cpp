/*
 * Feeds the treats screen from two sources, the views engine (balance, amounts, sounds) and the
 * shop notifier it hands out, and computes what QML reads on demand instead of caching it. Changes
 * in the language, engine, shop, tab or filter end in the changed signal, which makes QML read the
 * getters again. Stored state is small: the user's tab and filter, the first tab, the counted
 * progress and the wait flag. Actions run as detached coroutines that hold a copy of alive_ and
 * test it after waiting, before they use the result. Failed outcomes become toasts, and a purchase
 * opens the bought sheet.
 */
#include "features/treats/treats_screen_model.h"

#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"

#include <QColor>
#include <algorithm>

namespace tavirol {

namespace {

// Dropping a QCoro task does not cancel it: the coroutine runs on without an owner. Nobody awaits
// the result either, so an exception that leaves the coroutine reaches no caller, which is why the
// coroutines of this model catch and log their own.
void treatsScreenDetached(QCoro::Task<void> task) { [[maybe_unused]] QCoro::Task<void> t = std::move(task); }

const I18nService& treatsScreenTexts() { return i18nServicePod(); }

// Read anew for each name instead of being kept, so item names follow a language change as soon as
// changed makes QML read the tiles again.
ShopLocale treatsShopLocaleNow() {
    const auto& locale = treatsScreenTexts().currentLocale();
    return ShopLocale{locale.languageCode, locale.countryCode};
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a tab is added. The empty string after it serves values outside the enum.
QString treatsTabKey(TreatsTab tab) {
    switch (tab) {
    case TreatsTab::dressUp: return QStringLiteral("treats_screen.tabs.dress_up");
    case TreatsTab::achievements: return QStringLiteral("treats_screen.tabs.achievements");
    case TreatsTab::earn: return QStringLiteral("treats_screen.tabs.earn");
    }
    return {};
}

// These names reach QML through the currentTab property and also end the text of toString, so a
// renamed string changes both.
QString treatsTabName(TreatsTab tab) {
    switch (tab) {
    case TreatsTab::dressUp: return QStringLiteral("dressUp");
    case TreatsTab::achievements: return QStringLiteral("achievements");
    case TreatsTab::earn: return QStringLiteral("earn");
    }
    return {};
}

// One string serves as the chip's key, the tile's group and the bought sheet's group. tiles()
// compares it with the chosen key, so the spelling must stay the same in all of them.
QString treatsGroupFilter(TreatShopGroup group) {
    switch (group) {
    case TreatShopGroup::wear: return QStringLiteral("wear");
    case TreatShopGroup::corner: return QStringLiteral("corner");
    case TreatShopGroup::rooms: return QStringLiteral("rooms");
    }
    return {};
}

// Passes edges, not sizes: a rectangle at left 0.1 with width 0.5 gives right 0.6. QRectF::right()
// is the true edge, without the off-by-one of the integer QRect.
QVariantMap treatsCropMap(const QRectF& r) {
    return {{QStringLiteral("left"), r.left()}, {QStringLiteral("top"), r.top()},
            {QStringLiteral("right"), r.right()}, {QStringLiteral("bottom"), r.bottom()}};
}

// An item that is not owned has no status, and tiles() takes the empty result as the sign to show
// a price or a lock instead. Ownership is tested first, then wearing; the group matters just for
// the wording of a worn item.
QString treatsStatusKeyOf(const TreatShopItem& item) {
    if (!item.owned) return {};
    if (!item.worn) return QStringLiteral("treats_screen.shop.owned");
    switch (item.group()) {
    case TreatShopGroup::wear: return QStringLiteral("treats_screen.shop.wearing");
    case TreatShopGroup::corner: return QStringLiteral("treats_screen.shop.in_corner");
    case TreatShopGroup::rooms: return QStringLiteral("treats_screen.shop.in_room");
    }
    return {};
}

}  // namespace

QString toString(TreatsTab tab) { return QStringLiteral("_TreatsTab.") + treatsTabName(tab); }

TreatsScreenModel::TreatsScreenModel(QObject* parent) : QObject(parent) {
    // The getters translate at the moment they are read, so a language change needs no recomputing
    // here, just the signal.
    followInterfaceLanguage(this, [this] { emit changed(); });
    guarded(log_, QStringLiteral("TreatsScreenModel"), [&] {
        engine_ = treatsViewsEnginePod.get();
        // Forwarded straight to changed, without update(), so an engine change by itself does not
        // settle the first tab.
        connect(engine_.get(), &TreatsViewsEngine::changed, this, &TreatsScreenModel::changed);
        connect(engine_.get(), &TreatsViewsEngine::shopReplaced, this, [this] { reconnectShop(); });
        // Must come before the refresh below, since it sets shop_ and connects to it; the
        // refresh's changes then reach update().
        reconnectShop();
        if (shop_) treatsScreenDetached(shop_->refresh());
        waitTimer_ = debounceTimersPod().create();
        // Ends the loading state even if the shop never answers. With an open shop that answers
        // after 300 ms the first tab is dress-up; with no answer by 1200 ms it is achievements,
        // and it stays so when the shop opens later.
        waitTimer_->start(kWaitMs, [this] {
            waited_ = true;
            update();
        });
        treatsScreenDetached(countProgress());
        update();
    });
}

// Running coroutines share this flag and may outlive the model. Once it is false they must not
// touch members.
TreatsScreenModel::~TreatsScreenModel() { *alive_ = false; }

// The old connection goes first, because a running action may still hold the old notifier and its
// signals would otherwise keep arriving here. The engine may have no shop, and then shop_ is null
// and the getters fall back to empty values.
void TreatsScreenModel::reconnectShop() {
    QObject::disconnect(shopConnection_);
    shop_ = engine_->shop();
    if (shop_) shopConnection_ = connect(shop_.get(), &TreatsShopNotifier::changed, this, [this] { update(); });
    update();
}

QCoro::Task<void> TreatsScreenModel::countProgress() {
    // Copied into the coroutine's frame before the first wait, so the flag can be read even after
    // the model and its member are gone.
    const auto alive = alive_;
    std::optional<TreatsProgress> progress;
    try {
        auto counting = engine_->countCurrentProgress();
        progress = co_await std::move(counting);
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Counting the treats progress failed: ") + e.what());
    }
    // The model may have been destroyed during the count, so this test stands before the members
    // are written.
    if (!*alive) co_return;
    progress_ = progress;
    // Set after a failed count too, so that progressLoading ends. progress_ is then empty and the
    // ladders are built from a default TreatsProgress.
    progressCounted_ = true;
    emit changed();
}

// A borrowed pointer into the notifier that shop_ holds. Use it within one call and do not keep it
// across a wait or a reconnect; it is null without a shop.
const TreatsShopState* TreatsScreenModel::shopState() const { return shop_ ? &shop_->state() : nullptr; }

void TreatsScreenModel::update() {
    // Runs its body once at most: after initial_ is set, a shop that opens or closes later does
    // not move the remembered first tab. A tap is kept apart in chosen_ and wins over it.
    if (!initial_ && !loading()) {
        const auto* state = shopState();
        initial_ = state && state->isOpen() ? TreatsTab::dressUp : TreatsTab::achievements;
    }
    emit changed();
}

// A missing shop counts as loading, just like one that still fetches. waited_ is never reset, so
// after the wait a later refresh cannot bring the loading state back.
bool TreatsScreenModel::loading() const {
    const auto* state = shopState();
    const bool shopLoading = !state || state->isLoading;
    return shopLoading && !waited_;
}

// The single source of tab order for labels, index and taps. Dress-up comes first when the shop is
// open, so earn has index 2 then and index 1 otherwise. The list is never empty, which
// currentTab() relies on.
std::vector<TreatsTab> TreatsScreenModel::offeredTabs() const {
    std::vector<TreatsTab> tabs;
    const auto* state = shopState();
    if (state && state->isOpen()) tabs.push_back(TreatsTab::dressUp);
    tabs.push_back(TreatsTab::achievements);
    tabs.push_back(TreatsTab::earn);
    return tabs;
}

// The user's choice comes before the first tab, and either one must still be offered. If dress-up
// was chosen and the shop closes, achievements shows; chosen_ is kept, so dress-up returns when
// the shop reopens.
std::optional<TreatsTab> TreatsScreenModel::currentTab() const {
    const auto offered = offeredTabs();
    const std::optional<TreatsTab> wanted = chosen_ ? chosen_ : initial_;
    if (wanted && std::find(offered.begin(), offered.end(), *wanted) != offered.end()) return wanted;
    return offered.front();
}

QStringList TreatsScreenModel::tabLabels() const {
    QStringList labels;
    for (auto tab : offeredTabs()) labels << treatsScreenTexts().translate(treatsTabKey(tab));
    return labels;
}

int TreatsScreenModel::currentTabIndex() const {
    // While loading, no tab counts as current: -1 here goes with the empty name and the false
    // dressUpActive(), although currentTab() itself would already give an answer.
    if (loading()) return -1;
    const auto offered = offeredTabs();
    const auto current = currentTab();
    for (std::size_t i = 0; i < offered.size(); ++i)
        if (offered[i] == current) return static_cast<int>(i);
    return -1;
}

QString TreatsScreenModel::currentTabName() const {
    if (loading()) return {};
    const auto current = currentTab();
    return current ? treatsTabName(*current) : QString();
}

bool TreatsScreenModel::dressUpActive() const { return !loading() && currentTab() == TreatsTab::dressUp; }

void TreatsScreenModel::chooseTab(int index) {
    const auto offered = offeredTabs();
    // The index refers to the tabs offered at this moment, and one outside them is ignored. The
    // tab is stored, not its index: index 1 with an open shop is achievements, and it stays
    // achievements when the shop closes and its index becomes 0.
    if (index < 0 || index >= static_cast<int>(offered.size())) return;
    chosen_ = offered[static_cast<std::size_t>(index)];
    emit changed();
}

// ---------------------------------------------------------------- the room

QStringList TreatsScreenModel::layers() const {
    QStringList out;
    if (const auto* state = shopState()) {
        // The state is told whether the dress-up tab is showing, so the picture may differ between
        // tabs. A tab change emits changed, which has QML read the layers again.
        for (const auto& l : state->layers(dressUpActive())) out << l;
    }
    return out;
}

QStringList TreatsScreenModel::precacheAddresses() const {
    const auto* state = shopState();
    return state ? treatsOutfitPrecacheAddresses(state->items()) : QStringList();
}

QVariantMap TreatsScreenModel::around() const {
    QVariantMap out;
    if (const auto* state = shopState()) {
        for (const auto& [slot, url] : state->around(dressUpActive())) out.insert(slot, url);
    }
    return out;
}

bool TreatsScreenModel::hasDogTreats() const {
    const auto* state = shopState();
    return state && state->dogTreats().has_value();
}

int TreatsScreenModel::fedToday() const {
    const auto* state = shopState();
    // Zero also stands for a shop without dog treats, here and in the two getters below;
    // hasDogTreats() tells the cases apart.
    return state && state->dogTreats() ? static_cast<int>(state->dogTreats()->fedToday) : 0;
}

int TreatsScreenModel::dailyLimit() const {
    const auto* state = shopState();
    return state && state->dogTreats() ? static_cast<int>(state->dogTreats()->dailyLimit) : 0;
}

int TreatsScreenModel::treatPrice() const {
    const auto* state = shopState();
    return state && state->dogTreats() ? static_cast<int>(state->dogTreats()->price) : 0;
}

QString TreatsScreenModel::balanceText() const { return formatTreatsGrouped(engine_ ? engine_->shownBalance() : 0); }

QString TreatsScreenModel::balanceLabel() const {
    // The count is passed twice, as a double that picks the plural form and as the digits to
    // print. The digits are ungrouped here, unlike in balanceText().
    const std::int64_t balance = engine_ ? engine_->shownBalance() : 0;
    return treatsScreenTexts().translatePlural(QStringLiteral("shared.treats.balance_label"), static_cast<double>(balance),
                                               {QString::number(balance)});
}

// ---------------------------------------------------------------- the shelf

std::optional<QString> TreatsScreenModel::currentFilter() const {
    // Returns the user's filter while the shelf still offers it, otherwise the first one, and
    // nothing when there are no filters. filters() applies the same rule to mark the selected
    // chip, so change both together or the chip and the tiles will disagree.
    const auto f = filters();
    if (f.isEmpty()) return std::nullopt;
    for (const auto& v : f) {
        const QString key = v.toMap().value(QStringLiteral("key")).toString();
        if (chosenFilter_ && key == *chosenFilter_) return key;
    }
    return f.front().toMap().value(QStringLiteral("key")).toString();
}

QVariantList TreatsScreenModel::filters() const {
    QVariantList out;
    const auto* state = shopState();
    if (!state) return out;
    const auto items = state->items();
    // Indexed by the group's enum value, so the three groups must have the values 0 to 2. Another
    // group needs a larger array as well as a row in the table below.
    bool has[3] = {false, false, false};
    bool seasonal = false;
    for (const auto& item : items) {
        has[static_cast<int>(item.group())] = true;
        // Seasonal cuts across the groups: a dated hat brings up both the wear chip and the
        // seasonal chip.
        if (item.availableUntil) seasonal = true;
    }
    // The order of this table is the order of the chips, and so also decides which filter is the
    // default.
    const std::pair<TreatShopGroup, const char*> groups[] = {{TreatShopGroup::wear, "treats_screen.shop.group.wear"},
                                                            {TreatShopGroup::corner, "treats_screen.shop.group.corner"},
                                                            {TreatShopGroup::rooms, "treats_screen.shop.group.rooms"}};
    QStringList keys;
    for (const auto& [group, label] : groups) {
        if (!has[static_cast<int>(group)]) continue;
        keys << treatsGroupFilter(group);
        out.push_back(QVariantMap{{QStringLiteral("key"), treatsGroupFilter(group)},
                                  {QStringLiteral("label"), treatsScreenTexts().translate(QLatin1String(label))}});
    }
    if (seasonal) {
        keys << QStringLiteral("seasonal");
        out.push_back(QVariantMap{{QStringLiteral("key"), QStringLiteral("seasonal")},
                                  {QStringLiteral("label"), treatsScreenTexts().translate(QStringLiteral("treats_screen.shop.filter.seasonal"))}});
    }
    // A remembered filter that lost its last item falls back to the first chip. With seasonal
    // chosen and no dated item left, for example, wear is selected if there is anything to wear.
    const QString current = chosenFilter_ && keys.contains(*chosenFilter_) ? *chosenFilter_ : (keys.isEmpty() ? QString() : keys.front());
    for (auto& v : out) {
        // toMap() returns a copy, so the changed map has to be written back into the list.
        auto m = v.toMap();
        m.insert(QStringLiteral("selected"), m.value(QStringLiteral("key")).toString() == current);
        v = m;
    }
    return out;
}

// Stored without a check, since readers test it against the filters offered. A choice that is not
// offered now takes effect again when its chip returns.
void TreatsScreenModel::chooseFilter(const QString& filter) {
    chosenFilter_ = filter;
    emit changed();
}

QVariantList TreatsScreenModel::tiles() const {
    QVariantList out;
    const auto* state = shopState();
    if (!state) return out;
    const auto filter = currentFilter();
    // An empty shop has no filters and so no tiles. The travel corner below therefore appears just
    // when there is at least one room item.
    if (!filter) return out;
    const auto& texts = treatsScreenTexts();
    const auto selected = state->selected();
    if (*filter == QLatin1String("rooms")) {
        bool roomWorn = false;
        for (const auto& item : state->items())
            if (item.group() == TreatShopGroup::rooms && item.worn) roomWorn = true;
        // The travel corner is not a shop item, so its highlight is worked out: no room is worn
        // and the selection is not a room. With a hat selected and no room worn, both the hat and
        // this tile are marked; selecting a room clears this one.
        const bool tileSelected = !roomWorn && (!selected || selected->group() != TreatShopGroup::rooms);
        const QString status = texts.translate(state->inTravelCorner() ? QStringLiteral("treats_screen.shop.in_room")
                                                                       : QStringLiteral("treats_screen.shop.owned"));
        out.push_back(QVariantMap{{QStringLiteral("travel"), true},
                                  {QStringLiteral("code"), QString()},
                                  {QStringLiteral("title"), texts.translate(QStringLiteral("treats_screen.shop.travel_corner"))},
                                  {QStringLiteral("status"), status},
                                  {QStringLiteral("accessibleValue"), status},
                                  {QStringLiteral("group"), QStringLiteral("rooms")},
                                  {QStringLiteral("selected"), tileSelected}});
    }
    // Read once, so that all badges of one shelf count from the same moment.
    const Instant now = clockPod().now();
    for (const auto& item : state->items()) {
        const bool visible = *filter == QLatin1String("seasonal") ? item.availableUntil.has_value()
                                                                  : treatsGroupFilter(item.group()) == *filter;
        if (!visible) continue;
        const QString statusKey = treatsStatusKeyOf(item);
        const QString status = statusKey.isEmpty() ? QString() : texts.translate(statusKey);
        // The spoken value falls back in order: status, price, then the level that unlocks the
        // item. An unowned item priced 120 speaks the plural text for 120 even if it has an unlock
        // too. The unlock names its ladder without the suffix, so streak becomes streak_level.
        QString accessibleValue = status;
        if (accessibleValue.isEmpty() && item.price)
            accessibleValue = texts.translatePlural(QStringLiteral("shared.treats.balance_label"), static_cast<double>(*item.price),
                                                   {QString::number(*item.price)});
        else if (accessibleValue.isEmpty() && item.unlock)
            accessibleValue = treatsLevelLabel(item.unlock->ladder + QStringLiteral("_level"), item.unlock->threshold);
        QString badge;
        // The countdown is for items that can still be missed; an owned item gets no badge even if
        // it has an end date.
        if (item.availableUntil && !item.owned) {
            const auto days = treatsDaysLeft(now, *item.availableUntil);
            badge = texts.translatePlural(QStringLiteral("treats_screen.ladder.days"), static_cast<double>(days),
                                          {formatTreatsGrouped(days)});
        }
        // Status wins over price: an owned item priced 120 shows its status with an empty
        // priceText. An unowned item with a price shows the price undimmed, and one without a
        // price is dimmed and locked.
        out.push_back(QVariantMap{
            {QStringLiteral("travel"), false},
            {QStringLiteral("code"), item.code},
            {QStringLiteral("title"), item.nameFor(treatsShopLocaleNow())},
            {QStringLiteral("status"), status},
            {QStringLiteral("accessibleValue"), accessibleValue},
            {QStringLiteral("group"), treatsGroupFilter(item.group())},
            {QStringLiteral("imageUrl"), item.imageUrl},
            {QStringLiteral("dimmed"), !item.owned && !item.price},
            {QStringLiteral("locked"), status.isEmpty() && !item.price},
            {QStringLiteral("priceText"), status.isEmpty() && item.price ? formatTreatsGrouped(*item.price) : QString()},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("crop"), treatsCropMap(treatsSlotCrop(item.slot))},
            {QStringLiteral("selected"), state->selectedCode && *state->selectedCode == item.code}});
    }
    return out;
}

void TreatsScreenModel::select(const QString& code) {
    guarded(log_, QStringLiteral("TreatsScreenModel::select"), [&] {
        // No changed is emitted here; the redraw relies on the notifier's own signal, connected in
        // reconnectShop().
        if (shop_) shop_->select(code);
    });
}

QString TreatsScreenModel::actionCase() const {
    const auto* state = shopState();
    // The four action getters each compute the bar anew from the same selection and shown balance,
    // so they agree when read after the same signal. Keep their inputs alike.
    const auto bar = treatsActionBar(state ? state->selected() : std::nullopt, engine_ ? engine_->shownBalance() : 0);
    switch (bar.kase) {
    case TreatsActionCase::takeOff: return QStringLiteral("takeOff");
    case TreatsActionCase::putOn: return QStringLiteral("putOn");
    case TreatsActionCase::buy: return QStringLiteral("buy");
    case TreatsActionCase::pick: return QStringLiteral("pick");
    case TreatsActionCase::needMore: return QStringLiteral("needMore");
    case TreatsActionCase::unlock: return QStringLiteral("unlock");
    }
    return {};
}

bool TreatsScreenModel::actionEnabled() const {
    const auto* state = shopState();
    return treatsActionBar(state ? state->selected() : std::nullopt, engine_ ? engine_->shownBalance() : 0).enabled;
}

QString TreatsScreenModel::actionLabel() const {
    const auto* state = shopState();
    return treatsActionBar(state ? state->selected() : std::nullopt, engine_ ? engine_->shownBalance() : 0).label;
}

QString TreatsScreenModel::actionPrice() const {
    const auto* state = shopState();
    return treatsActionBar(state ? state->selected() : std::nullopt, engine_ ? engine_->shownBalance() : 0).priceText;
}

bool TreatsScreenModel::busy() const {
    const auto* state = shopState();
    return state && state->isBusy;
}

// ---------------------------------------------------------------- actions

QString TreatsScreenModel::failureKey(TreatShopFailure failure) {
    switch (failure) {
    case TreatShopFailure::notEnoughTreats: return QStringLiteral("treats_screen.shop.error.not_enough");
    case TreatShopFailure::shopClosed: return QStringLiteral("treats_screen.shop.error.closed");
    // The same note that giveTreat() shows when it finds the limit reached by itself, so both ways
    // to a full dog read the same.
    case TreatShopFailure::dogFull: return QStringLiteral("treats_screen.give_treat.full_note");
    case TreatShopFailure::itemGone: return QStringLiteral("treats_screen.shop.error.gone");
    case TreatShopFailure::offline: return QStringLiteral("treats_screen.shop.error.offline");
    }
    return {};
}

void TreatsScreenModel::showFailure(TreatShopFailure failure) {
    toastServicePod().showErrorToast(treatsScreenTexts().translate(failureKey(failure)));
}

void TreatsScreenModel::handle(const std::optional<TreatShopOutcome>& outcome) {
    // An empty outcome and a successful one both pass in silence. For a success the visible change
    // comes through the shop's state.
    if (!outcome) return;
    if (const auto* failed = std::get_if<TreatShopFailed>(&*outcome)) showFailure(failed->failure);
}

// The action is taken by value, so it lives in the coroutine's frame along with the notifier it
// captured. That keeps the notifier alive until the call ends, even if reconnectShop() replaces
// shop_ meanwhile.
QCoro::Task<void> TreatsScreenModel::runShopAction(std::function<QCoro::Task<std::optional<TreatShopOutcome>>()> action) {
    const auto alive = alive_;
    try {
        auto running = action();
        const auto outcome = co_await std::move(running);
        if (*alive) handle(outcome);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Treats shop action failed: ") + e.what());
    }
}

void TreatsScreenModel::wear(bool on) {
    if (!shop_) return;
    auto shop = shop_;
    treatsScreenDetached(runShopAction([shop, on] { return shop->setSelectedWorn(on); }));
}

void TreatsScreenModel::backToTravelCorner() {
    if (!shop_) return;
    auto shop = shop_;
    treatsScreenDetached(runShopAction([shop] { return shop->backToTravelCorner(); }));
}

void TreatsScreenModel::buy() {
    // runBuy() uses the shop without a null check of its own and relies on this one.
    if (!shop_) return;
    treatsScreenDetached(runBuy());
}

QCoro::Task<void> TreatsScreenModel::runBuy() {
    const auto alive = alive_;
    // Holds the notifier that makes the purchase, so the state read for the sheet belongs to that
    // shop even if shop_ was replaced during the wait.
    auto shop = shop_;
    try {
        auto buying = shop->buySelected();
        const auto outcome = co_await std::move(buying);
        // Tested before the engine or the outcome is used; a purchase without an outcome ends with
        // no sheet and no toast.
        if (!*alive || !outcome) co_return;
        if (const auto* bought = std::get_if<TreatShopBought>(&*outcome)) {
            engine_->playPurchaseSound();
            treatsScreenDetached(appHapticsPod().mediumImpact());
            const auto& state = shop->state();
            QVariantList layerList;
            // The layers and surroundings are copied into plain lists now, so later shop changes
            // do not alter the open sheet. The false asks for the picture as it is outside the
            // dress-up tab.
            for (const auto& l : state.layers(false)) layerList << l;
            QVariantMap aroundMap;
            for (const auto& [slot, url] : state.around(false)) aroundMap.insert(slot, url);
            const QString where = bought->item.group() == TreatShopGroup::wear     ? QStringLiteral("treats_screen.shop.bought.wearing")
                                  : bought->item.group() == TreatShopGroup::corner ? QStringLiteral("treats_screen.shop.bought.in_corner")
                                                                                   : QStringLiteral("treats_screen.shop.bought.moved_in");
            // Joins where the item went with what is left. The balance comes from the purchase's
            // own outcome, not from the engine's shown balance.
            const QString line = treatsScreenTexts().translate(where) + QLatin1Char(' ') +
                                 treatsScreenTexts().translatePlural(QStringLiteral("treats_screen.shop.bought.left"),
                                                               static_cast<double>(bought->balance),
                                                               {formatTreatsGrouped(bought->balance)});
            PageScreen sheet{QUrl(QStringLiteral("qrc:/Tavirol/features/treats/TreatsBoughtSheet.qml")),
                             {{QStringLiteral("itemName"), bought->item.nameFor(treatsShopLocaleNow())},
                              {QStringLiteral("group"), treatsGroupFilter(bought->item.group())},
                              {QStringLiteral("layers"), layerList},
                              {QStringLiteral("around"), aroundMap},
                              {QStringLiteral("line"), line}}};
            DynamicModalOptions options;
            options.bottomSheetColor = QColor(QStringLiteral("#FFFFFF"));
            // Emitted before the modal is asked to open, so directly connected listeners run
            // first.
            emit boughtSheetOpened();
            auto opening = appNavigationPod().openDynamicHeightModal(std::move(sheet), ModalRouteName::treatsBought, options);
            co_await std::move(opening);
        } else {
            handle(outcome);
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Treats purchase failed: ") + e.what());
    }
}

bool TreatsScreenModel::giveTreat() {
    return guarded(log_, QStringLiteral("TreatsScreenModel::giveTreat"), [&]() -> bool {
        const auto* state = shopState();
        // Refuses in silence while a feeding is under way, so quick taps do not start a second
        // one.
        if (!state || !state->dogTreats() || state->isFeeding) return false;
        const auto dog = *state->dogTreats();
        // Checked before the balance, so a full dog gives the full note even if the treats would
        // not suffice. With a limit of 3, the third feeding still passes and the next one stops
        // here.
        if (dog.fedToday >= dog.dailyLimit) {
            toastServicePod().showInfoToast(treatsScreenTexts().translate(QStringLiteral("treats_screen.give_treat.full_note")));
            return false;
        }
        // Uses the shop's own balance, not the engine's shown one, and counts a shop that has not
        // loaded as 0. A balance equal to the price is enough.
        const std::int64_t balance = state->shop ? state->shop->balance : 0;
        if (balance < dog.price) {
            toastServicePod().showErrorToast(treatsScreenTexts().translatePlural(QStringLiteral("treats_screen.give_treat.not_enough"),
                                                                           static_cast<double>(dog.price),
                                                                           {QString::number(dog.price)}));
            return false;
        }
        auto shop = shop_;
        // True is returned without waiting for the shop, so the room's moment may already be
        // playing when a failure toast arrives.
        treatsScreenDetached(runShopAction([shop] { return shop->giveTreat(); }));
        return true;
    }, false);
}

void TreatsScreenModel::treatEaten() {
    guarded(log_, QStringLiteral("TreatsScreenModel::treatEaten"), [&] {
        // Sound and haptics alone: the feeding itself was started by giveTreat(), so calling this
        // pays for nothing.
        engine_->playDogMunchSound();
        treatsScreenDetached(appHapticsPod().lightImpact());
    });
}

// ---------------------------------------------------------------- ladders and earning

std::vector<TreatsLadderView> TreatsScreenModel::ladderViews() const {
    if (!engine_) return {};
    // Until the count is done the ladders show default progress; progressLoading tells QML that
    // these are not yet the user's numbers.
    return TreatsLadderView::all(progress_.value_or(TreatsProgress{}), engine_->amounts().ladders, engine_->knownLevelKeys());
}

QVariantList TreatsScreenModel::ladders() const {
    QVariantList out;
    const auto* state = shopState();
    const auto prizes = state ? state->prizes() : std::map<std::pair<QString, std::int64_t>, TreatShopItem>{};
    const auto& texts = treatsScreenTexts();
    for (const auto& view : ladderViews()) {
        const auto next = view.next();
        const auto nextIndex = view.nextIndex();
        // Measured from zero, not from the previous step: value 10 with the next step at 14 gives
        // about 0.71. The casts avoid integer division, and a finished ladder is full at 1.0.
        const double progress = next ? std::clamp(static_cast<double>(view.value) / static_cast<double>(next->threshold), 0.0, 1.0) : 1.0;
        QVariantList tags;
        QString prizeLine;
        for (std::size_t i = 0; i < view.steps.size(); ++i) {
            const auto& step = view.steps[i];
            // Reached wins over next, and the remaining steps are later. The reached list must be
            // as long as the steps, since it is read by the same index.
            const QString stateName = view.reached[i]                                  ? QStringLiteral("reached")
                                      : (nextIndex && *nextIndex == static_cast<int>(i)) ? QStringLiteral("next")
                                                                                         : QStringLiteral("later");
            QVariantMap tag{{QStringLiteral("threshold"), formatTreatsGrouped(step.threshold)},
                            {QStringLiteral("unit"), TreatsLadderLabels::ladderUnit(view.rule, step.threshold)},
                            {QStringLiteral("amount"), formatTreatsGrouped(step.amount)},
                            {QStringLiteral("state"), stateName},
                            {QStringLiteral("progress"), progress},
                            {QStringLiteral("label"), TreatsLadderLabels::ladderStepWithUnit(view.rule, step.threshold)},
                            {QStringLiteral("value"), texts.translate(stateName == QLatin1String("reached") ? QStringLiteral("treats_screen.levels.reached")
                                                                      : stateName == QLatin1String("next")  ? QStringLiteral("treats_screen.levels.next_label")
                                                                                                            : QStringLiteral("treats_screen.levels.locked"))}};
            for (const auto& [key, item] : prizes) {
                // Prize keys carry the ladder without its suffix while the rule has it, so streak
                // plus _level matches streak_level. The threshold must match exactly.
                if (key.first + QStringLiteral("_level") != view.rule || key.second != step.threshold) continue;
                tag.insert(QStringLiteral("prizeUrl"), item.imageUrl);
                tag.insert(QStringLiteral("prizeCrop"), treatsCropMap(treatsSlotCrop(item.slot)));
                // Names the first prize above the current value, which need not be at the next
                // step: with value 5, no prize at 7 and one at 14, the line speaks of 14.
                if (prizeLine.isEmpty() && step.threshold > view.value)
                    prizeLine = texts.translate(QStringLiteral("treats_screen.levels.prize"),
                                                {TreatsLadderLabels::ladderStepWithUnit(view.rule, step.threshold),
                                                 item.nameFor(treatsShopLocaleNow())});
            }
            tags << tag;
        }
        QString explain;
        // The 6 in the words text is given both as plural count and as printed digits, so change
        // the two together. A rule other than streak and words gets the lessons text.
        if (view.rule == QLatin1String("streak_level")) explain = texts.translate(QStringLiteral("treats_screen.earn.explain_streak"));
        else if (view.rule == QLatin1String("words_mastered_level"))
            explain = texts.translatePlural(QStringLiteral("treats_screen.earn.explain_words"), 6, {QStringLiteral("6")});
        else explain = texts.translate(QStringLiteral("treats_screen.earn.explain_lessons"));
        const QString now = TreatsLadderLabels::ladderNow(view.rule, view.value);
        // On a finished ladder both next texts become the all-done text, and nextAmount is an
        // invalid QVariant, which QML sees as undefined. Test allDone before showing the amount.
        out.push_back(QVariantMap{
            {QStringLiteral("rule"), view.rule},
            {QStringLiteral("name"), TreatsLadderLabels::ladderName(view.rule)},
            {QStringLiteral("color"), QStringLiteral("#") + TreatsLadderLabels::colorDigits(view.rule)},
            {QStringLiteral("now"), now},
            {QStringLiteral("levelOf"), texts.translate(QStringLiteral("treats_screen.levels.level_of"),
                                                        {QString::number(view.level()), QString::number(view.steps.size()), now})},
            {QStringLiteral("allDone"), !next.has_value()},
            {QStringLiteral("nextToGo"),
             next ? texts.translate(QStringLiteral("treats_screen.levels.next_to_go"),
                                    {TreatsLadderLabels::ladderStepWithUnit(view.rule, next->threshold), formatTreatsGrouped(view.remaining())})
                  : texts.translate(QStringLiteral("treats_screen.levels.all_done"))},
            {QStringLiteral("nextLevel"),
             next ? texts.translate(QStringLiteral("treats_screen.earn.next_level"),
                                    {TreatsLadderLabels::ladderStepWithUnit(view.rule, next->threshold)})
                  : texts.translate(QStringLiteral("treats_screen.levels.all_done"))},
            {QStringLiteral("nextAmount"), next ? QVariant(QString::number(next->amount)) : QVariant()},
            {QStringLiteral("explain"), explain},
            {QStringLiteral("prizeLine"), prizeLine},
            {QStringLiteral("tags"), tags}});
    }
    return out;
}

QVariantMap TreatsScreenModel::earn() const {
    if (!engine_) return {};
    const auto amounts = engine_->amounts();
    const auto& texts = treatsScreenTexts();
    const std::int64_t cap = amounts.studyDailyCap;
    // The engine tells what is left, so the earned part is the difference: cap 50 with 20 left
    // gives 30 and a fraction of 0.6. If more is left than the cap, the result is held at 0
    // instead of going negative.
    const std::int64_t earned = std::max<std::int64_t>(0, cap - engine_->studyTreatsLeftToday());
    // The amount carries its plus sign and two trailing spaces, as in "+5  ", so the label can
    // follow it directly.
    auto line = [](std::int64_t amount, const QString& label) {
        return QVariantMap{{QStringLiteral("amount"), QStringLiteral("+") + QString::number(amount) + QStringLiteral("  ")},
                           {QStringLiteral("label"), label}};
    };
    // A cap of 0 gives the fraction 0.0 instead of a division by zero. In the daily study line the
    // plural follows the number of answers needed, not the treats earned.
    return {{QStringLiteral("today"), texts.translate(QStringLiteral("treats_screen.earn.today"),
                                                      {QString::number(earned), QString::number(cap)})},
            {QStringLiteral("fraction"), cap > 0 ? static_cast<double>(earned) / static_cast<double>(cap) : 0.0},
            {QStringLiteral("lines"),
             QVariantList{line(amounts.answer, texts.translate(QStringLiteral("treats_screen.earn.each_card"))),
                          line(amounts.objectiveCorrect, texts.translate(QStringLiteral("treats_screen.earn.correct"))),
                          line(amounts.packFinished, texts.translate(QStringLiteral("treats_screen.earn.lesson_finished"))),
                          line(amounts.dailyStudy,
                               texts.translatePlural(QStringLiteral("treats_screen.earn.daily_study"),
                                                     static_cast<double>(amounts.dailyStudyMinAnswers),
                                                     {QString::number(amounts.dailyStudyMinAnswers)}))}},
            {QStringLiteral("capNote"),
             texts.translatePlural(QStringLiteral("treats_screen.earn.cap_note"), static_cast<double>(cap), {QString::number(cap)})}};
}

}  // namespace tavirol
