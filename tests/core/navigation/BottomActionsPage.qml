import QtQuick
import Tavirol

// A test page: its name and a PageBottomActions column with one button at a given height.
Rectangle {
    id: page
    property int pageKey
    property string name
    property real actionsY: 600
    property bool flightOff: false
    color: "#FFF8E7"

    Text {
        x: 16
        y: 40
        text: page.name
        font.pixelSize: 20
    }
    PageBottomActions {
        objectName: "actions_" + page.name
        x: 16
        y: page.actionsY
        width: page.width - 32
        flightOff: page.flightOff
        Rectangle {
            width: page.width - 32
            height: 56
            radius: 16
            color: "#2F5BD9"
            Text {
                anchors.centerIn: parent
                text: "Continue"
                color: "white"
                font.pixelSize: 18
            }
        }
    }
}
