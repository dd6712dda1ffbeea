#pragma once
// The legacy public decks between the client and the screens: the kept entries of deck
// data (keyed by language pair, page or deck id), the actions that change decks, and the
// session facts they rest on (the backend login). Every action that writes first makes sure
// that the signed-in user is logged in to the older backend ("Supabase auth sync failed"
// otherwise). Logs go to "public_deck_providers".
#include "api/profile/profile_providers.h"
#include "api/public_deck/public_deck_api.h"
#include "base/di/action_pod_family.h"
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "shared/models/language_pair.h"

#include <QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <compare>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

using PublicDeckList = std::vector<PublicDeckAllInfoModel>;
using PublicDeckTermList = std::vector<PublicDeckTermModel>;

// The language pair as the older backend names it: the canonical language subtags.
struct PublicDeckPairKey {
    QString learning;
    QString translation;
    static PublicDeckPairKey of(const LanguagePair& pair);
    static PublicDeckPairKey current();  // of the current course's pair
    std::weak_ordering operator<=>(const PublicDeckPairKey&) const = default;
    bool operator==(const PublicDeckPairKey&) const = default;
};

// One visit of a deck: the deck and how the user came to it ("explore", "link", "owner_link").
struct PublicDeckVisitKey {
    QString deckId;
    QString source;
    std::weak_ordering operator<=>(const PublicDeckVisitKey&) const = default;
    bool operator==(const PublicDeckVisitKey&) const = default;
};

// One page of all public decks.
struct PublicDeckPageKey {
    PublicDeckPairKey pair;
    int offset = 0;
    int limit = 10;
    QString search;
    std::weak_ordering operator<=>(const PublicDeckPageKey&) const = default;
    bool operator==(const PublicDeckPageKey&) const = default;
};

// The backend login facts of the signed-in user. The application's binding follows the
// authentication service; tests put their own in place.
class PublicDeckSession : public QObject {
    Q_OBJECT
public:
    virtual bool isBackendSynced() const = 0;
    virtual QCoro::Task<bool> ensureBackendSynced() = 0;
signals:
    // The backend login state changed.
    void backendLoginChanged();
};
extern const Pod<PublicDeckSession> publicDeckSessionPod;

// Waits for the key's value (loading it when it has none); a failed load throws AppError
// with the failure's text.
template <class K, class V>
QCoro::Task<V> awaitFamilyValue(const FuturePodFamily<K, V>& family, K key) {
    auto state = family(key);
    if (state.loading) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> done = promise->future();
        auto finished = std::make_shared<bool>(false);
        FamilySubscription subscription = family.listen(key, [&family, key, promise, finished] {
            if (*finished || family(key).loading) return;
            *finished = true;
            promise->finish();
        });
        // A load that ended between the read and the listen.
        if (!family(key).loading && !*finished) {
            *finished = true;
            promise->finish();
        }
        co_await done;
        state = family(key);
    }
    if (!state.error.isEmpty()) throw AppError(state.error);
    if (!state.value) throw AppError(QStringLiteral("No value"));
    V value = *state.value;
    co_return value;
}

// Kept entries.
extern const FuturePodFamily<PublicDeckPairKey, PublicDeckList> userDecksForPairProvider;
extern const FuturePodFamily<QString, PublicDeckTermList> publicDeckTermsProvider;
extern const FuturePodFamily<PublicDeckPageKey, PublicDeckList> legacyPublicDecksPageProvider;
extern const FuturePodFamily<PublicDeckPairKey, PublicDeckList> visitedDecksProvider;
// One deck by id; none when it is missing or does not load.
extern const FuturePodFamily<QString, std::optional<PublicDeckAllInfoModel>> getPublicDeckProvider;

// The own decks of the user (keyed by the uid, empty when nobody is signed in) in the
// current pair: empty unless a user is signed in and logged in to the older backend. Each
// read awaits the kept entry of the pair. A failure is logged ("Error fetching user owned
// decks") and thrown.
extern const ActionPodFamily<QString, PublicDeckList> getUserOwnedDecksProvider;
// The deck's terms from the kept entry; a failure is logged and thrown.
QCoro::Task<PublicDeckTermList> getPublicDeckTerms(QString deckId);

// Actions.
QCoro::Task<PublicDeckAllInfoModel> createPublicDeck(CreatePublicDeckModel model);
QCoro::Task<void> updatePublicDeck(UpdatePublicDeckModel model);
QCoro::Task<void> deletePublicDeck(QString deckId);
// Logs "Error setting public deck public availability" and passes failures on.
QCoro::Task<PublicDeckAllInfoModel> setPublicDeckPublicAvailability(QString deckId, bool isPublic);
// Records a visit when a user is signed in and logged in; every read sends one. Never fails
// (failures are logged).
extern const ActionPodFamily<PublicDeckVisitKey, void> visitPublicDeckProvider;

// The user's own decks, everywhere (the screens that change the user name call it).
void invalidateAllPrivateDecksProviders();
// The own decks and every deck's terms.
void invalidateAllPublicDeckProviders();
// Every page, the visited decks and the browsing services.
void invalidateAllPublicDeckServiceProviders();

// The binding of the profile's invalidation hooks (made by the composition root).
std::shared_ptr<ProfileDependentDeckCaches> makePublicDeckCaches();

}  // namespace tavirol
