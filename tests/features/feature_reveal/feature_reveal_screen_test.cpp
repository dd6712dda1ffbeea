// The feature reveal on screen: the tab pictures pulse for the current feature, its tooltip
// shows in English, and a tap on the tooltip hands over to the next feature.
#include "shared/repository_test_base.h"
#include "shared/services/feature_reveal_service.h"
#include "support/screen_harness.h"

#include <QQuickItem>

namespace tavirol::test {
namespace {

// Drives the feature reveal through a small gallery scene instead of the app's real pages. Signing
// in supplies the account whose creation date decides whether features are revealed at all, so it
// comes before the gallery is loaded. The gallery holds two tooltips with their anchors and three
// navigation tabs, and the tests read the outcome from which tooltip exists and from the scale of
// the tabs' highlight boxes. One test walks from feature to feature by tapping, the other expects
// stillness for an older account.
class FeatureRevealScreenTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        // 1 March 2025 is late enough for the reveal to run; the second test replaces this user
        // with one created on 30 January 2025 and expects nothing.
        currentUserPod().signIn(SignedInUser{
            .uid = QStringLiteral("u-1"),
            .createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime))});
    }

    static const QByteArray kGallery;
};

// The card ends at y 200 and the rows start at 460, which leaves 260 free for a tooltip below the
// one or above the other. The object names given here are the ones the tests look up.
const QByteArray FeatureRevealScreenTest::kGallery = R"(
import QtQuick
import Tavirol

Rectangle {
    width: 390
    height: 844
    color: Theme.colors.surface
    Rectangle {
        id: card
        objectName: "wordOfTheDayCard"
        x: 16; y: 80; width: 358; height: 120
        radius: 16
        color: Theme.colors.primaryContainer
    }
    TooltipWidget {
        code: "wordOfTheDay"
        anchorItem: card
        direction: "below"
        pointerAlignment: 0.2
        text: I18n.t("feature_reveal.tooltip.wordOfTheDay")
    }
    Rectangle {
        id: rows
        objectName: "collectionRows"
        x: 16; y: 460; width: 358; height: 200
        radius: 16
        color: Theme.colors.secondaryContainer
    }
    TooltipWidget {
        code: "exploreGroups"
        anchorItem: rows
        direction: "above"
        pointerAlignment: 0.5
        text: I18n.t("feature_reveal.tooltip.exploreGroups")
    }
    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        AppNavigationPlaybackTab { objectName: "audioTab"; width: 78; height: 70 }
        AppNavigationAddWordTab { objectName: "addTab"; width: 78; height: 70 }
        AppNavigationExploreTab { objectName: "exploreTab"; width: 78; height: 70 }
    }
}
)";

// Goes through the tab first, because the tabs' boxes share one object name and a search of the
// whole window could return another tab's box. Null when the tab or its box is missing.
QQuickItem* highlightBoxOf(ScreenHarness& h, const QString& tab) {
    QQuickItem* item = h.find(tab);
    return item ? item->findChild<QQuickItem*>(QStringLiteral("highlightBox")) : nullptr;
}

