#pragma once
// Helpers the settings view models share: translated texts, the current language pair, the
// preferences as they are now, and starting a save whose failure is only logged.
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/models/language_pair.h"
#include "shared/models/user_preference.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

namespace tavirol::settings_support {

// The key's text; the key itself when no translation can be reached.
QString text(const QString& key, const QStringList& args = {});
// The plural form of the key for `count`, its "{}" filled by args.
QString pluralText(const QString& key, double count, const QStringList& args);
// The text with "{lang}" replaced by the language's name.
QString textWithLanguage(const QString& key, const QString& languageCode);
QString languageName(const QString& languageCode);
// The current course's pair; the default pair when none can be read.
LanguagePair currentPair();
// The signed-in user's preferences; the defaults when they cannot be read.
UserPreference preferences();
// Calls `onChange` on `receiver` whenever the preferences change.
void followPreferences(QObject* receiver, std::function<void()> onChange);
// Runs the task on its own; a failure is logged under `what`.
void startLogged(QCoro::Task<void> task, QString what);
// The light and medium haptics and the selection click (silent while vibration is off).
void lightImpact();
void mediumImpact();
void selectionClick();

}  // namespace tavirol::settings_support
