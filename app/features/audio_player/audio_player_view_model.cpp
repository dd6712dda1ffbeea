/*
 * Mirrors the player's shared state for the screens and passes their taps and drags back to it.
 * Simple properties read the notifier live, while refresh() rebuilds the item list and current
 * index each time the notifier reports a change. Commands do not edit that mirror: they start a
 * step on the notifier, whose state change then comes back through refresh(). The drag flag is the
 * one piece of state kept here alone, and the scroll answers combine it with the current index and
 * the edges QML reports.
 */
#include "features/audio_player/audio_player_view_model.h"

#include "core/navigation/app_navigation.h"
#include "shared/components/open_term_view_sheet.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/audio_player/audio_player_notifier.h"
#include "shared/services/word_lists_service.h"
#include "shared/utils/duration_formatter.h"

#include <QPointer>
#include <cmath>

namespace tavirol {

namespace {

// Swallows a haptics failure so that the action following it in the caller still runs.
void playerScreenHaptic() {
    try {
        [[maybe_unused]] auto impact = appHapticsPod().lightImpact();
    } catch (const std::exception&) {
    }
}

// Runs a player step nobody waits for; its failure is logged.
void runPlayerScreenStep(QCoro::Task<void> task, const DevLogger& log, QString what) {
    // Task, logger and label are parameters, not captures, so they stay in the coroutine frame
    // until the step ends, even if the view model is gone by then. Exceptions thrown after a
    // suspension surface at the co_await here, out of reach of the guarded() call around the
    // caller.
    [](QCoro::Task<void> t, DevLogger l, QString w) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception& e) {
            l.warning(w + QStringLiteral(" failed"), LogError(e));
        }
    }(std::move(task), log, std::move(what));
}

// One NaN edge is enough to treat the item as not laid out; the scroll rules then see it as not
// visible.
std::optional<ItemEdges> screenItemEdges(double leading, double trailing) {
    if (std::isnan(leading) || std::isnan(trailing)) return std::nullopt;
    return ItemEdges{leading, trailing};
}

}  // namespace

// The connections only report later changes, so the closing refresh() picks up a recording that is
// already loaded. Speed and replay mode do not affect the items, which is why they go straight to
// changed without a rebuild.
AudioPlayerViewModel::AudioPlayerViewModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Following the player"), [&] {
        connect(audioPlayerStateProvider.get().get(), &AudioPlayerNotifier::stateChanged, this, &AudioPlayerViewModel::refresh);
        connect(playbackSpeedProvider.get().get(), &PlaybackSpeedNotifier::changed, this, &AudioPlayerViewModel::changed);
        connect(replayModeProvider.get().get(), &ReplayModeNotifier::changed, this, &AudioPlayerViewModel::changed);
        refresh();
    });
}

// Returns a reference into the notifier's live state, not a copy. Read it afresh after any call
// that may change the state instead of keeping values from before.
static const AudioPlayerState& loadedPlayerState() { return audioPlayerStateProvider().state(); }

bool AudioPlayerViewModel::hasRecording() const {
    return guarded(log_, QStringLiteral("Reading the player"), [] { return loadedPlayerState().recording.has_value(); }, false);
}
bool AudioPlayerViewModel::isStory() const {
    return guarded(log_, QStringLiteral("Reading the player"), [] { return loadedPlayerState().isStory(); }, false);
}
bool AudioPlayerViewModel::isLoading() const {
    return guarded(log_, QStringLiteral("Reading the player"), [] { return loadedPlayerState().isLoading; }, false);
}
QString AudioPlayerViewModel::title() const {
    return guarded(log_, QStringLiteral("Reading the player"),
                   [] { return loadedPlayerState().recording ? loadedPlayerState().recording->name : QString(); }, QString());
}
bool AudioPlayerViewModel::playing() const {
    return guarded(log_, QStringLiteral("Reading the player"),
                   [] { return loadedPlayerState().recordingPlayerState == RecordingPlayerState::playing; }, false);
}
// The lower bound of 0 also protects sliderValue(): std::clamp needs its upper limit to be no less
// than its lower one.
double AudioPlayerViewModel::sliderMax() const {
    return guarded(log_, QStringLiteral("Reading the player"), [] { return double(std::max<qint64>(0, loadedPlayerState().totalDurationMs)); }, 0.0);
}
// Keeps the handle inside the slider's range: a position of 60200 ms in a recording of 60000 ms
// gives 60000. While loading it rests at 0, whatever position the state still holds.
double AudioPlayerViewModel::sliderValue() const {
    return guarded(log_, QStringLiteral("Reading the player"), [this] {
        if (loadedPlayerState().isLoading) return 0.0;
        return std::clamp(double(loadedPlayerState().currentPositionMs), 0.0, sliderMax());
    }, 0.0);
}
// Empty while loading, like totalText(), so no time from the state appears before the recording is
// ready.
QString AudioPlayerViewModel::elapsedText() const {
    return guarded(log_, QStringLiteral("Reading the player"), [] {
        if (loadedPlayerState().isLoading) return QString();
        return DurationFormatter::format(std::chrono::milliseconds(loadedPlayerState().currentPositionMs));
    }, QString());
}
QString AudioPlayerViewModel::totalText() const {
    return guarded(log_, QStringLiteral("Reading the player"), [] {
        if (loadedPlayerState().isLoading) return QString();
        return DurationFormatter::format(std::chrono::milliseconds(loadedPlayerState().totalDurationMs));
    }, QString());
}

