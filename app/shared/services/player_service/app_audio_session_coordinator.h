#pragma once
// The one owner of the platform audio session. Whatever makes sound tells it when the sound
// starts and ends: a lesson screen opens a learning session, each effect and spoken word
// holds a transient playback, a playing recording holds the continuous holder
// "recording_player". The session is configured for spoken audio that mixes with and ducks
// other programs' sound, and is on exactly while a holder is open. Its steps run one after
// another; the end of a transient playback is queued a little late, so that short sounds in
// quick succession keep the session on.
#include "base/di/pod.h"
#include "platform/audio_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <set>
#include <vector>

namespace tavirol {

class SoundPlayer;

struct AudioSessionCoordinatorSettings {
    // How long after a transient playback ends its release is queued.
    std::chrono::milliseconds endDelay{300};
};

class AppAudioSessionCoordinator : public QObject {
    Q_OBJECT
public:
    static inline const QString kRecordingPlayer = QStringLiteral("recording_player");

    explicit AppAudioSessionCoordinator(AudioSessionCoordinatorSettings settings = {});

    QCoro::Task<void> ensureInitialized();
    // Configures the session, then gives the player the short-sound context.
    QCoro::Task<void> configurePlayer(SoundPlayer& player);
    QCoro::Task<void> beginLearningSession();
    QCoro::Task<void> endLearningSession();
    QCoro::Task<void> beginTransientPlayback();
    QCoro::Task<void> endTransientPlayback();
    QCoro::Task<void> beginContinuousPlayback();
    QCoro::Task<void> endContinuousPlayback();
    // Speech recognition used the microphone: the next step configures the session anew.
    QCoro::Task<void> forgetSessionAfterRecording();

    // Runs `action` as one transient playback; its result or failure is the action's.
    template <class T>
    QCoro::Task<T> runTransientPlayback(std::function<QCoro::Task<T>()> action);

    void handleInterruption(bool began);
    void handleMediaServicesReset();
    // Called, in the order added, after the platform rebuilt its media services.
    void addResetListener(std::function<void()> listener);

    bool isConfigured() const { return configured_; }
    bool isActive() const { return active_; }
    int openLearningSessions() const { return learningSessions_; }
    int openTransientPlaybacks() const { return transientPlaybacks_; }
    bool hasContinuousHolder() const { return !continuousHolders_.empty(); }

private:
    // Runs one step after the ones before it; its failure reaches only this caller.
    QCoro::Task<void> enqueue(std::function<void()> step);
    void ensureConfigured();
    void syncActiveState(bool reassert = false);
    bool wanted() const;
    void detachedEnd();

    AudioSessionCoordinatorSettings settings_;
    std::shared_ptr<AudioSession> session_;
    bool configured_ = false;
    bool active_ = false;
    int learningSessions_ = 0;
    int transientPlaybacks_ = 0;
    std::set<QString> continuousHolders_;
    bool subscribedToInterruptions_ = false;
    bool subscribedToResets_ = false;
    std::vector<std::function<void()>> resetListeners_;
};

template <class T>
QCoro::Task<T> AppAudioSessionCoordinator::runTransientPlayback(std::function<QCoro::Task<T>()> action) {
    auto beginning = beginTransientPlayback();
    co_await beginning;
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            auto acting = action();
            co_await acting;
        } catch (...) {
            failure = std::current_exception();
        }
        detachedEnd();
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        try {
            auto acting = action();
            result.emplace(co_await acting);
        } catch (...) {
            failure = std::current_exception();
        }
        detachedEnd();
        if (failure) std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}

extern const Pod<AppAudioSessionCoordinator> appAudioSessionCoordinatorPod;

}  // namespace tavirol
