pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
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
    readonly property TermAdditionVoiceModel voiceInput: voice
    color: Theme.pageBackground

    TermAdditionScreenModel {
        id: vm
        Component.onCompleted: vm.setRouteExtra(screen.routeExtra)
    }

    TermAdditionVoiceModel {
        id: voice
        // dictated words take the place of what the last photo offered
        onWordsEntered: photoForm.dropPhotoThings()
    }

    TermAdditionPhotoFormModel {
        id: photoForm
        screen: vm
        onFocusOutRequested: field.focus = false
        onPhotoStarting: if (voice.offered) voice.cancel()
    }
    readonly property TermAdditionPhotoFormModel photoInput: photoForm
    readonly property bool photoReading: photoForm.enabled && photoForm.photo.reading

    // A start value other than "normal": the camera when photo reading is offered, else the
    // keyboard.
    Timer {
        running: true
        interval: 0
        onTriggered: {
            if (screen.start === "camera" && photoForm.enabled) photoForm.startPhoto("camera")
            else if (screen.start === "camera" || screen.start === "keyboard") field.forceActiveFocus()
        }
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

            // One to four lines; Return is the done key (it closes the keyboard), never a
            // line break. While it holds text it ends in a button that speaks the text in
            // the typing language: a new button for every text and language.
            CappedTextArea {
                id: field
                objectName: "termAdditionField"
                maxLength: 80
                visible: !voice.active && !screen.photoReading
                width: parent.width
                height: Math.min(implicitHeight, topPadding + bottomPadding + 4 * fieldLine.lineSpacing)
                clip: true
                placeholderText: I18n.t("termAddition.form.termInput.label")
                text: screen.addState.fieldText
                font: Theme.texts.titleLarge.font
                color: Theme.colors.onSurface
                wrapMode: TextEdit.Wrap
                rightPadding: field.text !== "" ? 48 : leftPadding
                onTextChanged: {
                    if (screen.addState.fieldText !== text) screen.addState.fieldText = text
                }
                onActiveFocusChanged: if (activeFocus) vm.fieldFocused()
                Keys.onReturnPressed: event => { event.accepted = true; field.focus = false }
                Keys.onEnterPressed: event => { event.accepted = true; field.focus = false }

                FontMetrics {
                    id: fieldLine
                    font: field.font
                }
                Repeater {
                    model: field.text !== "" ? [field.text + "-" + screen.addState.textFieldLocale] : []
                    delegate: TermPlayAudioButton {
                        objectName: "termAdditionFieldAudio"
                        x: field.width - width - 4
                        y: (field.height - height) / 2
                        text: field.text
                        locale: screen.addState.textFieldLocale
                        size: 40
                        colorStyle: "transparent"
                    }
                }
                background: Rectangle {
                    radius: 12
                    color: Theme.colors.surface
                    border.color: Theme.colors.outlineVariant
                    border.width: 1
                }
            }

            TermAdditionVoiceBox {
                visible: voice.active
                width: parent.width
                locale: voice.boxLocale
                words: voice.words
                level: voice.level
                onCancelRequested: voice.cancel()
                onStopRequested: voice.stop()
            }

            TermAdditionPhotoReadingBox {
                visible: screen.photoReading && !voice.active
                width: parent.width
                photoUrl: photoForm.photo.photoUrl
                onCancelRequested: photoForm.cancel()
            }

            Column {
                id: entryRowsSlot
                objectName: "termAdditionEntryRows"
                width: parent.width
                spacing: 8

                TermAdditionVoiceNotice {
                    visible: voice.hasNotice && !voice.active
                    width: parent.width
                    locale: voice.noticeLocale
                    message: voice.noticeTitle === "" ? "" : I18n.t(voice.noticeTitle)
                    actionLabel: voice.noticeAction === "" ? "" : I18n.t(voice.noticeAction)
                    onActionTriggered: {
                        vm.fieldFocused()
                        field.focus = false
                        voice.runNoticeAction()
                    }
                }

                TermAdditionVoiceNotice {
                    objectName: "termAdditionPhotoNotice"
                    visible: photoForm.noticeKey !== "" && !voice.hasNotice && !voice.active && !screen.photoReading
                    width: parent.width
                    message: photoForm.noticeKey === "" ? "" : I18n.t(photoForm.noticeKey)
                    actionLabel: photoForm.noticeOpensSettings ? I18n.t("termAddition.photo.permission.openSettings") : ""
                    onActionTriggered: photoForm.openSettings()
                }

                RowLayout {
                    id: inputButtons
                    objectName: "termAdditionInputButtons"
                    visible: (voice.offered || photoForm.enabled) && !voice.active && !screen.photoReading
                    width: parent.width
                    spacing: 8

                    TermAdditionSayItButton {
                        visible: voice.offered
                        Layout.fillWidth: true
                        compact: screen.addState.fieldText.trim() !== ""
                        onPressed: {
                            vm.fieldFocused()
                            field.focus = false
                            voice.startVoiceInput()
                        }
                    }

                    TermAdditionPhotoButton {
                        visible: photoForm.enabled
                        Layout.fillWidth: true
                        compact: screen.addState.fieldText.trim() !== ""
                        onPressed: photoForm.startPhoto("")
                    }
                }

                TermAdditionPhotoAlso {
                    visible: photoForm.alsoWords.length > 0 && !voice.active && !screen.photoReading
                    width: parent.width
                    words: photoForm.alsoWords
                    onPicked: word => photoForm.pickAlso(word)
                }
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

            // The main result, expanded, with the own-photo switch inside when the field
            // holds a word of the last object photo.
            TermAdditionFormTermCard {
                objectName: "termAdditionMainCard"
                visible: vm.showMainCard
                width: parent.width
                color: Theme.colors.surfaceContainerHighest
                card: vm.mainCard as TermAdditionCardModel
                loading: screen.addState.loading
                showOwnPhotoSwitch: photoForm.showOwnPhotoSwitch
                ownPhotoOn: photoForm.ownPhotoOn
                onOwnPhotoSwitched: on => photoForm.setOwnPhoto(on)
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
                    objectName: "termAdditionAlternativesCaption"
                    text: I18n.t("termAddition.form.options.more")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
                // The selected meaning is expanded; the others show their top under a fade,
                // and a tap expands one.
                Repeater {
                    model: vm.alternatives
                    delegate: TermAdditionFormTermCard {
                        id: alternative
                        required property var modelData
                        objectName: "termAdditionAlternativeCard"
                        width: column.width
                        card: alternative.modelData as TermAdditionCardModel
                        expanded: alternative.card.cardKey === vm.selectedKey
                        color: expanded ? Theme.colors.surfaceContainerHighest : Theme.colors.surface
                        onTapped: vm.select(alternative.card.cardKey)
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

        // Over the form: the tip that points up at the text field while typing a word is
        // the feature to reveal next. It sits 48 below the field's top edge (never over its
        // text) and scrolls with the form; placed by bindings on the field's position, which
        // the column sets after the tip would have measured an anchor.
        TooltipWidget {
            objectName: "termAdditionFeatureTooltip"
            parent: flick.contentItem
            z: 1
            code: "typeNecessaryWord"
            shown: field.visible
            showWhenUnlinked: true
            x: outerInset
            y: column.y + field.y + Math.max(48, field.height)
            text: I18n.t("feature_reveal.tooltip.typeNecessaryWord")
            direction: "below"
        }
    }
}
