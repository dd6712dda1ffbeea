// The lesson settings' view models over the real preference service on the test's database.
#include "features/user_preferences/lesson_settings_models.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/haptics.h"
#include "shared/repository_test_base.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_haptics.h"

namespace tavirol::test {
namespace {

// Stands in for the source of the language pair. A test changes value before it builds a model, to
// see the settings for another language.
class FixedPair final : public SettingsPairSource {
public:
    // The first code is the language being learned, the second the one translated into: Spanish
    // from English by default.
    LanguagePair value = LanguagePair::fromLanguageCodes(QStringLiteral("es"), QStringLiteral("en"));
    LanguagePair pair() const override { return value; }
};

class LessonSettingsTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        signIn(QStringLiteral("u1"));
        haptics = std::make_shared<FakeHaptics>();
        hapticsPod.overrideWith(haptics);
        pair = std::make_shared<FixedPair>();
        settingsPairSourcePod.overrideWith(pair);
        // Waits until the signed-in user's preferences are ready, so that tests do not read or
        // change them while they are still loading.
        run(userPreferencesPod().ready());
    }
    // Returns a copy. Changing it has no effect until it is passed to store.
    static FlashcardLearningPreferences prefs() { return userPreferencesPod().state().flashcardLearningPreferences; }
    // Replaces just the flashcard part of the current state, keeps the other preferences as they
    // are, and returns when the update is done.
    static void store(FlashcardLearningPreferences p) {
        run(userPreferencesPod().updateCurrentUserPreferences(
            userPreferencesPod().state().copyWith({.flashcardLearningPreferences = p})));
    }
    template <class F>
    static void waitFor(F done) {
        // A timeout is recorded as a failure but does not stop the test, so the checks after it
        // still run.
        EXPECT_TRUE(waitUntil(done)) << "the preferences did not change in time";
    }
    std::shared_ptr<FakeHaptics> haptics;
    // Shared with the pod, so a new value set here is what the models get from the source.
    std::shared_ptr<FixedPair> pair;
};

using SessionSizeSelectorModelTest = LessonSettingsTest;

// Steps stay within 15 to 100. From 15 down or 100 up nothing moves and no haptic is played, while
// 95 to 100 and 20 to 15 are real steps onto a limit and do play one.
TEST_F(SessionSizeSelectorModelTest, StepsByFiveWithinTheLimitsAndDoesNothingAtTheEnds) {
    const struct {
        int start;
        int delta;
        int shown;
        bool haptic;
    } cases[] = {
        {25, +5, 30, true}, {25, -5, 20, true}, {15, -5, 15, false}, {100, +5, 100, false}, {95, +5, 100, true}, {20, -5, 15, true},
    };
    for (const auto& c : cases) {
        auto p = prefs();
        // The stepper ignores steps in an unlimited session, so the limit has to be on for these
        // cases.
        p.isUnlimitedSession = false;
        p.sessionWordsLimit = c.start;
        store(p);
        SessionSizeSelectorModel model;
        ASSERT_EQ(model.size(), c.start);
        // Drops earlier calls, so the list compared below holds this step's haptic and nothing
        // else.
        haptics->calls.clear();
        run(model.stepBy(c.delta));
        EXPECT_EQ(model.size(), c.shown) << c.start << c.delta;
        EXPECT_EQ(prefs().sessionWordsLimit, c.shown) << c.start << c.delta;
        EXPECT_EQ(haptics->calls, c.haptic ? QStringList{"light"} : QStringList{}) << c.start << c.delta;
        // Dimming depends on the size after the step: 20 - 5 gives 15, which dims minus at once.
        EXPECT_EQ(model.minusDimmed(), c.shown <= 15);
        EXPECT_EQ(model.plusDimmed(), c.shown >= 100);
    }
}

// Zero can be stored while the session is unlimited, and is then shown as it is. Switching to a
// limited session must replace it, as it lies below the smallest size; the model and the store
// both become 25.
TEST_F(SessionSizeSelectorModelTest, LimitingWithAStoredZeroShowsAndStores25) {
    auto p = prefs();
    p.isUnlimitedSession = true;
    p.sessionWordsLimit = 0;
    store(p);
    SessionSizeSelectorModel model;
    EXPECT_EQ(model.size(), 0);
    run(model.stepBy(+5));
    EXPECT_EQ(prefs().sessionWordsLimit, 0) << "the stepper does nothing while unlimited";
    run(model.switchUnlimited());
    EXPECT_FALSE(model.unlimited());
    EXPECT_EQ(model.size(), 25);
    EXPECT_FALSE(prefs().isUnlimitedSession);
    EXPECT_EQ(prefs().sessionWordsLimit, 25);
}

