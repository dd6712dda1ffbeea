/*
 * Decides which interface languages may be used and which one is set. The offered list is the
 * fixed table less those disabled by remote config, with English always in it; testers get the
 * whole table. select() sets a locale and stores how it was chosen. That stored source and a done
 * mark later tell autoSelectForNewUser to stay out, and a debug source tells enforce to leave the
 * locale alone. Otherwise enforce falls back to English when the current locale isn't offered.
 */
#include "features/ui_language/ui_language_policy.h"

#include "api/client_environment.h"
#include "base/session/current_user.h"
#include "platform/key_value_store.h"
#include "services/firebase/remote_config.h"
#include "services/tester/tester_device.h"
#include "shared/models/locale_code.h"

#include <QCoroSignal>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

namespace tavirol {

const Pod<UiLanguagePolicy> uiLanguagePolicyPod([] { return std::make_shared<UiLanguagePolicy>(); });

QString toStored(UiLanguageSource source) {
    switch (source) {
    case UiLanguageSource::user: return QStringLiteral("user");
    case UiLanguageSource::autoSelected: return QStringLiteral("auto");
    case UiLanguageSource::debug: return QStringLiteral("debug");
    }
    return QStringLiteral("user");
}

std::optional<UiLanguageSource> uiLanguageSourceFromStored(const QString& text) {
    // Goes through toStored, so the stored words are written in one place; an unknown word gives
    // none.
    for (auto s : {UiLanguageSource::user, UiLanguageSource::autoSelected, UiLanguageSource::debug})
        if (toStored(s) == text) return s;
    return std::nullopt;
}

namespace UiLanguages {

const std::vector<UiLanguage>& all() {
    static const std::vector<UiLanguage> list = [] {
        // English has to stay first: english() returns the front entry, and offeredWithout() keeps
        // it by starting its loop at the second.
        const std::pair<const char*, const char*> table[] = {
            {"en-US", "English"},   {"es-ES", "Español"},   {"ja-JP", "日本語"},       {"ko-KR", "한국어"},
            {"fr-FR", "Français"},  {"de-DE", "Deutsch"},   {"it-IT", "Italiano"},    {"pt-BR", "Português"},
            {"tr-TR", "Türkçe"},    {"zh-CN", "中文（简体）"}, {"ru-RU", "Русский"},      {"uk-UA", "Українська"},
            {"nl-NL", "Nederlands"}, {"pl-PL", "Polski"},   {"hu-HU", "Magyar"},      {"ro-RO", "Română"},
            {"el-GR", "Ελληνικά"},  {"sv-SE", "Svenska"},   {"cs-CZ", "Čeština"},     {"nb-NO", "Norsk"},
            {"vi-VN", "Tiếng Việt"}, {"lt-LT", "Lietuvių"}, {"sk-SK", "Slovenčina"},  {"bg-BG", "Български"},
        };
        std::vector<UiLanguage> out;
        for (const auto& [tag, name] : table) out.push_back({UiLocale::fromTag(QString::fromLatin1(tag)), QString::fromUtf8(name)});
        return out;
    }();
    return list;
}

const UiLanguage& english() { return all().front(); }

QString baseCode(const QString& languageCode) {
    const QString code = LocaleCode::canonicalLanguage(languageCode.toLower());
    // Bokmål, Nynorsk and plain Norwegian codes all count as the one Norwegian entry, nb-NO.
    if (code == QStringLiteral("no") || code == QStringLiteral("nn")) return QStringLiteral("nb");
    return code;
}

}  // namespace UiLanguages

namespace {

bool isTester() { return testerDevicePod().isTester(); }

bool sameLocale(const UiLocale& a, const UiLocale& b) {
    return a.languageCode == b.languageCode && a.countryCode == b.countryCode && a.scriptCode == b.scriptCode;
}

bool isGone(const ViewContext& view) { return view.isNull(); }

}  // namespace

// For " PT-br, en,,de_DE" the codes become pt, en and de, the empty piece being skipped.
// Portuguese and German are left out, while English stays because it is put in before the codes
// are consulted.
std::vector<UiLanguage> UiLanguagePolicy::offeredWithout(const QString& disabled) {
    QStringList codes;
    for (const QString& piece : disabled.split(QLatin1Char(','))) {
        QString code = piece.trimmed().toLower();
        const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_]")));
        if (cut >= 0) code = code.left(cut);
        if (!code.isEmpty()) codes << UiLanguages::baseCode(code);
    }
    std::vector<UiLanguage> out{UiLanguages::english()};
    for (std::size_t i = 1; i < UiLanguages::all().size(); ++i) {
        const auto& l = UiLanguages::all()[i];
        if (!codes.contains(UiLanguages::baseCode(l.locale.languageCode))) out.push_back(l);
    }
    return out;
}

