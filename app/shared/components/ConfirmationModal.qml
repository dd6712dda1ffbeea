import QtQuick
import Tavirol

// The confirmation sheet. Confirming closes its own sheet with the result true, cancelling
// with false; whoever opened it runs the confirm action on true. The prompt, description
// and labels are translation keys.
Column {
    id: modal
    objectName: "confirmationModal"
    property string prompt
    property string promptDescription
    property Component content: null
    property url contentUrl               // the content as a component file, from C++
    property string confirmLabel
    property string cancelLabel
    property bool cancelIsPrimary: false
    // The key of the sheet that shows this content (set by the page stack): the buttons
    // close that sheet only, whatever page is on top by then.
    property int sheetKey: 0
    signal confirmed()
    width: parent ? parent.width : 390
    leftPadding: 32
    rightPadding: 32
    topPadding: 24
    bottomPadding: 56
    spacing: 16

    Text {
        objectName: "confirmationPrompt"
        visible: modal.prompt.length > 0
        width: modal.width - 64
        text: I18n.t(modal.prompt)
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Text {
        objectName: "confirmationDescription"
        visible: modal.promptDescription.length > 0
        width: modal.width - 64
        text: I18n.t(modal.promptDescription)
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Loader {
        visible: modal.content !== null || String(modal.contentUrl).length > 0
        width: modal.width - 64
        sourceComponent: modal.content
        source: modal.content === null ? modal.contentUrl : ""
    }
    Column {
        width: modal.width - 64
        spacing: 8
        AppButton {
            objectName: "confirmButton"
            width: parent.width
            text: I18n.t(modal.confirmLabel)
            presets: modal.cancelIsPrimary ? ["minimumSize:64"] : ["filledPrimary", "minimumSize:64"]
            onClicked: {
                modal.confirmed()
                AppNavigation.closeSheet(modal.sheetKey, true)
            }
        }
        AppButton {
            objectName: "cancelButton"
            visible: modal.cancelLabel.length > 0
            width: parent.width
            text: I18n.t(modal.cancelLabel)
            presets: modal.cancelIsPrimary ? ["filledPrimary", "minimumSize:64"] : ["filledTransparent", "minimumSize:64"]
            onClicked: AppNavigation.closeSheet(modal.sheetKey, false)
        }
    }
}
