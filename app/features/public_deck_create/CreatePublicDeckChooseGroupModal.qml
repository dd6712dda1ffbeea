pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.lottieqt
import Tavirol

// Chooses one of the user's lists that hold words; the sheet closes with the list's index.
Column {
    id: sheet
    objectName: "createPublicDeckChooseGroupModal"
    property int sheetKey: 0
    property PublicDeckChooseGroupModel model: null
    width: parent ? parent.width : 326
    spacing: 16
    Text {
        x: 8
        width: sheet.width - 16
        text: I18n.t("public_deck.create.pickFromGroup.title")
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 16 }
    Item {
        objectName: "publicDeckNoGroups"
        visible: sheet.model && sheet.model.status === "data" && sheet.model.lists.length === 0
        width: sheet.width
        height: visible ? 170 : 0
        LottieAnimation {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            scale: 1.5
            y: 10
            source: Assets.lottie("emptyContent")
            loops: LottieAnimation.Infinite
            autoPlay: true
        }
        Text {
            y: 130
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("public_deck.create.errors.no_groups_found")
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
    }
    Repeater {
        model: sheet.model ? sheet.model.lists : []
        delegate: Rectangle {
            id: listButton
            required property var modelData
            objectName: "publicDeckGroup_" + modelData.index
            readonly property var style: Theme.buttonStyle(["filledTertiary", "minimumSize:64"], "filled", Theme.fontLocale)
            width: sheet.width
            height: 64
            radius: listButton.style.radius
            color: listButton.style.background
            Text {
                anchors { left: parent.left; leftMargin: 20; right: count.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                text: listButton.modelData.name
                font: Theme.texts.titleMedium.font
                color: listButton.style.foreground
                elide: Text.ElideRight
            }
            Text {
                id: count
                anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                visible: listButton.modelData.count > 0
                text: String(listButton.modelData.count)
                font: Theme.texts.titleMedium.font
                color: listButton.style.foreground
            }
            MouseArea {
                anchors.fill: parent
                onClicked: AppNavigation.closeSheet(sheet.sheetKey, listButton.modelData.index)
            }
        }
    }
}
