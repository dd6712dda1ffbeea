pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The streak card: the streak in days with a flame, a paw for each of the last seven days
// (today last; studied or frozen days orange), and the words and practice-days pills.
ShareCardFrame {
    id: card
    property var stats: ({})
    readonly property int streak: Number(card.stats.streak || 0)
    readonly property int practised: Number(card.stats.practisedCount || 0)
    readonly property int studiedDays: Number(card.stats.studiedDays || 0)
    readonly property var dayNames: ShareCardLayout.lastSevenDayNames(card.now)
    backgroundColor: "#FFE7D6"
    title: I18n.t("share_card.streak_title")
    headline: I18n.plural("share_card.day_streak", card.streak, [String(card.streak)])
    headlineIcon: "flame"

    Item {
        id: pawsArea
        width: parent.width
        height: Math.max(0, parent.height - 150)
        Rectangle {
            id: paws
            objectName: "streakShareCardWeek"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (pawsArea.height - paws.height) * 0.35)
            width: pawsArea.width
            height: 16 + pawRow.height + 18
            radius: 20
            rotation: -1
            antialiasing: true
            color: "#FFFFFF"
            SoftShadow {
                z: -1
                anchors.fill: parent
                radius: parent.radius
                color: "#0F161613"
                offsetY: 4
                blur: 10
            }
            Row {
                id: pawRow
                x: 8
                y: 16
                width: paws.width - 16
                Repeater {
                    model: 7
                    delegate: Column {
                        id: day
                        required property int index
                        readonly property bool kept: Boolean((card.stats.lastWeek || [])[day.index])
                        width: pawRow.width / 7
                        spacing: 10
                        ShareCardText {
                            objectName: "streakShareCardDayName"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: String(card.dayNames[day.index] || "")
                            size: 13
                            weight: day.index === 6 ? Font.Bold : Font.Normal
                            color: day.index === 6 ? "#161613" : "#5E5A4A"
                        }
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 38
                            height: 38
                            radius: 19
                            color: day.kept ? "#FF8A2A" : "#E6E0C6"
                            PawPrint {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                color: "#FFFFFF"
                            }
                        }
                    }
                }
            }
        }
    }
    ShareCardBottomRow {
        id: bottom
        y: parent.height - 150
        width: parent.width
        mascot: Assets.image("mascotWave")
        pills: {
            const out = [{ icon: "star", color: "#2F54E2",
                           label: I18n.plural("share_card.words_learned", card.practised, [String(card.practised)]) }];
            if (card.studiedDays >= 1) out.push(bottom.pillColumn.days(card.studiedDays));
            return out;
        }
    }
}
