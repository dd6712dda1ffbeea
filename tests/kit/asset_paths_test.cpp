// Assets by name: the path rule and its exceptions, the flags, and the drawn icons.
#include "core/theme/asset_paths.h"
#include "support/qt_printers.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Checks how asset names turn into file paths and whether the icons behind those paths can be
// drawn. Names go through camelToSneakCase, then webp() or path() adds the folder and the ending;
// the tables below hold the plain cases next to the exceptions. The last test walks over the icon
// list, loads each SVG from its real file and counts the pixels it paints.
TEST(AssetPathTest, CamelToSneakCase) {
    // Digits get their own underscore after a lowercase letter (treatLand1 gives treat_land_1) but
    // stay with a capital right before them (X075 gives x075). A run of capitals is not split, so
    // ABC gives abc.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"mascotGoalBasics", "mascot_goal_basics"},
        {"plusCircleActive32", "plus_circle_active_32"},
        {"audioPlayerX075X24", "audio_player_x075_x24"},
        {"audioPlayerX1X24", "audio_player_x1_x24"},
        {"treatLand1", "treat_land_1"},
        {"already_snake", "already_snake"},
        {"ABC", "abc"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(camelToSneakCase(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The exceptions are the square launcher icon, whose file name ends in ios, the two PNG icons
// among the SVG ones, and the sounds, whose paths start without the assets folder.
TEST(AssetPathTest, PathsFollowTheRuleWithTheirExceptions) {
    struct Case {
        QString actual;
        const char* expected;
    } cases[] = {
        {webp(AssetImagePath::mascotTap), "assets/images/mascot_tap.webp"},
        {webp(AssetImagePath::plusCircleActive32), "assets/images/plus_circle_active_32.webp"},
        {webp(AssetImagePath::appLauncherIcon), "assets/images/app_launcher_icon.webp"},
        {webp(AssetImagePath::appLauncherIconSquare), "assets/images/app_launcher_icon_ios.webp"},
        {path(AssetIconPath::audioPlayerX075X24), "assets/icons/audio_player_x075_x24.svg"},
        {path(AssetIconPath::iconApple), "assets/icons/icon_apple.png"},
        {path(AssetIconPath::iconGoogle), "assets/icons/icon_google.png"},
        {path(AssetLottiePath::loadingCircular), "assets/lottie/loading_circular.json"},
        {path(AssetsSoundPath::mascotSound), "sounds/mascot_sound.mp3"},
        {path(AssetsSoundPath::treatLand2), "sounds/treat_land_2.mp3"},
        {path(AssetsSoundPath::next), "sounds/next.mp3"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
    EXPECT_EQ(allAssetSounds().size(), 17u);
    EXPECT_EQ(memberName(allAssetSounds().front()), "negative");
}

TEST(AssetPathTest, TheConfettiTheFirstLessonPawAndTheSpeakerAreDrawnNotNamed) {
    // Those are drawn in QML; a name for them would point at no file.
    AssetsQml assets;
    EXPECT_TRUE(assets.image(QStringLiteral("firstLessonPaw")).isEmpty());
    for (const char* lottie : {"confetti", "speaker"}) EXPECT_TRUE(assets.lottie(QString::fromLatin1(lottie)).isEmpty()) << lottie;
    // A name that does resolve shows that the empty results above come from those names and not
    // from a lookup that fails for everything.
    EXPECT_FALSE(assets.lottie(QStringLiteral("loading")).isEmpty());
}

// The word null counts as a missing code in whatever case it is written, and real codes are
// lowercased, so DE leads to de.webp.
TEST(AssetPathTest, FlagsOfMissingCodesAreUnknown) {
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"", "assets/flags/unknown.webp"},   {"null", "assets/flags/unknown.webp"},
        {"NULL", "assets/flags/unknown.webp"}, {"nUlL", "assets/flags/unknown.webp"},
        {"Us", "assets/flags/us.webp"},      {"DE", "assets/flags/de.webp"},
    };
    for (const auto& c : cases) EXPECT_EQ(AssetPath::assets.flagPng(QString::fromUtf8(c.code)), c.expected) << c.code;
}

TEST(AssetPathTest, EveryVectorIconIsDrawnAndRenders) {
    for (const AssetIconPath icon : allAssetIcons()) {
        const QString key = path(icon);
        // The Apple and Google icons are PNG files, which an SVG renderer cannot load.
        if (!key.endsWith(QStringLiteral(".svg"))) continue;
        const QString name = memberName(icon);
        QSvgRenderer renderer(assetFile(key));
        ASSERT_TRUE(renderer.isValid()) << name.toStdString() << " at " << assetFile(key).toStdString();
        QImage image(48, 48, QImage::Format_ARGB32);
        // A new QImage holds uninitialised memory, so without this fill stray alpha values could
        // count as ink.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // Counts the pixels with some opacity. An SVG can be valid and still paint nothing, so
        // more than 20 of the 2304 pixels must be touched.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20) << name.toStdString() << " draws nothing";
    }
}

}  // namespace
}  // namespace tavirol
