pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The sheet of one legacy public deck: the cover behind everything, the counters in a top
// bar that stays while the rest scrolls, the name, the owner, the description, the manage
// line (go to the list, edit an own deck, share) and the terms with their choosing marks.
// The chosen terms are added with the sheet's footer (PublicDeckViewFooter.qml).
Rectangle {
    id: sheet
    objectName: "publicDeckViewModal"
    property PublicDeckViewModel model: null
    property int sheetKey: 0
    // The scroll view the sheet lies in (the page stack's sheet hands it over); without one
    // nothing scrolls and the cover and the counters stay at the top.
    property Flickable sheetScroll: null
    onSheetKeyChanged: if (sheet.model) sheet.model.sheetKey = sheet.sheetKey
    readonly property var deck: sheet.model ? sheet.model.deck : ({})
    // How far the sheet is scrolled: the cover and the top bar are moved down by as much,
    // so that they stay in place on screen.
    readonly property real scrolled: sheet.sheetScroll ? Math.max(0, sheet.sheetScroll.contentY) : 0
    readonly property real coverHeight: sheet.width * 0.487
    color: Theme.colors.surface
    width: parent ? parent.width : 390
    implicitHeight: body.y + body.implicitHeight + 50

    Connections {
        target: sheet.model
        function onCloseRequested() { AppNavigation.closeSheet(sheet.sheetKey) }
    }

    // A tertiary filled icon button of the manage line.
    component IconAction: Rectangle {
        id: action
        property string icon
        signal triggered()
        readonly property var style: Theme.buttonStyle(["small", "filledTertiary"], "filled", Theme.fontLocale)
        width: 40
        height: 32
        radius: action.style.radius
        color: action.style.background
        Accessible.role: Accessible.Button
        Accessible.name: action.icon
        Image {
            anchors.centerIn: parent
            width: 16
            height: 16
            source: Assets.icon(action.icon)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: action.triggered()
        }
    }

    component Chip: Rectangle {
        id: chip
        property alias label: chipText.text
        property string icon: ""
        height: 24
        width: row.implicitWidth + 16
        radius: 12
        color: Theme.colors.surface
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Image {
                visible: chip.icon !== ""
                width: 12
                height: 12
                anchors.verticalCenter: parent.verticalCenter
                source: chip.icon !== "" ? Assets.icon(chip.icon) : ""
            }
            Text {
                id: chipText
                font: Theme.texts.labelMedium.font
                color: Theme.colors.onSurface
            }
        }
    }

    // The cover behind the counters: fitted to the width, from the top; nothing when it
    // cannot be drawn.
    Item {
        id: cover
        y: sheet.scrolled
        width: sheet.width
        height: sheet.coverHeight
        clip: true
        Image {
            objectName: "publicDeckViewCover"
            width: parent.width
            height: parent.height
            source: Assets.image("publicDeckViewCover")
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            horizontalAlignment: Image.AlignHCenter
            visible: status === Image.Ready
        }
    }
    // The transparent top bar over the scrolled content: as high as the cover less 32 at the
    // top, 56 when scrolled; the counters are its background, 32 from its top left.
    Item {
        id: topBar
        objectName: "publicDeckViewTopBar"
        z: 2
        y: sheet.scrolled
        width: sheet.width
        height: Math.max(56, sheet.coverHeight - 32 - sheet.scrolled)
        Row {
            objectName: "publicDeckStats"
            x: 32
            y: 32
            spacing: 4
            Chip {
                objectName: "publicDeckTermsChip"
                label: I18n.plural("models.words.displayName", sheet.deck.termsCount || 0, [String(sheet.deck.termsCount || 0)]).toUpperCase()
            }
            Chip {
                objectName: "publicDeckDownloadsChip"
                visible: (sheet.deck.downloadsCount || 0) > 0
                icon: "download12"
                label: String(sheet.deck.downloadsCount || 0)
            }
        }
    }

    Rectangle {
        id: body
        z: 1
        y: sheet.coverHeight - 32
        width: sheet.width
        implicitHeight: info.implicitHeight + 48 + termsBlock.implicitHeight
        radius: 32
        color: Theme.colors.surface

        Column {
            id: info
            x: 32
            y: 32
            width: parent.width - 64
            spacing: 0
            // The notes of a deck opened from a link.
            PublicDeckLinkNotes {
                id: notes
                objectName: "publicDeckViewNotes"
                noAccount: sheet.model ? sheet.model.noUserAccountNote : false
                mismatchPair: sheet.model ? sheet.model.mismatchPairNote : ""
                width: parent.width
            }
            Item { width: 1; height: notes.visible ? 16 : 0 }
            Text {
                objectName: "publicDeckName"
                width: parent.width
                text: sheet.deck.name || ""
                font: Theme.texts.displaySmall.font
                renderType: Theme.texts.displaySmall.renderType
                color: Theme.colors.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: ownerLine.visible ? 16 : 0 }
            Row {
                id: ownerLine
                objectName: "publicDeckOwnerLine"
                visible: !sheet.deck.isUserOwnDeck
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Text {
                    text: I18n.t("public_deck.view.createdBy")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
                Rectangle {
                    width: 24
                    height: 24
                    radius: 12
                    color: Theme.colors.surfaceContainerHighest
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        anchors.fill: parent
                        visible: (sheet.deck.ownerImage || "") !== ""
                        source: sheet.deck.ownerImage || ""
                        fillMode: Image.PreserveAspectCrop
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: (sheet.deck.ownerImage || "") === ""
                        text: (sheet.deck.ownerName || "?").charAt(0).toUpperCase()
                        font: Theme.texts.labelMedium.font
                        color: Theme.colors.onSurface
                    }
                }
                Text {
                    objectName: "publicDeckOwnerName"
                    text: !sheet.deck.ownerKnown ? I18n.t("public_deck.view.createdByUnknown")
                          : (sheet.deck.ownerName || "") !== "" ? sheet.deck.ownerName
                          : I18n.t("public_deck.view.author.noName")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Item { width: 1; height: description.visible ? 16 : 0 }
            Text {
                id: description
                objectName: "publicDeckDescription"
                visible: (sheet.deck.description || "") !== ""
                width: parent.width
                text: sheet.deck.description || ""
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 24 }
            Row {
                objectName: "publicDeckManageLine"
                visible: sheet.model && !sheet.model.hideInteractivity
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                AppButton {
                    objectName: "publicDeckGoToList"
                    visible: sheet.model && sheet.model.goToListState !== "hidden"
                    enabled: sheet.model && sheet.model.goToListState === "enabled"
                    presets: ["small", "filledPrimary"]
                    text: I18n.t("public_deck.view.goToDeck")
                    onClicked: sheet.model.goToList()
                }
                IconAction {
                    objectName: "publicDeckEdit"
                    visible: !!sheet.deck.isUserOwnDeck
                    icon: "edit16"
                    onTriggered: sheet.model.edit()
                }
                IconAction {
                    objectName: "publicDeckShare"
                    icon: "share16"
                    onTriggered: sheet.model.share()
                }
            }
            Item { width: 1; height: sheet.model && !sheet.model.hideInteractivity ? 24 : 0 }
            Rectangle { width: parent.width; height: 1; color: Theme.dividerColor }
        }

        Column {
            id: termsBlock
            x: 32
            y: info.y + info.implicitHeight + 16
            width: parent.width - 64
            Repeater {
                model: sheet.model && sheet.model.termsStatus === "loading" ? 4 : 0
                delegate: Column {
                    width: termsBlock.width
                    ContainerSkeleton { width: parent.width; height: 90; cornerRadius: 16 }
                    Item { width: 1; height: 33 }
                }
            }
            Text {
                objectName: "publicDeckNoTerms"
                visible: sheet.model && sheet.model.termsStatus === "error"
                width: parent.width
                text: I18n.t("common_actions.search.noResults")
                horizontalAlignment: Text.AlignHCenter
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
            Repeater {
                model: sheet.model && sheet.model.termsStatus === "data" ? sheet.model.terms : []
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: termsBlock.width
                    Item { width: 1; height: row.index > 0 ? 16 : 0 }
                    Rectangle { visible: row.index > 0; width: parent.width; height: 1; color: Theme.dividerColor }
                    Item { width: 1; height: row.index > 0 ? 16 : 0 }
                    PublicDeckViewWordTile {
                        width: parent.width
                        text: row.modelData.text
                        translation: row.modelData.translation
                        example: row.modelData.example
                        english: row.modelData.english
                        trailingKind: sheet.model && sheet.model.hideInteractivity ? "" : "mark"
                        mark: row.modelData.mark
                        markName: "publicDeckTermMark_" + row.index
                        onMarkClicked: sheet.model.toggle(row.index)
                    }
                }
            }
        }
    }
}
