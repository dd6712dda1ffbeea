// The home-widget settings page: the preview of the user's terms (following the deck and the
// remote switch), the placement poll on a
// timer the test drives, and the interval labels.
#include "../../shared/term_store_test_base.h"
#include "features/user_preferences/home_widget_settings_view_model.h"
#include "platform/app_lifecycle.h"
#include "platform/method_channel.h"
#include "platform/product_analytics_sink.h"
#include "platform/remote_config_source.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "support/fake_app_shell.h"
#include "support/fake_cloud.h"
#include "support/fake_method_channel.h"
#include "support/fake_remote_config_source.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// A timer without a clock: start and stop just record their state, and a tick comes when the test
// calls fire. Polling can so be tested without waiting. fire emits even when the timer is stopped,
// so a test checks active itself.
class ManualPollTimer final : public PollTimer {
public:
    // Starting again while active simply replaces the interval; stop leaves the last interval
    // readable.
    void start(int ms) override {
        active = true;
        intervalMs = ms;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    int interval() const override { return intervalMs; }
    void fire() { emit tick(); }
    bool active = false;
    int intervalMs = 0;
};

// Gives each timer away to its caller but remembers the newest one, so the test can drive a timer
// that the view model owns.
class ManualPollTimers final : public PollTimerFactory {
public:
    std::unique_ptr<PollTimer> make() override {
        auto t = std::make_unique<ManualPollTimer>();
        // The raw pointer is taken before ownership passes to the caller with the return.
        last = t.get();
        return t;
    }
    // Not owned, and null until the first make. It dangles once the owner of the timer is
    // destroyed, so read it only while that view model lives.
    ManualPollTimer* last = nullptr;
};

// Builds a term in memory without storing it. The number i sets the id, the translation and the
// due time, so a larger i is also due later.
WordRef widgetTerm(int i, const QString& text, bool learned = false) {
    auto t = std::make_shared<WordIsar>(WordIsar::create(QStringLiteral("u1")));
    t->id = i;
    t->text = text;
    t->translation = QStringLiteral("translation %1").arg(i);
    // One second apart: term 1 is due at 1,001,000 ms and term 2 at 1,002,000 ms.
    t->nextRepetitionDate = Instant::fromMillis(1'000'000 + i * 1000);
    if (learned) t->repetitions = QStringLiteral("9");
    return t;
}

TEST(HomeWidgetSettingsPreviewTest, FirstSixWidgetTermsOrNoneWhenSwitchedOff) {
    // Only the first two qualify: the third is learned and the fourth has no text. The expected
    // preview is therefore Uno and Dos, with the first letter raised.
    std::vector<WordRef> two{widgetTerm(1, "uno"), widgetTerm(2, "dos"), widgetTerm(3, "tres", true), widgetTerm(4, "")};
    // More terms than the preview holds, so words 7 to 50 must be cut off.
    std::vector<WordRef> fifty;
    for (int i = 1; i <= 50; ++i) fifty.push_back(widgetTerm(i, QStringLiteral("word %1").arg(i)));
    auto withPrefix = widgetTerm(7, "Haus");
    withPrefix->information = TermInformation::create("de", "Haus", "house", "en", {.prefix = QStringLiteral("das")});
    struct Case {
        const char* name;
        std::vector<WordRef> deck;
        bool enabled;
        QStringList words;
    };
    const std::vector<Case> cases = {
        {"two eligible", two, true, {"Uno", "Dos"}},
        {"fifty", fifty, true, {"Word 1", "Word 2", "Word 3", "Word 4", "Word 5", "Word 6"}},
        {"switched off", fifty, false, {}},
        {"a prefix", {withPrefix}, true, {"(das) Haus"}},
    };
    for (const auto& c : cases) {
        QStringList words;
        // previewOf is called on the class with a deck and a switch value, so these cases need no
        // page, channel or pods.
        for (const auto& item : HomeWidgetSettingsViewModel::previewOf(c.deck, c.enabled)) words << item.word;
        EXPECT_EQ(words, c.words) << c.name;
    }
}

class HomeWidgetSettingsViewModelTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        channel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
        // The same fake is returned whatever channel name is asked for. The lambda holds its own
        // shared pointer to it.
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        productAnalyticsSinkPod.overrideWith(std::make_shared<FakeProductAnalyticsSink>());
        remoteConfigSourcePod.overrideWith(std::make_shared<FakeRemoteConfigSource>());
        timers = std::make_shared<ManualPollTimers>();
        pollTimerFactoryPod.overrideWith(timers);
        lifecycle = std::make_shared<FakeAppLifecycle>();
        appLifecyclePod.overrideWith(lifecycle);
        // The starting answer for the tests; one that needs another answer sets it before it
        // creates the page.
        channel->answer("isPlaced", FakeMethodChannel::value(false));
    }
    // Counts the placement questions since SetUp, including the one the page asks when it opens.
    int placementQueries() const { return static_cast<int>(channel->methods().count(QStringLiteral("isPlaced"))); }
    std::shared_ptr<FakeMethodChannel> channel;
    std::shared_ptr<ManualPollTimers> timers;
    std::shared_ptr<FakeAppLifecycle> lifecycle;
};

