pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The preview of another learner's shared list: loading, the problem, or the list with its
// header, word controls, tiles and footer. Every decision is the view model's.
Item {
    id: sheet
    objectName: "sharedListPreviewSheet"
    property int sheetKey: 0
    property string code
    width: parent ? parent.width : 390
    height: parent ? parent.height : 760

    SharedListPreviewViewModel {
        id: model
        code: sheet.code
        onCloseRequested: AppNavigation.closeSheet(sheet.sheetKey)
    }

    Rectangle { anchors.fill: parent; color: Theme.colors.surface }

    Loading {
        width: 64; height: 64; size: 64
        objectName: "sharedListPreviewLoading"
        visible: model.status === "loading"
        anchors.centerIn: parent
    }

    Column {
        objectName: "sharedListPreviewProblem"
        visible: model.status === "problem"
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: model.problemTitle.length > 0 ? I18n.t(model.problemTitle) : ""
            font: Theme.texts.displayMedium.font
            color: Theme.colors.onSurface
        }
        Text {
            visible: model.problemText.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: model.problemText.length > 0 ? I18n.t(model.problemText) : ""
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
        }
        Item { width: 1; height: 12; visible: model.canRetry }
        AppButton {
            objectName: "sharedListPreviewRetry"
            visible: model.canRetry
            anchors.horizontalCenter: parent.horizontalCenter
            presets: ["filledTertiary"]
            text: I18n.t("shared_list.preview.retry")
            onClicked: model.retry()
        }
    }

    ListView {
        id: words
        objectName: "sharedListPreviewWords"
        visible: model.status === "list"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footer.top }
        clip: true
        model: model.tiles
        header: Column {
            width: words.width
            SharedListHeader { width: parent.width; preview: model }
            SharedListWordsControls { width: parent.width; preview: model }
        }
        footer: Item { width: 1; height: 16 }
        delegate: Item {
            id: tile
            required property var modelData
            width: words.width
            height: card.implicitHeight + 12
            WordPickCard {
                id: card
                objectName: "sharedListWord_" + tile.modelData.index
                x: 24
                width: parent.width - 48
                content: tile.modelData.content
                pickState: tile.modelData.state
                audioText: tile.modelData.audioText
                audioLocale: tile.modelData.audioLocale
                hasMoreAction: tile.modelData.hasDetails
                onTapped: model.toggle(tile.modelData.index)
                onMoreClicked: model.openDetails(tile.modelData.index)
            }
        }
    }

    Rectangle {
        id: footer
        objectName: "sharedListPreviewFooter"
        visible: model.status === "list" && model.footer !== "none"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: visible ? footerColumn.implicitHeight + 32 : 0
        color: Theme.colors.surface
        Rectangle { width: parent.width; height: 1; color: Theme.withOpacity(Theme.colors.onSurface, 0.12) }
        Column {
            id: footerColumn
            x: 24
            y: 16
            width: parent.width - 48
            spacing: 4
            Text {
                objectName: "sharedListPreviewNote"
                visible: model.footer === "own" || model.footer === "allAdded" || model.footer === "otherCourse"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: model.footer === "own" ? I18n.t("shared_list.preview.own_list")
                    : model.footer === "allAdded" ? I18n.t("shared_list.preview.all_added")
                    : I18n.t("shared_list.preview.other_language")
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
            Text {
                visible: model.footer === "otherCourse"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: model.otherLanguageName
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
            }
            Item { width: 1; height: 8; visible: model.footer === "otherCourse" }
            AppButton {
                objectName: "sharedListPreviewAdd"
                visible: model.footer === "add" || model.footer === "otherCourse"
                width: parent.width
                presets: ["filledPrimary", "minimumSize:64"]
                enabled: !model.busy
                text: model.footer === "add" ? model.addLabel : I18n.t(model.otherCourseLabel)
                onClicked: model.footer === "add" ? model.add() : model.otherCourseAction()
            }
        }
    }
}
