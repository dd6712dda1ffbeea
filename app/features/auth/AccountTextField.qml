import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// An outlined text field of the account forms: the label above the text, an error message
// under the field, and an optional trailing button (the password's visibility switch).
Item {
    id: field
    property string label
    property color labelColor: "#706F5E"
    property string errorText
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    readonly property bool hasFocus: input.activeFocus
    default property alias trailing: trailingSlot.data
    property real trailingWidth: 0
    signal edited(string text)
    implicitWidth: 320
    implicitHeight: box.height + (errorLine.visible ? errorLine.implicitHeight + 4 : 0)

    function focusInput() { input.forceActiveFocus() }

    Rectangle {
        id: box
        width: field.width
        height: 60
        radius: 12
        color: "transparent"
        border.width: input.activeFocus ? 2 : 1
        border.color: field.errorText.length > 0 ? Theme.colors.error
                                                 : (input.activeFocus ? Theme.colors.primary : Theme.colors.outline)
        Text {
            objectName: field.objectName + "Label"
            x: 16
            y: 8
            text: field.label
            font: Theme.texts.labelMedium.font
            color: field.labelColor
        }
        TextInput {
            id: input
            objectName: field.objectName + "Input"
            x: 16
            y: 28
            width: box.width - 32 - field.trailingWidth
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            passwordCharacter: "*"
            clip: true
            selectByMouse: true
            onTextEdited: field.edited(input.text)
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: field.trailingWidth
            height: 40
        }
    }
    Text {
        id: errorLine
        objectName: field.objectName + "Error"
        anchors.top: box.bottom
        anchors.topMargin: 4
        x: 16
        width: field.width - 32
        visible: field.errorText.length > 0
        text: field.errorText
        wrapMode: Text.Wrap
        font: Theme.texts.bodySmall.font
        color: Theme.colors.error
    }
}
