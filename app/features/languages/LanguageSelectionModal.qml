pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The picker of the user's courses over the calling tab: a dimmed layer, the caller's title
// with a close cross, and a panel sliding down from under the bar with one row per course
// (slide a row to remove it) and the add button at its foot. Every decision is the model's.
Item {
    id: modal
    objectName: "languageSelectionModal"
    property string title
    // The caller's scroll offset: the whole modal moves up by it so that the bars line up.
    property real topOffset: 0
    property int pageKey: 0
    readonly property LanguageSelectionModel model: LanguageSelectionModel { pageKey: modal.pageKey }
    readonly property real barHeight: 8 + 64
    // The course flag (57 high at size 68) with 4 above and below.
    readonly property real rowHeight: 57 + 8
    readonly property real listHeight: 12 + modal.model.rows.length * modal.rowHeight
                                       + Math.max(0, modal.model.rows.length - 1) * 24 + 104
    readonly property real panelHeight: Math.min(modal.listHeight, modal.height + modal.topOffset - modal.barHeight - 64)

    Rectangle {
        objectName: "languageSelectionBarrier"
        y: -modal.topOffset
        width: modal.width
        height: modal.height + modal.topOffset
        color: Qt.rgba(0, 0, 0, 0.5)
        opacity: modal.model.closing ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 600 } }
        MouseArea {
            anchors.fill: parent
            onClicked: modal.model.close()
        }
    }

    Item {
        y: -modal.topOffset
        width: modal.width
        height: modal.height + modal.topOffset

        Item {
            id: bar
            width: parent.width
            height: modal.barHeight
            Text {
                objectName: "languageSelectionTitle"
                anchors { left: parent.left; leftMargin: 32; right: close.left; rightMargin: 12; top: parent.top; topMargin: 8 }
                height: 64
                text: modal.title
                font: Theme.texts.displayLarge.font
                renderType: Theme.texts.displayLarge.renderType
                color: "white"
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
            }
            Rectangle {
                id: close
                anchors { right: parent.right; rightMargin: 20; top: parent.top; topMargin: 16 }
                width: 48
                height: 48
                radius: 24
                color: Theme.pageBackground
                CrossIconButton {
                    objectName: "languageSelectionClose"
                    anchors.centerIn: parent
                    tint: Theme.colors.onSurface
                    onClicked: modal.model.close()
                }
            }
        }

        // The panel slides out from under the bar.
        Item {
            anchors.top: bar.bottom
            width: parent.width
            height: modal.panelHeight + 16
            clip: true

            Rectangle {
                id: panel
                objectName: "languageSelectionPanel"
                width: parent.width
                height: modal.panelHeight
                y: modal.model.closing ? -modal.panelHeight : 0
                Behavior on y { NumberAnimation { duration: 600; easing.type: Easing.OutCubic } }
                Component.onCompleted: {
                    if (Motion.reduced)
                        return
                    slideIn.from = -modal.panelHeight
                    slideIn.start()
                }
                NumberAnimation { id: slideIn; target: panel; property: "y"; to: 0; duration: 600; easing.type: Easing.OutCubic }
                color: Theme.pageBackground
                radius: 32
                // the shared elevation-2 shadow: 4 down, blur 8
                SoftShadow {
                    objectName: "languageSelectionPanelShadow"
                    anchors.fill: parent
                    z: -1
                    radius: 32
                    color: "#1F000000"  // 12 % black
                    offsetY: 4
                    blur: 8
                }
                // square top corners
                Rectangle {
                    width: parent.width
                    height: 32
                    color: parent.color
                }
                Rectangle {
                    x: 32
                    width: parent.width - 64
                    height: 1
                    color: Theme.colors.outlineVariant
                }

                ListView {
                    id: rows
                    objectName: "languageSelectionRows"
                    x: 32
                    y: 1
                    width: parent.width - 64
                    height: parent.height - 1
                    clip: true
                    topMargin: 12
                    bottomMargin: 104
                    boundsBehavior: Flickable.StopAtBounds
                    model: modal.model.rows
                    delegate: Item {
                        id: row
                        required property int index
                        required property var modelData
                        width: ListView.view.width
                        height: (row.index > 0 ? 24 : 0) + modal.rowHeight
                        // the divider between two rows, in the middle of their gap
                        Rectangle {
                            visible: row.index > 0
                            y: 11
                            width: row.width
                            height: 1
                            color: Theme.colors.outlineVariant
                        }
                        SlidableWrapper {
                            objectName: "courseRow_" + row.modelData.pair
                            y: row.index > 0 ? 24 : 0
                            width: row.width
                            height: modal.rowHeight
                            deleteAction: function() { modal.model.removeRow(row.index) }
                            Rectangle {
                                objectName: "courseRowTap_" + row.modelData.pair
                                width: row.width
                                height: modal.rowHeight
                                radius: 12
                                color: tap.pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.08) : "transparent"
                                MouseArea {
                                    id: tap
                                    anchors.fill: parent
                                    onClicked: modal.model.tapRow(row.index)
                                }
                                CourseFlagIcon {
                                    id: flag
                                    y: 4
                                    pair: row.modelData.pair
                                    size: 68
                                }
                                Column {
                                    anchors { left: flag.right; leftMargin: 12; right: radio.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                    spacing: 2
                                    Text {
                                        objectName: "courseLabel_" + row.modelData.pair
                                        width: parent.width
                                        text: row.modelData.label
                                        font: Theme.texts.titleMedium.font
                                        // shrinks a little before it cuts, so variant names stay apart
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 13
                                        color: Theme.colors.onSurface
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    Text {
                                        objectName: "courseSentence_" + row.modelData.pair
                                        width: parent.width
                                        text: row.modelData.sentence
                                        font: Theme.texts.bodySmall.font
                                        color: Theme.colors.onSurfaceVariant
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                                AppRadioButton {
                                    id: radio
                                    objectName: "courseRadio_" + row.modelData.pair
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    selected: row.modelData.current
                                }
                            }
                        }
                    }
                }

                // The add button over the foot of the list, on a fading surface.
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 104
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.withOpacity(Theme.pageBackground, 0) }
                        GradientStop { position: 0.12; color: Theme.pageBackground }
                        GradientStop { position: 1; color: Theme.pageBackground }
                    }
                    AppButton {
                        objectName: "languageSelectionAdd"
                        x: 32
                        y: 104 - 24 - 64
                        width: parent.width - 64
                        height: 64
                        presets: ["filledTertiary", "minimumSize:64"]
                        text: I18n.t("languages_pages.modals.addCourseButton")
                        onClicked: modal.model.addCourse()
                    }
                }
            }
        }
    }
}
