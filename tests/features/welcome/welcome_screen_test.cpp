// The welcome screen offscreen over the account fakes and the real English table: the
// story page, its texts and the start button are on screen once the entry motion is over,
// and a picture of the first and the last page for a person to look at; a switch of the
// interface language keeps the story on its page.
#include "core/navigation/app_navigation.h"
#include "features/welcome/welcome_ports.h"
#include "services/account/auth_test_base.h"
#include "services/i18n/i18n_service.h"
#include "platform/remote_config_source.h"
#include "services/firebase/remote_config.h"
#include "services/tester/tester_device.h"
#include "support/build_paths.h"
#include "support/fake_client_environment.h"
#include "support/remote_config_ready.h"
#include "support/screen_harness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tavirol::test {
namespace {

class WelcomeScreenTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        i18nServicePod().initSync();
        uiTranslatorPod.overrideWith(i18nServicePod.get());
        service();
        appNavigationPod().setTransitionScale(0);
    }
    // The key's text in the current interface language (English unless a test switches).
    static QString en(const char* key) { return i18nServicePod().translate(QString::fromUtf8(key)); }

    // Drawn for a person: visible, not see-through along its parents, of some size and
    // inside the window.
    static bool onScreen(const QQuickItem* item) {
        if (!item || !item->isVisible() || item->width() < 1 || item->height() < 1) return false;
        double opacity = 1;
        for (const QQuickItem* i = item; i; i = i->parentItem()) opacity *= i->opacity();
        if (opacity < 0.99) return false;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRectF window(QPointF(0, 0), item->window()->size());
        return window.intersects(box);
    }
};

TEST_F(WelcomeScreenTest, PictureTextsAndStartButtonShowAfterLoad) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("welcomeScreen")) != nullptr; }));
    // The start button comes in after the texts: once it shows, the page is complete.
    EXPECT_TRUE(h.waitFor([&] { return onScreen(h.find(QStringLiteral("welcomeStartButton"))); }, 5000));
    QQuickItem* picture = h.find(QStringLiteral("storyPicture"));
    EXPECT_TRUE(onScreen(picture));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->property("missing").toBool());
    EXPECT_TRUE(onScreen(h.find(QStringLiteral("storyTitle"))));
    EXPECT_TRUE(onScreen(h.find(QStringLiteral("storySubtitle"))));
    EXPECT_EQ(h.text(QStringLiteral("storyTitle")), en("welcome_screen.carousel.card1.title"));
    EXPECT_NE(h.text(QStringLiteral("storyTitle")), QStringLiteral("welcome_screen.carousel.card1.title"));
    EXPECT_TRUE(h.text(QStringLiteral("welcomeStartButton")).startsWith(en("welcome.start")));
    // The label, then the next32 icon after it on the same line.
    EXPECT_EQ(h.text(QStringLiteral("welcomeStartLabel")), en("welcome.start"));
    QQuickItem* label = h.find(QStringLiteral("welcomeStartLabel"));
    QQuickItem* icon = h.find(QStringLiteral("welcomeStartIcon"));
    ASSERT_TRUE(label && icon);
    EXPECT_TRUE(icon->property("source").toString().contains(QStringLiteral("next_32"))) << icon->property("source").toString().toStdString();
    EXPECT_GT(icon->mapToScene({0, 0}).x(), label->mapToScene({label->width(), 0}).x());
    EXPECT_NEAR(icon->mapToScene({0, icon->height() / 2}).y(), label->mapToScene({0, label->height() / 2}).y(), 1.0);
    EXPECT_TRUE(onScreen(h.find(QStringLiteral("welcomeSignInButton"))));
    h.savePng(QStringLiteral("welcome_page_1"));

    // Every page's texts fit their boxes (no line is cut off), in the English table.
    auto* controller = qvariant_cast<QObject*>(h.find(QStringLiteral("storyPlayer"))->property("controller"));
    ASSERT_TRUE(controller);
    for (int page = 0; page < 7; ++page) {
        SCOPED_TRACE(page + 1);
        if (page > 0) QMetaObject::invokeMethod(controller, "next");
        ASSERT_TRUE(h.waitFor([&] { return controller->property("currentIndex").toInt() == page; }));
        h.settle();
        for (const char* name : {"storyTitle", "storySubtitle"}) {
            QQuickItem* text = h.find(QString::fromUtf8(name));
            ASSERT_TRUE(text);
            EXPECT_FALSE(text->property("truncated").toBool()) << name;
            EXPECT_LE(text->property("contentHeight").toDouble(), text->height() + 0.5) << name;
        }
    }
    // The last page once its texts came in: the fade over the fireworks, white texts on black.
    EXPECT_TRUE(h.waitFor([&] { return onScreen(h.find(QStringLiteral("storySubtitle"))); }));
    EXPECT_EQ(h.text(QStringLiteral("storyTitle")), en("welcome_screen.carousel.card7.title"));
    EXPECT_TRUE(onScreen(h.find(QStringLiteral("storyFade"))));
    h.savePng(QStringLiteral("welcome_page_7"));
}

