// The term preload of the onboarding on a scripted dictionary search: one fetch per key, a
// late answer of an older key dropped, one retry after a failure, and the target count.
#include "features/onboarding/onboarding_pick_terms_preload.h"
#include "fake_onboarding_services.h"
#include "services/firebase/remote_config.h"
#include "support/fake_remote_config_source.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tavirol::test {
namespace {

// Drives the preload controller with a scripted search source and a fake remote config, both
// placed in their pods before a test builds its controllers. A test queues answers in the source,
// or leaves the queue empty to get the fallback, then makes requests and reads the controller's
// key, suggestions and flags. The source's counters show what was really fetched, and they run on
// across the controllers of one test. A plain start returns while its search may still be running,
// so the test has to pump events until the counters move.
class OnboardingPickTermsPreloadControllerTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        source = std::make_shared<ScriptedPickTermsSource>();
        onboardingPickTermsSourcePod.overrideWith(source);
        remoteSource = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remoteSource));
    }
    // Checks the condition before the clock, so one that already holds returns without processing
    // an event. After 5000 ms it gives up with false, which turns a hang into a failed assertion.
    static bool waitUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 5000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    // Passes no interests, so its key equals that of a start with the same levels, course and
    // proficiency, and it joins that request.
    bool available(OnboardingPickTermsPreloadController& c, const QString& proficiency = QStringLiteral("a1")) {
        return runTask(c.hasAvailable(levels, course, {}, proficiency));
    }

    std::shared_ptr<ScriptedPickTermsSource> source;
    std::shared_ptr<FakeRemoteConfigSource> remoteSource;
    std::vector<QString> levels{QStringLiteral("A1"), QStringLiteral("A2")};
    std::optional<LearningCourse> course = LearningCourse::fromCodes(QStringLiteral("de"), QStringLiteral("en-US"));
};

TEST_F(OnboardingPickTermsPreloadControllerTest, SameInputsFetchOnceAndTheTargetDecides) {
    OnboardingPickTermsPreloadController controller(7, false, false);
    controller.start(levels, course, QStringLiteral("a1"));
    controller.start(levels, course, QStringLiteral("a1"));
    EXPECT_TRUE(available(controller));
    EXPECT_EQ(source->opens, 1) << "a request with the current key is not begun again";
    EXPECT_TRUE(controller.flowStarted());
    EXPECT_EQ(controller.suggestions().size(), 7u);

    // Six of seven: not enough.
    OnboardingPickTermsPreloadController shortOne(7, false, false);
    // A second controller shares no result with the first, so the same inputs search again and now
    // get 6 suggestions against a target of 7.
    source->fallback.count = 6;
    EXPECT_FALSE(available(shortOne));
    EXPECT_TRUE(shortOne.insufficient());
    EXPECT_FALSE(shortOne.flowStarted());
}

// A missing proficiency and a missing course each end in false before the source is opened.
TEST_F(OnboardingPickTermsPreloadControllerTest, WithoutProficiencyNothingIsFetched) {
    OnboardingPickTermsPreloadController controller(7, true, false);
    EXPECT_FALSE(runTask(controller.hasAvailable(levels, course, {}, std::nullopt)));
    EXPECT_FALSE(runTask(controller.hasAvailable(levels, std::nullopt, {}, QStringLiteral("a1"))));
    EXPECT_EQ(source->opens, 0);
}

TEST_F(OnboardingPickTermsPreloadControllerTest, KeyNamesEveryInput) {
    OnboardingPickTermsPreloadController withInterests(7, true, false);
    // Zero and negative ids are left out of the key and the rest are sorted: 9, 0, -3, 4 becomes
    // "4,9".
    source->deckIds = {9, 0, -3, 4};
    runTask(withInterests.ensurePreloaded(levels, course, QStringLiteral("a1"), {QStringLiteral("music"), QStringLiteral("arts")}));
    EXPECT_EQ(withInterests.currentKey(), course->courseKeyValue() + QStringLiteral("|a1|A1,A2|music,arts|7|4,9"));
    EXPECT_EQ(source->interestPickCalls, 1) << "interest picks are asked first while the switch is on";

    // With the interest switch off, the interest passed here must not change the key, which goes
    // from the levels straight to the target of 5.
    OnboardingPickTermsPreloadController plain(5, false, false);
    runTask(plain.ensurePreloaded({QStringLiteral("A0")}, course, QStringLiteral("b1"), {QStringLiteral("music")}));
    EXPECT_EQ(plain.currentKey(), course->courseKeyValue() + QStringLiteral("|b1|A0|5|4,9")) << "no interests in its key";
}

