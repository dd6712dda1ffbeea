import QtQuick
import Tavirol

// The second step of adding a pair: the language of the translations.
Rectangle {
    id: screen
    objectName: "languagesTranslationScreen"
    required property string origin
    color: Theme.pageBackground
    readonly property LanguagesTranslationViewModel viewModel: LanguagesTranslationViewModel { origin: screen.origin }

    Loading {
        anchors.centerIn: parent
        width: 200
        height: 200
        visible: screen.viewModel.loading
    }
    LanguagesList {
        anchors.fill: parent
        visible: !screen.viewModel.loading
        model: screen.viewModel.list
        title: I18n.t("languages_pages.translationLanguage.pageTitle")
    }
    FooterButton {
        objectName: "languagesNextButton"
        visible: screen.viewModel.hasChoice
        label: I18n.locale.length > 0 ? screen.viewModel.nextLabel() : ""
        onClicked: screen.viewModel.next()
    }
}
