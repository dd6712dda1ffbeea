pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Tavirol

// The searchable list of languages: a collapsing title (when given), a search field, and
// one row per language with its flag, name, a muted speaker when it has no audio, and a
// radio mark. When the languages change and one is selected, the list jumps to it.
Rectangle {
    id: languages
    objectName: "languagesList"
    required property LanguagesListModel model
    property string title
    readonly property real headerHeight: languages.title.length > 0 ? Math.max(100, 160 - Math.max(0, list.contentY + list.topMargin)) : 0
    color: Theme.pageBackground

    function jumpToSelection() {
        const target = languages.model.scrollTarget
        if (target <= 0)
            return
        // Each step runs a turn later, when the list may be gone with its page: then there is
        // nothing to scroll.
        Qt.callLater(function() {
            if (!list)
                return
            const range = Math.max(0, list.contentHeight - list.height + list.topMargin + list.bottomMargin)
            list.contentY = Math.min(target, range) - list.topMargin
            Qt.callLater(function() {
                if (!list)
                    return
                // The selected row 30 % from the top of the view.
                const wanted = target - list.height * 0.3
                list.contentY = Math.max(0, Math.min(wanted, range)) - list.topMargin
            })
        })
    }
    Connections {
        target: languages.model
        function onScrollTargetChanged() { languages.jumpToSelection() }
    }
    Component.onCompleted: languages.jumpToSelection()

    ListView {
        id: list
        objectName: "languagesListView"
        anchors.fill: parent
        // Under the header at its full height: the header shrinks as the list scrolls.
        topMargin: (languages.title.length > 0 ? 160 + 16 : 0) + 48 + 1
        bottomMargin: 48 + 96
        clip: true
        model: languages.model
        delegate: Item {
            id: row
            required property int index
            required property string code
            required property string name
            required property bool hasAudio
            required property bool selected
            objectName: "languageRow_" + row.code
            width: ListView.view.width
            height: 97
            Rectangle {
                visible: row.index > 0
                x: 32
                width: parent.width - 64
                height: 1
                color: Theme.colors.outlineVariant
            }
            MouseArea {
                anchors.fill: parent
                onClicked: languages.model.tap(row.index)
            }
            CountryFlagIcon {
                id: flagIcon
                x: 32
                anchors.verticalCenter: parent.verticalCenter
                locale: row.code
                size: 48
                radius: 8
                borderColor: "transparent"
            }
            Text {
                anchors.left: flagIcon.right
                anchors.leftMargin: 16
                anchors.right: muted.visible ? muted.left : radio.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: row.name
                font: Theme.texts.titleMedium.font
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                elide: Text.ElideRight
                color: Theme.colors.onSurface
            }
            // The muted speaker: a speaker without waves, crossed out.
            Item {
                id: muted
                objectName: "languageMuted_" + row.code
                visible: !row.hasAudio
                anchors.right: radio.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                opacity: 0.25
                SpeakerGlyph {
                    anchors.fill: parent
                    progress: 0
                    color: Theme.colors.onSurface
                }
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        fillColor: "transparent"
                        strokeColor: Theme.colors.onSurface
                        strokeWidth: 2
                        capStyle: ShapePath.RoundCap
                        startX: 13; startY: 7.5
                        PathLine { x: 18; y: 12.5 }
                        PathMove { x: 18; y: 7.5 }
                        PathLine { x: 13; y: 12.5 }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: languages.model.tapMuted(row.index)
                }
            }
            AppRadioButton {
                id: radio
                objectName: "languageRadio_" + row.code
                anchors.right: parent.right
                anchors.rightMargin: 32
                anchors.verticalCenter: parent.verticalCenter
                selected: row.selected
            }
        }
    }

    Rectangle {
        objectName: "languagesHeader"
        visible: languages.title.length > 0
        width: parent.width
        height: languages.headerHeight
        color: Theme.pageBackground
        BackIconButton {
            x: 8
            y: 8
        }
        Text {
            objectName: "languagesTitle"
            anchors.centerIn: parent
            width: parent.width - 96
            text: languages.title
            // display-medium, scaled down with the header as it collapses
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            scale: Math.min(1, 0.7 + 0.3 * (languages.headerHeight - 100) / 60)
            color: Theme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
    Rectangle {
        y: languages.headerHeight + (languages.title.length > 0 ? 16 : 0)
        width: parent.width
        height: 49
        color: Theme.colors.surface
        Text {
            x: 32
            anchors.verticalCenter: search.verticalCenter
            text: "\u2315"
            font.pixelSize: 20
            color: Theme.colors.onSurfaceVariant
        }
        TextField {
            id: search
            objectName: "languagesSearch"
            x: 60
            width: parent.width - 92
            height: 48
            background: null
            placeholderText: I18n.t("languages_pages.searchField.placeholder")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            onTextEdited: languages.model.query = search.text
        }
        Rectangle {
            x: 32
            y: 48
            width: parent.width - 64
            height: 1
            color: Theme.colors.outlineVariant
        }
    }
}