TEST_F(SessionSizeSelectorModelTest, TakesPreferencesThatChangeElsewhere) {
    // Built before the change, so the new values must reach a model that already exists.
    SessionSizeSelectorModel model;
    auto p = prefs();
    p.isUnlimitedSession = false;
    p.sessionWordsLimit = 60;
    store(p);
    EXPECT_FALSE(model.unlimited());
    EXPECT_EQ(model.size(), 60);
}

using CardTypesSectionModelTest = LessonSettingsTest;

// Lists the type numbers of the rows where the field is true, in row order. A row without the
// field counts as false.
QList<int> typesOf(const QVariantList& rows, const char* field) {
    QList<int> out;
    for (const auto& r : rows) {
        if (r.toMap().value(QString::fromLatin1(field)).toBool()) out << r.toMap().value("type").toInt();
    }
    return out;
}

// At least one card type that the user can see must stay on, so the last one is locked. A stored
// typing setting does not count for a language that hides typing: Japanese with pairs and typing
// on has one enabled type, not two.
TEST_F(CardTypesSectionModelTest, TheLastEnabledShownTypeIsDisabledAndTypingCountsOnlyWhereShown) {
    const int matchPairs = static_cast<int>(RepetitionWordCardType::matchPairs);
    const int typing = static_cast<int>(RepetitionWordCardType::typingMode);
    struct Case {
        const char* name;
        const char* learning;
        bool typingOn;
        int rows;
        int enabled;
        QList<int> disabled;
    } cases[] = {
        {"Spanish, pairs and typing", "es", true, 7, 2, {}},
        {"Spanish, only pairs", "es", false, 7, 1, {matchPairs}},
        {"Japanese hides typing, which does not count", "ja", true, 6, 1, {matchPairs}},
    };
    for (const auto& c : cases) {
        pair->value = LanguagePair::fromLanguageCodes(QString::fromLatin1(c.learning), QStringLiteral("en"));
        FlashcardLearningPreferences p = prefs();
        // Turns the other types off, which leaves pairs and, depending on the case, typing.
        p.cardTypeLearningText = p.cardTypeTranslationText = p.cardTypeSoundOnly = false;
        p.cardTypeOneOfFourTerm = p.cardTypeOneOfFourTranslation = false;
        p.cardTypeMatchPairs = true;
        p.cardTypeTypingMode = c.typingOn;
        store(p);
        CardTypesSectionModel model;
        const auto rows = model.rows();
        EXPECT_EQ(rows.size(), c.rows) << c.name;
        EXPECT_EQ(model.enabledCount(), c.enabled) << c.name;
        EXPECT_EQ(typesOf(rows, "disabled"), c.disabled) << c.name;
        // Typing is on in the rows only if it is both stored and shown. The Japanese case has it
        // stored but has six rows, so it must be absent.
        EXPECT_EQ(typesOf(rows, "on").contains(typing), c.typingOn && c.rows == 7) << c.name;
    }
    // Relies on the loop ending with the Japanese case: the pair is still set to it, and the first
    // title names that language.
    EXPECT_EQ(CardTypesSectionModel().rows().first().toMap().value("title").toString(), QStringLiteral("Japanese first"));
}

TEST_F(CardTypesSectionModelTest, OtherTypesCanStillBeTurnedOnAndSoundOnlyTurnsSoundsOn) {
    FlashcardLearningPreferences p = prefs();
    p.cardTypeLearningText = p.cardTypeTranslationText = p.cardTypeSoundOnly = false;
    // Match pairs is left as it was, so it is the single type on before the toggle and the count
    // of 2 below includes it.
    p.cardTypeOneOfFourTerm = p.cardTypeOneOfFourTranslation = p.cardTypeTypingMode = false;
    store(p);
    // Sounds are turned off first, so finding them on later shows that the toggle did it.
    run(userPreferencesPod().setEnableSounds(false));
    CardTypesSectionModel model;
    model.toggle(static_cast<int>(RepetitionWordCardType::soundOnly));
    // toggle does not hand back a task to wait for, so the stored preference is watched instead.
    waitFor([] { return prefs().cardTypeSoundOnly; });
    EXPECT_TRUE(userPreferencesPod().state().enableSounds);
    EXPECT_EQ(model.enabledCount(), 2);
    EXPECT_TRUE(typesOf(model.rows(), "disabled").isEmpty());
}

