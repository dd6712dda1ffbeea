/*
 * Creates, reads and deletes recordings through the repository, along with the folders they use on
 * disk. Both creators run the same path: find a course for the pair, store the recording to get an
 * id, store the parts one by one, read the recording back and link the parts to it. A story adds a
 * backend request between storing and parts, and its failure undoes the stored recording. One sort
 * order lives in the service, the other in a shared state object.
 */
#include "shared/services/recordings_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "services/file_system/file_system_service.h"
#include "services/firebase/cloud_support.h"
#include "shared/extensions/string_ext.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/story_content_service.h"

namespace tavirol {

const Pod<RecordingsSortByState> recordingsSortByProvider([] { return std::make_shared<RecordingsSortByState>(); });

void RecordingsSortByState::setValue(RecordingsSortBy value) {
    // Setting the order already held returns before the signal, so listeners hear real changes
    // alone.
    if (value == value_) return;
    value_ = value;
    emit changed();
}

const Pod<RecordingsService> recordingsServicePod([] { return std::make_shared<RecordingsService>(); });

RecordingsService::RecordingsService()
    : RecordingsService(std::make_shared<RecordingsRepository>(), std::make_shared<LearningCoursesService>()) {}

RecordingsService::RecordingsService(std::shared_ptr<RecordingsRepository> repository,
                                     std::shared_ptr<LearningCoursesService> courses)
    : repository_(std::move(repository)), courses_(std::move(courses)) {}

// ---- reading ----

QCoro::Task<void> RecordingsService::listenRecording(QObject* context,
                                                     std::function<void(std::vector<Recording>)> onList) const {
    // The pair is read once, here. A later switch of the profile's pair does not move this
    // listening; the new pair needs a new call.
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    auto listening = repository_->listenAllRecordingsByUserId(pair, context, std::move(onList));
    co_await std::move(listening);
}

QCoro::Task<std::vector<Recording>> RecordingsService::getAllUserRecordingsByLanguagePair() const {
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    auto reading = repository_->getAllUserRecordingsByLanguagePair(pair);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<Recording>> RecordingsService::getRecordingByName(LanguagePair pair, QString name) const {
    auto reading = repository_->getRecordingByName(pair, name);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RecordingWithParts>> RecordingsService::getRecordingById(std::int64_t id) const {
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    const QString userId = currentUserPod().uid().value_or(QString());
    auto reading = repository_->getRecordingById(pair, userId, id);
    std::optional<Recording> recording = co_await std::move(reading);
    // The pair and user are checked by this first read alone. The parts are asked for by recording
    // id, so they must not be read before it has found something.
    if (!recording) co_return std::nullopt;
    RecordingWithParts out{std::move(*recording), {}, {}};
    auto listParts = repository_->audioListPartsOf(id);
    out.audioListParts = co_await std::move(listParts);
    auto storyParts = repository_->audioStoryPartsOf(id);
    out.audioStoryParts = co_await std::move(storyParts);
    co_return out;
}

// ---- creating ----

QCoro::Task<std::optional<LearningCourse>> RecordingsService::ensureCourseForPair(QString languagePairString) const {
    // Holds the raw string until parsing succeeds, so the handler can name the pair in the log
    // even when fromString throws.
    QString pairText = languagePairString;
    try {
        const LanguagePair pair = LanguagePair::fromString(languagePairString);
        pairText = pair.toString();
        auto ensuring = courses_->ensureCourse(pair);
        co_return co_await std::move(ensuring);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to ensure course for ") + pairText, e);
    }
    co_return std::nullopt;
}

// A failed course lookup does not stop the storing. If the repository links no course either,
// createAudioList goes on without one, while createAudioStory gets no story and deletes the
// recording again.
QCoro::Task<std::pair<std::int64_t, std::optional<LearningCourse>>> RecordingsService::storeNewRecording(
    Recording recording) const {
    auto finding = ensureCourseForPair(recording.languagePairString);
    const std::optional<LearningCourse> found = co_await std::move(finding);
    if (found) recording.course = *found;
    auto saving = repository_->saveNewRecording(recording);
    const std::int64_t id = co_await std::move(saving);
    // The repository may have linked a course of its own.
    auto linked = repository_->courseOfRecording(id);
    std::optional<LearningCourse> course = co_await std::move(linked);
    // The course linked by the repository wins over the one found above, so the parts get the same
    // course as their recording.
    co_return std::pair{id, course ? course : found};
}

QCoro::Task<QString> RecordingsService::remoteCourseId(std::optional<LearningCourse> course) const {
    if (!course) throw RecordingCourseStateError(QStringLiteral("Learning course is required for recording audio"));
    auto syncing = courses_->ensureSynced(*course);
    const LearningCourse synced = co_await std::move(syncing);
    // A missing id and an empty one both count as not synced; neither may reach createStory as a
    // course id.
    if (!synced.remoteId || synced.remoteId->isEmpty())
        throw RecordingCourseStateError(QStringLiteral("Learning course must be synced before audio requests"));
    co_return std::as_const(*synced.remoteId);
}

// Folds a std::exception from syncing the course or from the backend into AudioStoryCreationError,
// the one type createAudioStory catches. The cause is kept in the log alone.
QCoro::Task<StoryResponse> RecordingsService::askForStory(std::optional<LearningCourse> course,
                                                          std::vector<QString> words) const {
    try {
        auto identifying = remoteCourseId(course);
        const QString remoteId = co_await std::move(identifying);
        auto asking = storyContentService().createStory(remoteId, std::move(words));
        co_return co_await std::move(asking);
    } catch (const std::exception& e) {
        log_.info(QStringLiteral("Error generating story: ") + QString::fromUtf8(e.what()));
    }
    throw AudioStoryCreationError();
}

QCoro::Task<std::int64_t> RecordingsService::createAudioStory(Recording recording, QString languageCode,
                                                              std::vector<WordIsar> terms) const {
    // Storing comes first because it settles the course for the story request and gives the id
    // that the cleanup below deletes.
    auto storing = storeNewRecording(recording);
    const auto [id, course] = co_await std::move(storing);
    std::vector<QString> words;
    words.reserve(terms.size());
    for (const auto& term : terms) words.push_back(WordIsarX::displayText(term));

    // co_await is not allowed inside a catch handler, so a failed request just leaves this empty
    // and the cleanup runs after the try.
    std::optional<StoryResponse> story;
    try {
        auto asking = askForStory(course, std::move(words));
        story = co_await std::move(asking);
    } catch (const AudioStoryCreationError&) {
    }
    if (!story) {
        // No recording without its story stays in the list.
        try {
            auto deleting = repository_->deleteRecordingById(id);
            co_await std::move(deleting);
        } catch (const std::exception& e) {
            // Logged and not passed on, so that the caller still gets AudioStoryCreationError.
            log_.error(QStringLiteral("Failed to delete the recording of a story that was not created"), e);
        }
        throw AudioStoryCreationError();
    }

    const QString trimmedTitle = story->title.trimmed();
    // "  The Fox " becomes "The Fox", and a title of blanks becomes "Untitled Story".
    const QString title = trimmedTitle.isEmpty() ? QStringLiteral("Untitled Story") : trimmedTitle;
    std::vector<AudioStoryPart> parts;
    // Parts are stored in paragraph order, each awaited before the next. Three paragraphs give
    // three parts sharing one backendStoryId.
    for (const auto& paragraph : story->paragraphs) {
        AudioStoryPart part;
        part.languagePairString = languageCode;
        part.storyText = paragraph.text;
        part.backendStoryId = story->storyId;
        part.duration = 0;
        if (course) part.course = *course;
        auto creating = repository_->createAudioStoryPart(part);
        part.id = co_await std::move(creating);
        parts.push_back(std::move(part));
    }
    // Linking works on the recording as stored, not on the argument, which was copied before the
    // id was known. The read looks in the profile's current pair, so the parts are linked when the
    // recording belongs to that pair.
    auto reading = getRecordingById(id);
    const std::optional<RecordingWithParts> stored = co_await std::move(reading);
    if (stored) {
        auto linking = repository_->updateRecordingNameAndSaveAudioParts(stored->recording, std::move(parts), title);
        co_await std::move(linking);
    }
    co_return id;
}

QCoro::Task<std::int64_t> RecordingsService::createAudioList(Recording recording, QString languageCode,
                                                             std::vector<WordIsar> terms) const {
    log_.info(QStringLiteral("Creating recording"));
    auto storing = storeNewRecording(recording);
    const auto [id, course] = co_await std::move(storing);
    std::vector<AudioListPart> parts;
    for (std::size_t p = 0; p < terms.size(); ++p) {
        const WordIsar& term = terms[p];
        AudioListPart part;
        part.languagePairString = languageCode;
        part.originalText = WordIsarX::displayText(term);
        part.translationText = WordIsarX::displayTranslation(term);
        part.exampleOfUseText = WordIsarX::displayExample(term);
        // A saved term with id 42 gets "word_42". An unsaved one uses its place counted from 1, so
        // the first term gets "word_1" and the third "word_3".
        const std::int64_t key = term.id != kUnsavedRecordId ? term.id : static_cast<std::int64_t>(p) + 1;
        part.wordKey = QStringLiteral("word_") + QString::number(key);
        part.duration = 0;
        if (course) part.course = *course;
        auto creating = repository_->createAudioListPart(part);
        part.id = co_await std::move(creating);
        parts.push_back(std::move(part));
    }
    auto reading = getRecordingById(id);
    const std::optional<RecordingWithParts> stored = co_await std::move(reading);
    if (stored) {
        auto linking = repository_->updateRecordingLinkedAudioListParts(stored->recording, std::move(parts));
        co_await std::move(linking);
    }
    co_return id;
}

// ---- deleting and folders ----

QCoro::Task<void> RecordingsService::deleteRecordingById(std::int64_t id) const {
    // The handler logs the cause and raises this flag; the throw after the block gives the caller
    // a general error without the details.
    bool failed = false;
    try {
        auto reading = getRecordingById(id);
        const std::optional<RecordingWithParts> found = co_await std::move(reading);
        if (!found) {
            log_.error(QStringLiteral("Deleting recording: recording not found for ID: ") + QString::number(id));
            // Ends with the flag still false, so the caller sees no error and no folder is
            // touched.
            co_return;
        }
        const Recording& recording = found->recording;
        // A list's folder name contains the slug of the recording's name, so the recording has to
        // be read first. A story's folder uses the id alone, so taking the story's title does not
        // move it.
        const QString workingFolder = recording.recordingType == RecordingType::list
                                          ? getAudioListDirectory(id, recording.name)
                                          : getAudioStoryDirectory(id);
        const auto& files = fileSystemServicePod();
        const QString renderFolder = files.audioRecordingsDirectory() + QLatin1Char('/') + QString::number(id);
        // Folders go before the record. If removing one throws, the recording is still stored and
        // the deletion can be tried again; the other order could leave folders that no record
        // points to.
        auto deletingWorking = files.deleteDirectory(workingFolder);
        co_await std::move(deletingWorking);
        auto deletingRendered = files.deleteDirectory(renderFolder);
        co_await std::move(deletingRendered);
        // Its render records go with it.
        auto deleting = repository_->deleteRecordingById(id);
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error deleting recording"), e, cloud_support::currentStackTrace());
        failed = true;
    }
    if (failed) throw AppError(QStringLiteral("Error deleting recording"), AppError::kUnknownKey);
}

QString RecordingsService::getAudioStoryDirectory(std::int64_t id) const {
    return fileSystemServicePod().appTemporaryDirectory() + QStringLiteral("/audio_story_") + QString::number(id);
}

QString RecordingsService::getAudioListDirectory(std::int64_t id, const QString& name) const {
    return fileSystemServicePod().appTemporaryDirectory() + QStringLiteral("/audio_list_") + QString::number(id) +
           QLatin1Char('_') + StringExt::slugify(name);
}

// ---- orders ----

void RecordingsService::toggleAudioWordsSortBy(std::optional<AudioWordsSortBy> order) {
    // Signals even when the given order equals the current one, unlike
    // RecordingsSortByState::setValue.
    audioWordsSortBy_ = order.value_or(AudioWordsSortBys::next(audioWordsSortBy_));
    emit changed();
}

void RecordingsService::toggleRecordingsSortBy() {
    // The signal comes from the shared state object, not from this service, so listeners of the
    // list's order connect there.
    auto& state = recordingsSortByProvider();
    state.setValue(RecordingsSortBys::next(state.value()));
}

}  // namespace tavirol
