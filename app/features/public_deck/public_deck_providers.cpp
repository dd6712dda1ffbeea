/*
 * Keeps loaded deck data in keyed entries and makes the entries stale when a write changes what
 * they hold. Reads go through the providers to the deck client, and a few helpers await an entry
 * and log its failure. Writes run in a fixed order: backend login, the current language pair, the
 * request, then the invalidation, so a failed request leaves the kept data alone. The session pod
 * supplies the login facts to both sides. Two invalidation functions, also reachable through the
 * profile's hooks, clear separate groups of entries.
 */
#include "features/public_deck/public_deck_providers.h"

#include "base/session/current_user.h"
#include "features/public_deck/public_decks_service.h"
#include "services/firebase/auth_service.h"
#include "shared/models/feature_reveal.h"
#include "shared/models/locale_code.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/profile_service.h"

namespace tavirol {

namespace {

// A function-local static is made at its first use, so the providers defined at namespace scope
// can log without depending on the order in which static objects are initialized.
DevLogger& providersLog() {
    static DevLogger log(QStringLiteral("public_deck_providers"));
    return log;
}

// The application's session: the authentication service's backend login.
class AuthPublicDeckSession final : public PublicDeckSession {
public:
    AuthPublicDeckSession() {
        // The new state is not passed on; a listener has to ask isBackendSynced() again. Giving
        // this as the context ends the connection together with the session.
        connect(&authServicePod(), &AuthService::backendBootstrapStateChanged, this,
                [this](const AuthBootstrapState&) { emit backendLoginChanged(); });
    }
    bool isBackendSynced() const override { return authServicePod().isBackendSyncedForCurrentUser(); }
    QCoro::Task<bool> ensureBackendSynced() override {
        auto syncing = authServicePod().ensureBackendUserSynced();
        co_return co_await std::move(syncing);
    }
};

// Turns a login that reports false into an exception, so the write actions stop before their
// request. An exception from the login itself passes through unchanged.
QCoro::Task<void> ensureBackendAuthSynced() {
    auto syncing = publicDeckSessionPod().ensureBackendSynced();
    if (!co_await std::move(syncing)) throw StateException(QStringLiteral("Supabase auth sync failed"));
}

class PublicDeckCaches final : public ProfileDependentDeckCaches {
public:
    // The namespace qualifier is needed: without it the name would resolve to this member
    // function, which would then call itself without end.
    void invalidateAllPublicDeckProviders() override { tavirol::invalidateAllPublicDeckProviders(); }
    void invalidateAllPublicDeckServiceProviders() override { tavirol::invalidateAllPublicDeckServiceProviders(); }
};

}  // namespace

const Pod<PublicDeckSession> publicDeckSessionPod([] { return std::make_shared<AuthPublicDeckSession>(); });

// The origin language becomes the learning side. Codes with the same canonical form give equal
// keys and so share one entry.
PublicDeckPairKey PublicDeckPairKey::of(const LanguagePair& pair) {
    return {LocaleCode::canonicalLanguage(pair.originLanguage.languageCode),
            LocaleCode::canonicalLanguage(pair.translationLanguage.languageCode)};
}

// A snapshot: a key taken earlier does not follow a later change of the course, so callers take it
// when they need it.
PublicDeckPairKey PublicDeckPairKey::current() { return of(currentLanguagePairProvider().value()); }

const FuturePodFamily<PublicDeckPairKey, PublicDeckList> userDecksForPairProvider(
    [](PublicDeckPairKey pair) -> QCoro::Task<PublicDeckList> {
        // The empty list is a loaded value and not an error, so a reader cannot tell from it
        // whether the user has no decks or is not logged in.
        if (!publicDeckSessionPod().isBackendSynced()) co_return PublicDeckList{};
        auto loading = publicDeckApiPod().getUserDecks(pair.learning, pair.translation);
        co_return co_await std::move(loading);
    });

// Nothing is caught here, so a failed load becomes the entry's error, which awaitFamilyValue
// throws again for getPublicDeckTerms.
const FuturePodFamily<QString, PublicDeckTermList> publicDeckTermsProvider([](QString deckId) -> QCoro::Task<PublicDeckTermList> {
    auto loading = publicDeckApiPod().getDeckTerms(deckId);
    co_return co_await std::move(loading);
});

const FuturePodFamily<QString, std::optional<PublicDeckAllInfoModel>> getPublicDeckProvider(
    [](QString deckId) -> QCoro::Task<std::optional<PublicDeckAllInfoModel>> {
        try {
            auto loading = publicDeckApiPod().getPublicDeckById(deckId);
            PublicDeckAllInfoModel deck = co_await std::move(loading);
            co_return deck;
        } catch (const std::exception& e) {
            // Unlike the list providers, this one ends a failure as a loaded value without a deck,
            // so readers see no error state.
            providersLog().warning(QStringLiteral("Failed to load a public deck"), LogError(e));
        }
        co_return std::nullopt;
    });

const FuturePodFamily<PublicDeckPageKey, PublicDeckList> legacyPublicDecksPageProvider(
    [](PublicDeckPageKey key) -> QCoro::Task<PublicDeckList> {
        // The client takes the limit before the offset, while the key declares the offset first.
        // Both are int, so a swap would still compile.
        auto loading = publicDeckApiPod().getAllPublicDecks(key.pair.learning, key.pair.translation, key.limit, key.offset,
                                                             key.search);
        co_return co_await std::move(loading);
    });

const FuturePodFamily<PublicDeckPairKey, PublicDeckList> visitedDecksProvider(
    [](PublicDeckPairKey pair) -> QCoro::Task<PublicDeckList> {
        auto loading = publicDeckApiPod().getVisitedPublicDecks(pair.learning, pair.translation);
        co_return co_await std::move(loading);
    });

const ActionPodFamily<QString, PublicDeckList> getUserOwnedDecksProvider([](QString uid) -> QCoro::Task<PublicDeckList> {
    // The uid is only tested for being empty; which decks come back is decided by the current
    // pair's entry and the backend session.
    if (uid.isEmpty() || !publicDeckSessionPod().isBackendSynced()) co_return PublicDeckList{};
    try {
        auto loading = awaitFamilyValue(userDecksForPairProvider, PublicDeckPairKey::current());
        co_return co_await std::move(loading);
    } catch (const std::exception& e) {
        providersLog().error(QStringLiteral("Error fetching user owned decks"), LogError(e));
        throw;
    }
});

QCoro::Task<PublicDeckTermList> getPublicDeckTerms(QString deckId) {
    try {
        auto loading = awaitFamilyValue(publicDeckTermsProvider, deckId);
        co_return co_await std::move(loading);
    } catch (const std::exception& e) {
        providersLog().error(QStringLiteral("Error fetching public deck terms"), LogError(e));
        throw;
    }
}

QCoro::Task<PublicDeckAllInfoModel> createPublicDeck(CreatePublicDeckModel model) {
    auto ensuring = ensureBackendAuthSynced();
    co_await std::move(ensuring);
    // Read before the request is sent: if the user changes course while it runs, the entry made
    // stale is still the one for the pair the action started with.
    const PublicDeckPairKey pair = PublicDeckPairKey::current();
    auto creating = publicDeckApiPod().createPublicDeck(std::move(model));
    PublicDeckAllInfoModel created = co_await std::move(creating);
    userDecksForPairProvider.invalidate(pair);
    // The deck exists by now, so a failure to reveal the feature is only logged. Letting it out
    // would make a finished creation look failed, and a retry would create a second deck.
    try {
        auto revealing = featureRevealServicePod().revealFeature(FeatureRevealCode::publicDeckCreateWithoutReward);
        co_await std::move(revealing);
    } catch (const std::exception& e) {
        providersLog().error(QStringLiteral("Failed to reveal the deck creation"), LogError(e));
    }
    co_return created;
}

QCoro::Task<void> updatePublicDeck(UpdatePublicDeckModel model) {
    auto ensuring = ensureBackendAuthSynced();
    co_await std::move(ensuring);
    const PublicDeckPairKey pair = PublicDeckPairKey::current();
    // Copied before the model is moved into the request, because the id is needed afterwards to
    // make the deck's terms stale.
    const QString deckId = model.deckId;
    auto updating = publicDeckApiPod().updateDeck(std::move(model));
    co_await std::move(updating);
    userDecksForPairProvider.invalidate(pair);
    publicDeckTermsProvider.invalidate(deckId);
}

QCoro::Task<void> deletePublicDeck(QString deckId) {
    auto ensuring = ensureBackendAuthSynced();
    co_await std::move(ensuring);
    const PublicDeckPairKey pair = PublicDeckPairKey::current();
    auto deleting = publicDeckApiPod().deleteDeck(deckId);
    co_await std::move(deleting);
    // Reached only after the deletion succeeded; an exception above leaves the kept list as it
    // was.
    userDecksForPairProvider.invalidate(pair);
}

QCoro::Task<PublicDeckAllInfoModel> setPublicDeckPublicAvailability(QString deckId, bool isPublic) {
    // The login is inside the try as well, so a failed sync is logged here like a failed request
    // and then thrown on.
    try {
        auto ensuring = ensureBackendAuthSynced();
        co_await std::move(ensuring);
        const PublicDeckPairKey pair = PublicDeckPairKey::current();
        auto setting = publicDeckApiPod().setPublicDeckPublicVisibility(deckId, isPublic);
        PublicDeckAllInfoModel deck = co_await std::move(setting);
        userDecksForPairProvider.invalidate(pair);
        co_return deck;
    } catch (const std::exception& e) {
        providersLog().error(QStringLiteral("Error setting public deck public availability"), LogError(e));
        throw;
    }
}

const ActionPodFamily<PublicDeckVisitKey, void> visitPublicDeckProvider([](PublicDeckVisitKey visit) -> QCoro::Task<void> {
    try {
        // Nobody signed in, or a login that reports false, ends the visit quietly. With the catch
        // below, the caller gets no failure and may drop the task without awaiting it.
        if (!currentUserPod().uid()) co_return;
        auto syncing = publicDeckSessionPod().ensureBackendSynced();
        if (!co_await std::move(syncing)) co_return;
        auto visiting = publicDeckApiPod().visitDeck(visit.deckId, visit.source);
        co_await std::move(visiting);
    } catch (const std::exception& e) {
        providersLog().error(QStringLiteral("Error sending visit public deck request"), LogError(e));
    }
});

// getUserOwnedDecksProvider reads through these entries, so its next read loads the decks anew
// too.
void invalidateAllPrivateDecksProviders() { userDecksForPairProvider.invalidateAll(); }

// Besides the lists and the terms, this drops the single decks kept by getPublicDeckProvider,
// including those kept as "none" after a failed load.
void invalidateAllPublicDeckProviders() {
    userDecksForPairProvider.invalidateAll();
    publicDeckTermsProvider.invalidateAll();
    getPublicDeckProvider.invalidateAll();
}

// Shares no entry with invalidateAllPublicDeckProviders, so a full refresh needs both. Dropping
// the services also notifies the section models that listen to them, which then follow a new
// service.
void invalidateAllPublicDeckServiceProviders() {
    legacyPublicDecksPageProvider.invalidateAll();
    visitedDecksProvider.invalidateAll();
    publicDecksServiceProvider.invalidateAll();
}

std::shared_ptr<ProfileDependentDeckCaches> makePublicDeckCaches() { return std::make_shared<PublicDeckCaches>(); }

}  // namespace tavirol
