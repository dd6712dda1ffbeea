// The store operations of the sync engine on WordsSyncRepository and LessonsSyncRepository:
// what waits to be sent, the lookups that match a backend record to a local one, and the
// batch writes of what the backend answered or sent. Each write is one transaction; none
// emits the local-change signal (these changes come from the backend, not the user).
#include "base/time/clock.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <algorithm>

namespace tavirol {

namespace {

using isar::Condition;

// A course the backend knows and the user did not delete.
Condition syncableCourse() {
    // pendingWords, pendingLists and pendingLessons apply this through the course link, so a
    // record whose course is deleted or has no usable remote id is held back without any change to
    // its own marks. It shows up in a later batch by itself once the course qualifies.
    return LearningCourseQuery::remoteIdIsNotNull() && !Condition::equalTo("remoteId", QString()) &&
           LearningCourseQuery::deletedAtIsNull();
}

Condition waitsToBeSent() {
    // A rejection outweighs both reasons to send. rejectLessons leaves a lesson with syncPending
    // false, syncRejected true and possibly no remote id; without the first test the missing
    // remote id alone would put it in every batch again. A record that was never sent waits even
    // when nobody set syncPending.
    return !Condition::equalTo("syncRejected", true) &&
           (Condition::equalTo("syncPending", true) || Condition::isNull("remoteId"));
}

Condition inCourse(std::int64_t courseId) { return Condition::link("course", Condition::idEqualTo(courseId)); }

// A pair text with an empty side ("_", "en-US_", "_es-ES"): no course can be made of it.
Condition pairWithEmptySide(const std::string& property) {
    // A full pair such as "en-US_es-ES" has its underscore inside the text and meets neither test;
    // "_" meets both.
    return Condition::startsWith(property, QStringLiteral("_")) || Condition::endsWith(property, QStringLiteral("_"));
}

WordIsar withTermLinks(isar::Isar& db, WordIsar term) {
    // A link that is already set is kept, so a value the caller attached is not replaced by the
    // stored one. Each missing link costs a read of its own, which suits the single lookups;
    // batches go through the overload below.
    if (!term.information || !term.course) {
        auto terms = db.collection<WordIsar>();
        if (!term.course) term.course = terms.loadLink<LearningCourse>(term.id, "course");
        if (!term.information) term.information = terms.loadLink<TermInformation>(term.id, "information");
    }
    return term;
}

// The links of many terms at once: one course value per course, the informations in one read.
void withTermLinks(isar::Isar& db, std::vector<WordIsar>& terms) {
    auto collection = db.collection<WordIsar>();
    std::vector<isar::Id> termIds;
    termIds.reserve(terms.size());
    for (const auto& t : terms) termIds.push_back(t.id);
    // Both id vectors run parallel to `terms`: entry i belongs to terms[i] and is empty when that
    // term has no such link. The loop below depends on this alignment, so `terms` must not be
    // reordered or filtered in between.
    const auto courseIds = collection.linkedIdOf(termIds, "course");
    const auto linkedInfoIds = collection.linkedIdOf(termIds, "information");
    std::map<std::int64_t, std::shared_ptr<const LearningCourse>> courses;
    std::vector<isar::Id> infoIds;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        WordIsar& t = terms[i];
        if (!t.course) {
            if (const auto& courseId = courseIds[i]) {
                // The map entry starts as null and is filled by the first term of the course. 200
                // terms spread over two courses therefore cost two course reads, and all terms of
                // one course point to the same immutable object. If the course record is gone the
                // entry stays null and the term keeps no course.
                auto& shared = courses[*courseId];
                if (!shared) {
                    if (auto c = db.collection<LearningCourse>().get(*courseId))
                        shared = std::make_shared<const LearningCourse>(std::move(*c));
                }
                if (shared) t.course = shared;
            }
        }
        // Terms without a link, or with their information already set, are skipped, so position k
        // in `infoIds` is not position k in `terms`. `owners` keeps the way back: if only terms 0
        // and 2 need a read, owners is {0, 2} and the second record read goes to terms[2].
        if (!t.information && linkedInfoIds[i]) {
            infoIds.push_back(*linkedInfoIds[i]);
            owners.push_back(i);
        }
    }
    if (infoIds.empty()) return;
    auto infos = db.collection<TermInformation>().getAll(infoIds);
    for (std::size_t k = 0; k < owners.size(); ++k)
        if (infos[k]) terms[owners[k]].information = std::move(*infos[k]);
}

std::optional<WordIsar> firstTerm(isar::Isar& db, Condition c) {
    // Sorting by id makes the choice repeatable when several terms match: the one with the lowest
    // id wins. termMatches follows the same rule, so a batch lookup and a single lookup settle on
    // the same term.
    auto found = db.collection<WordIsar>().filter(std::move(c)).sortBy("id").findFirst();
    if (!found) return std::nullopt;
    return withTermLinks(db, std::move(*found));
}

std::optional<WordList> firstList(isar::Isar& db, Condition c) {
    auto found = db.collection<WordList>().filter(std::move(c)).sortBy("id").findFirst();
    if (!found) return std::nullopt;
    // Only the course is loaded. The members stay behind the "words" link and are read where they
    // are needed, as in listMembers or updateLists.
    found->course = db.collection<WordList>().loadLink<LearningCourse>(found->id, "course");
    return found;
}

std::vector<isar::Value> syncIdValues(const std::set<QString>& ids) {
    std::vector<isar::Value> out;
    out.reserve(ids.size());
    for (const auto& id : ids) out.emplace_back(id);
    return out;
}

// The user's terms whose sync id is among `syncIds`.
std::vector<WordIsar> termsBySyncIds(isar::Isar& db, const QString& userId, const std::set<QString>& syncIds) {
    // An empty set gives an empty result without a query. The ids are compared exactly as passed,
    // so they must be spelled as they are stored. Two terms sharing a sync id are both returned,
    // which means the result can be longer than the set.
    if (syncIds.empty()) return {};
    return db.collection<WordIsar>()
        .filter(WordIsarQuery::userIdEqualTo(userId) && Condition::anyOf("syncId", syncIdValues(syncIds)))
        .sortBy("id")
        .findAll();
}

std::set<QString> syncIdsOf(const std::vector<WordIsar>& terms) {
    std::set<QString> out;
    // Terms that have no sync id yet drop out here. A member set built this way therefore says
    // nothing about unsent terms in a list, and callers must not read their absence as a removal.
    for (const auto& t : terms)
        if (t.syncId) out.insert(*t.syncId);
    return out;
}

// The agreed and awaiting members of a list from the backend's members and the terms here.
void confirmMembers(WordList& list, const ListUpdate& update, const std::vector<WordIsar>& present,
                    const std::set<QString>& serverMembers) {
    const bool markSynced = update.markSynced;
    const std::set<QString> here = syncIdsOf(present);
    std::vector<QString> agreed;
    std::vector<QString> awaiting;
    // Splits the backend's members by whether the term exists here. With serverMembers {a, b, c}
    // and terms a, c and d present, agreed becomes {a, c} and awaiting {b}. The local extra d
    // lands in neither, so it is not recorded as something both sides agreed on.
    for (const auto& m : serverMembers) (here.contains(m) ? agreed : awaiting).push_back(m);
    // Without markSynced the agreed members are cleared rather than kept, so no outdated agreement
    // survives next to the new awaiting members.
    list.syncedMembers = markSynced ? std::optional(std::move(agreed)) : std::nullopt;
    // Null, not an empty vector, stands for nothing awaited: resolveAwaitingMembers picks its
    // lists by this field being non-null and would otherwise go through finished lists each time.
    list.awaitingMembers = awaiting.empty() ? std::nullopt : std::optional(std::move(awaiting));
    // The agreed name can differ from the one the list shows now, for example after a rename made
    // while the request was under way; agreedName carries it in that case. Without it the current
    // name counts as agreed.
    if (markSynced) list.syncedName = update.agreedName.value_or(list.wordListName);
}

std::vector<std::int64_t> distinct(std::vector<std::int64_t> ids) {
    // std::unique only drops neighbours that are equal, so the sort has to come first: {7, 3, 7}
    // becomes {3, 7, 7} and then {3, 7}. The callers rely on this to handle each record once and
    // in id order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace

// ---- Tombstones ---------------------------------------------------------------------------

QCoro::Task<std::vector<WordSyncTombstone>> WordsSyncRepository::tombstones(QString userId, int limit,
                                                                            bool lists) const {
    auto db = co_await database();
    // There is no offset. Each call returns the lowest ids that are still stored, so the caller
    // moves forward by passing the handled ones to removeTombstones; until then the same
    // tombstones come back. `lists` chooses between deleted lists and deleted terms, which are
    // sent in different steps.
    co_return db->collection<WordSyncTombstone>()
        .filter(WordSyncTombstoneQuery::userIdEqualTo(userId) && WordSyncTombstoneQuery::isListEqualTo(lists))
        .sortBy("id")
        .limit(limit)
        .findAll();
}

QCoro::Task<void> WordsSyncRepository::removeTombstones(std::vector<std::int64_t> ids) const {
    if (ids.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] { db->collection<WordSyncTombstone>().removeAll(ids); });
}

// ---- What waits to be sent ----------------------------------------------------------------

QCoro::Task<std::vector<WordIsar>> WordsSyncRepository::pendingWords(QString userId, int limit) const {
    auto db = co_await database();
    // One read transaction for the query and the links of the batch.
    co_return db->readTxn([&] {
        // The user's waiting terms come from their index in id order: the query never walks
        // past the terms that are already synced.
        auto terms = db->collection<WordIsar>()
                         .filter(WordIsarQuery::userIdEqualTo(userId) && WordIsarQuery::waitsToBeSent() &&
                                 WordIsarQuery::course(syncableCourse()))
                         .sortBy("id")
                         .limit(limit)
                         .findAll();
        // Runs inside the same read transaction as the query, so the terms and their links come
        // from one state of the store. The batch again has no offset: terms return in the next
        // call until a write ends their waiting.
        withTermLinks(*db, terms);
        return terms;
    });
}

QCoro::Task<std::vector<WordList>> WordsSyncRepository::pendingLists(QString userId, int limit) const {
    auto db = co_await database();
    // Uses the waiting rule from the top of this file, so a rejected list stays out even while it
    // has no remote id. The limit applies after the course filter, and lists of a course that
    // cannot be synced do not use up places in the batch.
    auto lists = db->collection<WordList>()
                     .filter(WordListQuery::userIdEqualTo(userId) && waitsToBeSent() &&
                             WordListQuery::course(syncableCourse()))
                     .sortBy("id")
                     .limit(limit)
                     .findAll();
    for (auto& l : lists) l.course = db->collection<WordList>().loadLink<LearningCourse>(l.id, "course");
    co_return lists;
}

QCoro::Task<std::set<QString>> WordsSyncRepository::listMembers(WordList list) const {
    auto db = co_await database();
    // Only the id of `list` is used, and the members are read fresh from the link. Terms not sent
    // yet have no sync id and are missing from the result.
    co_return syncIdsOf(db->collection<WordList>().loadLinks<WordIsar>(list.id, "words"));
}

QCoro::Task<bool> WordsSyncRepository::hasCoursesWaitingForServer(QString userId) const {
    auto db = co_await database();
    // The terms and lists of such a course are held back by syncableCourse until the course has
    // its remote id. Courses the user deleted do not count, as they are not going to be sent.
    co_return db->collection<LearningCourse>()
        .filter(LearningCourseQuery::userIdEqualTo(userId) && LearningCourseQuery::remoteIdIsNull() &&
                LearningCourseQuery::deletedAtIsNull())
        .findFirst()
        .has_value();
}

QCoro::Task<std::vector<WordIsar>> WordsSyncRepository::wordsNeedingDetails(QString userId, int limit) const {
    auto db = co_await database();
    // The course only has to be undeleted here; it needs no remote id, unlike in pendingWords.
    auto query = db->collection<WordIsar>().filter(
        WordIsarQuery::userIdEqualTo(userId) && WordIsarQuery::waitsForDetails() &&
        WordIsarQuery::course(LearningCourseQuery::deletedAtIsNull()));
    // Ordered by the next repetition date instead of the id, so when more terms wait than `limit`
    // allows, the review schedule decides which get their details first.
    auto terms = WordIsarQuery::sortByNextRepetitionDate(query).limit(limit).findAll();
    withTermLinks(*db, terms);
    co_return terms;
}

// ---- Lookups ------------------------------------------------------------------------------

QCoro::Task<std::optional<WordIsar>> WordsSyncRepository::wordByRemoteId(QString userId, std::int64_t remoteId) const {
    auto db = co_await database();
    co_return firstTerm(*db, WordIsarQuery::userIdEqualTo(userId) && WordIsarQuery::remoteIdEqualTo(remoteId));
}

QCoro::Task<std::optional<WordIsar>> WordsSyncRepository::wordBySyncId(QString userId, QString syncId) const {
    auto db = co_await database();
    // The argument is lower-cased before the comparison, so a term is found whatever the case of
    // the incoming id, provided the stored id is in lower case.
    co_return firstTerm(*db, WordIsarQuery::userIdEqualTo(userId) && WordIsarQuery::syncIdEqualTo(syncId.toLower()));
}

QCoro::Task<WordsSyncRepository::TermMatches> WordsSyncRepository::termMatches(QString userId,
                                                                               std::set<std::int64_t> remoteIds,
                                                                               std::set<QString> syncIds) const {
    TermMatches out;
    // With no keys there is nothing to match, and the store is not opened at all.
    if (remoteIds.empty() && syncIds.empty()) co_return out;
    auto db = co_await database();
    // Ids and keys of the matching terms in id order (one statement each per slice of keys):
    // the first term of each key is the one the single lookups find.
    constexpr std::size_t kSlice = 500;
    // One read transaction covers all slices, so both maps describe the same state of the store
    // even when the keys need several queries.
    db->readTxn([&] {
        auto terms = db->collection<WordIsar>();
        std::vector<isar::Value> keys;
        // Captures `keys` by reference, so each call filters by whatever the vector holds at that
        // moment. This is why the two lambdas below run their query first and clear the vector
        // afterwards.
        const auto query = [&](const char* property) {
            return terms.filter(WordIsarQuery::userIdEqualTo(userId) && Condition::anyOf(property, keys)).sortBy("id");
        };
        const auto byRemote = [&] {
            if (keys.empty()) return;
            for (const auto& [id, value] : query("remoteId").idsWithProperty("remoteId", &WordIsar::remoteId))
                if (value) out.byRemoteId.emplace(*value, id);
            keys.clear();
        };
        const auto bySync = [&] {
            if (keys.empty()) return;
            for (const auto& [id, value] : query("syncId").idsWithProperty("syncId", &WordIsar::syncId))
                if (value) out.bySyncId.emplace(*value, id);
            keys.clear();
        };
        for (const auto id : remoteIds) {
            keys.emplace_back(id);
            // A full slice is queried at once, which bounds the number of keys in one statement.
            // 1200 remote ids make two queries of 500 here and leave 200 keys for the call after
            // the loop.
            if (keys.size() == kSlice) byRemote();
        }
        // Sends the last, partly filled slice and empties `keys`. It has to run before the sync
        // ids are collected, because both loops share the vector and the leftover remote ids would
        // otherwise be looked up as sync ids. With exactly 1000 ids nothing is left and the call
        // returns at once.
        byRemote();
        for (const auto& id : syncIds) {
            // Lower-cased as in wordBySyncId. The keys of bySyncId are the stored ids, so a caller
            // that looks up an id from the backend has to lower-case it as well.
            keys.emplace_back(id.toLower());
            if (keys.size() == kSlice) bySync();
        }
        bySync();
    });
    co_return out;
}

QCoro::Task<std::optional<WordIsar>> WordsSyncRepository::unsyncedWordBySense(QString userId, std::int64_t courseId,
                                                                             std::int64_t senseId) const {
    auto db = co_await database();
    // The missing remote id is essential: a term already tied to one backend record must not be
    // claimed by another that happens to have the same sense. The course is part of the match too,
    // since the same sense may have been added in two courses.
    co_return firstTerm(*db, WordIsarQuery::userIdEqualTo(userId) && WordIsarQuery::remoteIdIsNull() &&
                                 WordIsarQuery::remoteSenseIdEqualTo(senseId) && inCourse(courseId));
}

QCoro::Task<std::optional<WordIsar>> WordsSyncRepository::unsyncedWordByText(QString userId, std::int64_t courseId,
                                                                            QString text, QString translation) const {
    auto db = co_await database();
    // Terms that have a sense are left out, because for them the sense is the firmer identity and
    // unsyncedWordBySense is the lookup to use. Text and translation must both match; only the
    // arguments are trimmed, so stored wording with outer spaces is not found.
    co_return firstTerm(*db, WordIsarQuery::userIdEqualTo(userId) && WordIsarQuery::remoteIdIsNull() &&
                                 WordIsarQuery::remoteSenseIdIsNull() && inCourse(courseId) &&
                                 WordIsarQuery::information(TermInformationQuery::textEqualTo(text.trimmed()) &&
                                                            TermInformationQuery::translationEqualTo(translation.trimmed())));
}

QCoro::Task<std::optional<WordList>> WordsSyncRepository::listByRemoteId(QString userId, std::int64_t remoteId) const {
    auto db = co_await database();
    co_return firstList(*db, WordListQuery::userIdEqualTo(userId) && WordListQuery::remoteIdEqualTo(remoteId));
}

QCoro::Task<std::optional<WordList>> WordsSyncRepository::listBySyncId(QString userId, QString syncId) const {
    auto db = co_await database();
    co_return firstList(*db, WordListQuery::userIdEqualTo(userId) && WordListQuery::syncIdEqualTo(syncId.toLower()));
}

QCoro::Task<std::optional<WordList>> WordsSyncRepository::unsyncedListByName(QString userId, std::int64_t courseId,
                                                                            QString name) const {
    auto db = co_await database();
    // The name is matched within one course only, so lists with the same name in two courses stay
    // separate. A list that already has a remote id is not offered, which keeps two backend lists
    // from being joined to one local list.
    co_return firstList(*db, WordListQuery::userIdEqualTo(userId) && WordListQuery::remoteIdIsNull() &&
                                 inCourse(courseId) && WordListQuery::wordListNameEqualTo(name.trimmed(), false));
}

QCoro::Task<std::optional<LearningCourse>> WordsSyncRepository::courseByRemoteId(QString userId,
                                                                                std::int64_t remoteId) const {
    auto db = co_await database();
    co_return db->collection<LearningCourse>()
        .filter(LearningCourseQuery::userIdEqualTo(userId) &&
                LearningCourseQuery::remoteIdEqualTo(QString::number(remoteId), false))
        .sortBy("id")
        .findFirst();
}

QCoro::Task<bool> WordsSyncRepository::hasRecordsWithoutPair(QString userId) const {
    auto db = co_await database();
    // Only existence matters, so no order is asked for, and the chain stops at the first kind of
    // record that has a match. Lists keep the pair under a different property name than terms and
    // lesson records, which is easy to miss when a further kind is added.
    const bool found =
        db->collection<WordIsar>()
            .filter(WordIsarQuery::userIdEqualTo(userId) && pairWithEmptySide("languagePairString"))
            .findFirst()
            .has_value() ||
        db->collection<WordList>()
            .filter(WordListQuery::userIdEqualTo(userId) && pairWithEmptySide("languagePair"))
            .findFirst()
            .has_value() ||
        db->collection<FlashcardsSession>()
            .filter(FlashcardsSessionQuery::userIdEqualTo(userId) && pairWithEmptySide("languagePairString"))
            .findFirst()
            .has_value();
    co_return found;
}

QCoro::Task<void> WordsSyncRepository::removeCoursesWithoutPair(QString userId) const {
    auto db = co_await database();
    // The checks and the removals share one transaction, so no record can be linked to a course
    // between finding it unused and removing it. Courses known to the backend are not touched.
    db->writeTxn([&] {
        auto courses = db->collection<LearningCourse>();
        for (const auto& c : courses.filter(LearningCourseQuery::userIdEqualTo(userId) &&
                                            LearningCourseQuery::remoteIdIsNull() &&
                                            pairWithEmptySide("normalizedLanguagePair"))
                                 .findAll()) {
            const Condition linked = Condition::link("course", Condition::idEqualTo(c.id));
            // One term, list or lesson record that still points to the course is enough to keep
            // it, as removing it would leave that link without a target. Such records must be
            // moved to another course first; a later call then removes the course.
            if (db->collection<WordIsar>().filter(linked).findFirst() ||
                db->collection<WordList>().filter(linked).findFirst() ||
                db->collection<FlashcardsSession>().filter(linked).findFirst())
                continue;
            courses.remove(c.id);
        }
    });
}

// ---- Writes -------------------------------------------------------------------------------

QCoro::Task<std::set<std::int64_t>> WordsSyncRepository::updateWords(QString userId, std::vector<std::int64_t> ids,
                                                                     WordUpdate update) const {
    // After this `update` is called at most once per term, in ascending id order, even if the
    // caller passed an id twice.
    ids = distinct(std::move(ids));
    if (ids.empty()) co_return std::set<std::int64_t>{};
    auto db = co_await database();
    co_return db->writeTxn([&] {
        std::set<std::int64_t> found;
        auto terms = db->collection<WordIsar>();
        std::vector<WordIsar> mine;
        for (auto& stored : terms.getAll(ids)) {
            // A term that was deleted meanwhile or belongs to another account is passed over
            // silently. The caller can tell from the returned set, which holds the ids that exist
            // for this user, including those whose `update` declined to change anything.
            if (!stored || stored->userId != userId) continue;
            found.insert(stored->id);
            mine.push_back(std::move(*stored));
        }
        // The information of each, read in one go.
        std::vector<isar::Id> mineIds;
        mineIds.reserve(mine.size());
        for (const auto& t : mine) mineIds.push_back(t.id);
        // This method loads the information link only. An `update` function must not count on the
        // course being filled in; it may set one, and the link is then written below.
        const auto linkedInfoIds = terms.linkedIdOf(mineIds, "information");
        std::vector<isar::Id> infoIds;
        std::vector<std::size_t> owners;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            if (linkedInfoIds[i]) {
                infoIds.push_back(*linkedInfoIds[i]);
                owners.push_back(i);
            }
        }
        auto infos = db->collection<TermInformation>().getAll(infoIds);
        for (std::size_t k = 0; k < owners.size(); ++k)
            if (infos[k]) mine[owners[k]].information = std::move(*infos[k]);
        // Written back as updates: the index entries of unchanged keys (sync ids, remote ids,
        // language codes) stay as they are. An information the update left as it was is not
        // written (most updates touch only the term's own sync fields and progress).
        std::vector<WordIsar> changed;
        std::vector<TermInformation> informations;
        std::vector<TermInformation> newInformations;
        std::vector<std::pair<std::int64_t, std::int64_t>> relinked;  // term, course
        for (auto& term : mine) {
            // Copies of both links are taken before `update` runs, because it changes the term in
            // place and the tests below need the earlier values to see what was replaced.
            const Linked<TermInformation> before = term.information;
            const Linked<LearningCourse> courseBefore = term.course;
            // False means that nothing of this term is written, even if the function has already
            // altered the copy it was given. Its id stays in `found` all the same.
            if (!update(term)) continue;
            // A link needs a stored target, so a course that has no record id yet is left out. The
            // pairs are collected here and linked after the terms have been written.
            if (term.course && term.course->id != kUnsavedRecordId && term.course != courseBefore)
                relinked.emplace_back(term.id, term.course->id);
            if (term.information) {
                if (term.information->id == isar::kAutoIncrement) newInformations.push_back(*term.information);
                else if (term.information != before) informations.push_back(*term.information);
            }
            changed.push_back(std::move(term));
        }
        auto infoCollection = db->collection<TermInformation>();
        if (!informations.empty()) infoCollection.updateAll(informations);
        if (!newInformations.empty()) infoCollection.putAll(newInformations);
        if (!changed.empty()) terms.updateAll(changed);
        for (const auto& [termId, courseId] : relinked) terms.setLink(termId, "course", courseId);
        return found;
    });
}

