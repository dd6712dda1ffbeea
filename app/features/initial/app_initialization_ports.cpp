/*
 * Connects the start sequence to the application's services. They are looked up when a step runs,
 * so the object itself keeps only a flag and a logger. Exceptions pass to the caller, except a
 * standard one from the anonymous sign-in, which is logged here.
 */
#include "features/initial/app_initialization_ports.h"
#include "shared/services/treats_service/treats_service.h"

#include "base/session/current_user.h"
#include "services/branch_io/branch_io_service.h"
#include "services/facebook_sdk/facebook_sdk_service.h"
#include "services/firebase/account_ports.h"
#include "services/firebase/auth_service.h"
#include "services/isar/isar_service.h"
#include "services/tracking_consent/tracking_consent_coordinator.h"
#include "shared/services/profile_service.h"

namespace tavirol {

QCoro::Task<void> AppInitializationDefaults::ensureDatabase() {
    isarServicePod.get();
    co_return;
}

QCoro::Task<void> AppInitializationDefaults::loadStorageFolderPath() {
    log_.debug(QStringLiteral("dictionaries' storage folder: nothing to load in this build"));
    co_return;
}

void AppInitializationDefaults::startListeningUserMessages() { authServicePod().startListeningUserMessages(); }

QCoro::Task<void> AppInitializationDefaults::initialLocalStateReady() {
    auto ready = authServicePod().initialLocalStateReady();
    co_await ready;
    // Has to come after the wait above: before the first local state is known, a returning user
    // could look signed out and get an anonymous account.
    if (!signInAnonymouslyAtStart_ || currentUserPod().isSignedIn()) co_return;
    try {
        auto signIn = authServicePod().signInAnonymously();
        co_await signIn;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("auth_service")).error(QStringLiteral("Anonymous sign-in at start failed"), e);
    }
}

QCoro::Task<void> AppInitializationDefaults::applyExistingTrackingConsent() {
    // A function instead of a value, so the user id is read when a consent callback runs and not
    // when the request is made.
    auto userId = [] { return currentUserPod().uid(); };
    auto apply = trackingConsentCoordinatorPod().applyCurrentStatus(
        [userId](bool allowed) { return branchIoServicePod().applyTrackingConsent(allowed, userId()); },
        [userId](bool allowed) { return facebookSdkServicePod().applyTrackingConsent(allowed, userId()); });
    co_await apply;
}

std::optional<QString> AppInitializationDefaults::onboardingStep() { return userTermStorePod().onboardingStep(); }

// Run by the course sync job once syncCourses() has succeeded, so the profile is refreshed from
// courses already synced.
QCoro::Task<void> AppInitializationDefaults::refreshCoursesAfterSync() {
    auto refresh = profileServicePod().refreshCoursesAfterSync();
    co_await refresh;
}

QCoro::Task<void> AppInitializationDefaults::syncTreats() {
    auto syncing = treatsServiceProvider().sync(true);
    co_await std::move(syncing);
    co_return;
}

}  // namespace tavirol
