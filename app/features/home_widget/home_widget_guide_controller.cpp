/*
 * Drives a three-step guide whose last step can play a video through the widget service.
 * pressMain() runs next() behind the busy_ flag; next() moves the step, starts the video or
 * reports the end, which runMain() turns into finished(). The video goes from none to starting and
 * then to playing or unavailable, and onLifecycle() sets it to back when the user returns to the
 * app. Tasks run detached and can outlive the page, so those that wait check a QPointer before
 * touching members again.
 */
#include "features/home_widget/home_widget_guide_controller.h"

#include "services/firebase/analytics_service.h"
#include "services/firebase/cloud_support.h"
#include "shared/helpers/guarded.h"
#include "shared/services/home_widget/home_widget_service.h"

#include <QPointer>

namespace tavirol {

namespace {
void guideDetached(QCoro::Task<void> task, const DevLogger& log, const char* what) {
    cloud_support::startDetached(std::move(task), log, QString::fromUtf8(what));
}
}  // namespace

HomeWidgetGuideController::HomeWidgetGuideController(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Following the lifecycle for the guide"), [this] {
        if (!appLifecyclePod.isBound()) return;
        connect(appLifecyclePod.get().get(), &AppLifecycle::stateChanged, this,
                [this](AppLifecycleState s) { onLifecycle(s); });
    });
}

// Before componentComplete() the guide has not begun, so no stop is sent for an object dropped
// that early.
HomeWidgetGuideController::~HomeWidgetGuideController() {
    // The page went away: the video stops.
    if (complete_) stopVideo();
}

void HomeWidgetGuideController::componentComplete() {
    // setActive() logs only once this is set, so the values QML assigns during creation cause no
    // log of their own. The first step is logged once below, with the final source.
    complete_ = true;
    guarded(log_, QStringLiteral("Starting the add-widget guide"), [this] {
        guideDetached(askVideoSupport(), log_, "Asking for the steps video failed");
        logStep();
    });
}

QCoro::Task<void> HomeWidgetGuideController::askVideoSupport() {
    QPointer<HomeWidgetGuideController> self(this);
    auto service = homeWidgetServiceProvider.get();
    auto asking = service->canShowStepsVideo();
    const bool supported = co_await asking;
    // The object may be gone after the wait, and writing the answer would touch freed memory.
    // Until it arrives videoSupported_ is false and the last step offers no video.
    if (!self) co_return;
    videoSupported_ = supported;
    emit changed();
}

void HomeWidgetGuideController::stopVideo() {
    guarded(log_, QStringLiteral("Stopping the steps video"), [this] {
        guideDetached(homeWidgetServiceProvider().stopStepsVideo(), log_, "Stopping the steps video failed");
    });
}

void HomeWidgetGuideController::setSource(const QString& source) {
    if (source == source_) return;
    source_ = source;
    emit sourceChanged();
}

void HomeWidgetGuideController::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged();
    if (complete_) logStep();
}

void HomeWidgetGuideController::logStep() {
    if (!active_) return;
    guarded(log_, QStringLiteral("Logging the guide step"), [this] {
        // step_ counts from 0 and the logged step from 1, so the last step is logged as 3.
        guideDetached(analyticsServicePod().logHomeWidgetGuideStep(QStringLiteral("iphone"), source_, step_ + 1), log_,
                      "Logging the guide step failed");
    });
}

QString HomeWidgetGuideController::videoStateName() const {
    switch (video_) {
        case Video::none: return QStringLiteral("none");
        case Video::starting: return QStringLiteral("starting");
        case Video::playing: return QStringLiteral("playing");
        case Video::back: return QStringLiteral("back");
        case Video::unavailable: return QStringLiteral("unavailable");
    }
    return {};
}

void HomeWidgetGuideController::setVideo(Video video) {
    if (video == video_) return;
    video_ = video;
    emit changed();
}

bool HomeWidgetGuideController::hasVideo() const { return videoSupported_ && video_ != Video::unavailable; }
// Starting and playing count too, so the main button keeps its go_home text then and a press while
// playing asks for the video again.
bool HomeWidgetGuideController::startsVideo() const { return step_ == 2 && hasVideo() && video_ != Video::back; }

