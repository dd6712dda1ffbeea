/*
 * Feeds the recordings screen with a sorted copy of the feed's recordings, joined with the shared
 * player's state whenever the rows are read. Changes of the feed or the order go through refresh,
 * which sorts again; player changes only signal, since the rows read the player afresh. Actions
 * start coroutines through runRecordingsTask, which logs their exceptions, while guarded wraps the
 * synchronous part. Row taps and play buttons share playTask, and the ways to delete share
 * deleteRecordingTaskStatic.
 */
#include "features/audio/recordings_view_model.h"

#include "base/errors/app_error.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "features/audio/recording_create.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/confirmation_modal.h"
#include "shared/helpers/guarded.h"
#include "shared/models/feature_reveal.h"
#include "shared/models/recordings_sort_by.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/recordings_service.h"

#include <QPointer>
#include <QTimer>

namespace tavirol {

namespace {

QString recordingsSortKey(RecordingsSortBy s) {
    switch (s) {
        case RecordingsSortBy::alphabeticallyAtoZ: return QStringLiteral("recordings_page.recordingsSortPanel.sortBy.alphabet.asc");
        case RecordingsSortBy::alphabeticallyZtoA: return QStringLiteral("recordings_page.recordingsSortPanel.sortBy.alphabet.desc");
        case RecordingsSortBy::createDateAsc: return QStringLiteral("recordings_page.recordingsSortPanel.sortBy.createDate.asc");
        case RecordingsSortBy::createDateDesc: return QStringLiteral("recordings_page.recordingsSortPanel.sortBy.createDate.desc");
    }
    return {};
}

// Starts a task nobody awaits and logs its failure. The lambda takes the task and the text as
// parameters, not captures: parameters are moved into the coroutine's frame, while captures would
// die with the temporary lambda at the end of the statement, before a suspended task resumes.
void runRecordingsTask(QCoro::Task<void> task, QString what) {
    [](QCoro::Task<void> t, QString w) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("recordings_screen")).error(w + QStringLiteral(" failed"), LogError(e));
        }
    }(std::move(task), std::move(what));
}

}  // namespace

RecordingsViewModel::RecordingsViewModel(QObject* parent) : QObject(parent) {
    // The sort label and the rows are to be read again after a language change; the order itself
    // is not recomputed.
    followInterfaceLanguage(this, [this] {
        emit sortChanged();
        emit rowsChanged();
    });
    guarded(log_, QStringLiteral("Opening the recordings"), [&] {
        // The feed is set before the closing refresh, which takes a missing feed for an empty
        // list.
        feed_ = recordingsScreenPod();
        connect(feed_.get(), &RecordingsScreenFeed::changed, this, &RecordingsViewModel::refresh);
        connect(&recordingsSortByProvider(), &RecordingsSortByState::changed, this, [this] {
            emit sortChanged();
            refresh();
        });
        // The player does not affect the order, so the rows are announced as changed without
        // sorting again.
        connect(&audioPlayerStateProvider(), &AudioPlayerNotifier::stateChanged, this, [this] {
            emit playerChanged();
            emit rowsChanged();
        });
        refresh();
    });
}

// playTask holds only a weak pointer to this flag and tests whether it has expired, which happens
// once the last owner of alive_ is gone.
RecordingsViewModel::~RecordingsViewModel() { *alive_ = false; }

// The signals stand outside the guarded part, so they are sent even if sorting throws; sorted_
// then keeps its former rows, as it is assigned only after the sort returns.
void RecordingsViewModel::refresh() {
    guarded(log_, QStringLiteral("Sorting the recordings"), [&] {
        // The conditional yields a temporary optional; binding it to a const reference keeps it
        // alive to the end of the lambda.
        const auto& list = feed_ ? feed_->recordings() : std::optional<std::vector<Recording>>{};
        sorted_ = list ? RecordingsSortBys::sortAudioRecordings(recordingsSortByProvider().value(), *list, clockPod().now())
                       : std::vector<Recording>{};
    });
    emit recordingsChanged();
    emit rowsChanged();
}

// Also true while the feed has no list yet, because refresh turns a missing list into an empty
// one.
bool RecordingsViewModel::showStart() const { return sorted_.empty(); }
bool RecordingsViewModel::showList() const { return !sorted_.empty(); }

