/*
 * Settles on one display name, turns the onboarding answers into a profile request and sends them
 * in a fixed order. normalize() decides for the others what counts as a name, so blank text falls
 * through to the next candidate. syncOnboardingProfile() drives the rest: cloud account name
 * first, then the backend login, then the profile patch, and a thrown std::exception skips the
 * steps still to come.
 */
#include "features/auth/onboarding_profile_sync.h"

#include "api/me/me_api.h"
#include "platform/cloud_auth.h"
#include "services/firebase/auth_service.h"
#include "services/logger/logger_service.h"

namespace tavirol::OnboardingProfileSync {

std::optional<QString> normalize(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::optional<QString> resolveOnboardingDisplayName(const OnboardingAnswers& answers, const AccountNames& account) {
    if (auto name = normalize(answers.name)) return name;
    if (auto name = normalize(account.displayName)) return name;
    for (const auto& provider : account.providerDisplayNames) {
        if (auto name = normalize(provider)) return name;
    }
    return std::nullopt;
}

PatchMeRequest buildPatchMeRequest(const OnboardingAnswers& answers, const std::optional<QString>& resolvedDisplayName) {
    PatchMeRequest r;
    // The answered name wins over the resolved one passed in; with the answer "  " and the
    // resolved name "Ann", "Ann" is sent.
    r.displayName = normalize(answers.name);
    if (!r.displayName) r.displayName = normalize(resolvedDisplayName);
    if (answers.age) r.ageRange = OnboardingEnums::name(*answers.age);
    if (answers.learningTime) r.learningTime = OnboardingEnums::name(*answers.learningTime);
    if (answers.proficiency) r.proficiencyLevel = OnboardingEnums::name(*answers.proficiency);
    std::vector<QString> goals;
    for (auto g : answers.goals) goals.push_back(OnboardingEnums::name(g));
    // Goals and interests are set even when empty, unlike the three answers above, which stay
    // unset until given.
    r.goals = std::move(goals);
    std::vector<QString> interests;
    for (auto i : answers.interests) interests.push_back(OnboardingEnums::name(i));
    r.interests = std::move(interests);
    r.notificationTime = answers.notificationTime;
    return r;
}

QCoro::Task<void> syncOnboardingProfile(OnboardingAnswers answers, CloudUser user,
                                        std::vector<std::optional<QString>> providerDisplayNames) {
    try {
        const auto resolved = resolveOnboardingDisplayName(answers, AccountNames{user.displayName, providerDisplayNames});
        bool nameChanged = false;
        // Both sides are trimmed, so an account name of " Ann " against "Ann" causes no update.
        if (resolved && resolved != normalize(user.displayName)) {
            auto update = cloudAuthPod().updateProfile(resolved, std::nullopt);
            co_await update;
            // The local copy takes the new name because the login sync below receives this user.
            user.displayName = resolved;
            nameChanged = true;
        }
        auto login = authServicePod().syncBackendUser(user, nameChanged);
        co_await login;
        auto patch = meApiPod().patchMe(buildPatchMeRequest(answers, resolved));
        co_await patch;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("onboarding-profile-sync")).error(QStringLiteral("Failed to synchronize onboarding profile"), e);
    }
}

}  // namespace tavirol::OnboardingProfileSync
