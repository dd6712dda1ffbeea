/*
 * Leaves the listening settings page and, when something there changed, has the player render its
 * recording again. The caller does not wait: leave() starts leaveAndRebuild() as a detached
 * coroutine and logs what it throws.
 */
#include "features/audio_player/audio_list_settings_view_model.h"

#include "core/navigation/app_navigation.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/audio_player/audio_player_notifier.h"

namespace tavirol {

AudioListSettingsViewModel::AudioListSettingsViewModel(QObject* parent) : QObject(parent) {}

void AudioListSettingsViewModel::leave() {
    guarded(log_, QStringLiteral("Leaving the listening settings"), [&] {
        // The lambda captures nothing and takes the task and logger by value, so both live in the
        // coroutine frame after leave() has returned.
        [](QCoro::Task<void> t, DevLogger log) -> QCoro::Task<void> {
            try {
                co_await t;
            } catch (const std::exception& e) {
                log.warning(QStringLiteral("Rebuilding the recording failed"), LogError(e));
            }
        }(leaveAndRebuild(), log_);
    });
}

// Past the pop no member is read, so the rest does not depend on the page's view model.
QCoro::Task<void> AudioListSettingsViewModel::leaveAndRebuild() {
    appNavigationPod().pop();
    auto& settings = audioListStateProvider();
    if (!settings.state().isChanged) co_return;
    toastPresenterPod().showInfoToast(i18nServicePod().translate(QStringLiteral("audio_list_settings.toasts.updating_audio_list")));
    settings.setIsChanged(false);
    auto player = audioPlayerStateProvider.get();
    const QString id = QString::number(player->state().recordingId);
    auto rebuilding = player->rebuildAndPlay(id);
    co_await std::move(rebuilding);
}

}  // namespace tavirol
