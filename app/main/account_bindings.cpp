/*
 * Adapts the account layer's ports to the profile, words, preferences, initialization and
 * navigation services, looking each one up when a call arrives. A user change is first turned into
 * a SignedInUser and then awaited in the profile service. A bootstrap refresh goes one step
 * further and brings the deck in line with the resulting course. The uid source is the one adapter
 * here with state: it remembers the last uid to filter the profile's change signal.
 */
#include "main/account_bindings.h"

#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "features/initial/app_initialization_service.h"
#include "services/logger/logger_service.h"
#include "shared/models/onboarding_data.h"
#include "shared/repositories/profile_repository.h"
#include "shared/services/profile_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {
// The signed-in user as the term store knows it (fed from the same change just before).
SignedInUser signedInFrom(const CloudUser& user) {
    // The session's record is used only if its uid matches. With no record, or one of another
    // user, the value is built from the CloudUser alone.
    if (auto current = currentUserPod().user(); current && current->uid == user.uid) return *current;
    return SignedInUser{.uid = user.uid, .isAnonymous = user.isAnonymous, .createdAt = user.creationTime, .photoUrl = user.photoUrl};
}
}  // namespace

QCoro::Task<void> ProfileTermStore::handleAuthUserChanged(std::optional<CloudUser> user) {
    std::optional<SignedInUser> signedIn;
    if (user) signedIn = signedInFrom(*user);
    auto t = profileServicePod().handleUserChange(std::move(signedIn));
    co_await t;
}

std::optional<QString> ProfileTermStore::onboardingStep() const {
    const auto& step = profileServicePod().profile().onboardingStep;
    if (!step) return std::nullopt;
    return OnboardingEnums::name(*step);
}

QCoro::Task<void> ProfileTermStore::refreshRemoteBootstrap(CloudUser user) {
    auto& profiles = profileServicePod();
    auto refresh = profiles.refreshRemoteBootstrap(signedInFrom(user));
    co_await refresh;
    // Read after the refresh, so the deck follows the refreshed profile's course.
    if (const auto course = profiles.currentCourse()) {
        auto load = wordsServicePod().loadDeckForCourse(*course);
        co_await load;
    } else {
        wordsServicePod().clearDeckForUnresolvedCourse();
    }
}

QCoro::Task<std::optional<std::int64_t>> ProfileTermStore::incrementAppOpenCountForAuthorizedUser() {
    auto t = userPreferencesPod().incrementAppOpenCountForAuthorizedUser();
    co_return co_await t;
}

void ProfileTermStore::setLastReviewRequestDate(Instant date) { profileServicePod().setLastReviewRequestDate(date); }

QCoro::Task<void> ProfileTermStore::deleteProfile() {
    // Lives in the coroutine frame, so it outlasts the awaited deletion.
    const ProfileRepository repository;
    auto t = repository.deleteProfile();
    co_await t;
}

bool AppUserChangeNavigator::isAppInitialized() const { return appInitializationServicePod().isInitialized(); }

QString AppUserChangeNavigator::currentRouteName() const { return appNavigationPod().currentRouteNameText(); }

void AppUserChangeNavigator::redirectOnUserChange(bool isSignedIn) { appNavigationPod().redirectOnUserChange(isSignedIn); }

void AppUserChangeNavigator::redirectToRestoreOnboardingSession() { appNavigationPod().redirectToRestoreOnboardingSession(); }

}  // namespace tavirol

namespace tavirol {

ProfileServiceUidSource::ProfileServiceUidSource() {
    auto profiles = profileServicePod.get();
    // Seeded before connecting, so a first change signal with the same uid emits nothing.
    last_ = profiles->uid();
    connect(profiles.get(), &ProfileService::changed, this, [this] {
        const QString now = profileServicePod().uid();
        if (now == last_) return;
        // Stored before emitting, so a nested change signal compares against the new uid.
        last_ = now;
        emit uidChanged();
    });
}

QString ProfileServiceUidSource::uid() const { return profileServicePod().uid(); }

}  // namespace tavirol
