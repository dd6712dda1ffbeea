#pragma once
// The account layer's view of the services above it: the term store (profile, preferences,
// deck), the review prompt and the router. Bound in the composition root.
#include "api/profile/profile_providers.h"
#include "services/firebase/account_ports.h"

namespace tavirol {

class ProfileTermStore final : public UserTermStore {
public:
    QCoro::Task<void> handleAuthUserChanged(std::optional<CloudUser> user) override;
    std::optional<QString> onboardingStep() const override;
    QCoro::Task<void> refreshRemoteBootstrap(CloudUser user) override;
    QCoro::Task<std::optional<std::int64_t>> incrementAppOpenCountForAuthorizedUser() override;
    void setLastReviewRequestDate(Instant date) override;
    QCoro::Task<void> deleteProfile() override;
};

class AppUserChangeNavigator final : public UserChangeNavigator {
public:
    bool isAppInitialized() const override;
    QString currentRouteName() const override;
    void redirectOnUserChange(bool isSignedIn) override;
    void redirectToRestoreOnboardingSession() override;
};

}  // namespace tavirol

namespace tavirol {

// The uid of the profile ProfileService holds, for the user-name providers.
class ProfileServiceUidSource final : public ProfileUidSource {
    Q_OBJECT
public:
    ProfileServiceUidSource();
    QString uid() const override;

private:
    QString last_;
};

}  // namespace tavirol
