import QtQuick
import Tavirol

// The picked count out of the required count, as a bar with its label ("3/15").
ProgressBar {
    id: progress
    objectName: "pickTermsProgress"
    required property DictionaryPickTermsController controller
    value: progress.controller.pickedCount
    max: progress.controller.requiredPickCount
    label: progress.controller.progressLabel
    color: Theme.colors.primary
    barHeight: 4
}
