// wordsSyncServiceProvider: builds the sync engine over its collaborators and starts it:
// local changes, the application's lifecycle and the signed-in user drive it from here on.
#include "api/analytics/analytics_api.h"
#include "base/session/current_user.h"
#include "platform/app_lifecycle.h"
#include "services/firebase/remote_config.h"
#include "services/tester/tester_device.h"
#include "shared/managers/learning_manager.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/word_pictures/word_pictures_service.h"
#include "shared/services/words_service.h"
#include "shared/services/words_sync/settings_sync.h"
#include "shared/services/words_sync/synced_settings.h"
#include "shared/services/words_sync/words_sync_service.h"
#include "shared/services/words_sync/words_sync_user.h"

namespace tavirol {

namespace {

// Holding only a weak pointer lets the service be destroyed while the configuration is still
// loading; nothing happens then. The extra pass matters because runOnce gives up at once while
// isEnabled answers false, so a start before the configuration arrived may have synced nothing.
QCoro::Task<void> syncWhenConfigReady(std::weak_ptr<WordsSyncService> weak) {
    auto ready = remoteConfigPod().ready();
    co_await std::move(ready);
    // The task is dropped on purpose: the pass goes on without it, and runLoop holds its own
    // reference to the service once this lock ends.
    if (auto service = weak.lock()) [[maybe_unused]] auto pass = service->sync();
}

QCoro::Task<void> reportTesterDevice() {
    if (!testerDevicePod().isTester()) co_return;
    MobileAnalyticsEventRequest event(MobileAnalyticsEventName::testerDeviceSeen, QStringLiteral("tester-device"));
    QCoro::Task<bool> sending = analyticsApiPod().trackEvent(std::move(event));
    co_await std::move(sending);
}

// The profile refresh waits for the course sync to end, and an exception from the sync skips it.
// That exception reaches syncCoursesNow, which logs it and lets the pass go on.
QCoro::Task<void> syncCoursesAndProfile() {
    auto courses = std::make_shared<LearningCoursesService>();
    QCoro::Task<void> syncing = courses->syncCourses();
    co_await std::move(syncing);
    QCoro::Task<void> refreshing = profileServicePod().refreshCoursesAfterSync();
    co_await std::move(refreshing);
}

}  // namespace

WordsSyncCollaborators defaultWordsSyncCollaborators() {
    WordsSyncCollaborators c;
    c.deleteWords = [](std::vector<std::int64_t> ids) { return wordsServicePod().deleteWords(std::move(ids), true); };
    c.reloadDeck = [] { return wordsServicePod().reloadDeck(); };
    c.fetchSenseInformationBatch = [](std::vector<std::int64_t> senseIds, LearningCourse course) {
        return collectionProvider().fetchSenseInformationBatch(course.languagePair(), std::move(senseIds), std::nullopt);
    };
    c.syncCourses = [] { return syncCoursesAndProfile(); };
    c.uploadWaitingPictures = [](QString userId) { return wordPicturesServicePod().uploadWaiting(std::move(userId)); };
    c.markTesterDevice = [] { return reportTesterDevice(); };
    // An active learning session counts as busy. Terms and lists still go up then, while lesson
    // records, settings, the download and the deck reload wait for a later pass.
    c.isBusy = [] { return learningProvider().activeSession().has_value(); };
    c.isEnabled = [] { return remoteConfigPod().isWordsSyncEnabled(); };
    // The lambda below copies this pointer, so the repository lives as long as the settings sync
    // holds the function.
    auto sessions = std::make_shared<FlashcardsSessionsRepository>();
    c.settingsSync = std::make_shared<SettingsSync>(
        userTermsApiPod.get(), [sessions](QString userId) { return sessions->lastAnsweredAt(std::move(userId)); },
        syncedSettings());
    return c;
}

const Pod<WordsSyncService> wordsSyncServiceProvider([] {
    auto service = std::make_shared<WordsSyncService>(defaultWordsSyncCollaborators(), userTermsApiPod.get());
    // The connections capture a plain pointer, since a shared one would keep the service alive
    // through its own connections. Passing it as the context object makes Qt drop each connection
    // when the service is destroyed, so no lambda runs on a dead object.
    WordsSyncService* raw = service.get();
    QObject::connect(&WordsSyncRepository::localChanges(), &LocalChanges::changed, raw,
                     [raw] { raw->onLocalChange(); });
    // Changes of synced settings are stamped when made ("learning", "sounds", "word_list",
    // "course"); the others when the next pass notices them.
    QObject::connect(&userPreferencesPod(), &UserPreferenceService::changed, raw, [raw] { raw->onSettingChange(); });
    QObject::connect(&profileServicePod(), &ProfileService::changed, raw, [raw] { raw->onSettingChange(); });
    // States other than resumed and hidden change nothing: the periodic timer keeps the mode it
    // had.
    QObject::connect(&appLifecyclePod(), &AppLifecycle::stateChanged, raw, [raw](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed) raw->onForeground();
        else if (state == AppLifecycleState::hidden) raw->onBackground();
    });
    // The user is set before onForeground so that the first pass has someone to sync for; runOnce
    // returns false without a user. setUser also needs the shared pointer made above, because the
    // coroutines it starts call shared_from_this.
    service->setUser(accountUserIdOf(currentUserPod().user()));
    // The current id goes in with the new state, so the choice of the next user can depend on
    // both. When the result is the same id, setUser returns without disturbing a running pass.
    QObject::connect(&currentUserPod(), &CurrentUser::changed, raw,
                     [raw] { raw->setUser(accountUserIdAfter(SignedInUserState{currentUserPod().user()}, raw->userId())); });
    [[maybe_unused]] auto waiting = syncWhenConfigReady(service);
    // This arms the periodic timer even when nobody is signed in, so a user who arrives later is
    // served by it too. If the loop started by setUser is still running, the sync asked for here
    // becomes one more round of that loop.
    service->onForeground();
    return service;
});

}  // namespace tavirol