QVariantList RecordingsViewModel::rows() const {
    return guarded(
        log_, QStringLiteral("Reading the rows"),
        [&] {
            const AudioPlayerState& player = audioPlayerStateProvider().state();
            QVariantList out;
            for (const auto& r : sorted_) {
                const bool mine = player.recordingId == r.id;
                // The id travels as a double, exact up to 2^53, and the tap and delete methods
                // cast it back. Playing and loading can be true only for the row whose id the
                // player holds.
                out << QVariantMap{{QStringLiteral("id"), double(r.id)},
                                   {QStringLiteral("name"), r.name},
                                   {QStringLiteral("subtitle"), recordingSubtitle(r)},
                                   {QStringLiteral("isStory"), r.recordingType == RecordingType::story},
                                   {QStringLiteral("playing"), mine && player.recordingPlayerState == RecordingPlayerState::playing},
                                   {QStringLiteral("loading"), mine && player.isLoading}};
            }
            return out;
        },
        QVariantList());
}

// Translated at each read, which is why a language change has to emit sortChanged.
QString RecordingsViewModel::sortLabel() const {
    return guarded(
        log_, QStringLiteral("Reading the order"),
        [] {
            auto& i18n = i18nServicePod();
            return i18n.translate(QStringLiteral("recordings_page.recordingsSortPanel.sortBy.title")) + QStringLiteral(": ") +
                   i18n.translate(recordingsSortKey(recordingsSortByProvider().value()));
        },
        QString());
}

// A paused recording keeps the bar; one that is loading hides it, whatever the playback state
// says.
bool RecordingsViewModel::playerBarVisible() const {
    return guarded(
        log_, QStringLiteral("Reading the player"),
        [] {
            const auto& s = audioPlayerStateProvider().state();
            return s.recordingPlayerState != RecordingPlayerState::stopped && !s.isLoading;
        },
        false);
}

bool RecordingsViewModel::playerPlaying() const {
    return guarded(
        log_, QStringLiteral("Reading the player"),
        [] { return audioPlayerStateProvider().state().recordingPlayerState == RecordingPlayerState::playing; }, false);
}

QString RecordingsViewModel::playerTitle() const {
    return guarded(
        log_, QStringLiteral("Reading the player"),
        [] {
            const auto& r = audioPlayerStateProvider().state().recording;
            return r ? r->name : QString();
        },
        QString());
}

// Does not sort here: this object sorts again when recordingsSortByProvider signals a change.
void RecordingsViewModel::toggleSort() {
    guarded(log_, QStringLiteral("Changing the order"), [] { RecordingsService::toggleRecordingsSortBy(); });
}

// For the recording the player already holds, the play button only toggles playback and opens no
// page, while a row tap leaves playback alone and opens the player page. For another recording
// both stop the player, load and play the new one, then open the page. The button does nothing
// while the player is loading.
QCoro::Task<void> RecordingsViewModel::playTask(std::int64_t recordingId, bool fromRow) {
    AudioPlayerNotifier& player = audioPlayerStateProvider();
    const std::weak_ptr<bool> alive = alive_;
    const QString id = QString::number(recordingId);
    if (!fromRow) {
        if (player.state().isLoading) co_return;
        if (player.state().recordingId == recordingId) {
            auto toggling = player.playPauseButton();
            co_await std::move(toggling);
            co_return;
        }
    }
    // From the button the ids differ here, since the equal case has returned above; from a row
    // this skips reloading the current recording.
    if (player.state().recordingId != recordingId) {
        player.stop();
        auto loading = player.loadAndPlay(id);
        co_await std::move(loading);
    }
    // The screen may be gone after the wait, so alive is tested before navigating, and a player
    // without a recording opens no page. Nothing after a co_await touches a member, which lets the
    // coroutine outlive this object.
    if (alive.expired() || !player.state().recording) co_return;
    appNavigationPod().pushNamed(RouteNames::name(RouteName::audioPlayer));
}

void RecordingsViewModel::tapPlay(double recordingId) {
    guarded(log_, QStringLiteral("Playing a recording"),
            [&] { runRecordingsTask(playTask(std::int64_t(recordingId), false), QStringLiteral("Playing a recording")); });
}

