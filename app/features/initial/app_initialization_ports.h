#pragma once
// The application's AppInitializationPorts: the database of the entry point, and the steps
// of the account layer, the profile, the dictionaries and the treats. Steps whose owner is
// not in this build note themselves in the log and do nothing; each is one line to plug.
#include "features/initial/app_initialization_service.h"

namespace tavirol {

class AppInitializationDefaults final : public AppInitializationPorts {
public:
    // `signInAnonymouslyAtStart`: once the first user change is handled and nobody is
    // signed in, an anonymous user is signed in before the first navigation (the host's
    // "--anonymous"); a failure is logged and the start goes on signed out.
    explicit AppInitializationDefaults(bool signInAnonymouslyAtStart = false)
        : signInAnonymouslyAtStart_(signInAnonymouslyAtStart) {}

    QCoro::Task<void> ensureDatabase() override;
    QCoro::Task<void> loadStorageFolderPath() override;
    void startListeningUserMessages() override;
    QCoro::Task<void> initialLocalStateReady() override;
    QCoro::Task<void> applyExistingTrackingConsent() override;
    std::optional<QString> onboardingStep() override;
    QCoro::Task<void> refreshCoursesAfterSync() override;
    QCoro::Task<void> syncTreats() override;

private:
    bool signInAnonymouslyAtStart_ = false;
    DevLogger log_{QStringLiteral("app_init_service")};
};

}  // namespace tavirol