QCoro::Task<void> WordsSyncRepository::insertWords(std::vector<WordIsar> newTerms) const {
    if (newTerms.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] {
        std::vector<TermInformation> informations;
        std::vector<std::size_t> owners;
        // Terms without an information leave gaps, so `owners` records which term each entry came
        // from. With three terms of which the middle one has none, owners is {0, 2} and
        // informations[1] returns to newTerms[2].
        for (std::size_t i = 0; i < newTerms.size(); ++i) {
            if (!newTerms[i].information) continue;
            informations.push_back(*newTerms[i].information);
            owners.push_back(i);
        }
        // The order matters: the informations are stored first because this gives them their ids,
        // then they go back into the terms, then the terms are stored and get theirs. Only after
        // that do both ends of each link have an id for setLink.
        db->collection<TermInformation>().putAll(informations);
        for (std::size_t k = 0; k < owners.size(); ++k) newTerms[owners[k]].information = std::move(informations[k]);
        auto terms = db->collection<WordIsar>();
        terms.putAll(newTerms);
        for (const auto& t : newTerms) {
            if (t.information) terms.setLink(t.id, "information", t.information->id);
            if (t.course && t.course->id != kUnsavedRecordId) terms.setLink(t.id, "course", t.course->id);
        }
    });
}

QCoro::Task<void> WordsSyncRepository::markListsHolding(QString userId, std::set<std::int64_t> termIds) const {
    if (termIds.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] {
        auto lists = db->collection<WordList>();
        std::vector<WordList> holding;
        // Goes through all lists of the user and reads only the ids of their members, not the
        // terms. The search in a list ends at the first hit, since one affected term is enough to
        // mark it.
        for (auto& list : lists.filter(WordListQuery::userIdEqualTo(userId)).findAll()) {
            const auto members = lists.linkedIds(list.id, "words");
            if (std::any_of(members.begin(), members.end(), [&](std::int64_t id) { return termIds.contains(id); }))
                holding.push_back(std::move(list));
        }
        if (holding.empty()) return;
        // The time is read once, so all lists marked by this call carry the same change time.
        const Instant t = clockPod().now();
        for (auto& list : holding) markListChanged(list, t);
        lists.putAll(holding);
    });
}

