// HomeWidgetWords (the choice of the widget's terms), HomeWidgetWord's payload object and
// HomeWidgetSettings with its notifier.
#include "home_widget_test_support.h"
#include "platform/key_value_store.h"
#include "platform/product_analytics_sink.h"
#include "shared/services/home_widget/home_widget_settings.h"
#include "shared/services/home_widget/home_widget_word.h"
#include "support/fake_cloud.h"
#include "support/fake_key_value_store.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Keeps the order of the words, so a comparison checks the sorting as well as the choice.
std::vector<std::int64_t> idsOf(const std::vector<HomeWidgetWord>& words) {
    std::vector<std::int64_t> ids;
    for (const auto& w : words) ids.push_back(w.id);
    return ids;
}

// The deck holds 105 terms, of which the learned one and three unusable ones drop out. That leaves
// 101 for 60 places, so filtering, sorting and the limit all show in the result.
TEST(HomeWidgetWords, SelectionOrderLimitsAndDroppedTerms) {
    std::vector<WordRef> deck;
    // 100 qualifying terms in reverse review order, plus learned ones due first.
    for (int i = 0; i < 100; ++i) deck.push_back(widgetTerm({.id = 100 + i, .nextReviewSeconds = 1000 - i}));
    // Due before the other terms, so it would take the first place if learned terms were not
    // filtered out.
    deck.push_back(widgetTerm({.id = 1, .nextReviewSeconds = 0, .learned = true}));
    // Too long, empty translation, blank text: dropped, and the next in review order takes their place.
    deck.push_back(widgetTerm({.id = 2, .text = QString(41, QLatin1Char('a')), .nextReviewSeconds = 1}));
    deck.push_back(widgetTerm({.id = 3, .translation = QStringLiteral("  "), .nextReviewSeconds = 1}));
    deck.push_back(widgetTerm({.id = 4, .text = QStringLiteral("   "), .nextReviewSeconds = 1}));
    // Exactly at the length limit and due at second 2, ahead of the numbered terms, which start at
    // second 901.
    deck.push_back(widgetTerm({.id = 5, .text = QString(40, QLatin1Char('b')), .nextReviewSeconds = 2}));

    const auto words = HomeWidgetWords::of(deck);
    ASSERT_EQ(words.size(), 60u);
    EXPECT_EQ(words.front().id, 5);  // 40 units is taken
    std::vector<std::int64_t> expected{5};
    // The higher the id, the earlier the review: 199 is due at 901 and 100 at 1000. After id 5
    // there are 59 places, filled by ids 199 down to 141.
    for (int i = 99; expected.size() < 60; --i) expected.push_back(100 + i);
    EXPECT_EQ(idsOf(words), expected);
}

TEST(HomeWidgetWords, TextLengthCountsUtf16Units) {
    // 20 emoji are 40 UTF-16 units; 21 are 42.
    QString twenty, twentyOne;
    // Each character is four bytes in UTF-8 and a surrogate pair in the QString, so counting bytes
    // or code points would give 80 or 20 instead of 40.
    for (int i = 0; i < 20; ++i) twenty += QString::fromUtf8("\xF0\x9F\x90\xB1");
    twentyOne = twenty + QString::fromUtf8("\xF0\x9F\x90\xB1");
    // The longer text comes first and both have the same review time, so only the length rule can
    // remove it.
    const auto words = HomeWidgetWords::of({widgetTerm({.id = 1, .text = twentyOne}), widgetTerm({.id = 2, .text = twenty})});
    EXPECT_EQ(idsOf(words), std::vector<std::int64_t>{2});
}

// Covers a term without details, one with full details and one whose details are empty. The shown
// word keeps the source of its picture, while the payload takes the local file paths as arguments
// to toJson.
TEST(HomeWidgetWords, DetailsAndPayloadObject) {
    // The padded text comes back trimmed, and a term without details still yields a word, with an
    // empty prefix rather than a missing one.
    const auto bare = HomeWidgetWords::shown(*widgetTerm({.id = 7, .text = QStringLiteral(" Dog ")}));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->text, QStringLiteral("Dog"));
    EXPECT_EQ(bare->prefix, QString());
    EXPECT_FALSE(bare->transcription);
    EXPECT_FALSE(bare->pictureSource);

    const auto rich = HomeWidgetWords::shown(*widgetTerm({.id = 8, .text = QStringLiteral("Haus"), .translation = QStringLiteral("Дом"),
                                                         .withDetails = true, .prefix = QStringLiteral(" das "),
                                                         .transcription = QStringLiteral("haʊ̯s"),
                                                         .picture = QStringLiteral("https://x/p.jpg")}));
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->prefix, QStringLiteral("das"));
    EXPECT_EQ(rich->pictureSource, QStringLiteral("https://x/p.jpg"));
    ASSERT_TRUE(rich->transcription);
    // The transcription in the expected text is read back from the word, so this check covers its
    // place in the payload and not its exact form.
    EXPECT_EQ(rich->toJson(QStringLiteral("/g/p.png"), std::nullopt).dump(),
              R"({"id":8,"text":"Haus","translation":"Дом","prefix":"das","transcription":")" +
                  rich->transcription->toStdString() + R"(","picture":"/g/p.png","sound":null})");
    // The last argument switches the transcription off: the key stays, with null as its value, so
    // the object has the same shape either way.
    EXPECT_EQ(rich->toJson(std::nullopt, QStringLiteral("/s.mp3"), false).dump(),
              R"({"id":8,"text":"Haus","translation":"Дом","prefix":"das","transcription":null,"picture":null,"sound":"/s.mp3"})");
    // Details without a transcription give null even with sound-out on.
    const auto plain = HomeWidgetWords::shown(*widgetTerm({.id = 9, .text = QStringLiteral("Cat"), .translation = QStringLiteral("Kot"), .withDetails = true}));
    EXPECT_EQ(plain->toJson(std::nullopt, std::nullopt).dump(),
              R"({"id":9,"text":"Cat","translation":"Kot","prefix":"","transcription":null,"picture":null,"sound":null})");
}

