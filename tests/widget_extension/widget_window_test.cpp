/*
 * Drives the real widget window, with a real view and group folder but a fake clock, sound, colour
 * scheme and URL opener. `WindowFixture` wires them together; a test shows the window, advances
 * the clock or clicks items by name, then compares the model, the stored offset, the fakes'
 * records and the files in the group.
 */
#include "fake_audio_session.h"
#include "fake_desktop_look.h"
#include "fake_sound_player.h"
#include "fake_system_log.h"
#include "fake_widget_clock.h"
#include "widget_fixtures.h"
#include "widget_program_path.h"

#include "intents/word_speaker.h"
#include "platform/app_group.h"
#include "program/widget_window.h"
#include "store/word_store.h"
#include "timeline/word_provider.h"
#include "views/widget_view_host.h"
#include "views/word_widget_model.h"

#include <QLockFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol::widget {
namespace {

using test::FakeAudioSession;
using test::FakeColorScheme;
using test::FakeUrlOpener;
using test::FakeSoundPlayers;
using test::FakeSystemLog;
using test::FakeWidgetClock;
using test::TempGroup;

constexpr int kWindowDeadlineMs = 20000;

struct WindowFixture {
    // Runs after all members, the window included, are built; the words are on disk before a test
    // calls show().
    WindowFixture() { temp.writeDefaults({{WordStore::kPayloadKey, QString::fromUtf8(test::feedPayload(temp.path()))}}); }

