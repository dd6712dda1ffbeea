// The download of a full pass: pages of changes from the stored cursor (from the start when
// a full download is due), each applied in slices of terms with the event loop turning
// between them, and the dictionary details of downloaded terms afterwards.
#include "base/async/sleep.h"
#include "base/time/clock.h"
#include "shared/services/words_sync/settings_sync.h"
#include "shared/services/words_sync/sync_failures.h"
#include "shared/services/words_sync/words_sync_mapper.h"
#include "shared/services/words_sync/words_sync_service.h"

#include <algorithm>
#include <iterator>

namespace tavirol {

// Decides between an incremental and a full download, then hands each page to applyPage, which
// first matches its terms to local records and then writes them, followed by lists, lessons and
// settings. The stored state moves on only after a page is reported complete, so a stopped pass
// repeats that page. findUnsynced pairs backend terms with local ones not yet linked, and
// fillDetails works later from the flag on stored terms rather than from the pages. Both passes
// recheck pass.current() after downloads, since the pass may go stale while they wait.
// deckChanged_ records that terms were written.
QCoro::Task<bool> WordsSyncService::pullAll(SyncPassContext pass) {
    QCoro::Task<WordsSyncState> reading = repo_.state(pass.userId);
    WordsSyncState state = co_await std::move(reading);
    const Instant now = clockPod().now();
    // A state without a feed version counts as version 1, so raising kFeedVersion makes a full
    // download due however recent the last one was.
    const bool due = !state.lastFullPullAt || state.lastFullPullAt->addSeconds(kFullPullAfterSeconds) < now ||
                     state.feedVersion.value_or(1) < kFeedVersion;
    // A full download that an earlier pass left unfinished goes on from where it stopped: the
    // page position of a full download is kept in the state until it completes.
    // Records stored without a pair ("_") are mended from the courses their backend records
    // name: until none is left, each run downloads everything once.
    bool mending = false;
    // Checked until it succeeds once per user in this service object. Courses without a pair are
    // removed only when no record without a pair is left, or at the end of a mending download;
    // until then the user stays out of pairsChecked_ and the next pass checks again.
    if (!pairsChecked_.contains(pass.userId)) {
        QCoro::Task<bool> checking = repo_.hasRecordsWithoutPair(pass.userId);
        mending = co_await std::move(checking);
        if (!mending) {
            QCoro::Task<void> removing = repo_.removeCoursesWithoutPair(pass.userId);
            co_await std::move(removing);
            pairsChecked_.insert(pass.userId);
        }
    }
    const bool full = mending || due;
    // A full download resumes at fullPullSince, or starts at 0; an incremental one starts at the
    // cursor. With cursor 500 and fullPullSince 120, a due full download asks for changes from
    // 120.
    std::int64_t since = full ? state.fullPullSince.value_or(0) : state.cursor;
    bool coursesSynced = false;
    bool unknownCourseSeen = false;
    std::map<std::int64_t, UserTermList> keptLists;
    std::vector<std::int64_t> keptListOrder;
    std::map<QString, UserLesson> keptLessons;
    std::vector<QString> keptLessonOrder;
    int pages = 0;
    const auto busy = [this] { return c_.isBusy && c_.isBusy(); };
    while (pass.current()) {
        // Busy is tested before take(), so a pass stopped by an open lesson does not call it.
        // Breaking instead of returning lets the lists and lessons gathered so far still be
        // applied below, and the result is true.
        if (busy() || !pass.take()) break;
        UserTermsPage page;
        try {
            QCoro::Task<UserTermsPage> downloading = api_->download(since);
            page = co_await std::move(downloading);
        } catch (...) {
            // A quiet failure ends the pass with false and leaves the state as the last finished
            // page saved it; other exceptions go on to the caller.
            if (isQuietSyncFailure(std::current_exception())) co_return false;
            throw;
        }
        if (!page.enabled || !pass.current()) co_return false;
        // Copies are kept because the page is moved into applyPage below. The order vector holds
        // first appearances while the map holds the latest copy: a list seen on pages 1 and 3 is
        // applied once, in the place of page 1 with the content of page 3.
        for (const auto& l : page.lists) {
            if (!keptLists.contains(l.id)) keptListOrder.push_back(l.id);
            keptLists[l.id] = l;
        }
        for (const auto& l : page.lessons) {
            if (!keptLessons.contains(l.clientId)) keptLessonOrder.push_back(l.clientId);
            keptLessons[l.clientId] = l;
        }
        // Both values must be read before the page is moved from.
        const std::int64_t nextSince = page.nextSince;
        const bool hasMore = page.hasMore;
        QCoro::Task<PageResult> applying = applyPage(pass, std::move(page), coursesSynced);
        const PageResult result = co_await std::move(applying);
        // A page left unfinished (the pass went stale or a lesson opened) moves no cursor.
        if (!result.complete || !pass.current()) co_return false;
        // Passed on to the next page, so one download synchronises courses at most once through
        // applyPage, however many pages name missing courses.
        coursesSynced = coursesSynced || result.coursesSynced;
        unknownCourseSeen = unknownCourseSeen || result.unknownCourseSeen;
        since = nextSince;
        // A full download walks through positions the cursor has long passed, so the cursor must
        // not follow it back. With cursor 500 and a page ending at 120, the cursor stays 500 and
        // only fullPullSince becomes 120.
        state.cursor = std::max(state.cursor, nextSince);
        ++pages;
        // Saved after each page so that a later pass can go on from here. The returned id is put
        // back into the state because the same object is saved again after the next page.
        if (hasMore) {
            if (full) state.fullPullSince = since;
            QCoro::Task<std::int64_t> saving = repo_.saveState(state);
            state.id = co_await std::move(saving);
            continue;
        }
        // The full download counts as done only on its last page. Until then lastFullPullAt and
        // feedVersion keep their old values, so an unfinished one that was due is still due in the
        // next pass.
        if (full) {
            state.lastFullPullAt = clockPod().now();
            state.feedVersion = kFeedVersion;
            state.fullPullSince.reset();
        }
        // Moves the time of the last full download back, never forward, so the next one falls due
        // sooner. If a full download were due after 100 hours and the age were 90, the next would
        // be due in about 10. This must follow the block above, which sets the time to now.
        if (unknownCourseSeen) {
            const Instant soon = clockPod().now().addSeconds(-kUnknownCourseFullPullAgeSeconds);
            if (!state.lastFullPullAt || *state.lastFullPullAt > soon) state.lastFullPullAt = soon;
        }
        QCoro::Task<std::int64_t> saving = repo_.saveState(state);
        state.id = co_await std::move(saving);
        if (mending) {
            // What is still without a pair has no backend record to mend it.
            QCoro::Task<void> removing = repo_.removeCoursesWithoutPair(pass.userId);
            co_await std::move(removing);
            pairsChecked_.insert(pass.userId);
        }
        break;
    }
    // After several pages the lists and lessons are applied once more, now that the terms of all
    // pages read are stored: a list on page 1 may hold a term that came with page 2. A single page
    // needs no second round, as applyPage writes its terms before its lists.
    if (pages > 1) {
        if (pass.current() && !keptLists.empty()) {
            std::vector<UserTermList> lists;
            for (const auto id : keptListOrder) lists.push_back(keptLists.at(id));
            CourseCache cache;
            QCoro::Task<void> applying = applyLists(pass.userId, std::move(lists), &cache);
            co_await std::move(applying);
        }
        if (pass.current() && !keptLessons.empty()) {
            std::vector<UserLesson> lessons;
            for (const auto& id : keptLessonOrder) lessons.push_back(keptLessons.at(id));
            const QString userId = pass.userId;
            LessonsSync::CourseLookup lookup = [this, userId](std::int64_t remoteId) {
                return repo_.courseByRemoteId(userId, remoteId);
            };
            QCoro::Task<void> applying = lessons_.applyDownloaded(pass.userId, std::move(lessons), std::move(lookup));
            co_await std::move(applying);
        }
    }
    co_return true;
}

// Works in two phases: every term is first sorted into inserts, matched or toDelete, and only then
// are terms written. A stop while matching therefore leaves no term written. Each early return
// hands back a result with complete still false, which keeps pullAll from moving the cursor; the
// flags about courses are already set in it.
QCoro::Task<WordsSyncService::PageResult> WordsSyncService::applyPage(SyncPassContext pass, UserTermsPage page,
                                                                      bool coursesSynced) {
    const QString userId = pass.userId;
    PageResult result{coursesSynced, false, false};
    std::map<std::int64_t, bool> liveOnBackend;  // course id -> not deleted
    for (const auto& c : page.courses) liveOnBackend[c.id] = !c.deleted;
    // A course this page does not list counts as not live, so it neither starts a course
    // synchronisation nor marks an unknown course.
    const auto listedLive = [&](std::int64_t id) {
        const auto it = liveOnBackend.find(id);
        return it != liveOnBackend.end() && it->second;
    };
    // Shared because the lesson lookup below keeps its own reference to the cache.
    auto cache = std::make_shared<CourseCache>();
    // The local course of a backend course; one course synchronisation per download when
    // the backend lists it as live and this device lacks it.
    auto courseOf = [&](std::int64_t remoteId, bool mayFetch) -> QCoro::Task<std::optional<LearningCourse>> {
        QCoro::Task<std::optional<LearningCourse>> looking = cachedCourse(userId, remoteId, cache.get());
        auto course = co_await std::move(looking);
        if (!course && mayFetch && !result.coursesSynced && listedLive(remoteId)) {
            QCoro::Task<void> syncing = syncCoursesNow(false);
            co_await std::move(syncing);
            result.coursesSynced = true;
            // Drops the answer from before the synchronisation, so that the second lookup can find
            // a course that has just arrived.
            cache->erase(remoteId);
            QCoro::Task<std::optional<LearningCourse>> again = cachedCourse(userId, remoteId, cache.get());
            course = co_await std::move(again);
        }
        // A course the backend lists as live but this device lacks, or holds as deleted, brings
        // the next full download forward. Its terms are skipped for now, since callers get no
        // course in either case.
        if ((!course || course->deletedAt) && listedLive(remoteId)) result.unknownCourseSeen = true;
        if (course && course->deletedAt) co_return std::nullopt;
        co_return course;
    };
    // The page is read and written a slice of terms at a time, with a turn of the event
    // loop after each slice, so the interface never waits for a whole page. After every
    // turn the pass must still be current and no lesson open; otherwise the rest of the page
    // is left alone (the page is downloaded again, and what was written is found again).
    const auto busy = [this] { return c_.isBusy && c_.isBusy(); };
    const std::function<bool()> goOn = [current = pass.current, busy] { return current() && !busy(); };
    // A coroutine lambda reads its captures through the lambda object itself, so mayGoOn and
    // courseOf must outlive their tasks. Both are locals here, and each task is awaited before the
    // next step.
    const auto mayGoOn = [&]() -> QCoro::Task<bool> {
        QCoro::Task<void> turning = nextEventLoopTurn();
        co_await std::move(turning);
        co_return goOn();
    };

    std::vector<WordIsar> inserts;
    std::map<std::int64_t, UserTerm> matched;
    std::map<std::int64_t, LearningCourse> matchedCourse;
    std::vector<std::int64_t> toDelete;
    // The first slice runs without a turn. If kApplySlice were 100, 250 terms would be read as
    // 0-99, 100-199 and 200-249, with a turn before the second and the third.
    for (std::size_t from = 0; from < page.terms.size(); from += kApplySlice) {
        if (from > 0) {
            QCoro::Task<bool> turning = mayGoOn();
            if (!co_await std::move(turning)) co_return result;
        }
        const std::size_t to = std::min(page.terms.size(), from + kApplySlice);
        // The slice's terms that this device knows by remote or sync id, found in one read;
        // nothing writes terms until every slice is matched, so these are the answers of one
        // lookup per term.
        WordsSyncRepository::TermMatches known;
        {
            std::set<std::int64_t> remoteIds;
            std::set<QString> syncIds;
            for (std::size_t i = from; i < to; ++i) {
                remoteIds.insert(page.terms[i].id);
                if (!page.terms[i].clientId.isEmpty()) syncIds.insert(page.terms[i].clientId);
            }
            QCoro::Task<WordsSyncRepository::TermMatches> reading = repo_.termMatches(userId, remoteIds, syncIds);
            known = co_await std::move(reading);
        }
        // The remote id decides before the sync id. Sync ids are looked up in lower case, so the
        // keys of bySyncId must be lower case too.
        const auto knownId = [&known](const UserTerm& remote) -> std::optional<std::int64_t> {
            if (const auto it = known.byRemoteId.find(remote.id); it != known.byRemoteId.end()) return it->second;
            if (remote.clientId.isEmpty()) return std::nullopt;
            if (const auto it = known.bySyncId.find(remote.clientId.toLower()); it != known.bySyncId.end())
                return it->second;
            return std::nullopt;
        };
        for (std::size_t i = from; i < to; ++i) {
            UserTerm& remote = page.terms[i];
            // Zero and negative sense ids mean no sense. This has to happen before findUnsynced,
            // which chooses its search by whether a sense id is present.
            if (remote.senseId && *remote.senseId <= 0) remote.senseId.reset();
            if (!remote.deletedAt) {
                QCoro::Task<std::optional<LearningCourse>> looking = courseOf(remote.learningCourseId, true);
                const auto course = co_await std::move(looking);
                if (!course) continue;
                // A term unknown by both ids may still exist here as a word not yet linked to the
                // backend; adopting it avoids a second copy of the same word.
                std::optional<std::int64_t> local = knownId(remote);
                if (!local) {
                    QCoro::Task<std::optional<std::int64_t>> finding = findUnsynced(userId, remote, *course);
                    local = co_await std::move(finding);
                }
                if (local) {
                    // Both maps are filled together, so the update below can use at() on either.
                    // If two backend terms lead to the same local word, the later one wins.
                    matched[*local] = remote;
                    matchedCourse.insert_or_assign(*local, *course);
                } else {
                    // The same backend term twice in one page: the later copy wins.
                    bool replaced = false;
                    WordIsar fresh = WordsSyncMapper::newWord(remote, *course);
                    fresh.userId = userId;
                    for (auto& w : inserts)
                        if (w.remoteId == remote.id) {
                            w = fresh;
                            replaced = true;
                        }
                    if (!replaced) inserts.push_back(std::move(fresh));
                }
                continue;
            }
            // A deleted term this device does not know needs no work, and its course is not looked
            // up.
            if (const auto local = knownId(remote)) toDelete.push_back(*local);
        }
    }
    // The courses found are not used here. The calls matter for their effects: a missing course
    // may be synchronised before the lessons are applied, or be marked unknown. Lists below may
    // only mark it, not start a synchronisation.
    for (const auto& lesson : page.lessons) {
        QCoro::Task<std::optional<LearningCourse>> looking = courseOf(lesson.learningCourseId, true);
        co_await std::move(looking);
    }
    for (const auto& list : page.lists) {
        if (list.deletedAt) continue;
        QCoro::Task<std::optional<LearningCourse>> looking = courseOf(list.learningCourseId, false);
        co_await std::move(looking);
    }

    // The writes, a slice per transaction: new terms, then the matched ones.
    for (std::size_t from = 0; from < inserts.size(); from += kApplySlice) {
        QCoro::Task<bool> turning = mayGoOn();
        if (!co_await std::move(turning)) co_return result;
        const auto first = inserts.begin() + static_cast<std::ptrdiff_t>(from);
        const auto last = inserts.begin() + static_cast<std::ptrdiff_t>(std::min(inserts.size(), from + kApplySlice));
        // The words are moved out of inserts, so a slice must not be read again after this.
        // deckChanged_ is set per slice, so that a stop before the next one still reports the
        // words already written.
        QCoro::Task<void> inserting = repo_.insertWords(std::vector<WordIsar>(std::make_move_iterator(first),
                                                                              std::make_move_iterator(last)));
        co_await std::move(inserting);
        deckChanged_ = true;
    }
    if (!matched.empty()) {
        QCoro::Task<bool> turning = mayGoOn();
        if (!co_await std::move(turning)) co_return result;
        std::vector<std::int64_t> ids;
        ids.reserve(matched.size());
        for (const auto& [id, _] : matched) ids.push_back(id);
        std::set<std::int64_t> renamed;
        QCoro::Task<SlicedUpdate> updating = updateWordsInSlices(
            userId, std::move(ids),
            [&](WordIsar& term) {
                const UserTerm& t = matched.at(term.id);
                const bool mended = WordsSyncMapper::mendCourse(term, matchedCourse.at(term.id));
                // First link between a local word and its backend term: it takes the backend's ids
                // but keeps its own content and progress, and is marked pending so that they go
                // up. The sync id must be compared before it is overwritten, because the lists
                // holding the word refer to the old one.
                if (!term.remoteId) {
                    if (term.syncId != t.clientId) renamed.insert(term.id);
                    term.remoteId = t.id;
                    term.syncId = t.clientId;
                    term.syncedRepetitions.reset();
                    term.syncPending = true;
                    term.syncRejected = false;
                    return true;
                }
                if (term.syncPending) return mended;  // local changes stay until sent
                // Without local changes the backend's copy replaces progress and content.
                // markSynced comes last, when the term already has its final values.
                WordsSyncMapper::applyProgress(term, t);
                WordsSyncMapper::applyContent(term, t);
                WordsSyncMapper::markSynced(term, t);
                return true;
            },
            goOn);
        const SlicedUpdate updated = co_await std::move(updating);
        deckChanged_ = true;
        // Lists holding renamed terms go up with their new members, also after a stop.
        QCoro::Task<void> marking = repo_.markListsHolding(userId, renamed);
        co_await std::move(marking);
        if (!updated.complete) co_return result;
    }
    // Deletions follow inserts and updates, so a known term that appears both live and deleted in
    // one page ends up deleted.
    if (!toDelete.empty()) {
        QCoro::Task<bool> turning = mayGoOn();
        if (!co_await std::move(turning)) co_return result;
        if (c_.deleteWords) {
            QCoro::Task<void> deleting = c_.deleteWords(toDelete);
            co_await std::move(deleting);
        }
        deckChanged_ = true;
    }
    if (!page.terms.empty()) {
        QCoro::Task<bool> turning = mayGoOn();
        if (!co_await std::move(turning)) co_return result;
    }
    {
        // Lists come after the terms they may hold. From here on there is no further check for a
        // stop: lists, lessons and settings are applied in full, and then the page counts as
        // complete.
        QCoro::Task<void> applying = applyLists(userId, page.lists, cache.get());
        co_await std::move(applying);
    }
    {
        LessonsSync::CourseLookup lookup = [this, userId, cache](std::int64_t remoteId) {
            return cachedCourse(userId, remoteId, cache.get());
        };
        QCoro::Task<void> applying = lessons_.applyDownloaded(userId, page.lessons, std::move(lookup));
        co_await std::move(applying);
    }
    if (c_.settingsSync) {
        QCoro::Task<void> applying = c_.settingsSync->applyDownloaded(userId, page.settings);
        co_await std::move(applying);
    }
    result.complete = true;
    co_return result;
}

// With a sense id the search goes by sense alone, without falling back to the text; otherwise text
// and translation must fit. Both searches stay within the given course.
QCoro::Task<std::optional<std::int64_t>> WordsSyncService::findUnsynced(QString userId, UserTerm remote,
                                                                        LearningCourse course) {
    std::optional<WordIsar> found;
    if (!remote.senseId) {
        const QString translation = remote.translation.value_or(QString());
        QCoro::Task<std::optional<WordIsar>> looking =
            repo_.unsyncedWordByText(userId, course.id, remote.text, translation);
        found = co_await std::move(looking);
    } else {
        QCoro::Task<std::optional<WordIsar>> looking = repo_.unsyncedWordBySense(userId, course.id, *remote.senseId);
        found = co_await std::move(looking);
    }
    if (!found) co_return std::nullopt;
    co_return std::as_const(found->id);
}

// Takes batches of flagged terms until none is left, the pass ends or a lesson opens. The loop
// relies on the update below clearing the flag, since a term that stays flagged could be read
// again in the next round.
QCoro::Task<void> WordsSyncService::fillDetails(SyncPassContext pass) {
    const auto busy = [this] { return c_.isBusy && c_.isBusy(); };
    while (pass.current()) {
        if (busy()) co_return;
        QCoro::Task<std::vector<WordIsar>> reading = repo_.wordsNeedingDetails(pass.userId, kDetailsBatch);
        const auto terms = co_await std::move(reading);
        if (terms.empty()) co_return;
        // Groups by course, in order of first appearance.
        std::vector<std::int64_t> courseOrder;
        std::map<std::int64_t, std::vector<const WordIsar*>> groups;
        for (const auto& t : terms) {
            // Terms without a course share one group under kUnsavedRecordId. That group makes no
            // request, as the fetch needs a course.
            const std::int64_t courseId = t.course ? t.course->id : kUnsavedRecordId;
            if (!groups.contains(courseId)) courseOrder.push_back(courseId);
            groups[courseId].push_back(&t);
        }
        for (const auto courseId : courseOrder) {
            const auto& group = groups.at(courseId);
            std::vector<std::int64_t> senseIds;
            // Each sense is asked for once: two words with sense 41 give one entry in the request,
            // and both are filled from the one answer.
            for (const auto* t : group)
                if (t->remoteSenseId && std::find(senseIds.begin(), senseIds.end(), *t->remoteSenseId) == senseIds.end())
                    senseIds.push_back(*t->remoteSenseId);
            std::map<std::int64_t, TermInformation> details;
            const WordIsar& first = *group.front();
            if (first.course && c_.fetchSenseInformationBatch) {
                if (!pass.current() || busy() || !pass.take()) co_return;
                try {
                    QCoro::Task<std::map<std::int64_t, TermInformation>> fetching =
                        c_.fetchSenseInformationBatch(senseIds, *first.course);
                    details = co_await std::move(fetching);
                } catch (...) {
                    // The flags stay set after a failed fetch, so these terms are picked up again
                    // by a later pass. The same holds when the pass ends while the fetch is
                    // running.
                    if (isQuietSyncFailure(std::current_exception())) co_return;
                    throw;
                }
                if (!pass.current() || busy()) co_return;
            }
            std::vector<std::int64_t> ids;
            for (const auto* t : group) ids.push_back(t->id);
            const std::set<std::int64_t> senses(senseIds.begin(), senseIds.end());
            // The term is judged afresh, as it may have changed while the details were fetched. If
            // its sense is no longer among those requested, it keeps its flag and is left alone.
            QCoro::Task<std::set<std::int64_t>> updating = repo_.updateWords(pass.userId, ids, [&](WordIsar& term) {
                if (!term.needsDictionaryDetails || !term.remoteSenseId || !senses.contains(*term.remoteSenseId))
                    return false;
                const auto d = details.find(*term.remoteSenseId);
                if (term.information && d != details.end()) {
                    TermInformation info = *term.information;
                    WordsSyncMapper::fillDictionaryDetails(info, d->second);
                    term.information = std::move(info);
                    // The hash is renewed after filling, so the added details do not look like a
                    // change made by the user. A term with pending changes keeps its old hash,
                    // because its content still has to go up.
                    if (!term.syncPending)
                        term.syncedContentHash =
                            static_cast<std::int64_t>(WordsSyncMapper::contentHash(WordsSyncMapper::contentOf(term)));
                }
                // Cleared even when the answer held nothing for this sense, so the same sense is
                // not asked for again and again.
                term.needsDictionaryDetails = false;
                return true;
            });
            co_await std::move(updating);
            deckChanged_ = true;
        }
    }
}

}  // namespace tavirol
