pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Equal segments in a rounded track; the selected one is raised and strong. A tap picks.
Rectangle {
    id: track
    property var labels: []
    property int selectedIndex: -1
    signal picked(int index)
    implicitHeight: 44
    radius: 22
    color: Theme.colors.surfaceContainerHighest

    Rectangle {
        id: raised
        visible: track.selectedIndex >= 0 && track.labels.length > 0
        y: 4
        height: track.height - 8
        width: track.labels.length > 0 ? (track.width - 8) / track.labels.length : 0
        x: 4 + Math.max(0, track.selectedIndex) * width
        radius: height / 2
        color: Theme.colors.surface
        border.color: Theme.withOpacity(Theme.colors.onSurface, 0.08)
        Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }
    Row {
        x: 4
        y: 4
        Repeater {
            model: track.labels
            delegate: Item {
                id: segment
                required property string modelData
                required property int index
                objectName: "treatsTab_" + index
                width: (track.width - 8) / Math.max(1, track.labels.length)
                height: track.height - 8
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                Accessible.selected: index === track.selectedIndex
                Text {
                    anchors.fill: parent
                    anchors.margins: 6
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: segment.modelData
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    font: Theme.texts.labelLarge.font
                    color: segment.index === track.selectedIndex ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: track.picked(segment.index)
                }
            }
        }
    }
}
