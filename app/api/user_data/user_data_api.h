/*
 * Gives the app typed, awaitable calls for courses and their audio, all sharing one
 * PublicApiService. Each call is independent, and the class keeps no course data, so a caller that
 * changes a course should use the returned record as the new state. HTTP and format problems come
 * out as exceptions when the task is awaited.
 */
#pragma once
// UserDataApi: the learning courses of the public backend, their voices and spoken
// pronunciations, under "/api/v1/public/user-data/learning-courses".
#include "api/public_api/public_api_service.h"
#include "api/user_data/user_data_models.h"

#include <memory>

namespace tavirol {

class UserDataApi {
public:
    explicit UserDataApi(std::shared_ptr<PublicApiService> api);

    // Course paths are built on this without a trailing slash; coursePath adds the slash before
    // the id.
    static inline const QString kBasePath = QStringLiteral("/api/v1/public/user-data/learning-courses");

    QCoro::Task<LearningCoursesListResponse> getUserCourses(bool includeDeleted = false);
    // Throws DuplicateCourseException when the backend already has the course.
    QCoro::Task<ApiLearningCourse> createCourse(CreateLearningCourseRequest request);
    QCoro::Task<ApiLearningCourse> getCourse(QString courseId);
    // Changes the preferences only; voices have their own call below.
    QCoro::Task<ApiLearningCourse> updateCourse(QString courseId, UpdateLearningCourseRequest request);
    QCoro::Task<void> deleteCourse(QString courseId);
    // Refuses an empty batch with ArgumentException before anything is sent.
    QCoro::Task<BatchSyncResponse> batchSync(std::vector<CreateLearningCourseRequest> creates);
    // Lists the voices on offer for one side of the course, chosen by role.
    QCoro::Task<std::vector<Voice>> getCourseVoiceOptions(QString courseId, CourseVoiceRole role);
    QCoro::Task<ApiLearningCourse> updateCourseVoiceSettings(QString courseId, CourseVoiceRole role, QString voiceName);
    QCoro::Task<CourseAudioResponse> getCourseVoicePreview(QString courseId, CourseVoiceRole role, QString voiceName);
    // Leaving pauseSeconds or senseId unset omits the key from the request, which differs from
    // passing 0.
    QCoro::Task<CourseAudioResponse> createCoursePronunciation(QString courseId, QString text, CourseVoiceRole role,
                                                               std::optional<double> pauseSeconds = std::nullopt,
                                                               std::optional<std::int64_t> senseId = std::nullopt);
    QCoro::Task<AudioListPronunciationsResponse> createAudioListPronunciations(
        QString courseId, std::vector<AudioListPronunciationItemRequest> items, double betweenClipPauseSeconds,
        double itemEndPauseSeconds);

private:
    // Expects the raw id, because it does the encoding itself; an id encoded beforehand would be
    // encoded twice.
    QString coursePath(const QString& courseId, const QString& suffix = {}) const;
    FamilyCall call(const QString& failureLine, const char* operation) const;

    // Shared ownership keeps the service alive as long as this object exists.
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("user-data-api")};
};

extern const Pod<UserDataApi> userDataApiPod;

}  // namespace tavirol