QCoro::Task<std::set<std::int64_t>> WordsSyncRepository::updateLists(QString userId, std::vector<std::int64_t> ids,
                                                                     ListUpdateFunction update) const {
    ids = distinct(std::move(ids));
    if (ids.empty()) co_return std::set<std::int64_t>{};
    auto db = co_await database();
    co_return db->writeTxn([&] {
        std::set<std::int64_t> found;
        auto lists = db->collection<WordList>();
        // Lists are handled one after the other, each with its own link reads, but in one
        // transaction: a failure part way leaves none of them half updated.
        for (auto& stored : lists.getAll(ids)) {
            if (!stored || stored->userId != userId) continue;
            found.insert(stored->id);
            WordList list = std::move(*stored);
            const auto linked = lists.loadLinks<WordIsar>(list.id, "words");
            const auto courseBefore = list.course;
            // `update` receives the sync ids of the current members and may change the list in
            // place. What it returns decides the rest: whether to save, which members the list
            // should have, and which ones the backend holds. Members without a sync id are not in
            // the set it sees.
            const ListUpdate u = update(list, syncIdsOf(linked));
            if (!u.save) continue;
            if (list.course && list.course->id != kUnsavedRecordId && list.course != courseBefore)
                lists.setLink(list.id, "course", list.course->id);
            // If the update names no new members, the links stay as they are and the current ones
            // are compared with the backend's members below.
            std::vector<WordIsar> present = linked;
            if (u.members) {
                // Example: linked are A (id 1), B (id 2) and X (id 5, no sync id), and the wanted
                // members are B, C (id 3) and D, which is not here. Then `wanted` holds ids 2 and
                // 3, `remove` is {1}, `add` is {3} and `present` is X, B, C. D can only be
                // recorded as awaited, through confirmMembers.
                const auto wanted = termsBySyncIds(*db, userId, *u.members);
                std::set<std::int64_t> wantedIds;
                for (const auto& t : wanted) wantedIds.insert(t.id);
                std::set<std::int64_t> linkedIds;
                std::vector<std::int64_t> add;
                std::vector<std::int64_t> remove;
                present.clear();
                for (const auto& t : linked) {
                    linkedIds.insert(t.id);
                    // A term without a sync id cannot be named in the wanted members, so its
                    // absence there is no sign of a removal. Treating it as one would take a word
                    // out of the list that the user has just added.
                    if (!t.syncId) present.push_back(t);  // not sent yet: stays
                    else if (!wantedIds.contains(t.id)) remove.push_back(t.id);
                }
                for (const auto& t : wanted)
                    if (!linkedIds.contains(t.id)) add.push_back(t.id);
                present.insert(present.end(), wanted.begin(), wanted.end());
                if (!add.empty() || !remove.empty()) lists.updateLinks(list.id, "words", add, remove);
            }
            // Has to follow the link changes, because `present` must describe the final
            // membership, and to precede the put, because it writes the agreed and awaited members
            // into the record being saved.
            if (u.serverMembers) confirmMembers(list, u, present, *u.serverMembers);
            lists.put(list);
        }
        return found;
    });
}