// Interest picks that fail leave the level search to fill the suggestions: no failure shows.
TEST_F(OnboardingPickTermsPreloadControllerTest, FailedInterestPicksFallBackToTheLevelSearch) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "interest picks fail" : "interest picks answer");
        source->failInterestPicks = fail;
        // The source outlives the rounds of this loop, so its counter starts again for each new
        // controller.
        source->interestPickCalls = 0;
        OnboardingPickTermsPreloadController controller(7, true, false);
        runTask(controller.ensurePreloaded(levels, course, QStringLiteral("a1"), {QStringLiteral("music")}));
        EXPECT_EQ(source->interestPickCalls, 1);
        EXPECT_EQ(controller.suggestions().size(), 7u);
        EXPECT_FALSE(controller.insufficient());
    }
}

TEST_F(OnboardingPickTermsPreloadControllerTest, ALateAnswerOfAnOlderKeyIsDropped) {
    OnboardingPickTermsPreloadController controller(7, false, false);
    auto gate = ScriptedPickTermsSource::makeGate();
    // Only the first search takes this gated answer. The next one finds the queue empty, gets the
    // fallback at once and so overtakes it.
    source->answers.push_back({7, false, gate});
    controller.start({QStringLiteral("A0")}, course, QStringLiteral("a0"));
    // The first search must have taken the gated answer before the second request begins, or the
    // wrong search would be held.
    ASSERT_TRUE(waitUntil([&] { return source->opens == 1; }));
    // The level changes while the first search runs.
    EXPECT_TRUE(available(controller, QStringLiteral("b1")));
    ASSERT_EQ(source->opens, 2);
    gate->finish();
    ASSERT_TRUE(waitUntil([&] { return source->finished == 2; }));
    // The source counts a search as finished on its own side, so one more pass lets the controller
    // handle the late answer before the checks.
    QCoreApplication::processEvents();
    ASSERT_EQ(controller.suggestions().size(), 7u);
    // The b1 request asked for A1 and A2 and the held one for A0, so the prefix tells whose answer
    // was kept.
    for (const auto& s : controller.suggestions()) EXPECT_TRUE(s->key.startsWith(QStringLiteral("A1"))) << s->key.toStdString();
    EXPECT_TRUE(controller.currentKey()->contains(QStringLiteral("|b1|")));

    // A reset drops a running preload's result too.
    auto held = ScriptedPickTermsSource::makeGate();
    source->answers.push_back({7, false, held});
    controller.start(levels, course, QStringLiteral("a2"));
    ASSERT_TRUE(waitUntil([&] { return source->opens == 3; }));
    controller.reset();
    held->finish();
    ASSERT_TRUE(waitUntil([&] { return source->finished == 3; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.suggestions().empty());
    EXPECT_FALSE(controller.flowStarted());
}

TEST_F(OnboardingPickTermsPreloadControllerTest, AFailureIsRetriedOnce) {
    OnboardingPickTermsPreloadController controller(7, false, false);
    // The first search fails and empties the queue, so the retry gets the fallback of 7, which
    // makes two opens.
    source->answers.push_back({0, true, nullptr});
    EXPECT_TRUE(available(controller)) << "the retry succeeds";
    EXPECT_EQ(source->opens, 2);

    OnboardingPickTermsPreloadController failing(7, false, false);
    // The third answer would succeed, so a forbidden third try would show as true. The count goes
    // from 2 to 4, for one search and one retry, and the second call adds none.
    source->answers = {{0, true, nullptr}, {0, true, nullptr}, {7, false, nullptr}};
    EXPECT_FALSE(available(failing, QStringLiteral("b1")));
    EXPECT_TRUE(failing.failed());
    EXPECT_FALSE(available(failing, QStringLiteral("b1"))) << "only one retry until a new request";
    EXPECT_EQ(source->opens, 4);
}

TEST_F(OnboardingPickTermsPreloadControllerTest, PicturesWarmUpAndParamsCarryTheSuggestions) {
    OnboardingPickTermsPreloadController controller(7, true, true);
    EXPECT_TRUE(available(controller));
    const auto params = controller.paramsFor(levels, course);
    EXPECT_EQ(params.targetCount, 7);
    EXPECT_TRUE(params.isOnboarding);
    EXPECT_EQ(params.initialSuggestions, controller.suggestions());
    EXPECT_EQ(params.learningLanguageCode, course->canonicalCodes().first);
    EXPECT_TRUE(source->warmedUp.isEmpty()) << "suggestions without a collection item have no picture";
}

}  // namespace
}  // namespace tavirol::test
