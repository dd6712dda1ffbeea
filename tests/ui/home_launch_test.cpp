// Launch requests into the home screen, on a fake clock.
#include "core/navigation/app_navigation.h"
#include "core/navigation/home_launch.h"
#include "base/time/clock.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

namespace tavirol {
namespace {

// Each test gets a navigation of its own and a launch that acts on it, plus a clock that stands
// still until the test advances it. That way the age of a request is exact to the second.
class HomeLaunchTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        clock = std::make_shared<ManualClock>(Instant::fromMicros(1'700'000'000'000'000));
        // The clock is overridden before the launch is built, so both request() and take() run on
        // the fake time.
        clockPod.overrideWith(clock);
        test::signIn();
        nav = std::make_unique<AppNavigation>(nullptr);
        launch = std::make_unique<HomeLaunch>(nav.get());
    }
    void TearDown() override {
        // The launch holds a plain pointer to the navigation, so it has to go first.
        launch.reset();
        nav.reset();
        TempDirTest::TearDown();
    }

    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<AppNavigation> nav;
    std::unique_ptr<HomeLaunch> launch;
};

TEST_F(HomeLaunchTest, WaitsDuringStartUpAndIsFreshFor120Seconds) {
    // before the router exists, and on the initial page, the request waits
    EXPECT_TRUE(launch->request(HomeLaunchAction::addWord));
    nav->go(QStringLiteral("/"));
    EXPECT_TRUE(launch->request(HomeLaunchAction::lesson));  // replaces the older one
    ASSERT_TRUE(launch->pending().has_value());
    EXPECT_EQ(launch->pending()->action, HomeLaunchAction::lesson);
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/"));

    nav->go(QStringLiteral("/redirect-from-splash-screen"));
    EXPECT_TRUE(nav->isHomeOnTop());
    // Asking for a different action returns false and leaves the request where it is, so the code
    // that handles lessons can still take it.
    EXPECT_FALSE(launch->take(HomeLaunchAction::addWord));
    EXPECT_TRUE(launch->pending().has_value());
    // 119 seconds is the last whole second within the limit. The next test waits 120 and gets
    // nothing.
    clock->advanceSeconds(119);
    EXPECT_TRUE(launch->take(HomeLaunchAction::lesson));
    EXPECT_FALSE(launch->pending().has_value());
    // A request can be taken once; the successful take above emptied pending().
    EXPECT_FALSE(launch->take(HomeLaunchAction::lesson));
}

TEST_F(HomeLaunchTest, StaleRequestIsConsumedWithoutEffect) {
    nav->go(QStringLiteral("/home"));
    int notified = 0;
    // The signal should come twice: once when the request is stored and once when the stale take
    // drops it.
    QObject::connect(launch.get(), &HomeLaunch::pendingChanged, [&] { ++notified; });
    EXPECT_TRUE(launch->request(HomeLaunchAction::addWordPhoto));
    clock->advanceSeconds(120);
    EXPECT_FALSE(launch->take(HomeLaunchAction::addWordPhoto));
    EXPECT_FALSE(launch->pending().has_value());
    EXPECT_EQ(notified, 2);
}

TEST_F(HomeLaunchTest, OtherTabsGoHomeAndOtherScreensRefuse) {
    nav->go(QStringLiteral("/profile"));
    // From another tab the request itself moves the navigation to home, and it is then taken there
    // like one made on home.
    EXPECT_TRUE(launch->request(HomeLaunchAction::lesson));
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/home"));
    EXPECT_EQ(nav->selectedTabIndex(), 0);
    EXPECT_TRUE(launch->take(HomeLaunchAction::lesson));

    // A page pushed over home makes request() return false. Nothing is stored for later and the
    // user stays on that page.
    nav->push(QStringLiteral("/flashcards/learning"));
    EXPECT_FALSE(launch->request(HomeLaunchAction::addWord));
    EXPECT_FALSE(launch->pending().has_value());
    EXPECT_EQ(nav->currentLocation(), QStringLiteral("/flashcards/learning"));
}

TEST_F(HomeLaunchTest, HomeIsNotOnTopUnderAPageOfItsOwnTab) {
    nav->go(QStringLiteral("/home"));
    EXPECT_TRUE(nav->isHomeOnTop());
    // The pushed page belongs to the home tab and its path begins with /home, so neither the
    // selected tab nor a path prefix is enough to tell whether home is on top.
    nav->push(QStringLiteral("/home/streak-calendar"));
    EXPECT_FALSE(nav->isHomeOnTop());
    nav->pop();
    EXPECT_TRUE(nav->isHomeOnTop());
}

TEST_F(HomeLaunchTest, HomeIsNotOnTopUnderASheetOrADialog) {
    nav->go(QStringLiteral("/home"));
    const QUrl url(QStringLiteral("qrc:/Tavirol/core/navigation/GoToAppSettingsDialog.qml"));
    for (const char* kind : {"flexible", "dialog"}) {
        SCOPED_TRACE(kind);
        // openSheet returns the key that closeSheet needs. Both kinds have to cover home while
        // open and uncover it once closed.
        const int key = nav->openSheet(url, {}, QStringLiteral("test"), QString::fromLatin1(kind));
        EXPECT_FALSE(nav->isHomeOnTop());
        nav->closeSheet(key);
        EXPECT_TRUE(nav->isHomeOnTop());
    }
}

TEST_F(HomeLaunchTest, ProcessInstancesComeFromTheProviders) {
    // QML's singletons are the providers' instances
    EXPECT_EQ(HomeLaunch::create(nullptr, nullptr), &homeLaunchPod());
    EXPECT_EQ(AppNavigation::create(nullptr, nullptr), &appNavigationPod());
    EXPECT_TRUE(appNavigationPod().isStarted());

    // without a navigation of its own, the launch acts on the provider's navigation
    appNavigationPod().go(QStringLiteral("/profile"));
    EXPECT_TRUE(homeLaunchPod().request(HomeLaunchAction::addWord));
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/home"));
    // This navigation was never sent anywhere, so its location is still the empty string.
    EXPECT_EQ(nav->currentLocation(), QString());  // the test's own navigation did not move
    EXPECT_TRUE(homeLaunchPod().take(HomeLaunchAction::addWord));
}

}  // namespace
}  // namespace tavirol
