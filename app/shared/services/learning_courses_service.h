#pragma once
// LearningCoursesService: finds or creates the signed-in user's course for a language pair
// and keeps the local courses in step with the backend's learning courses (create, update,
// delete, pull with the backend winning only when strictly newer). Logs go to the group
// "learning_courses". Operations that need the user fail with
// LearningCoursesAuthError when nobody is signed in.
#include "api/user_data/user_data_api.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/repositories/learning_courses_repository.h"

#include <QObject>
#include <memory>
#include <vector>

namespace tavirol {

// "User must be authenticated to access learning courses"
class LearningCoursesAuthError : public AppError {
public:
    LearningCoursesAuthError() : AppError(QStringLiteral("User must be authenticated to access learning courses")) {}
};

// A state the course sync cannot continue from (the detail names it).
class LearningCoursesStateError : public AppError {
public:
    using AppError::AppError;
};

class LearningCoursesService {
public:
    LearningCoursesService(std::shared_ptr<LearningCoursesRepository> repository, std::shared_ptr<UserDataApi> api);
    // Over a new repository and the shared client.
    LearningCoursesService();

    QCoro::Task<LearningCourse> ensureCourseByCodes(QString learningCode, QString translationCode) const;
    QCoro::Task<LearningCourse> ensureCourse(LanguagePair pair) const;
    QCoro::Task<std::vector<LearningCourse>> getAll() const;
    QCoro::Task<void> watchActiveFor(QString userId, QObject* context,
                                     std::function<void(std::vector<LearningCourse>)> onCourses) const;
    // The course, created on the backend first when it has no remote id.
    QCoro::Task<LearningCourse> ensureSynced(LearningCourse course) const;
    QCoro::Task<LearningCourse> refreshFromServer(LearningCourse course) const;
    QCoro::Task<void> applyRemoteCourse(ApiLearningCourse remote) const;
    QCoro::Task<void> deleteCourseCompletely(LearningCourse course) const;
    QCoro::Task<void> initializeSync() const;
    // Retry failed, pull, push; any failure is logged and ends the run; never fails.
    QCoro::Task<void> syncCourses() const;
    QCoro::Task<void> pullFromServer() const;
    QCoro::Task<void> pushToServer() const;
    QCoro::Task<void> retryFailedSyncs() const;

private:
    QString requireUserId() const;
    // By reference: GCC 12 destroys by-value parameter copies twice in coroutines with an
    // exception handler; callers await at once, so the course outlives the call.
    // By reference: a by-value argument is a temporary of the awaiting expression, which
    // GCC 12 destroys twice when the creation fails; callers await at once.
    QCoro::Task<void> syncCreate(const LearningCourse& course) const;
    QCoro::Task<void> syncUpdate(LearningCourse course) const;
    QCoro::Task<void> syncDelete(LearningCourse course) const;
    QCoro::Task<void> createLocalFromRemote(ApiLearningCourse remote, QString userId) const;
    QCoro::Task<void> resolveConflict(LearningCourse local, ApiLearningCourse remote) const;

    std::shared_ptr<LearningCoursesRepository> repository_;
    std::shared_ptr<UserDataApi> api_;
    DevLogger log_{QStringLiteral("learning_courses")};
};

extern const Pod<LearningCoursesService> learningCoursesServiceProvider;

// The signed-in user's active courses, followed as the user and the stored courses change;
// empty while nobody is signed in.
class ActiveCourses : public QObject {
    Q_OBJECT
public:
    ActiveCourses();
    const std::vector<LearningCourse>& courses() const { return courses_; }
signals:
    void changed();

private:
    void follow();
    std::vector<LearningCourse> courses_;
    std::unique_ptr<QObject> watch_;  // the current subscription's context
};

extern const Pod<ActiveCourses> activeCoursesProvider;

}  // namespace tavirol
