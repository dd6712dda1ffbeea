// HomeWidgetAutoUpdate: which change of the application's real services asks the widget
// feed for a refresh (the term store on the test's database, the signed-in user, the
// widget settings, remote configuration). The feed's 2-second wait runs on hand-moved
// timers; its channel is a fake.
#include "services/firebase/remote_config.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "shared/services/home_widget/home_widget_settings.h"
#include "shared/term_store_test_base.h"
#include "support/fake_cloud.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_key_value_store.h"
#include "support/fake_method_channel.h"
#include "support/fake_remote_config_source.h"
#include "support/remote_config_ready.h"

#include <QSignalSpy>
#include <functional>

namespace tavirol::test {
namespace {

class HomeWidgetAutoUpdateTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        debounceTimersPod.overrideWith(timers);
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        remoteConfigSourcePod.overrideWith(std::make_shared<FakeRemoteConfigSource>());
        productAnalyticsSinkPod.overrideWith(std::make_shared<FakeProductAnalyticsSink>());
        // The application's feed over the term store; only the console notes stay here.
        HomeWidgetService::Hooks hooks;
        hooks.isAppInitialized = [] { return true; };
        hooks.console = [](const QString&) {};
        feed = std::make_shared<HomeWidgetService>(hooks);
        homeWidgetServiceProvider.overrideWith(feed);
    }

    void settleProfile() { ASSERT_TRUE(waitUntil([this] { return profile().isIdle(); }, 20000)); }

    // Whether the last step asked for a refresh: a pass waits the whole delay, then runs.
    bool askedForRefresh() {
        if (!feed->isUpdatePending()) return false;
        QSignalSpy ended(feed.get(), &HomeWidgetService::passEnded);
        timers->advance(HomeWidgetService::kDefaultDelayMs - 1);
        EXPECT_TRUE(feed->isUpdatePending());
        EXPECT_TRUE(ended.isEmpty()) << "a pass ran before the delay passed";
        timers->advance(1);
        EXPECT_FALSE(feed->isUpdatePending());
        EXPECT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 20000)) << "no pass after the delay";
        return true;
    }

    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
    std::shared_ptr<FakeMethodChannel> channel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
    std::shared_ptr<HomeWidgetService> feed;
};

TEST_F(HomeWidgetAutoUpdateTest, EachChangeOfWhatTheWidgetShowsAsksForOneRefresh) {
    settleProfile();
    const LearningCourse course = storeCourse("en-US_es-ES", "u1");
    storeTerm(course, "gato", "cat");
    auto& settings = homeWidgetSettingsProvider();
    runTask(settings.ready());

    HomeWidgetAutoUpdate autoUpdate;
    EXPECT_TRUE(askedForRefresh()) << "built";
    EXPECT_TRUE(waitUntil([this] { return channel->count(QStringLiteral("takeOpened")) == 1; }, 20000))
        << "a tap on the widget is looked for";

    struct Case {
        const char* step;
        std::function<void()> act;  // returns once the change has been reported
        bool refreshes;
    };
    const std::vector<Case> cases = {
        {"the deck loaded", [&] { runTask(wordsServicePod().loadDeckForCourse(course)); }, true},
        {"a term of the deck deleted", [&] {
             ASSERT_FALSE(wordsServicePod().currentDeck().empty());
             runTask(wordsServicePod().deleteTerm(wordsServicePod().currentDeck().front()));
         }, true},
        {"the interval changed", [&] { runTask(settings.setInterval(HomeWidgetInterval::hour1)); }, true},
        {"the same interval set again", [&] { runTask(settings.setInterval(HomeWidgetInterval::hour1)); }, false},
        {"the transcriptions switched off", [&] { runTask(settings.setShowSoundOut(false)); }, true},
        {"remote configuration ready", [] { makeRemoteConfigReady(); }, true},
        {"the same user with a new photo", [] { changePhoto(QStringLiteral("http://127.0.0.1/p2.png")); }, false},
        {"another user signed in", [&] { signInUser("u2"); }, true},
        {"signed out", [] { signOut(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        c.act();
        if (c.refreshes) EXPECT_TRUE(waitUntil([this] { return feed->isUpdatePending(); }, 20000));
        EXPECT_EQ(askedForRefresh(), c.refreshes);
        settleProfile();
        // A change the step set off later (the profile following the user) is its own.
        if (feed->isUpdatePending()) askedForRefresh();
    }
    EXPECT_EQ(channel->count(QStringLiteral("takeOpened")), 1);
}

}  // namespace
}  // namespace tavirol::test