QCoro::Task<void> WordsSyncRepository::insertLists(std::vector<std::pair<WordList, std::set<QString>>> newLists) const {
    if (newLists.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] {
        auto lists = db->collection<WordList>();
        for (auto& [list, members] : newLists) {
            // Only terms that are already stored can be linked. The other members become awaited
            // through confirmMembers, and resolveAwaitingMembers links them when their terms have
            // arrived.
            const auto found = termsBySyncIds(*db, list.userId, members);
            confirmMembers(list, ListUpdate::write(), found, members);
            // A new list gets its id here, so the course and member links can only be set after
            // this line; confirmMembers comes before it so that its fields are saved in the same
            // write.
            lists.put(list);
            if (list.course && list.course->id != kUnsavedRecordId) lists.setLink(list.id, "course", list.course->id);
            std::vector<std::int64_t> termIds;
            for (const auto& t : found) termIds.push_back(t.id);
            lists.updateLinks(list.id, "words", termIds, {}, true);
        }
    });
}

QCoro::Task<void> WordsSyncRepository::deleteListsFromServer(std::vector<std::int64_t> ids) const {
    if (ids.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] {
        auto lists = db->collection<WordList>();
        for (const auto id : ids) {
            // Both links are cleared while the list still exists, so no link entries remain for an
            // id that is gone. The terms themselves stay. No tombstone is written, as the backend
            // already knows of the deletion, and ids are not compared with a user, so the caller
            // must pass lists of the current one.
            lists.updateLinks(id, "words", {}, {}, true);
            lists.setLink(id, "course", std::nullopt);
            lists.remove(id);
        }
    });
}

