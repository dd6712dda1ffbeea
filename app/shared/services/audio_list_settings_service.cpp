/*
 * Holds the listening settings being edited and writes edits through to a stored record, together
 * with a signature made of the owner, the values, the course's languages and its two voice names.
 * loadedFor_ names the user whose settings are in the state; a different user starts a new load,
 * and edits first wait for ensureLoaded. A user without a record gets the start values, which are
 * saved at once. Other calls can run at each co_await, so the order of reading state_, waiting and
 * writing it back matters throughout.
 */
#include "shared/services/audio_list_settings_service.h"

#include "base/session/current_user.h"
#include "shared/services/profile_service.h"
#include "shared/services/selected_voice_service.h"
#include "shared/utils/compact_json.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tavirol {

namespace ListeningSettingsLimits {
std::int64_t clampRepetitionCount(std::int64_t count) { return std::clamp(count, kMinRepetitions, kMaxRepetitions); }
// NaN is caught first because std::clamp would return it unchanged, every comparison with it being
// false. It becomes the start value instead.
double clampPauseDuration(double seconds) {
    if (std::isnan(seconds)) return AudioListSettigsState{}.pauseDuration;
    return std::clamp(seconds, kMinPause, kMaxPause);
}
}  // namespace ListeningSettingsLimits

// ---- the stored record ----

const Pod<AudioListSettingsService> audioListSettingsPod([] { return std::make_shared<AudioListSettingsService>(); });

AudioListSettingsService::AudioListSettingsService()
    : AudioListSettingsService(std::make_shared<AudioListSettingsRepository>()) {}

AudioListSettingsService::AudioListSettingsService(std::shared_ptr<AudioListSettingsRepository> repository)
    : repository_(std::move(repository)) {}

QCoro::Task<std::optional<AudioListSettings>> AudioListSettingsService::getSettings() const {
    log_.info(QStringLiteral("Getting settings"));
    auto reading = repository_->getSettings();
    co_return co_await std::move(reading);
}

QCoro::Task<std::int64_t> AudioListSettingsService::saveSettings(AudioListSettings settings) const {
    log_.info(QStringLiteral("Saving settings"));
    auto saving = repository_->saveSettings(std::move(settings));
    co_return co_await std::move(saving);
}

// ---- the settings being edited ----

const Pod<AudioListSettingNotifier> audioListStateProvider([] { return std::make_shared<AudioListSettingNotifier>(); });

