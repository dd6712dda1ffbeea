/*
 * Combines the sign-in state, the backend bootstrap state and the term store's profile uid into
 * one observable user name. A change in one of them runs refresh(), which works out the gate and,
 * when it is ready, subscribes to the fetch for that uid. The fetch asks the chosen source and
 * retries some failures. The functions at the end drop fetched names so that they are loaded
 * again.
 */
#include "api/profile/profile_providers.h"

#include "services/firebase/auth_service.h"

namespace tavirol {

// Has no factory here, so isBound() is checked before each use; the deck caches below are handled
// the same way.
const Pod<ProfileUidSource> profileServiceUidProvider;
const Pod<UsernameSource> usernameSourceProvider([] { return chooseUsernameSource(); });
const Pod<ProfileDependentDeckCaches> profileDependentDeckCachesPod;

const UsernameRequestFamily usernameRequestProvider(
    [](QString profileUid) -> QCoro::Task<std::optional<QString>> {
        auto source = usernameSourceProvider.get();
        // A member nobody watches any more is not tried again.
        const auto retry = [profileUid](const std::exception_ptr& error) {
            // retryProfileRequest asks this both before and after each wait, so a member dropped
            // during a wait ends with its last failure instead of sending another request.
            return usernameRequestProvider.isCreated(profileUid) && isRetryableUsernameFailure(error);
        };
        auto task = retryProfileRequest<std::optional<QString>>([source] { return source->getUsername(); },
                                                                profileRequestRetryDelays(), retry);
        co_return co_await task;
    },
    FamilyDisposal::autoDisposeUnlessLoaded);

const Pod<ProfileUsername> profileUsernameProvider([] { return std::make_shared<ProfileUsername>(); });

ProfileUsername::ProfileUsername() {
    auto& auth = authServicePod();
    connect(&auth, &AuthService::currentUserIdChanged, this, [this] { refresh(); });
    connect(&auth, &AuthService::backendBootstrapStateChanged, this, [this] { refresh(); });
    // The uid source must be bound before this object is created: a later binding is still read by
    // refresh(), but its uidChanged is not connected.
    if (profileServiceUidProvider.isBound())
        connect(profileServiceUidProvider.get().get(), &ProfileUidSource::uidChanged, this, [this] { refresh(); });
    refresh();
}

void ProfileUsername::refresh() {
    auto& auth = authServicePod();
    // An unbound source counts as an empty uid, which gives the gate noUsername.
    const QString profileUid = profileServiceUidProvider.isBound() ? profileServiceUidProvider().uid() : QString();
    const auto state = std::optional<AuthBootstrapState>(auth.backendBootstrapState());
    const auto gate = resolveProfileUsernameGate(state, auth.uid(), profileUid);
    const bool watchChanged = gate != gate_ || profileUid != profileUid_;
    gate_ = gate;
    profileUid_ = profileUid;
    if (watchChanged) {
        // The old subscription goes first, so a switch from one uid to another does not keep
        // watching the former one.
        request_.reset();
        if (gate_ == ProfileUsernameGate::ready) {
            // Fetched anew each time the name becomes available (a new log-in among them): a
            // kept state may hold a fetch that the previous session's end made fail.
            request_ = usernameRequestProvider.listen(profileUid_, [this] { emit changed(); });
            usernameRequestProvider.invalidate(profileUid_);
        }
    }
    // Emitted even when gate and uid are the same, so listeners must accept repeated signals.
    emit changed();
}

FamilyValue<std::optional<QString>> ProfileUsername::value() const {
    FamilyValue<std::optional<QString>> v;
    switch (gate_) {
        case ProfileUsernameGate::noUsername:
            v.loading = false;
            // Finished with no name, which screens can tell from a name still loading.
            v.value = std::optional<QString>();
            return v;
        case ProfileUsernameGate::waitForBackend:
            v.loading = true;
            return v;
        case ProfileUsernameGate::backendFailed:
            v.loading = false;
            v.error = QString::fromUtf8(StartupBootstrapFailed().what());
            return v;
        case ProfileUsernameGate::ready: return usernameRequestProvider(profileUid_);
    }
    return v;
}

void invalidateApiProfileProviders() {
    usernameRequestProvider.invalidateAll();
    // Refreshed only if it exists already; a new object refreshes itself in its constructor.
    if (profileUsernameProvider.isCreated()) profileUsernameProvider().refresh();
}

void retryProfileUsername() {
    auto& auth = authServicePod();
    if (auth.backendBootstrapState().needsRetry) auth.retryDeferredBootstrapIfNeeded();
    usernameRequestProvider.invalidateAll();
}

void invalidateAllProfileDependentProviders() {
    invalidateApiProfileProviders();
    if (profileDependentDeckCachesPod.isBound()) {
        profileDependentDeckCachesPod().invalidateAllPublicDeckProviders();
        profileDependentDeckCachesPod().invalidateAllPublicDeckServiceProviders();
    }
}

}  // namespace tavirol