QCoro::Task<void> WordsSyncRepository::mergeListInto(QString userId, std::int64_t sourceId,
                                                     std::int64_t targetId) const {
    auto db = co_await database();
    db->writeTxn([&] {
        auto lists = db->collection<WordList>();
        auto source = lists.get(sourceId);
        auto target = lists.get(targetId);
        // Besides missing or foreign lists this stops a merge of a list into itself, which would
        // otherwise end with that list being removed as its own source.
        if (!source || !target || source->userId != userId || target->userId != userId || sourceId == targetId) return;
        const auto targetTerms = lists.linkedIds(targetId, "words");
        const std::set<std::int64_t> inTarget(targetTerms.begin(), targetTerms.end());
        std::vector<std::int64_t> add;
        // Links only what the target lacks: with target terms {1, 2} and source terms {2, 3}, just
        // 3 is added. Terms without a sync id move over as well, because the merge works with
        // local ids.
        for (const auto id : lists.linkedIds(sourceId, "words"))
            if (!inTarget.contains(id)) add.push_back(id);
        if (!add.empty()) lists.updateLinks(targetId, "words", add);
        // The target may now hold members the backend has not seen, so it is marked as changed and
        // goes up with a later push. The source is then unlinked and removed without a tombstone.
        markListChanged(*target);
        lists.put(*target);
        lists.updateLinks(sourceId, "words", {}, {}, true);
        lists.setLink(sourceId, "course", std::nullopt);
        lists.remove(sourceId);
    });
}