TEST_F(FeatureRevealScreenTest, ATapOnTheTooltipHandsOverToTheNextFeature) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(kGallery)) << h.lastErrors().toStdString();

    // wordOfTheDay is current: its tooltip shows below the card and the explore tab pulses.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("featureTooltip_wordOfTheDay")) != nullptr; }, 5000));
    EXPECT_EQ(h.find(QStringLiteral("featureTooltip_exploreGroups")), nullptr);
    // Both tooltips use the name tooltipText, so this lookup is clear only while a single tooltip
    // exists.
    EXPECT_EQ(h.text(QStringLiteral("tooltipText")), "Here is your word of the day. Tap it to add it to your words.");
    // These two pointers are used again after the taps: the tabs stay in the scene while the pulse
    // moves from one to the other.
    QQuickItem* exploreBox = highlightBoxOf(h, QStringLiteral("exploreTab"));
    QQuickItem* addBox = highlightBoxOf(h, QStringLiteral("addTab"));
    ASSERT_TRUE(exploreBox && addBox);
    // A pulsing box passes through scale 1.0, so a single read could miss the motion. Polling
    // waits until it is more than 2 percent off in either direction.
    EXPECT_TRUE(h.waitFor([&] { return std::abs(exploreBox->scale() - 1.0) > 0.02; })) << "the explore tab pulses";
    EXPECT_DOUBLE_EQ(addBox->scale(), 1.0);
    EXPECT_DOUBLE_EQ(highlightBoxOf(h, QStringLiteral("audioTab"))->scale(), 1.0);
    h.waitForAnimations();  // let the entrance finish for the pictures
    EXPECT_FALSE(h.savePng(QStringLiteral("feature_reveal_tooltip_below")).isEmpty());
    EXPECT_FALSE(h.savePng(QStringLiteral("feature_reveal_tab_pulse")).isEmpty());

    // The tap reveals it; exploreGroups takes over with its tooltip above the rows.
    ASSERT_TRUE(h.click(QStringLiteral("featureTooltip_wordOfTheDay")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("featureTooltip_exploreGroups")) != nullptr; }, 5000));
    EXPECT_EQ(h.find(QStringLiteral("featureTooltip_wordOfTheDay")), nullptr);
    EXPECT_EQ(h.text(QStringLiteral("tooltipText")), "Browse word collections by topic and pick the ones you like.");
    // Asks the service as well, so the tap must have recorded the reveal and not just hidden the
    // tooltip.
    EXPECT_TRUE(run(featureRevealServicePod().isFeatureRevealed(FeatureRevealCode::wordOfTheDay)));
    QQuickItem* above = h.find(QStringLiteral("featureTooltip_exploreGroups"));
    QQuickItem* rows = h.find(QStringLiteral("collectionRows"));
    // y grows downwards, so the tooltip's bottom edge may reach the rows' top edge but not pass
    // it.
    EXPECT_LE(above->y() + above->height(), rows->y()) << "placed above its anchor";
    h.waitForAnimations();
    EXPECT_FALSE(h.savePng(QStringLiteral("feature_reveal_tooltip_above")).isEmpty());

    // Revealing exploreGroups moves the pulse to the add-term tab and hides every tooltip.
    ASSERT_TRUE(h.click(QStringLiteral("featureTooltip_exploreGroups")));
    EXPECT_TRUE(h.waitFor([&] { return std::abs(addBox->scale() - 1.0) > 0.02; })) << "the add-term tab pulses";
    // The pulse may be stopped in mid-swing, so the box gets time to come back to exactly 1.0.
    EXPECT_TRUE(h.waitFor([&] { return exploreBox->scale() == 1.0; }));
    EXPECT_EQ(h.find(QStringLiteral("featureTooltip_exploreGroups")), nullptr);
}

TEST_F(FeatureRevealScreenTest, AnOlderAccountSeesNoPulseAndNoTooltip) {
    // Replaces the user from SetUp before the gallery loads, so the scene starts with the older
    // account.
    currentUserPod().signIn(SignedInUser{
        .uid = QStringLiteral("u-2"),
        .createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 1, 30), QTime(9, 0), Qt::LocalTime))});
    ScreenHarness h;
    ASSERT_TRUE(h.loadQml(kGallery)) << h.lastErrors().toStdString();
    // isCreated is asked first so that polling does not itself create the provider. Once loading
    // is false the answer is known; before that, a missing tooltip would prove nothing.
    h.waitFor([&] { return isCurrentFeatureProvider.isCreated(FeatureRevealCode::wordOfTheDay) &&
                           !isCurrentFeatureProvider(FeatureRevealCode::wordOfTheDay).loading; });
    h.waitFor([] { return false; }, 200);  // a fixed wait: no tooltip and no pulse may start in it
    EXPECT_EQ(h.find(QStringLiteral("featureTooltip_wordOfTheDay")), nullptr);
    EXPECT_DOUBLE_EQ(highlightBoxOf(h, QStringLiteral("exploreTab"))->scale(), 1.0);
}

}  // namespace
}  // namespace tavirol::test