// Stands on the plain gtest base, so it has to install its own store and analytics sink.
class HomeWidgetSettingsNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = std::make_shared<FakeKeyValueStore>();
        keyValueStorePod.overrideWith(prefs);
        analytics = std::make_shared<FakeProductAnalyticsSink>();
        productAnalyticsSinkPod.overrideWith(analytics);
    }
    // Overrides live in a global registry; without the reset they would carry over into the next
    // test.
    void TearDown() override { PodRegistry::resetAll(); }
    std::shared_ptr<FakeKeyValueStore> prefs;
    std::shared_ptr<FakeProductAnalyticsSink> analytics;
};

// Each setting falls back by itself when its key is missing or its stored name is unknown, and a
// store that cannot be read gives the full defaults.
TEST_F(HomeWidgetSettingsNotifierTest, LoadsStoredChoicesAndFallsBack) {
    struct Case {
        const char* name;
        std::optional<QString> interval;
        std::optional<bool> soundOut;
        HomeWidgetSettings expected;
    };
    for (const Case& c : {Case{"nothing stored", std::nullopt, std::nullopt, {HomeWidgetInterval::minutes5, true}},
                          Case{"stored", QStringLiteral("hour1"), false, {HomeWidgetInterval::hour1, false}},
                          Case{"unknown name", QStringLiteral("minutes7"), std::nullopt, {HomeWidgetInterval::minutes5, true}}}) {
        SCOPED_TRACE(c.name);
        prefs->values.clear();
        if (c.interval) prefs->values.insert(HomeWidgetSettingsNotifier::kIntervalKey, *c.interval);
        if (c.soundOut) prefs->values.insert(HomeWidgetSettingsNotifier::kSoundOutKey, *c.soundOut);
        // A new notifier for each case, because the values are loaded for each instance and must
        // come from the store as just filled.
        HomeWidgetSettingsNotifier notifier;
        runTask(notifier.ready());
        EXPECT_EQ(notifier.state(), c.expected);
    }
    // The sound-out switch is not part of this object; it shows in the payload through the
    // transcription of each word.
    EXPECT_EQ(HomeWidgetSettings{}.toJson().dump(), R"({"intervalSeconds":300})");
    // 30 minutes times 60 gives 1800 seconds.
    EXPECT_EQ((HomeWidgetSettings{HomeWidgetInterval::minutes30, true}).toJson().dump(), R"({"intervalSeconds":1800})");

    prefs->failReads = true;
    HomeWidgetSettingsNotifier failing;
    runTask(failing.ready());
    EXPECT_EQ(failing.state(), HomeWidgetSettings::defaultFor());
}

// A change waits for the load, is applied to the loaded values, then logged and saved. Setting a
// value that is already in force does none of this.
TEST_F(HomeWidgetSettingsNotifierTest, ChangesApplyOnLoadedValuesLogAndSave) {
    prefs->values.insert(HomeWidgetSettingsNotifier::kSoundOutKey, false);
    HomeWidgetSettingsNotifier notifier;
    int changes = 0;
    QObject::connect(&notifier, &HomeWidgetSettingsNotifier::changed, [&] { ++changes; });
    // Asked before the load: applied on top of the loaded sound-out switch.
    runTask(notifier.setInterval(HomeWidgetInterval::minutes15));
    // The false comes from the store, not from the default of true. A change applied before the
    // load had finished would have lost it.
    EXPECT_EQ(notifier.state(), (HomeWidgetSettings{HomeWidgetInterval::minutes15, false}));
    EXPECT_EQ(prefs->values.value(HomeWidgetSettingsNotifier::kIntervalKey).toString(), QStringLiteral("minutes15"));

    // Counts are taken after the first change, so the checks below see just the repeated call.
    const int writes = prefs->writeCount;
    const int before = changes;
    runTask(notifier.setInterval(HomeWidgetInterval::minutes15));  // unchanged: nothing
    EXPECT_EQ(prefs->writeCount, writes);
    EXPECT_EQ(changes, before);

    runTask(notifier.setShowSoundOut(true));
    EXPECT_TRUE(prefs->values.value(HomeWidgetSettingsNotifier::kSoundOutKey).toBool());
    // Two events after three calls show that the repeated interval was not logged either.
    ASSERT_TRUE(waitUntil([&] { return analytics->events.size() == 2; }));
    EXPECT_EQ(analytics->events[0].first, QStringLiteral("home_widget_setting_changed"));
    EXPECT_EQ(analytics->events[0].second.dump(), R"({"setting":"interval","state":"minutes15"})");
    EXPECT_EQ(analytics->events[1].second.dump(), R"({"setting":"sound_out","state":"on"})");

    // A failed save keeps the change for this process.
    prefs->failWrites = true;
    // The task must finish normally although the write fails, and the state keeps the new value.
    runTask(notifier.setShowSoundOut(false));
    EXPECT_FALSE(notifier.state().showSoundOut);
}

}  // namespace
}  // namespace tavirol::test
