import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// A deck's name (one line) or description (two to four lines) in the deck field look: its
// label above the text, the error text and the counter below.
Column {
    id: field
    property string label
    property string error: ""
    property int maxLength: 25
    property bool multiLine: false
    property string text: ""
    property bool fieldEnabled: true
    property bool startFocused: false
    readonly property bool fieldFocused: line.activeFocus || area.activeFocus
    // The text the user typed (not sent when the text is set from outside).
    signal edited(string text)
    // The keyboard's next action on the one-line field.
    signal accepted()
    spacing: 4

    // Focused on entry when `startFocused` holds once the opener has set everything up;
    // typing never takes the focus away.
    Timer {
        // runs once, after the current event: the opener's properties are set by then
        interval: 0
        running: true
        onTriggered: if (field.startFocused) field.focusField()
    }

    function focusField() {
        if (field.multiLine)
            area.forceActiveFocus();
        else
            line.forceActiveFocus();
    }

    Item {
        width: field.width
        height: field.multiLine ? area.height : line.height
        TextField {
            id: line
            objectName: field.objectName + "Input"
            visible: !field.multiLine
            width: parent.width
            enabled: field.fieldEnabled
            topPadding: 26
            bottomPadding: 10
            leftPadding: 16
            rightPadding: 16
            maximumLength: field.maxLength
            inputMethodHints: Qt.ImhNoPredictiveText
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            text: field.text
            onTextEdited: field.edited(line.text)
            onAccepted: field.accepted()
            background: DeckFieldDecoration {
                focused: line.activeFocus
                hasError: field.error !== ""
                enabledField: field.fieldEnabled
            }
        }
        CappedTextArea {
            id: area
            objectName: field.objectName + "Input"
            visible: field.multiLine
            width: parent.width
            enabled: field.fieldEnabled
            maxLength: field.maxLength
            wrapMode: TextEdit.Wrap
            topPadding: 26
            bottomPadding: 10
            leftPadding: 16
            rightPadding: 16
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            text: field.multiLine ? field.text : ""
            height: Math.max(2, Math.min(4, area.lineCount)) * 22 + 36
            onTextChanged: if (field.multiLine && area.text !== field.text) field.edited(area.text)
            background: DeckFieldDecoration {
                focused: area.activeFocus
                hasError: field.error !== ""
                enabledField: field.fieldEnabled
            }
        }
        Text {
            x: 16
            y: 8
            text: field.label
            font: Theme.texts.bodySmall.font
            color: field.error !== "" ? Theme.colors.error
                   : field.fieldFocused ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        }
    }
    Item {
        width: field.width
        height: Math.max(errorText.implicitHeight, counter.implicitHeight)
        Text {
            id: errorText
            objectName: field.objectName + "Error"
            x: 16
            width: parent.width - counter.width - 28
            wrapMode: Text.WordWrap
            text: field.error
            font: Theme.texts.bodySmall.font
            color: Theme.colors.error
        }
        Text {
            id: counter
            anchors.right: parent.right
            anchors.rightMargin: 12
            text: (field.multiLine ? area.length : line.length) + "/" + field.maxLength
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }
}
