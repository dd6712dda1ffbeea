import QtQuick
import QtQuick.Controls
import Tavirol

// The first step of adding a pair: the language to learn.
Rectangle {
    id: screen
    objectName: "languagesOriginScreen"
    color: Theme.pageBackground
    readonly property LanguagesOriginViewModel viewModel: LanguagesOriginViewModel {}

    BusyIndicator {
        anchors.centerIn: parent
        running: screen.viewModel.loading
        visible: screen.viewModel.loading
    }
    LanguagesList {
        anchors.fill: parent
        visible: !screen.viewModel.loading
        model: screen.viewModel.list
        title: I18n.t("languages_pages.originLanguage.pageTitle")
    }
    FooterButton {
        objectName: "languagesNextButton"
        visible: screen.viewModel.hasChoice
        label: I18n.locale.length > 0 ? screen.viewModel.nextLabel() : ""
        onClicked: screen.viewModel.next()
    }
}