using CardDetailsSectionModelTest = LessonSettingsTest;

// An unknown key gives an empty map, whose values read as false or empty. A wrong key would thus
// look like a row that is off.
QVariantMap rowByKey(const QVariantList& rows, const QString& key) {
    for (const auto& r : rows) {
        if (r.toMap().value("key").toString() == key) return r.toMap();
    }
    return {};
}

TEST_F(CardDetailsSectionModelTest, FrontRowsAreTheFrontDetailsWithStableKeys) {
    CardDetailsSectionModel model;
    QStringList keys;
    for (const auto& r : model.frontRows()) keys << r.toMap().value("key").toString();
    EXPECT_EQ(keys, (QStringList{"card-detail-front-picture", "card-detail-front-partOfSpeech", "card-detail-front-pronunciation",
                                 "card-detail-front-soundsLike", "card-detail-front-memoryBar"}));
    EXPECT_EQ(model.backRows().size(), 12);
    // The description names the language being learned, here Spanish from the fixture's default
    // pair.
    EXPECT_EQ(rowByKey(model.frontRows(), "card-detail-front-pronunciation").value("description").toString(),
              QStringLiteral("Spanish first"));
}

// With the example hidden, the row for its translation is shown as off and locked, but its own
// stored setting is kept. Showing the example again brings that setting back. The second argument
// of toggle is false for the back of the card.
TEST_F(CardDetailsSectionModelTest, ExampleTranslationFollowsTheBackExample) {
    CardDetailsSectionModel model;
    const QString example = "card-detail-back-example";
    const QString translation = "card-detail-back-exampleTranslation";
    const int exampleDetail = static_cast<int>(LessonCardDetail::example);
    const int translationDetail = static_cast<int>(LessonCardDetail::exampleTranslation);
    // The first toggle below is meant to turn the example off, so it has to be on here. This also
    // proves that the key finds a row.
    ASSERT_TRUE(rowByKey(model.backRows(), example).value("on").toBool());
    // Remembered before the example goes off, because afterwards the row reads off whatever is
    // stored.
    const bool storedTranslation = rowByKey(model.backRows(), translation).value("on").toBool();

    model.toggle(exampleDetail, false);
    waitFor([&] { return !rowByKey(model.backRows(), example).value("on").toBool(); });
    auto row = rowByKey(model.backRows(), translation);
    EXPECT_TRUE(row.value("disabled").toBool());
    EXPECT_FALSE(row.value("on").toBool());
    const auto before = prefs();
    model.toggle(translationDetail, false);
    EXPECT_EQ(prefs(), before) << "a disabled row does not change";

    // The same call as before, now turning the example back on.
    model.toggle(exampleDetail, false);
    waitFor([&] { return rowByKey(model.backRows(), example).value("on").toBool(); });
    row = rowByKey(model.backRows(), translation);
    EXPECT_FALSE(row.value("disabled").toBool());
    EXPECT_EQ(row.value("on").toBool(), storedTranslation) << "the stored state comes back";
    // No other row on the back may be locked along with the translation.
    for (const auto& r : model.backRows()) {
        if (r.toMap().value("key") != translation) EXPECT_FALSE(r.toMap().value("disabled").toBool());
    }
}

TEST_F(CardDetailsSectionModelTest, ATapShowsOrHidesOneDetailOnOneSide) {
    CardDetailsSectionModel model;
    const QString key = "card-detail-front-memoryBar";
    // Reads the present state, so the test holds whichever way the detail is set by default.
    const bool was = rowByKey(model.frontRows(), key).value("on").toBool();
    // Passing true picks the front, the side whose rows and stored preference are checked next.
    model.toggle(static_cast<int>(LessonCardDetail::memoryBar), true);
    waitFor([&] { return rowByKey(model.frontRows(), key).value("on").toBool() != was; });
    EXPECT_EQ(prefs().shows(LessonCardDetail::memoryBar, CardSide::front), !was);
}

}  // namespace
}  // namespace tavirol::test
