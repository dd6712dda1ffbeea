#pragma once
// The onboarding steps' table (text label, route, place in the active order, progress bar,
// arrival sound), the one active order (OnboardingFlowPolicy) and the reasons a step is
// passed over. Declaration order of OnboardingStep is not the active order: pickTerms is
// declared after signUpSuccess but runs before the sign-up steps.
#include "core/navigation/route_name.h"
#include "shared/models/onboarding_data.h"

#include <QString>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tavirol {

// What a step plays when it is reached moving forward.
enum class OnboardingArrivalSound { none, next, reward, success };

enum class OnboardingAnalyticsSkipReason { notApplicable, noTermsAvailable, featureOff, alreadyRegistered, unsafeLearningRestore };
// The text analytics report ("not_applicable", ...).
QString toText(OnboardingAnalyticsSkipReason reason);

namespace OnboardingSteps {
// Every step, in declaration order.
const std::vector<OnboardingStep>& all();
QString label(OnboardingStep step);
RouteName routeName(OnboardingStep step);
bool showInProgressBar(OnboardingStep step);
bool isActive(OnboardingStep step);
OnboardingArrivalSound arrivalSound(OnboardingStep step);
// The log form: declaration index, ": ", label ("8: age: question").
QString textForm(OnboardingStep step);
// The active order (26 steps).
const std::vector<OnboardingStep>& activeValues();
// The first active step shown on that route; none for no route or a route of no active
// step. "onboardingAppStoreReviewRequest" is appStoreReviewRequestAfterLesson.
std::optional<OnboardingStep> fromRouteName(std::optional<RouteName> route);
std::optional<OnboardingStep> fromRouteName(const QString& routeName);
// The progress bar of a page on that route: (steps counted before it, steps counted in all).
// A route of no step counts as learningLanguage.
std::pair<int, int> getProgressBarValues(const QString& routeName);
}  // namespace OnboardingSteps

class OnboardingFlowPolicy {
public:
    static constexpr int kStepCount = 26;

    const std::vector<OnboardingStep>& steps() const { return OnboardingSteps::activeValues(); }
    std::optional<OnboardingStep> stepAt(int index) const;
    // -1 for an inactive step.
    int indexOf(OnboardingStep step) const;
    std::optional<OnboardingStep> nextAfter(OnboardingStep step, int increment) const;
    // The step of the set that comes last in the order; none when no step of it is active.
    std::optional<OnboardingStep> lastStepIn(const std::set<OnboardingStep>& steps) const;

    // The pick-terms pages, the first lesson, its result and the review request after it.
    static const std::set<OnboardingStep>& unavailablePickTermsSkipSteps();
    static const std::set<OnboardingStep>& unsafeLearningRestoreSkipSteps() { return unavailablePickTermsSkipSteps(); }
};

}  // namespace tavirol
