// Controls and small components on screen: the switch flips only when enabled (with the
// selection haptic), the scroll row spaces its items, the reveal ignores taps at once, the
// auto-sizing text shrinks or shows "-", an icon in a circle takes its colours, and one
// picture of them all.
#include "platform/haptics.h"
#include "shared/components/kit.h"
#include "support/fake_haptics.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Checks the small controls in two ways: the text-fitting functions and the enum texts are called
// directly, and the rest runs in one QML scene driven through ScreenHarness. The scene test reads
// its results from QML properties such as flips and revealTaps, from child items found by
// objectName, and from the calls that the fake haptics records. Its steps build on one another:
// the counters and the haptic list are not reset, so a later expectation includes the earlier
// taps. The picture is saved before the reveal is turned off, because that last step changes the
// scene.
TEST(AutoSizeTextTest, BlankTextsShowADashAndLongOnesShrinkToTwelveAtMost) {
    EXPECT_EQ(AutoSizeText::shown(QStringLiteral("   ")), QStringLiteral("-"));
    EXPECT_EQ(AutoSizeText::shown(QStringLiteral("  English ")), QStringLiteral("English"));
    QFont font;
    font.setPixelSize(20);
    const QString text = QStringLiteral("Portuguese (Brazil)");
    const int wide = AutoSizeText::fittingPixelSize(text, font, 1000);
    // The space is measured with the font in use instead of being a fixed number, so it is too
    // narrow at 20 pixels whatever font the machine has. Plain scaling suggests about 16 pixels
    // (20 × 0.8); the checks accept 12 to 19, since glyph widths do not shrink in exact
    // proportion.
    const int narrow = AutoSizeText::fittingPixelSize(text, font, QFontMetricsF(font).horizontalAdvance(text) * 0.8);
    EXPECT_EQ(wide, 20);
    EXPECT_LT(narrow, 20);
    EXPECT_GE(narrow, 12);
    // Zero is a marker that no size fits, not a size to draw with: Qt refuses a pixel size of 0
    // with a warning, so a caller has to test for it first.
    EXPECT_EQ(AutoSizeText::fittingPixelSize(text, font, 5), 0);  // not even 12 fits
}

// The text puts the type before the value, so equal value names in two enums stay apart.
TEST(KitEnumTest, TextFormsNameTheirEnumeration) {
    EXPECT_EQ(toString(HeroTag::pageBottomActionsTransition), QStringLiteral("HeroTag.pageBottomActionsTransition"));
    EXPECT_EQ(toString(AppSwitchStyle::onSurface), QStringLiteral("AppSwitchStyle.onSurface"));
}

class KitControlsScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        // Set before a test loads its QML, so the switches in the scene report to this fake.
        hapticsPod.overrideWith(haptics);
    }
    // The pod and the fixture share this object, which is how a test can read the calls
    // afterwards. GoogleTest builds a new fixture for each test, so the list starts empty.
    std::shared_ptr<test::FakeHaptics> haptics = std::make_shared<test::FakeHaptics>();
};

