/*
 * Stores flashcard lessons, ties each to its learning course and answers questions about a user's
 * lessons by course, time and progress. A save runs in two stages: prepareForSave finds or makes
 * the course outside any write transaction, then writeWithin puts the record and its link inside
 * one. The reads by course go through the course link and skip soft-deleted courses. The listeners
 * deliver a first result and then read again when the lesson collection changes;
 * LessonStartsReader keeps that cheap by remembering which lessons have entries.
 */
#include "shared/repositories/flashcards_sessions_repository.h"

#include "base/time/clock.h"
#include "shared/extensions/date_time_x.h"
#include "shared/repositories/course_linking.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <QPointer>
#include <sqlite3.h>

namespace tavirol {

using isar::Condition;

// Must run outside a write transaction, because the resolver may open one of its own to store a
// new course. One resolver serves the whole batch, so lessons with the same pair and owner share a
// course.
void FlashcardsSessionsRepository::ensureCourseForSessions(isar::Isar& db, std::vector<FlashcardsSession>& sessions) {
    CourseLinking::Resolver resolver(db);
    auto collection = db.collection<FlashcardsSession>();
    for (auto& s : sessions) {
        // For a stored lesson the link in the database replaces whatever course the caller's copy
        // carries.
        if (s.id != kUnsavedRecordId) s.course = collection.loadLink<LearningCourse>(s.id, "course");
        const QString normalized = CourseLinking::normalizedPair(s.languagePairString);
        // The present course is kept only when it is stored, live, and agrees with the lesson's
        // pair and owner. A lesson whose pair text or user changed is linked afresh.
        if (s.course && s.course->id != kUnsavedRecordId && CourseLinking::matches(*s.course, normalized, s.userId)) {
            continue;
        }
        // A pair text that does not parse gives none, and the lesson keeps the course it had.
        if (auto course = resolver.courseFor(s.languagePairString, s.userId)) s.course = std::move(*course);
    }
}

QCoro::Task<std::int64_t> FlashcardsSessionsRepository::save(FlashcardsSession session) const {
    auto db = co_await database();
    prepareForSave(*db, session);
    const std::int64_t id = db->writeTxn([&] { return writeWithin(*db, std::move(session)); });
    // Called after the transaction has returned, so the lesson is already written when sync hears
    // of it.
    WordsSyncRepository::notifyLocalChange();
    co_return id;
}

// First half of a save, to be called before the write transaction is opened. The session is moved
// into a one-element list and back because the course step works on lists.
void FlashcardsSessionsRepository::prepareForSave(isar::Isar& db, FlashcardsSession& session) {
    std::vector<FlashcardsSession> one{std::move(session)};
    ensureCourseForSessions(db, one);
    LessonsSyncRepository::markChanged(one.front());
    session = std::move(one.front());
}

// Second half of a save: the caller must already hold the write transaction and have run
// prepareForSave.
std::int64_t FlashcardsSessionsRepository::writeWithin(isar::Isar& db, FlashcardsSession session) {
    std::vector<FlashcardsSession> one{std::move(session)};
    // Comes before put, while the database still holds the earlier version of the lesson.
    LessonsSyncRepository::keepSyncState(db, one);
    auto collection = db.collection<FlashcardsSession>();
    const std::int64_t stored = collection.put(one.front());
    // The link needs the id that put gives, so it is set second. A lesson without a course leaves
    // the stored link untouched.
    if (one.front().course) collection.setLink(stored, "course", one.front().course->id);
    return stored;
}

namespace {

// Whether stored entries hold at least one entry; an unreadable value reads as none, as it
// does for a whole record.
constexpr const char* kHasEntries =
    "CASE WHEN json_valid(t0.\"wordStats\") THEN COALESCE(json_array_length(t0.\"wordStats\"), 0) > 0 ELSE 0 END";

}  // namespace

LessonStartsReader::LessonStartsReader(std::shared_ptr<isar::Isar> db, std::int64_t courseId, QString userId,
                                       QObject* context)
    : db_(std::move(db)),
      courseId_(courseId),
      userId_(std::move(userId)),
      hasEntries_(std::make_shared<std::unordered_map<isar::Id, bool>>()) {
    // Drops the remembered answer for a lesson as soon as it changes, so the next read() looks at
    // its entries again. The lambda holds the shared map rather than the reader, so it stays valid
    // if the reader goes first; the connection ends with the context.
    QObject::connect(db_.get(), &isar::Isar::objectChanged, context,
                     [known = hasEntries_](const QString& collection, qint64 id) {
                         if (collection == QLatin1String("FlashcardsSession")) known->erase(id);
                     });
}

Condition LessonStartsReader::lessons() const {
    return FlashcardsSessionQuery::userIdEqualTo(userId_) &&
           Condition::link("course", LearningCourseQuery::idEqualTo(courseId_) && LearningCourseQuery::deletedAtIsNull());
}

// Reads only ids, start times and offsets. It neither uses nor fills the remembered answers,
// leaves hasEntries at its default, and asks for no particular order.
std::vector<LessonStartRow> LessonStartsReader::readStarts() const {
    const auto& table = db_->table("FlashcardsSession");
    std::vector<isar::Value> params;
    // compileWhere appends to params the values that bindAll later binds. The alias t0 is also the
    // name kHasEntries uses for the table.
    const std::string sql = "SELECT t0.id, t0.\"sessionStartedAt\", t0.\"timeZoneOffsetMinutes\" FROM " + table.quoted +
                            " AS t0 WHERE " + db_->compileWhere(table, lessons(), params);
    std::vector<LessonStartRow> rows;
    isar::Statement st = db_->prepare(sql);
    st.bindAll(params);
    while (st.step()) {
        sqlite3_stmt* s = st.get();
        LessonStartRow row;
        row.id = sqlite3_column_int64(s, 0);
        row.start = Instant::fromMicros(sqlite3_column_int64(s, 1));
        // SQLite would hand back 0 for NULL, which is also a real offset, so the type is checked
        // first.
        if (sqlite3_column_type(s, 2) != SQLITE_NULL) row.offsetMinutes = sqlite3_column_int64(s, 2);
        rows.push_back(row);
    }
    return rows;
}

// Runs in one of two ways. With nothing remembered, a single query computes the entry flag for
// every row; otherwise the main query leaves the entries column out, and only lessons missing from
// the map are looked up afterwards.
std::vector<LessonStartRow> LessonStartsReader::read() {
    const auto& table = db_->table("FlashcardsSession");
    const Condition c = lessons();
    std::vector<isar::Value> params;
    // The entries are the large column: decoded only for lessons not known yet.
    const bool first = hasEntries_->empty();
    const std::string sql = "SELECT t0.id, t0.\"sessionStartedAt\", t0.\"timeZoneOffsetMinutes\"" +
                            (first ? ", " + std::string(kHasEntries) : std::string()) + " FROM " + table.quoted +
                            " AS t0 WHERE " + db_->compileWhere(table, c, params) +
                            db_->compileOrder(table, {{"sessionStartedAt", true}});
    std::vector<LessonStartRow> rows;
    // Positions are kept rather than pointers, since rows may move in memory as it grows.
    std::vector<std::pair<std::size_t, isar::Id>> unknown;
    {
        isar::Statement st = db_->prepare(sql);
        st.bindAll(params);
        while (st.step()) {
            sqlite3_stmt* s = st.get();
            const isar::Id id = sqlite3_column_int64(s, 0);
            LessonStartRow row;
            row.id = id;
            row.start = Instant::fromMicros(sqlite3_column_int64(s, 1));
            if (sqlite3_column_type(s, 2) != SQLITE_NULL) row.offsetMinutes = sqlite3_column_int64(s, 2);
            if (first) {
                // Column 3 exists only in the first form of the query, so it may be read only in
                // this branch.
                row.hasEntries = sqlite3_column_int(s, 3) != 0;
                (*hasEntries_)[id] = row.hasEntries;
            } else if (auto known = hasEntries_->find(id); known != hasEntries_->end()) {
                row.hasEntries = known->second;
            } else {
                // Taken before the push_back below, the size is the position this row is about to
                // get: with four rows already read, it is 4.
                unknown.emplace_back(rows.size(), id);
            }
            rows.push_back(row);
        }
    }
    if (!unknown.empty()) {
        isar::Statement st =
            db_->prepare("SELECT " + std::string(kHasEntries) + " FROM " + table.quoted + " AS t0 WHERE t0.id = ?");
        // If one lesson of 300 changed, this runs once and the other 299 flags come from the map.
        for (const auto& [index, id] : unknown) {
            st.bind(1, isar::Value(id));
            // A lesson whose row is no longer found counts as having no entries.
            const bool has = st.step() && sqlite3_column_int(st.get(), 0) != 0;
            // A stepped statement has to be reset before SQLite accepts a new value for its
            // parameter on the next round.
            sqlite3_reset(st.get());
            rows[index].hasEntries = has;
            (*hasEntries_)[id] = has;
        }
    }
    return rows;
}

QCoro::Task<void> FlashcardsSessionsRepository::listenLessonStartsForCourseAndUserId(
    LearningCourse course, QString userId, QObject* context,
    std::function<void(std::vector<LessonStartRow>)> onRows) const {
    // The context may be destroyed while the database is being awaited; the guard then turns null,
    // and nothing is called or registered.
    QPointer<QObject> guard(context);
    // No lesson can be matched to an unsaved or deleted course, so the caller gets one empty list
    // and no watch is set up.
    if (course.id == kUnsavedRecordId || course.deletedAt) {
        if (guard) onRows({});
        co_return;
    }
    auto db = co_await database();
    if (!guard) co_return;
    // The watch callback shares ownership of the reader and the last rows, which keeps them alive
    // after this coroutine ends.
    auto reader = std::make_shared<LessonStartsReader>(db, course.id, userId, context);
    auto last = std::make_shared<std::vector<LessonStartRow>>(reader->read());
    onRows(*last);
    db->collection<FlashcardsSession>().watchLazy(context, [reader, last, onRows] {
        auto rows = reader->read();
        // Changes to other users' or courses' lessons also wake the watch; equal rows are not
        // passed on.
        if (rows == *last) return;
        *last = rows;
        onRows(std::move(rows));
    });
}

QCoro::Task<void> FlashcardsSessionsRepository::listenSessionsForCourseAndUserId(
    LearningCourse course, QString userId, QObject* context,
    std::function<void(std::vector<FlashcardsSession>)> onSessions) const {
    QPointer<QObject> guard(context);
    if (course.id == kUnsavedRecordId || course.deletedAt) {
        if (guard) onSessions({});
        co_return;
    }
    auto db = co_await database();
    if (!guard) co_return;
    // Captures copies, so the watch can repeat the read later. The course is the one given at the
    // call, and later edits to it do not show in the sessions.
    auto read = [db, course, userId] {
        auto sessions = db->collection<FlashcardsSession>()
                            .filter(FlashcardsSessionQuery::userIdEqualTo(userId) &&
                                    Condition::link("course", LearningCourseQuery::idEqualTo(course.id) &&
                                                                  LearningCourseQuery::deletedAtIsNull()))
                            .sortByDesc("sessionStartedAt")
                            .findAll();
        // The query matches on the link without filling the field, so the known course is put in
        // directly instead of loading it for each lesson.
        for (auto& s : sessions) s.course = course;
        return sessions;
    };
    onSessions(read());
    db->collection<FlashcardsSession>().watchLazy(context, [read, onSessions] { onSessions(read()); });
}

// Shared by the session getters below; results run from the latest start to the earliest. A
// negative limit means no limit.
QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsRepository::query(LearningCourse course, QString userId,
                                                                                std::optional<Instant> start,
                                                                                std::optional<Instant> end,
                                                                                std::int64_t limit) const {
    if (course.id == kUnsavedRecordId || course.deletedAt) co_return std::vector<FlashcardsSession>{};
    auto db = co_await database();
    Condition c = FlashcardsSessionQuery::userIdEqualTo(userId) &&
                  Condition::link("course", LearningCourseQuery::idEqualTo(course.id) && LearningCourseQuery::deletedAtIsNull());
    // Two bounds are used exactly as given, so callers round them first. A lone bound is widened
    // here to the edge of its local day: an end of 14:30 takes in the rest of that day.
    if (start && end) {
        c = std::move(c) && Condition::between("sessionStartedAt", *start, *end);
    } else if (end) {
        c = std::move(c) && Condition::lessThan("sessionStartedAt", DateTimeX::endOfDay(end->toLocal()));
    } else if (start) {
        c = std::move(c) &&
            Condition::greaterThan("sessionStartedAt", DateTimeX::startOfDayInstant(start->toLocal()));
    }
    auto found = db->collection<FlashcardsSession>().filter(std::move(c)).sortByDesc("sessionStartedAt");
    if (limit >= 0) found.limit(limit);
    auto sessions = found.findAll();
    for (auto& s : sessions) s.course = course;
    co_return sessions;
}

QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsRepository::getSessionsForCourseAndUserId(
    LearningCourse course, QString userId) const {
    co_return co_await query(std::move(course), std::move(userId), std::nullopt, std::nullopt);
}

QCoro::Task<std::optional<FlashcardsSession>> FlashcardsSessionsRepository::getLastSessionForCourseAndUserId(
    LearningCourse course, QString userId) const {
    // With the latest start first, a limit of 1 yields the last session.
    auto reading = query(std::move(course), std::move(userId), std::nullopt, std::nullopt, 1);
    std::vector<FlashcardsSession> sessions = co_await reading;
    if (sessions.empty()) co_return std::nullopt;
    std::optional<FlashcardsSession> last(std::move(sessions.front()));
    co_return last;
}

QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsRepository::getSessionsForLastPeriodAndCourseAndUserId(
    LearningCourse course, QString userId, std::optional<std::int64_t> durationMicros) const {
    const Instant now = clockPod().now();
    std::optional<Instant> start;
    // The start is then moved back to the beginning of its local day. A duration of 86,400,000,000
    // microseconds (24 hours) at 15:00 on Tuesday reaches back to Monday 15:00 and so covers all
    // of Monday and Tuesday.
    if (durationMicros) start = now.addMicros(-*durationMicros);
    if (start) {
        auto querying = query(std::move(course), std::move(userId),
                              DateTimeX::startOfDayInstant(start->toLocal()),
                              DateTimeX::endOfDay(now.toLocal()));
        co_return co_await std::move(querying);
    }
    // Without a duration only the end is passed, which query() extends to the end of today.
    co_return co_await query(std::move(course), std::move(userId), std::nullopt, now);
}

QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsRepository::getSessionsForDayAndCourseAndUserId(
    Instant day, LearningCourse course, QString userId) const {
    auto querying = query(std::move(course), std::move(userId),
                          DateTimeX::startOfDayInstant(day.toLocal()),
                          DateTimeX::endOfDay(day.toLocal()));
    co_return co_await std::move(querying);
}

QCoro::Task<std::int64_t> FlashcardsSessionsRepository::countFinishedSessions(QString userId) const {
    auto db = co_await database();
    co_return db->collection<FlashcardsSession>()
        .filter(FlashcardsSessionQuery::userIdEqualTo(userId) &&
                Condition::equalTo("completionStatus", SessionCompletionStatuses::toStored(SessionCompletionStatus::completed)))
        .count();
}

// Fetches just the entries column, then counts the lessons where it is not empty, so lessons
// opened but never answered do not count.
QCoro::Task<std::int64_t> FlashcardsSessionsRepository::countAnsweredSessionsBefore(QString userId, Instant time) const {
    auto db = co_await database();
    const auto stats = FlashcardsSessionQuery::wordStatsProperty(
        db->collection<FlashcardsSession>().filter(FlashcardsSessionQuery::userIdEqualTo(userId) &&
                                                   Condition::lessThan("sessionStartedAt", time)));
    std::int64_t n = 0;
    for (const auto& s : stats) n += s.empty() ? 0 : 1;
    co_return n;
}

QCoro::Task<std::optional<Instant>> FlashcardsSessionsRepository::lastAnsweredAt(QString userId) const {
    auto db = co_await database();
    for (const auto& s : db->collection<FlashcardsSession>()
                             .filter(FlashcardsSessionQuery::userIdEqualTo(userId))
                             .sortByDesc("sessionUpdatedAt")
                             .findAll()) {
        // The newest update with entries wins: if the lesson updated at 12:00 is empty and the one
        // at 11:00 has answers, the result is 11:00.
        if (!s.wordStats.empty()) co_return s.sessionUpdatedAt;
    }
    co_return std::nullopt;
}

// Unlike the reads above, the link condition does not ask for a live course, so lessons of a
// soft-deleted course are removed too.
QCoro::Task<std::int64_t> FlashcardsSessionsRepository::deleteByUserIdAndCourseId(QString userId,
                                                                                  std::int64_t courseId) const {
    auto db = co_await database();
    auto q = db->collection<FlashcardsSession>().filter(FlashcardsSessionQuery::userIdEqualTo(userId) &&
                                                        Condition::link("course", LearningCourseQuery::idEqualTo(courseId)));
    // Avoids opening a write transaction when there is nothing to delete.
    if (q.count() == 0) co_return 0;
    co_return db->writeTxn([&] { return q.deleteAll(); });
}

}  // namespace tavirol