namespace {

// A missing and an empty uid share one owner name, so settings can be loaded and saved without a
// signed-in user and loadedFor_ has something to compare with.
QString listeningSettingsOwner() {
    const auto uid = currentUserPod().uid();
    return uid && !uid->isEmpty() ? *uid : QStringLiteral("Unknown");
}

QString flagText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

AudioListSettingNotifier::AudioListSettingNotifier() {
    connect(&currentUserPod(), &CurrentUser::changed, this, [this] {
        // The signal may come for a change other than the user; reloading then would be needless
        // work.
        if (loadedFor_ && *loadedFor_ == listeningSettingsOwner()) return;
        startLoading();
    });
}

void AudioListSettingNotifier::setState(AudioListSettigsState state) {
    // Listeners are signalled only when a value differs, so callers may set the same state twice
    // without a second signal.
    if (state == state_) return;
    state_ = std::move(state);
    emit changed();
}

void AudioListSettingNotifier::startLoading() {
    // The lambda takes the notifier as a parameter because parameters are copied into the
    // coroutine's frame. A capture would live in the temporary lambda, which is gone after this
    // statement while the coroutine still runs. Dropping the returned task does not stop it.
    [[maybe_unused]] auto running = [](AudioListSettingNotifier* self) -> QCoro::Task<void> {
        const QPointer<AudioListSettingNotifier> guard(self);
        try {
            auto loading = self->ensureLoaded();
            co_await std::move(loading);
        } catch (const std::exception& e) {
            if (guard) guard->log_.error(QStringLiteral("Loading the listening settings failed"), LogError(e));
        }
    }(this);
}

// Two callers may both get past this check and read the record; the one that finishes second stops
// inside load() and leaves the state alone.
QCoro::Task<void> AudioListSettingNotifier::ensureLoaded() {
    if (loadedFor_ && *loadedFor_ == listeningSettingsOwner()) co_return;
    auto loading = load(false);
    co_await std::move(loading);
}

QCoro::Task<void> AudioListSettingNotifier::loadSettings() {
    auto loading = load(true);
    co_await std::move(loading);
}

QCoro::Task<void> AudioListSettingNotifier::load(bool always) {
    // Taken before the wait, so loadedFor_ names the user this load began with. If another user is
    // current by the time it ends, ensureLoaded sees the mismatch and reads again.
    const QString owner = listeningSettingsOwner();
    auto reading = audioListSettingsPod().getSettings();
    const std::optional<AudioListSettings> stored = co_await std::move(reading);
    // Another load for the same user finished first, and edits may have followed it.
    if (!always && loadedFor_ && *loadedFor_ == owner) co_return;
    // Must be worked out before loadedFor_ is overwritten. It tells a forced reload for the same
    // user, whose values in the state are kept and saved when no record exists, from a first load,
    // which resets them.
    const bool sameUser = loadedFor_ && *loadedFor_ == owner;
    loadedFor_ = owner;
    if (!stored) {
        if (!sameUser) {
            // A user without a record starts from the start values, not the previous user's.
            const AudioListSettigsState start;
            // Starts from a copy of the state so that fields other than the five playing values,
            // such as isChanged, carry over.
            AudioListSettigsState next = state_;
            next.playTerm = start.playTerm;
            next.playTranslation = start.playTranslation;
            next.playExample = start.playExample;
            next.repetitionCount = start.repetitionCount;
            next.pauseDuration = start.pauseDuration;
            setState(std::move(next));
        }
        auto saving = saveSettingsFromState();
        co_await std::move(saving);
        co_return;
    }
    // The stored values are shown at once; the signature, which asks for the voices, follows.
    AudioListSettigsState next = state_;
    // A field the record leaves empty keeps the value in the state. Stored numbers are not clamped
    // here, so they may lie outside the limits used for edits.
    next.playTerm = stored->playTerm.value_or(next.playTerm);
    next.playTranslation = stored->playTranslation.value_or(next.playTranslation);
    next.playExample = stored->playExample.value_or(next.playExample);
    next.repetitionCount = stored->repetitionCount.value_or(next.repetitionCount);
    next.pauseDuration = stored->pauseDuration.value_or(next.pauseDuration);
    setState(next);
    auto signing = generateSettingsConfigFromValues(next.playExample, next.playTerm, next.playTranslation,
                                                    next.repetitionCount, next.pauseDuration);
    const QString config = co_await std::move(signing);
    // Copied afresh after the wait: next may be out of date by now, and writing it back would undo
    // an edit made while the voices were being looked up.
    AudioListSettigsState signed_ = state_;
    signed_.settingsConfig = config;
    setState(std::move(signed_));
}

QCoro::Task<void> AudioListSettingNotifier::saveSettingsFromState() {
    // One snapshot feeds both the signature and the record, so the two agree on the values even if
    // the state changes during the wait.
    const AudioListSettigsState values = state_;
    auto signing = generateSettingsConfigFromValues(values.playExample, values.playTerm, values.playTranslation,
                                                    values.repetitionCount, values.pauseDuration);
    const QString config = co_await std::move(signing);
    AudioListSettings record;
    record.userId = listeningSettingsOwner();
    record.playTerm = values.playTerm;
    record.playTranslation = values.playTranslation;
    record.playExample = values.playExample;
    record.repetitionCount = values.repetitionCount;
    record.pauseDuration = values.pauseDuration;
    record.settingsConfig = config;
    auto saving = audioListSettingsPod().saveSettings(std::move(record));
    co_await std::move(saving);
}

// Changes the flag in memory only; nothing is saved.
void AudioListSettingNotifier::setIsChanged(bool changed) {
    AudioListSettigsState next = state_;
    next.isChanged = changed;
    setState(std::move(next));
}

// Fields missing from the edit keep their value. Loading comes first, since otherwise the edit
// would be laid over values that the stored record then replaces.
QCoro::Task<void> AudioListSettingNotifier::updateSettings(AudioListSettingsEdit edit) {
    auto loading = ensureLoaded();
    co_await std::move(loading);
    AudioListSettigsState next = state_;
    next.playTerm = edit.playTerm.value_or(next.playTerm);
    next.playTranslation = edit.playTranslation.value_or(next.playTranslation);
    next.playExample = edit.playExample.value_or(next.playExample);
    // At least one kind of audio must play. With only the example on, an edit that turns it off
    // turns the term on.
    if (!next.playTerm && !next.playTranslation && !next.playExample) next.playTerm = true;
    // Set even when the edit repeats the present values.
    next.isChanged = true;
    // Only the given values are bounded: a stored value kept as it is stays as synced.
    if (edit.repetitionCount) next.repetitionCount = ListeningSettingsLimits::clampRepetitionCount(*edit.repetitionCount);
    if (edit.pauseDuration) next.pauseDuration = ListeningSettingsLimits::clampPauseDuration(*edit.pauseDuration);
    setState(std::move(next));
    // The save copies the state before its first wait, so it starts from the values just set.
    auto saving = saveSettingsFromState();
    co_await std::move(saving);
}

QCoro::Task<void> AudioListSettingNotifier::plusPauseDuration() {
    using namespace ListeningSettingsLimits;
    auto loading = ensureLoaded();
    co_await std::move(loading);
    // At the limit nothing is saved and isChanged stays as it was. A stored pause above the limit
    // is left alone too.
    if (state_.pauseDuration >= kMaxPause) co_return;
    // The clamp shortens the last step: from half a step below kMaxPause the result is kMaxPause
    // itself.
    const double pause = clampPauseDuration(state_.pauseDuration + kPauseStep);
    AudioListSettigsState next = state_;
    next.pauseDuration = pause;
    // Shows the new pause before the save. updateSettings then sets the same pause and the changed
    // flag, so a second signal comes only if that flag was not yet set.
    setState(std::move(next));
    auto updating = updateSettings({.pauseDuration = pause});
    co_await std::move(updating);
}

QCoro::Task<void> AudioListSettingNotifier::minusPauseDuration() {
    using namespace ListeningSettingsLimits;
    auto loading = ensureLoaded();
    co_await std::move(loading);
    // Uses "at or below", so a stored pause under the minimum is not raised by pressing minus.
    if (state_.pauseDuration <= kMinPause) co_return;
    const double pause = clampPauseDuration(state_.pauseDuration - kPauseStep);
    AudioListSettigsState next = state_;
    next.pauseDuration = pause;
    setState(std::move(next));
    auto updating = updateSettings({.pauseDuration = pause});
    co_await std::move(updating);
}

QCoro::Task<void> AudioListSettingNotifier::plusRepetitionCount() {
    using namespace ListeningSettingsLimits;
    auto loading = ensureLoaded();
    co_await std::move(loading);
    if (state_.repetitionCount >= kMaxRepetitions) co_return;
    // A stored count below the minimum jumps to at least kMinRepetitions on one press.
    const std::int64_t count = clampRepetitionCount(state_.repetitionCount + 1);
    AudioListSettigsState next = state_;
    next.repetitionCount = count;
    setState(std::move(next));
    auto updating = updateSettings({.repetitionCount = count});
    co_await std::move(updating);
}

QCoro::Task<void> AudioListSettingNotifier::minusRepetitionCount() {
    using namespace ListeningSettingsLimits;
    auto loading = ensureLoaded();
    co_await std::move(loading);
    if (state_.repetitionCount <= kMinRepetitions) co_return;
    // A stored count five above kMaxRepetitions drops straight to kMaxRepetitions, because the
    // clamp follows the subtraction.
    const std::int64_t count = clampRepetitionCount(state_.repetitionCount - 1);
    AudioListSettigsState next = state_;
    next.repetitionCount = count;
    setState(std::move(next));
    auto updating = updateSettings({.repetitionCount = count});
    co_await std::move(updating);
}

// Returns the signature of the present values without writing it to the state or the record.
QCoro::Task<QString> AudioListSettingNotifier::generateSettingsConfig() const {
    const AudioListSettigsState values = state_;
    auto signing = generateSettingsConfigFromValues(values.playExample, values.playTerm, values.playTranslation,
                                                    values.repetitionCount, values.pauseDuration);
    co_return co_await std::move(signing);
}

// The example flag comes first among the parameters but last among the flags in the text. The
// three are plain bools, so a swapped pair still compiles and yields a different signature. Owner
// u1 with term and example on, translation off and 3 repetitions begins "u1-true-false-true-3-".
QCoro::Task<QString> AudioListSettingNotifier::generateSettingsConfigFromValues(bool playExample, bool playTerm,
                                                                                bool playTranslation,
                                                                                std::int64_t repetitionCount,
                                                                                double pauseDuration) const {
    // The course is read once, before the waits, so that the languages and both voices belong to
    // the same course even if the user switches meanwhile.
    const LearningCourse course = currentLearningCourseProvider().value();
    const LanguagePair pair = course.languagePair();
    auto learningLookup = selectedVoicePod().getCurrentVoice(course, CourseVoiceRole::learning);
    const Voice learningVoice = co_await std::move(learningLookup);
    auto translationLookup = selectedVoicePod().getCurrentVoice(course, CourseVoiceRole::translation);
    const Voice translationVoice = co_await std::move(translationLookup);
    const QChar dash = QLatin1Char('-');
    // A voice without a name leaves its place empty after the underscore, so the number of parts
    // stays the same. Changing the order or the separators changes the signature of unchanged
    // settings, which then no longer equals the one stored with them.
    co_return listeningSettingsOwner() + dash + flagText(playTerm) + dash + flagText(playTranslation) + dash +
        flagText(playExample) + dash + QString::number(repetitionCount) + dash + compact_json::real(pauseDuration) +
        QStringLiteral("-voice_") + pair.originLanguage.toString() + QLatin1Char('_') +
        learningVoice.name.value_or(QString()) + QStringLiteral("-voice_") + pair.translationLanguage.toString() +
        QLatin1Char('_') + translationVoice.name.value_or(QString());
}

}  // namespace tavirol
