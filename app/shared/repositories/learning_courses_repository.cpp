/*
 * Looks up and changes the stored courses of one user. Lookups select rows by language pair,
 * remote id, deletedAt and syncStatus, and the writes move a course between those states:
 * pendingCreate when made here, synced, error, or pendingDelete until markAsDeletedSynced. The
 * writes that take a course change their own copy and store it through put, so a caller has to go
 * on with the returned course. Both codes and normalizedLanguagePair are set together, because
 * findByCodes searches by that key first.
 */
#include "shared/repositories/learning_courses_repository.h"

#include "base/time/clock.h"

namespace tavirol {

using isar::Condition;
namespace Q = LearningCourseQuery;

// The transaction stores the parameter itself, and the same object is returned after it, so the
// caller gets the state that was written.
QCoro::Task<LearningCourse> LearningCoursesRepository::put(LearningCourse course) const {
    auto db = co_await database();
    db->writeTxn([&] { db->collection<LearningCourse>().put(course); });
    co_return course;
}

// A lookup that may also write: the repair at its end opens its own write transaction, and only
// when something differs.
QCoro::Task<std::optional<LearningCourse>> LearningCoursesRepository::findByCodes(QString learningCode,
                                                                                  QString translationCode,
                                                                                  QString userId) const {
    auto db = co_await database();
    const QString key = LearningCourse::keyValueFor(learningCode, translationCode);
    auto courses = db->collection<LearningCourse>();
    // Both searches leave out soft-deleted rows, so a tombstone of the same pair is not found here
    // and ensureCourseByCodes makes a new row beside it.
    const Condition mine = Q::userIdEqualTo(userId) && Q::deletedAtIsNull();
    auto found = courses.filter(mine && Q::normalizedLanguagePairEqualTo(key, false)).findFirst();
    if (!found) {
        // Reached by a row whose codes are right but whose stored key does not match, which the
        // search by key cannot see.
        found = courses
                    .filter(mine && Condition::equalTo("learningLanguageCode", learningCode) &&
                            Condition::equalTo("translationLanguageCode", translationCode))
                    .findFirst();
    }
    // The key search ignores case but these comparisons do not. A row found by its key with the
    // code "en-us" when "en-US" was asked for is rewritten to "en-US"; a row that agrees in all
    // three fields costs no write.
    if (found && (found->learningLanguageCode != learningCode || found->translationLanguageCode != translationCode ||
                  found->normalizedLanguagePair != key)) {
        found->learningLanguageCode = learningCode;
        found->translationLanguageCode = translationCode;
        found->normalizedLanguagePair = key;
        db->writeTxn([&] { courses.put(*found); });
    }
    co_return found;
}

QCoro::Task<LearningCourse> LearningCoursesRepository::ensureCourseByCodes(QString learningCode,
                                                                           QString translationCode,
                                                                           QString userId) const {
    // An existing course is returned with its own sync status; only a new one gets pendingCreate,
    // which puts it into the list of pendingSync.
    if (auto found = co_await findByCodes(learningCode, translationCode, userId)) co_return *found;
    LearningCourse c = LearningCourse::fromCodes(learningCode, translationCode, userId);
    c.syncStatus = LearningCourseSyncStatus::pendingCreate;
    co_return co_await put(std::move(c));
}

// The pair's originLanguage becomes the learning code and its translationLanguage the translation
// code; swapping them would look up or create the opposite course.
QCoro::Task<LearningCourse> LearningCoursesRepository::ensureCourse(LanguagePair pair, QString userId) const {
    auto ensuring = ensureCourseByCodes(LocaleX::fullLanguageCode(pair.originLanguage),
                                        LocaleX::fullLanguageCode(pair.translationLanguage), userId);
    co_return co_await std::move(ensuring);
}

// There is no filter on deletedAt, so an id whose course was deleted locally still finds its
// tombstone instead of looking unknown.
QCoro::Task<std::optional<LearningCourse>> LearningCoursesRepository::findByRemoteId(QString remoteId,
                                                                                     QString userId) const {
    auto db = co_await database();
    co_return db->collection<LearningCourse>()
        .filter(Q::userIdEqualTo(userId) && Q::remoteIdEqualTo(remoteId, false))
        .findFirst();
}

QCoro::Task<std::vector<LearningCourse>> LearningCoursesRepository::getAllActive(QString userId) const {
    auto db = co_await database();
    co_return db->collection<LearningCourse>().filter(Q::userIdEqualTo(userId) && Q::deletedAtIsNull()).findAll();
}

// Rows in error are left out and come from getByStatus. A row has one status, so it is in at most
// one of the two lists.
QCoro::Task<std::vector<LearningCourse>> LearningCoursesRepository::pendingSync(QString userId) const {
    auto db = co_await database();
    co_return db->collection<LearningCourse>()
        .filter(Q::userIdEqualTo(userId) && (Q::syncStatusEqualTo(LearningCourseSyncStatus::pendingCreate) ||
                                            Q::syncStatusEqualTo(LearningCourseSyncStatus::pendingUpdate) ||
                                            Q::syncStatusEqualTo(LearningCourseSyncStatus::pendingDelete)))
        .findAll();
}

// Takes no status despite its name: the filter is fixed to error.
QCoro::Task<std::vector<LearningCourse>> LearningCoursesRepository::getByStatus(QString userId) const {
    auto db = co_await database();
    co_return db->collection<LearningCourse>()
        .filter(Q::userIdEqualTo(userId) && Q::syncStatusEqualTo(LearningCourseSyncStatus::error))
        .findAll();
}

// markAsError leaves deletedAt alone, so a deletion that failed still matches here through its
// error status.
QCoro::Task<std::vector<LearningCourse>> LearningCoursesRepository::unsentDeletions(QString key, QString userId) const {
    auto db = co_await database();
    auto found = db->collection<LearningCourse>()
                     .filter(Q::userIdEqualTo(userId) && !Q::deletedAtIsNull() &&
                             Q::normalizedLanguagePairEqualTo(key, false) && Q::remoteIdIsNotNull() &&
                             (Q::syncStatusEqualTo(LearningCourseSyncStatus::pendingDelete) ||
                              Q::syncStatusEqualTo(LearningCourseSyncStatus::error)))
                     .findAll();
    // The dereference relies on the remoteIdIsNotNull filter above. An empty remote id is treated
    // like a missing one, so such rows are dropped.
    std::erase_if(found, [](const LearningCourse& c) { return c.remoteId->isEmpty(); });
    co_return found;
}

QCoro::Task<void> LearningCoursesRepository::watchAllActive(
    QString userId, QObject* context, std::function<void(std::vector<LearningCourse>)> onCourses) const {
    auto db = co_await database();
    QPointer<QObject> guard(context);
    if (!guard) co_return;
    // Captures the database handle and the user id by value, because the watcher runs it long
    // after this coroutine has ended.
    auto read = [db, userId] {
        return db->collection<LearningCourse>().filter(Q::userIdEqualTo(userId) && Q::deletedAtIsNull()).findAll();
    };
    onCourses(read());
    // The notification carries no rows, so the full list is read again each time, also when the
    // change was to another user's course.
    db->collection<LearningCourse>().watchLazy(context, [read, onCourses] { onCourses(read()); });
}

// The codes and the remote id are all QString and remoteId stands between the two codes, so
// arguments in the wrong order still compile.
QCoro::Task<LearningCourse> LearningCoursesRepository::markAsSynced(LearningCourse course, QString learningCode,
                                                                    QString remoteId, QString translationCode) const {
    course.remoteId = remoteId;
    course.learningLanguageCode = learningCode;
    course.translationLanguageCode = translationCode;
    course.normalizedLanguagePair = LearningCourse::keyValueFor(learningCode, translationCode);
    course.syncStatus = LearningCourseSyncStatus::synced;
    // This time comes from the local clock, whereas updateFromRemote takes over the updatedAt it
    // is given.
    course.updatedAt = clockPod().now();
    co_return co_await put(std::move(course));
}

// Sets the codes and the key itself, since applyTo leaves them out, and stores everything in a
// single put.
QCoro::Task<LearningCourse> LearningCoursesRepository::updateFromRemote(LearningCourse course,
                                                                        RemoteFields r) const {
    course.learningLanguageCode = r.learningCode;
    course.translationLanguageCode = r.translationCode;
    course.normalizedLanguagePair = LearningCourse::keyValueFor(r.learningCode, r.translationCode);
    r.applyTo(course);
    co_return co_await put(std::move(course));
}

// Every field is overwritten, also by an empty optional: a voice missing from the remote data
// clears the local one, and an empty deletedAt makes a soft-deleted course active again.
void LearningCoursesRepository::RemoteFields::applyTo(LearningCourse& course) const {
    course.remoteId = remoteId;
    course.preferencesJson = preferencesJson;
    course.updatedAt = updatedAt;
    course.deletedAt = deletedAt;
    course.learningVoiceName = learningVoiceName;
    course.learningVoiceLanguageCode = learningVoiceLanguageCode;
    course.learningVoiceSsmlGender = learningVoiceSsmlGender;
    course.translationVoiceName = translationVoiceName;
    course.translationVoiceLanguageCode = translationVoiceLanguageCode;
    course.translationVoiceSsmlGender = translationVoiceSsmlGender;
    course.syncStatus = LearningCourseSyncStatus::synced;
}

// Without updatedAt the course keeps its stored time, so a change of status alone does not make it
// look newly edited.
QCoro::Task<LearningCourse> LearningCoursesRepository::updateSyncStatus(LearningCourse course,
                                                                        LearningCourseSyncStatus status,
                                                                        std::optional<Instant> updatedAt) const {
    course.syncStatus = status;
    if (updatedAt) course.updatedAt = *updatedAt;
    co_return co_await put(std::move(course));
}

QCoro::Task<LearningCourse> LearningCoursesRepository::markAsError(LearningCourse course) const {
    course.syncStatus = LearningCourseSyncStatus::error;
    co_return co_await put(std::move(course));
}

// One clock reading serves both fields, so deletedAt and updatedAt are equal. The pendingDelete
// status puts the row into pendingSync.
QCoro::Task<LearningCourse> LearningCoursesRepository::markAsDeleted(LearningCourse course) const {
    const Instant now = clockPod().now();
    course.deletedAt = now;
    course.updatedAt = now;
    course.syncStatus = LearningCourseSyncStatus::pendingDelete;
    co_return co_await put(std::move(course));
}

QCoro::Task<LearningCourse> LearningCoursesRepository::markAsDeletedSynced(LearningCourse course) const {
    const Instant now = clockPod().now();
    // The first deletion time is kept. A course deleted at 10:00 and confirmed at 10:05 ends with
    // deletedAt 10:00 and updatedAt 10:05.
    if (!course.deletedAt) course.deletedAt = now;
    course.updatedAt = now;
    course.syncStatus = LearningCourseSyncStatus::synced;
    co_return co_await put(std::move(course));
}

}  // namespace tavirol
