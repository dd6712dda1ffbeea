pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The interests reflected back: a stack of cards whose front card shows the catalogue of
// collections scrolling by, one row per category, without end.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingInterestsMotivationScreen"
    readonly property OnboardingInterestsMotivationModel pageModel: OnboardingInterestsMotivationModel {}
    contentType: "surface"
    showBackButton: true
    title: I18n.t("onboarding.interests_motivation.title")
    Component.onCompleted: page.pageModel.load()

    Item {
        id: stack
        anchors { fill: parent; leftMargin: 32; rightMargin: 32; topMargin: 16; bottomMargin: 64 }
        // two blank cards behind, narrower and lower
        Repeater {
            model: [2, 1]
            delegate: AppBox {
                id: blank
                required property int modelData
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                width: stack.width
                height: 400
                radius: 32
                color: Theme.colors.surfaceContainerHighest
                transformOrigin: Item.Bottom
                scale: 1 - 0.15 * blank.modelData
                transform: Translate { y: 12 * blank.modelData }
            }
        }
        // the cards carry the shared elevation-2 shadow
        AppBox {
            id: front
            objectName: "interestsFrontCard"
            anchors.fill: parent
            presets: ["shadowZ2"]
            radius: 32
            color: Theme.colors.surfaceContainerHighest
            Text {
                id: description
                x: 16
                y: 24
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("onboarding.interests_motivation.description")
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; top: description.bottom; margins: 8; topMargin: 16 }
                radius: 24
                color: Theme.colors.surface
                clip: true
                AutoScrollingColumn {
                    anchors.fill: parent
                    visible: page.pageModel.rows.length > 0
                    onLooped: page.pageModel.loopReported()
                    Repeater {
                        model: page.pageModel.rows
                        delegate: OnboardingCollectionRow {
                            required property var modelData
                            rowData: modelData
                            loopCounter: page.pageModel.loopCounter
                        }
                    }
                }
                Loading {
                    anchors.centerIn: parent
                    size: 24
                    visible: page.pageModel.rows.length === 0 && page.pageModel.loading
                }
            }
        }
    }
}
