// The listening sections over the real listening settings: what a start or a change of user
// shows, and what an edit stores.
#include "features/user_preferences/sound_settings_models.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "shared/listening_test_base.h"
#include "shared/services/audio_list_settings_service.h"

namespace tavirol::test {
namespace {

class NotifierListeningSettingsTest : public ListeningTest {
protected:
    // What the application holds after a start: a notifier and a settings source built anew
    // over the same database.
    void restart() {
        listeningSettingsSourcePod.overrideWith(nullptr);
        audioListStateProvider.overrideWith(std::make_shared<AudioListSettingNotifier>());
        listeningSettingsSourcePod.overrideWith(std::make_shared<NotifierListeningSettings>());
    }
    void store(const QString& user, std::int64_t repeats, double pause, bool translation = true) {
        AudioListSettings record;
        record.userId = user;
        record.playTerm = true;
        record.playTranslation = translation;
        record.playExample = true;
        record.repetitionCount = repeats;
        record.pauseDuration = pause;
        db().writeTxn([&] { db().collection<AudioListSettings>().put(record); });
    }
    std::optional<AudioListSettings> recordOf(const QString& user) {
        for (const auto& r : db().collection<AudioListSettings>().findAll())
            if (r.userId == user) return r;
        return std::nullopt;
    }
};

TEST_F(NotifierListeningSettingsTest, AStartShowsTheStoredSettingsAndAnEditKeepsTheOthers) {
    run(audioListStateProvider().updateSettings({.repetitionCount = 3, .pauseDuration = 2.0}));
    restart();

    ListeningSectionsModel sections;
    ASSERT_TRUE(waitUntil([&] { return sections.repetitionCount() == 3 && sections.pauseText() == "2.0"; }, 20000))
        << sections.repetitionCount() << " " << sections.pauseText().toStdString();

    sections.toggleContent(QStringLiteral("translation"));
    ASSERT_TRUE(waitUntil([&] { return recordOf("u1") && recordOf("u1")->playTranslation == false; }, 20000));
    EXPECT_EQ(recordOf("u1")->repetitionCount, 3);
    EXPECT_EQ(recordOf("u1")->pauseDuration, 2.0);
    EXPECT_FALSE(sections.playTranslation());
    EXPECT_EQ(sections.repetitionCount(), 3);
}

// An edit made before the stored record has been read still keeps the stored values.
TEST_F(NotifierListeningSettingsTest, AnEditRightAfterAStartStoresOnlyWhatItEdits) {
    store("u1", 3, 2.0);
    restart();
    ListeningSectionsModel sections;
    sections.plusRepetition();
    ASSERT_TRUE(waitUntil([&] { return recordOf("u1")->repetitionCount == 4; }, 20000));
    EXPECT_EQ(recordOf("u1")->pauseDuration, 2.0);
    EXPECT_EQ(sections.repetitionCount(), 4);
    EXPECT_EQ(sections.pauseText(), "2.0");
}

TEST_F(NotifierListeningSettingsTest, AChangeOfUserShowsThatUsersRecord) {
    store("u1", 3, 2.0);
    store("u2", 7, 1.5, false);
    restart();
    ListeningSectionsModel sections;
    ASSERT_TRUE(waitUntil([&] { return sections.repetitionCount() == 3; }, 20000));

    currentUserPod().signIn(SignedInUser{.uid = "u2", .idTokens = identity});
    ASSERT_TRUE(waitUntil([&] { return sections.repetitionCount() == 7; }, 20000));
    EXPECT_EQ(sections.pauseText(), "1.5");
    EXPECT_FALSE(sections.playTranslation());
}

TEST_F(NotifierListeningSettingsTest, AFailedVoiceLookupStillShowsTheStoredValues) {
    store("u1", 3, 2.0);
    // Voices the course may not keep, and no list of voices to choose from.
    answerVoices("en-US-Wavenet-A", "es-ES-Wavenet-B");
    restart();
    ListeningSectionsModel sections;
    ASSERT_TRUE(waitUntil([&] { return sections.repetitionCount() == 3 && sections.pauseText() == "2.0"; }, 20000));
    EXPECT_TRUE(waitUntil([] { return logText().contains("Loading the listening settings failed"); }, 20000));
}

}  // namespace
}  // namespace tavirol::test
