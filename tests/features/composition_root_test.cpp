// The composition root's long-lived services: composeServices registers them with the
// keep-alive registry, and the root view makes them once the one-time initialisation has
// finished. Each one is told apart by what it does when made. The devices, the channels and
// the backend are fakes (the backend on loopback).
#include "main/composition_root.h"

#include "api/public_api/public_api_service.h"
#include "features/app/app_lifecycle_reactor.h"
#include "features/app/app_root.h"
#include "features/app/keep_alive_providers.h"
#include "features/initial/app_initialization_service.h"
#include "main/host_context.h"
#include "platform/app_lifecycle.h"
#include "platform/app_settings_opener.h"
#include "platform/product_analytics_sink.h"
#include "core/navigation/app_navigation.h"
#include "support/fake_cloud.h"
#include "platform/key_value_store.h"
#include "platform/remote_config_source.h"
#include "services/local_notifications/local_notifications_service.h"
#include "shared/services/app_shortcuts/app_shortcuts_service.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "shared/services/words_sync/words_sync_service.h"
#include "support/build_paths.h"
#include "support/fake_app_shell.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_key_value_store.h"
#include "support/fake_local_notifications.h"
#include "support/fake_method_channel.h"
#include "support/fake_remote_config_source.h"
#include "support/temp_dir_fixture.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The root view's own steps (analytics, launch reports) stay out of this test.
class SilentRootViewServices final : public RootViewServices {
public:
    void logAppOpen() override {}
    void logAppInBackground() override {}
    void logAppIsDetached() override {}
    void reportLaunch() override {}
    void appOpenOnBackground() override {}
    void appOpenOnResume() override {}
    void pauseJobs() override {}
    void resumeJobs() override {}
    void flushHomeWidget() override {}
    void updateHomeWidgetSoon() override {}
    void countOpenedFromWidget() override {}
    void setTimeZone() override {}
    void reportPermissionIfChanged() override {}
    void retryDeferredBootstrap() override {}
    void replanReminders() override {}
    void updateShortcutsMenu() override {}
    void reportPermissionOnStart() override {}
    // Drops the callback, so whatever the root view wants to do once the remote config is ready
    // does not happen in these tests.
    void whenRemoteConfigReady(QObject*, std::function<void()>) override {}
    void enforceUiLanguagePolicy() override {}
};

class CompositionRootTest : public TempDirTest {
protected:
    // composeServices binds first and the fakes replace its bindings afterwards; in the other
    // order its bindings could take the place of the fakes.
    void SetUp() override {
        TempDirTest::SetUp();
        HostContext context;
        context.assetsPath = hostAssetsDir();
        composeServices(context);
        publicApiServicePod.overrideWith(std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{2000, 2000, 2000}));
        deviceIdSourcePod.overrideWith(std::make_shared<FakeDeviceIdSource>());
        deviceContextSourcePod.overrideWith(std::make_shared<FakeDeviceContextSource>());
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        remoteConfigSourcePod.overrideWith(std::make_shared<FakeRemoteConfigSource>());
        appLifecyclePod.overrideWith(std::make_shared<FakeAppLifecycle>());
        debounceTimersPod.overrideWith(std::make_shared<ManualDebounceTimers>());
        localNotificationsPod.overrideWith(notifications);
        // Chooses the channel by name. Any name but the shortcuts' gets the one widget channel, so
        // its counters include every such caller.
        methodChannelPod.overrideWith([this](const QString& name) -> std::shared_ptr<MethodChannel> {
            return name == AppShortcutsService::kChannel ? shortcutsChannel : widgetChannel;
        });
        rootViewServicesPod.overrideWith(std::make_shared<SilentRootViewServices>());
    }
    // Runs while the fixture's members still exist, since googletest destroys the fixture only
    // after TearDown. That is what lets the services be dropped before the backend they talk to.
    void TearDown() override {
        // The services go before the backend; the bindings every test starts from come back.
        PodRegistry::resetAll();
        bindTestServices();
        // Bound separately after the common test bindings, so that the next test does not inherit
        // the navigation setup made for this fixture.
        appNavigationPod.bind([] { return std::make_shared<AppNavigation>(nullptr); });
        TempDirTest::TearDown();
    }

    // Constructed with the fixture, so its address is already known when SetUp builds the API
    // service from it.
    FakeBackend backend;
    // Kept as a member besides being bound, so that the tests can read its call count.
    std::shared_ptr<FakeLocalNotifications> notifications = std::make_shared<FakeLocalNotifications>();
    std::shared_ptr<FakeMethodChannel> widgetChannel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
    std::shared_ptr<FakeMethodChannel> shortcutsChannel =
        std::make_shared<FakeMethodChannel>(AppShortcutsService::kChannel);
};

