import QtQuick
import Tavirol

// One day of the paw stage's week: the weekday's letter and, 10 below, its 38 × 38 marker:
// a paw print (studied, frozen), its number (missed, today, ahead) or today's stamp, which
// drops in with a fading ring as `stamp` runs from 0 to 1.
Column {
    id: day
    property string dayLabel
    property int dayOfMonth: 1
    property string state: "missed"
    property real stamp: 1
    // the shared-element tag of today's marker (none: it stays in place)
    property string heroTag
    readonly property bool isToday: day.state === "today" || day.state === "stampedToday"
    spacing: 10

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: day.dayLabel
        font.family: Theme.texts.bodySmall.font.family
        font.pixelSize: Theme.texts.bodySmall.font.pixelSize
        font.weight: day.isToday ? Font.DemiBold : Font.Normal
        color: day.isToday ? Theme.colors.onSurface : "#B5AF95"
    }
    Item {
        objectName: "pawDay_" + day.state
        anchors.horizontalCenter: parent.horizontalCenter
        width: 38
        height: 38

        // today's marker moves to and from today's circle on the streak calendar
        SharedElement {
            anchors.fill: parent
            tag: day.isToday ? day.heroTag : ""

            // studied and frozen: a paw print on an oval
            Rectangle {
                visible: day.state === "studied" || day.state === "frozen"
                anchors.fill: parent
                radius: 19
                color: "#FFB547"
                border.color: day.state === "frozen" ? "#7CC7EE" : "transparent"
                border.width: day.state === "frozen" ? 2 : 0
                gradient: day.state === "frozen" ? frozenFill : null
                Gradient {
                    id: frozenFill
                    GradientStop { position: 0; color: "#E2F5FF" }
                    GradientStop { position: 1; color: "#A9DDF6" }
                }
                PawPrint { anchors.fill: parent; anchors.margins: 7; color: "white" }
            }
            // missed, today and ahead: the day's number
            Rectangle {
                visible: day.state === "missed" || day.state === "today" || day.state === "ahead"
                anchors.fill: parent
                radius: 19
                color: day.state === "missed" ? "#F4F0DE" : "transparent"
                border.color: day.state === "ahead" ? "#D9D2B5" : "transparent"
                border.width: day.state === "ahead" ? 2 : 0
                Text {
                    anchors.centerIn: parent
                    text: String(day.dayOfMonth)
                    font: Theme.texts.bodySmall.font
                    color: day.state === "today" ? Theme.colors.onSurface : "#B5AF95"
                }
            }
            // today, stamped
            Item {
                visible: day.state === "stampedToday"
                anchors.fill: parent
                Rectangle {
                    visible: day.stamp > 0.3 && day.stamp < 1
                    anchors.fill: parent
                    radius: 19
                    color: "transparent"
                    border.color: "#FF8A2A"
                    border.width: 3
                    scale: 0.8 + 1.4 * (day.stamp - 0.3)
                    opacity: 1 - (day.stamp - 0.3) / 0.7
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 19
                    color: "#FF8A2A"
                    scale: 2.6 - 1.6 * StageMath.easeOutBack(day.stamp)
                    opacity: Math.max(0, Math.min(1, day.stamp))
                    PawPrint { anchors.fill: parent; anchors.margins: 7; color: "white" }
                }
            }
        }
    }
}
