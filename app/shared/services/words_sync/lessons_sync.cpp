// The lesson records' push and download steps of a sync pass.
#include "shared/models/language_pair.h"
#include "shared/repositories/course_linking.h"
#include "shared/services/words_sync/lessons_sync_mapper.h"
#include "shared/services/words_sync/sync_failures.h"
#include "shared/services/words_sync/words_sync_mapper.h"

namespace tavirol {

// Works in rounds: read up to kBatch pending records, settle their sync ids, send them, store the
// outcome. Another round makes sense only if this one stored something, since otherwise the next
// read could bring the same records back; such a round ends the push with false.
QCoro::Task<bool> LessonsSync::push(QString userId, std::function<bool()> take, std::function<bool()> isCurrent) {
    for (;;) {
        if (!isCurrent()) co_return false;
        auto pending = co_await lessons_.pendingLessons(userId, kBatch);
        if (pending.empty()) co_return true;

        // Ids are settled through the repository before anything is sent. What assignSyncIds
        // returns goes into the batch in place of the computed id, and a record it does not answer
        // for still has no id and is passed over below.
        std::map<std::int64_t, QString> newIds;
        for (const auto& s : pending)
            if (!s.syncId || s.syncId->isEmpty()) newIds[s.id] = syncIdFor(s);
        if (!newIds.empty()) {
            const auto inForce = co_await lessons_.assignSyncIds(newIds);
            for (auto& s : pending)
                if (const auto it = inForce.find(s.id); it != inForce.end()) s.syncId = it->second;
        }

        std::vector<std::int64_t> termIds;
        for (const auto& s : pending)
            for (const auto& stats : s.wordStats)
                if (stats.wordIsarId && *stats.wordIsarId >= 0) termIds.push_back(*stats.wordIsarId);
        const auto termSyncIds = co_await lessons_.wordSyncIds(termIds);

        // The pointers lead into `pending`, which must not grow, shrink or be reordered until the
        // results are handled.
        std::map<QString, const FlashcardsSession*> bySyncId;
        std::vector<UserLessonChange> changes;
        for (const auto& s : pending) {
            bool ok = false;
            // A remote id of "42" gives 42 and sets `ok`; a missing course, a missing remote id or
            // text that is no number leaves `ok` false, and the record is left out of this batch.
            const std::int64_t courseId = s.course && s.course->remoteId ? s.course->remoteId->toLongLong(&ok) : 0;
            if (!ok || !s.syncId || s.syncId->isEmpty()) continue;
            bySyncId[*s.syncId] = &s;
            changes.push_back(LessonsSyncMapper::changeFor(s, courseId, termSyncIds));
        }
        if (changes.empty()) co_return false;
        // The order matters: `take` is asked for a request last, once there is something to send
        // and the pass is still current.
        if (!isCurrent() || !take()) co_return false;

        UserLessonChangesResponse response;
        try {
            auto sending = api_->uploadLessons(std::move(changes));
            response = co_await std::move(sending);
        } catch (...) {
            if (isQuietSyncFailure(std::current_exception())) co_return false;
            throw;
        }
        if (!response.enabled || !isCurrent()) co_return false;

        std::map<std::int64_t, LessonsSyncRepository::Confirmation> confirmations;
        std::map<std::int64_t, Instant> refusals;
        std::set<std::int64_t> unknown;
        std::set<std::int64_t> seen;
        for (const auto& r : response.results) {
            const auto it = bySyncId.find(r.clientId);
            if (it == bySyncId.end() || !r.status) continue;
            const FlashcardsSession& s = *it->second;
            // The first result with a status counts for a record. A repeat for the same local id
            // is ignored, so a record lands in at most one of the three groups.
            if (!seen.insert(s.id).second) continue;
            switch (*r.status) {
            case UserTermResultStatus::applied:
                // Confirmations and refusals both carry the update time of the copy that was sent,
                // not the time of the answer.
                if (r.lesson)
                    confirmations[s.id] = {r.lesson->id, s.sessionUpdatedAt,
                                           r.lesson->clientId.isEmpty() ? *s.syncId : r.lesson->clientId};
                break;
            // A lesson the backend deleted is not sent again until its next save.
            case UserTermResultStatus::rejected:
            case UserTermResultStatus::deleted: refusals[s.id] = s.sessionUpdatedAt; break;
            // One it does not know goes again as new.
            case UserTermResultStatus::notFound:
                // Without a remote id there is nothing to forget. Counting such a record as
                // progress could let the same answer repeat round after round.
                if (s.remoteId) unknown.insert(s.id);
                break;
            }
        }
        co_await lessons_.confirmLessons(confirmations);
        co_await lessons_.rejectLessons(refusals);
        co_await lessons_.forgetRemoteIds(unknown);
        if (confirmations.empty() && refusals.empty() && unknown.empty()) co_return false;
    }
}

// Gathers the changed records in `collected` and saves them together at the end. `collectedAt`
// maps a sync id to its place there, so a lesson that comes twice ends as one record.
QCoro::Task<void> LessonsSync::applyDownloaded(QString userId, std::vector<UserLesson> lessons, CourseLookup course) {
    if (lessons.empty()) co_return;
    std::set<QString> syncIds;
    std::set<QString> words;
    for (const auto& l : lessons) {
        syncIds.insert(l.clientId);
        for (const auto& a : l.answers)
            if (!a.word.isEmpty()) words.insert(a.word);
    }
    auto local = co_await lessons_.lessonsBySyncId(userId, syncIds);
    const auto termIds = co_await lessons_.wordIdsBySyncId(userId, words);

    std::vector<FlashcardsSession> collected;
    std::map<QString, std::size_t> collectedAt;
    for (const auto& lesson : lessons) {
        if (lesson.clientId.isEmpty()) continue;
        // A lesson met twice in one call: the later copy works on the record as the first
        // left it.
        FlashcardsSession* record = nullptr;
        if (const auto c = collectedAt.find(lesson.clientId); c != collectedAt.end()) record = &collected[c->second];
        else if (const auto l = local.find(lesson.clientId); l != local.end()) record = &l->second;
        if (!record) {
            QCoro::Task<std::optional<LearningCourse>> looking = course(lesson.learningCourseId);
            const auto found = co_await std::move(looking);
            if (!found || found->deletedAt) continue;
            FlashcardsSession s = FlashcardsSession::create(LanguagePairX::stringValue(found->languagePair()),
                                                            {.course = *found});
            // Set here because update leaves the owner and the count at the start alone.
            s.totalWordsOnSessionStart = lesson.wordsAtStart;
            s.userId = userId;
            if (!LessonsSyncMapper::update(s, lesson, termIds)) continue;
            collectedAt[lesson.clientId] = collected.size();
            collected.push_back(std::move(s));
            continue;
        }
        // Edits go to a copy, so a record that is neither mended nor taken stays as it was and is
        // not saved.
        FlashcardsSession updated = *record;
        // A record stored without a pair takes its backend record's course, pending or not.
        bool mended = false;
        if (!CourseLinking::parses(updated.languagePairString)) {
            QCoro::Task<std::optional<LearningCourse>> looking = course(lesson.learningCourseId);
            const auto found = co_await std::move(looking);
            if (found && !found->deletedAt) mended = WordsSyncMapper::mendCourse(updated, *found);
        }
        bool taken = false;
        if (!updated.syncPending.value_or(false)) {
            const bool newer = lesson.lastActivityAt && updated.sessionUpdatedAt < *lesson.lastActivityAt;
            if (newer || LessonsSyncMapper::findsMissingWords(updated, lesson, termIds)) {
                FlashcardsSession next = updated;
                taken = LessonsSyncMapper::update(next, lesson, termIds);
                if (taken) updated = std::move(next);
            }
        }
        if (!mended && !taken) continue;
        if (const auto c = collectedAt.find(lesson.clientId); c != collectedAt.end()) {
            collected[c->second] = std::move(updated);
        } else {
            collectedAt[lesson.clientId] = collected.size();
            collected.push_back(std::move(updated));
        }
    }
    co_await lessons_.saveDownloaded(std::move(collected));
}

}  // namespace tavirol
