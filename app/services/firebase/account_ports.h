#pragma once
// What the account layer needs of services that live in higher layers: the term store's
// side of a user change (profile, preferences, deck), the store-review request, and the
// router. Each is a narrow interface bound in the composition root; tests put fakes.
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "platform/cloud_identity.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tavirol {

// The term store's side of a change of the signed-in user.
class UserTermStore {
public:
    virtual ~UserTermStore() = default;
    // The user preferences follow the user (the empty uid for nobody) and the profile's
    // cached current course key is taken from them. With a user: the profile is
    // initialised and bound to it, and the deck of the current course is loaded (cleared
    // when there is no usable course) and its language pair warmed up.
    virtual QCoro::Task<void> handleAuthUserChanged(std::optional<CloudUser> user) = 0;
    // The onboarding step held by the bound profile (the step's name), or nothing.
    virtual std::optional<QString> onboardingStep() const = 0;
    // The remote data of the backend-login bootstrap: the profile's remote refresh, then the
    // deck of the current course (cleared when there is none).
    virtual QCoro::Task<void> refreshRemoteBootstrap(CloudUser user) = 0;
    // The new count of application opens of a signed-in account; nothing otherwise.
    virtual QCoro::Task<std::optional<std::int64_t>> incrementAppOpenCountForAuthorizedUser() = 0;
    virtual void setLastReviewRequestDate(Instant date) = 0;
    // Empties the stored profiles (the anonymous user's deletion).
    virtual QCoro::Task<void> deleteProfile() = 0;
};

extern const Pod<UserTermStore> userTermStorePod;

// The store's review prompt.
class ReviewRequester {
public:
    virtual ~ReviewRequester() = default;
    // Never fails.
    virtual QCoro::Task<void> requestReview(bool checkPossibility, std::function<void()> onSuccess) = 0;
};

extern const Pod<ReviewRequester> reviewRequesterPod;

// The router, as the reaction to a user change moves it.
class UserChangeNavigator {
public:
    virtual ~UserChangeNavigator() = default;
    // Whether the one-time initialisation has finished.
    virtual bool isAppInitialized() const = 0;
    // The name of the route shown ("" when none).
    virtual QString currentRouteName() const = 0;
    virtual void redirectOnUserChange(bool isSignedIn) = 0;
    virtual void redirectToRestoreOnboardingSession() = 0;
};

extern const Pod<UserChangeNavigator> userChangeNavigatorPod;

}  // namespace tavirol
