import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// A multi-line text field drawn from the theme's text-field presets (`presets`, merged in
// order, the later one wins): its fill, its rounded border (the focused and the error border
// from the same presets), its padding and its hint. It is `minLines` to `maxLines` lines high
// and holds at most `maxLength` characters (none when negative), cut where they were entered.
CappedTextArea {
    id: area
    property var presets: ["outlinedFloatInside"]
    readonly property inputDecorationValue decoration: Theme.inputDecoration(area.presets)
    property string hint
    property bool hasError: false
    property int minLines: 1
    property int maxLines: 1
    readonly property int shownLines: Math.max(area.minLines, Math.min(area.maxLines, area.lineCount))

    FontMetrics {
        id: metrics
        font: area.font
    }

    implicitHeight: area.shownLines * metrics.height + area.topPadding + area.bottomPadding
    leftPadding: area.decoration.paddingHorizontal
    rightPadding: area.decoration.paddingHorizontal
    topPadding: area.decoration.paddingVertical
    bottomPadding: area.decoration.paddingVertical
    clip: true
    wrapMode: TextEdit.Wrap
    font: Theme.texts.bodyLarge.font
    color: Theme.colors.onSurface
    placeholderText: area.hint
    placeholderTextColor: area.decoration.hintColor

    background: Rectangle {
        objectName: "appTextAreaBorder"
        radius: area.decoration.radius
        color: area.decoration.fillColor
        border.width: area.activeFocus ? area.decoration.focusedBorderWidth : area.decoration.borderWidth
        border.color: area.hasError
            ? (area.activeFocus ? area.decoration.focusedErrorBorderColor : area.decoration.errorBorderColor)
            : (area.activeFocus ? area.decoration.focusedBorderColor : area.decoration.borderColor)
    }
}
