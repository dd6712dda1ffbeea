#pragma once
// The onboarding view model (onboardingPod) behind the ports that other features call:
// the account screens' OnboardingFlow, the lesson's LessonOnboarding and the card guide's
// OnboardingGuideState. The providers of those ports build these adapters; the composition
// root binds them as well.
#include "features/auth/onboarding_flow.h"
#include "features/flashcards_learning/exercises/onboarding_guide.h"
#include "features/flashcards_learning/flashcards_learning_view_model.h"

namespace tavirol {

class OnboardingViewModelFlow final : public OnboardingFlow {
public:
    QCoro::Task<void> startOnboarding() override;
    QCoro::Task<void> restoreOnboardingSession(Profile profile) override;
    void nextOnboardingStep() override;
    void setName(QString name) override;
    // The answers of the view model's state; a blank name counts as none.
    OnboardingAnswers answers() const override;
};

class OnboardingViewModelLesson final : public LessonOnboarding {
public:
    // The profile's stored step is learningSession (false when it cannot be read).
    bool isFirstLesson() const override;
    void completeOnboardingLearningSession(bool sessionEnded) override;
};

class OnboardingViewModelGuide final : public OnboardingGuideState {
    Q_OBJECT
public:
    OnboardingViewModelGuide();
    OnboardingGuideStep guideStep() const override;
    bool guideStepRead() const override;
    void afterFlip() override;
    void afterSwipe() override;
};

// Binds the three ports to the adapters (the composition root).
void bindOnboardingPorts();

}  // namespace tavirol
