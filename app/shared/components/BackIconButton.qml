import QtQuick
import QtQuick.Shapes
import Tavirol

// The back arrow of app bars. `type` is "onBackground" or "onPrimary" (drawn on the
// primary colour). Without an own action it goes back. `icon` names an icon asset drawn in
// place of the chevron (a screen that slides away downwards shows "down32").
Item {
    id: button
    objectName: "backIconButton"
    property string type: "onBackground"
    property var action: null   // a function; null: go back
    property string icon: ""
    readonly property color tint: type === "onPrimary" ? Theme.colors.surface : Theme.colors.onSurface
    implicitWidth: 48
    implicitHeight: 48

    // the back glyph, a chevron pointing left in a 32 box
    Shape {
        visible: button.icon === ""
        anchors.centerIn: parent
        width: 32
        height: 32
        ShapePath {
            strokeColor: button.tint
            strokeWidth: 2.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 20; startY: 7
            PathLine { x: 11; y: 16 }
            PathLine { x: 20; y: 25 }
        }
    }
    Image {
        objectName: "backIconImage"
        visible: button.icon !== ""
        anchors.centerIn: parent
        width: 32
        height: 32
        sourceSize.width: 32
        sourceSize.height: 32
        source: button.icon !== "" ? Assets.icon(button.icon) : ""
    }
    // Escape finds the top page's back action by this mark (PageStack.back).
    readonly property bool isBackAction: true
    function trigger() {
        const action = button.action
        if (typeof action === "function")
            action()
        else
            AppNavigation.goBack()
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.trigger()
    }
}
