#pragma once
// The application's AppInitializationPorts: the database of the entry point, and the steps
// of the account layer, the profile, the dictionaries and the treats. Steps whose owner is
// not in this build note themselves in the log and do nothing; each is one line to plug.
#include "features/initial/app_initialization_service.h"

namespace tavirol {

class AppInitializationDefaults final : public AppInitializationPorts {
public:
    QCoro::Task<void> ensureDatabase() override;
    QCoro::Task<void> loadStorageFolderPath() override;
    void startListeningUserMessages() override;
    QCoro::Task<void> initialLocalStateReady() override;
    QCoro::Task<void> applyExistingTrackingConsent() override;
    std::optional<QString> onboardingStep() override;
    QCoro::Task<void> refreshCoursesAfterSync() override;
    QCoro::Task<void> syncTreats() override;

private:
    DevLogger log_{QStringLiteral("app_init_service")};
};

}  // namespace tavirol
