// The add-widget guide: HomeWidgetGuideController's steps and video states over a fake
// widget channel, and the guide drawing (HomeWidgetGuidePainter, HomeWidgetGuideAnimation).
#include "base/time/clock.h"
#include "features/home_widget/home_widget_guide_animation.h"
#include "features/home_widget/home_widget_guide_controller.h"
#include "features/home_widget/home_widget_guide_painter.h"
#include "platform/product_analytics_sink.h"
#include "platform/reduced_motion.h"
#include "platform/remote_config_source.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "support/fake_cloud.h"
#include "support/fake_method_channel.h"
#include "support/fake_reduced_motion.h"
#include "support/fake_remote_config_source.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Drives HomeWidgetGuideController, HomeWidgetGuidePainter and HomeWidgetGuideAnimation without a
// window. The fixture puts a fake channel, analytics sink and remote config into the pods before a
// controller exists; a test then scripts the channel's answers, presses through steps 0 to 2, and
// reads the result from the controller's state, the channel's call counts and the recorded events.
// Answers and events arrive through the event loop, so results that depend on them are waited for.
// The painter is checked as plain functions of step and time, and the animation against a clock
// moved by hand.
class HomeWidgetGuideControllerTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        channel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
        // The factory gives out the same fake for every channel name, so call counts add up over
        // all controllers made in one test. It holds its own shared pointer and does not reach
        // back into the fixture.
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        analytics = std::make_shared<FakeProductAnalyticsSink>();
        productAnalyticsSinkPod.overrideWith(analytics);
        remote = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(remote);
        // By default the video is supported and starts. A test that needs another answer replaces
        // it before the controller asks: support before make(), starting before the press on the
        // last step.
        channel->answer("stepsVideoSupported", FakeMethodChannel::value(true));
        channel->answer("startStepsVideo", FakeMethodChannel::value(true));
    }
    void TearDown() override {
        // The overrides live in the registry and not in the fixture, so without this reset the
        // next test would start with this test's fakes.
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }
    std::unique_ptr<HomeWidgetGuideController> make(const QString& source = QStringLiteral("settings")) {
        auto c = std::make_unique<HomeWidgetGuideController>();
        c->setSource(source);
        // With no QML engine to complete the object, this is done by hand, in the engine's order:
        // properties first, then completion. The source set here comes back in the step events.
        c->componentComplete();
        return c;
    }
    QStringList guideSteps() const {
        QStringList out;
        // Turns the parameters of the step events into JSON text, in the order sent. The list is
        // built anew on each call, so a wait can poll it while events still come in.
        for (const auto& [name, params] : analytics->events)
            if (name == QLatin1String("home_widget_guide_step")) out << QString::fromStdString(params.dump());
        return out;
    }
    std::shared_ptr<FakeMethodChannel> channel;
    std::shared_ptr<FakeProductAnalyticsSink> analytics;
    std::shared_ptr<FakeRemoteConfigSource> remote;
};