QString HomeWidgetGuideController::titleKey() const {
    return QStringLiteral("home_widget.guide.ios_%1").arg(step_ + 1);
}

QString HomeWidgetGuideController::buttonKey() const {
    if (step_ < 2) return QStringLiteral("common.actions.next");
    if (startsVideo()) return QStringLiteral("home_widget.guide.go_home");
    if (!videoSupported_ || video_ == Video::unavailable) return QStringLiteral("home_widget.steps.done");
    // What remains is the last step with a supported video in state back; secondaryKey() offers to
    // play it again.
    return {};
}

QString HomeWidgetGuideController::secondaryKey() const {
    if (step_ == 2 && videoSupported_ && video_ == Video::back) return QStringLiteral("home_widget.guide.again");
    return {};
}

QString HomeWidgetGuideController::capitalised(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

QCoro::Task<bool> HomeWidgetGuideController::next() {
    if (step_ < 2) {
        ++step_;
        emit changed();
        logStep();
        co_return false;
    }
    if (startsVideo()) {
        // Detached, so next() returns at once and the main button is not busy while the service
        // starts the video.
        guideDetached(playVideo(), log_, "Playing the steps video failed");
        co_return false;
    }
    co_return true;
}

bool HomeWidgetGuideController::back() {
    return guarded(
        log_, QStringLiteral("Going back in the guide"),
        [this] {
            if (step_ == 0) return false;
            --step_;
            // Unavailable is kept, so a video that failed to start is not offered again on
            // returning to the last step. The others fall back to none, which also makes
            // playVideo() drop an answer still on its way. The field is set directly so that one
            // changed() covers both step and video.
            if (video_ == Video::starting || video_ == Video::playing || video_ == Video::back) {
                video_ = Video::none;
                stopVideo();
            }
            emit changed();
            logStep();
            return true;
        },
        false);
}

void HomeWidgetGuideController::again() {
    guarded(log_, QStringLiteral("Playing the steps video again"),
            [this] { guideDetached(playVideo(), log_, "Playing the steps video failed"); });
}

QCoro::Task<void> HomeWidgetGuideController::playVideo() {
    if (video_ == Video::starting) co_return;
    // Set before the wait: it turns away a second request and lets the check after the wait see
    // whether the state has moved on.
    setVideo(Video::starting);
    QPointer<HomeWidgetGuideController> self(this);
    auto service = homeWidgetServiceProvider.get();
    auto starting = service->startStepsVideo();
    const bool started = co_await starting;
    // A late answer: the page went, or the state moved on meanwhile.
    if (!self || video_ != Video::starting) co_return;
    setVideo(started ? Video::playing : Video::unavailable);
}

void HomeWidgetGuideController::pressMain() {
    if (busy_) return;
    guarded(log_, QStringLiteral("The guide's main button"), [this] {
        guideDetached(runMain(), log_, "The guide's main button failed");
    });
}

QCoro::Task<void> HomeWidgetGuideController::runMain() {
    busy_ = true;
    emit busyChanged();
    QPointer<HomeWidgetGuideController> self(this);
    std::exception_ptr failure;
    bool done = false;
    try {
        auto moving = next();
        done = co_await moving;
    } catch (...) {
        // The exception is held back until busy_ is cleared, as otherwise pressMain() would ignore
        // every later press. It is then thrown on to the detached runner.
        failure = std::current_exception();
    }
    if (!self) co_return;
    busy_ = false;
    emit busyChanged();
    if (failure) std::rethrow_exception(failure);
    // Emitted last, with busy_ already false and no member used afterwards, so a handler may close
    // the page.
    if (done) emit finished();
}

void HomeWidgetGuideController::onLifecycle(AppLifecycleState state) {
    if (state == AppLifecycleState::paused || state == AppLifecycleState::hidden) {
        wentAway_ = true;
        return;
    }
    // Resuming without an earlier pause or hide, as after a short loss of focus, leaves the video
    // state alone.
    if (state != AppLifecycleState::resumed || !wentAway_) return;
    wentAway_ = false;
    // Starting counts as well: a user can leave before the service answers, and playVideo() then
    // drops the late answer because the state is back.
    if (active_ && (video_ == Video::playing || video_ == Video::starting)) {
        setVideo(Video::back);
        stopVideo();
    }
}

}  // namespace tavirol
