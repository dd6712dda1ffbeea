/*
 * Reads and writes word lists with their links to a course and to member words. The methods that
 * save or change a list mark it as changed before the write and signal a local change after the
 * commit. Deletions are recorded from the rows read beforehand, then the rows go and the signal
 * follows. Creating the favourites list does neither. A list's language pair is judged by its live
 * linked course; the favourites lookup and the listener also accept a list without a course by its
 * own pair text.
 */
#include "shared/repositories/word_lists_repository.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "shared/repositories/course_linking.h"
#include "shared/services/words_sync/words_sync_repository.h"

namespace tavirol {

namespace {

using isar::Condition;

// The condition goes through the linked course, so a list without a course, or with a deleted one,
// does not match. caseSensitive applies to the comparison of the normalized pair alone.
Condition ofPair(const LanguagePair& pair, bool caseSensitive) {
    return WordListQuery::course(
        LearningCourseQuery::normalizedLanguagePairEqualTo(CourseLinking::normalizedPair(LanguagePairX::stringValue(pair)),
                                                           caseSensitive) &&
        LearningCourseQuery::deletedAtIsNull());
}

// The reading methods pass their results through these two overloads, so that callers get lists
// with their links loaded. An empty result stays empty.
std::vector<WordList> withLinks(isar::Isar& db, std::vector<WordList> lists) {
    for (auto& l : lists) WordListLinks::load(db, l);
    return lists;
}

std::optional<WordList> withLinks(isar::Isar& db, std::optional<WordList> list) {
    if (list) WordListLinks::load(db, *list);
    return list;
}

// Writes the list and its course link (inside the caller's transaction).
void putWithCourse(isar::Isar& db, WordList& list) {
    auto lists = db.collection<WordList>();
    // The put comes first because a new list has no id to link from until it is stored. No link is
    // written for a list without a course.
    lists.put(list);
    if (list.course) lists.setLink(list.id, "course", list.course->id);
}

}  // namespace

QString WordListsRepository::owner() { return currentUserPod().uid().value_or(QStringLiteral("Unknown")); }

// Gives each list a course that fits its pair and user. One resolver serves the whole batch.
// saveList runs this before it opens its write transaction.
void WordListsRepository::ensureCourseForLists(isar::Isar& db, std::vector<WordList>& lists) {
    CourseLinking::Resolver resolver(db);
    auto collection = db.collection<WordList>();
    for (auto& list : lists) {
        // For a stored list the link in the database replaces whatever course the caller put in
        // the object; a new list keeps the caller's course.
        if (list.id != kUnsavedRecordId) list.course = collection.loadLink<LearningCourse>(list.id, "course");
        const QString normalized = CourseLinking::normalizedPair(list.languagePair);
        // A course with the unsaved id has no row to link to, so it is not accepted even when its
        // pair and user match.
        if (list.course && list.course->id != kUnsavedRecordId &&
            CourseLinking::matches(*list.course, normalized, list.userId)) {
            continue;
        }
        // When the resolver gives no course, the list keeps the one it had, or none.
        if (auto course = resolver.courseFor(list.languagePair, list.userId)) list.course = std::move(*course);
    }
}

QCoro::Task<std::int64_t> WordListsRepository::save(WordList list) const {
    QCoro::Task<std::vector<std::int64_t>> saving = saveList({std::move(list)});
    const auto ids = co_await std::move(saving);
    // saveList gives one id for each list passed in, so a single list always has a front.
    co_return ids.front();
}

QCoro::Task<std::vector<std::int64_t>> WordListsRepository::saveList(std::vector<WordList> lists) const {
    if (lists.empty()) co_return std::vector<std::int64_t>{};
    auto db = co_await database();
    ensureCourseForLists(*db, lists);
    const Instant now = clockPod().now();
    for (auto& l : lists) WordsSyncRepository::markListChanged(l, now);
    std::vector<std::int64_t> ids;
    db->writeTxn([&] {
        // Asked inside the transaction, so the answer about which lists are gone still holds when
        // the rows are put.
        const auto gone = WordsSyncRepository::keepListSyncState(*db, lists);
        for (auto& l : lists) {
            // A list that is gone is not put back, but its id is still added, so ids match the
            // input by position: three lists with the second gone give three ids. For a new list
            // the id exists only after the put.
            if (!gone.contains(l.id)) putWithCourse(*db, l);
            ids.push_back(l.id);
        }
    });
    WordsSyncRepository::notifyLocalChange();
    co_return ids;
}

QCoro::Task<void> WordListsRepository::updateWordListLinkedWords(WordList list) const {
    auto db = co_await database();
    WordsSyncRepository::markListChanged(list);
    db->writeTxn([&] {
        std::vector<WordList> one{list};
        const auto gone = WordsSyncRepository::keepListSyncState(*db, one);
        // This leaves only the lambda; the local-change signal below is still sent.
        if (gone.contains(one.front().id)) return;
        WordList& l = one.front();
        std::vector<std::int64_t> members;
        for (auto& w : l.words) {
            // A word that is not stored yet must be stored first, to have an id that the list can
            // link to.
            if (w.id == kUnsavedRecordId) WordIsarLinks::putWithLinks(*db, w);
            // Repeated words are linked once, in order of first appearance: ids 4, 9, 4 become 4,
            // 9.
            if (std::find(members.begin(), members.end(), w.id) == members.end()) members.push_back(w.id);
        }
        auto lists = db->collection<WordList>();
        lists.put(l);
        // Hands over the whole wanted membership, not a difference. The course link is not written
        // here.
        lists.updateLinks(l.id, "words", members, {}, true);
    });
    WordsSyncRepository::notifyLocalChange();
}

QCoro::Task<void> WordListsRepository::addWordIdsToWordLists(
    QHash<std::int64_t, std::vector<std::int64_t>> termIdsByList) const {
    if (termIdsByList.isEmpty()) co_return;
    auto db = co_await database();
    // The result tells whether any list was marked, so a call that changes nothing sends no
    // signal.
    const bool changed = db->writeTxn([&] { return addWordIdsWithin(*db, termIdsByList); });
    if (changed) WordsSyncRepository::notifyLocalChange();
}

// Opens no transaction and sends no signal, which lets a caller make it part of a larger write;
// both are then the caller's task.
bool WordListsRepository::addWordIdsWithin(isar::Isar& db,
                                           const QHash<std::int64_t, std::vector<std::int64_t>>& termIdsByList) {
    auto lists = db.collection<WordList>();
    std::vector<std::int64_t> ids;
    for (auto it = termIdsByList.cbegin(); it != termIdsByList.cend(); ++it) {
        // A list with no terms to add is left out, so it is not marked for sync. {7: [1, 2], 8:
        // []} marks list 7 and adds the pairs (7, 1) and (7, 2).
        if (!it.value().empty()) ids.push_back(it.key());
    }
    // Only the sync columns change, the same for every list: one statement marks them all.
    WordList marked;
    WordsSyncRepository::markListChanged(marked);
    // Only the ids given back here get members. They come from the keys of termIdsByList, which is
    // why the lookup below can be dereferenced without a check.
    const auto changed = lists.updateProperties(ids, marked, WordsSyncRepository::changeMarkProperties());
    if (changed.empty()) return false;
    // The lists' new members, list after list, go in many to a statement.
    std::vector<std::pair<std::int64_t, std::int64_t>> members;
    for (const auto id : changed) {
        for (const auto termId : *termIdsByList.constFind(id)) members.emplace_back(id, termId);
    }
    lists.addLinks("words", members);
    return true;
}

QCoro::Task<void> WordListsRepository::rename(std::int64_t id, QString newName) const {
    auto db = co_await database();
    const bool renamed = db->writeTxn([&] {
        auto lists = db->collection<WordList>();
        // Read inside the write transaction, so the put below cannot overwrite a change committed
        // between the read and the write.
        auto list = lists.get(id);
        // A missing list or an unchanged name ends without a write, a sync mark or a signal.
        if (!list || list->wordListName == newName) return false;
        list->wordListName = newName;
        WordsSyncRepository::markListChanged(*list);
        lists.put(*list);
        return true;
    });
    if (renamed) WordsSyncRepository::notifyLocalChange();
}

QCoro::Task<bool> WordListsRepository::deleteById(std::int64_t id) const {
    auto db = co_await database();
    auto lists = db->collection<WordList>();
    const auto list = lists.get(id);
    if (!list) co_return false;
    // The record is made from the row just read, so it comes before the removal.
    WordsSyncRepository::recordListDeletions(*db, {*list});
    db->writeTxn([&] { lists.remove(id); });
    WordsSyncRepository::notifyLocalChange();
    co_return true;
}

QCoro::Task<std::int64_t> WordListsRepository::deleteByUserIdAndCourseId(QString userId, std::int64_t courseId) const {
    auto db = co_await database();
    auto lists = db->collection<WordList>();
    // Lists are chosen by the id of the linked course, not by their pair text, so a list without a
    // course is not touched.
    const auto found =
        lists.filter(WordListQuery::userIdEqualTo(userId) && WordListQuery::course(LearningCourseQuery::idEqualTo(courseId)))
            .findAll();
    // Nothing found means nothing recorded, removed or signalled.
    if (found.empty()) co_return 0;
    WordsSyncRepository::recordListDeletions(*db, found);
    std::vector<std::int64_t> ids;
    for (const auto& l : found) ids.push_back(l.id);
    db->writeTxn([&] { lists.removeAll(ids); });
    WordsSyncRepository::notifyLocalChange();
    co_return static_cast<std::int64_t>(ids.size());
}

// The name is compared without regard to case, so "Travel" finds "travel", while the normalized
// pair must match exactly.
QCoro::Task<std::optional<WordList>> WordListsRepository::getWordListByName(LanguagePair pair, QString name) const {
    auto db = co_await database();
    co_return withLinks(*db, db->collection<WordList>()
                                 .filter(WordListQuery::userIdEqualTo(owner()) &&
                                         WordListQuery::wordListNameEqualTo(name, false) && ofPair(pair, true))
                                 .findFirst());
}

// Both the source and the id within it must match, so equal ids from two sources stay apart. Here
// the pair is compared without regard to case.
QCoro::Task<std::optional<WordList>> WordListsRepository::getWordListBySourceId(LanguagePair pair, QString sourceId,
                                                                                WordListSource source) const {
    auto db = co_await database();
    co_return withLinks(*db, db->collection<WordList>()
                                 .filter(WordListQuery::userIdEqualTo(owner()) && WordListQuery::sourceEqualTo(source) &&
                                         WordListQuery::sourceIdEqualTo(sourceId) && ofPair(pair, false))
                                 .findFirst());
}

// Searches the lists of the term's own user, not of the signed-in one, and without a pair
// condition.
QCoro::Task<std::vector<WordList>> WordListsRepository::getWordListsContainingWord(WordIsar term) const {
    auto db = co_await database();
    co_return withLinks(*db, db->collection<WordList>()
                                 .filter(WordListQuery::userIdEqualTo(term.userId) &&
                                         WordListQuery::words(Condition::idEqualTo(term.id)))
                                 .findAll());
}

QCoro::Task<std::vector<WordList>> WordListsRepository::getWordListsContainingAnyWordIds(QSet<std::int64_t> ids,
                                                                                       QString userId) const {
    // With no ids there is nothing a list could contain, so the database is not opened.
    if (ids.isEmpty()) co_return std::vector<WordList>{};
    auto db = co_await database();
    std::vector<isar::Value> values;
    for (const auto id : ids) values.emplace_back(id);
    co_return withLinks(*db, db->collection<WordList>()
                                 .filter(WordListQuery::userIdEqualTo(userId) &&
                                         WordListQuery::words(Condition::anyOf("id", std::move(values))))
                                 .findAll());
}

QCoro::Task<WordList> WordListsRepository::getOrCreateFavouriteList(std::optional<LearningCourse> course,
                                                                    LanguagePair pair) const {
    auto db = co_await database();
    auto lists = db->collection<WordList>();
    const QString me = owner();
    const QString normalized = CourseLinking::normalizedPair(LanguagePairX::stringValue(pair));
    // A list made while nobody was signed in has no course: its own pair text decides.
    for (auto& l : lists.filter(WordListQuery::userIdEqualTo(me) && WordListQuery::wordListNameEqualTo(kFavorites)).findAll()) {
        const auto linked = lists.loadLink<LearningCourse>(l.id, "course");
        // A list linked to a deleted course does not count even when its own pair text fits, so
        // the search goes on and may end in a new list.
        const bool samePair = linked ? (!linked->deletedAt && linked->normalizedLanguagePair == normalized)
                                     : CourseLinking::normalizedPair(l.languagePair) == normalized;
        if (samePair) co_return *withLinks(*db, std::optional<WordList>(std::move(l)));
    }
    WordList created = WordList::create(kFavorites, {.course = course, .languagePair = pair, .source = WordListSource::createdByApp});
    // When no course was given the list is stored without a link, and the next call finds it again
    // by its pair text.
    db->writeTxn([&] { putWithCourse(*db, created); });
    co_return created;
}

QCoro::Task<void> WordListsRepository::listenWordLists(LanguagePair pair, std::optional<LearningCourse> course,
                                                       QObject* context,
                                                       std::function<void(std::vector<WordList>)> onLists) const {
    // The favourites list is made before the first read, so the first result already holds it when
    // its course or pair text fits.
    QCoro::Task<WordList> favourites = getOrCreateFavouriteList(course, pair);
    co_await std::move(favourites);
    auto db = co_await database();
    QPointer<QObject> guard(context);
    if (!guard) co_return;
    // The user is fixed at this point; a later sign-in as someone else does not change what this
    // listener reads.
    const QString me = owner();
    const QString normalized = CourseLinking::normalizedPair(LanguagePairX::stringValue(pair));
    // Each call queries afresh with the captured user and pair. The pair is checked here and not
    // in the query, because a course condition would lose the lists that have no course.
    auto read = [db, me, normalized, pair] {
        auto lists = db->collection<WordList>();
        std::vector<WordList> out;
        for (auto& l : lists.filter(WordListQuery::userIdEqualTo(me)).findAll()) {
            const auto linked = lists.loadLink<LearningCourse>(l.id, "course");
            const bool samePair = linked ? (!linked->deletedAt && linked->normalizedLanguagePair == normalized)
                                         : CourseLinking::normalizedPair(l.languagePair) == normalized;
            if (samePair) out.push_back(std::move(l));
        }
        return withLinks(*db, std::move(out));
    };
    // Delivers the present state at once, since the watcher registered next runs only on later
    // changes.
    onLists(read());
    db->collection<WordList>().watchLazy(context, [read, onLists] { onLists(read()); });
}

}  // namespace tavirol
