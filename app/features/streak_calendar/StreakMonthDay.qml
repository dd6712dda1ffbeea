import QtQuick
import Tavirol

// One day of the month grid: the streak band behind, the circle by the day's kind, and the
// day of the month or a paw inside. Days outside the month are faded.
Item {
    id: day
    property var cell: ({})
    readonly property string kind: cell.kind !== undefined ? cell.kind : "blank"
    readonly property bool frozen: kind === "frozen"
    readonly property bool studied: kind === "studied"
    height: 40
    opacity: cell.inMonth ? 1 : 0.45
    Accessible.role: Accessible.StaticText
    Accessible.name: cell.label !== undefined ? cell.label : ""

    // the streak band: each half coloured when it links to its neighbour
    Rectangle {
        x: 0; y: 4; width: parent.width / 2; height: parent.height - 8
        visible: day.cell.linksBefore === true
        color: day.frozen ? "#DDF1FB" : "#FFE3C2"
    }
    Rectangle {
        x: parent.width / 2; y: 4; width: parent.width / 2; height: parent.height - 8
        visible: day.cell.linksAfter === true
        color: day.frozen ? "#DDF1FB" : "#FFE3C2"
    }
    // the outer ring of today once studied
    Rectangle {
        anchors.centerIn: parent
        width: 38; height: 38; radius: 19
        visible: day.studied && day.cell.isToday === true
        color: "transparent"
        border.color: "#FF8A2A"
        border.width: 2
    }
    // today's circle in the shown month moves to and from today's mark on the paw stage
    SharedElement {
        anchors.centerIn: parent
        width: 34; height: 34
        tag: day.cell.heroTarget === true ? SharedElementRegistry.streakGraphCalendarTransition : ""

        Rectangle {
            id: circle
            objectName: day.cell.heroTarget === true ? "streakCalendarTodayMark" : ""
            anchors.fill: parent
            radius: 17
            visible: day.kind !== "blank"
            color: day.studied ? "#FF8A2A" : day.kind === "today" ? "white" : day.kind === "missed" ? "#F4F0DE" : "#A9DDF6"
            gradient: day.frozen ? frost : null
            border.width: day.frozen ? 2 : day.kind === "today" ? 2.5 : (day.studied && day.cell.isToday === true ? 2 : 0)
            border.color: day.frozen ? "#7CC7EE" : day.kind === "today" ? "#FF8A2A" : "white"
            Gradient {
                id: frost
                GradientStop { position: 0; color: "#E2F5FF" }
                GradientStop { position: 1; color: "#A9DDF6" }
            }
            PawPrint {
                anchors.fill: parent
                anchors.margins: 7
                visible: day.studied || day.frozen
                color: "white"
            }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: !day.studied && !day.frozen
        text: day.cell.day !== undefined ? day.cell.day : ""
        font.family: Theme.texts.bodyMedium.font.family
        font.pixelSize: 14
        font.weight: day.kind === "today" ? Font.DemiBold : Font.Normal
        color: day.kind === "today" ? "#FF8A2A" : day.kind === "missed" ? "#B5AF95" : "#C9C3A8"
    }
}