std::vector<UiLanguage> UiLanguagePolicy::offered() const {
    if (isTester()) return UiLanguages::all();
    return offeredWithout(remoteConfigPod().uiLanguagesDisabled());
}

bool UiLanguagePolicy::isEnabled() const { return isTester() || remoteConfigPod().isUiLanguageSelectionEnabled(); }

std::optional<UiLanguageSource> UiLanguagePolicy::source() const {
    const auto stored = keyValueStorePod().getString(kUiLanguageSourceKey);
    if (!stored) return std::nullopt;
    return uiLanguageSourceFromStored(*stored);
}

QCoro::Task<void> UiLanguagePolicy::select(ViewContext, UiLanguage language, UiLanguageSource source) {
    auto& i18n = i18nServicePod();
    if (!sameLocale(i18n.currentLocale(), language.locale)) i18n.setLocale(language.locale);
    // The source is stored even when the locale is already right, so confirming the current
    // language counts as a choice.
    keyValueStorePod().setString(kUiLanguageSourceKey, toStored(source));
    log_.info(QStringLiteral("Interface language ") + language.locale.tag() + QStringLiteral(" (") + toStored(source) +
              QStringLiteral(")"));
    co_return;
}

QCoro::Task<void> UiLanguagePolicy::enforce(ViewContext view) {
    // Someone who has been signed in is not a new user, so signing out later doesn't start the
    // automatic choice.
    if (currentUserPod().isSignedIn()) keyValueStorePod().setBool(kUiLanguageAutoSelectDoneKey, true);
    if (source() == UiLanguageSource::debug || isGone(view)) co_return;
    auto& i18n = i18nServicePod();
    const UiLocale current = i18n.currentLocale();
    if (sameLocale(current, UiLanguages::english().locale)) co_return;
    // With selection turned off, no language but English passes.
    if (isEnabled()) {
        for (const auto& l : offered())
            if (sameLocale(l.locale, current)) co_return;
    }
    log_.info(QStringLiteral("Interface language ") + current.tag() + QStringLiteral(" is not offered; using English"));
    i18n.setLocale(UiLanguages::english().locale);
}

QCoro::Task<void> UiLanguagePolicy::waitForRemoteConfig() {
    const auto config = remoteConfigPod.get();
    if (config->isReady()) co_return;
    // Whichever comes first: the ready signal or the time limit; both end the one timer.
    auto finished = std::make_shared<QTimer>();
    finished->setSingleShot(true);
    auto ended = std::make_shared<bool>(false);
    // The timer and the flag are shared and passed as parameters, so the watching coroutine can
    // still use them if the config gets ready after this function has returned.
    auto watch = [](std::shared_ptr<RemoteConfig> config, std::shared_ptr<QTimer> timer,
                    std::shared_ptr<bool> ended) -> QCoro::Task<void> {
        auto ready = config->ready();
        co_await ready;
        // Restarting the single-shot timer with 0 ends the wait on a coming turn of the event
        // loop; once the wait is over, the flag keeps a late ready from starting it again.
        if (!*ended) timer->start(0);
    };
    auto watching = watch(config, finished, ended);
    finished->start(static_cast<int>(remoteConfigWait.count()));
    co_await qCoro(finished.get(), &QTimer::timeout);
    *ended = true;
}

