/*
 * Carries out what the last onboarding pages ask for by forwarding each call to one of the
 * application's services. The services are looked up when a call is made and not stored, so the
 * implementation holds no state of its own. Awaited operations hand their result or exception back
 * to the page, except the store review, which logs its failures here. Haptics and the widget's
 * analytics run detached, so the page never waits for them and a failure only reaches the log.
 */
#include "features/onboarding/pages/onboarding_end_ports.h"

#include "features/languages/language_pair_actions.h"
#include "features/onboarding/onboarding_ports.h"
#include "features/onboarding/onboarding_view_model.h"
#include "platform/store_review.h"
#include "services/firebase/analytics_service.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/managers/learning_manager.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/words_service.h"


namespace tavirol {

namespace {
// A function-local static is built on first use, so it does not depend on the initialisation order
// of other source files.
const DevLogger& onboardingEndPortsLog() {
    static const DevLogger log(QStringLiteral("OnboardingPages"));
    return log;
}
}  // namespace

const Pod<OnboardingEndServices> onboardingEndServicesPod([] { return std::make_shared<AppOnboardingEndServices>(); });
const Pod<OnboardingPickedTerms> onboardingPickedTermsPod([] { return std::make_shared<OnboardingPickedTerms>(); });

QCoro::Task<void> AppOnboardingEndServices::nextStep() {
    auto moving = onboardingPod().nextOnboardingStep();
    co_await moving;
}

QCoro::Task<void> AppOnboardingEndServices::continueAfterUnavailablePickTerms() {
    auto moving = onboardingPod().continueAfterUnavailablePickTerms();
    co_await moving;
}

void AppOnboardingEndServices::startOnboarding(bool replace) { onboardingPod().startOnboarding(replace); }

// The profile is taken by value, so the coroutine owns its copy while the restore is suspended and
// the caller's object may go away.
QCoro::Task<void> AppOnboardingEndServices::restoreOnboardingSession(Profile profile, bool replace) {
    auto restoring = onboardingPod().restoreOnboardingSession(std::move(profile), replace);
    co_await restoring;
}

Profile AppOnboardingEndServices::profile() const { return onboardingServicesPod().profile(); }

void AppOnboardingEndServices::heavyImpact() {
    runDetached(appHapticsPod().heavyImpact(), onboardingEndPortsLog(), "the heavy haptic failed");
}

// The click is not awaited, so the sound does not wait for the haptic.
void AppOnboardingEndServices::selectionFeedback() {
    runDetached(appHapticsPod().selectionClick(), onboardingEndPortsLog(), "the selection haptic failed");
    audioPlayerServicePod().playSelectSound();
}

void AppOnboardingEndServices::playMascotSound() { audioPlayerServicePod().playMascotSound(); }
void AppOnboardingEndServices::playStreakSoundLater() { audioPlayerServicePod().playEffectAfter(); }
void AppOnboardingEndServices::playWordAddedSound() { audioPlayerServicePod().playWordAddedSound(); }

QCoro::Task<std::vector<std::int64_t>> AppOnboardingEndServices::courseTermIds() {
    // The local shares ownership of the service, which keeps it alive while the coroutine is
    // suspended.
    auto words = wordsServicePod.get();
    // The course is read before the wait, so the ids belong to the course that was current at the
    // call.
    const LearningCourse course = profileServicePod().currentLearningCourse();
    auto reading = words->getDeckForCourse(course);
    const auto deck = co_await reading;
    std::vector<std::int64_t> ids;
    ids.reserve(deck.size());
    for (const auto& term : deck) ids.push_back(term.id);
    co_return ids;
}

// The deck is reloaded only once the deletion has completed; if the deletion throws, the reload is
// skipped and the caller gets the exception.
QCoro::Task<void> AppOnboardingEndServices::deleteTerms(std::vector<std::int64_t> ids) {
    auto words = wordsServicePod.get();
    auto deleting = words->deleteWords(std::move(ids));
    co_await deleting;
    auto reloading = words->reloadDeck();
    co_await reloading;
}

// The result is passed on unchanged: false means no lesson, while an exception travels to the
// caller.
QCoro::Task<bool> AppOnboardingEndServices::prepareLearningCards() {
    auto manager = learningProvider.get();
    auto preparing = manager->prepareLearningCards();
    co_return co_await preparing;
}

QCoro::Task<bool> AppOnboardingEndServices::requestWidgetPin(QString source) {
    auto widget = homeWidgetServiceProvider.get();
    auto asking = widget->requestPin(std::move(source));
    co_return co_await asking;
}

QCoro::Task<bool> AppOnboardingEndServices::isWidgetPlaced() {
    auto widget = homeWidgetServiceProvider.get();
    auto asking = widget->isPlaced();
    co_return co_await asking;
}

void AppOnboardingEndServices::logWidgetLater() {
    runDetached(analyticsServicePod().logHomeWidgetOnboardingLater(), onboardingEndPortsLog(),
                "logging the widget's later failed");
}

void AppOnboardingEndServices::setLastReviewRequestDate(Instant date) { profileServicePod().setLastReviewRequestDate(date); }

// Completes normally whether the prompt was asked for, was unavailable or failed, so the caller
// can go on without handling any of these. Availability is checked first, and a negative answer
// ends the call without a log entry.
QCoro::Task<void> AppOnboardingEndServices::requestStoreReview() {
    try {
        auto store = storeReviewPod.get();
        auto checking = store->isAvailable();
        if (!co_await checking) co_return;
        auto asking = store->requestReview();
        co_await asking;
    } catch (const std::exception& e) {
        onboardingEndPortsLog().warning(QStringLiteral("The store's review prompt failed"), LogError(e));
    }
}

}  // namespace tavirol
