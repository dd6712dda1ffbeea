import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The sheet of one region of the word-lands map: level and land, the next-stop badge, the
// region's name, its progress and the button that opens its collection (the sheet closes
// with "open" first; whoever opened it opens the collection).
Column {
    id: sheet
    objectName: "wordMapRegionSheet"
    property bool isNextStop: false
    property string landName
    property string level
    property string regionName
    property real known: 0
    property real total: 0
    // "unexplored", "exploring" or "complete"
    property string status: "unexplored"
    property int sheetKey: 0
    width: parent ? parent.width : 390
    leftPadding: 32
    rightPadding: 32
    topPadding: 8
    bottomPadding: 24
    spacing: 12

    Row {
        width: sheet.width - 64
        spacing: 8
        Text {
            objectName: "wordMapRegionPlace"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
            elide: Text.ElideRight
            text: sheet.level + " · " + sheet.landName
            font: Theme.texts.labelSmall.font
            color: Theme.colors.onSurfaceVariant
        }
        Rectangle {
            id: badge
            objectName: "wordMapRegionNextStop"
            visible: sheet.isNextStop
            anchors.verticalCenter: parent.verticalCenter
            radius: 12
            color: Theme.colors.primaryContainer
            width: badgeText.implicitWidth + 20
            height: badgeText.implicitHeight + 8
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: I18n.t("word_map.region.next_stop")
                font: Theme.texts.labelSmall.font
                color: Theme.colors.onPrimaryContainer
            }
        }
    }
    Text {
        objectName: "wordMapRegionName"
        width: sheet.width - 64
        text: sheet.regionName
        wrapMode: Text.Wrap
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Rectangle {
        objectName: "wordMapRegionBar"
        width: sheet.width - 64
        height: 10
        radius: 8
        color: "#FFECEBD6"
        Rectangle {
            width: parent.width * (sheet.total > 0 ? Math.min(1, sheet.known / sheet.total) : 0)
            height: parent.height
            radius: 8
            color: "#FF5BC353"
        }
    }
    Text {
        objectName: "wordMapRegionCount"
        width: sheet.width - 64
        text: I18n.plural("word_map.region.words_added", sheet.total, [String(sheet.known), String(sheet.total)])
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
    }
    Text {
        objectName: "wordMapRegionStatus"
        visible: sheet.status !== "exploring"
        width: sheet.width - 64
        text: sheet.status === "complete" ? I18n.t("word_map.region.complete") : I18n.t("word_map.region.unexplored")
        wrapMode: Text.Wrap
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
    AppButton {
        objectName: "wordMapRegionOpenList"
        width: sheet.width - 64
        text: I18n.t("word_map.region.open_list")
        presets: ["filledPrimary", "minimumSize:64"]
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, "open")
    }
}
