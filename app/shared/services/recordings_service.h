#pragma once
// RecordingsService: the user's listening recordings of the current language pair, for the
// screens. It creates audio lists and stories from picked terms (a story is asked of the
// backend), finds and deletes recordings, names their older working folders, and holds the
// order of the term picker (AudioWordsSortBy, in memory). The order of the recordings list
// is RecordingsSortByState (recordingsSortByProvider). Logs go to the group
// "recordings_service_pod".
//
// A new recording is stored before its parts, so the recordings list may show it without
// parts for a moment. A story the backend does not give removes the recording again.
#include "api/learning_stories/learning_stories_api.h"
#include "base/di/pod.h"
#include "base/errors/app_error.h"
#include "services/logger/logger_service.h"
#include "shared/models/recording.h"
#include "shared/models/recordings_sort_by.h"
#include "shared/models/word_isar.h"
#include "shared/repositories/recordings_repository.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class LearningCoursesService;

// "Failed to create audio story, please try again": no story came from the backend.
class AudioStoryCreationError : public AppError {
public:
    AudioStoryCreationError() : AppError(QStringLiteral("Failed to create audio story, please try again")) {}
};

// A recording's course cannot serve a backend request: "Learning course is required for
// recording audio", "Learning course must be synced before audio requests".
class RecordingCourseStateError : public AppError {
public:
    using AppError::AppError;
};

// The order of the recordings list, createDateDesc at first; for the life of the application.
class RecordingsSortByState : public QObject {
    Q_OBJECT
public:
    RecordingsSortBy value() const { return value_; }
    void setValue(RecordingsSortBy value);
signals:
    void changed();

private:
    RecordingsSortBy value_ = RecordingsSortBy::createDateDesc;
};

extern const Pod<RecordingsSortByState> recordingsSortByProvider;

class RecordingsService : public QObject {
    Q_OBJECT
public:
    // With a repository and a course service of its own.
    RecordingsService();
    RecordingsService(std::shared_ptr<RecordingsRepository> repository, std::shared_ptr<LearningCoursesService> courses);

    // ---- reading (the current pair of the profile) ----
    // The user's recordings of the pair current at the call, now and after every change,
    // while `context` lives.
    QCoro::Task<void> listenRecording(QObject* context, std::function<void(std::vector<Recording>)> onList) const;
    QCoro::Task<std::vector<Recording>> getAllUserRecordingsByLanguagePair() const;
    QCoro::Task<std::optional<Recording>> getRecordingByName(LanguagePair pair, QString name) const;
    // The signed-in user's recording of the current pair with its parts, or none.
    QCoro::Task<std::optional<RecordingWithParts>> getRecordingById(std::int64_t id) const;

    // ---- creating ----
    // Stores the recording on the user's course of its pair, asks the backend for a story
    // of the terms' texts and stores one part per paragraph; the recording takes the
    // story's title ("Untitled Story" when blank). Gives its id. Without a story the
    // recording is deleted again and AudioStoryCreationError is thrown.
    QCoro::Task<std::int64_t> createAudioStory(Recording recording, QString languageCode, std::vector<WordIsar> terms) const;
    // Stores the recording and one part per term, in order. Gives its id.
    QCoro::Task<std::int64_t> createAudioList(Recording recording, QString languageCode, std::vector<WordIsar> terms) const;

    // ---- deleting and folders ----
    // Deletes the recording of the current pair with its parts, render records and
    // folders; a recording that is not found is logged and left. Any failure is logged and
    // thrown as an AppError with the key "common.errors.unknown".
    QCoro::Task<void> deleteRecordingById(std::int64_t id) const;
    // The older working folders: "<temp>/audio_story_<id>", "<temp>/audio_list_<id>_<slug
    // of the name>". Not created.
    QString getAudioStoryDirectory(std::int64_t id) const;
    QString getAudioListDirectory(std::int64_t id, const QString& name) const;

    // ---- orders ----
    AudioWordsSortBy audioWordsSortBy() const { return audioWordsSortBy_; }
    // The given order, else the next one; then tells the listeners.
    void toggleAudioWordsSortBy(std::optional<AudioWordsSortBy> order = std::nullopt);
    // The recordings list's next order.
    static void toggleRecordingsSortBy();

signals:
    void changed();

private:
    // The signed-in user's course of the pair, found or created; none (logged) on failure.
    QCoro::Task<std::optional<LearningCourse>> ensureCourseForPair(QString languagePairString) const;
    // Stores the new recording on its course; gives its id and the course for its parts.
    QCoro::Task<std::pair<std::int64_t, std::optional<LearningCourse>>> storeNewRecording(Recording recording) const;
    // The course's backend id, the course created on the backend first when it has none.
    QCoro::Task<QString> remoteCourseId(std::optional<LearningCourse> course) const;
    QCoro::Task<StoryResponse> askForStory(std::optional<LearningCourse> course, std::vector<QString> words) const;

    std::shared_ptr<RecordingsRepository> repository_;
    std::shared_ptr<LearningCoursesService> courses_;
    AudioWordsSortBy audioWordsSortBy_ = AudioWordsSortBy::alphabeticallyAtoZ;
    DevLogger log_{QStringLiteral("recordings_service_pod")};
};

extern const Pod<RecordingsService> recordingsServicePod;

}  // namespace tavirol
