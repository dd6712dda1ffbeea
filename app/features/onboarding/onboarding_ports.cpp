/*
 * Connects the onboarding interfaces to the application's services, which are looked up at each
 * call instead of being kept in members. A call that returns nothing but needs a coroutine goes
 * through startOnboardingEffect, which detaches the task, while a call that returns a task lets
 * its failure reach whoever awaits it. For the term preloads, deckSenseIds collects ids in the
 * form that open takes as exclusions, and open hands back a search that owns one dictionary
 * session.
 */
#include "features/onboarding/onboarding_ports.h"

#include "services/local_notifications/local_notifications_service.h"
#include "shared/services/reminders/reminder_settings.h"

#include "core/navigation/app_navigation.h"
#include "features/dictionary_pick_terms/dictionary_pick_terms_search_session.h"
#include "platform/image_cache.h"
#include "platform/key_value_store.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/messaging_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/treats_service/treats_service.h"
#include "shared/services/words_service.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace tavirol {

namespace {
// Built on the first call and kept until the process ends, so the reference outlives the call that
// started a detached task.
const DevLogger& onboardingPortsLog() {
    static const DevLogger log(QStringLiteral("OnboardingViewModel"));
    return log;
}

// The caller gets neither a result nor an exception: failureLine goes along with the log because
// nobody awaits the task. Use it only for effects the onboarding can go on without.
void startOnboardingEffect(QCoro::Task<void> task, QString failureLine) {
    cloud_support::startDetached(std::move(task), onboardingPortsLog(), std::move(failureLine));
}

// A coroutine of its own, because `treats` and `report` must live in a frame that lasts until the
// report has ended. The locals of AppOnboardingServices::reportOnce are gone as soon as it
// returns.
QCoro::Task<void> reportOnceTask(TreatEventType type) {
    auto treats = treatsServiceProvider.get();
    auto report = treats->reportOnce(type);
    co_await report;
}

// Adapts the concrete search session to the interface. Both coroutines use session_ through this
// object, so the owner must keep it until the tasks it handed out have ended.
class OnboardingSessionSearch final : public OnboardingPickTermsSearch {
public:
    OnboardingSessionSearch(std::vector<QString> levels, LearningCourse course, const std::vector<std::int64_t>& excluded, int target)
        : session_(std::move(levels), std::move(course), excluded, target) {}
    QCoro::Task<std::vector<PickSuggestion>> loadOnboardingPicks(std::vector<QString> interests) override {
        auto picks = session_.loadOnboardingPicks(std::move(interests));
        co_return co_await picks;
    }
    QCoro::Task<std::vector<PickSuggestion>> preloadUntilReady(std::vector<PickSuggestion> initial) override {
        auto preload = session_.preloadUntilReady(std::move(initial));
        co_return co_await preload;
    }

private:
    DictionaryPickTermsSearchSession session_;
};
}  // namespace

const Pod<OnboardingTimings> onboardingTimingsPod([] { return std::make_shared<OnboardingTimings>(); });
const Pod<OnboardingServices> onboardingServicesPod([] { return std::make_shared<AppOnboardingServices>(); });
const Pod<OnboardingPickTermsSource> onboardingPickTermsSourcePod([] { return std::make_shared<AppOnboardingPickTermsSource>(); });

Profile AppOnboardingServices::profile() const { return profileServicePod().profile(); }
void AppOnboardingServices::setOnboardingStep(OnboardingStep step) { profileServicePod().setOnboardingStep(step); }
void AppOnboardingServices::completeOnboarding() { profileServicePod().completeOnboarding(); }
void AppOnboardingServices::updateOnboardingData(OnboardingData data) { profileServicePod().updateOnboardingData(std::move(data)); }
void AppOnboardingServices::setNotificationTime(std::int64_t hour) { profileServicePod().setNotificationTime(hour); }

void AppOnboardingServices::lightImpact() {
    startOnboardingEffect(appHapticsPod().lightImpact(), QStringLiteral("The onboarding haptic failed"));
}

