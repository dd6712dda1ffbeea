#pragma once
// After a sign-up, the onboarding answers go to the backend profile ("me") with the
// resolved display name: the trimmed onboarding name, else the account's display name,
// else the first provider entry's. The account's display name is updated first when the
// resolved name differs from it, and the backend login is then renewed with a fresh token.
// The sync never fails its caller: a failure is logged and ends it.
#include "api/me/me_models.h"
#include "features/auth/onboarding_flow.h"
#include "platform/cloud_identity.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace tavirol {

// The names an account carries: its own display name and those of its provider entries,
// in their order.
struct AccountNames {
    std::optional<QString> displayName;
    std::vector<std::optional<QString>> providerDisplayNames;
};

namespace OnboardingProfileSync {

// Trimmed; an empty result or no text gives none.
std::optional<QString> normalize(const std::optional<QString>& text);
std::optional<QString> resolveOnboardingDisplayName(const OnboardingAnswers& answers, const AccountNames& account);
PatchMeRequest buildPatchMeRequest(const OnboardingAnswers& answers, const std::optional<QString>& resolvedDisplayName);
// `providerDisplayNames`: the names of the user's provider entries, when known.
QCoro::Task<void> syncOnboardingProfile(OnboardingAnswers answers, CloudUser user,
                                        std::vector<std::optional<QString>> providerDisplayNames = {});

}  // namespace OnboardingProfileSync

}  // namespace tavirol
