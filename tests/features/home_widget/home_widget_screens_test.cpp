// The add-widget guide page and the widget preview card, drawn offscreen with their
// English texts.
#include "core/navigation/app_navigation.h"
#include "features/home_widget/home_widget_guide_controller.h"
#include "features/home_widget/home_widget_preview.h"
#include "platform/product_analytics_sink.h"
#include "platform/reduced_motion.h"
#include "platform/remote_config_source.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "support/fake_cloud.h"
#include "support/fake_method_channel.h"
#include "support/fake_reduced_motion.h"
#include "support/fake_remote_config_source.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Loads the real QML for the guide page and the preview card offscreen, works it through object
// names, and saves pictures along the way. For the guide, the fixture's fakes answer the
// controller while the test clicks the buttons and waits for the texts to change. For the card,
// the test sets the items on a HomeWidgetPreview and reads what the bound card shows. Pods must be
// overridden before the QML loads, because loading creates the objects that use them.
class HomeWidgetGuideScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        channel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        productAnalyticsSinkPod.overrideWith(std::make_shared<FakeProductAnalyticsSink>());
        // The empty config leaves the video switched on, so each test decides on it through the
        // channel's support answer alone.
        remoteConfigSourcePod.overrideWith(std::make_shared<FakeRemoteConfigSource>());
        // The drawings stand at their still moments, so the pictures are the same each run.
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
        // The support answer is left to each test, which has to give it before load(), as the
        // controller asks for it when the page comes up.
        channel->answer("startStepsVideo", FakeMethodChannel::value(true));
    }
    void TearDown() override {
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }
    HomeWidgetGuideController* load(ScreenHarness& h) {
        if (!h.loadModuleFile(QStringLiteral("features/home_widget/HomeWidgetGuideScreen.qml"))) {
            // A fatal assertion cannot be used in a function that returns a value, so the failure
            // is recorded here and the caller's check of the null pointer ends the test.
            ADD_FAILURE() << h.lastErrors().toStdString();
            return nullptr;
        }
        h.settle();
        // The controller lives in the page's object tree, so the pointer is valid only as long as
        // the harness keeps the page loaded.
        return h.root()->findChild<HomeWidgetGuideController*>();
    }
    std::shared_ptr<FakeMethodChannel> channel;
};

TEST_F(HomeWidgetGuideScreenTest, StepsVideoAndComingBack) {
    channel->answer("stepsVideoSupported", FakeMethodChannel::value(true));
    ScreenHarness h;
    auto* guide = load(h);
    ASSERT_TRUE(guide);
    // The label on the last step depends on this answer, so it has to be in before the clicks get
    // there.
    ASSERT_TRUE(h.waitFor([&] { return guide->videoSupported(); }));
    EXPECT_EQ(h.text("homeWidgetGuideTitle"), QStringLiteral("Touch and hold an empty spot on your Home Screen until the apps jiggle"));
    EXPECT_EQ(h.text("homeWidgetGuideMainLabel"), QStringLiteral("Next"));
    h.savePng("home_widget_guide_step0");

    ASSERT_TRUE(h.click("homeWidgetGuideMain"));
    // A click only starts the step change, so the new title is waited for. The animations are then
    // left to end, or the saved picture could catch the page halfway.
    ASSERT_TRUE(h.waitFor([&] { return h.text("homeWidgetGuideTitle") == "Tap Edit in the top-left corner, then Add Widget"; }));
    ASSERT_TRUE(h.waitForAnimations());
    h.savePng("home_widget_guide_step1");

    ASSERT_TRUE(h.click("homeWidgetGuideMain"));
    ASSERT_TRUE(h.waitFor([&] { return h.text("homeWidgetGuideMainLabel") == "Go to Home Screen"; }));
    ASSERT_TRUE(h.click("homeWidgetGuideMain"));
    // The hint comes up once the video has been started, so the start call can be counted right
    // after it.
    ASSERT_TRUE(h.waitFor([&] { return h.find("homeWidgetGuideHint") != nullptr; }));
    EXPECT_EQ(channel->count("startStepsVideo"), 1);
    ASSERT_TRUE(h.waitForAnimations());
    h.savePng("home_widget_guide_step2_video");

    // No real switch of applications happens offscreen, so the lifecycle states are handed to the
    // controller directly. Paused followed by resumed is enough to bring up the button for playing
    // again.
    guide->onLifecycle(AppLifecycleState::paused);
    guide->onLifecycle(AppLifecycleState::resumed);
    ASSERT_TRUE(h.waitFor([&] { return h.find("homeWidgetGuideAgain") != nullptr; }));
    // In this state the controller gives an empty button key and the page supplies its own label.
    // This differs from the last step without a video, which says "Got it".
    EXPECT_EQ(h.text("homeWidgetGuideMainLabel"), QStringLiteral("Done"));
    ASSERT_TRUE(h.waitForAnimations());
    h.savePng("home_widget_guide_step2_again");
    EXPECT_EQ(channel->count("stopStepsVideo"), 1);

    // Back from the last step shows step 1 and keeps the page.
    ASSERT_TRUE(h.click("homeWidgetGuideBack"));
    ASSERT_TRUE(h.waitFor([&] { return guide->step() == 1; }));
}

