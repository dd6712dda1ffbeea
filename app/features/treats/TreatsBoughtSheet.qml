import QtQuick
import Tavirol

// After a purchase: the new item on the dog (before golden rays) or in the room, where it
// went and how many treats are left, a button to show it off and one to keep shopping.
Column {
    id: sheet
    objectName: "treatsBoughtSheet"
    property int sheetKey: 0
    property string itemName
    property string group: "wear"
    property var layers: []
    property var around: ({})
    property string line
    width: parent ? parent.width : 342
    spacing: 12

    TreatsBoughtShare { id: sharing }

    Item {
        id: stage
        width: sheet.width
        height: sheet.group === "wear" ? 260 : 256
        opacity: Motion.reduced ? 1 : 0
        scale: Motion.reduced ? 1 : 0.85
        Component.onCompleted: {
            if (!Motion.reduced)
                entrance.start();
        }
        ParallelAnimation {
            id: entrance
            NumberAnimation { target: stage; property: "opacity"; to: 1; duration: 400 }
            NumberAnimation { target: stage; property: "scale"; to: 1; duration: 900; easing.type: Easing.OutCubic }
        }
        TreatsRaysPainter {
            visible: sheet.group === "wear"
            anchors.centerIn: parent
            width: 300
            height: 300
            color: "#F5BE45"
        }
        TreatsOutfitPicture {
            id: dogPicture
            objectName: "treatsBoughtDog"
            visible: sheet.group === "wear"
            anchors.centerIn: parent
            width: 190.40714285714284
            height: 230
            layers: sheet.layers
        }
        TreatsRoom {
            id: roomPicture
            objectName: "treatsBoughtRoom"
            visible: sheet.group !== "wear"
            width: parent.width
            layers: sheet.layers
            around: sheet.around
            hasDogTreats: false
        }
    }
    Text {
        width: sheet.width
        horizontalAlignment: Text.AlignHCenter
        text: I18n.t("treats_screen.shop.bought.eyebrow").toUpperCase()
        font.pixelSize: 12
        font.letterSpacing: 1.2
        font.weight: Font.DemiBold
        color: Theme.colors.onSurfaceVariant
    }
    Text {
        objectName: "treatsBoughtName"
        width: sheet.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: sheet.itemName
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
    }
    Text {
        objectName: "treatsBoughtLine"
        width: sheet.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: sheet.line
        font: Theme.texts.bodyLarge.font
        color: Theme.colors.onSurfaceVariant
    }
    AppButton {
        objectName: "treatsShowOff"
        width: sheet.width
        height: 64
        enabled: !sharing.running
        text: I18n.t("treats_screen.shop.bought.show_off")
        icon.source: Assets.icon("share24")
        onClicked: sharing.share(sheet.group === "wear" ? dogPicture : roomPicture, sheet.itemName)
    }
    AppButton {
        objectName: "treatsKeepShopping"
        kind: "text"
        width: sheet.width
        text: I18n.t("treats_screen.shop.bought.keep_shopping")
        onClicked: {
            if (sheet.sheetKey > 0)
                AppNavigation.closeSheet(sheet.sheetKey);
        }
    }
}
