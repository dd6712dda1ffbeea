pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Reports another learner's shared list: a reason, optional details and the send button.
Column {
    id: sheet
    objectName: "reportDeckSheet"
    property int sheetKey: 0
    property string code
    property string previewCode
    width: parent ? parent.width : 390
    leftPadding: 24
    rightPadding: 24
    topPadding: 8
    bottomPadding: 24
    readonly property real inner: width - 48

    function dropFieldFocus() {
        if (details.activeFocus) sheet.forceActiveFocus()
        details.focus = false
    }

    // A tap anywhere outside the details field takes the focus away from it.
    TapHandler {
        onTapped: eventPoint => {
            if (!details.contains(details.mapFromItem(sheet, eventPoint.position))) sheet.dropFieldFocus()
        }
    }

    ReportDeckViewModel {
        id: model
        code: sheet.code
        previewCode: sheet.previewCode
        onCloseRequested: AppNavigation.closeSheet(sheet.sheetKey)
    }

    Text {
        width: sheet.inner
        wrapMode: Text.Wrap
        text: I18n.t("shared_list.report.title")
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
    }
    Item { width: 1; height: 8 }
    Text {
        objectName: "reportText"
        width: sheet.inner
        wrapMode: Text.Wrap
        text: I18n.t("shared_list.report.text")
        font: Theme.texts.bodyMedium.font
        color: Theme.withOpacity(Theme.colors.onSurface, 0.6)
    }
    Item { width: 1; height: 12 }
    Repeater {
        model: model.reasons
        delegate: Item {
            id: row
            required property int index
            required property string modelData
            objectName: "reportReason_" + index
            width: sheet.inner
            height: 40
            Rectangle {
                id: dot
                anchors.verticalCenter: parent.verticalCenter
                width: 20; height: 20; radius: 10
                color: "transparent"
                border.width: 2
                border.color: model.reason === row.index ? Theme.colors.primary : Theme.colors.outline
                Rectangle {
                    anchors.centerIn: parent
                    visible: model.reason === row.index
                    width: 10; height: 10; radius: 5
                    color: Theme.colors.primary
                }
            }
            Text {
                anchors { left: dot.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
                text: I18n.t(row.modelData)
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
            }
            MouseArea {
                anchors.fill: parent
                enabled: !model.sending
                onClicked: {
                    sheet.dropFieldFocus()
                    model.reason = row.index
                }
            }
        }
    }
    Item { width: 1; height: 12 }
    AppTextArea {
        id: details
        objectName: "reportDetails"
        width: sheet.inner
        minLines: 2
        maxLines: 4
        maxLength: 500
        enabled: !model.sending
        hint: I18n.t("shared_list.report.details")
        font: Theme.texts.bodyMedium.font
        text: model.details
        onTextChanged: if (text !== model.details) model.details = text
    }
    Item { width: 1; height: 20 }
    AppButton {
        objectName: "reportSend"
        width: sheet.inner
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: model.canSend
        busy: model.sending
        busyStrokeWidth: 2.5
        opacity: model.reason < 0 ? 0.4 : 1
        text: I18n.t("shared_list.report.send")
        onClicked: {
            sheet.dropFieldFocus()
            model.send()
        }
    }
}
