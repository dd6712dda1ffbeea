#pragma once
// What the settings menu and pages need of services that live elsewhere, each behind a
// narrow interface whose provider builds a default unless the composition root binds another:
// - ReminderStatusSource: the reminder switches and the usual practice time (the default
//   shows every reminder as off);
// - RecordingPlayerReset: the recording player's reset at log-out (the default does nothing);
// - ListeningSettingsSource: the listening settings being edited (the default edits
//   AudioListSettingNotifier);
// - SettingsSoundEffects: the positive sound effect (the default plays it on PlayerService);
// - SettingsPairSource: the current course's language pair (the default reads
//   currentLanguagePairProvider);
// - AccountOperations: the account deletion and log-out calls, in the order the account
//   page runs them (the default calls the identity, term and profile services).
#include "base/di/pod.h"
#include "platform/cloud_identity.h"
#include "shared/models/language_pair.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// The reminder state the menu's reminder row shows.
struct ReminderMenuState {
    bool practice = false;
    bool streak = false;
    bool freezeUsed = false;
    bool comeback = false;
    bool smartScheduling = false;
    // The usual practice time in minutes after midnight, when known.
    std::optional<int> usualPracticeMinutes;
    bool operator==(const ReminderMenuState&) const = default;
};

class ReminderStatusSource : public QObject {
    Q_OBJECT
public:
    virtual ReminderMenuState state() const = 0;

signals:
    void changed();
};

// Until the reminder settings are bound: every reminder off.
class NoReminderStatus final : public ReminderStatusSource {
    Q_OBJECT
public:
    ReminderMenuState state() const override { return {}; }
};

extern const Pod<ReminderStatusSource> reminderStatusSourcePod;

class RecordingPlayerReset {
public:
    virtual ~RecordingPlayerReset() = default;
    virtual void resetState() = 0;
};

// Until the recording player is bound: nothing to reset.
class NoRecordingPlayerReset final : public RecordingPlayerReset {
public:
    void resetState() override {}
};

extern const Pod<RecordingPlayerReset> recordingPlayerResetPod;

// The listening settings as the three listening sections show and edit them.
struct ListeningSettingsView {
    bool playTerm = true;
    bool playTranslation = true;
    bool playExample = true;
    std::int64_t repetitionCount = 1;
    double pauseSeconds = 0.5;
    bool operator==(const ListeningSettingsView&) const = default;
};

struct ListeningSettingsChange {
    std::optional<bool> playTerm;
    std::optional<bool> playTranslation;
    std::optional<bool> playExample;
};

class ListeningSettingsSource : public QObject {
    Q_OBJECT
public:
    virtual ListeningSettingsView state() const = 0;
    // Sets the given switches; when none of the three would stay on, playing the term does.
    virtual QCoro::Task<void> updateSettings(ListeningSettingsChange change) = 0;
    // One step within the bounds (1..10 plays, 0..3 s of pause); nothing at a bound.
    virtual QCoro::Task<void> plusRepetitionCount() = 0;
    virtual QCoro::Task<void> minusRepetitionCount() = 0;
    virtual QCoro::Task<void> plusPauseDuration() = 0;
    virtual QCoro::Task<void> minusPauseDuration() = 0;

signals:
    void changed();
};

// Over the application's listening-settings notifier.
class NotifierListeningSettings final : public ListeningSettingsSource {
    Q_OBJECT
public:
    NotifierListeningSettings();
    ListeningSettingsView state() const override;
    QCoro::Task<void> updateSettings(ListeningSettingsChange change) override;
    QCoro::Task<void> plusRepetitionCount() override;
    QCoro::Task<void> minusRepetitionCount() override;
    QCoro::Task<void> plusPauseDuration() override;
    QCoro::Task<void> minusPauseDuration() override;
};

extern const Pod<ListeningSettingsSource> listeningSettingsSourcePod;

class SettingsSoundEffects {
public:
    virtual ~SettingsSoundEffects() = default;
    virtual void playPositiveSound() = 0;
};

class PlayerSettingsSoundEffects final : public SettingsSoundEffects {
public:
    void playPositiveSound() override;
};

extern const Pod<SettingsSoundEffects> settingsSoundEffectsPod;

class SettingsPairSource {
public:
    virtual ~SettingsPairSource() = default;
    virtual LanguagePair pair() const = 0;
};

class CurrentCoursePairSource final : public SettingsPairSource {
public:
    LanguagePair pair() const override;
};

extern const Pod<SettingsPairSource> settingsPairSourcePod;

class AccountOperations {
public:
    virtual ~AccountOperations() = default;
    // Who is signed in: the watched identity, else the identity service's own answer.
    virtual std::optional<CloudUser> currentUser() const = 0;
    // The ids of every term of the signed-in user.
    virtual QCoro::Task<std::vector<std::int64_t>> userTermIds() = 0;
    // Nothing on success, else an already translated message.
    virtual QCoro::Task<std::optional<QString>> deleteUser() = 0;
    // Deletes the terms locally as already deleted on the server (no sync tombstones).
    virtual QCoro::Task<void> deleteTermsDeletedOnServer(std::vector<std::int64_t> ids) = 0;
    virtual void invalidateProfileDependentProviders() = 0;
    virtual void clearProfile() = 0;
    // Nothing on success, else the failure's text.
    virtual QCoro::Task<std::optional<QString>> logout() = 0;
    virtual void resetRecordingPlayer() = 0;
};

class LiveAccountOperations final : public AccountOperations {
public:
    std::optional<CloudUser> currentUser() const override;
    QCoro::Task<std::vector<std::int64_t>> userTermIds() override;
    QCoro::Task<std::optional<QString>> deleteUser() override;
    QCoro::Task<void> deleteTermsDeletedOnServer(std::vector<std::int64_t> ids) override;
    void invalidateProfileDependentProviders() override;
    void clearProfile() override;
    QCoro::Task<std::optional<QString>> logout() override;
    void resetRecordingPlayer() override;
};

extern const Pod<AccountOperations> accountOperationsPod;

}  // namespace tavirol
