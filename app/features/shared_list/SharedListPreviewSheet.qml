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
    // A sheet sizes itself by its content's implicit height: the preview takes the sheet's
    // full height (nine tenths of the window, less the grab handle).
    implicitHeight: sheet.Window.window ? Math.round(sheet.Window.height * 0.9) - 20 : 760

    SharedListPreviewViewModel {
        id: vm
        code: sheet.code
        onCloseRequested: AppNavigation.closeSheet(sheet.sheetKey)
    }

    Rectangle { anchors.fill: parent; color: Theme.colors.surface }

    Loading {
        width: 64; height: 64; size: 64
        objectName: "sharedListPreviewLoading"
        visible: vm.status === "loading"
        anchors.centerIn: parent
    }

    Column {
        objectName: "sharedListPreviewProblem"
        visible: vm.status === "problem"
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: vm.problemTitle.length > 0 ? I18n.t(vm.problemTitle) : ""
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
        }
        Text {
            visible: vm.problemText.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: vm.problemText.length > 0 ? I18n.t(vm.problemText) : ""
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
        }
        Item { width: 1; height: 12; visible: vm.canRetry }
        AppButton {
            objectName: "sharedListPreviewRetry"
            visible: vm.canRetry
            anchors.horizontalCenter: parent.horizontalCenter
            presets: ["filledTertiary"]
            text: I18n.t("shared_list.preview.retry")
            onClicked: vm.retry()
        }
    }

    // One scrolling list: the deck's header, the word controls, then the tiles, with 16 free
    // at its end. A flickable column rather than a list view's header: the controls hold the
    // search field, which must outlive every change of the tiles it filters.
    Flickable {
        id: words
        objectName: "sharedListPreviewWords"
        visible: vm.status === "list"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footer.top }
        clip: true
        contentWidth: width
        contentHeight: entries.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: entries
            width: words.width
            SharedListHeader { width: parent.width; preview: vm }
            SharedListWordsControls { width: parent.width; preview: vm }
            Repeater {
                model: vm.status === "list" ? vm.tiles : []
                delegate: Item {
                    id: tile
                    required property var modelData
                    width: entries.width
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
                        onTapped: vm.toggle(tile.modelData.index)
                        onMoreClicked: vm.openDetails(tile.modelData.index)
                    }
                }
            }
        }
    }

    Rectangle {
        id: footer
        objectName: "sharedListPreviewFooter"
        visible: vm.status === "list" && vm.footer !== "none"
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
                visible: vm.footer === "own" || vm.footer === "allAdded" || vm.footer === "otherCourse"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: vm.footer === "own" ? I18n.t("shared_list.preview.own_list")
                    : vm.footer === "allAdded" ? I18n.t("shared_list.preview.all_added")
                    : I18n.t("shared_list.preview.other_language")
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
            Text {
                visible: vm.footer === "otherCourse"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: vm.otherLanguageName
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
            }
            Item { width: 1; height: 8; visible: vm.footer === "otherCourse" }
            AppButton {
                objectName: "sharedListPreviewAdd"
                visible: vm.footer === "add" || vm.footer === "otherCourse"
                width: parent.width
                presets: ["filledPrimary", "minimumSize:64"]
                busy: vm.footer === "add" && vm.busy
                text: vm.footer === "add" ? vm.addLabel : I18n.t(vm.otherCourseLabel)
                onClicked: vm.footer === "add" ? vm.add() : vm.otherCourseAction()
            }
        }
    }
}
