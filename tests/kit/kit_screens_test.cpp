// Kit components on screen: a missing picture leaves an empty 28 x 28 box; the marquee
// scrolls only a text wider than its space and starts again on a new text; the countdown
// shows the caller's text down to 0.
#include "core/theme/asset_paths.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::ScreenHarness;

// Loads small QML scenes and reads the state of the picture, marquee, countdown and Lottie items
// through their properties, their child items and the drawn pixels. Values that depend on loading
// or on time are waited for, while effects that have to be immediate are read straight after the
// change. Each test builds its own harness, and the Lottie test builds one for each animation, so
// no scene carries over into the next.
class ImageAssetScreenTest : public test::TempDirTest {};

TEST_F(ImageAssetScreenTest, AMissingPictureIsAnEmptyBox) {
    ScreenHarness h(QSize(200, 100));
    // A suffix on the path of a real asset gives a file name that does not exist in a folder that
    // does.
    const QUrl missing = QUrl::fromLocalFile(assetFile(webp(AssetImagePath::trophies)) + QStringLiteral(".absent"));
    const QUrl drawn = QUrl::fromLocalFile(assetFile(tavirol::path(AssetIconPath::cross24)));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Row {
    property url missing
    property url drawn
    ImageAsset { objectName: "missing"; source: parent.missing }
    ImageAsset { objectName: "drawn"; source: parent.drawn }
    ImageAsset { objectName: "blank" }
})", {{"missing", missing}, {"drawn", drawn}})) << h.lastErrors().toStdString();
    // One box has a source that cannot be opened, the other has no source at all; both have to end
    // in the same state.
    for (const char* name : {"missing", "blank"}) {
        QQuickItem* box = h.find(QString::fromUtf8(name));
        ASSERT_TRUE(box) << name;
        EXPECT_TRUE(box->property("missing").toBool()) << name;
        EXPECT_EQ(box->width(), 28) << name;
        EXPECT_EQ(box->height(), 28) << name;
        // Child items may exist, but none may be visible, so the box shows no sign of a broken
        // picture.
        for (QQuickItem* child : box->childItems()) EXPECT_FALSE(child->isVisible()) << name;
    }
    QQuickItem* icon = h.find(QStringLiteral("drawn"));
    EXPECT_FALSE(icon->property("missing").toBool());
    // The picture takes its own width of 24, so the 28 belongs to the empty box alone.
    EXPECT_EQ(icon->width(), 24);
    // The missing file is reported, once; nothing else is.
    const QStringList warnings = h.takeQmlWarnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("Cannot open: ") + missing.toString())) << warnings.first().toStdString();
}

class TextMarqueeScreenTest : public test::TempDirTest {};

TEST_F(TextMarqueeScreenTest, OnlyAWideTextScrollsAndANewTextStartsOver) {
    ScreenHarness h(QSize(320, 200));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 320; height: 200
    color: Theme.pageBackground
    Column {
        x: 16; y: 16; spacing: 16
        TextMarquee { objectName: "fits"; width: 200; text: "Short title" }
        TextMarquee { objectName: "wide"; width: 150; text: "A recording title far wider than its space" }
        Row {
            spacing: 8
            Countdown { objectName: "countdown"; seconds: 3; tickMs: 1000; textFor: function (s) { return "Next review in " + s + " s"; } }
        }
    }
})")) << h.lastErrors().toStdString();
    QQuickItem* fits = h.find(QStringLiteral("fits"));
    QQuickItem* wide = h.find(QStringLiteral("wide"));
    EXPECT_FALSE(fits->property("scrolling").toBool());
    EXPECT_TRUE(wide->property("scrolling").toBool());
    EXPECT_EQ(h.text(QStringLiteral("countdownText")), QStringLiteral("Next review in 3 s"));
    h.savePng(QStringLiteral("marquee_player_countdown"));

    // a new text takes the marquee back to the start
    QQuickItem* label = wide->findChild<QQuickItem*>(QStringLiteral("marqueeText"));
    wide->setProperty("text", QStringLiteral("Another title that is also too wide for it"));
    // The start position is x = 8. The event loop does not run between the change and this check,
    // so the reset has to happen within the property change itself.
    EXPECT_EQ(label->x(), 8);

    // Whole seconds: no pause of a loaded machine between the start and the first look lets
    // a tick pass.
    QSignalSpy finished(h.find(QStringLiteral("countdown")), SIGNAL(finished()));
    // Three ticks of 1000 ms take about 3 s. The limit of 30 s leaves room for a slow machine and
    // costs nothing otherwise, as wait() returns once the signal arrives.
    ASSERT_TRUE(finished.wait(30000));
    // The caller's function is also asked for the text at 0, and that text stays after the end.
    EXPECT_EQ(h.text(QStringLiteral("countdownText")), QStringLiteral("Next review in 0 s"));
}

class LottieAssetScreenTest : public test::TempDirTest {};

TEST_F(LottieAssetScreenTest, DrawnAnimationsLoadAndDraw) {
    for (const char* name : {"loading", "loadingCircular", "emptyContent", "audioPlayer", "audioPlayerPrimary"}) {
        ScreenHarness h(QSize(100, 100));
        ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Qt.labs.lottieqt
import Tavirol
Rectangle {
    property string member
    width: 100; height: 100
    color: "white"
    LottieAnimation { objectName: "lottie"; source: Assets.lottie(parent.member); loops: LottieAnimation.Infinite }
})", {{"member", QString::fromUtf8(name)}})) << h.lastErrors().toStdString();
        // value(0) gives a null pointer for an empty list, so a missing item becomes a failure
        // with the animation's name.
        QObject* lottie = h.findAll(QStringLiteral("lottie")).value(0);
        ASSERT_TRUE(lottie) << name;
        ASSERT_TRUE(h.waitFor([&] { return lottie->property("status").toInt() == 2; }))  // Ready
            << name << " status " << lottie->property("status").toInt();
        // Counts the sampled pixels that differ from the scene's white background.
        const auto inked = [&] {
            const QImage image = h.grab();
            int count = 0;
            // Steps of 2 in both directions look at a quarter of the pixels, which is enough to
            // tell a drawing from a blank frame.
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2) count += image.pixel(x, y) != qRgb(255, 255, 255);
            return count;
        };
        // Grabs new frames until one has more than 10 inked samples, because an animation can have
        // frames with little or nothing on them.
        EXPECT_TRUE(h.waitFor([&] { return inked() > 10; })) << name << " draws nothing";
    }
}

}  // namespace
}  // namespace tavirol
