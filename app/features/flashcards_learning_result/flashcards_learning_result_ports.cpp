/*
 * Serves the lesson result flow by forwarding its calls to the application's services. The class
 * holds no state: a method looks up the pod or provider it needs when called, so calls share
 * nothing here. Where a method awaits a service, it keeps the owner and the task as locals, which
 * live in the coroutine frame until the answer arrives, and a failure travels on to the awaiting
 * caller. Work that no caller waits for is started and let go, with its exceptions logged instead.
 */
#include "features/flashcards_learning_result/flashcards_learning_result_ports.h"
#include "shared/services/treats_service/treats_service.h"

#include "base/errors/app_error.h"
#include "shared/services/player_service/player_service.h"
#include "core/navigation/app_navigation.h"
#include "features/share_card/share_card.h"
#include "services/i18n/i18n_service.h"
#include "features/auth/onboarding_flow.h"
#include "features/flashcards_learning_result/course_lessons_reader.h"
#include "services/firebase/db_service.h"
#include "services/firebase/messaging_service.h"
#include "services/firebase/remote_config.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/managers/learning_manager.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {

// The logger is built on first use, so it doesn't depend on the order in which globals are
// initialised.
DevLogger& flashcardsLearningResultPortsLog() {
    static DevLogger l(QStringLiteral("FlashcardsLearningResult"));
    return l;
}

