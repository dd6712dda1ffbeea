/*
 * Holds the draft of a recording and turns it into a stored one. The editing methods copy the
 * state, drop the old error, change one part and hand the copy to setState, which signals only a
 * real difference. The name check reports through the state's error alone, so its result is read
 * from the state after awaiting it. Saving pauses the player, stores the recording with its terms
 * and loads it by the new id; only a successful load empties the picks.
 */
#include "features/audio/recording_create.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "features/word_list/word_list_context.h"
#include "platform/toast_presenter.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/models/locale_code.h"
#include "shared/services/audio_player/audio_player_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/recordings_service.h"
#include "shared/utils/duration_formatter.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tavirol {

const Pod<RecordingCreateNotifier> recordingCreateStateProvider([] { return std::make_shared<RecordingCreateNotifier>(); });

// Goes by id, so another object of the same term counts as picked too; null entries are passed
// over.
bool RecordingCreateState::isPicked(std::int64_t termId) const {
    return std::any_of(words.begin(), words.end(), [&](const WordRef& w) { return w && w->id == termId; });
}

int recordingBatchSize(RecordingType type) { return type == RecordingType::list ? 10 : 5; }

// For a batch of 10 and a maximum of 50: 0 picked gives 10, 4 picked gives 6, 20 picked gives 10
// more, and 45 picked gives the 5 that still fit.
std::int64_t randomPickCount(int batch, std::int64_t picked, std::int64_t room) {
    std::int64_t n = 0;
    if (picked == 0) n = batch;
    else if (picked < batch) n = batch - picked;
    else n = std::min<std::int64_t>(batch, room);
    // The inner max keeps the upper bound at 0 or above: std::clamp is undefined when its bounds
    // are reversed, as a room of -2 would make them.
    return std::clamp<std::int64_t>(n, 0, std::max<std::int64_t>(room, 0));
}

// A given maximum skips remote configuration. When reading that throws, the state keeps its
// default of 50.
RecordingCreateNotifier::RecordingCreateNotifier(std::optional<std::int64_t> maxWordsCount) {
    if (maxWordsCount) {
        state_.maxWordsCount = *maxWordsCount;
        return;
    }
    try {
        state_.maxWordsCount = remoteConfigPod().getMaxWordsCountForCreateAudioList();
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("The most terms of a recording could not be read; 50 it is"), LogError(e));
    }
}

// Compares every field, so clearing picks that are already empty, with no error set, stays silent.
// The new state is in place before the signal, so slots read the new values.
void RecordingCreateNotifier::setState(RecordingCreateState next) {
    if (next == state_) return;
    state_ = std::move(next);
    emit stateChanged();
}

void RecordingCreateNotifier::setCreateRecordingError(const QString& text) {
    RecordingCreateState next = state_;
    next.newRecordingError = text;
    setState(std::move(next));
}

// The early returns leave the whole state alone, a standing error included; only a real addition
// clears it.
void RecordingCreateNotifier::addWord(const WordRef& term) {
    if (!term) return;
    if (std::any_of(state_.words.begin(), state_.words.end(), [&](const WordRef& w) { return w.get() == term.get(); })) return;
    RecordingCreateState next = state_;
    next.newRecordingError.reset();
    next.words.push_back(term);
    setState(std::move(next));
}

// The error is cleared even when no picked term has this id.
void RecordingCreateNotifier::removeWord(const WordRef& term) {
    if (!term) return;
    RecordingCreateState next = state_;
    next.newRecordingError.reset();
    std::erase_if(next.words, [&](const WordRef& w) { return w && w->id == term->id; });
    setState(std::move(next));
}

void RecordingCreateNotifier::clearWords() {
    RecordingCreateState next = state_;
    next.newRecordingError.reset();
    next.words.clear();
    setState(std::move(next));
}

// addWord does not stop at the maximum, so the count may pass it; a test for equality would miss
// that.
bool RecordingCreateNotifier::isMaxCountReached() const { return std::int64_t(state_.words.size()) >= state_.maxWordsCount; }

