#pragma once
// LearningCoursesRepository: the stored courses. Courses are never removed: a deleted
// course keeps its row with deletedAt set (a tombstone) so that the deletion reaches the
// backend. Every query is limited to one user; "active" means not soft-deleted.
#include "shared/models/learning_course.h"
#include "shared/repositories/base_repository.h"

#include <optional>
#include <vector>

namespace tavirol {

class LearningCoursesRepository : public BaseRepository<LearningCourse> {
public:
    using BaseRepository::BaseRepository;

    // The user's active course of the two codes: by key ignoring case, else by the two
    // codes exactly. A found course whose codes or key differ is rewritten to the given
    // ones (its update time and status stay).
    QCoro::Task<std::optional<LearningCourse>> findByCodes(QString learningCode, QString translationCode,
                                                           QString userId) const;
    // findByCodes, else a new course waiting to be created on the backend.
    QCoro::Task<LearningCourse> ensureCourseByCodes(QString learningCode, QString translationCode,
                                                    QString userId) const;
    QCoro::Task<LearningCourse> ensureCourse(LanguagePair pair, QString userId) const;
    // By remote id ignoring case, soft-deleted ones included.
    QCoro::Task<std::optional<LearningCourse>> findByRemoteId(QString remoteId, QString userId) const;
    QCoro::Task<std::vector<LearningCourse>> getAllActive(QString userId) const;
    // pendingCreate, pendingUpdate or pendingDelete; soft-deleted ones included.
    QCoro::Task<std::vector<LearningCourse>> pendingSync(QString userId) const;
    // The courses in the error status.
    QCoro::Task<std::vector<LearningCourse>> getByStatus(QString userId) const;
    // The user's soft-deleted courses of the key (ignoring case) whose deletion the backend
    // has not confirmed: a remote id, and pendingDelete or error.
    QCoro::Task<std::vector<LearningCourse>> unsentDeletions(QString key, QString userId) const;
    // Calls `onCourses` with the user's active courses at once and after every committed
    // change of the collection, while `context` lives.
    QCoro::Task<void> watchAllActive(QString userId, QObject* context,
                                     std::function<void(std::vector<LearningCourse>)> onCourses) const;

    // ---- sync-state writes; each puts the whole course in one write transaction ----
    QCoro::Task<LearningCourse> markAsSynced(LearningCourse course, QString learningCode, QString remoteId,
                                             QString translationCode) const;
    struct RemoteFields {
        QString remoteId;
        QString learningCode;
        QString translationCode;
        QString preferencesJson;
        Instant updatedAt;
        std::optional<Instant> deletedAt;
        std::optional<QString> learningVoiceName, learningVoiceLanguageCode, learningVoiceSsmlGender;
        std::optional<QString> translationVoiceName, translationVoiceLanguageCode, translationVoiceSsmlGender;

        // Copies the server's id, preferences, voices and times into the course and marks
        // it synced (the language codes are left to the caller).
        void applyTo(LearningCourse& course) const;
    };
    QCoro::Task<LearningCourse> updateFromRemote(LearningCourse course, RemoteFields remote) const;
    QCoro::Task<LearningCourse> updateSyncStatus(LearningCourse course, LearningCourseSyncStatus status,
                                                 std::optional<Instant> updatedAt = std::nullopt) const;
    QCoro::Task<LearningCourse> markAsError(LearningCourse course) const;
    QCoro::Task<LearningCourse> markAsDeleted(LearningCourse course) const;
    QCoro::Task<LearningCourse> markAsDeletedSynced(LearningCourse course) const;

private:
    QCoro::Task<LearningCourse> put(LearningCourse course) const;
};

}  // namespace tavirol
