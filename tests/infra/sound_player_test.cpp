#include "base/async/with_timeout.h"
#include "platform/audio_session.h"
#include "platform/sound_player.h"
#include "support/build_paths.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using namespace std::chrono_literals;
using test::runTask;

QString effectFile() { return test::hostAssetsDir() + QStringLiteral("/sounds/streak.mp3"); }

// The timed stand-in is what plays on a machine without audio output; it never opens a device.
TEST(QtSoundPlayerTest, TheSilentStandInReadsTheDurationAndEndsAtDurationOverRate) {
    auto player = makeQtSoundPlayer(QStringLiteral("t"), false);
    runTask(player->setSource(effectFile()));
    const auto duration = player->durationMs();
    ASSERT_TRUE(duration.has_value());
    EXPECT_GT(*duration, 500);  // 0.6 s of tones and a short rest
    EXPECT_LT(*duration, 900);

    runTask(player->setRate(2.0));
    std::vector<SoundPlayerState> states;
    // Connected before resume, or the change to playing would be missed and the exact two-state
    // list below would not match.
    QObject::connect(player.get(), &SoundPlayer::stateChanged, [&](SoundPlayerState s) { states.push_back(s); });
    // Positions are reported while it plays, rising, the last one at the end.
    std::vector<qint64> positions;
    QObject::connect(player.get(), &SoundPlayer::positionChanged, [&](qint64 p) { positions.push_back(p); });
    // Started before resume, so the measured time includes the start and can only be longer than
    // the playback itself.
    QElapsedTimer clock;
    clock.start();
    runTask(player->resume());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->state() == SoundPlayerState::completed; }, 5000));
    // At rate 2.0 a file of 600 ms ends after about 300 ms, so the bound is 600 / 2 - 5 = 295. The
    // 5 ms allow for timer rounding, and only ending too early fails here.
    EXPECT_GE(clock.elapsed(), *duration / 2 - 5);
    EXPECT_EQ(player->positionMs(), *duration);
    EXPECT_EQ(states, (std::vector<SoundPlayerState>{SoundPlayerState::playing, SoundPlayerState::completed}));
    ASSERT_GE(positions.size(), 2u) << "a position before the end and the end";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(positions.front(), 0);
    EXPECT_LT(positions.front(), *duration);
    EXPECT_EQ(positions.back(), *duration);

    // Paused half-way, a seek and a stop rewind as a player's would.
    runTask(player->seek(200));
    EXPECT_EQ(player->positionMs(), 200);
    runTask(player->stop());
    EXPECT_EQ(player->positionMs(), 0);
    player->dispose();
    EXPECT_EQ(player->state(), SoundPlayerState::disposed);
    // Disposal is final: a later resume throws instead of playing again.
    EXPECT_THROW(runTask(player->resume()), SoundPlayerError);
}

TEST(QtSoundPlayerTest, AMissingOrBrokenFileIsAPlayerError) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.mp3");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound at all");
    // Closing flushes the text to disk before the player opens the file.
    f.close();
    for (const QString& file : {dir.filePath("missing.mp3"), broken}) {
        SCOPED_TRACE(file.toStdString());
        auto player = makeQtSoundPlayer(QStringLiteral("t"), false);
        // The limit keeps a load that never answers from blocking the run, since it would end in a
        // TimeoutError.
        auto loading = withTimeout(player->setSource(file), 5000ms, QStringLiteral("Loading"));
        // A QCoro task can be moved but not copied, hence the move.
        EXPECT_THROW(runTask(std::move(loading)), SoundPlayerError);
    }
}

TEST(QtSoundPlayerTest, WithoutAudioOutputTheFactoryGivesTheStandIn) {
    if (QtSoundPlayerFactory::hasAudioOutput()) GTEST_SKIP() << "this machine has an audio output";
    QtSoundPlayerFactory factory;
    auto player = factory.createShortSoundPlayer(QStringLiteral("effect_streak_0"));
    runTask(player->setSource(effectFile()));
    runTask(player->resume());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->state() == SoundPlayerState::completed; }, 5000));
}

TEST(WithTimeoutTest, GivesTheStepsOutcomeOrFailsWhenItDoesNotAnswer) {
    auto quick = []() -> QCoro::Task<int> { co_return 4; };
    // The unreachable co_return makes this lambda a coroutine, so the exception is held in the
    // task and surfaces when it is awaited, not when failing() is called.
    auto failing = []() -> QCoro::Task<int> {
        throw AppError(QStringLiteral("refused"));
        co_return 0;
    };
    // Nothing ever renames the object, so its signal never comes and only the 50 ms limit can end
    // the wait.
    auto hanging = []() -> QCoro::Task<int> {
        QObject never;
        co_await qCoro(&never, &QObject::objectNameChanged);
        co_return 1;
    };
    EXPECT_EQ(runTask(withTimeout(quick(), 50ms, QStringLiteral("quick"))), 4);
    EXPECT_THROW(runTask(withTimeout(failing(), 50ms, QStringLiteral("failing"))), AppError);
    EXPECT_THROW(runTask(withTimeout(hanging(), 50ms, QStringLiteral("hanging"))), TimeoutError);
}

TEST(DesktopAudioSessionTest, KeepsTheConfigurationAndAlwaysSwitches) {
    DesktopAudioSession session;
    session.configure(AudioSessionConfiguration{});
    ASSERT_TRUE(session.configuration().has_value());
    // These values come from a default-constructed configuration, so changing its defaults means
    // changing them here too.
    EXPECT_EQ(session.configuration()->categoryOptions, 3);
    EXPECT_EQ(session.configuration()->mode, "spokenAudio");
    EXPECT_TRUE(session.setActive(true));
    EXPECT_TRUE(session.isActive());
    EXPECT_TRUE(session.setActive(false));
    EXPECT_FALSE(session.isActive());
}

}  // namespace
}  // namespace tavirol
