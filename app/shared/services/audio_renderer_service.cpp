/*
 * Builds the render specs that describe how a recording is to be spoken: content snapshot, voices,
 * playback options and a fingerprint over them. resolveCurrentSpec starts from the stored current
 * spec and falls back to legacySpecFor, then to createAndStoreCurrentSpec, which builds from
 * today's settings through buildListSpec or buildStorySpec. Both builders go through
 * courseForRecording first, so a recording without a usable course throws before a spec exists.
 * Specs leave here with isCurrent false unless they were read from storage or taken over, and
 * versions are counted against the stored current spec.
 */
#include "shared/services/audio_renderer_service.h"

#include "base/time/clock.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/recordings_service.h"
#include "shared/services/selected_voice_service.h"
#include "shared/utils/compact_json.h"

namespace tavirol {

const Pod<AudioRendererService> audioRendererServiceProvider([] { return std::make_shared<AudioRendererService>(); });

AudioRendererService::AudioRendererService()
    : AudioRendererService(std::make_shared<AudioRenderSpecsRepository>(),
                           std::make_shared<AudioRenderArtifactsRepository>(),
                           std::make_shared<RecordingsRepository>()) {}

AudioRendererService::AudioRendererService(std::shared_ptr<AudioRenderSpecsRepository> renderSpecs,
                                           std::shared_ptr<AudioRenderArtifactsRepository> artifacts,
                                           std::shared_ptr<RecordingsRepository> recordings)
    : renderSpecs_(std::move(renderSpecs)), artifacts_(std::move(artifacts)), recordings_(std::move(recordings)) {}

namespace {

// A missing list and an empty one both give none. Otherwise the first entry wins: "en-US", "en-GB"
// gives "en-US".
std::optional<QString> firstLanguageCode(const Voice& voice) {
    if (!voice.languageCodes || voice.languageCodes->empty()) return std::nullopt;
    return voice.languageCodes->front();
}

}  // namespace

// The result is compared as plain text with stored snapshots, so it must be deterministic.
// Changing a key, the key order or the part order here makes unchanged recordings look edited, and
// they would get a new content version. A type other than story is written from the list parts.
QString AudioRendererService::buildContentSnapshotJson(const RecordingWithParts& recording) {
    compact_json::Array parts;
    if (recording.recording.recordingType == RecordingType::story) {
        for (const auto& part : recording.audioStoryParts) {
            compact_json::Object o;
            o.add(QStringLiteral("id"), part.id)
                .add(QStringLiteral("storyText"), part.storyText)
                .add(QStringLiteral("backendStoryId"), part.backendStoryId);
            parts.addRaw(o.text());
        }
    } else {
        for (const auto& part : recording.audioListParts) {
            compact_json::Object o;
            o.add(QStringLiteral("id"), part.id)
                .add(QStringLiteral("wordKey"), part.wordKey)
                .add(QStringLiteral("originalText"), part.originalText)
                .add(QStringLiteral("translationText"), part.translationText)
                .add(QStringLiteral("exampleOfUseText"), part.exampleOfUseText);
            parts.addRaw(o.text());
        }
    }
    return parts.text();
}

QCoro::Task<AudioRenderSpec> AudioRendererService::buildListSpec(RecordingWithParts recording,
                                                                 std::optional<LegacyListSettings> legacy) const {
    auto& settings = audioListStateProvider();
    auto loading = settings.loadSettings();
    co_await std::move(loading);
    // Copied once loading is done, so the values stay the same across the awaits below even if the
    // settings change meanwhile.
    const AudioListSettigsState state = settings.state();

    // courseForRecording takes a reference and may set the course on it. The recording is a
    // by-value parameter kept in the coroutine's frame, so the reference outlives the await and
    // the caller's own copy is untouched.
    auto finding = courseForRecording(recording.recording);
    const LearningCourse course = co_await std::move(finding);
    auto learningLookup = selectedVoicePod().getCurrentVoice(course, CourseVoiceRole::learning);
    const Voice learningVoice = co_await std::move(learningLookup);
    auto translationLookup = selectedVoicePod().getCurrentVoice(course, CourseVoiceRole::translation);
    const Voice translationVoice = co_await std::move(translationLookup);

    // Without legacy settings each override is empty, so each value_or below falls through to the
    // loaded state. With them, a value that is absent still comes from the state.
    const LegacyListSettings overrides = legacy.value_or(LegacyListSettings{});
    AudioRenderSpec fields;
    fields.recordingId = recording.recording.id;
    fields.recordingType = AudioRenderSpecRecordingType::list;
    fields.isCurrent = false;
    fields.languagePair = LanguagePairX::stringValue(course.languagePair());
    // The source voice needs some text here, while a nameless translation voice simply stays
    // empty.
    fields.sourceVoiceId = learningVoice.name.value_or(QStringLiteral("unknown"));
    fields.sourceVoiceLanguageCode = firstLanguageCode(learningVoice);
    fields.translationVoiceId = translationVoice.name;
    fields.translationVoiceLanguageCode = firstLanguageCode(translationVoice);
    fields.playTerm = overrides.playTerm.value_or(state.playTerm);
    fields.playTranslation = overrides.playTranslation.value_or(state.playTranslation);
    fields.playExample = overrides.playExample.value_or(state.playExample);
    // The settings sync stores any value: a rendering keeps to the bounds of the editor.
    fields.repetitionCount =
        ListeningSettingsLimits::clampRepetitionCount(overrides.repetitionCount.value_or(state.repetitionCount));
    // Legacy values are clamped as well: an override of 5.0 seconds is stored as 3.0.
    fields.pauseDuration =
        ListeningSettingsLimits::clampPauseDuration(overrides.pauseDuration.value_or(state.pauseDuration));
    // True even if the legacy settings hold no value at all.
    fields.legacyDerived = legacy.has_value();
    // A starting number; createAndStoreCurrentSpec replaces it when the recording already has a
    // current spec.
    fields.contentVersion = 1;
    fields.contentSnapshotJson = buildContentSnapshotJson(recording);
    co_return AudioRenderSpec::create(std::move(fields), clockPod().now());
}

QCoro::Task<AudioRenderSpec> AudioRendererService::buildStorySpec(RecordingWithParts recording) const {
    auto finding = courseForRecording(recording.recording);
    const LearningCourse course = co_await std::move(finding);
    AudioRenderSpec fields;
    fields.recordingId = recording.recording.id;
    fields.recordingType = AudioRenderSpecRecordingType::story;
    fields.isCurrent = false;
    fields.languagePair = LanguagePairX::stringValue(course.languagePair());
    // Constants instead of the listening settings, so changing those settings leaves a story's
    // spec as it was. The translation voice and the language codes stay unset.
    fields.playTerm = true;
    fields.playTranslation = false;
    fields.playExample = false;
    fields.pauseDuration = 0.0;
    fields.repetitionCount = 1;
    fields.sourceVoiceId = QStringLiteral("story:narration");
    fields.contentVersion = 1;
    fields.contentSnapshotJson = buildContentSnapshotJson(recording);
    co_return AudioRenderSpec::create(std::move(fields), clockPod().now());
}

QCoro::Task<AudioRenderSpec> AudioRendererService::resolveCurrentSpec(RecordingWithParts recording) const {
    auto reading = renderSpecs_->getCurrentByRecordingId(recording.recording.id);
    const std::optional<AudioRenderSpec> current = co_await std::move(reading);
    if (!current) {
        // Passed as a copy because the recording is still needed below when there is nothing to
        // take over.
        auto takingOver = legacySpecFor(recording);
        std::optional<AudioRenderSpec> legacy = co_await std::move(takingOver);
        if (legacy) co_return std::move(*legacy);
        auto creating = createAndStoreCurrentSpec(std::move(recording));
        co_return co_await std::move(creating);
    }
    const QString snapshot = buildContentSnapshotJson(recording);
    // Unchanged content keeps what it was rendered with, whatever the settings are now.
    if (current->contentSnapshotJson == snapshot) co_return *current;

    AudioRenderSpec next;
    next.recordingId = current->recordingId;
    next.recordingType = current->recordingType;
    next.languagePair = current->languagePair;
    next.sourceVoiceId = current->sourceVoiceId;
    next.sourceVoiceLanguageCode = current->sourceVoiceLanguageCode;
    next.translationVoiceId = current->translationVoiceId;
    next.translationVoiceLanguageCode = current->translationVoiceLanguageCode;
    next.playTerm = current->playTerm;
    next.playTranslation = current->playTranslation;
    next.playExample = current->playExample;
    next.pauseDuration = current->pauseDuration;
    next.repetitionCount = current->repetitionCount;
    next.legacyDerived = current->legacyDerived;
    next.isCurrent = false;
    next.contentSnapshotJson = snapshot;
    // Editing one translation under version 3 gives version 4, with voices and options carried
    // over.
    next.contentVersion = current->contentVersion + 1;
    next = AudioRenderSpec::create(std::move(next), clockPod().now());
    // Put back after create so the new spec keeps the schema version of the one it follows; the
    // fingerprint is then refreshed to match the final fields.
    next.schemaVersion = current->schemaVersion;
    next.refreshSpecHash();
    co_return next;
}

QCoro::Task<AudioRenderSpec> AudioRendererService::createAndStoreCurrentSpec(RecordingWithParts recording) const {
    auto reading = renderSpecs_->getCurrentByRecordingId(recording.recording.id);
    const std::optional<AudioRenderSpec> current = co_await std::move(reading);
    // Read before the recording is moved. The conditional below evaluates one branch, so the move
    // happens once.
    const bool story = recording.recording.recordingType == RecordingType::story;
    auto building = story ? buildStorySpec(std::move(recording)) : buildListSpec(std::move(recording));
    AudioRenderSpec fresh = co_await std::move(building);
    fresh.isCurrent = false;
    if (current) {
        const bool sameContent = current->contentSnapshotJson == fresh.contentSnapshotJson;
        // With a current version of 3, a mere voice change keeps 3 and edited parts give 4. The
        // fingerprint must be refreshed after this and before the comparison.
        fresh.contentVersion = sameContent ? current->contentVersion : current->contentVersion + 1;
        fresh.refreshSpecHash();
        if (fresh.specHash.compare(current->specHash, Qt::CaseInsensitive) == 0) co_return *current;
    }
    // Finds a spec from earlier settings: switching the pause from 1 to 2 seconds and back can
    // reuse the first one instead of storing a duplicate.
    auto finding = renderSpecs_->getBySpecHash(fresh.specHash);
    std::optional<AudioRenderSpec> stored = co_await std::move(finding);
    if (stored) co_return std::move(*stored);
    auto saving = renderSpecs_->save(fresh);
    // The id from the save is set on the returned spec, so callers can refer to the stored record.
    fresh.id = co_await std::move(saving);
    co_return fresh;
}

QCoro::Task<LearningCourse> AudioRendererService::courseForRecording(Recording& recording) const {
    std::optional<LearningCourse> linked = recording.course.toOptional();
    // For a saved recording the database's answer replaces the link held in memory, even when that
    // answer is none.
    if (recording.id != kUnsavedRecordId) {
        auto loading = recordings_->courseOfRecording(recording.id);
        linked = co_await std::move(loading);
    }
    if (linked) {
        auto syncing = learningCoursesServiceProvider().ensureSynced(*linked);
        co_return co_await std::move(syncing);
    }
    // An unreadable pair stays empty, which fails the samePair test, so the caller gets
    // RecordingCourseStateError rather than the parsing error.
    std::optional<LanguagePair> pair;
    try {
        pair = LanguagePair::fromString(recording.languagePairString);
    } catch (const InvalidLanguagePairError&) {
    }
    const std::optional<LearningCourse> current = profileServicePod().currentCourse();
    const bool samePair = pair && current &&
                          LanguagePairX::stringValue(current->languagePair()) == LanguagePairX::stringValue(*pair);
    if (!samePair) throw RecordingCourseStateError(QStringLiteral("Learning course is required for recording audio"));
    auto syncing = learningCoursesServiceProvider().ensureSynced(*current);
    LearningCourse synced = co_await std::move(syncing);
    // Set only on this fallback path, and after syncing, so a failed sync leaves the recording
    // unlinked.
    recording.course = synced;
    co_return synced;
}

}  // namespace tavirol
