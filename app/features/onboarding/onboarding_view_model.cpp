/*
 * Drives the onboarding flow: it keeps the user's answers, decides which step follows, runs the
 * effects of leaving and reaching a step, and navigates. The current step is read from the route
 * on screen, not from a field. nextOnboardingStep completes that step, resolveNextValidStep walks
 * the active order past unavailable steps, and the result is announced and opened, or onboarding
 * completes when none is left. Setters replace the whole state through setState, and most then
 * persist the answers and refresh the term preloads. Coroutines copy alive_ and check it after
 * waiting, since the view model may be destroyed meanwhile.
 */
#include "features/onboarding/onboarding_view_model.h"

#include "api/analytics/analytics_api.h"
#include "api/client_environment.h"
#include "api/me/me_api.h"
#include "core/navigation/app_navigation.h"
#include "features/onboarding/onboarding_ports.h"
#include "services/branch_io/branch_io_service.h"
#include "services/facebook_sdk/facebook_sdk_service.h"
#include "services/firebase/auth_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/remote_config.h"
#include "services/tracking_consent/tracking_consent_coordinator.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/models/language_pair.h"

#include <algorithm>

namespace tavirol {

namespace {

// Gives the free functions here a logger, as they have no access to the view model's log_; it is
// built on first use.
const DevLogger& onboardingLog() {
    static const DevLogger log(QStringLiteral("OnboardingViewModel"));
    return log;
}

// Starts an effect without waiting; its failure is logged at debug level and goes no further.
void startOnboardingTask(QCoro::Task<void> task, QString failureLine) {
    cloud_support::startDetached(std::move(task), onboardingLog(), std::move(failureLine));
}

// Runs one effect; a failure is swallowed (logged).
template <class F>
void swallowingOnboardingFailure(const QString& what, F&& body) {
    // Catches only what body throws while it runs. A coroutine that body merely starts fails
    // later, outside this try, and is covered by the failure line handed to startOnboardingTask.
    try {
        body();
    } catch (const std::exception& e) {
        onboardingLog().warning(what + QStringLiteral(" failed"), LogError(e));
    } catch (...) {
        onboardingLog().warning(what + QStringLiteral(" failed"));
    }
}

QString onboardingLanguageText(const std::optional<LearningLanguage>& l) {
    return l ? QStringLiteral("LearningLanguage(%1, %2)").arg(l->fullLanguageCode(), l->name) : QStringLiteral("null");
}

template <class E>
QString onboardingOptionalName(const std::optional<E>& v) {
    return v ? OnboardingEnums::name(*v) : QStringLiteral("null");
}

template <class E>
QString onboardingNamesText(const std::vector<E>& values) {
    QStringList names;
    for (const auto& v : values) names << OnboardingEnums::name(v);
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString onboardingGuideStepText(OnboardingGuideStep step) {
    switch (step) {
    case OnboardingGuideStep::flip: return QStringLiteral("flip");
    case OnboardingGuideStep::swipe: return QStringLiteral("swipe");
    case OnboardingGuideStep::none: break;
    }
    return QStringLiteral("null");
}

// Reading the user is treated as something that can throw: each caller in this file has a try or a
// swallowing wrapper around it.
std::optional<CloudUser> onboardingCloudUser() { return authServicePod().user(); }

QString onboardingTranslated(const QString& key) {
    try {
        return uiTranslatorPod().translate(key);
    } catch (const std::exception&) {
        // A failed lookup shows the key itself, so the reminder or toast is still issued with some
        // text.
        return key;
    }
}

void sendOnboardingAnalytics(MobileAnalyticsEventName name, OnboardingStep step, std::optional<OnboardingAnalyticsSkipReason> reason) {
    const MobileAnalyticsEventRequest request(name, std::nullopt, std::nullopt, OnboardingAnalytics::customData(step, reason));
    // Analytics and the funnel log are guarded separately, so a failure to start one does not keep
    // the other from starting.
    swallowingOnboardingFailure(QStringLiteral("Sending the onboarding analytics event"), [&] {
        // The request is a parameter and not a capture because parameters are copied into the
        // coroutine frame. A capture would live in the lambda object, which is gone once this
        // block ends while the send may still be running.
        auto tracking = [](MobileAnalyticsEventRequest r) -> QCoro::Task<void> {
            auto api = analyticsApiPod.get();
            auto sending = api->trackEvent(std::move(r));
            co_await sending;
        };
        startOnboardingTask(tracking(request), QStringLiteral("Tracking the onboarding step failed"));
    });
    swallowingOnboardingFailure(QStringLiteral("Logging the onboarding funnel event"), [&] {
        startOnboardingTask(facebookSdkServicePod().logFunnelEvents(request), QStringLiteral("Logging the onboarding funnel event failed"));
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// State

QString OnboardingViewModelState::toString() const {
    return QStringLiteral("OnboardingViewModelState(originLanguage: %1, translationLanguage: %2, name: %3, age: %4, "
                          "learningTime: %5, proficiency: %6, notificationTime: %7, goals: %8, interests: %9, "
                          "guideStep: %10, guideStepRead: %11)")
        .arg(onboardingLanguageText(originLanguage), onboardingLanguageText(translationLanguage), name, onboardingOptionalName(age), onboardingOptionalName(learningTime),
             onboardingOptionalName(proficiency), QString::number(notificationTime), onboardingNamesText(goals), onboardingNamesText(interests))
        .arg(onboardingGuideStepText(guideStep), guideStepRead ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<LearningCourse> OnboardingViewModelState::learningCourse() const {
    // There is no course until both languages are chosen; the preloads and the availability check
    // are then handed an empty course.
    if (!originLanguage || !translationLanguage) return std::nullopt;
    return LearningCourse::fromCodes(originLanguage->fullLanguageCode(), translationLanguage->fullLanguageCode());
}

QString OnboardingViewModelState::originLanguageLabelFor(const QString& uiLocale) const {
    if (!originLanguage) return {};
    return OnboardingLanguageTexts::withoutRegion(originLanguage->namedIn(uiLocale).name);
}

// Gathers the answers that persist stores. The name, the notification hour and the guide progress
// are not part of it: setNotificationTime stores the hour itself, and a restore takes the name
// from the signed-in user. Goals and interests are written even when empty, while an unchosen
// language stays unset.
OnboardingData OnboardingViewModelState::profileCache() const {
    OnboardingData data;
    data.ageRange = age;
    data.learningTime = learningTime;
    data.proficiency = proficiency;
    std::vector<QString> goalNames;
    for (auto g : goals) goalNames.push_back(OnboardingEnums::name(g));
    data.goalStrings = std::move(goalNames);
    std::vector<QString> interestNames;
    for (auto i : interests) interestNames.push_back(OnboardingEnums::name(i));
    data.interestStrings = std::move(interestNames);
    if (originLanguage) data.learningLanguage = originLanguage->fullLanguageCode();
    if (translationLanguage) data.translationLanguage = translationLanguage->fullLanguageCode();
    return data;
}

// ---------------------------------------------------------------------------------------
// Analytics

namespace OnboardingAnalytics {

QString flowVersion() { return QStringLiteral("registration_after_late_experience_v1"); }

// The flow version and step are present in each event, the reason only for skips, and the route
// name only when it is not blank. A skipped pickTerms without terms carries the reason
// "no_terms_available".
Json customData(OnboardingStep step, std::optional<OnboardingAnalyticsSkipReason> reason) {
    Json data = Json::object();
    data["flow_version"] = flowVersion().toStdString();
    data["step"] = OnboardingEnums::name(step).toStdString();
    if (reason) data["reason"] = toText(*reason).toStdString();
    const QString route = RouteNames::name(OnboardingSteps::routeName(step)).trimmed();
    if (!route.isEmpty()) data["route_name"] = route.toStdString();
    return data;
}

void reportViewed(OnboardingStep step) { sendOnboardingAnalytics(MobileAnalyticsEventName::onboardingStepViewed, step, std::nullopt); }
void reportCompleted(OnboardingStep step) { sendOnboardingAnalytics(MobileAnalyticsEventName::onboardingStepCompleted, step, std::nullopt); }
void reportSkipped(OnboardingStep step, OnboardingAnalyticsSkipReason reason) {
    sendOnboardingAnalytics(MobileAnalyticsEventName::onboardingStepSkipped, step, reason);
}

}  // namespace OnboardingAnalytics

void OnboardingSmartReminders::set(bool value) {
    // Setting the same value again emits nothing.
    if (value_ == value) return;
    value_ = value;
    emit changed();
}

const Pod<OnboardingSmartReminders> onboardingSmartRemindersPod([] { return std::make_shared<OnboardingSmartReminders>(); });
const Pod<OnboardingViewModel> onboardingPod([] { return std::make_shared<OnboardingViewModel>(); });

// ---------------------------------------------------------------------------------------
// Construction

OnboardingViewModel::OnboardingViewModel(QObject* parent)
    : QObject(parent),
      pickTerms_(std::make_unique<OnboardingPickTermsPreloadController>(kPickTermsTarget, true, true)),
      mascotWords_(std::make_unique<OnboardingPickTermsPreloadController>(kMascotWordsTarget, false, false)),
      interestTimer_(debounceTimersPod().create()),
      flipTimer_(debounceTimersPod().create()) {
    // The mascot words live in the preload controller and not in the state, so stateChanged does
    // not cover them and their change is passed on separately.
    connect(mascotWords_.get(), &OnboardingPickTermsPreloadController::suggestionsVersionChanged, this,
            &OnboardingViewModel::woofWordsChanged);
}

// Suspended coroutines hold their own copy of the alive_ pointer, so the flag can still be read
// after this object is gone and tells them to stop before touching members.
OnboardingViewModel::~OnboardingViewModel() {
    *alive_ = false;
    // The timer callbacks capture this, so a pending one must not fire after destruction.
    interestTimer_->cancel();
    flipTimer_->cancel();
}

void OnboardingViewModel::setState(OnboardingViewModelState state) {
    // The single gate for state changes in this file: an equal state is dropped, so bindings are
    // not woken for nothing. Setters therefore copy state_, change the copy and pass it in.
    if (state == state_) return;
    state_ = std::move(state);
    emit stateChanged();
}

// ---------------------------------------------------------------------------------------
// The flow

std::optional<OnboardingArrivalSound> OnboardingViewModel::onboardingStepArrivalSound(OnboardingStep step) {
    const auto sound = OnboardingSteps::arrivalSound(step);
    // Turns the table's none into an empty optional, so the caller can skip both haptics and sound
    // with one check.
    if (sound == OnboardingArrivalSound::none) return std::nullopt;
    return sound;
}

// Clears old answers before the first step is announced. The arrival effects also store
// learningLanguage as the step to resume at, replacing any later step kept from an earlier run.
void OnboardingViewModel::startOnboarding(bool shouldReplace) {
    resetState();
    performNextStepReachedSideEffect(OnboardingStep::learningLanguage);
    navigateToOnboardingStep(OnboardingStep::learningLanguage, shouldReplace);
}

// Brings back the defaults, including smart reminders switched on. The preloads are dropped too,
// because they were started for answers that no longer exist.
void OnboardingViewModel::resetState() {
    setState(OnboardingViewModelState{});
    swallowingOnboardingFailure(QStringLiteral("Resetting the smart-reminders choice"), [] { onboardingSmartRemindersPod().set(true); });
    resetPickTermsPreload();
}

// Decides where a returning user continues. Without a stored step the user goes home when signed
// in, otherwise to welcome; with a stored step but no user, also to welcome. A stored
// learningLanguage reopens directly, and missing language codes restart the flow. Otherwise the
// answers are rebuilt from the profile, the stored step is adjusted by resolveRestoredStep and the
// page is opened.
QCoro::Task<void> OnboardingViewModel::restoreOnboardingSession(Profile profile, bool shouldReplace) {
    log_.info(QStringLiteral("restoring onboarding session"));
    const auto alive = alive_;
    auto& nav = appNavigationPod();
    // Stays empty when the read fails, so the user is then handled as signed out.
    std::optional<CloudUser> user;
    try {
        user = onboardingCloudUser();
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Reading the signed-in user failed"), LogError(e));
    }
    const auto stored = profile.onboardingStep;
    if (!stored) {
        nav.goNamed(RouteNames::name(user ? RouteName::home : RouteName::welcome));
        co_return;
    }
    if (!user) {
        nav.goNamed(RouteNames::name(RouteName::welcome));
        co_return;
    }
    // Handled before the completeness check, because on the first step no languages need to have
    // been chosen yet.
    if (*stored == OnboardingStep::learningLanguage) {
        OnboardingAnalytics::reportViewed(*stored);
        navigateToOnboardingStep(*stored, shouldReplace);
        co_return;
    }
    const auto& data = profile.onboardingData;
    // Both codes are needed: they are turned into locales below, and together they form the
    // learning course.
    const bool complete = data && data->learningLanguage && !data->learningLanguage->isEmpty() && data->translationLanguage &&
                          !data->translationLanguage->isEmpty();
    if (!complete) {
        log_.warning(QStringLiteral("incomplete onboarding data, restarting onboarding flow"));
        startOnboarding(shouldReplace);
        co_return;
    }
    OnboardingViewModelState restored;
    restored.originLanguage = LearningLanguage::fromLocale(LanguagePair::localeFromCode(*data->learningLanguage));
    restored.translationLanguage = LearningLanguage::fromLocale(LanguagePair::localeFromCode(*data->translationLanguage));
    restored.name = user->displayName.value_or(QString());
    restored.age = data->ageRange;
    restored.learningTime = data->learningTime;
    restored.proficiency = data->proficiency;
    restored.notificationTime = profile.notificationTime.value_or(11);
    restored.goals = data->goals();
    restored.interests = data->interests();
    // The guide's progress is not taken from the profile, so it is carried over from the present
    // state instead of falling back to its default.
    restored.guideStep = state_.guideStep;
    restored.guideStepRead = state_.guideStepRead;
    setState(std::move(restored));

    OnboardingStep resumeAt = *stored;
    // Later steps build on the proficiency answer, so without one the user is sent back to that
    // question. With streakInfo stored, 11 is greater than 3 and the flow resumes at
    // proficiencyQuestion; a stored goals step at 4 goes back as well, while translationLanguage
    // at 2 stays.
    if (!state_.proficiency && policy_.indexOf(resumeAt) > policy_.indexOf(OnboardingStep::proficiencyQuestion))
        resumeAt = OnboardingStep::proficiencyQuestion;
    auto resolving = resolveRestoredStep(resumeAt, skipReport());
    const auto step = co_await resolving;
    // Members may be used again only after this check, as the view model can be destroyed during
    // the wait.
    if (!*alive) co_return;
    // Without a proficiency the levels would fall back to those of a0, so the preload is left
    // until setProficiency starts it.
    if (state_.proficiency) startPickTermsPreload();
    if (step) {
        // Only the view is reported. The full arrival effects would play the sound and store the
        // step again, although the user is resuming and not advancing.
        OnboardingAnalytics::reportViewed(*step);
        navigateToOnboardingStep(*step, shouldReplace);
    } else {
        completeOnboarding();
    }
}

OnboardingStep OnboardingViewModel::currentStepOr(OnboardingStep fallback) const {
    // The fallback applies when the route on screen belongs to no active step.
    return OnboardingSteps::fromRouteName(appNavigationPod().currentRouteNameText()).value_or(fallback);
}

// Moves on from the step whose route is on screen, passing over skipCount further steps; on a
// route of no active step it does nothing. The work is in moveOn, while this wrapper keeps the
// moving_ flag right on success and on failure.
QCoro::Task<void> OnboardingViewModel::nextOnboardingStep(int skipCount) {
    const auto current = OnboardingSteps::fromRouteName(appNavigationPod().currentRouteNameText());
    if (!current) co_return;
    // One move at a time: a second "continue" while the first one resolves would leave the
    // same step twice (two pushes, two reports, two milestones).
    if (moving_) co_return;
    moving_ = true;
    const auto alive = alive_;
    std::exception_ptr failure;
    try {
        // A negative skip count is raised to 0, so the flow cannot be moved backwards through it.
        auto moving = moveOn(*current, std::max(0, skipCount));
        co_await moving;
    } catch (...) {
        // The exception is held until moving_ is cleared. Letting it escape here would leave the
        // flag set, and each later "continue" would return without effect.
        failure = std::current_exception();
    }
    if (*alive) moving_ = false;
    if (failure) std::rethrow_exception(failure);
}

// Completes the current step before looking for the next, then reports the steps jumped on
// request. From streakInfo (11) with skipCount 1, learningTime (12) is reported as skipped and the
// search starts with an increment of 2, at notificationsSchedule (13). Steps found unavailable
// after that are reported by the search itself.
QCoro::Task<void> OnboardingViewModel::moveOn(OnboardingStep current, int skipCount) {
    const auto alive = alive_;
    performCurrentStepCompletedSideEffect(current);
    for (OnboardingStep skipped : stepsSkippedByIncrement(current, skipCount))
        OnboardingAnalytics::reportSkipped(skipped, OnboardingAnalyticsSkipReason::notApplicable);
    auto resolving = resolveNextValidStep(current, skipCount + 1, {}, std::nullopt, skipReport());
    const auto next = co_await resolving;
    // Checked before next is read, because an empty result also comes back when the object died,
    // and must not be taken for the end of onboarding.
    if (!*alive) co_return;
    if (next) {
        performNextStepReachedSideEffect(*next);
        navigateToOnboardingStep(*next);
    } else {
        completeOnboarding();
    }
}

// Opens the page of a step; reporting and storing are left to the caller. Replacing pops the
// current page and pushes the new one.
void OnboardingViewModel::navigateToOnboardingStep(OnboardingStep step, bool replace) {
    // validateStep accepts pickTermsMotivation only once this mark is set, so opening the
    // pick-terms pages has to set it.
    if (step == OnboardingStep::pickTerms || step == OnboardingStep::pickTermsMotivation) pickTerms_->markFlowStarted();
    // The last step is no page to push: it runs the completion effects, which then navigate to its
    // route themselves.
    if (step == OnboardingStep::finalRedirection) {
        completeOnboarding();
        return;
    }
    const QString route = RouteNames::name(OnboardingSteps::routeName(step));
    auto& nav = appNavigationPod();
    if (replace && nav.canPop()) {
        nav.pop();
    } else if (replace) {
        // With nothing to pop, the route is gone to directly, and the return keeps the same page
        // from being pushed a second time.
        nav.goNamed(route);
        return;
    }
    nav.pushNamed(route);
}

// Each effect has its own guard, so a failure in the ad network, the stored step or the reward
// does not keep the user from leaving onboarding. Clearing the stored step matters for the next
// start, as restoreOnboardingSession resumes whenever one is present.
void OnboardingViewModel::completeOnboarding() {
    swallowingOnboardingFailure(QStringLiteral("Completing onboarding for the ad network"), [] {
        startOnboardingTask(facebookSdkServicePod().completeOnboarding(), QStringLiteral("Completing onboarding for the ad network failed"));
    });
    swallowingOnboardingFailure(QStringLiteral("Clearing the stored onboarding step"), [] { onboardingServicesPod().completeOnboarding(); });
    swallowingOnboardingFailure(QStringLiteral("Reporting the onboarding reward"),
               [] { onboardingServicesPod().reportOnce(TreatEventType::onboardingCompleted); });
    appNavigationPod().goNamed(RouteNames::name(RouteName::redirectAfterOnboarding));
}

// A fixed move from the lesson to its result, without step resolution or the moving_ guard. It
// uses goNamed instead of a push, and the flag travels as the text "true" or "false" in the route
// parameters.
void OnboardingViewModel::completeOnboardingLearningSession(bool sessionEnded) {
    performCurrentStepCompletedSideEffect(OnboardingStep::learningSession);
    performNextStepReachedSideEffect(OnboardingStep::learningResult);
    appNavigationPod().goNamed(RouteNames::name(RouteName::flashcardsLearningResult),
                               {{QStringLiteral("sessionEnded"), sessionEnded ? QStringLiteral("true") : QStringLiteral("false")}});
}

// Leaves the pick-terms page when it turns out to have nothing to offer. pickTerms is reported
// here because the search begins after it. The search then finds 18 to 21 in the skip set, reports
// each with the same reason, and validates signUpIntro (22) next. pickTerms is not reported as
// completed.
QCoro::Task<void> OnboardingViewModel::continueAfterUnavailablePickTerms() {
    const auto alive = alive_;
    OnboardingAnalytics::reportSkipped(OnboardingStep::pickTerms, OnboardingAnalyticsSkipReason::noTermsAvailable);
    auto resolving = resolveNextValidStep(OnboardingStep::pickTerms, 1, OnboardingFlowPolicy::unavailablePickTermsSkipSteps(),
                                          OnboardingAnalyticsSkipReason::noTermsAvailable, skipReport());
    const auto next = co_await resolving;
    if (!*alive) co_return;
    if (next) {
        performNextStepReachedSideEffect(*next);
        navigateToOnboardingStep(*next);
    } else {
        completeOnboarding();
    }
}

OnboardingViewModel::SkipReport OnboardingViewModel::skipReport() const {
    // The lambda captures nothing, so it stays usable in a coroutine even after the view model is
    // gone.
    return [](OnboardingStep step, OnboardingAnalyticsSkipReason reason) { OnboardingAnalytics::reportSkipped(step, reason); };
}

// ---------------------------------------------------------------------------------------
// Step resolution

std::optional<OnboardingStep> OnboardingViewModel::candidateAfter(OnboardingStep step, int increment) const {
    // Most steps follow the active order, but two places branch. After learningLanguage the
    // motivation page is shown only for a popular language. After either sign-up page comes
    // signUpSuccess, where plain counting from signUpIntro (22) would give signUpManual (23).
    // These branches ignore increment, which stepsSkippedByIncrement has to mirror.
    switch (step) {
    case OnboardingStep::learningLanguage:
        return state_.isLearningLanguagePopular() ? OnboardingStep::learningLanguageMotivation : OnboardingStep::translationLanguage;
    case OnboardingStep::signUpIntro:
    case OnboardingStep::signUpManual: return OnboardingStep::signUpSuccess;
    default: return policy_.nextAfter(step, increment);
    }
}

// Tells whether a step can be shown now. A check that throws a standard exception answers yes, so
// a failing service leads to a page being shown and not to one being dropped.
QCoro::Task<bool> OnboardingViewModel::validateStep(OnboardingStep step) {
    try {
        switch (step) {
        case OnboardingStep::signUpIntro:
        case OnboardingStep::signUpManual: {
            std::optional<CloudUser> user;
            try {
                user = onboardingCloudUser();
            } catch (const std::exception&) {
                // When the user cannot be read, sign-up is still offered.
                co_return true;
            }
            // An anonymous account counts as not registered yet, so it still gets the sign-up
            // pages.
            co_return !user || user->isAnonymous;
        }
        case OnboardingStep::pickTerms: {
            auto checking = hasPickTermsAvailable();
            co_return co_await checking;
        }
        // The motivation page belongs to the term picking and is shown only if
        // navigateToOnboardingStep has marked that flow as started.
        case OnboardingStep::pickTermsMotivation: co_return pickTerms_->flowStarted();
        case OnboardingStep::homeWidgetIntro: {
            const auto& config = remoteConfigPod();
            // Both remote switches must be on: the one for the onboarding page and the one for the
            // widget feature itself.
            co_return config.isOnboardingHomeWidgetEnabled() && config.isHomeWidgetEnabled();
        }
        default: co_return true;
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("_validateStep failed for step ") + OnboardingSteps::textForm(step), LogError(e));
        co_return true;
    }
}

// Covers the same steps that validateStep can turn down. A step that gets a new check there needs
// a reason here too, or it would be passed over without a report.
std::optional<OnboardingAnalyticsSkipReason> OnboardingViewModel::skipReasonWhenUnavailable(OnboardingStep step) const {
    switch (step) {
    case OnboardingStep::signUpIntro:
    case OnboardingStep::signUpManual: return OnboardingAnalyticsSkipReason::alreadyRegistered;
    case OnboardingStep::pickTerms: return OnboardingAnalyticsSkipReason::noTermsAvailable;
    case OnboardingStep::pickTermsMotivation: return OnboardingAnalyticsSkipReason::notApplicable;
    case OnboardingStep::homeWidgetIntro: return OnboardingAnalyticsSkipReason::featureOff;
    default: return std::nullopt;
    }
}

std::vector<OnboardingStep> OnboardingViewModel::stepsSkippedByIncrement(OnboardingStep step, int skipCount) const {
    // For these steps candidateAfter ignores the increment, so nothing is jumped by count and
    // nothing may be reported.
    if (step == OnboardingStep::learningLanguage || step == OnboardingStep::signUpIntro || step == OnboardingStep::signUpManual)
        return {};
    std::vector<OnboardingStep> out;
    const int index = policy_.indexOf(step);
    if (index < 0) return out;
    // Collects the steps between the current one and the search start: from learningTime (12) with
    // skipCount 2 that is 13 and 14. Indexes past the end are dropped.
    for (int i = 1; i <= skipCount; ++i)
        if (auto s = policy_.stepAt(index + i)) out.push_back(*s);
    return out;
}

// Starts at the candidate given by the increment and walks on one step at a time until a step is
// neither in skipSteps nor turned down by validateStep. Candidates in skipSteps are passed without
// validation and reported only if skipReason is given; rejected ones are reported with their own
// reason. An empty result means that the active order has run out, or that the view model was
// destroyed while waiting.
QCoro::Task<std::optional<OnboardingStep>> OnboardingViewModel::resolveNextValidStep(
    OnboardingStep step, int increment, std::set<OnboardingStep> skipSteps, std::optional<OnboardingAnalyticsSkipReason> skipReason,
    SkipReport onSkipStep) {
    const auto alive = alive_;
    auto candidate = candidateAfter(step, increment);
    std::set<OnboardingStep> reported;
    // Reports a step at most once per search. The references stay valid across the waits because
    // these locals live in the coroutine frame.
    const SkipReport report = [&](OnboardingStep s, OnboardingAnalyticsSkipReason reason) {
        if (!onSkipStep || reported.contains(s)) return;
        reported.insert(s);
        onSkipStep(s, reason);
    };
    // For a language that is not popular, candidateAfter jumps straight to translationLanguage.
    // The loop never sees the motivation page in between, so its skip is reported here.
    if (step == OnboardingStep::learningLanguage && !state_.isLearningLanguagePopular() &&
        policy_.indexOf(OnboardingStep::learningLanguageMotivation) >= 0)
        report(OnboardingStep::learningLanguageMotivation, OnboardingAnalyticsSkipReason::notApplicable);
    while (candidate) {
        if (!skipSteps.contains(*candidate)) {
            auto validating = validateStep(*candidate);
            const bool available = co_await validating;
            // This empty result does not mean the flow is finished, which is why the callers that
            // navigate check their own alive flag first.
            if (!*alive) co_return std::nullopt;
            if (available) co_return candidate;
            std::vector<OnboardingStep> extra;
            // Without terms the lesson and the pages around it have no content, so the whole block
            // falls away with pickTerms. Walking policy_.steps() yields the block in active order,
            // whereas the set itself is sorted by enum value.
            if (*candidate == OnboardingStep::pickTerms) {
                const auto& block = OnboardingFlowPolicy::unavailablePickTermsSkipSteps();
                for (OnboardingStep s : policy_.steps())
                    if (block.contains(s)) extra.push_back(s);
            }
            if (const auto reason = skipReasonWhenUnavailable(*candidate)) {
                report(*candidate, *reason);
                // The block contains pickTerms as well; the repeated report for it is dropped by
                // the reported set.
                for (OnboardingStep s : extra) report(s, *reason);
            }
            // The following rounds find 18 to 21 in the skip set and pass them without validation,
            // so after pickTerms the next step to be validated is signUpIntro (22).
            skipSteps.insert(extra.begin(), extra.end());
        } else if (skipReason) {
            report(*candidate, *skipReason);
        }
        // After the first candidate the walk goes by single steps. Each move leads to a later
        // active index, so the loop ends.
        candidate = candidateAfter(*candidate, 1);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<OnboardingStep>> OnboardingViewModel::resolveFirstValidStepAfterSkipping(
    std::set<OnboardingStep> steps, std::optional<OnboardingAnalyticsSkipReason> skipReason, SkipReport onSkipStep) {
    // Reports the given steps in active order, which needs both a reason and a reporter.
    if (skipReason && onSkipStep)
        for (OnboardingStep s : policy_.steps())
            if (steps.contains(s)) onSkipStep(s, *skipReason);
    // Searching from the last active step of the set leaves the whole set behind. For the
    // pick-terms block that is index 21, so the search starts at 22. A set without active steps
    // gives no result.
    const auto last = policy_.lastStepIn(steps);
    if (!last) co_return std::nullopt;
    auto resolving = resolveNextValidStep(*last, 1, steps);
    co_return co_await resolving;
}

QCoro::Task<std::optional<OnboardingStep>> OnboardingViewModel::resolveRestoredStep(OnboardingStep step, SkipReport onSkipStep) {
    // Inactive steps have no place in the active order, so each is mapped to an active page. The
    // review request could also not be told apart by its route, which reads back as the request
    // after the lesson.
    if (step == OnboardingStep::placementTest) step = OnboardingStep::preparingPlacementTest;
    if (step == OnboardingStep::appStoreReviewRequest) step = OnboardingStep::mascotMotivation;
    // A lesson cannot be resumed from a stored step alone, so the pick-terms block is left behind.
    // The search starts at signUpIntro; a user who is already registered is passed on to
    // signUpSuccess.
    if (step == OnboardingStep::learningSession) {
        if (onSkipStep) onSkipStep(OnboardingStep::learningSession, OnboardingAnalyticsSkipReason::unsafeLearningRestore);
        auto resolving = resolveFirstValidStepAfterSkipping(OnboardingFlowPolicy::unsafeLearningRestoreSkipSteps());
        co_return co_await resolving;
    }
    if (step == OnboardingStep::signUpIntro || step == OnboardingStep::signUpManual) {
        // A user who registered before the restart is taken to the success page instead of being
        // asked to sign up again.
        auto validating = validateStep(step);
        const bool available = co_await validating;
        if (!available) {
            if (onSkipStep) onSkipStep(step, OnboardingAnalyticsSkipReason::alreadyRegistered);
            co_return OnboardingStep::signUpSuccess;
        }
    }
    // Other stored steps are reopened as they are, without a call to validateStep.
    co_return step;
}

// ---------------------------------------------------------------------------------------
// Effects

void OnboardingViewModel::performNextStepReachedSideEffect(OnboardingStep step) {
    // Effects of arriving at a step, run before the page is opened. Each is guarded alone, so a
    // failing sound cannot prevent the step from being stored.
    swallowingOnboardingFailure(QStringLiteral("The arrival sound"), [step] {
        const auto sound = onboardingStepArrivalSound(step);
        if (!sound) return;
        auto& services = onboardingServicesPod();
        // The light impact goes with the ordinary next sound only; reward and success play without
        // it.
        if (*sound == OnboardingArrivalSound::next) services.lightImpact();
        services.playSound(*sound);
    });
    swallowingOnboardingFailure(QStringLiteral("Reporting the step viewed"), [step] { OnboardingAnalytics::reportViewed(step); });
    // This is the step that restoreOnboardingSession reads from the profile to resume at.
    swallowingOnboardingFailure(QStringLiteral("Storing the onboarding step"), [step] { onboardingServicesPod().setOnboardingStep(step); });
    // The reminder spans the sign-up pages: it is scheduled on reaching signUpIntro and cancelled
    // on reaching signUpSuccess, so a user who leaves in between can be reminded.
    if (step == OnboardingStep::signUpIntro) {
        swallowingOnboardingFailure(QStringLiteral("Scheduling the sign-up reminder"), [] {
            onboardingServicesPod().scheduleSignUpReminder(onboardingTranslated(QStringLiteral("onboarding.notification.complete_title")),
                                                           onboardingTranslated(QStringLiteral("onboarding.notification.complete_body")));
        });
    }
    if (step == OnboardingStep::signUpSuccess)
        swallowingOnboardingFailure(QStringLiteral("Cancelling the sign-up reminder"), [] { onboardingServicesPod().cancelSignUpReminder(); });
}

void OnboardingViewModel::performCurrentStepCompletedSideEffect(OnboardingStep step) {
    if (step == OnboardingStep::ageQuestion) {
        // An unanswered age is logged as empty text.
        const QString age = state_.age ? OnboardingEnums::name(*state_.age) : QString();
        swallowingOnboardingFailure(QStringLiteral("Logging the age range"), [age] {
            startOnboardingTask(facebookSdkServicePod().logAgeRangeSelected(age), QStringLiteral("Logging the age range failed"));
        });
    }
    // Capturing this is fine because the body runs before the call returns; only the request
    // started inside it outlives the call, and that holds its own copy of the data.
    swallowingOnboardingFailure(QStringLiteral("The onboarding milestone"), [this, step] { syncOnboardingMilestonePatch(step); });
    swallowingOnboardingFailure(QStringLiteral("Reporting the step completed"), [step] { OnboardingAnalytics::reportCompleted(step); });
}

// Sends the answer of the completed step to the profile on the server, one field per request.
// Nothing is sent without a signed-in user, for an unanswered question or for a step not listed,
// so an empty answer does not overwrite a stored one.
void OnboardingViewModel::syncOnboardingMilestonePatch(OnboardingStep step) {
    if (!onboardingCloudUser()) return;
    PatchMeRequest patch;
    switch (step) {
    case OnboardingStep::goalsQuestion: {
        if (state_.goals.empty()) return;
        std::vector<QString> names;
        for (auto g : state_.goals) names.push_back(OnboardingEnums::name(g));
        patch.goals = std::move(names);
        break;
    }
    case OnboardingStep::interestsQuestion: {
        if (state_.interests.empty()) return;
        patch.interests = interestNames();
        break;
    }
    case OnboardingStep::ageQuestion:
        if (!state_.age) return;
        patch.ageRange = OnboardingEnums::name(*state_.age);
        break;
    case OnboardingStep::learningTime:
        if (!state_.learningTime) return;
        patch.learningTime = OnboardingEnums::name(*state_.learningTime);
        break;
    case OnboardingStep::proficiencyQuestion:
        if (!state_.proficiency) return;
        patch.proficiencyLevel = OnboardingEnums::name(*state_.proficiency);
        break;
    // The hour has a value from the start, so there is no unanswered case to check.
    case OnboardingStep::notificationsSchedule: patch.notificationTime = state_.notificationTime; break;
    default: return;
    }
    // The patch is passed as a parameter so that it lives in the coroutine frame. The catch logs
    // at error level, whereas a failure reaching startOnboardingTask is logged at debug level
    // only.
    auto sending = [](PatchMeRequest request) -> QCoro::Task<void> {
        try {
            auto api = meApiPod.get();
            auto patching = api->patchMe(std::move(request));
            co_await patching;
        } catch (const std::exception& e) {
            onboardingLog().error(QStringLiteral("Failed to synchronize onboarding milestone profile patch"), LogError(e));
        }
    };
    startOnboardingTask(sending(std::move(patch)), QStringLiteral("Failed to synchronize onboarding milestone profile patch"));
}

// ---------------------------------------------------------------------------------------
// Answers

void OnboardingViewModel::persist() {
    // Takes a snapshot of the current state, so setters must call it after setState. A failure to
    // store leaves the answer in memory and the flow going.
    swallowingOnboardingFailure(QStringLiteral("Keeping the onboarding answers"),
               [data = state_.profileCache()] { onboardingServicesPod().updateOnboardingData(data); });
}

// Terms belong to a course, so a new language makes the loaded ones useless: they are dropped
// first and then requested for the new pair.
void OnboardingViewModel::setOriginLanguage(LearningLanguage language) {
    auto s = state_;
    s.originLanguage = std::move(language);
    setState(std::move(s));
    persist();
    resetPickTermsPreload();
    startPickTermsPreload();
}

// Follows the same order as setOriginLanguage, since either language changes the course.
void OnboardingViewModel::setTranslationLanguage(LearningLanguage language) {
    auto s = state_;
    s.translationLanguage = std::move(language);
    setState(std::move(s));
    persist();
    resetPickTermsPreload();
    startPickTermsPreload();
}

void OnboardingViewModel::setProficiency(OnboardingProficiency proficiency) {
    auto s = state_;
    s.proficiency = proficiency;
    setState(std::move(s));
    persist();
    // The course stays the same here, so the preload is started with the new levels without a
    // reset before it.
    startPickTermsPreload();
}

void OnboardingViewModel::setAge(AgeRange age) {
    auto s = state_;
    s.age = age;
    setState(std::move(s));
    persist();
}

void OnboardingViewModel::setLearningTime(LearningTime time) {
    auto s = state_;
    s.learningTime = time;
    setState(std::move(s));
    persist();
}

void OnboardingViewModel::toggleGoal(OnboardingGoal goal) {
    auto s = state_;
    // A second tap removes the goal, and new goals go to the end, so the list keeps the order of
    // choice and holds no duplicates.
    if (auto it = std::find(s.goals.begin(), s.goals.end(), goal); it != s.goals.end())
        s.goals.erase(it);
    else
        s.goals.push_back(goal);
    setState(std::move(s));
    persist();
}

void OnboardingViewModel::toggleInterest(OnboardingInterest interest) {
    auto s = state_;
    // Toggles like toggleGoal, but interests also feed the preload, which is why a delayed start
    // follows.
    if (auto it = std::find(s.interests.begin(), s.interests.end(), interest); it != s.interests.end())
        s.interests.erase(it);
    else
        s.interests.push_back(interest);
    setState(std::move(s));
    persist();
    // A burst of taps starts one preload, after the last tap.
    interestTimer_->start(onboardingTimingsPod().interestPreloadDelayMs, [this] { startPickTermsPreload(); });
}

// The name is kept in memory only; persist is not called because profileCache does not include it.
void OnboardingViewModel::setName(QString name) {
    auto s = state_;
    s.name = std::move(name);
    setState(std::move(s));
}

void OnboardingViewModel::setNotificationTime(std::int64_t hour) {
    auto s = state_;
    s.notificationTime = hour;
    setState(std::move(s));
    // The hour has its own store, as profileCache leaves it out.
    swallowingOnboardingFailure(QStringLiteral("Storing the reminder hour"), [hour] { onboardingServicesPod().setNotificationTime(hour); });
}

// Swaps the chosen languages for the entries with the same code in a new list, so that their names
// follow it. A choice missing from the list stays as it is. The codes do not change, so neither
// storing nor a new preload is needed.
void OnboardingViewModel::refreshLanguageNames(const std::vector<LearningLanguage>& languages) {
    auto renamed = [&](const std::optional<LearningLanguage>& chosen) -> std::optional<LearningLanguage> {
        if (!chosen) return chosen;
        const QString code = chosen->fullLanguageCode();
        for (const auto& l : languages)
            if (l.fullLanguageCode() == code) return l;
        return chosen;
    };
    auto s = state_;
    s.originLanguage = renamed(s.originLanguage);
    s.translationLanguage = renamed(s.translationLanguage);
    setState(std::move(s));
}

// Stores the reminder choice, asks for the permission and moves on. A refusal does not hold the
// user back: the settings dialog is shown and the flow continues. The page pointer turns null when
// the page is destroyed, which tells after each wait whether there is still a page to act for.
QCoro::Task<void> OnboardingViewModel::handleSetNotificationsSubmit(QPointer<QObject> page) {
    const auto alive = alive_;
    auto services = onboardingServicesPod.get();
    // Read before the first wait, so a later change of the switch does not alter what is stored
    // here.
    const bool smart = onboardingSmartRemindersPod().value();
    auto storing = services->setSmartReminders(smart);
    co_await storing;
    auto asking = services->requestNotificationPermission();
    const bool allowed = co_await asking;
    if (allowed) {
        services->reportOnce(TreatEventType::reminderEnabled);
        // The permission has been granted at this point, so a failed refresh only shows a toast
        // and the flow goes on.
        try {
            auto refreshing = services->refreshNotificationPermission();
            co_await refreshing;
        } catch (const std::exception& e) {
            log_.warning(QStringLiteral("Reading the notification permission failed"), LogError(e));
            services->showErrorToast(onboardingTranslated(QStringLiteral("onboarding.notifications.toasts.failed")));
        }
    } else if (page) {
        auto dialog = services->showGoToAppSettingsDialog(QStringLiteral("onboarding.notifications.dialog.allowNotifications"));
        co_await dialog;
    }
    // If the page was closed during the dialogs, the route on screen may belong to another step,
    // and moving on would complete that one by mistake.
    if (!page || !*alive) co_return;
    auto moving = nextOnboardingStep();
    co_await moving;
}

// ---------------------------------------------------------------------------------------
// The guided card stack

void OnboardingViewModel::afterFlip() {
    // Further flips while the timer is pending do not restart it, so the swipe hint comes one
    // delay after the first flip.
    if (state_.guideStep != OnboardingGuideStep::flip || flipTimer_->isPending()) return;
    flipTimer_->start(onboardingTimingsPod().guideFlipDelayMs, [this] {
        // The state can change during the delay, for example through resetState, so the step is
        // checked again before it is advanced.
        if (state_.guideStep != OnboardingGuideStep::flip) return;
        auto s = state_;
        s.guideStep = OnboardingGuideStep::swipe;
        // The swipe hint is new to the user and starts as unread.
        s.guideStepRead = false;
        setState(std::move(s));
    });
}

void OnboardingViewModel::afterSwipe() {
    // A swipe at another stage of the guide changes nothing; at the swipe stage it ends the guide.
    if (state_.guideStep != OnboardingGuideStep::swipe) return;
    auto s = state_;
    s.guideStep = OnboardingGuideStep::none;
    s.guideStepRead = true;
    setState(std::move(s));
}

// ---------------------------------------------------------------------------------------
// Attribution consent

QCoro::Task<void> OnboardingViewModel::requestTrackingConsentForAttribution() {
    try {
        // Read once and copied into both callbacks, so the two services are given the same user;
        // it stays empty when nobody is signed in. If the read throws, consent is not requested
        // and the failure is logged.
        std::optional<QString> uid;
        if (const auto user = onboardingCloudUser()) uid = user->uid;
        auto coordinator = trackingConsentCoordinatorPod.get();
        auto requesting = coordinator->requestIfNeededAndApply(
            [uid](bool allowed) -> QCoro::Task<void> {
                auto applying = branchIoServicePod().applyTrackingConsent(allowed, uid);
                co_await applying;
            },
            [uid](bool allowed) -> QCoro::Task<void> {
                auto applying = facebookSdkServicePod().applyTrackingConsent(allowed, uid);
                co_await applying;
            });
        co_await requesting;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to request tracking consent"), LogError(e));
    }
}

// ---------------------------------------------------------------------------------------
// Term preloads

std::vector<QString> OnboardingViewModel::pickTermsLevels() const {
    // Before the question is answered, the levels of a0 are used.
    return OnboardingAnswerTexts::collectionLevels(state_.proficiency.value_or(OnboardingProficiency::a0));
}

std::optional<QString> OnboardingViewModel::proficiencyName() const {
    if (!state_.proficiency) return std::nullopt;
    return OnboardingEnums::name(*state_.proficiency);
}

std::vector<QString> OnboardingViewModel::interestNames() const {
    std::vector<QString> names;
    for (auto i : state_.interests) names.push_back(OnboardingEnums::name(i));
    return names;
}

void OnboardingViewModel::startPickTermsPreload() {
    // A start now already uses the latest interests, so the delayed one from toggleInterest would
    // only repeat it.
    interestTimer_->cancel();
    const auto course = state_.learningCourse();
    pickTerms_->start(pickTermsLevels(), course, proficiencyName(), interestNames());
    // The mascot's words keep to the a0 levels whatever the user answered, and interests are not
    // passed.
    mascotWords_->start(OnboardingAnswerTexts::collectionLevels(OnboardingProficiency::a0), course, proficiencyName());
}

void OnboardingViewModel::resetPickTermsPreload() {
    // Without the cancel, a start pending from toggleInterest could load terms again right after
    // the reset.
    interestTimer_->cancel();
    pickTerms_->reset();
    mascotWords_->reset();
}

QCoro::Task<bool> OnboardingViewModel::hasPickTermsAvailable() {
    // Asks about the same answers that startPickTermsPreload uses. Interests come before the
    // proficiency name here, the reverse of start.
    auto checking = pickTerms_->hasAvailable(pickTermsLevels(), state_.learningCourse(), interestNames(), proficiencyName());
    co_return co_await checking;
}

DictionaryPickTermsParams OnboardingViewModel::pickTermsParams() const {
    return pickTerms_->paramsFor(pickTermsLevels(), state_.learningCourse());
}

// Returns the mascot's words in the language of the course's first code. Empty suggestions and
// blank texts are left out, so the list can be shorter than the number requested, and it is empty
// while no course is chosen.
QStringList OnboardingViewModel::woofWords() const {
    const auto course = state_.learningCourse();
    if (!course) return {};
    const QString language = LanguagePair::localeFromCode(course->canonicalCodes().first).languageCode;
    QStringList words;
    for (const auto& s : mascotWords_->suggestions()) {
        if (!s) continue;
        const QString text = s->getText(language).trimmed();
        if (!text.isEmpty()) words << text;
    }
    return words;
}

}  // namespace tavirol