// Exact comparison works because these steps are all exact in binary floating point. Any other
// value, such as 1.1, falls through to the X1 icon.
QString AudioPlayerViewModel::speedIconName(double speed) {
    if (speed == 1.25) return QStringLiteral("audioPlayerX125X24");
    if (speed == 1.5) return QStringLiteral("audioPlayerX15X24");
    if (speed == 1.75) return QStringLiteral("audioPlayerX175X24");
    if (speed == 2.0) return QStringLiteral("audioPlayerX2X24");
    if (speed == 0.75) return QStringLiteral("audioPlayerX075X24");
    return QStringLiteral("audioPlayerX1X24");
}

QString AudioPlayerViewModel::speedIcon() const {
    return guarded(log_, QStringLiteral("Reading the speed"), [] { return speedIconName(playbackSpeedProvider().speed()); },
                   QStringLiteral("audioPlayerX1X24"));
}

QString AudioPlayerViewModel::replayIcon() const {
    return guarded(log_, QStringLiteral("Reading the replay mode"), [] {
        return replayModeProvider().mode() == ReplayMode::noRepeat ? QStringLiteral("audioPlayerReplayStop32")
                                                                   : QStringLiteral("audioPlayerReplay32");
    }, QStringLiteral("audioPlayerReplay32"));
}

// Builds the new list and index in locals first, then compares them with the members, so that
// signals go out only for what really changed.
void AudioPlayerViewModel::refresh() {
    const AudioPlayerState& s = loadedPlayerState();
    QVariantList items;
    int current = -1;
    if (s.isStory()) {
        for (const auto& part : s.audioStoryParts) {
            const QString text = part.storyText.value_or(QString());
            const QString segment = s.currentTextSegment.value_or(QString());
            // The empty check is needed because contains() is true for an empty string, which
            // would mark every paragraph as spoken.
            const bool here = !segment.isEmpty() && text.contains(segment);
            // The first match sets the index. If the segment occurs in paragraphs 1 and 4, both
            // carry it in "spoken", but the current index is 1.
            if (here && current < 0) current = int(items.size());
            items.append(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(part.id)},
                                     {QStringLiteral("text"), text},
                                     {QStringLiteral("spoken"), here ? segment : QString()}});
        }
    } else {
        // A render spec plays every line it does not turn off; without one, all play.
        const bool term = !s.renderSpec || s.renderSpec->playTerm;
        const bool translation = !s.renderSpec || s.renderSpec->playTranslation;
        const bool example = !s.renderSpec || s.renderSpec->playExample;
        for (const auto& part : s.audioListParts) {
            // A line the spec turns off becomes an empty text, the same as a line the part does
            // not have, so "visible" below needs no separate case.
            const QString t = term ? part.originalText.value_or(QString()) : QString();
            const QString tr = translation ? part.translationText.value_or(QString()) : QString();
            const QString ex = example ? part.exampleOfUseText.value_or(QString()) : QString();
            const bool isCurrent = s.currentAudioId == part.id;
            if (isCurrent && current < 0) current = int(items.size());
            QString speaking;
            // A segment type other than these three leaves "speaking" empty although the item is
            // still current.
            if (isCurrent && s.currentSegmentType == QStringLiteral("originalAudio")) speaking = QStringLiteral("term");
            if (isCurrent && s.currentSegmentType == QStringLiteral("translationAudio")) speaking = QStringLiteral("translation");
            if (isCurrent && s.currentSegmentType == QStringLiteral("exampleOfUseAudio")) speaking = QStringLiteral("example");
            // Parts with nothing to show stay in the list with "visible" false, so row numbers,
            // the current index and tapItem() keep counting alike. "highlight" holds the original
            // text even when "term" is hidden.
            items.append(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(part.id)},
                                     {QStringLiteral("term"), t},
                                     {QStringLiteral("highlight"), part.originalText.value_or(QString())},
                                     {QStringLiteral("translation"), tr},
                                     {QStringLiteral("example"), ex},
                                     {QStringLiteral("visible"), !t.isEmpty() || !tr.isEmpty() || !ex.isEmpty()},
                                     {QStringLiteral("current"), isCurrent},
                                     {QStringLiteral("speaking"), speaking}});
        }
    }
    // Replacing the list makes QML views bound to it build their rows again, so an update that
    // only moves the position must not emit this.
    if (items != items_) {
        items_ = items;
        emit itemsChanged();
    }
    // Comes after the items, so a handler of currentIndexChanged already finds the list the index
    // points into. An index of -1 means no item is current.
    if (current != currentIndex_) {
        currentIndex_ = current;
        emit currentIndexChanged();
    }
    // Sent every time without comparing, since the slider, times and play state are read live and
    // have no stored copy to compare with.
    emit changed();
}

