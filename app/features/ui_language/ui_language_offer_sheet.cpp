/*
 * Asks the user whether to switch the interface language and applies the switch on a yes.
 * offerSwitchTo lets the policy decide whether there is anything to offer, awaits the answer from
 * open(), and has the policy select the language as the user's own choice.
 */
#include "features/ui_language/ui_language_offer_sheet.h"

#include "core/navigation/app_navigation.h"

namespace tavirol {

const Pod<UiLanguageOfferSheet> uiLanguageOfferSheetPod([] { return std::make_shared<UiLanguageOfferSheet>(); });
const Pod<SelectSound> selectSoundPod([] { return std::make_shared<SelectSound>(); });

namespace {
// Clears the open mark however the offer ends.
struct OpenMark {
    bool& open;
    ~OpenMark() { open = false; }
};
}  // namespace

QCoro::Task<std::optional<UiLanguage>> UiLanguageOfferSheet::offerSwitchTo(ViewContext view, UiLocale proposed) {
    // No wait lies between this check and setting the mark, so a second call on the same thread
    // can't slip in.
    if (open_) co_return std::nullopt;
    open_ = true;
    OpenMark mark{open_};
    const auto policy = uiLanguagePolicyPod.get();
    const UiLocale current = i18nServicePod().currentLocale();
    const auto offer = policy->switchOfferFor(current, proposed);
    if (!offer) co_return std::nullopt;
    const UiLanguage shown = UiLanguagePolicy::shownFor(current);
    auto asking = open(view, shown, *offer);
    const bool switchTo = co_await asking;
    // The view can go away while the sheet is up, so it is checked after the answer.
    if (!switchTo || view.isNull()) co_return std::nullopt;
    auto selecting = policy->select(view, *offer, UiLanguageSource::user);
    co_await selecting;
    co_return std::as_const(*offer);
}

QCoro::Task<bool> UiLanguageOfferSheet::open(ViewContext, UiLanguage current, UiLanguage proposed) {
    PageScreen sheet{QUrl(QStringLiteral("qrc:/Tavirol/features/ui_language/UiLanguageOfferSheet.qml")),
                     {{QStringLiteral("currentName"), current.name}, {QStringLiteral("proposedName"), proposed.name}}};
    auto opening = appNavigationPod().openDynamicHeightModal(std::move(sheet), ModalRouteName::uiLanguageOffer);
    const QVariant answer = co_await opening;
    // An invalid QVariant, holding no answer, reads as false and so as keeping the language.
    co_return answer.toBool();
}

}  // namespace tavirol
