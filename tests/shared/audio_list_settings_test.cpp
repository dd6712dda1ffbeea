/*
 * Checks how the audio list settings are loaded, edited and saved, with the notifier holding the
 * state and the database one record for the user. Loading without a record stores the start
 * values; loading an existing one takes its set fields into the state and writes nothing. Edits
 * are brought into range and then replace the stored record. Loading and saving both rebuild a
 * signature from the user, the three switches, the repetitions, the pause and the two voices, so
 * one string shows whether any of them differs.
 */
#include "listening_test_base.h"
#include "shared/services/audio_list_settings_service.h"

namespace tavirol::test {
namespace {

// The notifier's state and the database records are read separately, so a test can tell a value
// that was only changed from one that was stored.
class AudioListSettingNotifierTest : public ListeningTest {
protected:
    AudioListSettingNotifier& notifier() { return audioListStateProvider(); }
    std::vector<AudioListSettings> records() { return db().collection<AudioListSettings>().findAll(); }
};

TEST_F(AudioListSettingNotifierTest, ANewUserStoresTheStartValuesWithTheirSignature) {
    run(notifier().loadSettings());

    const auto stored = records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].userId, "u1");
    EXPECT_EQ(stored[0].playTerm, true);
    EXPECT_EQ(stored[0].playTranslation, true);
    EXPECT_EQ(stored[0].playExample, true);
    EXPECT_EQ(stored[0].repetitionCount, 1);
    EXPECT_EQ(stored[0].pauseDuration, 0.5);
    EXPECT_EQ(stored[0].settingsConfig, "u1-true-true-true-1-0.5-voice_en_US_A-voice_es_ES_B");
    EXPECT_FALSE(notifier().state().isChanged);
    EXPECT_TRUE(logText().contains("Getting settings"));
    EXPECT_TRUE(logText().contains("Saving settings"));
}

TEST_F(AudioListSettingNotifierTest, LoadingTakesTheStoredValuesAndKeepsTheStatesWhereOneIsUnset) {
    // Translation, example and pause are left unset here, so the state keeps its own true, true
    // and 0.5 for them.
    AudioListSettings synced;
    synced.userId = "u1";
    synced.playTerm = false;
    synced.repetitionCount = 10'000;  // the settings sync stores what it gets
    db().writeTxn([&] { db().collection<AudioListSettings>().put(synced); });
    // Set before loading to show that loading leaves the flag alone.
    notifier().setIsChanged(true);

    run(notifier().loadSettings());

    const auto& s = notifier().state();
    EXPECT_FALSE(s.playTerm);
    EXPECT_TRUE(s.playTranslation);
    // Loading does not limit the number. The same 10,000 given as an edit becomes 10.
    EXPECT_EQ(s.repetitionCount, 10'000);
    EXPECT_EQ(s.pauseDuration, 0.5);
    EXPECT_TRUE(s.isChanged);
    EXPECT_EQ(s.settingsConfig, "u1-false-true-true-10000-0.5-voice_en_US_A-voice_es_ES_B");
    // Loading stores nothing over a record that exists.
    EXPECT_EQ(records(), std::vector<AudioListSettings>{synced});
}

// The pause runs from 0 to 3 in steps of 0.5 and the repetitions from 1 to 10 in steps of one. A
// value outside goes to the nearest bound: 7.0 becomes 3.0, and 0 repetitions become 1.
TEST_F(AudioListSettingNotifierTest, EditsStayWithinTheirBoundsAndSpeakAtLeastOneText) {
    struct Step {
        const char* name;
        std::function<QCoro::Task<void>()> edit;
        std::int64_t repetitions;
        double pause;
    };
    auto& n = notifier();
    // The steps share one state, so their order matters: 2.5 plus one step gives 3.0, and the next
    // plus stays there. A step added in the middle changes what the later ones must expect.
    const std::vector<Step> steps{
        {"minus pause", [&] { return n.minusPauseDuration(); }, 1, 0.0},
        {"minus pause at 0", [&] { return n.minusPauseDuration(); }, 1, 0.0},
        {"minus repetitions at 1", [&] { return n.minusRepetitionCount(); }, 1, 0.0},
        {"a pause of 2.5", [&] { return n.updateSettings({.pauseDuration = 2.5}); }, 1, 2.5},
        {"plus pause", [&] { return n.plusPauseDuration(); }, 1, 3.0},
        {"plus pause at 3", [&] { return n.plusPauseDuration(); }, 1, 3.0},
        {"a pause of 7", [&] { return n.updateSettings({.pauseDuration = 7.0}); }, 1, 3.0},
        {"10,000 repetitions", [&] { return n.updateSettings({.repetitionCount = 10'000}); }, 10, 3.0},
        {"plus repetitions at 10", [&] { return n.plusRepetitionCount(); }, 10, 3.0},
        {"minus repetitions", [&] { return n.minusRepetitionCount(); }, 9, 3.0},
        {"no repetitions", [&] { return n.updateSettings({.repetitionCount = 0}); }, 1, 3.0},
        {"plus repetitions", [&] { return n.plusRepetitionCount(); }, 2, 3.0},
    };
    for (const auto& step : steps) {
        run(step.edit());
        EXPECT_EQ(n.state().repetitionCount, step.repetitions) << step.name;
        EXPECT_EQ(n.state().pauseDuration, step.pause) << step.name;
        ASSERT_EQ(records().size(), 1u) << step.name;  // every save replaces the user's record
        EXPECT_EQ(records()[0].repetitionCount, step.repetitions) << step.name;
        EXPECT_EQ(records()[0].pauseDuration, step.pause) << step.name;
    }
    // Each step was saved and the flag is still true, so saving does not clear it; that takes a
    // call to setIsChanged.
    EXPECT_TRUE(n.state().isChanged);

    // Switching every text off leaves the term on.
    run(n.updateSettings({.playTerm = false, .playTranslation = false, .playExample = false}));
    EXPECT_TRUE(n.state().playTerm);
    EXPECT_FALSE(n.state().playTranslation);
    // The 2 and the 3.0 are left over from the last step above. A whole pause keeps its decimal in
    // the signature, so "3" would not match.
    EXPECT_EQ(records()[0].settingsConfig, "u1-true-false-false-2-3.0-voice_en_US_A-voice_es_ES_B");
    n.setIsChanged(false);
    EXPECT_FALSE(n.state().isChanged);
}

TEST_F(AudioListSettingNotifierTest, AVoiceChangeAloneChangesTheSignature) {
    run(notifier().saveSettingsFromState());
    // Only the en_US voice moves, from A to C. No setting is edited, yet the next save writes a
    // different signature.
    answerVoices("C", "B");
    run(notifier().saveSettingsFromState());
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].settingsConfig, "u1-true-true-true-1-0.5-voice_en_US_C-voice_es_ES_B");
}

}  // namespace
}  // namespace tavirol::test
