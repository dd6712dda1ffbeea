pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The own-picture sheet of one saved term, opened under the modal name "wordPicture": take a
// photo, choose one from the library, or go back to the dictionary picture when the term
// has an own picture. While the work runs every button is disabled and a spinner shows.
Rectangle {
    id: sheet
    objectName: "wordPictureSheet"
    property real termId: -1
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    readonly property WordPictureSheetModel model: vm
    color: Theme.colors.surface
    width: parent ? parent.width : 390
    implicitHeight: content.implicitHeight + 56

    WordPictureSheetModel {
        id: vm
        termId: sheet.termId
        sheetKey: sheet.sheetKey
    }

    component PictureButton: Rectangle {
        id: button
        property string label
        property string icon
        signal triggered()
        readonly property var style: Theme.buttonStyle(["filledTertiary", "minimumSize:56"], "filled", Theme.fontLocale)
        width: button.parent ? button.parent.width : 0
        height: 56
        radius: button.style.radius
        color: button.enabled ? button.style.background : button.style.disabledBackground
        Text {
            anchors { left: parent.left; leftMargin: 20; right: glyph.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: I18n.t(button.label)
            font: Theme.texts.titleMedium.font
            color: button.enabled ? button.style.foreground : button.style.disabledForeground
            elide: Text.ElideRight
        }
        Image {
            id: glyph
            anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            width: 24
            height: 24
            opacity: button.enabled ? 1 : 0.4
            source: Assets.icon(button.icon)
        }
        MouseArea {
            anchors.fill: parent
            enabled: button.enabled
            onClicked: button.triggered()
        }
    }

    Column {
        id: content
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: 12
        Text {
            objectName: "wordPictureTitle"
            width: parent.width
            text: I18n.t("word_picture.title")
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "wordPictureNote"
            width: parent.width
            bottomPadding: 8
            text: I18n.t("word_picture.note")
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        PictureButton {
            objectName: "wordPictureTakePhoto"
            enabled: !vm.busy
            label: "word_picture.take_photo"
            icon: "camera24"
            onTriggered: vm.takePhoto()
        }
        PictureButton {
            objectName: "wordPictureChoosePhoto"
            enabled: !vm.busy
            label: "word_picture.choose_photo"
            icon: "photoLibrary24"
            onTriggered: vm.choosePhoto()
        }
        PictureButton {
            objectName: "wordPictureReset"
            visible: vm.hasOwnPicture
            enabled: !vm.busy
            label: vm.resetLabel
            icon: "undo24"
            onTriggered: vm.useTavirolPicture()
        }
        BusyIndicator {
            objectName: "wordPictureBusy"
            visible: vm.busy
            running: vm.busy
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
        }
    }
}
