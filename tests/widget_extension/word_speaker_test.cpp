/*
 * Checks what a listen action does to the sound players, the audio session and the log, and that
 * its completion callback runs even when nothing can be played. The fakes share one clock, so the
 * time-stamped event lists show the order of play, stop and session changes. Delayed endings come
 * only when a test advances that clock. The last test steps the stored offset through the intents
 * and needs no speaker.
 */
#include "fake_app_group.h"
#include "fake_audio_session.h"
#include "fake_sound_player.h"
#include "fake_system_log.h"
#include "fake_widget_clock.h"
#include "widget_fixtures.h"

#include "intents/word_intents.h"
#include "intents/word_speaker.h"
#include "store/word_store.h"

#include <gtest/gtest.h>

namespace tavirol::widget {
namespace {

using test::FakeAppGroup;
using test::FakeAudioSession;
using test::FakeSoundPlayers;
using test::FakeSystemLog;
using test::FakeWidgetClock;
using test::TempGroup;

// The group takes its path from temp and the speaker takes the members above it, so the
// declaration order matters. The constructor body runs after all members are built and can
// therefore write into temp.
struct SpeakerFixture {
    SpeakerFixture() {
        temp.writeFile(QStringLiteral("home_widget_sounds/s_a.mp3"), "a");
        temp.writeFile(QStringLiteral("home_widget_sounds/s_b.mp3"), "b");
    }
    // The moments (ms) at which each action ended, by its name.
    std::function<void()> ending(const QString& name) {
        return [this, name] { ended << QStringLiteral("%1 %2").arg(clock.now().toMSecsSinceEpoch()).arg(name); };
    }