void AppOnboardingServices::playSound(OnboardingArrivalSound sound) {
    QString effect;
    // `none` returns before the player service is even looked up. Leaving out a default label lets
    // the compiler point at a new enumerator that has no case.
    switch (sound) {
    case OnboardingArrivalSound::next: effect = QStringLiteral("next"); break;
    case OnboardingArrivalSound::reward: effect = QStringLiteral("reward"); break;
    case OnboardingArrivalSound::success: effect = QStringLiteral("success"); break;
    case OnboardingArrivalSound::none: return;
    }
    startOnboardingEffect(audioPlayerServicePod().playSoundEffect(effect), QStringLiteral("The onboarding sound failed"));
}

void AppOnboardingServices::reportOnce(TreatEventType type) {
    startOnboardingEffect(reportOnceTask(type), QStringLiteral("Reporting the welcome reward failed"));
}

// The sign-up reactivation notification (30 minutes ahead) through the local notifications.
void AppOnboardingServices::scheduleSignUpReminder(QString title, QString body) {
    // Only the texts are passed; the delay and the id are left to the notifications service and
    // cannot be changed from here.
    startOnboardingEffect(localNotificationsServicePod().delayedNotification(std::move(title), std::move(body)),
                          QStringLiteral("Scheduling the sign-up notification failed"));
}

void AppOnboardingServices::cancelSignUpReminder() {
    // No id is given, so the service's default decides which notification goes. It has to stay the
    // id that delayedNotification uses.
    startOnboardingEffect(localNotificationsServicePod().cancelNotificationById(),
                          QStringLiteral("Cancelling the sign-up notification failed"));
}

// Awaited rather than detached, so a failure to store the switch reaches the page that submits it.
QCoro::Task<void> AppOnboardingServices::setSmartReminders(bool on) {
    auto setting = reminderSettingsProvider().set(ReminderSetting::smartScheduling, on, ReminderSettingSource::onboarding);
    co_await setting;
}

QCoro::Task<bool> AppOnboardingServices::requestNotificationPermission() {
    // A local of the coroutine, so it stays alive in the frame while the permission request is
    // pending.
    MessagingService messaging;
    auto request = messaging.requestNotificationPermission(NotificationPermissionSource::onboarding);
    co_return co_await request;
}

QCoro::Task<void> AppOnboardingServices::refreshNotificationPermission() {
    auto permission = hasNotificationsPermissionPod.get();
    auto refresh = permission->refresh();
    co_await refresh;
}

void AppOnboardingServices::showErrorToast(QString text) { toastServicePod().showErrorToast(text); }

QCoro::Task<void> AppOnboardingServices::showGoToAppSettingsDialog(QString subtitleKey) {
    auto dialog = appNavigationPod().showGoToAppSettingsDialog(std::optional<QString>(subtitleKey));
    co_await dialog;
}

QCoro::Task<std::vector<std::int64_t>> AppOnboardingPickTermsSource::deckSenseIds(LearningCourse course) {
    auto words = wordsServicePod.get();
    auto reading = words->getDeckForCourse(std::move(course));
    const auto deck = co_await reading;
    std::vector<std::int64_t> ids;
    // Terms without a remote id, or with one below 1, are left out: ids of none, 0 and 42 give
    // just 42. Deck order and repeats are kept, and an empty deck gives an empty list.
    for (const auto& term : deck)
        if (term.remoteSenseId && *term.remoteSenseId >= 1) ids.push_back(*term.remoteSenseId);
    co_return ids;
}

std::unique_ptr<OnboardingPickTermsSearch> AppOnboardingPickTermsSource::open(std::vector<QString> levels, LearningCourse course,
                                                                              std::vector<std::int64_t> excludedSenseIds,
                                                                              int targetCount) {
    return std::make_unique<OnboardingSessionSearch>(std::move(levels), std::move(course), excludedSenseIds, targetCount);
}

// The first call creates the network access without a parent, and nothing here deletes it. Qt ties
// such an object to the thread it was created in, so later calls must come from that same thread.
void AppOnboardingPickTermsSource::warmUpPicture(QString address) {
    // One caching network access for the process; answers land in the image cache, which
    // the view engine reads first.
    static QNetworkAccessManager* network =
        makeCachingNetworkAccessManager(ImageCacheOptions{defaultImageCacheFolder()}, nullptr);
    QNetworkReply* reply = network->get(QNetworkRequest(QUrl(address)));
    // `finished` also follows an error, so a failed picture frees its reply too, without a
    // message. Without this connection each reply would stay with the long-lived network access.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

}  // namespace tavirol