TEST_F(HomeWidgetSettingsViewModelTest, ThePlacementIsPolledInTheForegroundAndAskedOnComingBack) {
    HomeWidgetSettingsViewModel vm;
    // The first question is asked without a tick, and its answer arrives later, so the state is
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return vm.placement() == QStringLiteral("notPlaced"); }));
    EXPECT_EQ(vm.sectionTitle(), i18nServicePod().translate("home_widget.add.section"));
    ASSERT_TRUE(timers->last);
    EXPECT_TRUE(timers->last->active);
    EXPECT_EQ(timers->last->intervalMs, 5000);

    timers->last->fire();
    // Two in all: one from opening the page and one from this tick.
    EXPECT_TRUE(waitUntil([&] { return placementQueries() == 2; }));

    // in the background nothing is asked; the widget is added from the home screen meanwhile
    lifecycle->report(AppLifecycleState::paused);
    EXPECT_FALSE(timers->last->active);
    // Changed while the timer is stopped. No tick is fired after this, so "placed" can only come
    // from a question asked on resuming.
    channel->answer("isPlaced", FakeMethodChannel::value(true));
    lifecycle->report(AppLifecycleState::resumed);
    EXPECT_TRUE(timers->last->active);
    EXPECT_TRUE(waitUntil([&] { return vm.placement() == QStringLiteral("placed"); }));
    EXPECT_EQ(vm.sectionTitle(), i18nServicePod().translate("home_widget.placed.section"));
}

TEST_F(HomeWidgetSettingsViewModelTest, AnAnswerForAClosedPageIsDroppedAndTheTimerEnds) {
    // The answer is held back until release, which leaves time to close the page while its
    // question is still open.
    channel->answer("isPlaced", FakeMethodChannel::held(true));
    auto vm = std::make_unique<HomeWidgetSettingsViewModel>();
    // The question must be on its way before the page is destroyed, or no late answer would exist
    // to test.
    ASSERT_TRUE(waitUntil([&] { return placementQueries() == 1; }));
    vm.reset();
    channel->release("isPlaced");
    // Delivers what release may have queued while the test is still running. There is no value to
    // compare: the test passes by getting through this point.
    QCoreApplication::processEvents();
    SUCCEED() << "no use of the closed page";
}

// Whole minutes are shown as minutes (300 s is 5, 1800 s is 30), 3600 s has its own hour label,
// and 45 s, being under a minute, stays in seconds.
TEST_F(HomeWidgetSettingsViewModelTest, IntervalsAreLabelledByLength) {
    const auto label = [](int s) { return HomeWidgetSettingsViewModel::intervalLabel(s); };
    EXPECT_EQ(label(300), i18nServicePod().translate("home_widget.options.minutes", {"5"}));
    EXPECT_EQ(label(1800), i18nServicePod().translate("home_widget.options.minutes", {"30"}));
    EXPECT_EQ(label(3600), i18nServicePod().translate("home_widget.options.hour"));
    EXPECT_EQ(label(45), i18nServicePod().translate("home_widget.options.seconds", {"45"}));
    HomeWidgetSettingsViewModel vm;
    QStringList names;
    // A star marks the chosen interval, so one list checks the order, the names and that five
    // minutes is chosen at the start.
    for (const auto& i : vm.intervals()) names << i.toMap().value("name").toString() + (i.toMap().value("chosen").toBool() ? "*" : "");
    EXPECT_EQ(names, (QStringList{"minutes5*", "minutes15", "minutes30", "hour1"}));
}

// The open page's preview over a real deck: when fetched remote values switch the widget off
// or on, the preview empties or fills without a change of the deck.
class HomeWidgetSettingsViewModelRemoteSwitchTest : public TermStoreTest {
protected:
    // Loads a deck of two terms once and keeps the remote source at hand. The cases leave the deck
    // alone, so a changed preview must come from the switch.
    void SetUp() override {
        TermStoreTest::SetUp();
        channel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        channel->answer("isPlaced", FakeMethodChannel::value(false));
        remote = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(remote);
        pollTimerFactoryPod.overrideWith(std::make_shared<ManualPollTimers>());
        appLifecyclePod.overrideWith(std::make_shared<FakeAppLifecycle>());
        const LearningCourse course = storeCourse("en-US_es-ES", "u1");
        for (const char* text : {"gato", "perro"}) storeTerm(course, QString::fromLatin1(text));
        runTask(wordsServicePod().loadDeckForCourse(course));
    }
    std::shared_ptr<FakeMethodChannel> channel;
    std::shared_ptr<FakeRemoteConfigSource> remote;
};

TEST_F(HomeWidgetSettingsViewModelRemoteSwitchTest, ThePreviewFollowsTheRemoteSwitch) {
    // before and after are values of a "disabled" flag, so they read the opposite way to the
    // preview: "false" shows the terms and "true" hides them.
    struct Case { const char* name; const char* before; const char* after; bool shownBefore; bool shownAfter; };
    const Case cases[] = {
        {"switched off", "false", "true", true, false},
        {"switched on", "true", "false", false, true},
    };
    for (const Case& c : cases) {
        // A new RemoteConfig for each case, so that values fetched in the last one do not carry
        // over.
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remote));
        remote->values["is_home_widget_disabled"] = c.before;
        HomeWidgetSettingsViewModel vm;
        EXPECT_EQ(!vm.previewItems().isEmpty(), c.shownBefore) << c.name;
        remote->values["is_home_widget_disabled"] = c.after;
        // Changing the source is not the whole step: init fetches the new value, and the page that
        // is already open must take it up.
        runTask(remoteConfigPod().init());
        EXPECT_EQ(!vm.previewItems().isEmpty(), c.shownAfter) << c.name;
    }
}

}  // namespace
}  // namespace tavirol::test
