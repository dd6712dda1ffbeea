// The frame of the onboarding pages, offscreen with the English table: one run of the submit
// sequence per tap burst, a page that answers no stays usable, the back rules, and the four
// colour types side by side (onboarding_frame_types.png).
#include "features/onboarding/onboarding_screen_wrapper_model.h"
#include "services/i18n/i18n_service.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QQuickItem>

namespace tavirol::test {
namespace {

// A page's C++ submit that waits for the test and answers as told.
class HeldSubmit final : public OnboardingSubmitAction {
public:
    int calls = 0;
    std::optional<bool> answer;
    // Null lets the submit answer at once. When set, the submit stays pending until the test
    // finishes the promise.
    std::shared_ptr<QPromise<void>> gate;
    // Counts before it waits, so a second run would be seen even while the first is still held.
    QCoro::Task<std::optional<bool>> onSubmit() override {
        ++calls;
        if (gate) {
            QFuture<void> released = gate->future();
            co_await released;
        }
        // The answer is read after the wait, so the value at the release counts, and it stays in
        // place for the next call.
        co_return std::as_const(answer);
    }
};

class OnboardingScreenWrapperScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        i18nServicePod().initSync();
    }
    // Yields null when the property holds no wrapper model, which the callers can assert. The
    // frame itself must not be null, as it is dereferenced here.
    static OnboardingScreenWrapperModel* modelOf(QQuickItem* frame) {
        return qobject_cast<OnboardingScreenWrapperModel*>(frame->property("model").value<QObject*>());
    }
};

// Sets no submit label, so the default "Continue" shows, and the route name decides the progress,
// 8 of 17 for this page.
const QByteArray kWrapperOnePage = R"(import QtQuick
import Tavirol
OnboardingScreenWrapper {
    width: 390; height: 844
    contentType: "surface"
    routeName: "onboardingAgeQuestion"
    showBackButton: true
    title: "How old are you?"
    Rectangle { anchors.fill: parent; color: "transparent" }
})";

TEST_F(OnboardingScreenWrapperScreenTest, ADoubleTapRunsTheSequenceOnce) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(kWrapperOnePage)) << h.lastErrors().toStdString();
    auto* model = modelOf(h.root());
    ASSERT_TRUE(model);
    HeldSubmit submit;
    submit.gate = std::make_shared<QPromise<void>>();
    submit.gate->start();
    submit.answer = false;
    // The model gets the bare address of a local, so no sequence may still run when the test ends.
    // That is why the test waits for busy to drop after its last tap.
    model->setSubmitAction(&submit);

    EXPECT_EQ(h.text(QStringLiteral("onboardingSubmitLabel")), QStringLiteral("Continue"));
    EXPECT_EQ(model->progressValue(), 8);
    EXPECT_EQ(model->progressTotal(), 17);
    ASSERT_TRUE(h.click(QStringLiteral("onboardingSubmitButton")));
    // The gate is still closed, so this tap lands while the first run is pending and must not
    // start another.
    ASSERT_TRUE(h.click(QStringLiteral("onboardingSubmitButton")));
    EXPECT_TRUE(model->busy());
    EXPECT_FALSE(h.find(QStringLiteral("onboardingSubmitButton"))->isEnabled());
    EXPECT_EQ(h.find(QStringLiteral("onboardingBackButton")), nullptr) << "no back while busy";
    EXPECT_FALSE(model->backGesture()) << "the back gesture is refused while busy";
    // The frame also shows the refusal as a QML property, which has to agree with the model while
    // the submit is held.
    EXPECT_TRUE(h.root()->property("refusesBackSwipe").toBool());
    submit.gate->finish();
    ASSERT_TRUE(h.waitFor([&] { return !model->busy(); }));
    EXPECT_EQ(submit.calls, 1);
    // The model counts its own runs and the action counts its calls. Both at 1 show that the
    // second tap was dropped, not queued until the release.
    EXPECT_EQ(model->submitCount(), 1);
    // It answered no: the page stays, usable again.
    EXPECT_TRUE(h.find(QStringLiteral("onboardingSubmitButton"))->isEnabled());
    EXPECT_NE(h.find(QStringLiteral("onboardingBackButton")), nullptr);
    // Without a gate the next submit answers at once, still with no. A second call proves that the
    // refusal left the page able to run the sequence again.
    submit.gate.reset();
    ASSERT_TRUE(h.click(QStringLiteral("onboardingSubmitButton")));
    ASSERT_TRUE(h.waitFor([&] { return submit.calls == 2 && !model->busy(); }));
}