    TempGroup temp;
    FakeAppGroup group{temp.path()};
    FakeWidgetClock clock;
    FakeAudioSession session{clock};
    FakeSoundPlayers players{clock};
    FakeSystemLog log;
    WordStore store{group};
    WordSpeaker speaker{store, session, players, clock, log};
    QStringList ended;
};

TEST(WordSpeakerTest, ASecondListenStopsTheFirstAndHandsTheSessionBackOnce) {
    SpeakerFixture f;
    const AudioSessionSetup before = f.session.setup();
    SpeakWordIntent{{}, QStringLiteral("s_a.mp3")}.perform(f.speaker, f.ending(QStringLiteral("first")));
    f.clock.advance(500);
    SpeakWordIntent{{}, QStringLiteral("s_b.mp3")}.perform(f.speaker, f.ending(QStringLiteral("second")));
    f.clock.advance(5000);

    EXPECT_EQ(f.players.events, (QStringList{QStringLiteral("0 play s_a.mp3"), QStringLiteral("500 stop s_a.mp3"),
                                             QStringLiteral("500 play s_b.mp3")}));
    // Each action ends 2200 ms after its own start: 0 + 2200 and 500 + 2200. The first keeps its
    // time although its sound was stopped at 500.
    EXPECT_EQ(f.ended, (QStringList{QStringLiteral("2200 first"), QStringLiteral("2700 second")}));
    const QString borrowed = QStringLiteral("setup playback/spokenAudio/mixWithOthers,duckOthers");
    // The second listen sets up and activates the session again. Nothing is handed back at 2200,
    // because the second listen is still using the session then. At 2700 the session is
    // deactivated first and gets its old setup second.
    EXPECT_EQ(f.session.events,
              (QStringList{QStringLiteral("0 ") + borrowed, QStringLiteral("0 activate"), QStringLiteral("500 ") + borrowed,
                           QStringLiteral("500 activate"), QStringLiteral("2700 deactivate notifying others"),
                           QStringLiteral("2700 setup ambient/default/mixWithOthers")}));
    // The setup from before the first listen comes back, not the borrowed one.
    EXPECT_EQ(f.session.setup(), before);
    EXPECT_FALSE(f.session.active());
    EXPECT_EQ(f.speaker.turn(), 2);
    EXPECT_TRUE(f.log.lines.isEmpty());
}

TEST(WordSpeakerTest, AMissingOrRefusedSoundChangesNothing) {
    SpeakerFixture f;
    ASSERT_TRUE(QFile::remove(f.temp.file(QStringLiteral("home_widget_sounds/s_a.mp3"))));
    // A folder with a sound's name: a check for mere existence would accept it.
    QDir(f.temp.path()).mkpath(QStringLiteral("home_widget_sounds/s_dir.mp3"));
    for (const QString& name : {QStringLiteral("s_a.mp3"), QStringLiteral(".."), QStringLiteral("."), QString(),
                                QStringLiteral("s_dir.mp3")}) {
        f.ended.clear();
        SpeakWordIntent{{}, name}.perform(f.speaker, f.ending(QStringLiteral("done")));
        EXPECT_EQ(f.ended, QStringList{QStringLiteral("0 done")}) << name.toStdString();
    }
    // One fixture serves all five names, so these checks cover them together. A name without a
    // playable file takes no turn and never reaches the player or the session.
    EXPECT_EQ(f.speaker.turn(), 0);
    EXPECT_TRUE(f.players.opened.isEmpty());
    EXPECT_TRUE(f.session.events.isEmpty());
    EXPECT_TRUE(f.log.lines.isEmpty());
}

TEST(WordSpeakerTest, FailuresAreLoggedAndTheSessionIsHandedBack) {
    struct Case {
        const char* name;
        std::function<void(SpeakerFixture&)> arrange;
        QStringList log;
        QString ended;
    };
    // A player that doesn't start still holds the action for the usual 2200 ms, while an error
    // from the player or the session ends it at 0.
    const std::vector<Case> cases = {
        {"player does not start", [](SpeakerFixture& f) { f.players.starts = false; },
         {QStringLiteral("TavirolWidget: /x/s_a.mp3 didn't start")}, QStringLiteral("2200 done")},
        {"player cannot be made", [](SpeakerFixture& f) { f.players.openError = QStringLiteral("not a sound"); },
         {QStringLiteral("TavirolWidget: playing /x/s_a.mp3 failed: not a sound")}, QStringLiteral("0 done")},
        {"session refuses the setup", [](SpeakerFixture& f) { f.session.failSetup = true; },
         {QStringLiteral("TavirolWidget: playing /x/s_a.mp3 failed: the category was refused")}, QStringLiteral("0 done")},
    };
    for (const auto& c : cases) {
        SpeakerFixture f;
        c.arrange(f);
        // The name is logged as given.
        SpeakWordIntent{{}, QStringLiteral("/x/s_a.mp3")}.perform(f.speaker, f.ending(QStringLiteral("done")));
        f.clock.advance(5000);
        EXPECT_EQ(f.log.lines, c.log) << c.name;
        EXPECT_EQ(f.ended, QStringList{c.ended}) << c.name;
        EXPECT_FALSE(f.session.active()) << c.name;
        // A failed listen still counts as a turn, unlike one whose file isn't found, which leaves
        // the count at 0.
        EXPECT_EQ(f.speaker.turn(), 1) << c.name;
    }
}

TEST(WordSpeakerTest, PreviousAndNextStepTheOffset) {
    FakeAppGroup group;
    WordStore store(group);
    // The offset runs through -1, 0, 1 and back to 0; it goes below zero instead of stopping
    // there.
    PreviousWordIntent().perform(store);
    EXPECT_EQ(store.offset(), -1);
    NextWordIntent().perform(store);
    NextWordIntent().perform(store);
    PreviousWordIntent().perform(store);
    EXPECT_EQ(store.offset(), 0);
    EXPECT_EQ(PreviousWordIntent::title, QStringLiteral("Previous word"));
    EXPECT_EQ(NextWordIntent::title, QStringLiteral("Next word"));
    EXPECT_EQ(SpeakWordIntent::title, QStringLiteral("Listen"));
    EXPECT_FALSE(SpeakWordIntent::isDiscoverable || SpeakWordIntent::opensApp);
}

}  // namespace
}  // namespace tavirol::widget