QCoro::Task<void> UiLanguagePolicy::autoSelectForNewUser(ViewContext view) {
    // isEnabled() and offered() read remote config, so it is given time to arrive first.
    auto waiting = waitForRemoteConfig();
    co_await waiting;
    // Returns before the mark is set, so an installation where selection is off keeps its one try
    // for later.
    if (!isEnabled()) co_return;
    auto& store = keyValueStorePod();
    if (store.getBool(kUiLanguageAutoSelectDoneKey).value_or(false)) co_return;
    // Stored before the further checks: the choice is tried at most once per installation.
    store.setBool(kUiLanguageAutoSelectDoneKey, true);
    // Any stored source stops the automatic choice, even one that source() can't read.
    if (store.getString(kUiLanguageSourceKey)) co_return;
    if (currentUserPod().isSignedIn() || isGone(view)) co_return;
    const LocaleParts device = deviceContextSourcePod().preferredLocale();
    const auto choice = match(UiLocale{device.languageCode, device.scriptCode, device.countryCode}, offered());
    if (!choice || sameLocale(choice->locale, i18nServicePod().currentLocale())) co_return;
    auto selecting = select(view, *choice, UiLanguageSource::autoSelected);
    co_await selecting;
}

std::optional<UiLanguage> UiLanguagePolicy::match(const UiLocale& locale, const std::vector<UiLanguage>& list) {
    const QString language = LocaleCode::canonicalLanguage(locale.languageCode.toLower());
    if (language == QStringLiteral("zh")) {
        const QString region = LocaleCode::canonicalCountry(locale.countryCode.toUpper());
        // Traditional Chinese must not be given the Simplified entry, so a Hant script or one of
        // these regions gives no match; zh-SG without a script still gets zh-CN.
        if (locale.scriptCode.compare(QStringLiteral("Hant"), Qt::CaseInsensitive) == 0 || region == QStringLiteral("TW") ||
            region == QStringLiteral("HK") || region == QStringLiteral("MO"))
            return std::nullopt;
    }
    // From here the region is ignored: es-MX finds es-ES.
    const QString base = UiLanguages::baseCode(language);
    for (const auto& l : list)
        if (UiLanguages::baseCode(l.locale.languageCode) == base) return l;
    return std::nullopt;
}

// Needs language, script and region all equal, unlike match(), which accepts another region of the
// same language.
std::optional<UiLanguage> UiLanguagePolicy::forLocale(const UiLocale& locale) {
    for (const auto& l : UiLanguages::all())
        if (sameLocale(l.locale, locale)) return l;
    return std::nullopt;
}

UiLanguage UiLanguagePolicy::shownFor(const UiLocale& locale) { return forLocale(locale).value_or(UiLanguages::english()); }

std::optional<UiLanguage> UiLanguagePolicy::switchOfferFor(const UiLocale& current, const UiLocale& proposed) const {
    if (!isEnabled()) return std::nullopt;
    const auto choice = match(proposed, offered());
    if (!choice) return std::nullopt;
    // Compares languages only, so es-MX proposed while es-ES is in use brings no offer.
    if (LocaleCode::canonicalLanguage(choice->locale.languageCode) == LocaleCode::canonicalLanguage(current.languageCode))
        return std::nullopt;
    return choice;
}

// Removes both marks so that autoSelectForNewUser can make its try again; the locale in use isn't
// touched.
QCoro::Task<void> UiLanguagePolicy::resetOneTimeChoices() {
    keyValueStorePod().remove(kUiLanguageAutoSelectDoneKey);
    keyValueStorePod().remove(kUiLanguageSourceKey);
    co_return;
}

}  // namespace tavirol
