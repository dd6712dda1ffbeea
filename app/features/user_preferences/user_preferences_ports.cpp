/*
 * Connects the settings pages' narrow interfaces to the application's services. Each Pod gets a
 * factory for its default implementation, and the live classes mostly forward a call and wait for
 * its task, so limits, storage and error texts stay with the service behind them. Listening
 * settings make a round trip: edits go to the audio list notifier, and its changed signal comes
 * back through the source to the models. The account calls are separate steps whose order is up to
 * the caller.
 */
#include "features/user_preferences/user_preferences_ports.h"

#include "api/profile/profile_providers.h"
#include "base/session/current_user.h"
#include "services/firebase/auth_service.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

const Pod<ReminderStatusSource> reminderStatusSourcePod([] { return std::make_shared<NoReminderStatus>(); });
const Pod<RecordingPlayerReset> recordingPlayerResetPod([] { return std::make_shared<NoRecordingPlayerReset>(); });
const Pod<ListeningSettingsSource> listeningSettingsSourcePod([] { return std::make_shared<NotifierListeningSettings>(); });
const Pod<SettingsSoundEffects> settingsSoundEffectsPod([] { return std::make_shared<PlayerSettingsSoundEffects>(); });
const Pod<SettingsPairSource> settingsPairSourcePod([] { return std::make_shared<CurrentCoursePairSource>(); });
const Pod<AccountOperations> accountOperationsPod([] { return std::make_shared<LiveAccountOperations>(); });

// --- listening settings -------------------------------------------------------------------

NotifierListeningSettings::NotifierListeningSettings() {
    // Connected before loading starts, so a change announced while startLoading() is still running
    // is forwarded too.
    connect(&audioListStateProvider(), &AudioListSettingNotifier::changed, this, &ListeningSettingsSource::changed);
    audioListStateProvider().startLoading();
}

ListeningSettingsView NotifierListeningSettings::state() const {
    const auto& s = audioListStateProvider().state();
    // Filled by position, so the order must match the fields of ListeningSettingsView. The first
    // three are all bool, and swapping two of them would still compile.
    return ListeningSettingsView{s.playTerm, s.playTranslation, s.playExample, s.repetitionCount, s.pauseDuration};
}

QCoro::Task<void> NotifierListeningSettings::updateSettings(ListeningSettingsChange change) {
    // An optional left unset in change stays unset in edit, so the notifier can tell "not touched"
    // from "switch off".
    AudioListSettingsEdit edit;
    edit.playTerm = change.playTerm;
    edit.playTranslation = change.playTranslation;
    edit.playExample = change.playExample;
    auto updating = audioListStateProvider().updateSettings(edit);
    co_await std::move(updating);
}

// Neither this step nor the three below checks a bound; the notifier decides whether there is room
// for one more.
QCoro::Task<void> NotifierListeningSettings::plusRepetitionCount() {
    auto t = audioListStateProvider().plusRepetitionCount();
    co_await std::move(t);
}

QCoro::Task<void> NotifierListeningSettings::minusRepetitionCount() {
    auto t = audioListStateProvider().minusRepetitionCount();
    co_await std::move(t);
}

QCoro::Task<void> NotifierListeningSettings::plusPauseDuration() {
    auto t = audioListStateProvider().plusPauseDuration();
    co_await std::move(t);
}

QCoro::Task<void> NotifierListeningSettings::minusPauseDuration() {
    auto t = audioListStateProvider().minusPauseDuration();
    co_await std::move(t);
}

void PlayerSettingsSoundEffects::playPositiveSound() { audioPlayerServicePod().playPositiveSound(); }

// Asked anew on each call and not cached, so the answer follows a change of course.
LanguagePair CurrentCoursePairSource::pair() const { return currentLanguagePairProvider().value(); }

// --- the account ------------------------------------------------------------------------

std::optional<CloudUser> LiveAccountOperations::currentUser() const {
    // The identity Pod is called only when something is bound to it. Both an unbound Pod and a
    // bound one that reports nobody lead on to the auth service.
    if (cloudIdentityPod.isBound()) {
        if (auto user = cloudIdentityPod().currentUser()) return user;
    }
    return authServicePod().user();
}

QCoro::Task<std::vector<std::int64_t>> LiveAccountOperations::userTermIds() {
    std::vector<std::int64_t> ids;
    const QString uid = currentUserPod().uid().value_or(QString());
    // Without a user id the result is an empty list, and the repository is not asked.
    if (uid.isEmpty()) co_return ids;
    // Lives in the coroutine's frame, so it outlasts the read that is awaited in the loop below.
    WordsRepository repo;
    QCoro::Task<std::vector<WordIsar>> reading = repo.getAllWordsByUser(uid);
    for (const auto& term : co_await std::move(reading)) ids.push_back(term.id);
    co_return ids;
}

QCoro::Task<std::optional<QString>> LiveAccountOperations::deleteUser() {
    auto deleting = authServicePod().deleteUser();
    co_return co_await std::move(deleting);
}

QCoro::Task<void> LiveAccountOperations::deleteTermsDeletedOnServer(std::vector<std::int64_t> ids) {
    // The flag true says the server has already dropped these terms, which is what keeps the
    // deletion from being queued for sync.
    auto deleting = wordsServicePod().deleteWords(std::move(ids), true);
    co_await std::move(deleting);
}

void LiveAccountOperations::invalidateProfileDependentProviders() { invalidateAllProfileDependentProviders(); }

void LiveAccountOperations::clearProfile() { profileServicePod().clearProfile(); }

QCoro::Task<std::optional<QString>> LiveAccountOperations::logout() {
    auto leaving = authServicePod().logout();
    co_return co_await std::move(leaving);
}

// Goes through this file's own port, so with the default binding it does nothing.
void LiveAccountOperations::resetRecordingPlayer() { recordingPlayerResetPod().resetState(); }

}  // namespace tavirol
