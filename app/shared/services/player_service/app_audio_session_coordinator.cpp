/*
 * Keeps the audio session of the process switched on while something in the app needs it. Learning
 * sessions and transient playbacks are counted and continuous playback is held by key; after each
 * change syncActiveState compares wanted() with active_ and asks the session to switch when they
 * differ. configured_ and active_ record what the session is believed to be, and are cleared when
 * the system or a recording may have changed it, so that a later step sets it up again. This state
 * has no lock and relies on the calls coming from one thread.
 */
#include "shared/services/player_service/app_audio_session_coordinator.h"

#include "base/async/sleep.h"

#include <QPointer>
#include "platform/sound_player.h"
#include "services/logger/logger_service.h"

namespace tavirol {

const Pod<AppAudioSessionCoordinator> appAudioSessionCoordinatorPod(
    [] { return std::make_shared<AppAudioSessionCoordinator>(); });

namespace {

const DevLogger& audioSessionLog() {
    static const DevLogger logger(QStringLiteral("audio_session"));
    return logger;
}

const AudioSessionConfiguration& duckingConfiguration() {
    static const AudioSessionConfiguration configuration{};
    return configuration;
}

const ShortSoundContext& shortSoundContext() {
    static const ShortSoundContext context{};
    return context;
}

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

}  // namespace

AppAudioSessionCoordinator::AppAudioSessionCoordinator(AudioSessionCoordinatorSettings settings)
    : settings_(settings) {}

QCoro::Task<void> AppAudioSessionCoordinator::enqueue(std::function<void()> step) {
    // Every step is synchronous and runs on the one thread, so running it now keeps the
    // order in which the steps were asked for.
    step();
    co_return;
}

void AppAudioSessionCoordinator::ensureConfigured() {
    if (!configured_) {
        // The session of the process, kept: a coordinator always speaks to the one it set up.
        if (!session_) session_ = audioSessionPod.get();
        auto& session = *session_;
        session.configure(duckingConfiguration());
        session.setGlobalShortSoundContext(shortSoundContext());
        // Kept apart from configured_, which can be cleared many times. Connecting again at each
        // new configuration would run the handler several times for one interruption.
        if (!subscribedToInterruptions_) {
            subscribedToInterruptions_ = true;
            connect(&session, &AudioSession::interruption, this, [this](bool began, const QString& type) {
                audioSessionLog().info(QStringLiteral("Audio interruption ") +
                                       (began ? QStringLiteral("began") : QStringLiteral("ended")) +
                                       QStringLiteral(" (") + type + QStringLiteral(")"));
                handleInterruption(began);
            });
        }
        if (!subscribedToResets_) {
            subscribedToResets_ = true;
            connect(&session, &AudioSession::mediaServicesReset, this, [this] {
                audioSessionLog().warning(QStringLiteral("iOS reset its audio system; rebuilding the players"));
                handleMediaServicesReset();
            });
        }
    }
    // Set last: if configuring throws, the flag stays false and the next step tries again.
    configured_ = true;
}

bool AppAudioSessionCoordinator::wanted() const {
    return learningSessions_ > 0 || transientPlaybacks_ > 0 || !continuousHolders_.empty();
}

void AppAudioSessionCoordinator::syncActiveState(bool reassert) {
    ensureConfigured();
    const bool want = wanted();
    // Nothing to do when the state already fits, except that a begin call asks again for a session
    // believed to be on. Reasserting has no effect when nothing wants the session.
    if (want == active_ && !(reassert && want)) return;
    try {
        // A refusal leaves active_ as it was, so the next sync sees the difference and asks again.
        if (session_->setActive(want)) {
            active_ = want;
        } else {
            audioSessionLog().warning(QStringLiteral("The audio session did not switch ") + onOff(want));
        }
    } catch (const std::exception& e) {
        audioSessionLog().warning(QStringLiteral("Could not switch the audio session ") + onOff(want), LogError(e));
        // After an exception the session is configured anew before the next switch.
        configured_ = false;
    }
}

QCoro::Task<void> AppAudioSessionCoordinator::ensureInitialized() {
    return enqueue([this] { ensureConfigured(); });
}

QCoro::Task<void> AppAudioSessionCoordinator::configurePlayer(SoundPlayer& player) {
    // The desktop's players take no context of their own: the session's is global.
    (void)player;
    return enqueue([this] { ensureConfigured(); });
}

QCoro::Task<void> AppAudioSessionCoordinator::beginLearningSession() {
    return enqueue([this] {
        // Counted before the sync, because wanted() reads the counter.
        ++learningSessions_;
        syncActiveState(true);
    });
}

QCoro::Task<void> AppAudioSessionCoordinator::endLearningSession() {
    return enqueue([this] {
        // An end without a begin leaves the counter at 0 instead of cancelling out a later begin.
        if (learningSessions_ > 0) --learningSessions_;
        syncActiveState();
    });
}

QCoro::Task<void> AppAudioSessionCoordinator::beginTransientPlayback() {
    return enqueue([this] {
        ++transientPlaybacks_;
        syncActiveState(true);
    });
}

QCoro::Task<void> AppAudioSessionCoordinator::endTransientPlayback() {
    const auto delay = settings_.endDelay;
    QPointer<AppAudioSessionCoordinator> self(this);
    co_await sleepAtLeast(delay);
    // The coordinator may have been destroyed during the wait, so no member may be used before
    // this test.
    if (!self) co_return;
    auto step = enqueue([this] {
        // Lowered after the delay, so sounds in close succession keep the session on: with one
        // playing, a second begun during the wait makes 2, this step makes 1, and the session is
        // still wanted.
        if (transientPlaybacks_ > 0) --transientPlaybacks_;
        syncActiveState();
    });
    co_await step;
}

QCoro::Task<void> AppAudioSessionCoordinator::beginContinuousPlayback() {
    return enqueue([this] {
        continuousHolders_.insert(kRecordingPlayer);
        syncActiveState(true);
    });
}

QCoro::Task<void> AppAudioSessionCoordinator::endContinuousPlayback() {
    return enqueue([this] {
        continuousHolders_.erase(kRecordingPlayer);
        syncActiveState();
    });
}

QCoro::Task<void> AppAudioSessionCoordinator::forgetSessionAfterRecording() {
    return enqueue([this] {
        // The counters and holders stay. The next step that wants the session configures it and
        // switches it on again.
        configured_ = false;
        active_ = false;
    });
}

void AppAudioSessionCoordinator::detachedEnd() {
    // The coordinator is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would vanish with the temporary lambda at the end of this
    // statement.
    auto ending = [](AppAudioSessionCoordinator* self) -> QCoro::Task<void> {
        try {
            co_await self->endTransientPlayback();
        } catch (...) {
            // Its failure is of no interest to the playback that ended.
        }
    }(this);
}

void AppAudioSessionCoordinator::handleInterruption(bool began) {
    if (began) {
        // The session is recorded as off without being asked to switch. The counters stay, so the
        // end of the interruption turns it on again if it is still wanted.
        active_ = false;
        return;
    }
    auto resync = enqueue([this] {
        // Nobody awaits this task, so a failure has to be dealt with inside the step.
        try {
            syncActiveState(true);
        } catch (...) {
            // Ignored: the next step tries again.
        }
    });
}

void AppAudioSessionCoordinator::handleMediaServicesReset() {
    configured_ = false;
    active_ = false;
    // A copy, so that a listener may add another one while the loop runs. The flags are cleared
    // first, so a listener that starts playback finds a session due to be configured.
    const auto listeners = resetListeners_;
    for (const auto& listener : listeners) listener();
}

void AppAudioSessionCoordinator::addResetListener(std::function<void()> listener) {
    resetListeners_.push_back(std::move(listener));
}

}  // namespace tavirol
