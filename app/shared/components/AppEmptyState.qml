import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.lottieqt
import Tavirol

// The empty state of lists that come from the dictionary catalogue. Its refresh button
// waits while the catalogue or the local dictionaries load; a page with a refresh of its
// own sets `ownRefresh` and handles `refreshRequested`, else the button reloads the
// catalogue and the dictionaries.
Item {
    id: state
    objectName: "appEmptyState"
    property string title
    property string subtitle
    property bool showRefreshButton: true
    property bool showAnimation: true
    // Set while the page's own refresh runs: the button is disabled and shows a spinner.
    property bool refreshing: false
    property bool ownRefresh: false
    readonly property bool busy: state.refreshing || catalogue.dictionariesLoading
    signal refreshRequested()

    AppEmptyStateModel { id: catalogue }
    implicitWidth: 390
    implicitHeight: column.y + column.implicitHeight

    // the empty-content animation, 200 high at the top centre, behind the texts
    Item {
        objectName: "emptyStateAnimation"
        visible: state.showAnimation
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: 200
        height: 200
        LottieAnimation {
            anchors.centerIn: parent
            // drawn on a 100 x 100 canvas, scaled to 200
            width: 100
            height: 100
            scale: 2
            source: Assets.lottie("emptyContent")
            loops: LottieAnimation.Infinite
            autoPlay: true
        }
    }

    Column {
        id: column
        y: 180
        width: parent.width
        spacing: 8
        Text {
            objectName: "emptyStateTitle"
            width: parent.width
            text: state.title
            font: Theme.texts.titleLarge.font
            color: Theme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "emptyStateSubtitle"
            width: parent.width
            text: state.subtitle
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8; visible: state.showRefreshButton }  // 24 before the button, with the spacing
        AppButton {
            objectName: "emptyStateRefresh"
            visible: state.showRefreshButton
            width: parent.width
            presets: ["filledTertiary", "minimumSize:64"]
            enabled: !state.busy
            text: I18n.t(state.busy ? "common.status.refreshing" : "common.actions.refresh")
            labelView: state.busy ? spinnerLabel : null
            onClicked: state.ownRefresh ? state.refreshRequested() : catalogue.reloadDictionaries()
            Component {
                id: spinnerLabel
                Row {
                    spacing: 8
                    BusyIndicator { width: 20; height: 20; running: true }
                    Text {
                        text: I18n.t("common.status.refreshing")
                        font: Theme.texts.titleMedium.font
                        color: Theme.colors.onTertiary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
