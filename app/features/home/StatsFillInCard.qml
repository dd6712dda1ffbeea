import QtQuick
import Tavirol

// Shown while little is known yet: the mascot watering a sprout and an encouragement.
StatsCard {
    id: card
    objectName: "stats-fill-in"
    radius: 22

    Row {
        width: card.width - 2 * card.padding
        spacing: 14
        ImageAsset {
            width: 98
            height: 92
            source: Assets.image("mascotWatering")
            Accessible.ignored: true
        }
        Text {
            objectName: "statsFillInText"
            width: parent.width - 98 - 14
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("home_page.stats.fill_in")
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
    }
}
