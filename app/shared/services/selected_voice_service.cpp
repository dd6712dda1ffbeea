/*
 * Answers which voice a course speaks with in a role, and falls back step by step when none is
 * usable. getCurrentVoice refreshes the course, takes its stored voice if valid, and otherwise
 * runs fetchVoices, defaultVoice and saveVoice in that order. A save goes to the backend first,
 * then to the local course, then to the audio cache, and is announced last. The helpers above the
 * service hold no state.
 */
#include "shared/services/selected_voice_service.h"

#include "services/file_system/file_system_service.h"
#include "shared/services/learning_courses_service.h"
#include "shared/utils/file_name_safe_string.h"

namespace tavirol {

const Pod<SelectedVoiceService> selectedVoicePod([] { return std::make_shared<SelectedVoiceService>(); });

// Any role but `learning` reads the translation fields. The gender is copied even when missing, so
// a returned voice can still fail VoiceX::isValid.
std::optional<Voice> CourseVoiceSelectionX::voiceForRole(const LearningCourse& course, CourseVoiceRole role) {
    const bool learning = role == CourseVoiceRole::learning;
    const auto& name = learning ? course.learningVoiceName : course.translationVoiceName;
    const auto& language = learning ? course.learningVoiceLanguageCode : course.translationVoiceLanguageCode;
    const auto& gender = learning ? course.learningVoiceSsmlGender : course.translationVoiceSsmlGender;
    if (!name || name->isEmpty() || !language) return std::nullopt;
    Voice v;
    v.name = *name;
    v.languageCodes = std::vector<QString>{*language};
    v.ssmlGender = gender;
    return v;
}

// The match is case-sensitive: "en-US-Wavenet-A" fails, "en-US-wavenet-A" passes.
bool VoiceX::isValid(const Voice& voice) {
    return voice.name && voice.ssmlGender && !voice.name->contains(QLatin1String("Wavenet"));
}

// Keeps the order of the input, which matters because defaultVoice takes the first match.
std::vector<Voice> ValidVoicesX::filterValidVoices(const std::vector<Voice>& voices) {
    std::vector<Voice> out;
    for (const auto& v : voices)
        if (VoiceX::isValid(v)) out.push_back(v);
    return out;
}

namespace {

// Works from the stored voice without checking its validity, so a "Wavenet" voice still leads to
// its own folder.
QString selectedVoiceFolderName(const LearningCourse& course, CourseVoiceRole role) {
    const auto voice = CourseVoiceSelectionX::voiceForRole(course, role);
    return voice ? FileNameSafeString::sanitizeString(*voice->name) : QStringLiteral("Unknown");
}

bool hasRemoteId(const LearningCourse& course) { return course.remoteId && !course.remoteId->isEmpty(); }

}  // namespace

SelectedVoiceService::SelectedVoiceService(std::shared_ptr<LearningCoursesService> courses)
    : courses_(std::move(courses)) {}

LearningCoursesService& SelectedVoiceService::courses() const {
    return courses_ ? *courses_ : learningCoursesServiceProvider();
}

// The last resort, the front of the list, is not checked here; getCurrentVoice therefore checks
// the result again. With a valid free voice A before a valid default voice B, B wins.
std::optional<Voice> SelectedVoiceService::defaultVoice(const std::vector<Voice>& options) {
    for (const auto& v : options)
        if (v.isDefault && VoiceX::isValid(v)) return v;
    for (const auto& v : options)
        if ((v.isFree || v.isDefault) && VoiceX::isValid(v)) return v;
    if (!options.empty()) return options.front();
    return std::nullopt;
}

QCoro::Task<Voice> SelectedVoiceService::getCurrentVoice(LearningCourse course, CourseVoiceRole role) {
    auto refreshing = courses().refreshFromServer(course);
    const LearningCourse refreshed = co_await std::move(refreshing);
    if (auto stored = CourseVoiceSelectionX::voiceForRole(refreshed, role); stored && VoiceX::isValid(*stored))
        co_return std::as_const(*stored);
    auto fetching = fetchVoices(refreshed, role);
    const std::vector<Voice> options = co_await std::move(fetching);
    // An empty list becomes a Voice without a name, so one check covers both no options and an
    // invalid last resort.
    const Voice chosen = defaultVoice(options).value_or(Voice{});
    if (!VoiceX::isValid(chosen))
        throw NoVoiceAvailableError(QStringLiteral("No voice available for course ") + course.courseKeyValue());
    // Saved before it is returned, so a failing save reaches the caller instead of a voice the
    // course does not have.
    auto saving = saveVoice(refreshed, role, chosen);
    co_await std::move(saving);
    co_return chosen;
}

QCoro::Task<void> SelectedVoiceService::saveVoice(LearningCourse course, CourseVoiceRole role, Voice voice) {
    auto syncing = courses().ensureSynced(course);
    const LearningCourse synced = co_await std::move(syncing);
    // Named before the update, because the cache to delete belongs to the voice being replaced.
    const QString previousFolder = selectedVoiceFolderName(synced, role);
    if (!hasRemoteId(synced) || !voice.name) co_return;
    // Only the name is sent; the local course is then updated from the backend's answer, not from
    // `voice`. A failure at any of these awaits skips the steps after it, so a refused update
    // leaves the local course and the cached audio alone and emits no signal.
    auto updating = userDataApiPod().updateCourseVoiceSettings(*synced.remoteId, role, *voice.name);
    const ApiLearningCourse remote = co_await std::move(updating);
    auto applying = courses().applyRemoteCourse(remote);
    co_await std::move(applying);
    auto deleting = fileSystemServicePod().deleteVoiceDirectory(previousFolder);
    co_await std::move(deleting);
    emit changed();
}

QCoro::Task<std::vector<Voice>> SelectedVoiceService::fetchVoices(LearningCourse course, CourseVoiceRole role) const {
    auto syncing = courses().ensureSynced(course);
    const LearningCourse synced = co_await std::move(syncing);
    // An unknown course gives an empty list, not an error; getCurrentVoice turns that into
    // NoVoiceAvailableError.
    if (!hasRemoteId(synced)) co_return std::vector<Voice>{};
    auto asking = userDataApiPod().getCourseVoiceOptions(*synced.remoteId, role);
    const std::vector<Voice> options = co_await std::move(asking);
    co_return ValidVoicesX::filterValidVoices(options);
}

}  // namespace tavirol
