/*
 * Runs onboarding by navigation alone, keeping the answers in memory and no record of the current
 * step. Starting clears the answers and opens the language screen; restoring turns the step saved
 * in the profile into a route, or falls back to home or welcome.
 */
#include "features/auth/onboarding_flow.h"

#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "services/logger/logger_service.h"

namespace tavirol {

// The stand-in is the default until the onboarding view model is bound in its place.
const Pod<OnboardingFlow> onboardingFlowPod([] { return std::make_shared<NavigatingOnboardingFlow>(); });

// Steps whose route doesn't follow the naming pattern are listed by hand and the rest are derived
// below. An empty result means the step has no screen to return to.
QString NavigatingOnboardingFlow::routeNameOf(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::signUpIntro: return RouteNames::name(RouteName::signUpIntroScreen);
    case OnboardingStep::signUpManual: return RouteNames::name(RouteName::signUp);
    case OnboardingStep::homeWidgetIntro: return RouteNames::name(RouteName::onboardingHomeWidget);
    case OnboardingStep::learningSession: return RouteNames::name(RouteName::flashcardsLearning);
    case OnboardingStep::learningResult: return RouteNames::name(RouteName::flashcardsLearningResult);
    case OnboardingStep::appStoreReviewRequestAfterLesson:
    case OnboardingStep::finalRedirection: return {};
    default: break;
    }
    QString name = OnboardingEnums::name(step);
    // Builds the route from the step's name, so a step called "learningLanguage" would give
    // "onboardingLearningLanguage". The name must not be empty, as its first letter is changed in
    // place.
    name[0] = name[0].toUpper();
    const QString route = QStringLiteral("onboarding") + name;
    // A derived name counts only if such a route exists, so a new step without one restores to
    // home instead of pushing an unknown route.
    return RouteNames::fromStringName(route) ? route : QString();
}

QCoro::Task<void> NavigatingOnboardingFlow::startOnboarding() {
    answers_ = OnboardingAnswers{};
    appNavigationPod().pushNamed(RouteNames::name(RouteName::onboardingLearningLanguage));
    co_return;
}

QCoro::Task<void> NavigatingOnboardingFlow::restoreOnboardingSession(Profile profile) {
    DevLogger(QStringLiteral("onboarding")).info(QStringLiteral("restoring onboarding session"));
    auto& nav = appNavigationPod();
    const bool signedIn = currentUserPod().isSignedIn();
    if (!profile.onboardingStep) {
        nav.goNamed(RouteNames::name(signedIn ? RouteName::home : RouteName::welcome));
        co_return;
    }
    // A saved step is resumed only for a signed-in user; anyone else starts again at welcome.
    if (!signedIn) {
        nav.goNamed(RouteNames::name(RouteName::welcome));
        co_return;
    }
    const QString route = routeNameOf(*profile.onboardingStep);
    if (route.isEmpty()) {
        nav.goNamed(RouteNames::name(RouteName::home));
        co_return;
    }
    nav.pushNamed(route);
    co_return;
}

// Goes to the sign-up success screen whatever step came before, which suits its callers here, the
// sign-up success actions.
void NavigatingOnboardingFlow::nextOnboardingStep() {
    appNavigationPod().pushNamed(RouteNames::name(RouteName::onboardingSignUpSuccess));
}

}  // namespace tavirol
