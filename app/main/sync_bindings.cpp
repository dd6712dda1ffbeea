/*
 * Connects the sync engine to the interface language and registers the engine with the keep-alive
 * providers.
 */
#include "main/sync_bindings.h"

#include "core/navigation/app_navigation.h"
#include "features/app/keep_alive_providers.h"
#include "features/ui_language/ui_language_policy.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/words_sync/synced_settings.h"
#include "shared/services/words_sync/words_sync_service.h"

namespace tavirol {

namespace {

// The interface language as the synced setting "ui_language" sees it: there only while the
// root navigator shows a page.
class AppSyncedUiLanguage final : public SyncedUiLanguage {
public:
    // Three answers are possible: nothing while no page is shown, a JSON null when the current
    // language was not picked by the user, and otherwise the locale's tag as a string.
    std::optional<Json> read() override {
        if (!mounted()) return std::nullopt;
        if (uiLanguagePolicyPod().source() != UiLanguageSource::user) return Json(nullptr);
        return Json(i18nServicePod().currentLocale().tag().toStdString());
    }

    // A tag that matches no offered language changes nothing, and so does a call while no page is
    // shown or the policy is disabled.
    QCoro::Task<void> select(QString tag) override {
        if (!mounted()) co_return;
        auto policy = uiLanguagePolicyPod.get();
        if (!policy->isEnabled()) co_return;
        for (const auto& language : policy->offered()) {
            if (language.locale.tag() != tag) continue;
            const ViewContext view(&appNavigationPod());
            QCoro::Task<void> selecting = policy->select(view, language, UiLanguageSource::user);
            co_await std::move(selecting);
            co_return;
        }
    }

private:
    // isCreated() is tested first, so that merely asking does not create the navigation.
    static bool mounted() { return appNavigationPod.isCreated() && !appNavigationPod().rootStack().empty(); }
};

}  // namespace

void bindSyncServices() {
    syncedUiLanguagePod.bind([] { return std::make_shared<AppSyncedUiLanguage>(); });
    // The engine is requested inside the lambda, so registering it here does not yet create it.
    keepAliveProvidersPod().add(QStringLiteral("words-sync"),
                                []() -> std::shared_ptr<void> { return wordsSyncServiceProvider.get(); });
}

}  // namespace tavirol