TEST_F(KitControlsScreenTest, ControlsInTheirStates) {
    test::ScreenHarness h(QSize(390, 640));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 640
    color: Theme.pageBackground
    readonly property color onSurface: Theme.colors.onSurface
    property int flips: 0
    property int revealTaps: 0
    Column {
        x: 16; y: 56; spacing: 14
        Row {
            spacing: 16
            AppSwitch { objectName: "switchOn"; value: true; onToggled: { value = !value; flips++ } }
            AppSwitch { objectName: "switchOff"; value: false }
            CustomTooltipWidget {
                objectName: "tooltip"
                message: "One card type must stay on."
                AppSwitch { objectName: "switchDisabled"; value: true; disabled: true; onToggled: flips++ }
            }
            AppRadioButton { selected: true }
            AppRadioButton { selected: false }
        }
        Row {
            spacing: 12
            InkWrapper {
                width: 150; height: 48
                highlightColor: "#332F54E2"
                Rectangle { anchors.fill: parent; radius: 16; color: "white"; Text { anchors.centerIn: parent; text: "Pressable card"; font: Theme.texts.bodyMedium.font } }
            }
            CustomChip { Text { text: "+12 treats"; font: Theme.texts.labelMedium.font; color: Theme.colors.onSurface } }
        }
        HorizontalScrollView {
            objectName: "scroll"
            width: 358
            model: ["Animals", "Food", "Travel", "Work", "Family"]
            delegate: Rectangle {
                required property string modelData
                width: 90; height: 40; radius: 12; color: Theme.colors.primaryContainer
                Text { anchors.centerIn: parent; text: parent.modelData; font: Theme.texts.labelLarge.font }
            }
        }
        HorizontalScrollView {
            objectName: "single"
            width: 358
            model: ["Only one"]
            delegate: Rectangle { width: 90; height: 30; radius: 8; color: Theme.colors.secondaryContainer }
        }
        AppAutoSizeText { objectName: "autoSize"; width: 160; source: "Portuguese (Brazil) and more"; baseFont: Theme.texts.titleLarge.font }
        AppAutoSizeText { objectName: "blankText"; width: 160; source: "   " }
        AiDisclaimer { objectName: "withReport"; width: 358; canReport: true }
        AiDisclaimer { objectName: "withoutReport"; width: 358 }
        Row {
            spacing: 8
            AnimatedActionReveal {
                objectName: "reveal"
                width: 120; height: 40
                Rectangle {
                    width: 120; height: 40; radius: 12; color: Theme.colors.primary
                    Text { anchors.centerIn: parent; text: "Edit list"; color: "white"; font: Theme.texts.labelLarge.font }
                    MouseArea { objectName: "revealButton"; anchors.fill: parent; onClicked: revealTaps++ }
                }
            }
            AnimatedActionReveal { shown: false; width: 120; height: 40; Rectangle { width: 120; height: 40; color: "red" } }
        }
        PageBottomActions {
            width: 358; gap: 16; bottomInset: 0
            AppButton { width: 358; text: "Continue" }
        }
        Row {
            spacing: 16
            IconInCircle { objectName: "circleDefault"; icon: "info24" }
            IconInCircle { objectName: "circleChosen"; icon: "plus16"; size: 56; circleColor: "#D6FCD7"; iconColor: "#4DA746" }
        }
    }
})")) << h.lastErrors().toStdString();
    // taps flip an enabled switch with the selection haptic; a disabled one ignores them
    ASSERT_TRUE(h.click(QStringLiteral("switchOn")));
    // The scene's onToggled handler inverts value and adds 1 to flips. A second toggled signal for
    // the same tap would give 2 here and turn value back to true below.
    EXPECT_EQ(h.root()->property("flips").toInt(), 1);
    EXPECT_FALSE(h.find(QStringLiteral("switchOn"))->property("value").toBool());
    EXPECT_EQ(haptics->calls, QStringList{"selection"});
    ASSERT_TRUE(h.click(QStringLiteral("switchDisabled")));
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("switchDisabled"), -30, 5, 40));
    // The disabled switch adds to the same counter, so a single toggled signal from it, by tap or
    // by drag, would make this 2.
    EXPECT_EQ(h.root()->property("flips").toInt(), 1);
    // Still the one entry of the first switch: a disabled switch that gave haptic feedback without
    // toggling would be caught here.
    EXPECT_EQ(haptics->calls, QStringList{"selection"});
    // the tap on the disabled switch opened the tooltip
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("customTooltipBubble")) != nullptr; }));

    // 8 between neighbours, 32 at the ends; one item has no gap
    QQuickItem* scroll = h.find(QStringLiteral("scroll"));
    // Five items of 90 make 450, four gaps of 8 make 32, and the two ends add 64: 546 in all, more
    // than the row's width of 358.
    EXPECT_DOUBLE_EQ(scroll->property("contentWidth").toDouble(), 32 + 5 * 90 + 4 * 8 + 32);
    // 154 is less than the row's width of 358, so this also shows that the content is not
    // stretched to fill the row.
    EXPECT_DOUBLE_EQ(h.find(QStringLiteral("single"))->property("contentWidth").toDouble(), 32 + 90 + 32);

    EXPECT_LT(h.find(QStringLiteral("autoSize"))->property("font").value<QFont>().pixelSize(), 22);
    EXPECT_EQ(h.text(QStringLiteral("blankText")), QStringLiteral("-"));
    // Both disclaimers hold a child with this objectName, so it is looked up inside its own
    // parent. The child exists in both; canReport decides whether it is visible.
    EXPECT_TRUE(h.find(QStringLiteral("withReport"))->findChild<QQuickItem*>(QStringLiteral("aiDisclaimerReport"))->isVisible());
    EXPECT_FALSE(h.find(QStringLiteral("withoutReport"))->findChild<QQuickItem*>(QStringLiteral("aiDisclaimerReport"))->isVisible());
    // an icon in a circle: the on-surface colour, at 4 % for the circle, unless chosen
    const QColor onSurface = h.root()->property("onSurface").value<QColor>();
    // The expected look of one circle; name is the objectName it is found by.
    struct Circle {
        const char* name;
        double size;
        double iconSize;
        QColor circle;
        QColor icon;
    };
    // A copy, so the icon's expected colour keeps the full alpha of onSurface.
    QColor faint = onSurface;
    faint.setAlphaF(0.04);
    for (const Circle& c : {Circle{"circleDefault", 40, 24, faint, onSurface},
                            Circle{"circleChosen", 56, 16, QColor("#D6FCD7"), QColor("#4DA746")}}) {
        SCOPED_TRACE(c.name);
        QQuickItem* circle = h.find(QString::fromLatin1(c.name));
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->width(), c.size);
        EXPECT_EQ(circle->property("radius").toDouble(), c.size / 2);
        const QColor fill = circle->property("color").value<QColor>();
        // rgb() leaves the alpha out (it reports it as opaque), so the channels can match exactly
        // while the alpha is compared on its own.
        EXPECT_EQ(fill.rgb(), c.circle.rgb());
        // The tolerance absorbs rounding of the alpha: in eight bits 0.04 × 255 = 10.2 becomes 10,
        // which reads back as about 0.039.
        EXPECT_NEAR(fill.alphaF(), c.circle.alphaF(), 0.01);
        QQuickItem* icon = circle->findChild<QQuickItem*>(QStringLiteral("iconInCircleIcon"));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width(), c.iconSize);
        // Maps the icon's middle into the circle's coordinates. For the 56 circle with a 16 icon,
        // (8, 8) has to land on (28, 28), so the icon starts at 20.
        EXPECT_EQ(icon->mapToItem(circle, QPointF(c.iconSize / 2, c.iconSize / 2)), QPointF(c.size / 2, c.size / 2)) << "centred";
        EXPECT_EQ(icon->property("color").value<QColor>(), c.icon);
    }
    // Lets running animations end, so the picture does not catch a control halfway.
    h.waitForAnimations();
    h.savePng(QStringLiteral("kit_controls"));

    // a reveal turned off ignores taps at once, while it still fades
    ASSERT_TRUE(h.click(QStringLiteral("revealButton")));
    // Proves that the button can be reached while shown; without this the unchanged count at the
    // end would say nothing.
    EXPECT_EQ(h.root()->property("revealTaps").toInt(), 1);
    h.find(QStringLiteral("reveal"))->setProperty("shown", false);
    QQuickItem* button = h.find(QStringLiteral("revealButton"));
    ASSERT_TRUE(button);
    // The first parent is the button's rectangle, the second the item around it that fades. An
    // opacity above 0.5 shows that the next tap is ignored while the button is still on screen,
    // not because it has gone.
    EXPECT_GT(button->parentItem()->parentItem()->opacity(), 0.5);  // still fading
    // The return value is left unchecked, unlike that of the earlier clicks: what matters is that
    // the count stays at 1.
    h.click(button);
    EXPECT_EQ(h.root()->property("revealTaps").toInt(), 1);
}

}  // namespace
}  // namespace tavirol
