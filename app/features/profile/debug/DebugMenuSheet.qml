import QtQuick
import Tavirol

// The content of the debug menu's sheet: the tools of DebugActionsModel on DebugModal.
Item {
    id: sheet
    objectName: "debugMenuSheet"
    property int sheetKey: 0
    width: parent ? parent.width : 390
    implicitHeight: modal.implicitHeight

    // The sheet's buttons: each label with the call that runs its tool.
    function actionsOf(labels: list<string>): var {
        const out = [];
        for (let i = 0; i < labels.length; ++i) {
            const index = i;
            out.push({ label: labels[i], action: () => tools.run(index) });
        }
        return out;
    }

    DebugActionsModel {
        id: tools
        sheetKey: sheet.sheetKey
    }

    DebugModal {
        id: modal
        width: sheet.width
        actions: sheet.actionsOf(tools.labels)
    }
}
