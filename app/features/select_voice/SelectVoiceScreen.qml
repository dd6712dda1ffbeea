pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// "/select-voice": the voices of the language learned and of the translations, in two tabs.
Rectangle {
    id: page
    objectName: "selectVoiceScreen"
    color: Theme.colors.surface
    property int currentTab: 0

    SelectVoiceScreenModel { id: screen }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("select_voice_settings.title")
    }
    Row {
        id: tabs
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        height: 48
        Repeater {
            model: [{ name: screen.learningName, locale: screen.learningLocale },
                    { name: screen.translationName, locale: screen.translationLocale }]
            Item {
                id: tabHeader
                required property var modelData
                required property int index
                objectName: "selectVoiceTabHeader_" + index
                width: tabs.width / 2
                height: tabs.height
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    CountryFlagIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        locale: tabHeader.modelData.locale
                        size: 18
                        radius: 4
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tabHeader.modelData.name
                        font: Theme.texts.titleSmall.font
                        color: page.currentTab === tabHeader.index ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
                    }
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: page.currentTab === tabHeader.index ? 3 : 1
                    color: page.currentTab === tabHeader.index ? Theme.colors.primary : Theme.colors.outlineVariant
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.currentTab = tabHeader.index
                }
            }
        }
    }
    SelectVoiceTab {
        objectName: "selectVoiceTab_learning"
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }
        visible: page.currentTab === 0
        role: "learning"
    }
    SelectVoiceTab {
        objectName: "selectVoiceTab_translation"
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }
        visible: page.currentTab === 1
        role: "translation"
    }
}
