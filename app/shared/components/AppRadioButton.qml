import QtQuick
import Tavirol

// A radio mark: a white circle of 40 with a thin outline and, when selected, a dot of 20
// in the primary colour.
Rectangle {
    id: radio
    objectName: "appRadioButton"
    property bool selected: false
    width: 40
    height: 40
    radius: 20
    color: "white"
    border.width: 1
    border.color: Theme.colors.outline

    Rectangle {
        objectName: "appRadioDot"
        anchors.fill: parent
        anchors.margins: 10
        radius: 10
        color: radio.selected ? Theme.colors.primary : "transparent"
    }
}
