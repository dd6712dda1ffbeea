import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The floating submit bar of a pick-terms flow: the button names what a press does (add
// the picked words, continue, pick more), spins while saving and shows a check when done.
// Its background fades in from the top so the cards scroll away under it.
Item {
    id: bar
    objectName: "pickTermsSubmit"
    required property DictionaryPickTermsController controller
    property bool selectedCountLabel: true
    property bool successToast: true
    // A flow that saves by itself (the onboarding's pick) gives its own action and status.
    property var action: null
    property string status: bar.controller.submitStatus
    implicitHeight: 64 + 16 + bar.controller.bottomPadding

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.withOpacity(Theme.pageBackground, 0) }
            GradientStop { position: 0.15; color: Theme.withOpacity(Theme.pageBackground, 0.7) }
            GradientStop { position: 0.3; color: Theme.pageBackground }
        }
    }

    AppButton {
        id: button
        objectName: "pickTermsSubmitButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.margins: 16
        anchors.bottomMargin: bar.controller.bottomPadding
        height: 64
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: bar.controller.completed
        text: {
            const c = bar.controller;
            if (bar.status === "loading")
                return "";
            if (bar.status === "success")
                return I18n.t("common.actions.done");
            if (bar.selectedCountLabel && c.pickedCount > 0)
                return I18n.plural("explore_pages.collection.actions.addSelected", c.pickedCount, [String(c.pickedCount)]);
            return c.completed ? I18n.t("terms_picker.submit.continue") : I18n.t("terms_picker.submit.pick_more");
        }
        labelView: bar.status === "success" ? doneLabel : null
        Component {
            id: doneLabel
            Row {
                objectName: "pickTermsSubmitDone"
                spacing: 8
                TintedIcon {
                    objectName: "pickTermsSubmitCheck"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    source: Assets.icon("check16")
                    color: Theme.colors.onPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("common.actions.done")
                    font: Theme.texts.titleMedium.font
                    color: Theme.colors.onPrimary
                }
            }
        }
        onClicked: {
            const own = bar.action
            if (typeof own === "function")
                own()
            else
                bar.controller.submit(bar.successToast)
        }
    }
    BusyIndicator {
        visible: bar.status === "loading"
        anchors.centerIn: button
        width: 20
        height: 20
        running: visible
    }
}