QCoro::Task<void> WordsSyncRepository::resolveAwaitingMembers(QString userId) const {
    auto db = co_await database();
    auto waiting = db->collection<WordList>()
                       .filter(WordListQuery::userIdEqualTo(userId) && WordListQuery::awaitingMembersIsNotNull())
                       .sortBy("id")
                       .findAll();
    // The usual case once all terms are here; it avoids opening a write transaction for nothing.
    if (waiting.empty()) co_return;
    db->writeTxn([&] {
        auto lists = db->collection<WordList>();
        for (auto& list : waiting) {
            const std::set<QString> awaited(list.awaitingMembers->begin(), list.awaitingMembers->end());
            const auto arrived = termsBySyncIds(*db, userId, awaited);
            // A list none of whose awaited terms has arrived is not rewritten.
            if (arrived.empty()) continue;
            std::vector<std::int64_t> termIds;
            for (const auto& t : arrived) termIds.push_back(t.id);
            lists.updateLinks(list.id, "words", termIds);
            const std::set<QString> arrivedIds = syncIdsOf(arrived);
            std::vector<QString> still;
            for (const auto& m : *list.awaitingMembers)
                if (!arrivedIds.contains(m)) still.push_back(m);
            // Going back to null takes the list out of the query above for the next call.
            list.awaitingMembers = still.empty() ? std::nullopt : std::optional(std::move(still));
            // The backend already counts the arrived terms as members, so they join the agreed set
            // instead of standing out as local additions. With agreed {a}, awaiting {b, c} and b
            // arriving, agreed becomes {a, b} and awaiting {c}. A list without an agreed set gets
            // none here, since a partial one would claim an agreement that was not reached.
            if (list.syncedMembers) {
                for (const auto& m : arrivedIds)
                    if (std::find(list.syncedMembers->begin(), list.syncedMembers->end(), m) == list.syncedMembers->end())
                        list.syncedMembers->push_back(m);
            }
            lists.put(list);
        }
    });
}

