#pragma once
// The interface languages and the rules of their offer: which of the 24 are offered, the
// one automatic choice from the device's language for a new installation, the return to
// English at start-up of a language no longer offered, the offer to switch when a course
// is translated into another offered language, and the selection itself.
#include "base/di/pod.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <chrono>
#include <optional>
#include <vector>

namespace tavirol {

struct UiLanguage {
    UiLocale locale;
    QString name;  // the language's name in itself
    bool operator==(const UiLanguage&) const = default;
};

// How the current interface language was chosen; stored by name.
enum class UiLanguageSource { user, autoSelected, debug };
QString toStored(UiLanguageSource source);
std::optional<UiLanguageSource> uiLanguageSourceFromStored(const QString& text);

namespace UiLanguages {
// The 24 interface languages in their fixed order; English first.
const std::vector<UiLanguage>& all();
const UiLanguage& english();
// The canonical language of a locale in lower case, "no" and "nn" read as "nb".
QString baseCode(const QString& languageCode);
}  // namespace UiLanguages

// Whether the view that started a step is still shown; a null pointer counts as gone.
using ViewContext = QPointer<QObject>;

inline const QString kUiLanguageSourceKey = QStringLiteral("ui_language_source");
inline const QString kUiLanguageAutoSelectDoneKey = QStringLiteral("ui_language_auto_select_done");

class UiLanguagePolicy {
public:
    // How long the automatic choice waits for remote configuration.
    std::chrono::milliseconds remoteConfigWait{3000};

    // On a test build or a tester phone all 24; otherwise without the remote disabled ones.
    std::vector<UiLanguage> offered() const;
    // English, then the others in order, leaving out the disabled base codes.
    static std::vector<UiLanguage> offeredWithout(const QString& disabled);
    // Always for testers; otherwise the remote switch.
    bool isEnabled() const;
    // The stored source; none when unknown or missing.
    std::optional<UiLanguageSource> source() const;
    // Switches the interface, stores the source and logs the choice.
    QCoro::Task<void> select(ViewContext view, UiLanguage language, UiLanguageSource source);
    // Start-up: an interface language that is not offered goes back to English, unless the
    // debug menu chose it. The stored source stays.
    QCoro::Task<void> enforce(ViewContext view);
    // The one automatic choice from the device's language for a new installation.
    QCoro::Task<void> autoSelectForNewUser(ViewContext view);
    // The first language of the list with the locale's base code; Traditional Chinese
    // (script Hant, regions TW, HK, MO) matches nothing.
    static std::optional<UiLanguage> match(const UiLocale& locale, const std::vector<UiLanguage>& list);
    // The entry of the full list with exactly this locale.
    static std::optional<UiLanguage> forLocale(const UiLocale& locale);
    // forLocale of the locale, else English.
    static UiLanguage shownFor(const UiLocale& locale);
    // When enabled, the offered match of the proposed locale if its language differs from
    // the current one's.
    std::optional<UiLanguage> switchOfferFor(const UiLocale& current, const UiLocale& proposed) const;
    // Forgets the automatic choice and the stored source (debug menu).
    QCoro::Task<void> resetOneTimeChoices();

private:
    QCoro::Task<void> waitForRemoteConfig();
    DevLogger log_{QStringLiteral("ui_language_policy")};
};

extern const Pod<UiLanguagePolicy> uiLanguagePolicyPod;

}  // namespace tavirol
