#include "main/composition_root.h"
#include "base/session/current_user.h"
#include "shared/widgets/window_share_sheet.h"
#include "core/navigation/home_launch.h"
#include "features/initial/app_initialization_service.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/desktop_local_notifications.h"
#include "services/firebase/remote_config.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/app_shortcuts/app_shortcuts_service.h"
#include "shared/services/home_launch_requests.h"
#include "shared/services/profile_service.h"
#include "shared/services/reminders/reminder_settings.h"
#include "shared/services/reminders/reminders_auto_plan.h"
#include "shared/services/reminders/reminders_service.h"
#include "shared/services/streak_freeze_service.h"
#include "shared/services/words_service.h"
#include "shared/services/words_sync/synced_settings.h"

#include "base/time/clock.h"
#include "api/client_environment.h"
#include "features/deep_links/app_link_router.h"
#include "features/shared_list/shared_list_link.h"
#include "features/onboarding/onboarding_adapters.h"
#include "features/placement_test/placement_words_catalogue.h"
#include "main/account_bindings.h"
#include "main/audio_bindings.h"
#include "main/listening_player_bindings.h"
#include "main/isar_collections.h"
#include "main/treats_bindings.h"
#include "platform/desktop_cloud_auth.h"
#include "services/firebase/cloud_backend_auth.h"
#include "services/firebase/cloud_backend_services.h"
#include "platform/link_attribution.h"
#include "platform/method_channel.h"
#include "features/app/keep_alive_providers.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "platform/social_events.h"
#include "platform/tracking_status.h"
#include "features/initial/app_initialization_ports.h"
#include "features/request_review/request_review.h"
#include "features/daily_word/daily_word_view_model.h"
#include "features/term_view/term_sheets.h"
#include "features/term_addition/photo_file_chooser.h"
#include "main/profile_bindings.h"
#include "main/sync_bindings.h"
#include "shared/services/review_service.h"
#include "platform/app_lifecycle.h"
#include "platform/clipboard.h"
#include "platform/url_launcher.h"
#include "platform/launch_splash.h"
#include "platform/store_review.h"
#include "platform/app_settings_opener.h"
#include "core/navigation/app_navigation.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/cloud_support.h"
#include "platform/system_chrome.h"
#include "platform/haptics.h"
#include "platform/reduced_motion.h"
#include "platform/desktop_speech_recognizer.h"
#include "platform/cloud_app.h"
#include "platform/cloud_functions.h"
#include "platform/cloud_identity.h"
#include "platform/crash_reporter.h"
#include "platform/document_store.h"
#include "platform/file_storage.h"
#include "platform/product_analytics_sink.h"
#include "platform/push_messaging.h"
#include "platform/vendor_id.h"
#include "services/firebase/db_service.h"
#include "services/firebase/firebase_service.h"
#include "platform/host_assets.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/remote_config_source.h"
#include "platform/share_sheet.h"
#include "platform/short_links.h"
#include "platform/file_picker.h"
#include "platform/photo_picker.h"
#include "platform/toast_presenter.h"
#include "services/file_system/file_system_service.h"
#include "services/i18n/i18n_service.h"
#include "services/isar/isar_service.h"
#include "services/logger/log_file.h"
#include "shared/components/toast_service.h"
#include "shared/services/migration_helper.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "features/public_deck/public_deck_providers.h"
#include "shared/components/collection_image.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/collections/local_files_manager.h"
#include "shared/services/term_store_ports.h"

#include <QDir>