TEST_F(CompositionRootTest, TheRootViewKeepsTheFourLongLivedServicesOnceInitialisationHasFinished) {
    AppRoot root;
    // The QML engine calls this for objects it creates; the root is made in C++ here, so the test
    // calls it itself.
    root.componentComplete();
    auto& kept = keepAliveProvidersPod();
    EXPECT_FALSE(kept.isStarted()) << "nothing is made before the initialisation has finished";
    EXPECT_FALSE(wordsSyncServiceProvider.isCreated());

    // Sets the final state directly instead of running the initialisation. The next line does not
    // wait, so the services have to be made within this call.
    appInitializationServicePod().setState(AppInitializationState::initialized);
    ASSERT_TRUE(kept.isStarted());
    EXPECT_EQ(kept.aliveCount(), 4u) << "a maker is missing or failed (see the log)";
    // The reminders' plan starts the notification layer; the widget feed looks for a tap on
    // the widget; the quick actions take a pending action and send their menu; the sync
    // engine exists.
    EXPECT_TRUE(waitUntil([this] { return notifications->initializeCalls == 1; }, 20000));
    // Only the notification layer is waited for above. The channel counts are read once, so those
    // calls must be done by now. Exactly 1 also rules out a service made twice.
    EXPECT_EQ(widgetChannel->count(QStringLiteral("takeOpened")), 1);
    EXPECT_TRUE(appShortcutsServicePod().isStarted());
    EXPECT_EQ(shortcutsChannel->count(QStringLiteral("take")), 1);
    EXPECT_EQ(shortcutsChannel->count(QStringLiteral("setMenu")), 1);
    // The counterpart of the check before the initialisation, where the same provider had not been
    // created.
    EXPECT_TRUE(wordsSyncServiceProvider.isCreated());

    // Made once: a later change of the state makes nothing again.
    appInitializationServicePod().setState(AppInitializationState::initialized);
    EXPECT_EQ(kept.aliveCount(), 4u);
    // The alive count alone would miss a service replaced by a new one; a second widget feed would
    // ask the channel again and make this 2.
    EXPECT_EQ(widgetChannel->count(QStringLiteral("takeOpened")), 1);
}

// Counts the requests and reports success without opening anything.
class CountingSettingsOpener final : public AppSettingsOpener {
public:
    bool open() override {
        ++opened;
        return true;
    }
    int opened = 0;
};

TEST_F(CompositionRootTest, TheNavigationReportsScreenViewsAndOpensTheSettingsPage) {
    auto sink = std::make_shared<FakeProductAnalyticsSink>();
    // Both fakes are bound before this test first asks for the navigation, so it finds them
    // however early it looks them up.
    productAnalyticsSinkPod.overrideWith(sink);
    auto opener = std::make_shared<CountingSettingsOpener>();
    appSettingsOpenerPod.overrideWith(opener);
    auto& nav = appNavigationPod();
    nav.go(QStringLiteral("/welcome"));
    // Fatal on purpose: the lines below read the first event, which needs a list that is not
    // empty.
    ASSERT_TRUE(waitUntil([&] { return !sink->events.empty(); }, 20000));
    EXPECT_EQ(sink->events.front().first, "screen_view");
    EXPECT_EQ(sink->events.front().second["screen_name"], "welcome");
    nav.openAppSettings();
    EXPECT_EQ(opener->opened, 1);
}

// Runs the opener with both of its outside contacts replaced by lambdas: the search for a program
// and the start of it.
TEST(DesktopAppSettingsOpenerTest, OpensTheFirstSettingsProgramFoundWithItsNotificationPage) {
    struct Case {
        QStringList installed;
        // Empty when no known program is installed; open must then return false and start nothing.
        std::optional<QString> program;
        QStringList arguments;
    };
    // The first row has two programs installed and expects the GNOME one, which fixes the order of
    // preference. The third expects a start without arguments.
    const std::vector<Case> cases = {
        {{"gnome-control-center", "systemsettings"}, "/usr/bin/gnome-control-center", {"notifications"}},
        {{"systemsettings"}, "/usr/bin/systemsettings", {"kcm_notifications"}},
        {{"xfce4-notifyd-config"}, "/usr/bin/xfce4-notifyd-config", {}},
        {{}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed.join(QLatin1Char(',')).toStdString());
        QStringList started;
        // The search answers with a full path, or with a null string for a program that is not
        // installed.
        DesktopAppSettingsOpener opener(
            [&](const QString& name) { return c.installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString(); },
            [&](const QString& program, const QStringList& args) {
                // Records the command as one string. Without arguments a trailing space remains,
                // as in "/usr/bin/xfce4-notifyd-config ", and the expected string is joined the
                // same way to match.
                started << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
                return true;
            });
        EXPECT_EQ(opener.open(), c.program.has_value());
        // The whole list is compared, so starting a second program after the first would fail the
        // case as well.
        if (c.program)
            EXPECT_EQ(started, QStringList{*c.program + QLatin1Char(' ') + c.arguments.join(QLatin1Char(' '))});
        else
            EXPECT_TRUE(started.isEmpty());
    }
}

}  // namespace
}  // namespace tavirol::test
