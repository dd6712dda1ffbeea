import QtQuick
import Tavirol

// The photo button of the add-term form: a camera and "Photo".
TermAdditionInputButton {
    id: photoButton
    objectName: "termAdditionPhotoButton"
    label: I18n.t("termAddition.photo.button")

    // A camera on a 24-unit grid: the body, the viewfinder bump and the lens.
    Item {
        id: camera
        readonly property real unit: photoButton.iconSize / 24
        anchors.fill: parent
        Rectangle {
            x: 8 * camera.unit
            y: 4 * camera.unit
            width: 8 * camera.unit
            height: 4 * camera.unit
            radius: 1 * camera.unit
            color: photoButton.contentColor
        }
        Rectangle {
            x: 2 * camera.unit
            y: 6.5 * camera.unit
            width: 20 * camera.unit
            height: 14 * camera.unit
            radius: 3 * camera.unit
            color: "transparent"
            border.color: photoButton.contentColor
            border.width: 2 * camera.unit
        }
        Rectangle {
            x: 8 * camera.unit
            y: 9.5 * camera.unit
            width: 8 * camera.unit
            height: 8 * camera.unit
            radius: width / 2
            color: "transparent"
            border.color: photoButton.contentColor
            border.width: 2 * camera.unit
        }
    }
}