namespace tavirol {

namespace {
// Collection pictures come from the local files.
class LocalCollectionImageFiles final : public CollectionImageFiles {
public:
    QCoro::Task<std::optional<QString>> getCollectionImageFilePath(QString imageKey) override {
        auto files = localFilesPod.get();
        auto path = files->getCollectionImageFilePath(std::move(imageKey));
        co_return co_await path;
    }
};
}  // namespace

namespace {

// ---- reminders, local notifications and quick actions ----

class AppReminderSources final : public ReminderSources {
public:
    bool isAppInitialized() const override { return AppInitializationService::isAppInitialized(); }
    bool areRemindersEnabled() const override { return remoteConfigPod().areLocalRemindersEnabled(); }
    bool isSignedIn() const override { return currentUserPod().isSignedIn(); }
    bool hasCurrentCourse() const override { return profileServicePod().currentCourse().has_value(); }
    QCoro::Task<ReminderLessons> lessons() override {
        const std::optional<LearningCourse> course = profileServicePod().currentCourse();
        if (!course) co_return ReminderLessons{};
        auto reading = lessons_.read(*course, FlashcardsSessionsService::queryUserId(), clockPod().now());
        co_return co_await reading;
    }
    StreakFreezeState freezeState() const override { return streakFreezeServicePod().state(); }
    std::int64_t reminderHour() const override { return profileServicePod().notificationTime(); }
    QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t> ids) override {
        auto reading = wordsServicePod().getTermsByIds(std::move(ids));
        co_return co_await reading;
    }
    std::vector<WordIsar> toughTermCandidates() const override {
        return ReminderWords::toughCandidates(wordsServicePod().currentDeck());
    }

private:
    ReminderLessonsReader lessons_;
};

class AppHomeLaunchRequests final : public HomeLaunchRequests {
public:
    bool request(const QString& action) override { return homeLaunchPod().request(action); }
};

class AppSyncedReminderSettings final : public SyncedReminderSettings {
public:
    QCoro::Task<std::map<QString, bool>> switches() override {
        auto& notifier = reminderSettingsProvider();
        auto loading = notifier.ready();
        co_await loading;
        std::map<QString, bool> out;
        for (const auto s : kReminderSettings) out[reminderSettingName(s)] = notifier.state().isOn(s);
        co_return out;
    }
    QCoro::Task<void> set(QString key, bool on) override {
        const auto setting = reminderSettingFromName(key);
        if (!setting) co_return;
        auto setting_ = reminderSettingsProvider().set(*setting, on, ReminderSettingSource::sync);
        co_await setting_;
    }
};

// The settings menu's reminder row over the stored switches and the usual practice time.
class AppReminderStatus final : public ReminderStatusSource {
public:
    AppReminderStatus() {
        connect(&reminderSettingsProvider(), &ReminderSettingsNotifier::changed, this, &ReminderStatusSource::changed);
        connect(&usualPracticeMinutesProvider(), &UsualPracticeMinutes::changed, this, &ReminderStatusSource::changed);
    }
    ReminderMenuState state() const override {
        const ReminderSettings& s = reminderSettingsProvider().state();
        ReminderMenuState out;
        out.practice = s.isOn(ReminderSetting::practice);
        out.streak = s.isOn(ReminderSetting::streakAlerts);
        out.freezeUsed = s.isOn(ReminderSetting::freezeUsed);
        out.comeback = s.isOn(ReminderSetting::comebacks);
        out.smartScheduling = s.smartScheduling();
        if (const auto& minutes = usualPracticeMinutesProvider().value())
            out.usualPracticeMinutes = static_cast<int>(*minutes);
        return out;
    }
};

void bindReminderServices(const HostContext& context) {
    reminderSourcesPod.bind([] { return std::make_shared<AppReminderSources>(); });
    homeLaunchRequestsPod.bind([] { return std::make_shared<AppHomeLaunchRequests>(); });
    syncedReminderSettingsPod.bind([] { return std::make_shared<AppSyncedReminderSettings>(); });
    reminderStatusSourcePod.bind([] { return std::make_shared<AppReminderStatus>(); });
    localNotificationsPod.bind([open = context.openNotification] {
        std::vector<std::shared_ptr<NotificationPresenter>> presenters{makeSessionBusPresenter(),
                                                                   notificationBannersPod.get()};
        auto notifications = std::make_shared<DesktopLocalNotifications>(std::move(presenters));
        std::int64_t id = 0;
        std::optional<QString> action;
        if (open && DesktopLocalNotifications::parseOpenOption(*open, &id, &action))
            notifications->setLaunchOption(id, action);
        return notifications;
    });
    keepAliveProvidersPod().add(QStringLiteral("remindersAutoPlanProvider"), [] { return remindersAutoPlanProvider(); });
    keepAliveProvidersPod().add(QStringLiteral("appShortcutsAutoProvider"), [] { return appShortcutsAutoProvider(); });
}

}  // namespace