// Lets a task run on without an awaiting caller. Both parameters are taken by value, so they move
// into the coroutine frame and outlive the call that started it. QCoro tasks start at once and
// keep running after their Task object is dropped, so callers may discard the result.
QCoro::Task<void> detached(QCoro::Task<void> task, QString failure) {
    try {
        co_await task;
    } catch (const std::exception& e) {
        // The prefix names the action, as in "Saving the missed word failed: " followed by the
        // exception's text. The exception ends here, since nobody awaits this task.
        flashcardsLearningResultPortsLog().warning(failure + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

const Pod<FlashcardsLearningResultServices> flashcardsLearningResultServicesPod(
    [] { return std::make_shared<AppResultServices>(); });

std::optional<FlashcardsSession> AppResultServices::endedActiveSession() {
    const auto& active = learningProvider().activeSession();
    // A lesson still running has no completedAt and counts as none, just like no lesson at all.
    // The caller gets its own copy of the record.
    if (active && active->completedAt) return active;
    return std::nullopt;
}

QCoro::Task<std::optional<FlashcardsSession>> AppResultServices::lastSession() {
    // The shared pointer keeps the reader alive while the coroutine is suspended.
    std::shared_ptr<LastSession> last = lastSessionPod.get();
    auto first = last->firstValue();
    std::optional<FlashcardsSession> value = co_await first;
    co_return value;
}

QCoro::Task<std::optional<SessionTreatsTally>> AppResultServices::pendingTreatsTally() {
    std::shared_ptr<LearningManager> manager = learningProvider.get();
    auto tally = manager->awaitTreatsTally();
    std::optional<SessionTreatsTally> value = co_await tally;
    co_return value;
}

// The ids come by value because a reference could dangle once the coroutine suspends.
QCoro::Task<std::vector<WordIsar>> AppResultServices::termsByIds(std::vector<std::int64_t> ids) {
    std::shared_ptr<WordsService> words = wordsServicePod.get();
    auto reading = words->getTermsByIds(std::move(ids));
    std::vector<WordIsar> terms = co_await reading;
    co_return terms;
}

void AppResultServices::saveMissedWord(QString text, QString translation) {
    // Returns without waiting for the write, so the caller learns nothing of its outcome; a
    // failure only reaches the log.
    [[maybe_unused]] QCoro::Task<void> saving =
        detached(dbServicePod().saveMissedWord(std::move(text), std::move(translation)),
                 QStringLiteral("Saving the missed word failed"));
}

bool AppResultServices::isConfidenceCheckEnabled() {
    return remoteConfigPod().getLearningFlashcardsConfig().isConfidenceCheckEnabled;
}

QCoro::Task<bool> AppResultServices::hasNotificationPermission() {
    // A local object is enough, because the coroutine frame holds it until the answer is in.
    MessagingService messaging;
    auto asking = messaging.hasPermissions();
    const bool allowed = co_await asking;
    co_return allowed;
}

QCoro::Task<bool> AppResultServices::isTimeToAskForReminders() {
    std::shared_ptr<UserPreferenceService> preferences = userPreferencesPod.get();
    // The state must be read after this wait; reading it earlier could decide on preferences that
    // aren't ready yet.
    auto ready = preferences->ready();
    co_await ready;
    co_return UserPreferenceX::isTimeToAskForReminders(preferences->state());
}

QCoro::Task<std::int64_t> AppResultServices::todaysLessonsCount() {
    std::shared_ptr<FlashcardsSessionsService> sessions = flashcardsSessionsServicePod.get();
    auto counting = sessions->getSessionsCountForTodayForCurrentCourse();
    const std::int64_t count = co_await counting;
    co_return count;
}

QCoro::Task<bool> AppResultServices::isFirstStudyDay() {
    const std::optional<CourseLessonsQuery> query = CourseLessonsQuery::current();
    // Without a course there are no lessons: fewer than two studied days.
    if (!query) co_return true;
    // The query stays in this frame while the read runs, so it remains valid even if the read
    // refers to it.
    auto reading = CourseLessonsReader::isFirstStudyDay(*query);
    const bool first = co_await reading;
    co_return first;
}

void AppResultServices::updateLastTimeAskedForReminders() {
    [[maybe_unused]] QCoro::Task<void> storing = detached(userPreferencesPod().updateLastTimeAskedForReminders(),
                                                          QStringLiteral("Storing the reminder question failed"));
}

QCoro::Task<void> AppResultServices::markAsLearned(WordIsar term) {
    std::shared_ptr<WordsService> words = wordsServicePod.get();
    // The service takes a shared pointer, so the by-value term is moved into a new one and the
    // caller's object stays untouched. Awaiting it passes a failed save on to the caller.
    auto marking = words->markAsLearned(std::make_shared<WordIsar>(std::move(term)));
    co_await marking;
}

bool AppResultServices::continuesOnboarding() {
    const auto step = profileServicePod().profile().onboardingStep;
    return step == OnboardingStep::learningResult || step == OnboardingStep::appStoreReviewRequestAfterLesson;
}

QCoro::Task<void> AppResultServices::nextOnboardingStep() {
    // Nothing is awaited, so the returned task is already complete when the caller gets it.
    onboardingFlowPod().nextOnboardingStep();
    co_return;
}

void AppResultServices::goHome() { appNavigationPod().goNamed(QStringLiteral("home")); }

QCoro::Task<void> AppResultServices::requestNotificationPermission() {
    MessagingService messaging;
    auto request = messaging.requestNotificationPermission(NotificationPermissionSource::settings);
    // The answer says whether a push token was saved; the caller decides by the permission.
    [[maybe_unused]] const bool tokenSaved = co_await request;
}

QCoro::Task<bool> AppResultServices::refreshNotificationPermission() {
    std::shared_ptr<HasNotificationsPermission> permission = hasNotificationsPermissionPod.get();
    // Goes through the shared permission holder instead of a fresh MessagingService, so whoever
    // watches that holder sees the new value too.
    auto refreshing = permission->refresh();
    const bool allowed = co_await refreshing;
    co_return allowed;
}

void AppResultServices::reportReminderEnabled() {
    auto reporting = treatsServiceProvider().reportOnce(TreatEventType::reminderEnabled);
    // The task is a parameter, not a capture: parameters move into the coroutine frame, while
    // captures would die with the temporary lambda at the end of this statement. The generic
    // parameter accepts whatever awaitable type reportOnce returns.
    [[maybe_unused]] QCoro::Task<void> detached = [](auto task) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            flashcardsLearningResultPortsLog().error(QStringLiteral("Reminder reward failed"), LogError(e));
        }
    }(std::move(reporting));
}

QCoro::Task<void> AppResultServices::showGoToAppSettingsDialog(QString subtitleKey) {
    auto dialog = appNavigationPod().showGoToAppSettingsDialog(subtitleKey);
    co_await dialog;
}

void AppResultServices::showSuccessToast(QString key) { toastServicePod().showSuccessToast(key); }

void AppResultServices::showErrorToast(QString key) { toastServicePod().showTranslatedErrorToast(key); }

void AppResultServices::playSuccessSound() { audioPlayerServicePod().playSuccessSound(); }
void AppResultServices::playStreakSound() { audioPlayerServicePod().playStreakSound(); }
void AppResultServices::playTreatLandSound() { audioPlayerServicePod().playTreatLandSound(); }

bool AppResultServices::isTreatsShown() {
    // Must come before the access below, so that merely asking about the display doesn't create
    // the treats service. A service not yet created counts as not shown.
    if (!treatsServiceProvider.isCreated()) return false;
    const auto& treats = treatsServiceProvider();
    // Both conditions are needed: with treats enabled but no snapshot loaded, the answer is still
    // false.
    return treats.isEnabled() && treats.hasSnapshot();
}

QCoro::Task<std::optional<LessonShareData>> AppResultServices::lessonShareData(FlashcardsSession session) {
    auto loading = loadLessonShareData(std::move(session));
    std::optional<LessonShareData> data = co_await std::move(loading);
    co_return data;
}

QCoro::Task<void> AppResultServices::shareLesson(QString caption, LessonShareData data, QPointer<QQuickItem> context) {
    // The language is settled from the current course and the app's locale before the first
    // suspension, so a later change of either doesn't affect this card.
    const ShareCardLanguage language =
        ShareCardLanguage::of(currentLearningCourseProvider().value(), i18nServicePod().currentLocale().tag());
    ShareCardView card{QStringLiteral("features/share_card/LessonShareCard.qml"),
                       {{QStringLiteral("lesson"), data.toVariant()}},
                       language,
                       {}};
    // The QPointer turns null if the item is destroyed meanwhile, so the drawing item isn't kept
    // alive by a share in progress.
    auto sharing = shareCard(std::move(context), std::move(caption), std::move(card), ShareCardSpot::lesson);
    co_await std::move(sharing);
}

}  // namespace tavirol
