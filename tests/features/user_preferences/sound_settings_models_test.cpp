// The sound section over the real preference service, and the listening sections over a fake
// listening-settings source.
#include "features/user_preferences/sound_settings_models.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/haptics.h"
#include "shared/repository_test_base.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_haptics.h"

namespace tavirol::test {
namespace {

// Drives the models behind the sound and listening settings the way taps on the page would, then
// reads back stored preferences, model values and recorded side effects. The fixture signs a user
// in and puts fakes behind the haptics, effects and listening pods before a test body creates its
// model. It keeps shared pointers to the same fakes, so a test can seed them first and inspect
// them afterwards. Sound choices go through the preference service, while listening choices stay
// in the fake's own value.
class RecordingEffects final : public SettingsSoundEffects {
public:
    int positives = 0;
    void playPositiveSound() override { ++positives; }
};

// Keeps the listening settings as the notifier's contract says: at least one content type,
// 1..10 plays, 0..3 s of pause in steps of 0.5.
class FakeListeningSettings final : public ListeningSettingsSource {
public:
    ListeningSettingsView value;
    int saves = 0;
    ListeningSettingsView state() const override { return value; }
    // Merges just the fields the change carries into a copy, so a change holding playExample alone
    // leaves the other two flags as they were.
    QCoro::Task<void> updateSettings(ListeningSettingsChange c) override {
        auto next = value;
        if (c.playTerm) next.playTerm = *c.playTerm;
        if (c.playTranslation) next.playTranslation = *c.playTranslation;
        if (c.playExample) next.playExample = *c.playExample;
        // Term is the fallback whichever flag was cleared last: with example alone on, switching
        // it off ends with term on, not with example kept.
        if (!next.playTerm && !next.playTranslation && !next.playExample) next.playTerm = true;
        set(next);
        co_return;
    }
    QCoro::Task<void> plusRepetitionCount() override { return stepPlays(+1); }
    QCoro::Task<void> minusRepetitionCount() override { return stepPlays(-1); }
    QCoro::Task<void> plusPauseDuration() override { return stepPause(+0.5); }
    QCoro::Task<void> minusPauseDuration() override { return stepPause(-0.5); }

private:
    QCoro::Task<void> stepPlays(int d) {
        auto next = value;
        // From 10 a plus gives 11 and is cut back to 10; from 1 a minus gives 0 and is raised to
        // 1. Naming std::int64_t puts the sum and the int bounds in one type, which std::clamp
        // requires.
        next.repetitionCount = std::clamp<std::int64_t>(next.repetitionCount + d, 1, 10);
        set(next);
        co_return;
    }
    QCoro::Task<void> stepPause(double d) {
        auto next = value;
        next.pauseSeconds = std::clamp(next.pauseSeconds + d, 0.0, 3.0);
        set(next);
        co_return;
    }
    // The value is stored before changed() fires, so a listener that calls state() from its slot
    // reads the new settings. A step cut back at a limit comes through here too and still signals.
    void set(const ListeningSettingsView& next) {
        value = next;
        ++saves;
        emit changed();
    }
};

class SoundSettingsTest : public RepositoryTest {
protected:
    // The base set-up runs first, then the sign-in and the overrides; ready() comes last, so a
    // test body starts with the user signed in and the fakes in place.
    void SetUp() override {
        RepositoryTest::SetUp();
        signIn(QStringLiteral("u1"));
        haptics = std::make_shared<FakeHaptics>();
        hapticsPod.overrideWith(haptics);
        effects = std::make_shared<RecordingEffects>();
        settingsSoundEffectsPod.overrideWith(effects);
        listening = std::make_shared<FakeListeningSettings>();
        listeningSettingsSourcePod.overrideWith(listening);
        run(userPreferencesPod().ready());
    }
    // Static, so the waitUntil lambdas can call it without capturing the fixture. It asks the
    // service again on each call, which is how the tests see a change.
    static const UserPreference& prefs() { return userPreferencesPod().state(); }
    std::shared_ptr<FakeHaptics> haptics;
    std::shared_ptr<RecordingEffects> effects;
    std::shared_ptr<FakeListeningSettings> listening;
};

using SoundSectionModelTest = SoundSettingsTest;

TEST_F(SoundSectionModelTest, SoundsOffTakesTranslationPlaybackAndSoundOnlyCardsWithIt) {
    // Translation playback is switched on first; otherwise its being off at the end would prove
    // nothing.
    run(userPreferencesPod().setPlayingTranslation(true));
    SoundSectionModel sound;
    ASSERT_TRUE(sound.sounds());
    ASSERT_TRUE(sound.playTranslation());
    sound.toggleSounds();
    // toggleSounds() gives the test nothing to run to its end, so the stored flag is polled before
    // the dependent values are read.
    ASSERT_TRUE(waitUntil([] { return !prefs().enableSounds; }));
    EXPECT_FALSE(sound.playTranslation());
    EXPECT_FALSE(prefs().flashcardLearningPreferences.cardTypeSoundOnly);
}

TEST_F(SoundSectionModelTest, EffectsFollowSoundsUntilSetAndPlayOnceWhenTurnedOn) {
    ASSERT_FALSE(prefs().enableSoundEffects.has_value());
    SoundSectionModel sound;
    EXPECT_TRUE(sound.soundEffects());
    // Works on a copy with sounds off and effects unset. With no value of their own, effects read
    // true while sounds are on and false once they are off.
    UserPreference quiet = prefs();
    quiet.enableSounds = false;
    quiet.enableSoundEffects.reset();
    run(userPreferencesPod().updateCurrentUserPreferences(quiet));
    ASSERT_FALSE(prefs().enableSoundEffects.has_value());
    EXPECT_FALSE(sound.soundEffects()) << "unset effects follow sounds";

    // The tap flips the value shown, not the stored one: unset with sounds off shows false, so
    // true is stored even though sounds stay off.
    run(sound.switchSoundEffects());
    EXPECT_EQ(prefs().enableSoundEffects, std::optional<bool>(true)) << "the first tap stores an explicit value";
    EXPECT_EQ(effects->positives, 1);
    run(sound.switchSoundEffects());
    EXPECT_EQ(prefs().enableSoundEffects, std::optional<bool>(false));
    EXPECT_EQ(effects->positives, 1) << "no sound when turned off";
}

TEST_F(SoundSectionModelTest, VibrationOnGivesOneMediumImpactOffGivesNone) {
    SoundSectionModel sound;
    // The first switch turns vibration off, so it starts on here; the haptics list must still be
    // empty before the second switch adds its one entry.
    run(sound.switchVibration());
    EXPECT_FALSE(prefs().enableVibration);
    EXPECT_TRUE(haptics->calls.isEmpty());
    run(sound.switchVibration());
    EXPECT_TRUE(prefs().enableVibration);
    EXPECT_EQ(haptics->calls, QStringList{"medium"});
}

using ListeningSectionsModelTest = SoundSettingsTest;

TEST_F(ListeningSectionsModelTest, TheLastContentTypeStaysOn) {
    // Written straight into the field, so changed() does not fire; the model is created after it.
    listening->value = {.playTerm = true, .playTranslation = false, .playExample = false};
    ListeningSectionsModel model;
    model.toggleContent(QStringLiteral("term"));
    EXPECT_TRUE(model.playTerm());
    model.toggleContent(QStringLiteral("example"));
    EXPECT_TRUE(model.playExample());
    // Example is on by now, so term can go off without leaving the content empty.
    model.toggleContent(QStringLiteral("term"));
    EXPECT_FALSE(model.playTerm());
}

TEST_F(ListeningSectionsModelTest, PlaysAndPauseStopAtTheirEnds) {
    // Haptics differ at the limits: a plays step gives a light tap even when the count stays at 10
    // or 1, while a pause step that cannot move gives none.
    struct Case {
        const char* name;
        std::int64_t plays;
        double pause;
        void (ListeningSectionsModel::*step)();
        std::int64_t playsAfter;
        QString pauseAfter;
        QStringList haptics;
    } cases[] = {
        {"plays at 10, plus", 10, 0.5, &ListeningSectionsModel::plusRepetition, 10, "0.5", {"light"}},
        {"plays at 1, minus", 1, 0.5, &ListeningSectionsModel::minusRepetition, 1, "0.5", {"light"}},
        {"plays at 4, plus", 4, 0.5, &ListeningSectionsModel::plusRepetition, 5, "0.5", {"light"}},
        {"pause at 3, plus", 1, 3.0, &ListeningSectionsModel::plusPause, 1, "3.0", {}},
        {"pause at 0, minus", 1, 0.0, &ListeningSectionsModel::minusPause, 1, "0.0", {}},
        {"pause at 0.5, minus", 1, 0.5, &ListeningSectionsModel::minusPause, 1, "0.0", {"light"}},
        {"pause at 2.5, plus", 1, 2.5, &ListeningSectionsModel::plusPause, 1, "3.0", {"light"}},
    };
    for (const auto& c : cases) {
        listening->value.repetitionCount = c.plays;
        listening->value.pauseSeconds = c.pause;
        // The cases share one haptics fake, so taps from the case before must be dropped.
        haptics->calls.clear();
        ListeningSectionsModel model;
        (model.*c.step)();
        EXPECT_EQ(model.repetitionCount(), c.playsAfter) << c.name;
        EXPECT_EQ(model.pauseText(), c.pauseAfter) << c.name;
        EXPECT_EQ(haptics->calls, c.haptics) << c.name;
        EXPECT_EQ(model.repetitionMinusDimmed(), c.playsAfter <= 1) << c.name;
        // Dimming follows the value after the step: 2.5 plus 0.5 reads "3.0" and dims plus at
        // once.
        EXPECT_EQ(model.pausePlusDimmed(), c.pauseAfter == "3.0") << c.name;
    }
}

}  // namespace
}  // namespace tavirol::test