void RecordingCreateNotifier::showMaxCountToast() const {
    const QString text = i18nServicePod().translatePlural(QStringLiteral("audio.recording.toasts.max_count_reached"),
                                                          static_cast<double>(state_.maxWordsCount),
                                                          {QString::number(state_.maxWordsCount)});
    toastPresenterPod().showInfoToast(text);
}

std::vector<WordRef> RecordingCreateNotifier::shownTerms() const {
    const auto& terms = wordListContextPod().derived().terms();
    return terms ? *terms : std::vector<WordRef>{};
}

// With a list, 7 picked, a maximum of 50 and 20 unpicked terms shown, 3 are added to fill the
// batch of 10; with only 2 unpicked terms shown, those 2 are added.
void RecordingCreateNotifier::toggleSelectRandom(RecordingType type) {
    if (isMaxCountReached()) {
        showMaxCountToast();
        return;
    }
    const std::vector<WordRef> terms = shownTerms();
    const std::int64_t picked = std::int64_t(state_.words.size());
    const std::int64_t room = state_.maxWordsCount - picked;
    std::vector<WordRef> candidates;
    for (const auto& w : terms)
        if (w && !state_.isPicked(w->id)) candidates.push_back(w);
    std::random_device seed;
    std::mt19937 random(seed());
    // Shuffling once and taking the first n gives a random choice without drawing the same entry
    // twice.
    std::shuffle(candidates.begin(), candidates.end(), random);
    const std::int64_t n = std::min<std::int64_t>(randomPickCount(recordingBatchSize(type), picked, room), std::int64_t(candidates.size()));
    // Each addition signals by itself, so one batch can cause several state changes.
    for (std::int64_t i = 0; i < n; ++i) recordingCreateStateProvider().addWord(candidates[std::size_t(i)]);
    recordingsServicePod().toggleAudioWordsSortBy(AudioWordsSortBy::selectedFirst);
}

void RecordingCreateNotifier::setRecordingType(RecordingType type) {
    RecordingCreateState next = state_;
    next.newRecordingError.reset();
    next.recordingType = type;
    setState(std::move(next));
}

// Keeps the name as typed; the check and the saving each trim their own copy.
void RecordingCreateNotifier::updateName(const QString& name) {
    RecordingCreateState next = state_;
    next.newRecordingError.reset();
    next.recordingName = name;
    setState(std::move(next));
}

// A name that passes leaves the state untouched, so an earlier error goes away only through an
// edit such as updateName.
QCoro::Task<void> RecordingCreateNotifier::checkIsRecordingNameAvalible() {
    const QString name = state_.recordingName.trimmed();
    if (name.isEmpty()) {
        setCreateRecordingError(i18nServicePod().translate(QStringLiteral("audio.recording.error.emptyName")));
        co_return;
    }
    // QString counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two. 32 units pass, 33 fail.
    if (name.size() > kRecordingNameMaxLength) {
        setCreateRecordingError(i18nServicePod().translatePlural(QStringLiteral("audio.recording.error.name_too_long"),
                                                                 kRecordingNameMaxLength,
                                                                 {QString::number(kRecordingNameMaxLength)}));
        co_return;
    }
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    auto lookup = recordingsServicePod().getRecordingByName(pair, name);
    const std::optional<Recording> taken = co_await std::move(lookup);
    if (taken) setCreateRecordingError(i18nServicePod().translate(QStringLiteral("audio.recording.error.name_already_taken")));
}