// Ignored while loading, before the haptic, so the tap gives no feedback either.
void AudioPlayerViewModel::playPause() {
    guarded(log_, QStringLiteral("Play/pause"), [&] {
        if (loadedPlayerState().isLoading) return;
        playerScreenHaptic();
        runPlayerScreenStep(audioPlayerStateProvider().playPauseButton(), log_, QStringLiteral("Play/pause"));
    });
}

void AudioPlayerViewModel::forward() {
    guarded(log_, QStringLiteral("Fast forward"), [&] {
        playerScreenHaptic();
        runPlayerScreenStep(audioPlayerStateProvider().fastForward(), log_, QStringLiteral("Fast forward"));
    });
}

void AudioPlayerViewModel::backward() {
    guarded(log_, QStringLiteral("Rewind"), [&] {
        playerScreenHaptic();
        runPlayerScreenStep(audioPlayerStateProvider().fastBackward(), log_, QStringLiteral("Rewind"));
    });
}

// The speed provider chooses the next step and returns it; the same value then goes to the player,
// which keeps the icon and the playback in agreement.
void AudioPlayerViewModel::cycleSpeed() {
    guarded(log_, QStringLiteral("Changing the speed"), [&] {
        playerScreenHaptic();
        const double speed = playbackSpeedProvider().cycleSpeed();
        audioPlayerStateProvider().updatePlaybackSpeed(speed);
    });
}

// Works like cycleSpeed(): the provider advances the mode and the player receives the result.
void AudioPlayerViewModel::cycleReplay() {
    guarded(log_, QStringLiteral("Changing the replay mode"), [&] {
        playerScreenHaptic();
        const ReplayMode mode = replayModeProvider().cycleReplay();
        audioPlayerStateProvider().updateReplayMode(mode);
    });
}

// The index refers to items_ as last built by refresh(), and one outside it is dropped. The part's
// id, not its row, is what the player receives to start from.
void AudioPlayerViewModel::tapItem(int index) {
    guarded(log_, QStringLiteral("Playing from an item"), [&] {
        if (index < 0 || index >= items_.size()) return;
        playerScreenHaptic();
        const std::int64_t id = items_.at(index).toMap().value(QStringLiteral("id")).toLongLong();
        auto& player = audioPlayerStateProvider();
        if (loadedPlayerState().isStory())
            runPlayerScreenStep(player.playStory(id), log_, QStringLiteral("Playing the story"));
        else
            runPlayerScreenStep(player.playAudioListItems(id), log_, QStringLiteral("Playing the list"));
    });
}

void AudioPlayerViewModel::dragStarted(double value) {
    guarded(log_, QStringLiteral("Starting a drag"), [&] {
        // Set before the player is touched, so any refresh caused by the pause or the new position
        // already sees the drag, and the scroll rules with it.
        dragging_ = true;
        auto& player = audioPlayerStateProvider();
        runPlayerScreenStep(player.pause(), log_, QStringLiteral("Pausing for a drag"));
        // Slider values are milliseconds, as sliderMax() is the total duration; the cast drops the
        // fraction, so 1234.7 becomes 1234.
        player.updateCurrentPosition(qint64(value));
        // The dragging property has no signal of its own and notifies through changed.
        emit changed();
    });
}

