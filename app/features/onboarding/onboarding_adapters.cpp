/*
 * Connects three ports to the view model in onboardingPod by forwarding their calls and keeping no
 * copy of its answers or steps. Reads therefore show the view model's current state. The
 * first-lesson check is the exception: it asks the stored profile through onboardingServicesPod.
 * Work that takes time is awaited where the port returns a task, and detached with a failure
 * message where it returns nothing.
 */
#include "features/onboarding/onboarding_adapters.h"

#include "features/onboarding/onboarding_ports.h"
#include "features/onboarding/onboarding_view_model.h"
#include "services/firebase/cloud_support.h"

namespace tavirol {

namespace {
const DevLogger& onboardingAdaptersLog() {
    // Built at the first call, so it does not depend on the initialization order of the
    // namespace-scope pods below.
    static const DevLogger log(QStringLiteral("OnboardingViewModel"));
    return log;
}
}  // namespace

const Pod<OnboardingFlow> onboardingFlowPod([] { return std::make_shared<OnboardingViewModelFlow>(); });
const Pod<LessonOnboarding> lessonOnboardingPod([] { return std::make_shared<OnboardingViewModelLesson>(); });
const Pod<OnboardingGuideState> onboardingGuidePod([] { return std::make_shared<OnboardingViewModelGuide>(); });

// Binds the same adapter types as the pod definitions above, so replacing an adapter means
// changing both places.
void bindOnboardingPorts() {
    onboardingFlowPod.bind([] { return std::make_shared<OnboardingViewModelFlow>(); });
    lessonOnboardingPod.bind([] { return std::make_shared<OnboardingViewModelLesson>(); });
    onboardingGuidePod.bind([] { return std::make_shared<OnboardingViewModelGuide>(); });
}

QCoro::Task<void> OnboardingViewModelFlow::startOnboarding() {
    onboardingPod().startOnboarding();
    co_return;
}

QCoro::Task<void> OnboardingViewModelFlow::restoreOnboardingSession(Profile profile) {
    // This local stays in the coroutine frame and holds the view model while the restore is
    // suspended.
    auto onboarding = onboardingPod.get();
    auto restoring = onboarding->restoreOnboardingSession(std::move(profile));
    co_await restoring;
}

void OnboardingViewModelFlow::nextOnboardingStep() {
    cloud_support::startDetached(onboardingPod().nextOnboardingStep(), onboardingAdaptersLog(),
                                 QStringLiteral("Moving to the next onboarding step failed"));
}

void OnboardingViewModelFlow::setName(QString name) { onboardingPod().setName(std::move(name)); }

OnboardingAnswers OnboardingViewModelFlow::answers() const {
    const auto& s = onboardingPod().state();
    OnboardingAnswers a;
    // Trimming decides only whether there is a name: three spaces leave a.name unset, while " Ana
    // " is passed on with its spaces.
    if (!s.name.trimmed().isEmpty()) a.name = s.name;
    a.age = s.age;
    a.learningTime = s.learningTime;
    a.proficiency = s.proficiency;
    a.notificationTime = s.notificationTime;
    a.goals = s.goals;
    a.interests = s.interests;
    return a;
}

bool OnboardingViewModelLesson::isFirstLesson() const {
    try {
        return onboardingServicesPod().profile().onboardingStep == OnboardingStep::learningSession;
    } catch (const std::exception& e) {
        onboardingAdaptersLog().warning(QStringLiteral("Reading the onboarding step failed"), LogError(e));
        return false;
    }
}

void OnboardingViewModelLesson::completeOnboardingLearningSession(bool sessionEnded) {
    onboardingPod().completeOnboardingLearningSession(sessionEnded);
}

OnboardingViewModelGuide::OnboardingViewModelGuide() {
    // Passes the view model's signal on as the port's own. With this adapter as receiver, Qt drops
    // the connection when the adapter is destroyed.
    connect(onboardingPod.get().get(), &OnboardingViewModel::stateChanged, this, &OnboardingGuideState::changed);
}

OnboardingGuideStep OnboardingViewModelGuide::guideStep() const { return onboardingPod().state().guideStep; }
bool OnboardingViewModelGuide::guideStepRead() const { return onboardingPod().state().guideStepRead; }
void OnboardingViewModelGuide::afterFlip() { onboardingPod().afterFlip(); }
void OnboardingViewModelGuide::afterSwipe() { onboardingPod().afterSwipe(); }

}  // namespace tavirol
