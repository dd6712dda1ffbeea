// The synced settings whose owners stand behind narrow interfaces (reminder switches, the
// interface language) and the revealed tips: what each reads, and what a value from the
// backend changes, key by key, with values of the wrong shape ignored.
#include "repository_test_base.h"
#include "shared/models/feature_reveal.h"
#include "shared/repositories/feature_reveal_repository.h"
#include "shared/services/words_sync/synced_settings.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Keeps the switches in memory. A set is recorded in call order and also changes the map, so a
// test can check which calls were made while later reads see their effect.
class FakeReminderSwitches final : public SyncedReminderSettings {
public:
    std::map<QString, bool> current;
    std::vector<std::pair<QString, bool>> sets;
    QCoro::Task<std::map<QString, bool>> switches() override { co_return std::as_const(current); }
    QCoro::Task<void> set(QString key, bool on) override {
        sets.emplace_back(key, on);
        current[key] = on;
        co_return;
    }
};

class FakeUiLanguage final : public SyncedUiLanguage {
public:
    // Two kinds of nothing are kept apart here: an empty optional means the setting can't be read
    // at all, while a JSON null is a readable value.
    std::optional<Json> value;
    QStringList selected;
    std::optional<Json> read() override { return value; }
    QCoro::Task<void> select(QString tag) override {
        selected.push_back(tag);
        co_return;
    }
};

class SyncedSettingDefinitionTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        // The fakes go in before syncedSettings() runs, so they are found whether a definition
        // looks up its owner when it is built or when it is called.
        syncedReminderSettingsPod.overrideWith(reminders);
        syncedUiLanguagePod.overrideWith(language);
        // emplace receives references, and the pair builds its key before its value, so the name
        // is still intact when the definition is moved from.
        for (auto& d : syncedSettings()) definitions.emplace(d.name, std::move(d));
    }
    void TearDown() override {
        // The pods live outside the fixture, so both are given null before the base fixture is
        // torn down.
        syncedReminderSettingsPod.overrideWith(nullptr);
        syncedUiLanguagePod.overrideWith(nullptr);
        RepositoryTest::TearDown();
    }
    // at() throws for a name that isn't defined, so a misspelt or renamed setting fails the test
    // instead of passing unread.
    SyncedSettingValue read(const char* name) { return runTask(definitions.at(name).read(QStringLiteral("u1"))); }
    void write(const char* name, Json value) { runTask(definitions.at(name).write(QStringLiteral("u1"), std::move(value))); }

    std::shared_ptr<FakeReminderSwitches> reminders = std::make_shared<FakeReminderSwitches>();
    std::shared_ptr<FakeUiLanguage> language = std::make_shared<FakeUiLanguage>();
    std::map<QString, SyncedSettingDefinition> definitions;
};

TEST_F(SyncedSettingDefinitionTest, ReminderSwitchesChangeOnlyWhereTheBackendDiffersInTheirOrder) {
    reminders->current = {{"practice", true}, {"streakAlerts", false}};  // the rest at their defaults
    // Comparing the dumped text checks the order of the keys as well as their values.
    EXPECT_EQ(definitions.at("reminders").defaultValue.dump(),
              R"({"practice":true,"smartScheduling":false,"streakAlerts":true,"freezeUsed":true,"comebacks":true})");
    const auto before = read("reminders");
    ASSERT_TRUE(before);
    // What is stored lies over the defaults: streakAlerts is false against a default of true, and
    // the three switches absent from the fake come out at their default values.
    EXPECT_EQ(before->dump(),
              R"({"practice":true,"smartScheduling":false,"streakAlerts":false,"freezeUsed":true,"comebacks":true})");

    write("reminders", Json::array({true}));  // not an object
    // Of five keys, two lead to a set: practice is already true, streakAlerts is a string instead
    // of a bool, and somethingElse is no known switch.
    write("reminders", Json{{"comebacks", false}, {"practice", true}, {"streakAlerts", "yes"}, {"smartScheduling", true},
                            {"somethingElse", false}});
    // comebacks is written first in the value, yet smartScheduling is set first, so the calls
    // follow the definition's order. An effect of the array written earlier would show here too.
    EXPECT_EQ(reminders->sets, (std::vector<std::pair<QString, bool>>{{"smartScheduling", true}, {"comebacks", false}}));
}

TEST_F(SyncedSettingDefinitionTest, TheInterfaceLanguageIsReadWhenThereIsOneAndSelectedByTag) {
    EXPECT_FALSE(read("ui_language"));  // no interface yet: unavailable
    language->value = Json(nullptr);    // chosen automatically
    // Presence is checked apart from the content, because null is itself a value here.
    ASSERT_TRUE(read("ui_language"));
    EXPECT_TRUE(read("ui_language")->is_null());

    write("ui_language", Json(5));
    write("ui_language", Json(nullptr));
    write("ui_language", Json("de-DE"));
    // One selection after three writes: neither the number nor the null reaches the owner.
    EXPECT_EQ(language->selected, QStringList{"de-DE"});
}

TEST_F(SyncedSettingDefinitionTest, TipsSeenAreRevealedFromTheBackendAndReadSortedWithoutUnknownTexts) {
    const auto& tips = definitions.at("tips_seen");
    EXPECT_TRUE(tips.mergeable);
    // With nothing revealed the value is an empty array, not an unavailable setting.
    EXPECT_EQ(read("tips_seen")->dump(), "[]");

    const QString manage = FeatureRevealCodes::toStored(FeatureRevealCode::manageWords);
    const QString list = FeatureRevealCodes::toStored(FeatureRevealCode::listOfWords);
    write("tips_seen", Json{{"a", 1}});  // not an array
    // Five elements leave two tips: one text names no tip, 7 is not a string, and manage is given
    // twice.
    write("tips_seen", Json::array({manage.toStdString(), "notATip", 7, list.toStdString(), manage.toStdString()}));
    write("tips_seen", Json::array({list.toStdString()}));  // already revealed: nothing twice
    const auto revealed = runTask(FeatureRevealRepository().getRevealedFeatures(QStringLiteral("u1")));
    EXPECT_EQ(revealed.size(), 2u);
    // The expected order is worked out by sorting the stored texts, so the test doesn't rely on
    // which of the two comes first.
    QStringList sorted{manage, list};
    sorted.sort();
    EXPECT_EQ(read("tips_seen")->dump(), Json::array({sorted[0].toStdString(), sorted[1].toStdString()}).dump());
}

}  // namespace
}  // namespace tavirol::test
