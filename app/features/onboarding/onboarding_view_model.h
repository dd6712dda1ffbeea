#pragma once
// OnboardingViewModel: the one state of the first-run flow (onboardingPod). It holds the
// answers given so far, starts or resumes an onboarding, moves page by page in the active
// order of OnboardingFlowPolicy, runs the effects of reaching and of leaving a step (sound,
// haptic, analytics, the stored step, the sign-up reminder, the backend milestone), keeps
// the term preloads and completes onboarding. The current step is always the step of the
// route on top of the router; the profile's stored step is the only durable progress.
// See docs/onboarding.md for how pages use it.
#include "base/di/pod.h"
#include "features/flashcards_learning/exercises/onboarding_guide.h"
#include "features/onboarding/onboarding_answers.h"
#include "features/onboarding/onboarding_pick_terms_preload.h"
#include "features/onboarding/onboarding_step_table.h"
#include "services/logger/logger_service.h"
#include "shared/models/learning_course.h"
#include "shared/models/onboarding_data.h"
#include "shared/models/profile.h"
#include "shared/services/languages_service/learning_language.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tavirol {

class DebounceTimer;

struct OnboardingViewModelState {
    std::optional<LearningLanguage> originLanguage;
    std::optional<LearningLanguage> translationLanguage;
    QString name;
    std::optional<AgeRange> age;
    std::optional<LearningTime> learningTime;
    std::optional<OnboardingProficiency> proficiency;
    std::int64_t notificationTime = 11;
    std::vector<OnboardingGoal> goals;          // in the order chosen
    std::vector<OnboardingInterest> interests;  // a set, in insertion order
    // none once the guide is over
    OnboardingGuideStep guideStep = OnboardingGuideStep::flip;
    bool guideStepRead = false;

    bool operator==(const OnboardingViewModelState&) const = default;
    // "OnboardingViewModelState(originLanguage: ..., translationLanguage: ..., ...)".
    QString toString() const;

    // The course of the two chosen languages; none until both are chosen.
    std::optional<LearningCourse> learningCourse() const;
    bool isLearningLanguagePopular() const { return OnboardingLanguageTexts::isPopular(originLanguage); }
    int popularLanguageRank() const { return OnboardingLanguageTexts::popularLanguageRank(originLanguage); }
    // The learning language named in the interface language `uiLocale`, without a region;
    // "" when none is chosen.
    QString originLanguageLabelFor(const QString& uiLocale) const;
    // The answers as the profile keeps them.
    OnboardingData profileCache() const;
};

// The step reports sent to the backend's product analytics and the ad network's funnel.
namespace OnboardingAnalytics {
// "registration_after_late_experience_v1".
QString flowVersion();
// {"flow_version", "step", "reason" (skipped only), "route_name" (left out when empty)}.
Json customData(OnboardingStep step, std::optional<OnboardingAnalyticsSkipReason> reason = std::nullopt);
void reportViewed(OnboardingStep step);
void reportCompleted(OnboardingStep step);
void reportSkipped(OnboardingStep step, OnboardingAnalyticsSkipReason reason);
}  // namespace OnboardingAnalytics

// The smart-reminders choice of the reminder set-up page: on until the page turns it off,
// on again after a reset of the onboarding.
class OnboardingSmartReminders : public QObject {
    Q_OBJECT
public:
    bool value() const { return value_; }
    void set(bool value);

signals:
    void changed();

private:
    bool value_ = true;
};

extern const Pod<OnboardingSmartReminders> onboardingSmartRemindersPod;

class OnboardingViewModel : public QObject {
    Q_OBJECT
public:
    using SkipReport = std::function<void(OnboardingStep, OnboardingAnalyticsSkipReason)>;

    static constexpr int kPickTermsTarget = 7;
    static constexpr int kMascotWordsTarget = 5;

    explicit OnboardingViewModel(QObject* parent = nullptr);
    ~OnboardingViewModel() override;

    const OnboardingViewModelState& state() const { return state_; }
    const OnboardingFlowPolicy& policy() const { return policy_; }

    // ---- the flow ----
    // A new onboarding at learningLanguage: reset, reached effects, push (or replace).
    void startOnboarding(bool shouldReplace = false);
    // Resumes at the profile's stored step; runs no reached effects (only "viewed").
    QCoro::Task<void> restoreOnboardingSession(Profile profile, bool shouldReplace = false);
    // Leaves the step on top of the router with its completed effects, passes over
    // `skipCount` further steps and shows the next available one (or completes). Nothing
    // happens when the top route is no onboarding step, or while an earlier call still moves.
    QCoro::Task<void> nextOnboardingStep(int skipCount = 0);
    bool isMoving() const { return moving_; }
    // Shows a step's page (finalRedirection completes instead).
    void navigateToOnboardingStep(OnboardingStep step, bool replace = false);
    // Completion effects (ad network, the stored step cleared, the welcome reward), then
    // "redirectAfterOnboarding".
    void completeOnboarding();
    // The first lesson ended: completed learningSession, reached learningResult, result page.
    void completeOnboardingLearningSession(bool sessionEnded);
    // The pick-terms page has nothing to offer: the block is passed over.
    QCoro::Task<void> continueAfterUnavailablePickTerms();
    void resetState();

