pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The streak card: the streak in days and the last seven days, today last (studied or
// frozen days filled).
ShareCardFrame {
    id: card
    property var stats: ({})
    readonly property int streak: Number(card.stats.streak || 0)

    BigFigure {
        y: 40
        width: parent.width
        value: String(card.streak)
        tint: "#F26B1D"
        label: I18n.plural("share_card.streak.label", card.streak, [String(card.streak)])
    }
    Row {
        y: 260
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: 7
            delegate: Column {
                id: day
                required property int index
                readonly property bool kept: Boolean((card.stats.lastWeek || [])[day.index])
                spacing: 6
                Rectangle {
                    width: 36
                    height: 36
                    radius: 18
                    color: day.kept ? "#F26B1D" : "#FFFFFF"
                    border.color: "#F26B1D"
                    border.width: 2
                }
                Text {
                    width: 36
                    horizontalAlignment: Text.AlignHCenter
                    text: new Date(card.now - (6 - day.index) * 86400000).toLocaleDateString(Qt.locale("en_US"), "ddd").charAt(0)
                    font: Theme.texts.labelLarge.font
                    color: "#6E6A58"
                }
            }
        }
    }
    Text {
        y: 360
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: I18n.plural("share_card.streak.studied_days", Number(card.stats.studiedDays || 0),
                          [String(Number(card.stats.studiedDays || 0))])
        font: Theme.texts.bodyLarge.font
        color: "#161613"
    }
}
