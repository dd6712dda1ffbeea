import QtQuick
import QtQuick.Controls
import Tavirol

// The interface-language screen: one row per offered language with its flag and a radio
// mark on the current one, under a collapsing title.
Rectangle {
    id: screen
    objectName: "uiLanguageSelectionScreen"
    color: Theme.pageBackground
    // 160 at rest (the list starts scrolled to -topMargin), down to 100 as the rows scroll under it.
    readonly property real headerHeight: Math.max(100, 160 - Math.max(0, list.contentY + list.topMargin))

    ListView {
        id: list
        objectName: "uiLanguageList"
        anchors.fill: parent
        topMargin: 160
        bottomMargin: 48
        boundsBehavior: Flickable.DragOverBounds
        model: UiLanguageViews.offered
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "uiLanguageRow_" + row.modelData.tag
            width: ListView.view.width
            height: 72
            Rectangle {
                visible: row.index > 0
                x: 32
                width: parent.width - 64
                height: 1
                color: Theme.colors.outlineVariant
            }
            Row {
                x: 32
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16
                CountryFlagIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    locale: row.modelData.tag
                    size: 40
                    radius: 8
                    borderColor: "transparent"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    font: Theme.texts.titleMedium.font
                    color: Theme.colors.onSurface
                }
            }
            AppRadioButton {
                objectName: "uiLanguageRadio_" + row.modelData.tag
                anchors.right: parent.right
                anchors.rightMargin: 32
                anchors.verticalCenter: parent.verticalCenter
                selected: row.modelData.current
            }
            MouseArea {
                anchors.fill: parent
                onClicked: UiLanguageViews.choose(row.modelData.tag, screen)
            }
        }
    }
    Rectangle {
        objectName: "uiLanguageHeader"
        width: parent.width
        height: screen.headerHeight
        color: Theme.pageBackground
        // rows scrolled under the header take no taps
        MouseArea { anchors.fill: parent }
        BackIconButton {
            x: 8
            y: 8
        }
        Text {
            anchors.centerIn: parent
            width: parent.width - 96
            text: I18n.t("languages_pages.uiLanguageSelection.pageTitle")
            font: screen.headerHeight > 130 ? Theme.texts.displaySmall.font : Theme.texts.titleLarge.font
            renderType: screen.headerHeight > 130 ? Theme.texts.displaySmall.renderType : Theme.texts.titleLarge.renderType
            color: Theme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