void AudioPlayerViewModel::dragMoved(double value) {
    guarded(log_, QStringLiteral("Dragging"), [&] {
        // Only moves between dragStarted() and dragEnded() seek. A slider change reported outside
        // a drag, for instance one that follows the playback, must not seek the player back to its
        // own position.
        if (!dragging_) return;
        runPlayerScreenStep(audioPlayerStateProvider().seek(qint64(value)), log_, QStringLiteral("Seeking"));
    });
}

// Playback starts after every drag, also when the player was paused before it; the earlier state
// is not remembered.
void AudioPlayerViewModel::dragEnded() {
    guarded(log_, QStringLiteral("Ending a drag"), [&] {
        dragging_ = false;
        runPlayerScreenStep(audioPlayerStateProvider().play(), log_, QStringLiteral("Playing after a drag"));
        emit changed();
    });
}

void AudioPlayerViewModel::openSettings() {
    guarded(log_, QStringLiteral("Opening the listening settings"),
            [] { appNavigationPod().pushNamed(QStringLiteral("audioListSettings")); });
}

void AudioPlayerViewModel::close() {
    guarded(log_, QStringLiteral("Closing the player"), [] { appNavigationPod().pop(); });
}

void AudioPlayerViewModel::leaveWhenEmpty() {
    guarded(log_, QStringLiteral("Leaving the empty player"), [] {
        // Loading counts as well, because a recording still on its way would otherwise be
        // abandoned for the tab.
        if (loadedPlayerState().recording || loadedPlayerState().isLoading) return;
        appNavigationPod().goNamed(QStringLiteral("audio"));
    });
}

void AudioPlayerViewModel::openWord(const QString& word) {
    guarded(log_, QStringLiteral("Opening a word"), [&] {
        OpenTermViewSheetParams params;
        params.context = this;
        params.text = word;
        // The callback captures this copy instead of the view model, so it can still run and log
        // after the screen has closed.
        DevLogger log = log_;
        params.onSuccessAddition = [log](const WordIsar& term) {
            runPlayerScreenStep(wordListsServicePod().addTermsToWordListByName({term}, QStringLiteral("Story words"), WordListSource::recording),
                     log, QStringLiteral("Adding the word to the story words"));
        };
        runPlayerScreenStep(openTermViewSheetProvider(std::move(params)), log_, QStringLiteral("Opening the term sheet"));
    });
}

// Carries "scroll" as true so that QML can tell a target from the bare {"scroll": false} the
// callers return when nothing moves.
QVariantMap AudioPlayerViewModel::toMap(const ScrollDecision& d) const {
    return {{QStringLiteral("scroll"), true},
            {QStringLiteral("index"), d.index},
            {QStringLiteral("alignment"), d.alignment},
            {QStringLiteral("durationMs"), d.durationMs}};
}

QVariantMap AudioPlayerViewModel::listScroll(double firstLeading, double firstTrailing, double currentLeading,
                                             double currentTrailing, double lastLeading, double lastTrailing) const {
    // Index and drag flag come from the members, so QML supplies only geometry. With currentIndex_
    // at -1 the answer is no scroll, whatever the edges.
    const auto d = listScrollDecision(currentIndex_, dragging_, screenItemEdges(firstLeading, firstTrailing),
                                      screenItemEdges(currentLeading, currentTrailing), screenItemEdges(lastLeading, lastTrailing));
    return d ? toMap(*d) : QVariantMap{{QStringLiteral("scroll"), false}};
}

QVariantMap AudioPlayerViewModel::storyScroll(double firstLeading, double firstTrailing, double currentLeading,
                                              double currentTrailing, double lastLeading, double lastTrailing) const {
    // For paragraph 2 at 0.3 to 0.7 and the last one at 1.2 to 1.5, without a drag, the answer is
    // index 2, alignment 0.2 and 2000 ms. Had paragraph 2 ended at 0.5 or above, nothing would
    // move.
    const auto d = storyScrollDecision(currentIndex_, dragging_, screenItemEdges(firstLeading, firstTrailing),
                                       screenItemEdges(currentLeading, currentTrailing), screenItemEdges(lastLeading, lastTrailing));
    return d ? toMap(*d) : QVariantMap{{QStringLiteral("scroll"), false}};
}

}  // namespace tavirol
