import QtQuick
import Tavirol

// A titled group of settings-like rows.
Column {
    id: section
    objectName: "section"
    property string title
    property string subtitle
    property bool dividerUnderHeader: false
    default property alias rows: body.data
    spacing: 8

    Text {
        visible: section.title.length > 0
        width: section.width
        text: section.title
        font: Theme.texts.titleSmall.font
        color: Theme.colors.onSurface
    }
    Text {
        visible: section.subtitle.length > 0
        width: section.width
        text: section.subtitle
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    Rectangle {
        visible: section.dividerUnderHeader
        width: section.width
        height: 1
        color: Theme.questionable.sectionDelimiter
    }
    Column {
        id: body
        width: section.width
        spacing: 0
    }
}
