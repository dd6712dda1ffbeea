import QtQuick
import QtQuick.Shapes
import Tavirol

// One term of the picker: its picture (when it has one), the term in bold, its translation
// and example, and the pick icon. A tap runs `tapped` and then a short press motion.
Rectangle {
    id: row
    property string text
    property string translation
    property string example
    property string picture
    property bool picked: false
    signal tapped()
    implicitHeight: Math.max(69, texts.implicitHeight + 16)
    color: Theme.colors.surface
    radius: 8

    Rectangle {
        id: pictureFrame
        visible: row.picture.trim().length > 0
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? 69 : 0
        height: 69
        radius: 8
        clip: true
        color: Theme.colors.surfaceContainerHighest
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: pictureFrame.visible ? row.picture : ""
            asynchronous: true
        }
    }
    Column {
        id: texts
        anchors { left: pictureFrame.right; leftMargin: pictureFrame.visible ? 12 : 0; right: icon.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            objectName: "termText"
            width: parent.width
            text: row.text
            wrapMode: Text.WordWrap
            font.family: Theme.texts.bodyLarge.font.family
            font.pixelSize: Theme.texts.bodyLarge.font.pixelSize
            font.weight: Font.Bold
            color: Theme.colors.onSurface
        }
        Text {
            width: parent.width
            text: row.translation
            wrapMode: Text.WordWrap
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
        }
        HighlightedExampleText {
            visible: row.example.length > 0
            width: parent.width
            example: row.example
            highlightedWord: row.text
        }
    }
    Item {
        id: icon
        objectName: "pickIcon"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 69
        Rectangle {
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            color: row.picked ? Theme.colors.primary : Theme.colors.tertiary
            // a check mark 20 in size, or a plus sign
            Shape {
                anchors.centerIn: parent
                width: 20
                height: 20
                ShapePath {
                    strokeColor: row.picked ? Theme.colors.onPrimary : Theme.colors.onTertiary
                    strokeWidth: 2.5
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: row.picked ? "M3 10.5 L8 15.5 L17 5" : "M10 3 V17 M3 10 H17" }
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            row.tapped();
            press.restart();
        }
    }
    SequentialAnimation {
        id: press
        NumberAnimation { target: row; property: "scale"; to: 0.95; duration: 300 }
        NumberAnimation { target: row; property: "scale"; to: 1.0; duration: 300 }
    }
}
