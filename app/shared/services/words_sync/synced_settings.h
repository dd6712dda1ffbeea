#pragma once
// The eight synced settings (syncedSettings), in the order their local values are noticed:
// "learning", "sounds", "word_list", "listening", "reminders", "ui_language", "course",
// "tips_seen". Each reads its owner's value as JSON when it runs and writes a value back
// through the owner's ordinary operations; parts of the wrong shape are ignored key by key.
// SyncedSettingsJson holds the JSON forms and their parsers. "learning", "sounds",
// "word_list", "listening" and "reminders" merge key by key; the others are kept whole.
//
// The owners of listening settings, reminder switches and the interface language are
// reached through the narrow interfaces below: listening settings through the listening
// settings service by default, the others as the composition root binds them. An unbound
// owner cannot tell its value.
#include "base/di/pod.h"
#include "shared/models/audio_list_settings.h"
#include "shared/models/user_preference.h"
#include "shared/services/words_sync/settings_sync.h"

#include <map>
#include <optional>
#include <vector>

namespace tavirol {

class SyncedListeningSettings {
public:
    virtual ~SyncedListeningSettings() = default;
    virtual QCoro::Task<std::optional<AudioListSettings>> settings(QString userId) = 0;
    virtual QCoro::Task<void> save(AudioListSettings settings) = 0;
};
extern const Pod<SyncedListeningSettings> syncedListeningSettingsPod;

// The five reminder switches by their keys ("practice", "smartScheduling", "streakAlerts",
// "freezeUsed", "comebacks").
class SyncedReminderSettings {
public:
    virtual ~SyncedReminderSettings() = default;
    // Waits until the switches are loaded.
    virtual QCoro::Task<std::map<QString, bool>> switches() = 0;
    // Sets one switch with the source "sync".
    virtual QCoro::Task<void> set(QString key, bool on) = 0;
};
extern const Pod<SyncedReminderSettings> syncedReminderSettingsPod;

class SyncedUiLanguage {
public:
    virtual ~SyncedUiLanguage() = default;
    // None while no interface exists; else the language tag the user chose, or JSON null
    // when the language was chosen automatically.
    virtual std::optional<Json> read() = 0;
    // Selects the offered language with that tag, as the user's choice; nothing when the
    // interface does not exist, selection is off or no language matches.
    virtual QCoro::Task<void> select(QString tag) = 0;
};
extern const Pod<SyncedUiLanguage> syncedUiLanguagePod;

namespace SyncedSettingsJson {
inline const QStringList kReminderKeys = {QStringLiteral("practice"), QStringLiteral("smartScheduling"),
                                          QStringLiteral("streakAlerts"), QStringLiteral("freezeUsed"),
                                          QStringLiteral("comebacks")};
constexpr std::int64_t kMinWordsPerLesson = 15;
constexpr std::int64_t kMaxWordsPerLesson = 100;

Json learning(const FlashcardLearningPreferences& p);
FlashcardLearningPreferences learningFrom(const Json& value, const FlashcardLearningPreferences& current);
Json sounds(const UserPreference& p);
Json wordList(const WordListPreferences& p);
WordListPreferences wordListFrom(const Json& value, const WordListPreferences& current);
Json listening(const std::optional<AudioListSettings>& s);
AudioListSettings listeningFrom(const Json& value, const std::optional<AudioListSettings>& stored);
Json reminders(const std::map<QString, bool>& switches);
}  // namespace SyncedSettingsJson

std::vector<SyncedSettingDefinition> syncedSettings();

}  // namespace tavirol
