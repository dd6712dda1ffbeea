import QtQuick
import Tavirol

// The heading of a wizard step: the step label, the title and an optional text.
Column {
    id: header
    property string label: ""
    property string title: ""
    property string text: ""
    spacing: 8
    Text {
        width: header.width
        text: header.label
        elide: Text.ElideRight
        font: Theme.texts.labelLarge.font
        color: Theme.colors.onSurfaceVariant
    }
    Text {
        width: header.width
        wrapMode: Text.WordWrap
        text: header.title
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
    }
    Text {
        width: header.width
        visible: header.text !== ""
        wrapMode: Text.WordWrap
        text: header.text
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
}
