pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The add-a-term screen: the typing language switch, the text field with live dictionary
// results under it, the manual form's button and the generated-content note. The rows of
// the other ways to enter a word go into `entryRows`.
Rectangle {
    id: screen
    objectName: "termAdditionScreen"
    property string start: ""
    property var routeExtra
    property alias entryRows: entryRowsSlot.data
    readonly property TermAdditionScreenModel model: vm
    readonly property TermAdditionStateNotifier addState: vm.state
    color: Theme.pageBackground

    TermAdditionScreenModel {
        id: vm
        Component.onCompleted: vm.setRouteExtra(screen.routeExtra)
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("termAddition.screen.title")
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.implicitHeight + 48
        clip: true
        onMovementStarted: field.focus = false

        Column {
            id: column
            x: 24
            y: 16
            width: flick.width - 48
            spacing: 16

            TermAdditionLanguageSwitcher {
                anchors.horizontalCenter: parent.horizontalCenter
                originLocale: screen.addState.originLanguageCode
                translationLocale: screen.addState.translationLanguageCode
                reversed: screen.addState.typingTranslation
                onToggled: screen.addState.toggleLanguageField()
            }

            TextArea {
                id: field
                objectName: "termAdditionField"
                width: parent.width
                placeholderText: I18n.t("termAddition.form.termInput.label")
                text: screen.addState.fieldText
                font: Theme.texts.titleLarge.font
                color: Theme.colors.onSurface
                wrapMode: TextEdit.Wrap
                onTextChanged: {
                    if (text.length > 80) { text = text.substring(0, 80); return; }
                    if (screen.addState.fieldText !== text) screen.addState.fieldText = text
                }
                onActiveFocusChanged: if (activeFocus) vm.fieldFocused()
                background: Rectangle {
                    radius: 12
                    color: Theme.colors.surface
                    border.color: Theme.colors.outlineVariant
                    border.width: 1
                }
            }

            Column {
                id: entryRowsSlot
                objectName: "termAdditionEntryRows"
                width: parent.width
                spacing: 8
            }

            WarningInfoContainer {
                objectName: "termAdditionValidationError"
                visible: screen.addState.hasValidationError
                width: parent.width
                title: screen.addState.validationTitle
                description: screen.addState.validationDescription
            }
            WarningInfoContainer {
                objectName: "termAdditionServicesUnavailable"
                visible: !screen.addState.hasValidationError && screen.addState.generationServiceError
                width: parent.width
                title: I18n.t("termAddition.form.servicesUnavailable.title")
                description: I18n.t("termAddition.form.servicesUnavailable.description")
            }

            TermAdditionFormTermCard {
                objectName: "termAdditionMainCard"
                visible: vm.showMainCard
                width: parent.width
                card: vm.mainCard as TermAdditionCardModel
                loading: screen.addState.loading
            }

            Column {
                objectName: "termAdditionSkeletons"
                visible: vm.showSkeletons
                width: parent.width
                spacing: 12
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        width: parent ? parent.width : 0
                        height: 100
                        radius: 16
                        color: Theme.colors.surfaceContainerHighest
                        opacity: 0.6
                    }
                }
            }

            Column {
                objectName: "termAdditionAlternatives"
                visible: vm.showAlternatives
                width: parent.width
                spacing: 12
                Text {
                    text: I18n.t("termAddition.form.options.more")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
                Repeater {
                    model: vm.alternatives
                    delegate: TermAdditionFormTermCard {
                        id: alternative
                        required property var modelData
                        objectName: "termAdditionAlternativeCard"
                        width: column.width
                        card: alternative.modelData as TermAdditionCardModel
                        tertiary: true
                        loading: screen.addState.loading
                        expanded: alternative.card !== null && alternative.card.cardKey === vm.selectedKey
                        onTapped: vm.select(alternative.card ? alternative.card.cardKey : "")
                    }
                }
            }

            AppButton {
                objectName: "termAdditionAddOwn"
                visible: vm.showAddOwn
                width: parent.width
                kind: "outlined"
                text: I18n.t("termAddition.form.addOwnTranslation")
                onClicked: vm.openManual()
            }

            WordReportDisclaimer {
                objectName: "termAdditionDisclaimer"
                visible: vm.showDisclaimer
                width: parent.width
                canReport: vm.canReport
                onReportRequested: vm.openReport()
            }
        }
    }
}
