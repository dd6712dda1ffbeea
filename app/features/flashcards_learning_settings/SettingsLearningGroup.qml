import QtQuick
import Tavirol

// The learning group of the settings: lesson size (with its value), card types and card
// display, each a row with a chevron that opens its page.
Column {
    id: group
    objectName: "settingsLearningGroup"
    spacing: 8

    SettingsLearningGroupModel { id: prefs }

    // A row as in the other groups: a title of at most two lines, a value of one line and at
    // most 140 wide, a chevron; a one-point divider above every row but the first.
    component MenuRow: Rectangle {
        id: row
        property string title
        property string value
        property string route
        property bool first: false
        signal tapped()
        width: parent ? parent.width : 0
        height: Math.max(56, rowTitle.implicitHeight + 24)
        color: Theme.colors.surface
        Text {
            id: rowTitle
            objectName: "settingsRowTitle"
            anchors { left: parent.left; leftMargin: 16; right: valueText.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: row.title
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            id: valueText
            objectName: "settingsRowValue"
            anchors { right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            width: Math.min(implicitWidth, 140)
            text: row.value
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            objectName: "settingsRowDivider"
            visible: !row.first
            anchors { left: parent.left; leftMargin: 16; right: parent.right; top: parent.top }
            height: 1
            color: Theme.colors.outlineVariant
        }
        Image {
            id: chevron
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            width: 16
            height: 16
            source: Assets.icon("chevronRight16")
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.tapped()
        }
    }

    Text {
        text: I18n.t("userPreferences.menu.learning")
        font: Theme.texts.titleSmall.font
        color: Theme.colors.onSurfaceVariant
    }
    Rectangle {
        width: group.width
        height: rows.height
        radius: 16
        color: Theme.colors.surface
        clip: true
        Column {
            id: rows
            width: parent.width
            MenuRow {
                objectName: "settingsLessonsRow"
                first: true
                title: I18n.t("userPreferences.menu.lessons")
                value: I18n.locale.length >= 0 ? prefs.lessonsValue : ""
                route: "settingsLessons"
                onTapped: prefs.open("settingsLessons")
            }
            MenuRow {
                objectName: "settingsCardTypesRow"
                title: I18n.t("userPreferences.menu.cardTypes")
                route: "settingsCardTypes"
                onTapped: prefs.open("settingsCardTypes")
            }
            MenuRow {
                objectName: "settingsCardDisplayRow"
                title: I18n.t("userPreferences.menu.cardDisplay")
                route: "settingsCardDisplay"
                onTapped: prefs.open("settingsCardDisplay")
            }
        }
    }
}
