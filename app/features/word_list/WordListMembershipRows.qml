pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The rows of a membership sheet: each list's name and term count, then a round mark that
// is checked when the list holds the terms; a tap toggles.
Column {
    id: rows
    required property WordListMembershipModel model
    Repeater {
        model: rows.model.rows
        delegate: Column {
            id: row
            required property var modelData
            required property int index
            width: rows.width
            Rectangle {
                visible: row.index > 0
                width: row.width
                height: 1
                color: Theme.colors.outlineVariant
            }
            Item {
                objectName: "membershipRow_" + String(row.modelData.name)
                width: row.width
                height: 52
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40
                    elide: Text.ElideRight
                    text: String(row.modelData.name) + " (" + String(row.modelData.count) + ")"
                    font: Theme.texts.bodyLarge.font
                    color: Theme.colors.onSurface
                }
                Rectangle {
                    objectName: "membershipMark_" + String(row.modelData.name)
                    readonly property bool checked: Boolean(row.modelData.checked)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    radius: 12
                    color: checked ? Theme.colors.primary : "transparent"
                    border.width: 1
                    border.color: Theme.colors.tertiary
                    Text {
                        anchors.centerIn: parent
                        visible: parent.checked
                        text: "\u2713"
                        font.pixelSize: 14
                        font.bold: true
                        color: Theme.colors.onPrimary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: rows.model.toggle(Number(row.modelData.id))
                }
            }
        }
    }
}