TEST_F(HomeWidgetGuideControllerTest, WithoutTheVideoTheLastStepFinishes) {
    // Both reasons for having no video must give the same guide. In the first round the channel
    // still answers that video is supported, so only the remote value holds it off; the second
    // round clears that value and answers null instead.
    for (bool remotelyOff : {true, false}) {
        SCOPED_TRACE(remotelyOff ? "switched off remotely" : "not supported");
        if (remotelyOff)
            remote->values["is_home_widget_steps_video_disabled"] = "true";
        else {
            remote->values.clear();
            channel->answer("stepsVideoSupported", FakeMethodChannel::null());
        }
        auto guide = make();
        // When switched off remotely the wait passes at once, as the channel need not be asked at
        // all. In the other round the request must have gone out before its answer can be
        // processed.
        ASSERT_TRUE(waitUntil([&] { return channel->count("stepsVideoSupported") > 0 || remotelyOff; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(guide->titleKey(), QStringLiteral("home_widget.guide.ios_1"));
        EXPECT_EQ(guide->buttonKey(), QStringLiteral("common.actions.next"));
        // next() returns false while the guide goes on and true when it should close. Here that is
        // false for step 0 to 1, false for 1 to 2, and true on step 2.
        EXPECT_FALSE(runTask(guide->next()));
        EXPECT_FALSE(runTask(guide->next()));
        EXPECT_EQ(guide->titleKey(), QStringLiteral("home_widget.guide.ios_3"));
        EXPECT_EQ(guide->buttonKey(), QStringLiteral("home_widget.steps.done"));
        EXPECT_TRUE(runTask(guide->next()));
        EXPECT_EQ(channel->count("startStepsVideo"), 0);
    }
}

TEST_F(HomeWidgetGuideControllerTest, VideoPlaysStopsWhenComingBackAndPlaysAgain) {
    auto guide = make();
    // Support is known only after the channel has answered. Pressing on before that could find the
    // last step in its form without a video, where next() closes the guide.
    ASSERT_TRUE(waitUntil([&] { return guide->videoSupported(); }));
    runTask(guide->next());
    runTask(guide->next());
    EXPECT_EQ(guide->buttonKey(), QStringLiteral("home_widget.guide.go_home"));
    // With a video, the press on the last step starts it, so next() returns false here although
    // there is no further step.
    EXPECT_FALSE(runTask(guide->next()));
    ASSERT_TRUE(waitUntil([&] { return guide->isVideoPlaying(); }));
    EXPECT_EQ(guide->buttonKey(), QStringLiteral("home_widget.guide.go_home"));

    // Leaving the application and coming back stops the video.
    guide->onLifecycle(AppLifecycleState::hidden);
    guide->onLifecycle(AppLifecycleState::paused);
    guide->onLifecycle(AppLifecycleState::resumed);
    // The state has changed by the time the resumed call returns, while the stop request to the
    // channel is waited for separately.
    EXPECT_EQ(guide->video(), HomeWidgetGuideController::Video::back);
    ASSERT_TRUE(waitUntil([&] { return channel->count("stopStepsVideo") == 1; }));
    EXPECT_EQ(guide->buttonKey(), QString());  // the caller's done label
    EXPECT_EQ(guide->secondaryKey(), QStringLiteral("home_widget.guide.again"));

    guide->again();
    ASSERT_TRUE(waitUntil([&] { return guide->isVideoPlaying(); }));
    // Counts run from the start of the test, so the replay makes this 2, and the stop caused by
    // going back makes the other count 2 as well.
    EXPECT_EQ(channel->count("startStepsVideo"), 2);

    // Going back while it plays stops it and shows step 1.
    EXPECT_TRUE(guide->back());
    EXPECT_EQ(guide->step(), 1);
    EXPECT_EQ(guide->video(), HomeWidgetGuideController::Video::none);
    ASSERT_TRUE(waitUntil([&] { return channel->count("stopStepsVideo") == 2; }));
    EXPECT_TRUE(guide->back());
    // back() reports whether there was a step to go back to: true from 2 to 1 and from 1 to 0,
    // then false at step 0, which stays as it is.
    EXPECT_FALSE(guide->back());
    EXPECT_EQ(guide->step(), 0);

    // Steps shown: 1, 2, 3, then back to 2 and 1.
    ASSERT_TRUE(waitUntil([&] { return guideSteps().size() == 5; }));
    // page_index is the step plus one, so step 0 is sent as 1 and step 2 as 3. The text is
    // compared whole, so the order of the keys counts too.
    EXPECT_EQ(guideSteps().first(), QStringLiteral(R"({"page_index":1,"kind":"iphone","source":"settings"})"));
    EXPECT_EQ(guideSteps()[2], QStringLiteral(R"({"page_index":3,"kind":"iphone","source":"settings"})"));
}

TEST_F(HomeWidgetGuideControllerTest, LateAndFailedVideoAnswers) {
    auto guide = make(QStringLiteral("onboarding"));
    ASSERT_TRUE(waitUntil([&] { return guide->videoSupported(); }));
    runTask(guide->next());
    runTask(guide->next());
    // The answer arrives after the user went back a step: dropped.
    channel->answer("startStepsVideo", FakeMethodChannel::held(true));
    runTask(guide->next());
    // next() has finished although the answer is still held, so it does not wait for the video to
    // start.
    EXPECT_EQ(guide->video(), HomeWidgetGuideController::Video::starting);
    runTask(guide->next());  // starting: nothing more
    EXPECT_EQ(channel->count("startStepsVideo"), 1);
    guide->back();
    // The held answer is true. If it were still applied after going back, the state would turn to
    // playing on step 1 instead of staying none.
    channel->release("startStepsVideo");
    QCoreApplication::processEvents();
    EXPECT_EQ(guide->video(), HomeWidgetGuideController::Video::none);

    // A video that does not start: unavailable for as long as the page shows.
    runTask(guide->next());
    // Replaces the held answer before the next press on the last step. A text instead of true
    // counts as a failed start.
    channel->answer("startStepsVideo", FakeMethodChannel::text(QStringLiteral("no_window")));
    runTask(guide->next());
    ASSERT_TRUE(waitUntil([&] { return guide->video() == HomeWidgetGuideController::Video::unavailable; }));
    EXPECT_EQ(guide->buttonKey(), QStringLiteral("home_widget.steps.done"));
    // With the video unavailable the last step behaves as if there were none: the press closes the
    // guide and does not try again.
    EXPECT_TRUE(runTask(guide->next()));

    // Inactive: no step events.
    analytics->events.clear();
    guide->setActive(false);
    guide->back();
    // Gives an event time to arrive. Without this the list could be empty only because it was read
    // too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(guideSteps().isEmpty());
}

TEST_F(HomeWidgetGuideControllerTest, BusyBlocksASecondPressAndFinishedClosesOnce) {
    // No support means the third press finishes the guide instead of starting a video.
    channel->answer("stepsVideoSupported", FakeMethodChannel::null());
    auto guide = make();
    int finished = 0;
    QObject::connect(guide.get(), &HomeWidgetGuideController::finished, [&] { ++finished; });
    guide->pressMain();
    // Both conditions are needed: the step can change before busy clears, and the next press has
    // to find the controller free.
    ASSERT_TRUE(waitUntil([&] { return guide->step() == 1 && !guide->busy(); }));
    guide->pressMain();
    ASSERT_TRUE(waitUntil([&] { return guide->step() == 2 && !guide->busy(); }));
    guide->pressMain();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_FALSE(guide->busy());
}

TEST(HomeWidgetGuidePainter, OpacityEasingAndLoops) {
    EXPECT_DOUBLE_EQ(HomeWidgetGuidePainter::sceneOpacity(0, 0), 0);
    EXPECT_DOUBLE_EQ(HomeWidgetGuidePainter::sceneOpacity(0, 0.25), 1);
    // The fade-out of step 0 takes the last 0.3 s of its 3.2 s loop: still 1 at 2.9 s, and 0.5
    // halfway through at 3.05 s. The fade-in takes 0.25 s, so step 2 is at 0.5 after 0.125 s.
    EXPECT_NEAR(HomeWidgetGuidePainter::sceneOpacity(0, 3.2 - 0.3), 1, 1e-9);
    EXPECT_NEAR(HomeWidgetGuidePainter::sceneOpacity(0, 3.2 - 0.15), 0.5, 1e-9);
    EXPECT_NEAR(HomeWidgetGuidePainter::sceneOpacity(2, 0.125), 0.5, 1e-9);
    struct Loop {
        int step;
        double length, still;
    };
    for (const Loop& l : {Loop{0, 3.2, 2.2}, Loop{1, 4.0, 2.0}, Loop{2, 5.0, 3.0}}) {
        EXPECT_DOUBLE_EQ(HomeWidgetGuidePainter::loopLength(l.step), l.length);
        EXPECT_DOUBLE_EQ(HomeWidgetGuidePainter::stillMoment(l.step), l.still);
        // Time past the end wraps to the start of the loop: on step 0, 3.7 s in a loop of 3.2 s is
        // drawn as 0.5 s.
        EXPECT_NEAR(HomeWidgetGuidePainter::frameTime(l.step, l.length + 0.5), 0.5, 1e-9);
    }
    EXPECT_DOUBLE_EQ(HomeWidgetGuidePainter::easeInOut(0), 0);
    EXPECT_NEAR(HomeWidgetGuidePainter::easeInOut(0.5), 0.5, 1e-6);
    EXPECT_NEAR(HomeWidgetGuidePainter::easeInOut(1), 1, 1e-9);
    EXPECT_LT(HomeWidgetGuidePainter::easeInOut(0.1), 0.1);  // slow start

    // The still moments: no finger on step 0, pressing the half-lit row on step 1, on its
    // way to the add button on step 2.
    EXPECT_EQ(HomeWidgetGuidePainter::fingerAt(0, 2.2).visible, 0);
    const auto one = HomeWidgetGuidePainter::fingerAt(1, 2.0);
    EXPECT_EQ(one.visible, 1);
    EXPECT_GT(one.press, 0.5);
    const auto two = HomeWidgetGuidePainter::fingerAt(2, 3.0);
    EXPECT_EQ(two.visible, 1);
    EXPECT_GT(two.at.y(), 91);
    EXPECT_LT(two.at.y(), 246);
}

TEST(HomeWidgetGuidePainter, KeepsItsShapeInAWideSpace) {
    // In a space twice as wide as high the phone takes the full height, centred.
    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    // On a black ground a pixel the painter leaves alone reads as red 0, which the checks beside
    // the phone rely on.
    image.fill(Qt::black);
    QPainter p(&image);
    HomeWidgetGuidePainter{HomeWidgetGuidePhone::iphone, 0, 2.2}.paint(p, image.size());
    // Painting has to end before the image's pixels are read.
    p.end();
    // The phone outline: canvas x 40 -> 200 + 40, y 22 -> 22.
    EXPECT_GT(qRed(image.pixel(240, 150)), 200);
    // The phone's canvas is 200 wide at this height and starts at x 200, so 100 and 500 lie in the
    // empty margins on either side.
    EXPECT_EQ(qRed(image.pixel(100, 150)), 0);
    EXPECT_EQ(qRed(image.pixel(500, 150)), 0);
    // A change of time alone, 1 to 1.1, asks for a repaint; equal values do not. The extra
    // brackets keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE((HomeWidgetGuidePainter{HomeWidgetGuidePhone::iphone, 0, 1}.shouldRepaint({HomeWidgetGuidePhone::iphone, 0, 1.1})));
    EXPECT_FALSE((HomeWidgetGuidePainter{HomeWidgetGuidePhone::iphone, 1, 1}.shouldRepaint({HomeWidgetGuidePhone::iphone, 1, 1})));
}

TEST(HomeWidgetGuideAnimation, TickerFollowsTheClockAndReducedMotion) {
    auto clock = std::make_shared<ManualClock>(Instant::fromMicros(1'000'000));
    clockPod.overrideWith(clock);
    auto motion = std::make_shared<FakeReducedMotion>(false);
    reducedMotionPod.overrideWith(motion);
    {
        // The inner scope destroys the view while the clock and motion overrides are still in
        // place; the registry is reset after it.
        HomeWidgetGuideAnimation view;
        EXPECT_TRUE(view.running());
        clock->advanceMicros(1'500'000);
        view.tick();
        // Time counts from the start of the loop and not from the clock's zero: the clock reads
        // 2.5 s here, but it started at 1 s.
        EXPECT_DOUBLE_EQ(view.painter().t, 1.5);
        // A new step starts its loop at the beginning.
        view.setStep(2);
        EXPECT_DOUBLE_EQ(view.painter().t, 0);
        clock->advanceMicros(250'000);
        view.tick();
        EXPECT_DOUBLE_EQ(view.painter().t, 0.25);
        // Reduced motion: the still moment, and nothing moves.
        motion->set(true);
        // The view reacts to the change itself, with no tick in between, and jumps from 0.25 to
        // the still moment of step 2.
        EXPECT_FALSE(view.running());
        EXPECT_DOUBLE_EQ(view.painter().t, 3.0);
        clock->advanceMicros(1'000'000);
        view.tick();
        EXPECT_DOUBLE_EQ(view.painter().t, 3.0);
        view.setStep(1);
        // While motion is reduced, a new step goes to its own still moment, 2.0 for step 1, and
        // not to 0.
        EXPECT_DOUBLE_EQ(view.painter().t, 2.0);
        motion->set(false);
        EXPECT_TRUE(view.running());
    }
    // There is no fixture here to undo the overrides, so the test does it.
    PodRegistry::resetAll();
}

}  // namespace
}  // namespace tavirol::test