    QString shownText() { return window.model().hasWord() ? window.model().text() : QString(); }
    // Waits until the window has drawn a frame after every change so far (items have their
    // places only then).
    bool drawn() {
        QQuickView& view = window.host().window();
        int frames = 0;
        // Connected before update(), which requests a frame even if nothing has changed, so the
        // wait does not depend on a pending change.
        const QMetaObject::Connection counting = QObject::connect(&view, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        view.update();
        const bool done = QTest::qWaitFor([&frames] { return frames > 0; }, kWindowDeadlineMs);
        // The lambda refers to the local `frames`, so it must not outlive this call.
        QObject::disconnect(counting);
        return done;
    }
    // Clicks the middle of the named item, in scene coordinates: an item of 40 x 40 at (100, 20)
    // is hit at (120, 40). Returns false, without clicking, if no frame came or the item is
    // missing or hidden.
    bool click(const char* name) {
        if (!drawn()) return false;
        QQuickItem* item = window.host().find(QString::fromLatin1(name));
        if (!item || !item->isVisible()) return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window.host().window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // The order of the members matters: later ones hold references to earlier ones, and
    // destruction runs backwards, so the window goes first and the folder last.
    TempGroup temp;
    FolderAppGroup group{temp.path()};
    FakeWidgetClock clock{QDateTime::fromString(QStringLiteral("2026-12-18T10:07:30Z"), Qt::ISODate)};
    FakeAudioSession session{clock};
    FakeSoundPlayers players{clock};
    FakeSystemLog log;
    WordStore store{group};
    WordProvider provider{store, clock};
    WordSpeaker speaker{store, session, players, clock, log};
    FakeColorScheme scheme;
    FakeUrlOpener opener;
    WidgetWindow window{temp.path(), store, provider, speaker, clock, scheme, opener, WidgetFamily::SystemMedium, 17};
};

TEST(WidgetWindowTest, FollowsTheTimelineAndRunsTheButtons) {
    WindowFixture f;
    QString error;
    ASSERT_TRUE(f.window.show(&error)) << error.toStdString();
    EXPECT_EQ(f.shownText(), QStringLiteral("Katze"));
    // The next boundary at 10:10 shows the next word.
    f.clock.advance(150 * 1000);
    // The feed's default interval is 300 seconds, and 10:07:30 plus 150 seconds is exactly 10:10.
    EXPECT_EQ(f.shownText(), QStringLiteral("Pferd"));
    ASSERT_TRUE(f.click("previousButton"));
    EXPECT_EQ(f.store.offset(), -1);
    EXPECT_EQ(f.shownText(), QStringLiteral("Katze"));
    ASSERT_TRUE(f.click("nextButton"));
    ASSERT_TRUE(f.click("nextButton"));
    // Two steps from -1 pass 0 and reach 1, while the word goes from Katze over Pferd to Hund.
    EXPECT_EQ(f.store.offset(), 1);
    EXPECT_EQ(f.shownText(), QStringLiteral("Hund"));
    f.temp.addWordFiles();
    // The sound file was written after this entry was first shown, so the same entry is shown
    // again before the click, which needs a visible button.
    f.window.model().show(f.window.model().entry(), WidgetFamily::SystemMedium, 17, false);
    ASSERT_TRUE(f.click("listenButton"));
    EXPECT_EQ(f.players.opened, QStringList{f.temp.file(QStringLiteral("home_widget_sounds/s_0a1b2c3d.mp3"))});
    // The buttons' taps never count as opening the application.
    EXPECT_FALSE(QFile::exists(f.temp.file(QStringLiteral("opened"))));
    EXPECT_TRUE(f.opener.opened.isEmpty());
}

TEST(WidgetWindowTest, HoldsThePlacedLockWhileItShowsAndMarksAnOpen) {
    TempGroup outside;
    // Declared outside the block so that the name is still known after the fixture is gone.
    QString placedFile;
    {
        WindowFixture f;
        QString error;
        ASSERT_TRUE(f.window.show(&error)) << error.toStdString();
        const QDir placed(f.temp.file(QStringLiteral("placed")));
        const QStringList locks = placed.entryList(QDir::Files);
        ASSERT_EQ(locks.size(), 1);
        placedFile = placed.filePath(locks.first());
        QLockFile other(placedFile);
        // A wait of 0 makes tryLock answer at once; it fails because the window holds the lock,
        // even within one process.
        EXPECT_FALSE(other.tryLock(0));
        // A tap outside the buttons (on the brand label) marks an open.
        EXPECT_FALSE(QFile::exists(f.temp.file(QStringLiteral("opened"))));
        ASSERT_TRUE(f.click("brand"));
        EXPECT_TRUE(QFile::exists(f.temp.file(QStringLiteral("opened"))));
        // ...and opens the application with the desktop's URL handler, once.
        EXPECT_EQ(f.opener.opened, QList<QUrl>{QUrl(QStringLiteral("tavirol://"))});
        // New words from the application are picked up.
        f.temp.writeDefaults({{WordStore::kPayloadKey, QStringLiteral(R"({"words":[{"text":"Maus","translation":"mouse"}]})")}});
        // The fake clock stands still here, so the change must arrive through the event loop that
        // qWaitFor runs. With a single word in the payload, no time slot can pick another.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.shownText() == QStringLiteral("Maus"); }, kWindowDeadlineMs));
    }
    EXPECT_FALSE(QFile::exists(placedFile));
}

TEST(WidgetWindowTest, DrawsInTheDesktopsColourSchemeAndFollowsItsChanges) {
    WindowFixture f;
    f.scheme.set(true);
    QString error;
    ASSERT_TRUE(f.window.show(&error)) << error.toStdString();
    ASSERT_TRUE(f.drawn());
    const auto background = [&] {
        // A failed grab gives an invalid colour, which equals neither expected background.
        const QImage image = f.window.host().window().grabWindow();
        // A corner pixel: the widget's background.
        return image.isNull() ? QColor() : image.pixelColor(2, 2);
    };
    EXPECT_TRUE(f.window.model().dark());
    EXPECT_EQ(background(), QColor(QStringLiteral("#161C33")));
    // Saving a picture does not create its folder.
    QDir().mkpath(test::screenshotsFolder());
    ASSERT_TRUE(f.window.host().window().grabWindow().save(test::screenshotsFolder() + QStringLiteral("/widget_window_dark.png")));
    // The desktop turns light: the same word in light colours.
    f.scheme.set(false);
    // The model has changed as soon as set() returns, with no event loop in between; the
    // background is compared only after a new frame.
    EXPECT_FALSE(f.window.model().dark());
    EXPECT_EQ(f.shownText(), QStringLiteral("Katze"));
    ASSERT_TRUE(f.drawn());
    EXPECT_EQ(background(), QColor(QStringLiteral("#FFFFFF")));
    // A new entry keeps the scheme.
    f.scheme.set(true);
    f.clock.advance(150 * 1000);
    EXPECT_EQ(f.shownText(), QStringLiteral("Pferd"));
    // The entry that arrived at 10:10 must not reset the model to light.
    EXPECT_TRUE(f.window.model().dark());
}

// The result has three states: nullopt means no preference and must stay distinct from false,
// which means light.
TEST(WidgetWindowTest, ThePortalsValuesReadAsSchemes) {
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(1), std::optional<bool>(true));
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(2), std::optional<bool>(false));
    // No preference: the palette decides.
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(0), std::nullopt);
}

}  // namespace
}  // namespace tavirol::widget
