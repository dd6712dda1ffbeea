pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The other things seen on an object photo: "Also in the photo:" and one rounded,
// outlined button per word; a button picks its word.
Flow {
    id: also
    objectName: "termAdditionPhotoAlso"
    property var words: []
    signal picked(string word)

    width: parent ? parent.width : 320
    spacing: 8

    Text {
        height: 32
        verticalAlignment: Text.AlignVCenter
        text: I18n.t("termAddition.photo.alsoInPhoto")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
    Repeater {
        model: also.words
        delegate: Rectangle {
            id: chip
            required property string modelData
            objectName: "termAdditionPhotoAlsoWord"
            property string text: chip.modelData
            width: label.implicitWidth + 28
            height: 32
            radius: 16
            color: area.pressed ? Theme.colors.surfaceContainerHighest : "transparent"
            border.color: Theme.colors.outline
            border.width: 1
            Accessible.role: Accessible.Button
            Accessible.name: chip.modelData
            Text {
                id: label
                anchors.centerIn: parent
                text: chip.modelData
                font: Theme.texts.labelLarge.font
                color: Theme.colors.onSurface
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: also.picked(chip.modelData)
            }
        }
    }
}