// ---- Lesson records -----------------------------------------------------------------------

QCoro::Task<std::vector<FlashcardsSession>> LessonsSyncRepository::pendingLessons(QString userId, int limit) const {
    auto db = co_await database();
    auto sessions = db->collection<FlashcardsSession>();
    // The query carries no limit because lessons without word statistics are only sorted out
    // below. With a limit in the query, a run of such lessons at the start could fill the batch
    // and keep the later ones from being sent.
    auto candidates = sessions
                          .filter(FlashcardsSessionQuery::userIdEqualTo(userId) && waitsToBeSent() &&
                                  Condition::link("course", syncableCourse()))
                          .sortBy("sessionStartedAt")
                          .findAll();
    std::vector<FlashcardsSession> out;
    for (auto& s : candidates) {
        // A lesson without any word result has nothing to send. It is skipped without touching its
        // marks, so it is considered again once it has some.
        if (s.wordStats.empty()) continue;
        s.course = sessions.loadLink<LearningCourse>(s.id, "course");
        out.push_back(std::move(s));
        if (std::ssize(out) >= limit) break;
    }
    co_return out;
}

QCoro::Task<std::map<std::int64_t, QString>> LessonsSyncRepository::assignSyncIds(
    std::map<std::int64_t, QString> ids) const {
    if (ids.empty()) co_return std::map<std::int64_t, QString>{};
    auto db = co_await database();
    co_return db->writeTxn([&] {
        std::map<std::int64_t, QString> inForce;
        auto sessions = db->collection<FlashcardsSession>();
        for (const auto& [id, syncId] : ids) {
            auto s = sessions.get(id);
            if (!s) continue;
            // An id that is already stored wins over the proposed one. The caller must therefore
            // send the id from the returned map, not its own proposal; this keeps a lesson's sync
            // id the same however often its sending is retried. A lesson deleted meanwhile is
            // missing from the map.
            if (!s->syncId) {
                s->syncId = syncId;
                sessions.put(*s);
            }
            inForce[id] = *s->syncId;
        }
        return inForce;
    });
}

