/*
 * Feeds both language screens from one catalogue subscription. The base class reads the catalogue
 * for the current interface locale, passes it through the virtual shown() into the list, and hands
 * a pick to the virtual chosen(). The subclasses decide when watching starts: the origin screen in
 * its constructor, the translation screen once its origin is known, because its filter depends on
 * it. Their next() methods act on the selection kept in the list.
 */
#include "features/languages/language_choice_view_model.h"

#include "core/navigation/app_navigation.h"
#include "features/languages/language_pair_actions.h"
#include "features/ui_language/ui_language_offer_sheet.h"
#include "platform/toast_presenter.h"
#include "shared/components/confirmation_modal.h"
#include "shared/extensions/string_ext.h"
#include "shared/helpers/guarded.h"
#include "shared/services/languages_service/languages_service.h"

#include <QTimer>

namespace tavirol {

LanguageChoiceViewModel::LanguageChoiceViewModel(QObject* parent) : QObject(parent) {
    // The selection is stored and announced before chosen() runs, so an override already finds the
    // new language selected.
    connect(&list_, &LanguagesListModel::picked, this, [this](const LearningLanguage& language) {
        list_.setSelected(language);
        emit choiceChanged();
        chosen(language);
    });
    // The catalogue names the languages in the interface language: a new one is watched
    // in its place, the choice stays.
    followInterfaceLanguage(this, [this] {
        // Without a subscription the translation screen still has no origin, and watching now
        // would filter by an empty code. setOrigin() starts it later, in the locale current by
        // then.
        if (subscription_) watchCatalogue();
    });
}

// Defined here because the header only forward-declares FamilySubscription, and destroying the
// unique_ptr needs the complete type.
LanguageChoiceViewModel::~LanguageChoiceViewModel() = default;

QString LanguageChoiceViewModel::nextLabel() const {
    return StringExt::capitalize(i18nServicePod().translate(QStringLiteral("common.actions.next")));
}

// uiLocale_ is set first because refresh() reads the catalogue under the same key. The direct
// refresh() at the end shows a state that is already there, without waiting for a change.
void LanguageChoiceViewModel::watchCatalogue() {
    uiLocale_ = i18nServicePod().currentLocale().tag();
    subscription_ = std::make_unique<FamilySubscription>(
        learningLanguagesPod.listen(uiLocale_, [self = QPointer<LanguageChoiceViewModel>(this)] {
            if (self) self->refresh();
        }));
    refresh();
}

// Loading counts only while there is no value: a reload that still carries the earlier value keeps
// the list and reports false. If loading ends without a value, the flag drops and the list stays
// as it was.
void LanguageChoiceViewModel::refresh() {
    const auto state = learningLanguagesPod(uiLocale_);
    const bool wasLoading = loading_;
    loading_ = state.loading && !state.value;
    if (state.value) list_.setLanguages(shown(*state.value));
    if (wasLoading != loading_) emit loadingChanged();
}

LanguagesOriginViewModel::LanguagesOriginViewModel(QObject* parent) : LanguageChoiceViewModel(parent) { watchCatalogue(); }

void LanguagesOriginViewModel::next() {
    const auto chosen = list()->selected();
    if (!chosen) return;
    appNavigationPod().push(QStringLiteral("/languages/new/translation/") + chosen->fullLanguageCode());
}

LanguagesTranslationViewModel::LanguagesTranslationViewModel(QObject* parent) : LanguageChoiceViewModel(parent) {}

void LanguagesTranslationViewModel::setOrigin(const QString& origin) {
    // Read once, when the screen opens.
    if (!origin_.isEmpty() || origin.isEmpty()) return;
    // The origin must be stored before watchCatalogue(), which refreshes at once and calls shown()
    // with it.
    origin_ = origin;
    emit originChanged();
    watchCatalogue();
}

std::vector<LearningLanguage> LanguagesTranslationViewModel::shown(const std::vector<LearningLanguage>& catalogue) const {
    return LearningLanguageList::filterSomeLocales(catalogue, {LanguagePair::localeFromCode(origin_)});
}

// The lambda captures nothing on purpose: it is destroyed when this method returns, while the
// coroutine may still wait for the sheet. Its parameters live in the coroutine's own frame.
void LanguagesTranslationViewModel::chosen(const LearningLanguage& language) {
    // Not awaited: the user may press the footer button while the offer is open.
    auto offering = [](ViewContext view, UiLocale proposed) -> QCoro::Task<void> {
        auto offer = uiLanguageOfferSheetPod().offerSwitchTo(view, proposed);
        (void)co_await offer;
    };
    const LocaleCode locale = language.locale();
    runDetached(offering(ViewContext(this), UiLocale{locale.languageCode, locale.scriptCode, locale.countryCode}), log_,
                "interface-language offer failed");
}

QCoro::Task<void> LanguagesTranslationViewModel::confirmExisting(LanguagePair pair) {
    ConfirmationModal::Options options;
    options.promptDescription = QStringLiteral("languages_pages.translationLanguage.confirmationModal.promptDescription");
    options.cancelLabel = QStringLiteral("languages_pages.translationLanguage.confirmationModal.cancelLabel");
    auto asking = ConfirmationModal::openModal(
        QStringLiteral("languages_pages.translationLanguage.confirmationModal.confirmLabel"),
        [pair, log = log_] {
            // The callback holds copies of the pair and the logger and not `this`, so it does not
            // depend on the screen still existing. Home opens in a later turn of the event loop,
            // without waiting for the pair to be set.
            runDetached(languagePairActionsPod().setCurrentLanguagePair(pair), log, "setting the current pair failed");
            QTimer::singleShot(0, [] { appNavigationPod().clearStackAndRedirect(RouteName::home); });
        },
        ModalRouteName::languagePairsSetCurrentPair, options);
    co_await asking;
}

void LanguagesTranslationViewModel::next() {
    const auto chosen = list()->selected();
    if (!chosen) return;
    const LanguagePair pair{LanguagePair::localeFromCode(origin_), chosen->locale()};
    // Courses that cannot be read show the error; the screen stays for another try.
    const std::optional<bool> exists =
        guarded(log_, QStringLiteral("Reading whether the pair exists"),
                [&pair] { return std::optional(languagePairActionsPod().languagePairExists(pair)); }, std::nullopt,
                [](const QString& key) { toastPresenterPod().showTranslatedErrorToast(key); });
    // Empty means that the reading failed, not that the pair is missing; taking it for false would
    // go on to add the pair.
    if (!exists) return;
    if (*exists) {
        runDetached(confirmExisting(pair), log_, "pair confirmation failed");
        return;
    }
    // Navigation does not wait for the result: if adding fails later, the user is already on the
    // way home and the failure is logged.
    runDetached(languagePairActionsPod().addLanguagePair(pair), log_, "adding the pair failed");
    QTimer::singleShot(0, [] { appNavigationPod().clearStackAndRedirect(RouteName::home); });
}

}  // namespace tavirol