void RecordingsViewModel::tapRow(double recordingId) {
    guarded(log_, QStringLiteral("Opening a recording"),
            [&] { runRecordingsTask(playTask(std::int64_t(recordingId), true), QStringLiteral("Opening a recording")); });
}

void RecordingsViewModel::askDelete(double recordingId) {
    guarded(log_, QStringLiteral("Asking to delete a recording"), [&] {
        const auto id = std::int64_t(recordingId);
        ConfirmationModal::Options options;
        options.prompt = QStringLiteral("recordings_page.recordingItem.confirmDelete");
        options.cancelLabel = QStringLiteral("recordings_page.recordingItem.cancel");
        // The confirm callback captures only the id and calls a static method, so it does not
        // depend on this view model still existing when the user answers.
        runRecordingsTask(ConfirmationModal::openModal(
                              QStringLiteral("recordings_page.recordingItem.delete"),
                              [id] { runRecordingsTask(RecordingsViewModel::deleteRecordingTaskStatic(id), QStringLiteral("Deleting a recording")); },
                              ModalRouteName::deleteAudioList, options),
                          QStringLiteral("The removal confirmation"));
    });
}

void RecordingsViewModel::deleteRecording(double recordingId) {
    guarded(log_, QStringLiteral("Deleting a recording"),
            [&] { runRecordingsTask(deleteRecordingTaskStatic(std::int64_t(recordingId)), QStringLiteral("Deleting a recording")); });
}

// An awaitable form of the deletion; deleteRecording starts the same work without waiting for it.
QCoro::Task<void> RecordingsViewModel::deleteRecordingTask(std::int64_t recordingId) {
    auto deleting = deleteRecordingTaskStatic(recordingId);
    co_await std::move(deleting);
}

// Static, so a deletion under way needs no view model. A recording that is just being loaded is
// left alone, without a message.
QCoro::Task<void> RecordingsViewModel::deleteRecordingTaskStatic(std::int64_t recordingId) {
    AudioPlayerNotifier& player = audioPlayerStateProvider();
    const AudioPlayerState& s = player.state();
    if (s.isLoading && s.recordingId == recordingId) co_return;
    // The player lets go of the recording before it is deleted. Another recording that is playing
    // goes on undisturbed.
    if (s.recordingPlayerState != RecordingPlayerState::stopped && s.recordingId == recordingId) {
        player.stop();
        player.resetState();
    }
    try {
        auto deleting = recordingsServicePod().deleteRecordingById(recordingId);
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        // The failure ends here as a toast, so runRecordingsTask does not log it as well.
        toastPresenterPod().showErrorToast(i18nServicePod().translate(errorKeyOf(e)));
    }
}

// The bar methods act on whatever the shared player holds, so they take no id.
void RecordingsViewModel::barBackward() {
    guarded(log_, QStringLiteral("Going back 10 s"), [] { runRecordingsTask(audioPlayerStateProvider().fastBackward(), QStringLiteral("Going back")); });
}

void RecordingsViewModel::barPlayPause() {
    guarded(log_, QStringLiteral("Play or pause"),
            [] { runRecordingsTask(audioPlayerStateProvider().playPauseButton(), QStringLiteral("Play or pause")); });
}

void RecordingsViewModel::barForward() {
    guarded(log_, QStringLiteral("Going on 10 s"), [] { runRecordingsTask(audioPlayerStateProvider().fastForward(), QStringLiteral("Going on")); });
}

void RecordingsViewModel::openPlayer() {
    guarded(log_, QStringLiteral("Opening the player"), [] { appNavigationPod().pushNamed(RouteNames::name(RouteName::audioPlayer)); });
}

// Anything other than "story" counts as a list, so the route gets one of two values. The reveal is
// started but not awaited: the create page opens without waiting for it, and an exception in that
// task is only logged.
void RecordingsViewModel::startCreate(const QString& type) {
    guarded(log_, QStringLiteral("Starting a recording"), [&] {
        const bool story = type == QLatin1String("story");
        runRecordingsTask(featureRevealServicePod().revealFeature(story ? FeatureRevealCode::createStory : FeatureRevealCode::createList),
                          QStringLiteral("Revealing the feature"));
        appNavigationPod().pushNamed(RouteNames::name(RouteName::createRecording), {}, story ? QStringLiteral("story") : QStringLiteral("list"));
    });
}

}  // namespace tavirol