void composeServices(const HostContext& context) {
    // Base: time and the desktop's platform layers.
    clockPod.bind([] { return std::make_shared<SystemClock>(); });
    keyValueStorePod.bind([] { return std::make_shared<IniKeyValueStore>(); });
    packageInfoSourcePod.bind([build = context.buildNumber] { return std::make_shared<DesktopPackageInfoSource>(build); });
    clipboardPod.bind([] { return std::make_shared<DesktopClipboard>(); });
    // The window's own share sheet shows what the delivering sheet put in place.
    shareSheetPod.bind([] { return std::make_shared<WindowShareSheet>(std::make_shared<DesktopShareSheet>()); });
    urlLauncherPod.bind([] { return std::make_shared<DesktopUrlLauncher>(); });
    hostAssetsPod.bind([folder = context.assetsPath] { return std::make_shared<HostAssets>(folder); });
    // Toasts are shown by the interface kit's toast service, over every page.
    toastPresenterPod.bind([]() -> std::shared_ptr<ToastPresenter> { return toastServicePod.get(); });
    hapticsPod.bind([] { return std::make_shared<DesktopHaptics>(); });
    reducedMotionPod.bind([] { return std::make_shared<DesktopReducedMotion>(); });
    speechRecognizerPod.bind([] { return std::make_shared<DesktopSpeechRecognizer>(); });
    // Photos: the camera through Qt Multimedia, the library as a page of picture files.
    photoPickerPod.bind([] {
        auto picker = std::make_shared<DesktopPhotoPicker>(
            QDir(fileSystemServicePod().appTemporaryDirectory()).filePath(QStringLiteral("photos")));
        picker->setLibraryChooser([] { return chooseImageFile(); });
        return picker;
    });
    // Documents (the term import's file) through the same chooser page.
    filePickerPod.bind([] {
        return std::make_shared<DesktopFilePicker>(
            [](QStringList suffixes) { return chooseFile(std::move(suffixes), QStringLiteral("words_import.file.chooserTitle")); });
    });
    // Remote configuration: the values published with the host's assets, under the user's own.
    bindRemoteConfigSource();
    // The application's lifecycle follows the host's window (main.cpp hands it over); the
    // launch splash is a cover the root view draws; the system chrome does nothing here.
    appLifecyclePod.bind([] { return std::make_shared<DesktopAppLifecycle>(); });
    launchSplashPod.bind([] { return std::make_shared<DesktopLaunchSplash>(); });
    systemChromePod.bind([] { return std::make_shared<DesktopSystemChrome>(); });
    storeReviewPod.bind([] { return std::make_shared<DesktopStoreReview>(); });
    // The navigation reports each screen view to analytics and opens the settings page a
    // permission dialog points at.
    appSettingsOpenerPod.bind([] { return std::make_shared<DesktopAppSettingsOpener>(); });
    appNavigationPod.bind([] {
        auto navigation = std::make_shared<AppNavigation>(nullptr);
        navigation->setScreenViewReporter([](const QString& name) {
            static const DevLogger log(QStringLiteral("main_router"));
            cloud_support::startDetached(analyticsServicePod().logScreen(name), log,
                                         QStringLiteral("screen view event failed"));
        });
        navigation->setOpenAppSettings([] { appSettingsOpenerPod().open(); });
        return navigation;
    });
    // Sound: the desktop's audio session and Qt Multimedia players behind the player
    // service; the screens' sound seams and the spoken terms play through it.
    bindAudioServices();
    // The listening player: the system media controls and its reset at log-out.
    bindListeningPlayerServices();
    // The user-data sync engine, started with the other long-lived services.
    bindSyncServices();
    // The term sheets open words (a long-pressed word of a text, a related word).
    termViewSheetPod.bind([] { return std::make_shared<TermSheets>(); });
    termSheetPresenterPod.bind([] { return std::make_shared<TermSheets>(); });
    relatedWordOpenerPod.bind([] { return std::make_shared<TermSheets>(); });
    // The end of a lesson reports to the treats engine.
    bindTreatsServices();
    // A log-out drops the legacy public decks with the user names.
    profileDependentDeckCachesPod.bind([] { return makePublicDeckCaches(); });
    // What the one-time initialisation asks of the account layer, profile and treats.
    appInitializationPortsPod.bind([anonymous = context.signInAnonymously] {
        return std::make_shared<AppInitializationDefaults>(anonymous);
    });
    // The onboarding view model serves the account screens, the first lesson and the card
    // guide.
    bindOnboardingPorts();
    // The review prompt's fallback dialog is a screen of the root navigator.
    reviewFallbackDialogPod.bind([] { return std::make_shared<StoreListingDialog>(); });

    // The cloud side: the identity service, the user documents, the file storage and the
    // callables are the local backend's "/cloud/v1" routes (at the public API's address of
    // the environment file), so that every home on the machine shares its accounts; the
    // other layers keep on this machine what would have been sent (files under "cloud/" in
    // the support folder).
    cloudAppPod.bind([] { return std::make_shared<DesktopCloudApp>(); });
    const auto cloudBackend = std::make_shared<CloudBackendClient>([] { return CloudBackendClient::environmentBaseUrl(); });
    // The identity service; its read side is the same instance.
    cloudAuthPod.bind([cloudBackend] { return std::make_shared<CloudBackendAuth>(cloudBackend); });
    cloudIdentityPod.bind([]() -> std::shared_ptr<CloudIdentity> { return cloudAuthPod.get(); });
    googleSignInClientPod.bind([] { return std::make_shared<UnavailableGoogleSignIn>(); });
    socialEventsClientPod.bind([] { return std::make_shared<DesktopSocialEventsClient>(); });
    trackingStatusSourcePod.bind([] { return std::make_shared<DesktopTrackingStatusSource>(); });
    linkAttributionClientPod.bind([] { return std::make_shared<DesktopLinkAttribution>(); });
    // Short links of shared decks and share cards.
    shortLinkServicePod.bind([] { return std::make_shared<DesktopShortLinks>(); });
    // What the account layer needs of the layers above it.
    userTermStorePod.bind([] { return std::make_shared<ProfileTermStore>(); });
    reviewRequesterPod.bind([]() -> std::shared_ptr<ReviewRequester> { return reviewServicePod.get(); });
    // The learning goal reads and writes the profile's onboarding answers.
    onboardingAnswersSourcePod.bind([] { return std::make_shared<ProfileOnboardingAnswers>(); });
    learningGoalAccessPod.bind([] { return std::make_shared<ProfileLearningGoal>(); });
    userChangeNavigatorPod.bind([] { return std::make_shared<AppUserChangeNavigator>(); });
    profileServiceUidProvider.bind([] { return std::make_shared<ProfileServiceUidSource>(); });
    linkRouterPod.bind([] { return std::make_shared<AppLinkRouter>(); });
    // Shared-list codes of links wait in the inbox until the tab shell opens them.
    sharedListReceiverPod.bind([] { return sharedListInboxPod.get(); });
    documentStorePod.bind([cloudBackend] { return std::make_shared<CloudBackendDocumentStore>(cloudBackend); });
    // The local word dictionaries: the term store asks the collection store for them, and
    // the collection pictures come from the local files.
    dictionaryWordsPod.bind([]() -> std::shared_ptr<DictionaryWords> { return collectionProvider.get(); });
    // The placement test draws its words from the same loaded dictionaries.
    placementWordsCataloguePod.bind([] { return std::make_shared<CollectionPlacementWords>(); });
    collectionImageFilesPod.bind([] { return std::make_shared<LocalCollectionImageFiles>(); });
    fileStoragePod.bind([cloudBackend] {
        QString bucket;
        try {
            bucket = firebaseServicePod().appOptions().storageBucket;
        } catch (const std::exception&) {
            // No options: the cloud start logs that; the storage still names its objects.
        }
        // The backend starts with the host's default objects (the small word dictionaries).
        return std::make_shared<CloudBackendFileStorage>(bucket, cloudBackend);
    });
    cloudFunctionsPod.bind([cloudBackend] { return std::make_shared<CloudBackendFunctions>(cloudBackend); });
    productAnalyticsSinkPod.bind([] { return std::make_shared<DesktopProductAnalyticsSink>(); });
    crashReporterPod.bind([] { return std::make_shared<DesktopCrashReporter>(); });
    pushMessagingPod.bind([] { return std::make_shared<DesktopPushMessaging>(); });
    vendorIdSourcePod.bind([] { return std::make_shared<DesktopVendorIdSource>(); });
    // The backend clients' device header is the user document's device identifier.
    deviceIdSourcePod.bind([] { return std::make_shared<DbServiceDeviceIdSource>(); });
    // Keys are translated by the localisation layer.
    uiTranslatorPod.bind([]() -> std::shared_ptr<UiTranslator> { return i18nServicePod.get(); });

    // The named channels reach the host's native ends; the widget feed keeps the home-screen
    // widget's data current once the one-time initialisation has finished.
    if (context.channelEnds) methodChannelEndsPod.bind([ends = context.channelEnds] { return ends; });
    keepAliveProvidersPod().add(QStringLiteral("homeWidgetAutoUpdateProvider"), [] { return homeWidgetAutoUpdateProvider(); });
    // Reminders and local notifications.
    bindReminderServices(context);

    // The log: "logs.txt" in the application's temporary folder, asked with each line so
    // that a folder the system emptied is made again and a refused folder's note is logged.
    // The log file keeps the folder service it asks: a line logged while the process ends
    // must not reach for a provider that is already gone.
    logFilePod.bind([] {
        return std::make_shared<LogFile>(
            [files = fileSystemServicePod.get()] { return files->appTemporaryDirectory(); });
    });

    // The object database: "<documents>/isar", holding the application's collections.
    isarServicePod.bind([] {
        auto service = std::make_shared<IsarService>([] { return fileSystemServicePod().appDocumentsDirectory(); });
        service->setCollections(isarCollections());
        service->setRepairs(std::make_shared<MigrationRepairs>());
        return service;
    });
}

}  // namespace tavirol
