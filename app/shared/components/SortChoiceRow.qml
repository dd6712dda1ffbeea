pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// One sort criterion: its label (and hint) at the left, and at the right a rounded segmented
// control of its options, each `{label, value}`; the option whose value is `current` is
// filled. A tap on an option emits `chosen` with its value.
Item {
    id: row
    property string label
    property string hint
    property var options: []
    property string current
    // the segments are named this prefix and their value
    property string optionNamePrefix: "sortOption_"
    signal chosen(string value)
    height: Math.max(44, labels.implicitHeight)

    Column {
        id: labels
        width: row.width - 184
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            text: row.label
            elide: Text.ElideRight
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
        }
        Text {
            objectName: "sortChoiceHint"
            visible: row.hint.length > 0
            width: parent.width
            text: row.hint
            elide: Text.ElideRight
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }
    Rectangle {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 176
        height: 36
        radius: 18
        objectName: "sortTrack"
        color: Theme.colors.tertiary
        Row {
            anchors.fill: parent
            anchors.margins: 3
            Repeater {
                model: row.options
                delegate: Rectangle {
                    id: segment
                    required property var modelData
                    readonly property bool chosen: String(segment.modelData.value) === row.current
                    objectName: row.optionNamePrefix + String(segment.modelData.value)
                    width: 170 / Math.max(1, row.options.length)
                    height: 30
                    radius: 15
                    color: segment.chosen ? Theme.colors.primary : "transparent"
                    Behavior on color { ColorAnimation { duration: 180 } }
                    Accessible.role: Accessible.Button
                    Accessible.name: String(segment.modelData.label)
                    Accessible.checked: segment.chosen
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        text: String(segment.modelData.label)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                        font: Theme.texts.labelMedium.font
                        color: segment.chosen ? Theme.colors.onPrimary : Theme.colors.onSurface
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: row.chosen(String(segment.modelData.value))
                    }
                }
            }
        }
    }
}
