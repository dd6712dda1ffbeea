pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The interests question: the 27 interests as chips that wrap, 8 apart; several can be
// chosen. Continue shows once one is.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingInterestsQuestionScreen"
    readonly property OnboardingInterestsQuestionModel pageModel: OnboardingInterestsQuestionModel {}
    contentType: "primary"
    showBackButton: true
    title: page.pageModel.title
    subtitle: page.pageModel.subtitle
    showSubmitButton: page.pageModel.showContinue

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: chips.implicitHeight + 120
        boundsBehavior: Flickable.StopAtBounds
        Flow {
            id: chips
            x: 24
            width: parent.width - 48
            spacing: 8
            Repeater {
                model: page.pageModel.options
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "option_" + chip.modelData.name
                    width: label.implicitWidth + 32
                    height: 44
                    radius: 22
                    color: chip.modelData.selected ? Qt.tint(Theme.colors.primary, Theme.withOpacity(Theme.colors.onPrimary, 0.28))
                                                   : Theme.withOpacity(Theme.colors.onPrimary, 0.08)
                    border.width: chip.modelData.selected ? 2 : 0
                    border.color: Theme.colors.onPrimary
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: chip.modelData.label
                        font: Theme.texts.titleSmall.font
                        color: Theme.colors.onPrimary
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.pageModel.tap(chip.index)
                    }
                }
            }
        }
    }
}