TEST_F(OnboardingScreenWrapperScreenTest, BackRules) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(import QtQuick
import Tavirol
Item {
    id: root
    width: 390; height: 844
    property int backs: 0
    property int backPresses: 0
    OnboardingScreenWrapper {
        objectName: "noBack"
        anchors.fill: parent
        showBackButton: false
        showSubmitButton: false
        onBack: () => root.backs++
    }
    OnboardingScreenWrapper {
        objectName: "ownBack"
        visible: false
        anchors.fill: parent
        showBackButton: false
        onBack: () => root.backs++
        onBackPressed: () => root.backPresses++
    }
})")) << h.lastErrors().toStdString();
    auto* noBack = modelOf(h.find(QStringLiteral("noBack")));
    ASSERT_TRUE(noBack);
    EXPECT_EQ(h.find(QStringLiteral("onboardingBackButton")), nullptr);
    // The hidden second frame leaves its submit button on, yet null is expected here: find passes
    // over invisible items, so these checks speak for the first frame alone.
    EXPECT_EQ(h.find(QStringLiteral("onboardingSubmitArea")), nullptr);
    EXPECT_EQ(h.find(QStringLiteral("onboardingTitleBlock")), nullptr) << "no title, no title block";
    // Without a back button the gesture is refused, and the frame's onBack must not run in its
    // place.
    EXPECT_FALSE(noBack->backGesture());
    EXPECT_EQ(h.root()->property("backs").toInt(), 0) << "the gesture does nothing";

    // With its own back action the refused gesture runs it, and the button runs it alone.
    auto* ownBack = modelOf(h.findAll(QStringLiteral("ownBack")).value(0));
    ASSERT_TRUE(ownBack);
    EXPECT_FALSE(ownBack->backGestureAllowed());
    // False means only that the gesture may not leave the page. The call still runs onBackPressed,
    // which is the first of the two presses counted below.
    EXPECT_FALSE(ownBack->backGesture());
    // Turns the button on to show that the own back action alone is enough to keep the gesture
    // refused.
    ownBack->setShowBackButton(true);
    EXPECT_FALSE(ownBack->backGestureAllowed()) << "a page with its own back action keeps the gesture";
    ownBack->backButtonPressed();
    // One press comes from the refused gesture and one from the button. Asking backGestureAllowed
    // twice added none.
    EXPECT_EQ(h.root()->property("backPresses").toInt(), 2);
    EXPECT_EQ(h.root()->property("backs").toInt(), 0) << "onBackPressed replaces the back navigation";
}

TEST_F(OnboardingScreenWrapperScreenTest, TheFourColourTypes) {
    // Wide enough for four frames of 390 and the three gaps of 8 between them, 1584 in all, so the
    // saved picture holds every type.
    ScreenHarness h(QSize(4 * 390 + 3 * 8, 844));
    ASSERT_TRUE(h.loadQml(R"(import QtQuick
import Tavirol
Row {
    spacing: 8
    Repeater {
        model: ["surface", "primary", "surfaceContainerHighest", "black"]
        OnboardingScreenWrapper {
            required property string modelData
            objectName: "frame_" + modelData
            width: 390; height: 844
            contentType: modelData
            routeName: modelData === "surface" ? "onboardingLearningLanguage"
                     : modelData === "primary" ? "onboardingGoalsMotivation"
                     : modelData === "black" ? "onboardingMascotMotivation" : "onboardingAgeQuestion"
            showBackButton: modelData !== "surface"
            title: I18n.t("onboarding.goals.master_basics")
            subtitle: modelData === "black" ? "" : I18n.t("onboarding.learningTime.10MinsDailySubtitle")
            secondaryText: modelData === "surfaceContainerHighest" ? I18n.t("common.actions.close") : ""
            Text {
                anchors.centerIn: parent
                text: I18n.t("onboarding.age.25to34")
                font: Theme.texts.titleMedium.font
                color: "#888888"
            }
        }
    }
})")) << h.lastErrors().toStdString();
    // Lets the entry animations end first, so the picture shows the frames at rest.
    ASSERT_TRUE(h.waitForAnimations());
    for (const char* type : {"surface", "primary", "surfaceContainerHighest", "black"}) {
        auto* frame = h.find(QStringLiteral("frame_") + QString::fromUtf8(type));
        ASSERT_TRUE(frame) << type;
    }
    auto* black = modelOf(h.find(QStringLiteral("frame_black")));
    // The black type takes its background from the onSurface role and its accent from onPrimary,
    // and it needs light status bar content on top.
    EXPECT_EQ(black->backgroundRole(), QStringLiteral("onSurface"));
    EXPECT_EQ(black->accentRole(), QStringLiteral("onPrimary"));
    EXPECT_EQ(black->statusBarStyle(), QStringLiteral("light"));
    // The progress follows the route name, not the colour type: this frame's route stands at 16,
    // while the age question above stands at 8.
    EXPECT_EQ(black->progressValue(), 16);
    auto* primary = modelOf(h.find(QStringLiteral("frame_primary")));
    EXPECT_EQ(primary->backButtonType(), QStringLiteral("onPrimary"));
    const auto titles = h.findAll(QStringLiteral("onboardingTitle"));
    // Guards the front() below, which must not be called on an empty list. All four frames use the
    // same title key, so whichever title comes first will do.
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.front()->property("text").toString(), QStringLiteral("Master the basics"));
    EXPECT_FALSE(h.savePng(QStringLiteral("onboarding_frame_types")).isEmpty());
}

}  // namespace
}  // namespace tavirol::test