QCoro::Task<std::map<std::int64_t, QString>> LessonsSyncRepository::wordSyncIds(
    std::vector<std::int64_t> termIds) const {
    termIds = distinct(std::move(termIds));
    if (termIds.empty()) co_return std::map<std::int64_t, QString>{};
    auto db = co_await database();
    std::map<std::int64_t, QString> out;
    // Terms that were deleted or have no sync id are simply absent from the map, so the caller has
    // to expect gaps.
    for (const auto& term : db->collection<WordIsar>().getAll(termIds))
        if (term && term->syncId) out[term->id] = *term->syncId;
    co_return out;
}

QCoro::Task<std::map<QString, std::int64_t>> LessonsSyncRepository::wordIdsBySyncId(QString userId,
                                                                                    std::set<QString> syncIds) const {
    if (syncIds.empty()) co_return std::map<QString, std::int64_t>{};
    auto db = co_await database();
    std::map<QString, std::int64_t> out;
    // The sync id can be read without a check because the query matched on it. If two terms share
    // one, emplace keeps the term with the lower id.
    for (const auto& t : termsBySyncIds(*db, userId, syncIds)) out.emplace(*t.syncId, t.id);
    co_return out;
}

QCoro::Task<std::map<QString, FlashcardsSession>> LessonsSyncRepository::lessonsBySyncId(
    QString userId, std::set<QString> syncIds) const {
    if (syncIds.empty()) co_return std::map<QString, FlashcardsSession>{};
    auto db = co_await database();
    std::map<QString, FlashcardsSession> out;
    // The id order together with emplace decides between duplicates: the oldest local record
    // represents the sync id, as in the term lookups.
    for (auto& s : db->collection<FlashcardsSession>()
                       .filter(FlashcardsSessionQuery::userIdEqualTo(userId) &&
                               Condition::anyOf("syncId", syncIdValues(syncIds)))
                       .sortBy("id")
                       .findAll())
        out.emplace(*s.syncId, std::move(s));
    co_return out;
}

QCoro::Task<void> LessonsSyncRepository::saveDownloaded(std::vector<FlashcardsSession> records) const {
    if (records.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] {
        auto sessions = db->collection<FlashcardsSession>();
        // A new record's course, or one given to a stored record (a mended course).
        for (auto& s : records) {
            // The whole record is written, so one meant to replace a stored lesson must carry that
            // lesson's id. A new one receives its id here, which the course link on the next line
            // needs.
            sessions.put(s);
            if (s.course && s.course->id != kUnsavedRecordId) sessions.setLink(s.id, "course", s.course->id);
        }
    });
}

QCoro::Task<void> LessonsSyncRepository::confirmLessons(std::map<std::int64_t, Confirmation> confirmations) const {
    if (confirmations.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] {
        auto sessions = db->collection<FlashcardsSession>();
        for (const auto& [id, c] : confirmations) {
            auto s = sessions.get(id);
            if (!s) continue;
            // The ids are stored even if the lesson changed while the request was under way, since
            // the backend does hold the record now and the next upload has to refer to it.
            s->remoteId = c.remoteId;
            s->syncId = c.syncId;
            // The waiting mark is cleared only for the state that was sent. If a lesson was sent
            // as updated at 10:00 and changed again at 10:01, the times differ, syncPending stays
            // as it is and the newer state can still go up.
            if (s->sessionUpdatedAt == c.sentUpdatedAt) {
                s->syncPending = false;
                s->syncRejected = false;
            }
            sessions.put(*s);
        }
    });
}

QCoro::Task<void> LessonsSyncRepository::rejectLessons(std::map<std::int64_t, Instant> sentUpdatedAt) const {
    if (sentUpdatedAt.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] {
        auto sessions = db->collection<FlashcardsSession>();
        for (const auto& [id, sent] : sentUpdatedAt) {
            auto s = sessions.get(id);
            // The rejection concerns the content that was sent. A lesson changed since then is
            // left alone, so its new content gets its own attempt.
            if (!s || s->sessionUpdatedAt != sent) continue;
            s->syncPending = false;
            // This mark, not the cleared syncPending, is what keeps a lesson without a remote id
            // out of pendingLessons; confirmLessons takes it off again after an accepted upload.
            s->syncRejected = true;
            sessions.put(*s);
        }
    });
}

QCoro::Task<void> LessonsSyncRepository::forgetRemoteIds(std::set<std::int64_t> ids) const {
    if (ids.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] {
        auto sessions = db->collection<FlashcardsSession>();
        for (const std::int64_t id : ids) {
            auto s = sessions.get(id);
            if (!s) continue;
            // With the remote id gone and the pending mark set, the lesson is offered for upload
            // like one the backend has not seen. The sync id is kept, so it is still recognised as
            // the same lesson.
            s->remoteId.reset();
            s->syncPending = true;
            sessions.put(*s);
        }
    });
}

}  // namespace tavirol
