pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The home-widget settings: the widget preview with the user's own terms, whether a widget
// is placed (or how to add one), then how often it moves on and its sound-out line.
UserPreferencesPage {
    id: page
    objectName: "homeWidgetSettingsScreen"
    title: I18n.t("home_widget.settings.title")
    readonly property real sectionWidth: page.width - 2 * Theme.sizes.screenPaddingHorizontal

    HomeWidgetSettingsViewModel { id: vm }

    HomeWidgetPreview {
        id: preview
        items: vm.previewItems
        showSoundOut: vm.showSoundOut
    }

    Section {
        objectName: "homeWidgetPlacementSection"
        width: page.sectionWidth
        title: vm.sectionTitle

        Rectangle {
            width: page.sectionWidth
            height: card.height + 32
            radius: 24
            color: "#DCE3FF"
            HomeWidgetPreviewCard {
                id: card
                x: 16
                y: 16
                width: parent.width - 32
                item: preview.current
                showSoundOut: vm.showSoundOut
            }
        }

        Item { width: 1; height: 12 }

        Item {
            objectName: "homeWidgetPlacementUnknown"
            visible: vm.placement === "unknown"
            width: page.sectionWidth
            height: 64
        }

        Row {
            objectName: "homeWidgetPlacedStatus"
            visible: vm.placement === "placed"
            spacing: 8
            Rectangle {
                width: 24
                height: 24
                radius: 12
                color: Theme.colors.primary
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    source: Assets.icon("check16")
                }
            }
            Text {
                objectName: "homeWidgetPlacedText"
                width: page.sectionWidth - 32
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("home_widget.placed.status")
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
                wrapMode: Text.Wrap
            }
        }

        Column {
            objectName: "homeWidgetAddBlock"
            visible: vm.placement === "notPlaced"
            width: page.sectionWidth
            spacing: 12
            Text {
                width: parent.width
                text: I18n.t("home_widget.add.description")
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "homeWidgetAddButton"
                width: parent.width
                height: 64
                presets: ["filledPrimary"]
                text: I18n.t("home_widget.add.button")
                onClicked: vm.addWidget()
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: I18n.t("home_widget.steps.ios_lock")
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    Section {
        width: page.sectionWidth
        title: I18n.t("home_widget.options.section")
        SettingsBox {
            UserPreferencesTile {
                title: I18n.t("home_widget.options.interval")
                description: I18n.t("home_widget.options.interval_ios")
                action: "none"
            }
            Flow {
                x: 16
                width: parent.width - 32
                spacing: 8
                bottomPadding: 16
                Repeater {
                    model: vm.intervals
                    delegate: AppButton {
                        required property var modelData
                        objectName: "interval_" + modelData.name
                        presets: [modelData.chosen ? "filledPrimary" : "filledTertiary", "small"]
                        text: modelData.label
                        onClicked: vm.chooseInterval(modelData.name)
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.colors.outlineVariant
            }
            UserPreferencesTile {
                objectName: "homeWidgetSoundOutTile"
                title: I18n.t("home_widget.options.sound_out")
                description: I18n.t("home_widget.options.sound_out_description")
                value: vm.showSoundOut
                onTapped: vm.toggleSoundOut()
            }
        }
    }
}
