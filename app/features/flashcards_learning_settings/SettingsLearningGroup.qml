import QtQuick
import Tavirol

// The learning group of the settings: lesson size (with its value), card types and card
// display, each a row with a chevron that opens its page.
Column {
    id: group
    objectName: "settingsLearningGroup"
    spacing: 8

    SettingsLearningGroupModel { id: prefs }

    component MenuRow: Rectangle {
        id: row
        property string title
        property string value
        property string route
        signal tapped()
        width: parent ? parent.width : 0
        height: 56
        color: Theme.colors.surface
        Text {
            anchors { left: parent.left; leftMargin: 16; right: valueText.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: row.title
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            elide: Text.ElideRight
        }
        Text {
            id: valueText
            objectName: "settingsRowValue"
            anchors { right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: row.value
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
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
