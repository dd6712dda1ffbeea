/*
 * Decides which deck sections the page shows and keeps the user's own legacy decks loaded.
 * PublicDecksSections::of turns two flags into a set of sections, which PublicDecksScreenModel
 * works out again when the current user changes. PublicDeckUserOwnedModel follows the user, the
 * backend login, the language pair and a reveal flag; its follow() subscribes for the current pair
 * and then calls load(), whose answer counts only while its generation is the newest. Loading,
 * opening and creating run as coroutines that nothing awaits, so each catches and logs its own
 * failures.
 */
#include "features/public_deck/public_decks_screen.h"

#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "features/public_deck/public_deck_view_model.h"
#include "features/shared_list/deck_creator.h"
#include "features/shared_list/shared_decks.h"
#include "services/firebase/remote_config.h"
#include "services/logger/logger_service.h"
#include "shared/models/feature_reveal.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/profile_service.h"

#include <QPointer>

namespace tavirol {

namespace {

const DevLogger& publicDecksScreenLog() {
    static const DevLogger log(QStringLiteral("public_deck_section"));
    return log;
}

}  // namespace

// `old` is true without shared decks, whatever `oldDecksMoved` says, because the legacy sections
// are then all there is to show. of(true, false) sets everything but ownLegacy, and the title key
// with it; of(true, true) leaves sharedDecks and publicGrid; of(false, true) gives ownLegacy and
// allLegacy with an empty title key.
PublicDecksSections PublicDecksSections::of(bool showSharedDecks, bool oldDecksMoved) {
    const bool old = !showSharedDecks || !oldDecksMoved;
    PublicDecksSections s;
    s.sharedDecks = showSharedDecks;
    s.ownLegacy = !showSharedDecks;
    s.olderOwnLegacy = showSharedDecks && old;
    s.publicGrid = showSharedDecks;
    s.allLegacy = old;
    if (showSharedDecks && old) s.allLegacyTitleKey = QStringLiteral("shared_list.tab.older_others");
    return s;
}

// ---- PublicDecksScreenModel -----------------------------------------------------------------

PublicDecksScreenModel::PublicDecksScreenModel(QObject* parent) : QObject(parent) {
    connect(&currentUserPod(), &CurrentUser::changed, this, &PublicDecksScreenModel::rebuild);
    rebuild();
}

// sender() is null in the constructor's direct call, so that call passes the check even when the
// sections equal the defaults. A call through the user's signal emits only when the sections
// differ.
void PublicDecksScreenModel::rebuild() {
    const PublicDecksSections next = PublicDecksSections::of(showSharedDecksProvider(), remoteConfigPod().areOldDecksMoved());
    if (next == sections_ && sender()) return;
    sections_ = next;
    emit changed();
}

void PublicDecksScreenModel::refresh() {
    invalidateAllPublicDeckServiceProviders();
    mySharesProvider.invalidateAll();
    publicDecksPageProvider.invalidateAll();
}

// ---- PublicDeckUserOwnedModel ---------------------------------------------------------------

PublicDeckUserOwnedModel::PublicDeckUserOwnedModel(QObject* parent) : QObject(parent) {
    connect(&currentUserPod(), &CurrentUser::changed, this, &PublicDeckUserOwnedModel::follow);
    connect(&publicDeckSessionPod(), &PublicDeckSession::backendLoginChanged, this, &PublicDeckUserOwnedModel::follow);
    connect(&currentLanguagePairProvider(), &CurrentLanguagePair::changed, this, &PublicDeckUserOwnedModel::follow);
    // Listening starts before the first readRevealed(), so a change between the two is not missed.
    // The QPointer turns a callback that outlives the model into a no-op.
    revealSubscription_ = isFeatureRevealedProvider.listen(FeatureRevealCode::publicDeckCreateWithoutReward,
                                                           [self = QPointer(this)] {
                                                               if (self) self->readRevealed();
                                                           });
    readRevealed();
    follow();
}

void PublicDeckUserOwnedModel::setOlder(bool older) {
    if (older_ == older) return;
    older_ = older;
    emit changed();
}

QVariantList PublicDeckUserOwnedModel::decks() const {
    QVariantList out;
    for (const auto& deck : decks_) out.append(publicDeckItem(deck));
    return out;
}

bool PublicDeckUserOwnedModel::signedIn() const { return currentUserPod().user().has_value(); }

void PublicDeckUserOwnedModel::readRevealed() {
    const auto state = isFeatureRevealedProvider(FeatureRevealCode::publicDeckCreateWithoutReward);
    const bool revealed = state.valueOr(false);
    if (revealed == createRevealed_) return;
    createRevealed_ = revealed;
    emit changed();
}

void PublicDeckUserOwnedModel::follow() {
    // An invalidation of the user's decks of this pair (a new deck, a pull to refresh)
    // loads them again.
    pair_ = PublicDeckPairKey::current();
    // Assigning here replaces the subscription of the previous pair. The callback ignores the
    // provider's loading phase and calls load() once it has settled.
    decksSubscription_ = userDecksForPairProvider.listen(pair_, [self = QPointer(this)] {
        if (self && !userDecksForPairProvider(self->pair_).loading) self->load();
    });
    load();
}

void PublicDeckUserOwnedModel::load() {
    const std::uint64_t generation = ++generation_;
    // The loading status appears only while there are no decks, so a reload leaves the present
    // ones on screen until its answer comes.
    if (decks_.empty() && status_ != QStringLiteral("loading")) {
        status_ = QStringLiteral("loading");
        emit changed();
    }
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine, while captures would die with `run` when load() returns.
    auto run = [](QPointer<PublicDeckUserOwnedModel> self, std::uint64_t generation) -> QCoro::Task<void> {
        QString status = QStringLiteral("data");
        PublicDeckList decks;
        try {
            auto loading = getUserOwnedDecksProvider(currentUserPod().uid().value_or(QString()));
            decks = co_await std::move(loading);
        } catch (const std::exception& e) {
            publicDecksScreenLog().warning(QStringLiteral("Own decks unavailable"), LogError(e));
            status = QStringLiteral("error");
        }
        // With loads 4 and 5 under way, generation_ is 5 and the answer of 4 is dropped, whichever
        // ends first. After a failure `decks` is still empty, so storing it also clears the decks
        // shown before.
        if (!self || self->generation_ != generation) co_return;
        self->decks_ = std::move(decks);
        self->status_ = status;
        emit self->changed();
    };
    auto started = run(QPointer(this), generation);
}

void PublicDeckUserOwnedModel::openDeck(int index) {
    if (index < 0 || index >= static_cast<int>(decks_.size())) return;
    auto open = [](PublicDeckAllInfoModel deck) -> QCoro::Task<void> {
        try {
            auto opening = openPublicDeckView(std::move(deck));
            co_await std::move(opening);
        } catch (const std::exception& e) {
            publicDecksScreenLog().error(QStringLiteral("Opening a deck failed"), LogError(e));
        }
    };
    // The deck is passed as a copy, since a reload may replace decks_ while the sheet is open.
    auto started = open(decks_[static_cast<std::size_t>(index)]);
}

void PublicDeckUserOwnedModel::create() {
    appNavigationPod().pushNamed(QStringLiteral("newPublicDeck"));
    // The reveal runs on its own after the push, so its failure is logged and does not affect the
    // editor.
    auto reveal = []() -> QCoro::Task<void> {
        try {
            auto revealing = featureRevealServicePod().revealFeature(FeatureRevealCode::publicDeckCreate);
            co_await std::move(revealing);
        } catch (const std::exception& e) {
            publicDecksScreenLog().warning(QStringLiteral("Revealing deck creation failed"), LogError(e));
        }
    };
    auto started = reveal();
}

}  // namespace tavirol
