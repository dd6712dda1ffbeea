/*
 * Drives the loader from two sides: a 16 ms timer that calls tick() and a coroutine that awaits
 * the save. While the save runs, tick() follows the curve from startedAt_. Once it succeeds,
 * startProcesses() sets completeFrom_ and completeStart_, and the same tick() switches to the
 * closing run and then navigates. A failed save stops the timer and leaves through fail(). Both
 * ends set finished_, after which tick() does nothing.
 */
#include "features/audio/create_recording_loader_view_model.h"

#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "features/audio/recording_create.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/audio_player/audio_player_notifier.h"
#include "shared/services/player_service/player_service.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {

// Runs a task that nobody awaits, so a std::exception has to be logged here. The task is a
// parameter and not a capture: parameters live in the coroutine frame, while the lambda object
// dies with this statement.
void loaderPlayDetached(QCoro::Task<void> task) {
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("create_recording_loader")).error(QStringLiteral("Playing the new recording failed"), LogError(e));
        }
    }(std::move(task));
}

}  // namespace

CreateRecordingLoaderViewModel::CreateRecordingLoaderViewModel(QObject* parent) : QObject(parent) {
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &CreateRecordingLoaderViewModel::tick);
}

double CreateRecordingLoaderViewModel::progress() const { return std::clamp(progress_, 0.0, 1.0); }

QString CreateRecordingLoaderViewModel::title() const {
    return guarded(
        log_, QStringLiteral("Reading the loader title"),
        [] {
            const auto type = recordingCreateStateProvider().state().recordingType;
            return i18nServicePod().translate(type == RecordingType::list ? QStringLiteral("recordings_page.audioListCreation")
                                                                          : QStringLiteral("recordings_page.newStoryCreation"));
        },
        QString());
}

double CreateRecordingLoaderViewModel::secondsSince(Instant from) const {
    return double(clockPod().now().micros - from.micros) / 1e6;
}

void CreateRecordingLoaderViewModel::setProgress(double value) {
    if (value == progress_) return;
    progress_ = value;
    emit progressChanged();
}

void CreateRecordingLoaderViewModel::start() {
    guarded(log_, QStringLiteral("Starting the loader"), [&] {
        // A repeated start keeps the first start time, so the curve does not fall back to its
        // beginning.
        if (!startedAt_) {
            startedAt_ = clockPod().now();
            frames_.start();
        }
        startProcesses();
    });
}

void CreateRecordingLoaderViewModel::tick() {
    guarded(log_, QStringLiteral("Moving the loader"), [&] {
        if (finished_ || !startedAt_) return;
        if (!completeStart_) {
            setProgress(AsymptoticProgressSimulation::x(secondsSince(*startedAt_)));
            return;
        }
        // 350 ms into the closing run t = 0.5 and eased = 0.875; starting from 0.6 that shows 0.6
        // + 0.4 * 0.875 = 0.95.
        const double t = std::clamp(secondsSince(*completeStart_) * 1000.0 / kCompletionMs, 0.0, 1.0);
        const double eased = 1.0 - std::pow(1.0 - t, 3.0);
        setProgress(completeFrom_ + (1.0 - completeFrom_) * eased);
        if (t >= 1.0) {
            // Set before navigating, so that no further tick can navigate a second time.
            finished_ = true;
            frames_.stop();
            navigateToAudioPlayer();
        }
    });
}

QCoro::Task<void> CreateRecordingLoaderViewModel::startProcesses() {
    if (running_) co_return;
    running_ = true;
    // The view model can be destroyed while the save is awaited, so no member may be touched after
    // it until self is checked; the catch therefore makes its own logger instead of using log_.
    QPointer<CreateRecordingLoaderViewModel> self(this);
    std::optional<QString> id;
    try {
        auto saving = recordingCreateStateProvider().saveRecording();
        id = co_await std::move(saving);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("create_recording_loader")).error(QStringLiteral("Creating the recording failed"), LogError(e));
        id.reset();
    }
    if (!self) co_return;
    running_ = false;
    if (!id) {
        fail();
        co_return;
    }
    // Stop where the curve is and run to the end.
    tick();
    // The tick() above ran while completeStart_ was still empty, so progress_ is the curve's value
    // for now and the closing run begins there without a jump.
    completeFrom_ = progress_;
    completeStart_ = clockPod().now();
    // The value is the same, but completing shares this signal and has just become true.
    emit progressChanged();
    if (!frames_.isActive()) frames_.start();
}

void CreateRecordingLoaderViewModel::navigateToAudioPlayer() {
    AppNavigation& nav = appNavigationPod();
    nav.pop();
    nav.pop();
    nav.pushNamed(RouteNames::name(RouteName::audioPlayer));
    // After the next frame: the sound first, then playback from the first item.
    QObject* context = &audioPlayerStateProvider();
    // The context is the player's notifier and not this view model, so playback still starts if
    // the loader is destroyed after its page is popped.
    QTimer::singleShot(0, context, [] {
        guarded(DevLogger(QStringLiteral("create_recording_loader")), QStringLiteral("Playing the new recording"), [] {
            audioPlayerServicePod().playPositiveSound();
            const bool story = recordingCreateStateProvider().state().recordingType == RecordingType::story;
            AudioPlayerNotifier& player = audioPlayerStateProvider();
            loaderPlayDetached(story ? player.playStory() : player.playAudioListItems());
        });
    });
}

void CreateRecordingLoaderViewModel::fail() {
    finished_ = true;
    frames_.stop();
    toastPresenterPod().showInfoToast(i18nServicePod().translate(QStringLiteral("recordings_page.infoToast.failedToCreateRecording")));
    appNavigationPod().goNamed(RouteNames::name(RouteName::audio));
}

}  // namespace tavirol