TEST_F(WelcomeScreenTest, LanguageChipShowsWhenSelectionIsOn) {
    testerDevicePod().markSync();  // selection on
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("welcomeLanguageChip")) != nullptr; }, 5000));
    EXPECT_TRUE(h.waitFor([&] { return onScreen(h.find(QStringLiteral("welcomeStartButton"))); }, 5000));
    EXPECT_EQ(h.text(QStringLiteral("uiLanguageChipName")), QStringLiteral("English"));
    h.savePng(QStringLiteral("welcome_language_chip"));
}

TEST_F(WelcomeScreenTest, ALanguageChosenFromTheChipLeavesTheStoryOnItsPage) {
    testerDevicePod().markSync();  // selection on
    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("welcomeLanguageChip")) != nullptr; }));
    ASSERT_TRUE(h.pauseWelcomeStory());
    QQuickItem* screen = h.find(QStringLiteral("welcomeScreen"));
    QQuickItem* player = h.find(QStringLiteral("storyPlayer"));
    auto* controller = qvariant_cast<QObject*>(player->property("controller"));
    for (int page = 1; page <= 3; ++page) QMetaObject::invokeMethod(controller, "next");
    ASSERT_TRUE(h.waitFor([&] { return controller->property("currentIndex").toInt() == 3; }));
    ASSERT_TRUE(h.click(QStringLiteral("welcomeLanguageChip")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("uiLanguageRadio_de-DE")) != nullptr; }));
    h.waitForAnimations();
    // A tap on the row's left part, where the story below takes a tap as "back".
    QQuickItem* row = h.find(QStringLiteral("uiLanguageRadio_de-DE"))->parentItem();
    QTest::mouseClick(&h.view(), Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
    ASSERT_TRUE(h.waitFor([&] { return i18nServicePod().currentLocale().tag() == QStringLiteral("de-DE"); }));
    // Shown again, the story plays on from its page (a page lasts seconds; this is read at once).
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("uiLanguageRadio_de-DE")) == nullptr; }));
    EXPECT_EQ(controller->property("currentIndex").toInt(), 3) << "the story goes on at page 4";
    EXPECT_EQ(h.find(QStringLiteral("welcomeScreen")), screen) << "the page is the same";
    EXPECT_EQ(h.find(QStringLiteral("storyPlayer")), player);
    EXPECT_EQ(h.text(QStringLiteral("storyTitle")), QStringLiteral("Wörter von überall"));
    EXPECT_TRUE(h.text(QStringLiteral("welcomeStartButton")).startsWith(QStringLiteral("Los geht's")))
        << h.text(QStringLiteral("welcomeStartButton")).toStdString();
    EXPECT_EQ(h.text(QStringLiteral("uiLanguageChipName")), QStringLiteral("Deutsch"));
    QMetaObject::invokeMethod(controller, "pause");
    EXPECT_TRUE(h.waitFor([&] { return onScreen(h.find(QStringLiteral("storySubtitle"))); }));
    h.savePng(QStringLiteral("welcome_page_4_de"));
}

// A first start on a device that speaks Ukrainian, with the remote configuration the host
// publishes: the welcome screen speaks Ukrainian before any tap.
TEST_F(WelcomeScreenTest, ANewInstallOnAUkrainianDeviceWelcomesInUkrainian) {
    auto device = std::make_shared<FakeDeviceContextSource>();
    device->locale = {QStringLiteral("uk"), {}, QStringLiteral("UA")};
    deviceContextSourcePod.overrideWith(device);
    remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(std::make_shared<DesktopRemoteConfigSource>(
        path(QStringLiteral("no_own_remote_config.json")), hostAssetsDir() + QStringLiteral("/remote_config.json"))));
    makeRemoteConfigReady();
    const QString englishTitle = en("welcome_screen.carousel.card1.title");
    const QString englishStart = en("welcome.start");

    ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    ASSERT_TRUE(h.waitFor([&] { return i18nServicePod().currentLocale().tag() == QStringLiteral("uk-UA"); }, 20000))
        << "the interface took the device's language";
    EXPECT_TRUE(h.waitFor([&] { return onScreen(h.find(QStringLiteral("welcomeStartButton"))); }, 20000));
    EXPECT_TRUE(h.waitFor([&] { return onScreen(h.find(QStringLiteral("storyTitle"))); }, 20000));
    const QString title = en("welcome_screen.carousel.card1.title");
    EXPECT_NE(title, englishTitle) << "the Ukrainian table holds the title";
    EXPECT_EQ(h.text(QStringLiteral("storyTitle")), title);
    EXPECT_NE(en("welcome.start"), englishStart);
    EXPECT_EQ(h.text(QStringLiteral("welcomeStartLabel")), en("welcome.start"));
    EXPECT_EQ(h.text(QStringLiteral("uiLanguageChipName")), QStringLiteral("Українська"));
    h.savePng(QStringLiteral("welcome_uk_first_start"));
}

}  // namespace
}  // namespace tavirol::test