TEST_F(HomeWidgetGuideScreenTest, WithoutVideoTheLastStepSaysGotIt) {
    // An explicit false has the same effect as the null answer in the controller tests: the last
    // step has no video.
    channel->answer("stepsVideoSupported", FakeMethodChannel::value(false));
    ScreenHarness h;
    auto* guide = load(h);
    ASSERT_TRUE(guide);
    int finished = 0;
    QObject::connect(guide, &HomeWidgetGuideController::finished, [&] { ++finished; });
    ASSERT_TRUE(h.click("homeWidgetGuideMain"));
    ASSERT_TRUE(h.waitFor([&] { return guide->step() == 1; }));
    ASSERT_TRUE(h.click("homeWidgetGuideMain"));
    ASSERT_TRUE(h.waitFor([&] { return h.text("homeWidgetGuideMainLabel") == "Got it"; }));
    EXPECT_EQ(h.text("homeWidgetGuideTitle"), QStringLiteral("Search for Tavirol, choose a size and tap Add Widget"));
    ASSERT_TRUE(h.waitForAnimations());
    h.savePng("home_widget_guide_step2_done");
    ASSERT_TRUE(h.click("homeWidgetGuideMain"));
    // Here the third click closes the guide through the signal, and the start count below confirms
    // that no video was asked for on the way.
    ASSERT_TRUE(h.waitFor([&] { return finished == 1; }));
    EXPECT_EQ(channel->count("startStepsVideo"), 0);
}

// Needs no channel, analytics or config, as the card is fed by a HomeWidgetPreview and not by the
// guide's controller. Reduced motion stops the rotation, so the first item stays in view while
// texts and pixels are checked.
class HomeWidgetPreviewCardScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
    }
    void TearDown() override {
        PodRegistry::resetAll();
        TempDirTest::TearDown();
    }
    HomeWidgetPreview* load(ScreenHarness& h) {
        // The card is bound to the preview object, so setting items or the sound-out flag on the
        // returned pointer changes the card without touching it. The coloured ground sets the
        // white card off in the pictures.
        const QByteArray qml = R"(
import QtQuick
import Tavirol
Rectangle {
    color: "#2F54E2"
    property alias preview: preview
    HomeWidgetPreview { id: preview; objectName: "preview" }
    HomeWidgetPreviewCard {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20; topMargin: 60 }
        item: preview.current
        showSoundOut: preview.showSoundOut
    }
})";
        if (!h.loadQml(qml)) {
            ADD_FAILURE() << h.lastErrors().toStdString();
            return nullptr;
        }
        return h.root()->findChild<HomeWidgetPreview*>();
    }
};

TEST_F(HomeWidgetPreviewCardScreenTest, WordEmptyAndExamples) {
    QImage picture(300, 300, QImage::Format_RGB32);
    // One flat colour, saved without loss as PNG, lets the drawn pixels be compared exactly.
    picture.fill(QColor(0xF2, 0xB3, 0x5E));
    ASSERT_TRUE(picture.save(path("picture.png")));
    ScreenHarness h(QSize(390, 260));
    auto* preview = load(h);
    ASSERT_TRUE(preview);
    preview->setPreviewItems(HomeWidgetPreviewItems::of(
        {{1, "Haus", "house", "das", QStringLiteral("[haʊ̯s]"), path("picture.png")}}));  // a bare path, as the feed gives it
    h.settle();
    EXPECT_EQ(h.text("homeWidgetPreviewWord"), QStringLiteral("(das) Haus"));
    EXPECT_EQ(h.text("homeWidgetPreviewTranslation"), QStringLiteral("house"));
    EXPECT_TRUE(h.find("homeWidgetPreviewSoundOut"));
    ASSERT_TRUE(h.waitForAnimations());
    // The picture fills its square but for the rounded corners, where the white card shows.
    auto* square = h.find("homeWidgetPreviewPicture");
    ASSERT_TRUE(square);
    const QColor orange(0xF2, 0xB3, 0x5E);
    // Grabs a new frame on every call, so a wait that uses it sees later drawing. The point is
    // given in the picture's own coordinates and mapped to the scene, so the checks do not depend
    // on where the card is placed.
    const auto at = [&](qreal x, qreal y) { return h.grab().pixelColor(square->mapToScene(QPointF(x, y)).toPoint()); };
    // The middle has to be checked first: until the picture is drawn, a white corner would prove
    // nothing about rounding.
    ASSERT_TRUE(h.waitFor([&] { return at(36, 36) == orange; })) << "the picture is drawn";
    EXPECT_EQ(at(1, 1), QColor(Qt::white)) << "a clear rounded corner";
    EXPECT_EQ(at(70, 70), QColor(Qt::white));
    EXPECT_EQ(at(36, 1), orange) << "the edge between the corners is picture";
    h.savePng("home_widget_preview_word");

    preview->setShowSoundOut(false);
    h.settle();
    // The line is taken out of the tree and not left there empty, so the lookup finds nothing.
    EXPECT_FALSE(h.find("homeWidgetPreviewSoundOut"));

    // An empty list brings up the card's placeholder in place of a word.
    preview->setPreviewItems({});
    h.settle();
    ASSERT_TRUE(h.find("homeWidgetPreviewEmpty"));
    EXPECT_EQ(h.text("homeWidgetPreviewEmptyTitle"), QStringLiteral("Your words will appear here"));
    h.savePng("home_widget_preview_empty");

    // Turned on again so that the picture of the examples includes the transcription.
    preview->setShowSoundOut(true);
    // The examples replace the empty list, and the first of them, 你好, is the one on show.
    preview->showExamples("zh", "zh-Hant", "en", "en-US");
    h.settle();
    EXPECT_EQ(h.text("homeWidgetPreviewWord"), QString::fromUtf8("你好"));
    EXPECT_EQ(h.text("homeWidgetPreviewTranslation"), QStringLiteral("Hello"));
    ASSERT_TRUE(h.waitForAnimations());
    h.savePng("home_widget_preview_examples_zh_hant");
}

}  // namespace
}  // namespace tavirol::test
