/*
 * Runs MprisMediaControls on a private D-Bus daemon and talks to it as a second client on the same
 * bus. Method calls of the client must come out as signals of the controls, and published items
 * and states are read back as properties. Both sides live in this process, so calls are
 * asynchronous and the event loop runs while an answer is awaited. MPRIS gives times in
 * microseconds and the controls in milliseconds, so expected values differ by a factor of 1000.
 */
#include "platform/mpris_media_controls.h"

#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

class MprisMediaControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here also leaves out the test body, but TearDown still runs and then finds
        // controls empty.
        if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
        controls = std::make_unique<MprisMediaControls>(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-player")));
        controls->start(MediaControlsConfiguration{});
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-client")));
        ASSERT_TRUE(client->isConnected());
    }
    void TearDown() override {
        // The controls go while their connection is still registered. Dropping the names matters
        // for the next test: connectToBus returns an existing connection of the same name, which
        // would belong to this test's bus.
        controls.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-player"));
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-client"));
    }

    // Calls a method of the player without blocking and waits for its answer.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args = {}) {
        auto message = QDBusMessage::createMethodCall(MprisMediaControls::kService, MprisMediaControls::kPath, interface, method);
        message.setArguments(args);
        // A blocking call would stop the event loop that the controls need to answer it, and would
        // end in a timeout.
        QDBusPendingCallWatcher watcher(client->asyncCall(message));
        EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.isFinished(); }, 5000));
        return watcher.reply();
    }
    QVariant property(const QString& name) {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {kPlayer, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // An answer without arguments gives an invalid QVariant, so the caller's comparison fails
        // instead of first() reading an empty list.
        if (reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // Declared first and so destroyed last, after the controls and the client that use its bus.
    test::PrivateBus bus;
    std::unique_ptr<MprisMediaControls> controls;
    std::unique_ptr<QDBusConnection> client;
};

TEST_F(MprisMediaControlsTest, PlayPauseAndSeekArriveAsCommands) {
    MediaPlaybackState paused;
    paused.processingState = MediaProcessingState::ready;
    paused.positionMs = 5000;
    controls->publishState(paused);
    QSignalSpy playPause(controls.get(), &MediaControls::playPauseRequested);
    QSignalSpy seek(controls.get(), &MediaControls::seekRequested);
    QSignalSpy skip(controls.get(), &MediaControls::skipRequested);

    call(kPlayer, QStringLiteral("PlayPause"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return playPause.count() == 1; }, 5000));
    // The offset is −2'000'000 µs, which is −2000 ms, so from the published 5000 the target is
    // 3000.
    call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(-2'000'000))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seek.count() == 1; }, 5000));
    EXPECT_EQ(seek.first().first().toLongLong(), 3000);  // relative to the published position
    // Next and Previous do not change the recording: they arrive as skips of 10 s ahead and back.
    call(kPlayer, QStringLiteral("Next"));
    call(kPlayer, QStringLiteral("Previous"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return skip.count() == 2; }, 5000));
    EXPECT_EQ(skip.at(0).first().toLongLong(), 10000);
    EXPECT_EQ(skip.at(1).first().toLongLong(), -10000);
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")).toString(), "Paused");
    EXPECT_EQ(property(QStringLiteral("Position")).toLongLong(), 5'000'000);
}

TEST_F(MprisMediaControlsTest, MetadataHoldsTheItemsTitleAndLength) {
    MediaItem item;
    item.id = QStringLiteral("7");
    item.title = QStringLiteral("Kitchen words");
    item.album = item.artist = QStringLiteral("TAVIROL");
    item.durationMs = 9000;
    item.artUri = QStringLiteral("file:///tmp/playback_image.png");
    controls->publishItem(item);

    const QVariant value = property(QStringLiteral("Metadata"));
    QVariantMap metadata;
    // The map arrives still marshalled as a QDBusArgument and has to be streamed out before its
    // keys can be read.
    value.value<QDBusArgument>() >> metadata;
    EXPECT_EQ(metadata.value("xesam:title").toString(), "Kitchen words");
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 9'000'000);
    EXPECT_EQ(metadata.value("xesam:album").toString(), "TAVIROL");
    EXPECT_EQ(metadata.value("mpris:artUrl").toString(), "file:///tmp/playback_image.png");

    // Stopped: an empty item and the status "Stopped".
    controls->publishItem(MediaItem{});
    MediaPlaybackState stopped;
    stopped.processingState = MediaProcessingState::completed;
    controls->publishState(stopped);
    QVariantMap empty;
    property(QStringLiteral("Metadata")).value<QDBusArgument>() >> empty;
    // The title key must be absent, not present with an empty text.
    EXPECT_FALSE(empty.contains("xesam:title"));
    EXPECT_EQ(property(QStringLiteral("PlaybackStatus")).toString(), "Stopped");
}

TEST_F(MprisMediaControlsTest, ASecondPlayerCannotTakeTheName) {
    // The controls of SetUp already own the service name on this bus. The second player needs a
    // connection of its own, because a bus name belongs to a connection.
    MprisMediaControls second(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-second")));
    EXPECT_THROW(second.start(MediaControlsConfiguration{}), MediaControlsError);
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-second"));
    // No connection was registered under this name, so the object is a disconnected one and start
    // has no bus to work with.
    MprisMediaControls noBus(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_THROW(noBus.start(MediaControlsConfiguration{}), MediaControlsError);
}

}  // namespace
}  // namespace tavirol
