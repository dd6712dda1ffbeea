/*
 * Holds one constant row per onboarding step and answers lookups on it: label, route, sound, place
 * in the active order and share in the progress bar. Step lookups go straight to the row by enum
 * value, while activeValues rearranges the rows once by activeIndex into the order the flow runs
 * in. Route lookup, progress counting and OnboardingFlowPolicy all build on that order, so moving
 * a step in the flow means changing activeIndex and not the row's position.
 */
#include "features/onboarding/onboarding_step_table.h"

#include <algorithm>

namespace tavirol {

namespace {

// Two independent orders live here: the row's position follows the enum, activeIndex follows the
// flow. A step with activeIndex -1 is left out of activeValues, so its inProgressBar flag has no
// effect on the counts.
struct OnboardingStepRow {
    OnboardingStep step;
    const char* label;
    RouteName route;
    int activeIndex;  // -1: not in the active order
    bool inProgressBar;
    OnboardingArrivalSound sound;
};

using StepS = OnboardingStep;
using StepR = RouteName;
using StepA = OnboardingArrivalSound;

// In declaration order of OnboardingStep.
const OnboardingStepRow kOnboardingStepRows[] = {
    {StepS::learningLanguage, "learning language selection", StepR::onboardingLearningLanguage, 0, true, StepA::next},
    {StepS::learningLanguageMotivation, "learning language motivation", StepR::onboardingLearningLanguageMotivation, 1, true, StepA::next},
    {StepS::translationLanguage, "translation language selection", StepR::onboardingTranslationLanguage, 2, true, StepA::next},
    {StepS::proficiencyQuestion, "proficiency selection", StepR::onboardingProficiencyQuestion, 3, true, StepA::next},
    {StepS::goalsQuestion, "goals: question", StepR::onboardingGoalsQuestion, 4, true, StepA::next},
    {StepS::goalsMotivation, "goals: motivation", StepR::onboardingGoalsMotivation, 5, true, StepA::next},
    {StepS::interestsQuestion, "interests: question", StepR::onboardingInterestsQuestion, 6, true, StepA::next},
    {StepS::interestsMotivation, "interests: motivation", StepR::onboardingInterestsMotivation, 7, true, StepA::next},
    {StepS::ageQuestion, "age: question", StepR::onboardingAgeQuestion, 8, true, StepA::next},
    {StepS::preparingPlacementTest, "preparing placement test", StepR::onboardingPreparingPlacementTest, 9, true, StepA::next},
    {StepS::placementTest, "placement test", StepR::onboardingPlacementTest, -1, false, StepA::next},
    {StepS::universeMapIntro, "universe map intro", StepR::onboardingUniverseMapIntro, 10, true, StepA::reward},
    {StepS::streakInfo, "streak info", StepR::onboardingStreakInfo, 11, true, StepA::next},
    {StepS::learningTime, "learning time selection", StepR::onboardingLearningTime, 12, true, StepA::next},
    {StepS::notificationsSchedule, "notifications schedule selection", StepR::onboardingNotificationsSchedule, 13, true, StepA::next},
    {StepS::homeWidgetIntro, "home widget intro", StepR::onboardingHomeWidget, 14, true, StepA::next},
    {StepS::mascotIntro, "mascot intro", StepR::onboardingMascotIntro, 15, true, StepA::next},
    {StepS::appStoreReviewRequest, "App Store review request", StepR::onboardingAppStoreReviewRequest, -1, true, StepA::next},
    {StepS::mascotMotivation, "mascot motivation", StepR::onboardingMascotMotivation, 16, true, StepA::next},
    {StepS::signUpIntro, "sign up (intro)", StepR::signUpIntroScreen, 22, false, StepA::next},
    {StepS::signUpManual, "sign up (manual)", StepR::signUp, 23, false, StepA::next},
    {StepS::signUpSuccess, "sign up (success)", StepR::onboardingSignUpSuccess, 24, false, StepA::success},
    {StepS::pickTerms, "pick terms: question", StepR::onboardingPickTerms, 17, false, StepA::next},
    {StepS::pickTermsMotivation, "pick terms: motivation", StepR::onboardingPickTermsMotivation, 18, false, StepA::next},
    {StepS::learningSession, "learning session", StepR::flashcardsLearning, 19, false, StepA::none},
    {StepS::learningResult, "learning result", StepR::flashcardsLearningResult, 20, false, StepA::none},
    {StepS::appStoreReviewRequestAfterLesson, "App Store review request (after lesson)", StepR::onboardingAppStoreReviewRequest, 21,
     false, StepA::next},
    {StepS::finalRedirection, "onboarding completed", StepR::redirectAfterOnboarding, 25, false, StepA::none},
};

// The enum value is the array index, without a bounds check. A step added to the enum needs its
// row at the same position, or later steps would read their neighbour's route and label.
const OnboardingStepRow& onboardingRowOf(OnboardingStep step) { return kOnboardingStepRows[static_cast<int>(step)]; }

}  // namespace

QString toText(OnboardingAnalyticsSkipReason reason) {
    switch (reason) {
    case OnboardingAnalyticsSkipReason::notApplicable: return QStringLiteral("not_applicable");
    case OnboardingAnalyticsSkipReason::noTermsAvailable: return QStringLiteral("no_terms_available");
    case OnboardingAnalyticsSkipReason::featureOff: return QStringLiteral("feature_off");
    case OnboardingAnalyticsSkipReason::alreadyRegistered: return QStringLiteral("already_registered");
    case OnboardingAnalyticsSkipReason::unsafeLearningRestore: return QStringLiteral("unsafe_learning_restore");
    }
    // Reached only by a value outside the enum, which gives a null string.
    return {};
}

namespace OnboardingSteps {

const std::vector<OnboardingStep>& all() {
    static const std::vector<OnboardingStep> steps = [] {
        std::vector<OnboardingStep> v;
        for (const auto& row : kOnboardingStepRows) v.push_back(row.step);
        return v;
    }();
    return steps;
}

QString label(OnboardingStep step) { return QString::fromUtf8(onboardingRowOf(step).label); }
RouteName routeName(OnboardingStep step) { return onboardingRowOf(step).route; }
bool showInProgressBar(OnboardingStep step) { return onboardingRowOf(step).inProgressBar; }
bool isActive(OnboardingStep step) { return onboardingRowOf(step).activeIndex >= 0; }
OnboardingArrivalSound arrivalSound(OnboardingStep step) { return onboardingRowOf(step).sound; }

QString textForm(OnboardingStep step) {
    return QString::number(static_cast<int>(step)) + QStringLiteral(": ") + label(step);
}

const std::vector<OnboardingStep>& activeValues() {
    static const std::vector<OnboardingStep> order = [] {
        // The slots are written by index, so the activeIndex values must be exactly 0 to 25, each
        // used once: a gap would leave a zero-valued step in the order, and 26 would write past
        // the end. pickTerms has index 17 and so lands ahead of signUpIntro at 22, although its
        // row stands later.
        std::vector<OnboardingStep> v(OnboardingFlowPolicy::kStepCount);
        for (const auto& row : kOnboardingStepRows)
            if (row.activeIndex >= 0) v[static_cast<std::size_t>(row.activeIndex)] = row.step;
        return v;
    }();
    return order;
}

std::optional<OnboardingStep> fromRouteName(std::optional<RouteName> route) {
    if (!route) return std::nullopt;
    // Only active steps are searched, so the inactive appStoreReviewRequest cannot be found
    // although it shares its route with the request after the lesson.
    for (OnboardingStep step : activeValues())
        if (routeName(step) == *route) return step;
    return std::nullopt;
}

std::optional<OnboardingStep> fromRouteName(const QString& name) { return fromRouteName(RouteNames::fromStringName(name)); }

// Counts the bar's active steps before the current one and in total. For ageQuestion, at index 8,
// the result is (8, 17); for pickTerms, which follows the bar's last step, it is (17, 17), a full
// bar.
std::pair<int, int> getProgressBarValues(const QString& name) {
    const OnboardingStep current = fromRouteName(name).value_or(OnboardingStep::learningLanguage);
    int value = 0;
    int total = 0;
    bool reached = false;
    for (OnboardingStep step : activeValues()) {
        // Marked before the bar check, so a current step that is not in the bar still ends the
        // count of passed steps.
        if (step == current) reached = true;
        if (!showInProgressBar(step)) continue;
        ++total;
        if (!reached) ++value;
    }
    return {value, total};
}

}  // namespace OnboardingSteps

std::optional<OnboardingStep> OnboardingFlowPolicy::stepAt(int index) const {
    // Callers read none as the end of the flow.
    if (index < 0 || index >= kStepCount) return std::nullopt;
    return steps()[static_cast<std::size_t>(index)];
}

int OnboardingFlowPolicy::indexOf(OnboardingStep step) const { return onboardingRowOf(step).activeIndex; }

std::optional<OnboardingStep> OnboardingFlowPolicy::nextAfter(OnboardingStep step, int increment) const {
    const int index = indexOf(step);
    // An inactive step has no place to count from.
    if (index < 0) return std::nullopt;
    // From learningTime (12) an increment of 1 gives notificationsSchedule (13); from
    // finalRedirection (25) it gives index 26 and so none.
    return stepAt(index + increment);
}

std::optional<OnboardingStep> OnboardingFlowPolicy::lastStepIn(const std::set<OnboardingStep>& set) const {
    std::optional<OnboardingStep> last;
    // Starting at -1 with a strict comparison keeps inactive steps, whose index is also -1, from
    // being chosen.
    int lastIndex = -1;
    for (OnboardingStep step : set) {
        const int index = indexOf(step);
        if (index > lastIndex) {
            lastIndex = index;
            last = step;
        }
    }
    return last;
}

// These steps fill the unbroken range 17 to 21 of the active order, so a search that leaves the
// block continues at signUpIntro (22).
const std::set<OnboardingStep>& OnboardingFlowPolicy::unavailablePickTermsSkipSteps() {
    static const std::set<OnboardingStep> steps{StepS::pickTerms, StepS::pickTermsMotivation, StepS::learningSession, StepS::learningResult,
                                                StepS::appStoreReviewRequestAfterLesson};
    return steps;
}

}  // namespace tavirol
