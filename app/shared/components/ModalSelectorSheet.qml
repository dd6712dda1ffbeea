pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The options of a ModalSelector, one 64-high button each: the current one outlined (it
// only closes the sheet), every other one filled (a light haptic, then the sheet closes
// with its index).
Column {
    id: sheet
    objectName: "modalSelectorSheet"
    property string title
    property var optionKeys: []
    property int currentIndex: -1
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 12

    Text {
        width: sheet.width
        text: I18n.t(sheet.title)
        font: Theme.texts.displayMedium.font
        renderType: Theme.texts.displayMedium.renderType
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Item {
        width: 1
        height: 20
    }
    Repeater {
        model: sheet.optionKeys
        delegate: AppButton {
            id: option
            required property int index
            required property var modelData
            objectName: "modalSelectorOption_" + option.index
            width: sheet.width
            text: I18n.t(String(option.modelData))
            kind: option.index === sheet.currentIndex ? "outlined" : "filled"
            presets: option.index === sheet.currentIndex ? ["outlinedPrimary", "minimumSize:64"] : ["filledPrimary", "minimumSize:64"]
            onClicked: {
                if (option.index === sheet.currentIndex) {
                    AppNavigation.closeSheet(sheet.sheetKey, -1);
                    return;
                }
                AppHaptics.lightImpact();
                AppNavigation.closeSheet(sheet.sheetKey, option.index);
            }
        }
    }
}
