import QtQuick
import Tavirol

// A related word: a tap speaks it and shows its translation; a long press opens its sheet.
Rectangle {
    id: chip
    objectName: "termRelatedChip"
    required property string text
    property string locale
    property string sourceLanguageCode
    property string translationLanguageCode
    property bool openable
    signal longPressed()
    radius: 8
    color: chipModel.requested ? Theme.colors.primaryContainer : Theme.colors.tertiary
    width: column.implicitWidth + 16
    height: column.implicitHeight + 12
    Behavior on width { NumberAnimation { duration: 200 } }

    TermRelatedChipModel {
        id: chipModel
        text: chip.text
        locale: chip.locale
        sourceLanguageCode: chip.sourceLanguageCode
        translationLanguageCode: chip.translationLanguageCode
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 2
        SpeakingShine {
            active: chipModel.speaking
            width: word.implicitWidth
            height: word.implicitHeight
            Text {
                id: word
                text: chipModel.label
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurface
            }
        }
        Loading {
            visible: chipModel.translating
            size: 12
        }
        Text {
            objectName: "relatedTranslation"
            visible: text.length > 0
            text: chipModel.translation
            font: Theme.texts.bodySmall.font
            color: Theme.colors.primary
        }
        Text {
            visible: chipModel.failed
            text: "\u2601\u0338"
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }

    TapHandler {
        enabled: chipModel.tappable || chip.openable
        onTapped: chipModel.tap()
        onLongPressed: if (chip.openable) chip.longPressed()
    }
}