    static std::optional<OnboardingArrivalSound> onboardingStepArrivalSound(OnboardingStep step);
    static QString flowVersion() { return OnboardingAnalytics::flowVersion(); }

    // ---- step resolution ----
    OnboardingStep currentStepOr(OnboardingStep fallback) const;
    std::optional<OnboardingStep> candidateAfter(OnboardingStep step, int increment = 1) const;
    QCoro::Task<bool> validateStep(OnboardingStep step);
    std::optional<OnboardingAnalyticsSkipReason> skipReasonWhenUnavailable(OnboardingStep step) const;
    std::vector<OnboardingStep> stepsSkippedByIncrement(OnboardingStep step, int skipCount) const;
    QCoro::Task<std::optional<OnboardingStep>> resolveNextValidStep(OnboardingStep step, int increment = 1,
                                                                    std::set<OnboardingStep> skipSteps = {},
                                                                    std::optional<OnboardingAnalyticsSkipReason> skipReason = std::nullopt,
                                                                    SkipReport onSkipStep = {});
    QCoro::Task<std::optional<OnboardingStep>> resolveFirstValidStepAfterSkipping(
        std::set<OnboardingStep> steps, std::optional<OnboardingAnalyticsSkipReason> skipReason = std::nullopt,
        SkipReport onSkipStep = {});
    QCoro::Task<std::optional<OnboardingStep>> resolveRestoredStep(OnboardingStep step, SkipReport onSkipStep);
    // (value, total) of the progress bar of the page on that route.
    static std::pair<int, int> getProgressBarValues(const QString& routeName) { return OnboardingSteps::getProgressBarValues(routeName); }

    // ---- answers ----
    void setOriginLanguage(LearningLanguage language);
    void setTranslationLanguage(LearningLanguage language);
    void setProficiency(OnboardingProficiency proficiency);
    void setAge(AgeRange age);
    void setLearningTime(LearningTime time);
    void toggleGoal(OnboardingGoal goal);
    void toggleInterest(OnboardingInterest interest);
    void setName(QString name);
    void setNotificationTime(std::int64_t hour);
    void refreshLanguageNames(const std::vector<LearningLanguage>& languages);
    // The reminder set-up page's submit; `page` tells whether the page is still shown.
    QCoro::Task<void> handleSetNotificationsSubmit(QPointer<QObject> page);

    // ---- the guided card stack ----
    void afterFlip();
    void afterSwipe();

    // ---- attribution consent (asked when leaving the mascot introduction) ----
    QCoro::Task<void> requestTrackingConsentForAttribution();

    // ---- term preloads ----
    OnboardingPickTermsPreloadController& pickTermsPreload() { return *pickTerms_; }
    OnboardingPickTermsPreloadController& mascotWordsPreload() { return *mascotWords_; }
    DictionaryPickTermsParams pickTermsParams() const;
    // The mascot's words in the learning language, in order.
    QStringList woofWords() const;

signals:
    void stateChanged();
    // The mascot words were replaced.
    void woofWordsChanged();

private:
    void setState(OnboardingViewModelState state);
    void persist();
    void startPickTermsPreload();
    void resetPickTermsPreload();
    QCoro::Task<bool> hasPickTermsAvailable();
    std::vector<QString> pickTermsLevels() const;
    std::optional<QString> proficiencyName() const;
    std::vector<QString> interestNames() const;

    void performNextStepReachedSideEffect(OnboardingStep step);
    void performCurrentStepCompletedSideEffect(OnboardingStep step);
    void syncOnboardingMilestonePatch(OnboardingStep step);
    SkipReport skipReport() const;
    QCoro::Task<void> moveOn(OnboardingStep current, int skipCount);

    DevLogger log_{QStringLiteral("OnboardingViewModel")};
    const OnboardingFlowPolicy policy_{};
    OnboardingViewModelState state_;
    std::unique_ptr<OnboardingPickTermsPreloadController> pickTerms_;
    std::unique_ptr<OnboardingPickTermsPreloadController> mascotWords_;
    std::unique_ptr<DebounceTimer> interestTimer_;
    std::unique_ptr<DebounceTimer> flipTimer_;
    bool moving_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const Pod<OnboardingViewModel> onboardingPod;

}  // namespace tavirol
