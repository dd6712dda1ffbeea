#pragma once
// The listening settings: what an audio list speaks of each term (the term, its
// translation, its example), how many times each item is played and the pause between
// spoken items.
//
// AudioListSettingsService reads and stores the signed-in user's record (one per user,
// "Unknown" when nobody is signed in); the settings sync goes through it too, so a stored
// record may hold any value. AudioListSettingNotifier holds the values being edited
// (AudioListSettigsState, spelled so) for the life of the application; every edit stores
// the state with a fresh signature of the settings, the user and the two voices of the
// current course, so a change of voice alone changes the signature. Edits keep the
// repetitions within 1 to 10 and the pause within 0 to 3 seconds; ListeningSettingsLimits
// holds the bounds for every reader of stored values.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/models/audio_list_settings.h"
#include "shared/repositories/audio_list_settings_repository.h"

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavirol {

namespace ListeningSettingsLimits {
inline constexpr std::int64_t kMinRepetitions = 1;
inline constexpr std::int64_t kMaxRepetitions = 10;
inline constexpr double kMinPause = 0.0;
inline constexpr double kMaxPause = 3.0;
inline constexpr double kPauseStep = 0.5;
std::int64_t clampRepetitionCount(std::int64_t count);
// A pause that is not a number reads as the starting 0.5 seconds.
double clampPauseDuration(double seconds);
}  // namespace ListeningSettingsLimits

class AudioListSettingsService {
public:
    // Over a new repository on the shared database.
    AudioListSettingsService();
    explicit AudioListSettingsService(std::shared_ptr<AudioListSettingsRepository> repository);

    QCoro::Task<std::optional<AudioListSettings>> getSettings() const;
    // Stores the record as the signed-in user's one record; gives its id.
    QCoro::Task<std::int64_t> saveSettings(AudioListSettings settings) const;

private:
    std::shared_ptr<AudioListSettingsRepository> repository_;
    DevLogger log_{QStringLiteral("audio_list_settings_service_pod")};
};

extern const Pod<AudioListSettingsService> audioListSettingsPod;

// The settings being edited; the start values stand until the stored record is loaded.
struct AudioListSettigsState {
    bool isChanged = false;
    bool playTerm = true;
    bool playTranslation = true;
    bool playExample = true;
    std::int64_t repetitionCount = 1;
    double pauseDuration = 0.5;  // seconds
    QString settingsConfig;       // the signature as last loaded

    bool operator==(const AudioListSettigsState&) const = default;
};

// The values an edit gives; the others keep the state's.
struct AudioListSettingsEdit {
    std::optional<bool> playTerm;
    std::optional<bool> playTranslation;
    std::optional<bool> playExample;
    std::optional<std::int64_t> repetitionCount;
    std::optional<double> pauseDuration;
};

class AudioListSettingNotifier : public QObject {
    Q_OBJECT
public:
    // Follows the signed-in user: a change of user loads that user's record.
    AudioListSettingNotifier();

    const AudioListSettigsState& state() const { return state_; }

    // Brings the state up to date with the stored record (the state's value where a stored
    // one is unset), then its signature: the values show even when the voices cannot be
    // read. A user without a record gets the start values stored (the state's values when
    // the record was loaded for the same user before). `isChanged` is kept. Voice, course
    // and database failures reach the caller.
    QCoro::Task<void> loadSettings();
    // Loads the record once per user; every edit waits for it, so that an edit stores the
    // user's other values and not the start values.
    QCoro::Task<void> ensureLoaded();
    // ensureLoaded without waiting; failures are logged.
    void startLoading();
    // Stores the state's values with their signature, built first: nothing is stored when
    // it cannot be built.
    QCoro::Task<void> saveSettingsFromState();

    void setIsChanged(bool changed);
    // Takes the given values (the repetitions and the pause brought within their bounds);
    // when none of the three texts would be spoken, the term is. Marks the settings
    // changed and stores them.
    QCoro::Task<void> updateSettings(AudioListSettingsEdit edit);
    // One step of 0.5 seconds, or one repetition, within the bounds; nothing at a bound.
    QCoro::Task<void> plusPauseDuration();
    QCoro::Task<void> minusPauseDuration();
    QCoro::Task<void> plusRepetitionCount();
    QCoro::Task<void> minusRepetitionCount();

    // "<user>-<term>-<translation>-<example>-<repetitions>-<pause>-voice_<learning
    // locale>_<voice>-voice_<translation locale>_<voice>", for the current course: the
    // signature of the state's values, and of given ones (taken in this order, written
    // term, translation, example).
    QCoro::Task<QString> generateSettingsConfig() const;
    QCoro::Task<QString> generateSettingsConfigFromValues(bool playExample, bool playTerm, bool playTranslation,
                                                          std::int64_t repetitionCount, double pauseDuration) const;

signals:
    void changed();

private:
    void setState(AudioListSettigsState state);
    QCoro::Task<void> load(bool always);

    AudioListSettigsState state_;
    std::optional<QString> loadedFor_;  // the user whose record the state holds
    DevLogger log_{QStringLiteral("audio_list_settings_service_pod")};
};

extern const Pod<AudioListSettingNotifier> audioListStateProvider;

}  // namespace tavirol
