pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The import wizard's sheet: the header (back, title, close), one bar per step with the
// step counter, and the screen of the current step. The whole sheet is covered while the
// wizard works; the confirmation step closes it when the import has run.
WithLoader {
    id: modal
    objectName: "wordsImportModal"
    property int sheetKey: 0
    readonly property WordsImportViewModel viewModel: importWizard
    // The content keeps the inset of the app's sheets from both sides; the sheet itself
    // draws from edge to edge.
    readonly property real sideInset: 24
    width: parent ? parent.width : 390
    implicitHeight: body.implicitHeight
    loading: importWizard.isLoading

    WordsImportViewModel {
        id: importWizard
        onFinished: AppNavigation.closeSheet(modal.sheetKey)
    }

    Column {
        id: body
        x: modal.sideInset
        width: modal.width - 2 * modal.sideInset
        spacing: 16
        bottomPadding: 32

        Item {
            width: body.width
            height: 40
            BackIconButton {
                objectName: "wordsImportBack"
                visible: importWizard.currentStep > 0
                anchors.verticalCenter: parent.verticalCenter
                action: function () { importWizard.previousStep(); }
            }
            Text {
                anchors.centerIn: parent
                width: parent.width - 96
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: I18n.t("words_import.page.title")
                font: Theme.texts.titleLarge.font
                color: Theme.colors.onSurface
            }
            MouseArea {
                objectName: "wordsImportClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                cursorShape: Qt.PointingHandCursor
                onClicked: AppNavigation.closeSheet(modal.sheetKey)
                ImageAsset {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    source: Assets.icon("cross24")
                }
            }
        }

        Column {
            width: body.width
            spacing: 8
            Row {
                objectName: "wordsImportStepBars"
                width: body.width
                spacing: 8
                Repeater {
                    model: importWizard.stepCount
                    delegate: Rectangle {
                        required property int index
                        width: (body.width - 8 * (importWizard.stepCount - 1)) / Math.max(1, importWizard.stepCount)
                        height: 4
                        radius: 2
                        color: index <= importWizard.currentStep ? Theme.colors.primary : Theme.withOpacity(Theme.colors.outline, 0.3)
                    }
                }
            }
            Text {
                text: I18n.tArgs("words_import.stepsCounter.title", [importWizard.currentStep + 1, importWizard.stepCount])
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
            }
        }

        Loader {
            id: step
            width: body.width
            source: {
                switch (importWizard.stepName) {
                case "file": return "ImportFileUploadStep.qml";
                case "text": return "ImportTextInputStep.qml";
                case "languagePair": return "LanguagePairSelectionStep.qml";
                case "wordList": return "WordListSelectionStep.qml";
                case "confirmation": return "ImportConfirmationStep.qml";
                default: return "ImportMethodSelectionStep.qml";
                }
            }
            onLoaded: {
                step.item.width = Qt.binding(() => step.width);
                step.item.wizard = importWizard;
            }
        }
    }
}
