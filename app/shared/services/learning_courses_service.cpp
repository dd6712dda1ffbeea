/*
 * Keeps the locally stored learning courses of the signed-in user and the backend's list in step,
 * and publishes the active ones to the interface. A sync pass first puts failed courses back to
 * pending, then pulls the server's list and lets the newer side win, then pushes what is still
 * pending. Server records go through fieldsOf() on their way into the repository, which holds the
 * state shared by these steps: sync status, remote id and deletion time. Creation also settles
 * unsent deletions of the same language pair and links to a course the server already has.
 * ActiveCourses follows the signed-in user and replaces its list whenever the repository reports a
 * new one.
 */
#include "shared/services/learning_courses_service.h"

#include "api/http/http_client.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"

#include <set>

namespace tavirol {

namespace {

// Names a course in log lines: the legacy language pair when the course still carries one, else
// the normalised pair.
QString label(const LearningCourse& c) { return c.originalLegacyLanguagePair.value_or(c.normalizedLanguagePair); }

QString statusName(LearningCourseSyncStatus s) { return LearningCourseSyncStatuses::name(s); }

// Milliseconds are kept because resolveConflict() decides on the exact instant; two times in the
// same second would otherwise look equal in its log line.
QString instantText(Instant t) { return t.toUtc().toString(Qt::ISODateWithMs); }

// The one translation from a server record to repository fields, used both for updating a stored
// course and for filling a new one. A field added to ApiLearningCourse has to be copied here to
// reach either path.
LearningCoursesRepository::RemoteFields fieldsOf(const ApiLearningCourse& r) {
    LearningCoursesRepository::RemoteFields f;
    f.remoteId = r.id;
    f.learningCode = r.learningLanguageCode;
    f.translationCode = r.translationLanguageCode;
    f.preferencesJson = r.preferencesJson;
    f.updatedAt = r.updatedAt;
    f.deletedAt = r.deletedAt;
    // A course may have no voice of its own; the three voice fields then keep the defaults of
    // RemoteFields. The translation voice below is handled independently of this one.
    if (r.learningVoice) {
        f.learningVoiceName = r.learningVoice->name;
        f.learningVoiceLanguageCode = r.learningVoice->languageCode;
        f.learningVoiceSsmlGender = r.learningVoice->ssmlGender;
    }
    if (r.translationVoice) {
        f.translationVoiceName = r.translationVoice->name;
        f.translationVoiceLanguageCode = r.translationVoice->languageCode;
        f.translationVoiceSsmlGender = r.translationVoice->ssmlGender;
    }
    return f;
}

// Backend calls are made in a statement of their own and then awaited: GCC 12 destroys the
// temporaries of an awaiting expression twice when the awaited task fails after it
// suspended (a refused creation freed the course's texts under the caller).
//
// Failure lines are written by plain functions called from the coroutines' handlers (as
// the file-system service does: literals inside coroutine handlers have tripped GCC 12).
void logFailure(const DevLogger& log, const char* what, const std::exception& e) {
    log.error(QString::fromUtf8(what), e);
}

void logCourseFailure(const DevLogger& log, const LearningCourse& c, const std::exception& e) {
    log.error(QStringLiteral("Failed to sync course %1 (%2)").arg(c.id).arg(label(c)), e);
}

}  // namespace

const Pod<LearningCoursesService> learningCoursesServiceProvider([] { return std::make_shared<LearningCoursesService>(); });

LearningCoursesService::LearningCoursesService(std::shared_ptr<LearningCoursesRepository> repository,
                                               std::shared_ptr<UserDataApi> api)
    : repository_(std::move(repository)), api_(std::move(api)) {}

// Used by the provider above; the other constructor lets a caller supply its own repository and
// API.
LearningCoursesService::LearningCoursesService()
    : LearningCoursesService(std::make_shared<LearningCoursesRepository>(), userDataApiPod.get()) {}

// Guards the operations that belong to a user: a missing id and an empty one both throw
// LearningCoursesAuthError. In the coroutines below the exception reaches the caller when the task
// is awaited.
QString LearningCoursesService::requireUserId() const {
    const auto uid = currentUserPod().uid();
    if (!uid || uid->isEmpty()) throw LearningCoursesAuthError();
    return *uid;
}

QCoro::Task<LearningCourse> LearningCoursesService::ensureCourseByCodes(QString learningCode,
                                                                        QString translationCode) const {
    // The user is read before the first suspension, so a change of user while the repository works
    // does not alter whose course this is.
    const QString uid = requireUserId();
    co_return co_await repository_->ensureCourseByCodes(learningCode, translationCode, uid);
}

QCoro::Task<LearningCourse> LearningCoursesService::ensureCourse(LanguagePair pair) const {
    const QString uid = requireUserId();
    co_return co_await repository_->ensureCourse(pair, uid);
}

// No user is required or passed on, so unlike its neighbours this does not throw
// LearningCoursesAuthError when nobody is signed in.
QCoro::Task<std::vector<LearningCourse>> LearningCoursesService::getAll() const {
    co_return co_await repository_->getAll();
}

QCoro::Task<void> LearningCoursesService::watchActiveFor(
    QString userId, QObject* context, std::function<void(std::vector<LearningCourse>)> onCourses) const {
    co_await repository_->watchAllActive(userId, context, std::move(onCourses));
}

// Gives the course back at once when it has a non-empty remote id; otherwise creates it on the
// server through syncCreate(), whose errors pass to the caller.
QCoro::Task<LearningCourse> LearningCoursesService::ensureSynced(LearningCourse course) const {
    if (course.remoteId && !course.remoteId->isEmpty()) co_return course;
    // A course that was never stored (the current course of a user who has none yet) is
    // first found or stored by its codes, so that the creation marks the stored course
    // instead of storing a copy that nothing reads back.
    if (course.id == kUnsavedRecordId) {
        auto ensuring = ensureCourseByCodes(course.learningLanguageCode, course.translationLanguageCode);
        course = co_await std::move(ensuring);
        // The stored course found by the codes may have been linked earlier; creating it again
        // would only cost a duplicate answer.
        if (course.remoteId && !course.remoteId->isEmpty()) co_return course;
    }
    co_await syncCreate(course);
    // syncCreate() takes a const reference and writes its result to the repository, so the local
    // copy still lacks the remote id. The stored record is read back; the old copy is returned
    // only when there is no record under that id.
    co_return (co_await repository_->getById(course.id)).value_or(course);
}

// Makes sure the course exists on the server, fetches it, stores the answer and returns the stored
// version. The server's data is applied whatever the local update time, because this path does not
// go through resolveConflict().
QCoro::Task<LearningCourse> LearningCoursesService::refreshFromServer(LearningCourse course) const {
    const LearningCourse synced = co_await ensureSynced(course);
    // ensureSynced() can still return a course without a remote id, namely when its record could
    // not be read back; the fetch below needs one.
    if (!synced.remoteId || synced.remoteId->isEmpty()) {
        throw LearningCoursesStateError(QStringLiteral("Learning course must be synced before refresh"));
    }
    QCoro::Task<ApiLearningCourse> fetch = api_->getCourse(*synced.remoteId);
    const ApiLearningCourse remote = co_await std::move(fetch);
    co_await applyRemoteCourse(remote);
    auto finding = repository_->findByRemoteId(*synced.remoteId, requireUserId());
    const auto stored = co_await std::move(finding);
    co_return stored.value_or(synced);
}

// Writes a server record over its local counterpart without comparing times. The remote id is
// tried first because it identifies one course; the language codes are the fallback for a local
// course not linked yet. When neither finds one, a new local course is stored.
QCoro::Task<void> LearningCoursesService::applyRemoteCourse(ApiLearningCourse remote) const {
    const QString uid = requireUserId();
    auto local = co_await repository_->findByRemoteId(remote.id, uid);
    if (!local) local = co_await repository_->findByCodes(remote.learningLanguageCode, remote.translationLanguageCode, uid);
    if (local) {
        auto updating = repository_->updateFromRemote(*local, fieldsOf(remote));
        co_await std::move(updating);
    } else {
        co_await createLocalFromRemote(remote, uid);
    }
}

// Builds the course from the two codes first and lays the server's fields over it afterwards, so
// that remote id, preferences, times and voices come from the server. Callers must have looked for
// an existing course before, as no such check is made here.
QCoro::Task<void> LearningCoursesService::createLocalFromRemote(ApiLearningCourse remote, QString userId) const {
    log_.debug(QStringLiteral("Creating local course from server: ") + remote.id);
    LearningCourse c = LearningCourse::fromCodes(remote.learningLanguageCode, remote.translationLanguageCode, userId);
    fieldsOf(remote).applyTo(c);
    co_await repository_->save(c);
    log_.info(QStringLiteral("Created local course from server: ") + remote.id);
}

// Has two good endings: the server creates the course, or reports a duplicate and the existing one
// is looked up and linked. The course is taken by reference, so the caller must keep it alive
// until the task has finished.
QCoro::Task<void> LearningCoursesService::syncCreate(const LearningCourse& course) const {
    log_.debug(QStringLiteral("Syncing create: ") + label(course));
    // A deletion of the same key still to be sent goes first: otherwise the backend would
    // answer with the course being deleted, and the deletion would then take it from
    // under the new one. A failure here fails the creation, which is tried again later.
    const QString uid = course.userId.value_or(QString());
    const std::vector<LearningCourse> unsent = co_await repository_->unsentDeletions(course.normalizedLanguagePair, uid);
    // Sent one after another and before the creation; the first removal that throws leaves this
    // function, and no creation request is made.
    for (const LearningCourse& old : unsent) {
        QCoro::Task<void> removal = syncDelete(old);
        co_await std::move(removal);
    }
    // The outcome is carried out of the try block in these two variables because C++ does not
    // allow co_await inside a catch handler. After the block exactly one of them is set, since
    // other exceptions leave the function; that is why duplicate can be dereferenced below without
    // a test.
    std::optional<ApiLearningCourse> created;
    std::optional<DuplicateCourseException> duplicate;
    try {
        // The call is made outside the awaiting expression: GCC 12 destroys the temporaries
        // of an awaiting expression twice when the awaited task fails after suspending.
        const CreateLearningCourseRequest request{course.learningLanguageCode, course.translationLanguageCode,
                                                  course.preferencesJson};
        QCoro::Task<ApiLearningCourse> call = api_->createCourse(request);
        created = co_await std::move(call);
    } catch (const DuplicateCourseException& e) {
        duplicate = e;
    } catch (const HttpException& e) {
        logFailure(log_, "Failed to sync create", e);
        throw;
    }
    if (created) {
        // Linking comes before applying: applyRemoteCourse() searches by remote id first and so
        // can find this very course. In the other order, server codes spelled differently from the
        // local ones might match nothing, and a second local course would be stored.
        co_await repository_->markAsSynced(course, created->learningLanguageCode, created->id,
                                           created->translationLanguageCode);
        co_await applyRemoteCourse(*created);
        log_.info(QStringLiteral("Created course on server: ") + created->id);
        co_return;
    }
    // The search uses the codes carried by the exception rather than those of the local course, so
    // that they can be compared directly with the server's list.
    const QString learning = duplicate->learningLanguageCode();
    const QString translation = duplicate->translationLanguageCode();
    log_.info(QStringLiteral("Course already exists on server, fetching: ") + learning + QLatin1Char('_') + translation);
    // The false asks for a list without deleted courses, whereas pullFromServer() passes true; a
    // new local course should be linked to a live one.
    QCoro::Task<LearningCoursesListResponse> fetch = api_->getUserCourses(false);
    const LearningCoursesListResponse list = co_await std::move(fetch);
    const ApiLearningCourse* match = nullptr;
    // Both codes must be equal as text and in the same roles: learning "pt" with translation "en"
    // matches neither "en" with "pt" nor "pt-BR" with "en". The first match ends the search.
    for (const auto& c : list.courses) {
        if (c.learningLanguageCode == learning && c.translationLanguageCode == translation) {
            match = &c;
            break;
        }
    }
    // Reached when the server reports a duplicate that its list does not show. For "pt", "en" and
    // a list of three the text ends "for pt_en. Server has 3 courses."; during a push the
    // exception marks the course as failed.
    if (!match) {
        throw LearningCoursesStateError(QStringLiteral("Failed to find matching course on server for %1_%2. Server has %3 courses.")
                                            .arg(learning, translation)
                                            .arg(list.courses.size()));
    }
    const ApiLearningCourse existing = *match;
    co_await repository_->markAsSynced(course, existing.learningLanguageCode, existing.id,
                                       existing.translationLanguageCode);
    co_await applyRemoteCourse(existing);
    log_.info(QStringLiteral("Linked existing course: ") + existing.id);
}

// Sends the preferences of a linked course and stores the server's answer. A missing remote id is
// recorded as an error and the task ends normally, so the caller sees no exception;
// retryFailedSyncs() turns a failed course with no remote id into a creation.
QCoro::Task<void> LearningCoursesService::syncUpdate(LearningCourse course) const {
    if (!course.remoteId || course.remoteId->isEmpty()) {
        log_.warning(QStringLiteral("Cannot update course without remoteId: %1").arg(course.id));
        co_await repository_->markAsError(course);
        co_return;
    }
    const QString remoteId = *course.remoteId;
    log_.debug(QStringLiteral("Syncing update: ") + remoteId);
    QCoro::Task<ApiLearningCourse> update = api_->updateCourse(remoteId, UpdateLearningCourseRequest{course.preferencesJson});
    const ApiLearningCourse answer = co_await std::move(update);
    // The time passed is the server's, not the local clock's. Times compared later in
    // resolveConflict() then come from the same clock, and an unchanged record does not look newer
    // on either side.
    co_await repository_->updateSyncStatus(course, LearningCourseSyncStatus::synced, answer.updatedAt);
    co_await applyRemoteCourse(answer);
    log_.info(QStringLiteral("Updated course on server: ") + remoteId);
}

// Sends a deletion and marks it as settled; the local record is not removed here. A course without
// a remote id has nothing to delete on the server, so it is marked synced without a call.
QCoro::Task<void> LearningCoursesService::syncDelete(LearningCourse course) const {
    if (!course.remoteId || course.remoteId->isEmpty()) {
        log_.warning(QStringLiteral("Cannot delete course without remoteId: %1").arg(course.id));
        auto updating = repository_->updateSyncStatus(course, LearningCourseSyncStatus::synced, clockPod().now());
        co_await std::move(updating);
        co_return;
    }
    const QString remoteId = *course.remoteId;
    log_.debug(QStringLiteral("Syncing delete: ") + remoteId);
    bool gone = false;
    // A status other than 404 is thrown on before the sync status is touched, so the deletion
    // stays unsettled and can be sent again. Treating 404 as success lets a repeated deletion
    // finish.
    try {
        QCoro::Task<void> removal = api_->deleteCourse(remoteId);
        co_await std::move(removal);
    } catch (const HttpException& e) {
        // Not there (any more): the deletion has nothing left to do.
        if (e.statusCode() != 404) throw;
        gone = true;
    }
    // The deletion call returns no record and hence no server time, so the local clock supplies
    // the time here.
    auto updating = repository_->updateSyncStatus(course, LearningCourseSyncStatus::synced, clockPod().now());
    co_await std::move(updating);
    log_.info((gone ? QStringLiteral("Course already gone on server: ") : QStringLiteral("Deleted course on server: ")) +
              remoteId);
}

// Marks the course as deleted locally before calling the server, so a failed call does not undo
// the user's deletion. The marked version returned by the repository is the one passed to
// syncDelete(). Errors are logged and thrown on to the caller.
QCoro::Task<void> LearningCoursesService::deleteCourseCompletely(LearningCourse course) const {
    try {
        const LearningCourse deleted = co_await repository_->markAsDeleted(course);
        co_await syncDelete(deleted);
        log_.info(QStringLiteral("Course tombstoned: %1 (id: %2, remoteId: %3)")
                      .arg(label(deleted))
                      .arg(deleted.id)
                      .arg(deleted.remoteId.value_or(QStringLiteral("null"))));
    } catch (const std::exception& e) {
        logFailure(log_, "Failed to delete course completely", e);
        throw;
    }
}

// Sends the active courses that have no remote id in one batch, links the answers and then pulls.
// When there is nothing to send it returns early, without a pull.
QCoro::Task<void> LearningCoursesService::initializeSync() const {
    try {
        log_.info(QStringLiteral("Starting initialization sync"));
        const QString uid = requireUserId();
        const auto active = co_await repository_->getAllActive(uid);
        log_.info(QStringLiteral("Found %1 active courses in database").arg(active.size()));
        std::vector<LearningCourse> selected;
        for (const auto& c : active) {
            log_.debug(QStringLiteral("Course: %1 | remoteId: %2 | syncStatus: %3 | deletedAt: %4")
                           .arg(label(c), c.remoteId.value_or(QStringLiteral("null")), statusName(c.syncStatus),
                                c.deletedAt ? instantText(*c.deletedAt) : QStringLiteral("null")));
            if (!c.remoteId) selected.push_back(c);
        }
        log_.info(QStringLiteral("Courses without remoteId: %1 / %2").arg(selected.size()).arg(active.size()));
        if (selected.empty()) {
            log_.info(QStringLiteral("No courses need initialization"));
            co_return;
        }
        log_.info(QStringLiteral("Initializing %1 courses").arg(selected.size()));
        std::vector<CreateLearningCourseRequest> creates;
        // Lets the answers be matched by language pair, since the created records carry the
        // server's ids and not the local ones. QHash::insert() replaces an existing entry, so of
        // two courses with the same key the later one is kept.
        QHash<QString, LearningCourse> byKey;
        for (const auto& c : selected) {
            creates.push_back({c.learningLanguageCode, c.translationLanguageCode, c.preferencesJson});
            const auto [l, t] = c.canonicalCodes();
            byKey.insert(LearningCourse::keyValueFor(l, t), c);
        }
        QCoro::Task<BatchSyncResponse> batch = api_->batchSync(std::move(creates));
        const BatchSyncResponse answer = co_await std::move(batch);
        for (const auto& created : answer.created) {
            const QString key = LearningCourse::keyValueFor(created.learningLanguageCode, created.translationLanguageCode);
            // Stays false both when no local course has the key and when marking it throws; either
            // way the warning below is written and the loop goes on, so one bad record does not
            // hold up the others. The pull that follows searches for such a course again by its
            // codes.
            bool linked = false;
            if (byKey.contains(key)) {
                try {
                    auto marking = repository_->markAsSynced(byKey.value(key), created.learningLanguageCode, created.id,
                                                             created.translationLanguageCode);
                    co_await std::move(marking);
                    linked = true;
                } catch (const std::exception&) {
                }
            }
            if (!linked) {
                log_.warning(QStringLiteral("Created course not found locally: ") + created.learningLanguageCode +
                             QLatin1Char('_') + created.translationLanguageCode);
            }
        }
        log_.info(QStringLiteral("Initialization sync completed: %1 courses created").arg(answer.created.size()));
        // Runs after the linking so that the courses just created can be found by their remote ids
        // instead of looking new.
        co_await pullFromServer();
    } catch (const std::exception& e) {
        logFailure(log_, "Failed to initialize sync", e);
        throw;
    }
}

// The order matters: courses put back to pending by the first step can be pushed in the same pass,
// and pulling first lets newer server data settle before local changes are sent. An exception from
// one step skips the remaining ones; it is logged and not thrown on, so callers cannot tell a
// failed pass from a completed one.
QCoro::Task<void> LearningCoursesService::syncCourses() const {
    try {
        log_.info(QStringLiteral("Starting bi-directional sync"));
        co_await retryFailedSyncs();
        co_await pullFromServer();
        co_await pushToServer();
        log_.info(QStringLiteral("Bi-directional sync completed"));
    } catch (const std::exception& e) {
        logFailure(log_, "Failed to sync courses", e);
    }
}

// Changes only the stored status and sends nothing itself; pushToServer() does the sending later
// in the pass.
QCoro::Task<void> LearningCoursesService::retryFailedSyncs() const {
    const QString uid = requireUserId();
    const auto failed = co_await repository_->getByStatus(uid);
    if (failed.empty()) {
        log_.debug(QStringLiteral("No failed courses to retry"));
        co_return;
    }
    log_.info(QStringLiteral("Retrying %1 failed courses").arg(failed.size()));
    for (const auto& c : failed) {
        // Deletion is tested first, so a deleted course that never reached the server is not
        // created there. With a deletion time the result is pendingDelete, whatever the remote id;
        // without one, a course with no remote id becomes pendingCreate and a course with one
        // becomes pendingUpdate.
        const auto status = c.deletedAt ? LearningCourseSyncStatus::pendingDelete
                            : !c.remoteId ? LearningCourseSyncStatus::pendingCreate
                                          : LearningCourseSyncStatus::pendingUpdate;
        co_await repository_->updateSyncStatus(c, status);
        log_.debug(QStringLiteral("Reset course to %1: %2 (remoteId: %3)")
                       .arg(statusName(status), label(c), c.remoteId.value_or(QStringLiteral("null"))));
    }
}

// The later update time wins and a tie keeps the local version: a server record one millisecond
// newer replaces the local data, an equal one changes nothing. When the local side is kept, its
// sync status is untouched, so a pending change still goes out with the next push. A deletion on
// the server is just another field of the newer record.
QCoro::Task<void> LearningCoursesService::resolveConflict(LearningCourse local, ApiLearningCourse remote) const {
    if (remote.updatedAt > local.updatedAt) {
        log_.debug(QStringLiteral("Conflict detected, server wins: %1 (remote: %2, local: %3)")
                       .arg(remote.id, instantText(remote.updatedAt), instantText(local.updatedAt)));
        if (remote.deletedAt) log_.info(QStringLiteral("Course deleted on server, tombstoning locally: ") + remote.id);
        auto updating = repository_->updateFromRemote(local, fieldsOf(remote));
        co_await std::move(updating);
        if (!remote.deletedAt) log_.info(QStringLiteral("Resolved conflict with server data: ") + remote.id);
    } else {
        log_.debug(QStringLiteral("Local is up to date: ") + local.remoteId.value_or(QString()));
    }
}

// Works in two passes: first each server record is merged into the local store, then the active
// local courses are checked for ones the server no longer lists. Errors are logged and thrown on,
// which ends the sync pass of the caller.
QCoro::Task<void> LearningCoursesService::pullFromServer() const {
    try {
        log_.info(QStringLiteral("Pulling courses from server"));
        const QString uid = requireUserId();
        QCoro::Task<LearningCoursesListResponse> fetch = api_->getUserCourses(true);
        const LearningCoursesListResponse list = co_await std::move(fetch);
        log_.info(QStringLiteral("Fetched %1 courses from server").arg(list.courses.size()));
        // Filled from the whole answer, deleted records included, so a course the server reports
        // as deleted does not count as missing in the second pass.
        std::set<QString> remoteIds;
        for (const auto& r : list.courses) remoteIds.insert(r.id);
        for (const auto& remote : list.courses) {
            auto local = co_await repository_->findByRemoteId(remote.id, uid);
            // Must come before the search by codes: an old deleted record could otherwise match a
            // newly added local course of the same languages and, if its time is later, delete it.
            if (!local && remote.deletedAt) {
                log_.debug(QStringLiteral("Skipping deleted course from server: ") + remote.id);
                continue;
            }
            if (!local) {
                local = co_await repository_->findByCodes(remote.learningLanguageCode, remote.translationLanguageCode,
                                                          uid);
            }
            if (!local) {
                co_await createLocalFromRemote(remote, uid);
            } else {
                co_await resolveConflict(*local, remote);
            }
        }
        // Read again only after the merge, so the second pass sees courses just created, updated
        // or marked as deleted in their new state.
        const auto active = co_await repository_->getAllActive(uid);
        if (list.courses.empty()) {
            // An empty answer (deleted courses included) says nothing about our courses:
            // a course deleted elsewhere arrives as a deleted record. Nothing is removed.
            std::int64_t synced = 0;
            for (const auto& c : active) {
                if (c.remoteId && c.syncStatus == LearningCourseSyncStatus::synced) ++synced;
            }
            if (synced > 0) {
                log_.warning(QStringLiteral("Server returned 0 courses but we have %1 local synced courses. This may "
                                            "indicate server-side cleanup or data loss.")
                                 .arg(synced));
            }
        } else {
            // If the server lists a and b, and the active local courses are a (synced), c (synced)
            // and d (pendingUpdate), then a stays, c is marked as deleted and d is kept with a
            // warning, because its unsent change would be lost.
            for (const auto& c : active) {
                if (!c.remoteId) {
                    log_.debug(QStringLiteral("Skipping local course without remoteId: %1 (syncStatus: %2)")
                                   .arg(label(c), statusName(c.syncStatus)));
                } else if (remoteIds.contains(*c.remoteId)) {
                    continue;
                } else if (c.syncStatus == LearningCourseSyncStatus::synced) {
                    log_.info(QStringLiteral("Removing course missing from server: %1 (remoteId: %2, syncStatus: synced)")
                                  .arg(label(c), *c.remoteId));
                    // The server no longer has this course, so the deletion is recorded as already
                    // synced and need not be sent.
                    co_await repository_->markAsDeletedSynced(c);
                } else {
                    log_.warning(QStringLiteral("Local course missing from server but has pending changes: %1 (syncStatus: %2)")
                                     .arg(label(c), statusName(c.syncStatus)));
                }
            }
        }
        log_.info(QStringLiteral("Pull from server completed"));
    } catch (const std::exception& e) {
        logFailure(log_, "Failed to pull from server", e);
        throw;
    }
}

// Sends the pending courses one at a time. A failure of one course is logged, recorded on that
// course and does not stop the rest; an error outside the inner try block, such as in reading the
// pending list, is logged and ends the push.
QCoro::Task<void> LearningCoursesService::pushToServer() const {
    try {
        log_.info(QStringLiteral("Pushing pending changes to server"));
        const QString uid = requireUserId();
        const auto pending = co_await repository_->pendingSync(uid);
        if (pending.empty()) {
            log_.info(QStringLiteral("No pending changes to push"));
            co_return;
        }
        log_.info(QStringLiteral("Pushing %1 pending courses").arg(pending.size()));
        for (const LearningCourse& c : pending) {
            // Remembers the failure until after the handler, where co_await is allowed again.
            bool failed = false;
            // (No co_await inside a switch: GCC 12 miscompiles it.)
            try {
                if (c.syncStatus == LearningCourseSyncStatus::pendingCreate) {
                    co_await syncCreate(c);
                } else if (c.syncStatus == LearningCourseSyncStatus::pendingUpdate) {
                    co_await syncUpdate(c);
                } else if (c.syncStatus == LearningCourseSyncStatus::pendingDelete) {
                    // A creation of the same key may have sent it already in this pass.
                    const std::optional<LearningCourse> stored = co_await repository_->getById(c.id);
                    // The list of pending courses was read before the loop and may be out of date,
                    // so the fresh record decides and is the one passed on. A record that is no
                    // longer stored is skipped.
                    if (stored && stored->syncStatus == LearningCourseSyncStatus::pendingDelete) co_await syncDelete(*stored);
                } else {
                    log_.warning(QStringLiteral("Unexpected sync status: ") + LearningCourseSyncStatuses::toString(c.syncStatus));
                }
            } catch (const std::exception& e) {
                logCourseFailure(log_, c, e);
                failed = true;
            }
            if (failed) {
                // The failed step may have changed the stored course before it threw, for example
                // by linking it to its remote id. Marking the fresh record avoids working from the
                // older copy, which serves only when nothing is stored under the id.
                const std::optional<LearningCourse> stored = co_await repository_->getById(c.id);
                auto marking = repository_->markAsError(stored.value_or(c));
                co_await std::move(marking);
            }
        }
        log_.info(QStringLiteral("Push to server completed"));
    } catch (const std::exception& e) {
        logFailure(log_, "Failed to push to server", e);
        throw;
    }
}

// ---- active courses ----

const Pod<ActiveCourses> activeCoursesProvider([] { return std::make_shared<ActiveCourses>(); });

namespace {
// follow() starts this without awaiting it, so an exception would otherwise go unnoticed; here it
// ends in the log. The parameters are taken by value because the coroutine can outlive the call
// that started it.
QCoro::Task<void> watchGuarded(QString userId, QObject* context, std::function<void(std::vector<LearningCourse>)> cb) {
    try {
        co_await learningCoursesServiceProvider().watchActiveFor(userId, context, std::move(cb));
    } catch (const std::exception& e) {
        logFailure(DevLogger(QString::fromLatin1("learning_courses")), "Failed to watch active courses", e);
    }
}
}  // namespace

// The signal reports only later changes of the user, so follow() is also called once for the user
// present now.
ActiveCourses::ActiveCourses() {
    QObject::connect(&currentUserPod(), &CurrentUser::changed, this, [this] { follow(); });
    follow();
}

// Starts afresh for the current user. The list is emptied and announced before the new watch
// begins, so listeners do not go on showing the previous user's courses; without a user it stays
// empty.
void ActiveCourses::follow() {
    // Assigning the new object destroys the old one, which was the context of the previous watch;
    // Qt connections made with it as their context end there.
    watch_ = std::make_unique<QObject>();
    courses_.clear();
    emit changed();
    const auto uid = currentUserPod().uid();
    if (!uid || uid->isEmpty()) return;
    // The callback may be called after this object is gone; QPointer turns null on destruction,
    // and the test inside then drops the result.
    QPointer<ActiveCourses> self(this);
    watchGuarded(*uid, watch_.get(), [self](std::vector<LearningCourse> courses) {
        if (!self) return;
        self->courses_ = std::move(courses);
        emit self->changed();
    });
}

}  // namespace tavirol
