/*
 * Wraps the translation, preference, language pair and haptic services so that view models can
 * call them without handling failures. The reading helpers pass guarded a fallback that can still
 * be shown or used, such as the key or a default object. Work that takes time is started and left
 * to run, with its failures going to one shared log.
 */
#include "features/user_preferences/settings_support.h"

#include "services/i18n/i18n_service.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/user_preference_service.h"

namespace tavirol::settings_support {

namespace {
// Built on first use, so no other static object's initialisation can reach it too early.
const DevLogger& settingsSupportLog() {
    static const DevLogger log(QStringLiteral("user_preferences"));
    return log;
}

// Both parameters are taken by value so that the coroutine's frame owns them; startLogged()
// returns while the task may still be waiting.
QCoro::Task<void> runSettingsTask(QCoro::Task<void> task, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        settingsSupportLog().error(what + QStringLiteral(" failed"), LogError(e));
    }
}
}  // namespace

QString text(const QString& key, const QStringList& args) {
    return guarded(settingsSupportLog(), QStringLiteral("Translating ") + key,
                   [&] { return args.isEmpty() ? i18nServicePod().translate(key) : i18nServicePod().translate(key, args); },
                   key);
}

QString pluralText(const QString& key, double count, const QStringList& args) {
    return guarded(settingsSupportLog(), QStringLiteral("Translating ") + key,
                   [&] { return i18nServicePod().translatePlural(key, count, args); }, key);
}

// Falls back to the bare code, so a caller such as textWithLanguage() still has something to
// insert.
QString languageName(const QString& languageCode) {
    return guarded(settingsSupportLog(), QStringLiteral("Naming a language"),
                   [&] { return LocaleContextExtension::tLangName(i18nServicePod(), languageCode); }, languageCode);
}

// Replaces every "{lang}" in the translated text. With "Learn {lang}" and a name that can't be
// found for "de", the result is "Learn de".
QString textWithLanguage(const QString& key, const QString& languageCode) {
    QString t = text(key);
    return t.replace(QStringLiteral("{lang}"), languageName(languageCode));
}

LanguagePair currentPair() {
    return guarded(settingsSupportLog(), QStringLiteral("Reading the current pair"),
                   [] { return settingsPairSourcePod().pair(); }, LanguagePair::defaultPair());
}

UserPreference preferences() {
    return guarded(settingsSupportLog(), QStringLiteral("Reading the preferences"),
                   [] { return userPreferencesPod().state(); }, UserPreference());
}

// The receiver is the connection's context: once it is destroyed, onChange is no longer called, so
// the callback may capture it.
void followPreferences(QObject* receiver, std::function<void()> onChange) {
    guarded(settingsSupportLog(), QStringLiteral("Following the preferences"), [&] {
        QObject::connect(&userPreferencesPod(), &UserPreferenceService::changed, receiver, onChange);
    });
}

// Dropping the wrapper task doesn't stop it, and the caller learns nothing of the outcome.
void startLogged(QCoro::Task<void> task, QString what) {
    [[maybe_unused]] auto running = runSettingsTask(std::move(task), std::move(what));
}

// The haptic's task is dropped, so the caller goes on without waiting for it; the other two
// haptics work the same way.
void lightImpact() {
    guarded(settingsSupportLog(), QStringLiteral("The light haptic"), [] { [[maybe_unused]] auto t = appHapticsPod().lightImpact(); });
}

void mediumImpact() {
    guarded(settingsSupportLog(), QStringLiteral("The medium haptic"), [] { [[maybe_unused]] auto t = appHapticsPod().mediumImpact(); });
}

void selectionClick() {
    guarded(settingsSupportLog(), QStringLiteral("The selection haptic"),
            [] { [[maybe_unused]] auto t = appHapticsPod().selectionClick(); });
}

}  // namespace tavirol::settings_support
