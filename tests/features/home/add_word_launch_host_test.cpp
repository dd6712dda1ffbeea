// The home host that opens the add-a-word screen for a request left with HomeLaunch.
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/home_launch.h"
#include "features/home/home_hosts.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Starts with home on top and a clock the test moves by hand. The host is left for the test to
// create, because a request and its age must be in place before the host looks.
class AddWordLaunchHostTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        clock = std::make_shared<ManualClock>(Instant::fromMicros(1'700'000'000'000'000));
        clockPod.overrideWith(clock);
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    // The "start" of the add-a-word screen on top, or none when another page is on top.
    static std::optional<QString> openedStart() {
        // The start value travels in the query of the page's location, so reading it checks both
        // that the screen opened and how. Any other route on top gives none.
        if (appNavigationPod().currentRouteNameText() != QStringLiteral("termAddition")) return std::nullopt;
        return QUrlQuery(QUrl(appNavigationPod().currentLocation())).queryItemValue(QStringLiteral("start"));
    }
    // Lets the host's scheduled check run.
    static void settle() {
        // Several rounds, so that events queued while handling the first ones get their turn too.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // Shared with the clock pod: advancing it here ages a pending request.
    std::shared_ptr<ManualClock> clock;
};

TEST_F(AddWordLaunchHostTest, OpensTheAddScreenWithTheRequestedStart) {
    struct Case {
        HomeLaunchAction action;
        bool homeOnTop;
        int ageSeconds;
        std::optional<QString> start;  // none: the screen does not open
        bool kept;                     // the request is still pending
    };
    const std::optional<QString> none;
    // A request 30 seconds old opens the screen and is used up; one of 121 seconds is dropped
    // without opening anything. Under another page the request stays pending at either age,
    // because the host does not judge it until home is on top.
    const Case cases[] = {
        {HomeLaunchAction::addWord, true, 30, QStringLiteral("keyboard"), false},
        {HomeLaunchAction::addWordPhoto, true, 30, QStringLiteral("camera"), false},
        {HomeLaunchAction::addWord, true, 121, none, false},
        {HomeLaunchAction::addWordPhoto, true, 121, none, false},
        {HomeLaunchAction::addWord, false, 30, none, true},
        {HomeLaunchAction::addWordPhoto, false, 121, none, true},
    };
    for (const Case& c : cases) {
        const QString name = toStored(c.action) + (c.homeOnTop ? " on home " : " under a page ") +
                             QString::number(c.ageSeconds) + "s";
        SCOPED_TRACE(name.toStdString());
        // Closes what the round before opened, so that each case starts from home.
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
        // Made before the clock moves, so that the advance becomes the request's age. A round
        // under a page leaves its request pending, and the next request has to be accepted all the
        // same.
        ASSERT_TRUE(homeLaunchPod().request(c.action));
        if (!c.homeOnTop) ASSERT_TRUE(appNavigationPod().push(QStringLiteral("/home/streak-calendar")));
        clock->advanceSeconds(c.ageSeconds);

        // Created last, with page and age settled. It is gone at the end of the round, so it
        // cannot take the request of the next one.
        AddWordLaunchHost host;
        // An opening can be waited for. That nothing opens cannot, so there the events are run and
        // the state is checked after them.
        if (c.start) {
            ASSERT_TRUE(test::waitUntil([] { return openedStart().has_value(); }, 20000));
        } else {
            settle();
        }
        EXPECT_EQ(openedStart(), c.start);
        EXPECT_EQ(homeLaunchPod().hasPending(), c.kept);
    }
}

TEST_F(AddWordLaunchHostTest, WaitsUnderAPageUntilHomeIsOnTopAgain) {
    ASSERT_TRUE(homeLaunchPod().request(HomeLaunchAction::addWordPhoto));
    ASSERT_TRUE(appNavigationPod().push(QStringLiteral("/home/streak-calendar")));
    AddWordLaunchHost host;
    settle();
    EXPECT_TRUE(homeLaunchPod().hasPending());

    // No new host and no new request: going back to home must be enough for the host that waited
    // to act.
    ASSERT_TRUE(appNavigationPod().pop());
    ASSERT_TRUE(test::waitUntil([] { return openedStart().has_value(); }, 20000));
    EXPECT_EQ(openedStart(), std::optional<QString>(QStringLiteral("camera")));
    EXPECT_FALSE(homeLaunchPod().hasPending());
}

TEST_F(AddWordLaunchHostTest, LeavesALessonRequestToThePracticeCard) {
    ASSERT_TRUE(homeLaunchPod().request(HomeLaunchAction::lesson));
    AddWordLaunchHost host;
    settle();
    // Asked directly as well, so that the refusal does not rest on the scheduled check alone.
    EXPECT_FALSE(host.check());
    ASSERT_TRUE(homeLaunchPod().hasPending());
    EXPECT_EQ(homeLaunchPod().pending()->action, HomeLaunchAction::lesson);
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/home"));
    // The practice card's side can still take the request, so the host neither used it up nor
    // changed it.
    EXPECT_TRUE(homeLaunchPod().take(HomeLaunchAction::lesson));
}

}  // namespace
}  // namespace tavirol
