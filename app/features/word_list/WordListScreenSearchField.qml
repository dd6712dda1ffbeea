import QtQuick
import QtQuick.Shapes
import Tavirol

// The word-list search field: a rounded field with the magnifier and the hint;
// `edited(text)` follows every change the user makes.
Rectangle {
    id: field
    objectName: "wordListScreenSearchField"
    signal edited(string text)
    property alias text: search.text
    implicitHeight: 48
    radius: 24
    color: Theme.colors.surfaceContainerHighest
    // A tap anywhere on the field (the icon included) puts the cursor in it.
    TapHandler {
        onTapped: search.forceActiveFocus()
    }
    Shape {
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        ShapePath {
            strokeColor: Theme.colors.onSurfaceVariant
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: 8; centerY: 8; radiusX: 6; radiusY: 6; startAngle: 0; sweepAngle: 360 }
        }
        ShapePath {
            strokeColor: Theme.colors.onSurfaceVariant
            strokeWidth: 2
            capStyle: ShapePath.RoundCap
            startX: 12.5; startY: 12.5
            PathLine { x: 18; y: 18 }
        }
    }
    TextInput {
        id: search
        objectName: "wordListScreenSearchInput"
        x: 48
        width: parent.width - 64
        // As high as the hint's line, which may be a taller script's than the field's own.
        height: Math.max(implicitHeight, hint.implicitHeight)
        anchors.verticalCenter: parent.verticalCenter
        font: Theme.texts.bodyLarge.font
        color: Theme.colors.onSurface
        clip: true
        selectByMouse: true
        onTextEdited: field.edited(search.text)
        Text {
            id: hint
            visible: search.text.length === 0
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: I18n.t("wordList.search.hint")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurfaceVariant
        }
    }
}