QCoro::Task<std::optional<QString>> RecordingCreateNotifier::saveRecording() {
    try {
        auto body = saveBody();
        std::optional<QString> id = co_await std::move(body);
        co_return id;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Unexpected error in saveRecording"), LogError(e));
    } catch (...) {
        log_.error(QStringLiteral("Unexpected error in saveRecording"));
    }
    // Reached only after an exception: an ordinary return of saveBody, with or without an id, has
    // already left through co_return.
    setCreateRecordingError(i18nServicePod().translate(QStringLiteral("audio.recording.error.unexpected")));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> RecordingCreateNotifier::saveBody() {
    AudioPlayerNotifier& player = audioPlayerStateProvider();
    if (player.state().recordingPlayerState == RecordingPlayerState::playing) {
        auto pausing = player.pause();
        co_await std::move(pausing);
    }
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    Recording recording;
    // addWord refuses null terms, so this count agrees with the terms copied below.
    recording.count = std::int64_t(state_.words.size());
    recording.createAt = clockPod().now();
    recording.updateAt = clockPod().now();
    // Starts at 0, which recordingDurationText shows as "0:00".
    recording.duration = 0;
    recording.languagePairString = LanguagePairX::stringValue(pair);
    recording.name = state_.recordingName.trimmed();
    recording.recordingType = state_.recordingType.value_or(RecordingType::list);
    recording.userId = currentUserPod().uid().value_or(QString());
    log_.info(QStringLiteral("saveRecording with name ") + recording.name);

    const QString code = LocaleCode::canonicalLanguage(pair.originLanguage.languageCode);
    std::vector<WordIsar> terms;
    terms.reserve(state_.words.size());
    // Copies the terms by value, so a change of the picks while the recording is being created
    // does not reach them.
    for (const auto& w : state_.words)
        if (w) terms.push_back(*w);
    std::int64_t id = 0;
    if (recording.recordingType == RecordingType::story) {
        auto creating = recordingsServicePod().createAudioStory(recording, code, terms);
        id = co_await std::move(creating);
    } else {
        auto creating = recordingsServicePod().createAudioList(recording, code, terms);
        id = co_await std::move(creating);
    }
    // The state is copied after the await, not before it, so edits made during the creation are
    // kept. The id is stored before loading and stays there even if the load fails.
    RecordingCreateState withId = state_;
    withId.recordingId = id;
    setState(std::move(withId));

    const QString idText = QString::number(id);
    auto loading = audioPlayerStateProvider().loadRecording(idText);
    co_await std::move(loading);
    const AudioPlayerState& loaded = audioPlayerStateProvider().state();
    // The outcome of the load is read from the player's state: both the flag and the recording
    // must be there.
    if (!loaded.isLoaded || !loaded.recording) {
        setCreateRecordingError(i18nServicePod().translate(QStringLiteral("audio.recording.error.unexpected")));
        co_return std::nullopt;
    }
    // Only the error and the picks are cleared; name, type and id stay in the state.
    RecordingCreateState done = state_;
    done.newRecordingError.reset();
    done.words.clear();
    setState(std::move(done));
    co_return idText;
}

QString recordingDurationText(std::optional<std::int64_t> durationMs) {
    if (!durationMs || *durationMs < 1) return QStringLiteral("0:00");
    return DurationFormatter::format(std::chrono::milliseconds(*durationMs));
}

// A missing count shows as 0. A count of 12 with no duration gives "12 words • 0:00".
QString recordingSubtitle(const Recording& recording) {
    return QString::number(recording.count.value_or(0)) + QStringLiteral(" words") + QStringLiteral(" • ") +
           recordingDurationText(recording.duration);
}

// Starts at 0, reaches about 0.59 after 16 s and about 0.89 after 48 s.
double AsymptoticProgressSimulation::x(double seconds) {
    // Below the target also where the rounding of a long wait would reach it.
    return std::min(kTarget * (1.0 - std::exp(-seconds / kTimeConstantSeconds)), std::nextafter(kTarget, 0.0));
}

// The slope of the curve in x: about 0.059 per second at the start, about 0.022 after 16 s.
double AsymptoticProgressSimulation::dx(double seconds) {
    return (kTarget / kTimeConstantSeconds) * std::exp(-seconds / kTimeConstantSeconds);
}

}  // namespace tavirol
