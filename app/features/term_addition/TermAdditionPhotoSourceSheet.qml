import QtQuick
import Tavirol

// The photo source sheet of the add-term form: a title and a hint beside the detective
// mascot, then one button for the camera and one for the picture library. A button closes
// the sheet with "camera" or "library"; a dismissal gives no source.
Rectangle {
    id: sheet
    objectName: "termAdditionPhotoSourceSheet"
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    color: Theme.colors.surface
    width: parent ? parent.width : 390
    implicitHeight: content.implicitHeight + 56

    component SourceButton: Rectangle {
        id: button
        property string label
        property string icon
        signal triggered()
        readonly property var style: Theme.buttonStyle(["filledTertiary", "minimumSize:64"], "filled", Theme.fontLocale)
        width: button.parent ? button.parent.width : 0
        height: 64
        radius: button.style.radius
        color: area.pressed ? Qt.darker(button.style.background, 1.05) : button.style.background
        Accessible.role: Accessible.Button
        Accessible.name: I18n.t(button.label)
        Text {
            anchors { left: parent.left; leftMargin: 20; right: glyph.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: I18n.t(button.label)
            font: Theme.texts.titleMedium.font
            color: button.style.foreground
            elide: Text.ElideRight
        }
        Image {
            id: glyph
            anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            width: 24
            height: 24
            source: Assets.icon(button.icon)
        }
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: button.triggered()
        }
    }

    Column {
        id: content
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(texts.implicitHeight, 96)
            Column {
                id: texts
                anchors { left: parent.left; right: mascot.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 6
                Text {
                    objectName: "termAdditionPhotoChooserTitle"
                    width: parent.width
                    text: I18n.t("termAddition.photo.chooserTitle")
                    font: Theme.texts.titleLarge.font
                    color: Theme.colors.onSurface
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "termAdditionPhotoChooserHint"
                    width: parent.width
                    text: I18n.t("termAddition.photo.chooserHint")
                    font: Theme.texts.bodyMedium.font
                    color: Theme.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
            ImageAsset {
                id: mascot
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 96
                height: 96
                source: Assets.image("mascotDetective")
                Accessible.ignored: true
            }
        }
        Item { width: 1; height: 4 }
        SourceButton {
            objectName: "termAdditionPhotoCamera"
            label: "termAddition.photo.camera"
            icon: "camera24"
            onTriggered: AppNavigation.closeSheet(sheet.sheetKey, "camera")
        }
        SourceButton {
            objectName: "termAdditionPhotoGallery"
            label: "termAddition.photo.gallery"
            icon: "photoLibrary24"
            onTriggered: AppNavigation.closeSheet(sheet.sheetKey, "library")
        }
    }
}
