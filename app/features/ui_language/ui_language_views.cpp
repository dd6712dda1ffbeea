/*
 * Gives QML the interface language shown now and the offered list, and carries a user's choice to
 * the policy. Each read asks the i18n service or the policy afresh, so no language is cached here,
 * and a change of locale makes QML read the properties again. A choice runs as a coroutine: the
 * policy switches first, and the toast and the closing of the page follow only if that succeeded
 * and the page still exists.
 */
#include "features/ui_language/ui_language_views.h"

#include "core/navigation/app_navigation.h"
#include "features/ui_language/ui_language_offer_sheet.h"
#include "platform/haptics.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"

namespace tavirol {

namespace {

const DevLogger& uiLanguageViewsLog() {
    static const DevLogger log(QStringLiteral("ui_language_policy"));
    return log;
}

// The arguments are taken by value because the coroutine can outlive the call in choose(), which
// drops its task without awaiting it. For the same reason exceptions end here; on failure the page
// stays open for another try.
QCoro::Task<void> chooseTask(UiLanguage language, QPointer<QObject> page) {
    try {
        auto selecting = uiLanguagePolicyPod().select(page, language, UiLanguageSource::user);
        co_await selecting;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("ui_language_policy")).warning(QStringLiteral("Interface language choice failed"), LogError(e));
        co_return;
    }
    // The page may have been destroyed during the await; popping then would close whichever screen
    // is on top now.
    if (page.isNull()) co_return;
    toastServicePod().showSuccessToast(i18nServicePod().translate(QStringLiteral("ui_languages.success.message"), {language.name}));
    appNavigationPod().pop();
}

}  // namespace

UiLanguageViews::UiLanguageViews(QObject* parent) : QObject(parent) {
    connect(i18nServicePod.get().get(), &I18nService::localeChanged, this, &UiLanguageViews::changed);
}

QString UiLanguageViews::currentTag() const { return UiLanguagePolicy::shownFor(i18nServicePod().currentLocale()).locale.tag(); }
QString UiLanguageViews::currentName() const { return UiLanguagePolicy::shownFor(i18nServicePod().currentLocale()).name; }
// Remote configuration or preferences that cannot be read hide the choice.
bool UiLanguageViews::enabled() const {
    return guarded(uiLanguageViewsLog(), QStringLiteral("Reading whether the interface language can be chosen"),
                   [] { return uiLanguagePolicyPod().isEnabled(); }, false);
}

QVariantList UiLanguageViews::offered() const {
    return guarded(uiLanguageViewsLog(), QStringLiteral("Reading the offered interface languages"), [] {
        // Entries are compared by whole locale, so no row is marked when the interface runs in a
        // locale outside the offered list.
        const UiLocale current = i18nServicePod().currentLocale();
        QVariantList out;
        for (const auto& l : uiLanguagePolicyPod().offered()) {
            out << QVariantMap{{QStringLiteral("tag"), l.locale.tag()},
                               {QStringLiteral("name"), l.name},
                               {QStringLiteral("current"), l.locale == current}};
        }
        return out;
    });
}

void UiLanguageViews::choose(const QString& tag, QObject* page) {
    guarded(uiLanguageViewsLog(), QStringLiteral("Choosing the interface language"), [&] {
        hapticsPod().selectionClick();
        selectSoundPod().play();
        const auto language = UiLanguagePolicy::forLocale(UiLocale::fromTag(tag));
        if (!language) return;
        auto running = chooseTask(*language, QPointer<QObject>(page));
    });
}

void UiLanguageViews::openSelection() {
    guarded(uiLanguageViewsLog(), QStringLiteral("Opening the interface language selection"), [] {
        hapticsPod().selectionClick();
        appNavigationPod().pushNamed(QStringLiteral("uiLanguageSelection"));
    });
}

}  // namespace tavirol
