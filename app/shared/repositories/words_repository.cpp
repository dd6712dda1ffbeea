#include "shared/repositories/words_repository.h"

#include "base/async/deck_work_pool.h"
#include "base/async/in_background.h"
#include "base/time/clock.h"
#include "shared/repositories/course_linking.h"
#include "shared/repositories/terms_reader.h"
#include "shared/repositories/word_picture_state.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QThreadPool>
#include <QHash>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>
#include <sqlite3.h>

namespace tavirol {

namespace {

using isar::Condition;

Condition liveCourse() { return LearningCourseQuery::deletedAtIsNull(); }

// The course condition of a pair: a live course of its normalised key, ignoring case.
Condition liveCourseOfPair(const LanguagePair& pair) {
    return WordIsarQuery::course(
        LearningCourseQuery::normalizedLanguagePairEqualTo(
            CourseLinking::normalizedPair(LanguagePairX::stringValue(pair)), false) &&
        liveCourse());
}

Condition noCourseOrLive() { return WordIsarQuery::courseIsNull() || WordIsarQuery::course(liveCourse()); }

// Values by id in a list sorted by id, one per id. A lookup starts where the previous one
// ended, so asking in ascending order (the terms of a read come in id order) walks the list
// once instead of hashing every id.
template <class V>
class ById {
public:
    using Row = std::pair<std::int64_t, V>;

    ById() = default;
    // `rows` sorted by id, each id once.
    explicit ById(std::vector<Row> rows) : rows_(std::move(rows)) {}

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const std::vector<Row>& rows() const { return rows_; }

    // The value of `id`, or nullptr.
    const V* find(std::int64_t id) const {
        const std::size_t n = rows_.size();
        std::size_t at = cursor_ < n && rows_[cursor_].first <= id ? cursor_ : 0;
        // A few steps forward find the next id of an ascending walk; a jump searches.
        for (std::size_t steps = 0; at < n && rows_[at].first < id && steps < 4; ++steps) ++at;
        if (at < n && rows_[at].first < id) {
            at = static_cast<std::size_t>(
                std::lower_bound(rows_.begin() + static_cast<std::ptrdiff_t>(at), rows_.end(), id,
                                 [](const Row& row, std::int64_t key) { return row.first < key; }) -
                rows_.begin());
        }
        cursor_ = at;
        return at < n && rows_[at].first == id ? &rows_[at].second : nullptr;
    }

private:
    std::vector<Row> rows_;
    mutable std::size_t cursor_ = 0;
};

// Rows (id, value) in the order read, made one per id, sorted by id: of the rows of one id
// the last read stays, as a map filled row by row keeps it.
template <class V>
ById<V> byIdKeepingLast(std::vector<std::pair<std::int64_t, V>> rows) {
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(rows.begin(), rows.end(), byKey)) std::stable_sort(rows.begin(), rows.end(), byKey);
    // Of each run of one id, the last row moves to the run's place in the output.
    std::size_t out = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + 1 < rows.size() && rows[i + 1].first == rows[i].first) continue;
        if (out != i) rows[out] = std::move(rows[i]);
        ++out;
    }
    rows.resize(out);
    return ById<V>(std::move(rows));
}

using LinkRows = ById<std::int64_t>;

// Every row of a single-link table: source id -> target id (one query).
LinkRows linkRows(isar::Isar& db, const char* table) {
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    isar::Statement st = db.prepare(std::string("SELECT src, dst FROM \"") + table + "\"");
    while (st.step()) rows.emplace_back(sqlite3_column_int64(st.get(), 0), sqlite3_column_int64(st.get(), 1));
    return byIdKeepingLast(std::move(rows));
}

using Informations = ById<Linked<TermInformation>>;

// The information records with ids from `lowest` to `highest`, by id (the query gives them
// in id order, each once).
std::vector<Informations::Row> readInformationRows(isar::Isar& db, std::int64_t lowest, std::int64_t highest,
                                                   std::size_t expected) {
    std::vector<Informations::Row> informations;
    informations.reserve(expected);
    for (auto& info :
         db.collection<TermInformation>().filter(Condition::idBetween(lowest, highest)).findAllShared(expected)) {
        const std::int64_t id = info->id;
        informations.emplace_back(id, Linked<TermInformation>(std::shared_ptr<const TermInformation>(std::move(info))));
    }
    return informations;
}

Informations readInformations(isar::Isar& db, std::int64_t lowest, std::int64_t highest, std::size_t expected) {
    return Informations(readInformationRows(db, lowest, highest, expected));
}

// Points the terms at their course (one shared value per course) and information.
void attachLinks(isar::Isar& db, const std::vector<WordIsar*>& terms, const LinkRows& courseOf,
                 const LinkRows& informationOf, const Informations& informations) {
    auto courseRecords = db.collection<LearningCourse>();
    QHash<std::int64_t, Linked<LearningCourse>> courses;
    for (WordIsar* t : terms) {
        t->course.reset();
        t->information.reset();
        if (const std::int64_t* course = courseOf.find(t->id)) {
            auto found = courses.find(*course);
            if (found == courses.end()) found = courses.insert(*course, Linked<LearningCourse>(courseRecords.get(*course)));
            t->course = *found;
        }
        if (const std::int64_t* information = informationOf.find(t->id)) {
            const Linked<TermInformation>* record = informations.find(*information);
            t->information = record ? *record : Linked<TermInformation>();
        }
    }
}

// The course and information links of the terms. A long list (a whole deck) reads each
// link table and the information records in one query each instead of two queries per
// term; the terms of one course share one course value.
void loadLinks(isar::Isar& db, const std::vector<WordIsar*>& terms) {
    constexpr std::size_t kBatchFrom = 64;
    if (terms.size() < kBatchFrom) {
        for (WordIsar* t : terms) WordIsarLinks::load(db, *t);
        return;
    }
    const auto courseOf = linkRows(db, "_link_WordIsar_course");
    const auto informationOf = linkRows(db, "_link_WordIsar_information");
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    for (const WordIsar* t : terms) {
        if (const std::int64_t* information = informationOf.find(t->id)) {
            lowest = std::min(lowest, *information);
            highest = std::max(highest, *information);
        }
    }
    Informations informations;
    if (lowest <= highest) informations = readInformations(db, lowest, highest, terms.size());
    attachLinks(db, terms, courseOf, informationOf, informations);
}

std::vector<WordIsar*> termPointers(std::vector<WordIsar>& terms) {
    std::vector<WordIsar*> out;
    out.reserve(terms.size());
    for (auto& t : terms) out.push_back(&t);
    return out;
}

std::vector<WordIsar*> termPointers(const SharedTerms& terms) {
    std::vector<WordIsar*> out;
    out.reserve(terms.size());
    for (const auto& t : terms) out.push_back(t.get());
    return out;
}

std::vector<WordIsar> withLinks(isar::Isar& db, std::vector<WordIsar> terms) {
    loadLinks(db, termPointers(terms));
    return terms;
}

// A read-only handle for one pass over the information records alone (see openTermsReader).
std::shared_ptr<isar::Isar> openInformationsReader(const QString& folder, const QString& name) {
    return isar::Isar::open({.directory = folder,
                             .name = name,
                             .schemas = {&TermInformation::isarSchema()},
                             .readOnly = true,
                             .pageCacheKiB = kTermsReaderPageCacheKiB});
}

// The information records of one course's terms, by the id range the two link tables give,
// read in blocks of ids by two readers that share them: a worker of their own, started with
// the terms' worker, and the terms' worker itself once its terms are read, so that neither
// waits for the other while blocks are left. Each reader reads on its own handle in its own
// read transaction.
class CourseInformations {
public:
    CourseInformations(std::int64_t courseId, std::size_t expected) : courseId_(courseId), expected_(expected) {}

    // Reads blocks on `reader` until none is left (the first reader looks the range up).
    void readOn(isar::Isar& reader) {
        {
            const std::lock_guard lock(mutex_);
            if (!ranged_) {
                ranged_ = true;
                try {
                    lookUpRange(reader);
                } catch (const std::exception&) {
                    failed_ = true;
                }
            }
        }
        while (true) {
            std::size_t block = 0;
            {
                const std::lock_guard lock(mutex_);
                if (failed_ || next_ >= blocks_.size()) return;
                block = next_++;
            }
            const std::int64_t span = highest_ - lowest_ + 1;
            const auto count = static_cast<std::int64_t>(blocks_.size());
            const auto at = static_cast<std::int64_t>(block);
            const std::int64_t from = lowest_ + span * at / count;
            const std::int64_t to = lowest_ + span * (at + 1) / count - 1;
            try {
                std::vector<Informations::Row> rows = readInformationRows(reader, from, to, expected_ / blocks_.size() + 1);
                const std::lock_guard lock(mutex_);
                blocks_[block] = std::move(rows);
            } catch (const std::exception&) {
                const std::lock_guard lock(mutex_);
                failed_ = true;
                return;
            }
        }
    }

    // Once every reader has ended: the records, or none when the range is empty or a read failed.
    std::optional<Informations> take() {
        const std::lock_guard lock(mutex_);
        if (failed_ || !ranged_ || blocks_.empty()) return std::nullopt;
        std::size_t total = 0;
        for (const auto& rows : blocks_) total += rows.size();
        // The blocks follow one another by id.
        std::vector<Informations::Row> all;
        all.reserve(total);
        for (auto& rows : blocks_) {
            std::move(rows.begin(), rows.end(), std::back_inserter(all));
            std::vector<Informations::Row>().swap(rows);
        }
        return Informations(std::move(all));
    }

private:
    // The fewest records a block is given.
    static constexpr std::size_t kBlockRecords = 2000;

    void lookUpRange(isar::Isar& reader) {
        isar::Statement range = reader.prepare(
            "SELECT min(l.dst), max(l.dst) FROM \"_link_WordIsar_information\" l "
            "JOIN \"_link_WordIsar_course\" c ON c.src = l.src WHERE c.dst = ?");
        range.bind(1, isar::Value(courseId_));
        if (!range.step() || sqlite3_column_type(range.get(), 0) == SQLITE_NULL) return;
        lowest_ = sqlite3_column_int64(range.get(), 0);
        highest_ = sqlite3_column_int64(range.get(), 1);
        blocks_.resize(std::max<std::size_t>(1, expected_ / kBlockRecords));
    }

    const std::int64_t courseId_;
    const std::size_t expected_;
    std::mutex mutex_;
    bool ranged_ = false;
    bool failed_ = false;
    std::int64_t lowest_ = 0, highest_ = -1;
    std::size_t next_ = 0;
    std::vector<std::vector<Informations::Row>> blocks_;
};

// A course's information records being read: the shared blocks, and the worker of their own.
struct PendingInformations {
    std::shared_ptr<CourseInformations> blocks;
    QFuture<void> worker;
};

// Starts the information worker of one course's terms (see CourseInformations).
PendingInformations readCourseInformationsInWorker(isar::Isar& db, std::int64_t courseId, std::size_t expected) {
    const QString folder = QFileInfo(db.path()).absolutePath();
    const QString name = db.name();
    // A pool of its own, below the interface thread like the deck work pool: on a two-core
    // machine the information records are read beside the terms instead of before them.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    auto blocks = std::make_shared<CourseInformations>(courseId, expected);
    QFuture<void> worker = QtConcurrent::run(pool, [folder, name, blocks] {
        lowerDeckWorkThread();
        try {
            auto reader = openInformationsReader(folder, name);
            reader->readTxn([&] { blocks->readOn(*reader); });
        } catch (const std::exception&) {
            // Without a handle of its own, the terms' worker reads every block.
        }
    });
    return {std::move(blocks), std::move(worker)};
}

// The terms' links, the information records read with `pending` when given (this reader
// reads the blocks left once the link tables are read).
void loadLinksWithInformations(isar::Isar& db, const std::vector<WordIsar*>& terms,
                               std::optional<PendingInformations> pending) {
    if (!pending || terms.size() < 64) return loadLinks(db, terms);
    const auto courseOf = linkRows(db, "_link_WordIsar_course");
    const auto informationOf = linkRows(db, "_link_WordIsar_information");
    pending->blocks->readOn(db);
    pending->worker.waitForFinished();
    const std::optional<Informations> informations = pending->blocks->take();
    if (!informations) return loadLinks(db, terms);
    attachLinks(db, terms, courseOf, informationOf, *informations);
}

// The terms of a deck read: plain records, or records made shared as they are read.
template <bool Shared>
using DeckRows = std::conditional_t<Shared, SharedTerms, std::vector<WordIsar>>;

template <bool Shared>
DeckRows<Shared> findDeckRows(const isar::Query<WordIsar>& query, std::size_t expected) {
    if constexpr (Shared) {
        return query.findAllShared(expected);
    } else {
        return query.findAll(expected);
    }
}

// A large course's whole deck, read by a worker (this runs on it) on a read-only handle of
// its own, the information records coming from `informations` (another worker) when given;
// shared records are then passed through `finish` there. None when the handle cannot be
// opened (the caller then reads it itself).
template <bool Shared>
std::optional<DeckRows<Shared>> readCourseDeck(const QString& folder, const QString& name, const QString& userId,
                                               std::int64_t courseId, std::size_t expected,
                                               std::optional<PendingInformations> informations,
                                               const SharedTermsFinish& finish) {
    try {
        auto reader = openTermsReader(folder, name);
        auto terms = reader->readTxn([&] {
            auto read = findDeckRows<Shared>(
                reader->collection<WordIsar>().filter(
                    WordIsarQuery::userIdEqualTo(userId) &&
                    WordIsarQuery::course(LearningCourseQuery::idEqualTo(courseId) && liveCourse())),
                expected);
            loadLinksWithInformations(*reader, termPointers(read), std::move(informations));
            return read;
        });
        if constexpr (Shared) {
            if (finish) finish(terms);
        }
        return terms;
    } catch (const std::exception&) {
        if (informations) informations->worker.waitForFinished();
        return std::nullopt;
    }
}

// The id range and number of the information records a user's terms link to.
struct WordsInformationRange {
    std::int64_t lowest = 0, highest = 0;
    std::size_t count = 0;
};

// From how many linked records on a user's information records are read by workers.
constexpr std::size_t kWordsInformationSideBySideFrom = 2000;
// The fewest records a worker is given.
constexpr std::size_t kWordsInformationBlockRecords = 1000;

std::optional<WordsInformationRange> wordsInformationRangeOfUser(isar::Isar& db, const QString& userId) {
    isar::Statement range = db.prepare(
        "SELECT min(l.dst), max(l.dst), count(*) FROM \"_link_WordIsar_information\" l "
        "JOIN \"WordIsar\" t ON t.id = l.src WHERE t.\"userId\" = ?");
    range.bind(1, isar::Value(userId));
    if (!range.step() || sqlite3_column_type(range.get(), 0) == SQLITE_NULL) return std::nullopt;
    return WordsInformationRange{sqlite3_column_int64(range.get(), 0), sqlite3_column_int64(range.get(), 1),
                                 static_cast<std::size_t>(sqlite3_column_int64(range.get(), 2))};
}

// The information records with ids in `range`, read in blocks of ids by workers of the shared
// pool, each on a read-only handle of its own. A block is none when its handle fails.
std::vector<QFuture<std::optional<Informations>>> readInformationBlocksInWorkers(isar::Isar& db,
                                                                                 const WordsInformationRange& range) {
    const QString folder = QFileInfo(db.path()).absolutePath();
    const QString name = db.name();
    const std::size_t blocks = std::clamp<std::size_t>(range.count / kWordsInformationBlockRecords, 1,
                                                       static_cast<std::size_t>(std::max(1, QThread::idealThreadCount())));
    const std::int64_t span = range.highest - range.lowest + 1;
    std::vector<QFuture<std::optional<Informations>>> out;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::int64_t lowest = range.lowest + span * static_cast<std::int64_t>(b) / static_cast<std::int64_t>(blocks);
        const std::int64_t highest =
            range.lowest + span * static_cast<std::int64_t>(b + 1) / static_cast<std::int64_t>(blocks) - 1;
        const std::size_t expected = range.count / blocks + 1;
        out.push_back(QtConcurrent::run([folder, name, lowest, highest, expected]() -> std::optional<Informations> {
            try {
                auto reader = openInformationsReader(folder, name);
                return reader->readTxn([&] { return readInformations(*reader, lowest, highest, expected); });
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }));
    }
    return out;
}

// Whether a commit on the handle changed the terms, their links, their information or the
// courses while it was watched.
class DeckChangeWatch {
public:
    explicit DeckChangeWatch(isar::Isar& db)
        : changed_(std::make_shared<bool>(false)),
          connection_(QObject::connect(&db, &isar::Isar::collectionChanged, &db,
                                       [changed = changed_, terms = QString::fromStdString(db.collection<WordIsar>().name()),
                                        informations = QString::fromStdString(db.collection<TermInformation>().name()),
                                        courses = QString::fromStdString(db.collection<LearningCourse>().name())](
                                           const QString& collection) {
                                           if (collection == terms || collection == informations || collection == courses)
                                               *changed = true;
                                       })) {}
    ~DeckChangeWatch() { QObject::disconnect(connection_); }
    DeckChangeWatch(const DeckChangeWatch&) = delete;
    DeckChangeWatch& operator=(const DeckChangeWatch&) = delete;
    bool changed() const { return *changed_; }

private:
    std::shared_ptr<bool> changed_;
    QMetaObject::Connection connection_;
};

std::optional<WordIsar> withLinks(isar::Isar& db, std::optional<WordIsar> term) {
    if (term) WordIsarLinks::load(db, *term);
    return term;
}

// Appends the part with a backslash before each backslash and "|" of it.
void appendEscaped(QString& out, const QString& part) {
    const QChar* begin = part.constData();
    const QChar* const end = begin + part.size();
    for (const QChar* c = begin; c != end; ++c) {
        if (*c != QLatin1Char('\\') && *c != QLatin1Char('|')) continue;
        out.append(begin, c - begin);
        out += QLatin1Char('\\');
        begin = c;
    }
    out.append(begin, end - begin);
}

// Stores the information records of the terms that have one and points the terms at the
// stored copies (inside the caller's transaction).
void putInformation(isar::Isar& db, std::vector<WordIsar*>& withInfo) {
    if (withInfo.empty()) return;
    std::vector<TermInformation> infos;
    infos.reserve(withInfo.size());
    // Moved out and back: the terms hold the stored copies afterwards either way.
    for (auto* t : withInfo) infos.push_back(std::move(*t->information));
    WordPictureState::keep(db, infos);
    db.collection<TermInformation>().putAll(infos);
    for (std::size_t i = 0; i < withInfo.size(); ++i) withInfo[i]->information = std::move(infos[i]);
}

// putInformation for terms that are not read afterwards: a new record is written from the
// term's own copy, unchanged (its id is only given back); a stored one is copied for the
// picture keep rule. Gives the records' ids in the terms' order.
std::vector<std::int64_t> putInformationOf(isar::Isar& db, const std::vector<WordIsar*>& withInfo,
                                           const std::vector<const isar::EncodedRow*>& rows) {
    if (withInfo.empty()) return {};
    std::vector<TermInformation> stored;
    for (auto* t : withInfo) {
        if (t->information->id != kUnsavedRecordId) stored.push_back(*t->information);
    }
    WordPictureState::keep(db, stored);
    std::vector<const TermInformation*> records;
    std::vector<const isar::EncodedRow*> made;
    records.reserve(withInfo.size());
    made.reserve(withInfo.size());
    std::size_t next = 0;
    for (std::size_t k = 0; k < withInfo.size(); ++k) {
        const bool isNew = withInfo[k]->information->id == kUnsavedRecordId;
        records.push_back(isNew ? &*withInfo[k]->information : &stored[next++]);
        made.push_back(isNew && k < rows.size() ? rows[k] : nullptr);
    }
    return db.collection<TermInformation>().putAllOf(records, made);
}

}  // namespace

// ---- reading ----

QCoro::Task<std::vector<WordIsar>> WordsRepository::getAllByIds(std::vector<std::int64_t> ids) const {
    auto db = co_await database();
    auto terms = db->collection<WordIsar>();
    std::vector<WordIsar> out;
    std::set<std::int64_t> wanted(ids.begin(), ids.end());
    for (const std::int64_t id : wanted) {
        if (auto t = terms.get(id)) out.push_back(std::move(*t));
    }
    co_return withLinks(*db, std::move(out));
}

namespace {

// The user's terms that have no course or a live one.
isar::Query<WordIsar> historiesOfUser(isar::Isar& db, const QString& userId) {
    return db.collection<WordIsar>().filter(WordIsarQuery::userIdEqualTo(userId) && noCourseOrLive());
}

// `read(handle)` as a pass made by a deck worker on a handle of its own; when that handle
// cannot be opened, on `db` here.
template <class F>
QCoro::Task<std::invoke_result_t<F&, isar::Isar&>> readOnDeckWorkerOrHere(isar::Isar& db, F read) {
    using Result = std::invoke_result_t<F&, isar::Isar&>;
    QCoro::Task<std::optional<Result>> reading = readTermsOnDeckWorker(db, read);
    std::optional<Result> result = co_await std::move(reading);
    if (result) co_return std::move(*result);
    co_return read(db);
}

}  // namespace

QCoro::Task<std::vector<QString>> WordsRepository::getRepetitionsByUser(QString userId) const {
    auto db = co_await database();
    QCoro::Task<std::vector<QString>> reading = readOnDeckWorkerOrHere(*db, [userId](isar::Isar& handle) {
        return WordIsarQuery::repetitionsProperty(historiesOfUser(handle, userId));
    });
    co_return co_await std::move(reading);
}

QCoro::Task<std::int64_t> WordsRepository::countRepetitionsByUser(QString userId,
                                                                  std::function<bool(const QString&)> counts) const {
    auto db = co_await database();
    QCoro::Task<std::int64_t> reading = readOnDeckWorkerOrHere(*db, [userId, counts](isar::Isar& handle) {
        return WordIsarQuery::countRepetitions(historiesOfUser(handle, userId), counts);
    });
    co_return co_await std::move(reading);
}

namespace {

// The highest term id given so far: at least as many as any user has terms, found without
// a pass over the terms.
std::size_t highestTermId(isar::Isar& db) {
    isar::Statement highest = db.prepare("SELECT max(id) FROM \"WordIsar\"");
    return highest.step() ? static_cast<std::size_t>(std::max<std::int64_t>(0, sqlite3_column_int64(highest.get(), 0)))
                          : 0;
}

// The user's terms of one live course (see getLanguageDeck); shared records are passed
// through `finish` on the thread that read them.
template <bool Shared>
QCoro::Task<DeckRows<Shared>> readLanguageDeck(std::shared_ptr<isar::Isar> db, QString userId,
                                               std::optional<LanguagePair> languagePair,
                                               std::optional<std::int64_t> courseId, SharedTermsFinish finish) {
    Condition onCourse = courseId ? WordIsarQuery::course(LearningCourseQuery::idEqualTo(*courseId) && liveCourse())
                         : languagePair ? liveCourseOfPair(*languagePair)
                                        : WordIsarQuery::course(liveCourse());
    // Room for the course's terms at once (a count over the link index), so that the list of a
    // large deck does not move its records as it grows.
    std::size_t expected = 0;
    if (courseId) {
        isar::Statement count = db->prepare("SELECT count(*) FROM \"_link_WordIsar_course\" WHERE dst = ?");
        count.bind(1, isar::Value(*courseId));
        if (count.step()) expected = static_cast<std::size_t>(sqlite3_column_int64(count.get(), 0));
    }
    // A large course is read by workers while the calling thread goes on. Their read sees the
    // data as it stood when it began: a commit that changes the deck's records meanwhile
    // (on this handle, the only one that writes) makes it read again, and after a second
    // such commit the deck is read here.
    constexpr std::size_t kSideBySideFrom = 2000;
    if (courseId && expected >= kSideBySideFrom) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const DeckChangeWatch watch(*db);
            // Started first, so that a pool of one thread runs it before the worker that awaits it.
            auto informations = readCourseInformationsInWorker(*db, *courseId, expected);
            // The result is moved to this thread, never copied.
            QCoro::Task<std::optional<DeckRows<Shared>>> reading =
                inDeckWorker([folder = QFileInfo(db->path()).absolutePath(), name = db->name(), userId,
                              courseId = *courseId, expected, informations = std::move(informations), finish]() mutable {
                    return readCourseDeck<Shared>(folder, name, userId, courseId, expected, std::move(informations),
                                                  finish);
                });
            std::optional<DeckRows<Shared>> read = co_await std::move(reading);
            if (!read) break;
            if (!watch.changed()) co_return std::move(*read);
        }
    }
    // A deck named by its pair (a course not stored yet) is read by a deck worker too, on a
    // read-only handle of its own and with the same rule for commits made meanwhile, once the
    // database has held that many terms (the deck's size is not known before it is read).
    if (!courseId && highestTermId(*db) >= kSideBySideFrom) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const DeckChangeWatch watch(*db);
            QCoro::Task<std::optional<DeckRows<Shared>>> reading = readTermsOnDeckWorker(
                *db, [userId, languagePair, finish](isar::Isar& reader) {
                    const Condition onPair = languagePair ? liveCourseOfPair(*languagePair)
                                                          : WordIsarQuery::course(liveCourse());
                    auto read = findDeckRows<Shared>(
                        reader.collection<WordIsar>().filter(WordIsarQuery::userIdEqualTo(userId) && onPair), 0);
                    loadLinks(reader, termPointers(read));
                    if constexpr (Shared) {
                        if (finish) finish(read);
                    }
                    return read;
                });
            std::optional<DeckRows<Shared>> read = co_await std::move(reading);
            if (!read) break;
            if (!watch.changed()) co_return std::move(*read);
        }
    }
    auto terms = findDeckRows<Shared>(
        db->collection<WordIsar>().filter(WordIsarQuery::userIdEqualTo(userId) && onCourse), expected);
    loadLinks(*db, termPointers(terms));
    if constexpr (Shared) {
        if (finish && terms.size() >= kSideBySideFrom) {
            // A large list is finished by a worker; the records move there and back.
            QCoro::Task<SharedTerms> finishing = inDeckWorker([finish, terms = std::move(terms)]() mutable {
                finish(terms);
                return std::move(terms);
            });
            co_return co_await std::move(finishing);
        }
        if (finish) finish(terms);
    }
    co_return terms;
}

}  // namespace

QCoro::Task<std::vector<WordIsar>> WordsRepository::getLanguageDeck(QString userId,
                                                                    std::optional<LanguagePair> languagePair,
                                                                    std::optional<std::int64_t> courseId) const {
    auto db = co_await database();
    QCoro::Task<std::vector<WordIsar>> reading =
        readLanguageDeck<false>(std::move(db), std::move(userId), std::move(languagePair), courseId, {});
    co_return co_await std::move(reading);
}

QCoro::Task<SharedTerms> WordsRepository::getLanguageDeckShared(QString userId, std::optional<LanguagePair> languagePair,
                                                                std::optional<std::int64_t> courseId,
                                                                SharedTermsFinish finish) const {
    auto db = co_await database();
    QCoro::Task<SharedTerms> reading =
        readLanguageDeck<true>(std::move(db), std::move(userId), std::move(languagePair), courseId, std::move(finish));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<WordIsar>> WordsRepository::getAllUserTermsWithoutInformation(LanguagePair pair,
                                                                                      QString userId) const {
    auto db = co_await database();
    co_return withLinks(*db, db->collection<WordIsar>()
                                 .filter(WordIsarQuery::userIdEqualTo(userId) && liveCourseOfPair(pair) &&
                                         WordIsarQuery::informationIsNull())
                                 .findAll());
}

QCoro::Task<void> WordsRepository::listenLanguageDeck(LanguagePair pair, QString userId, QObject* context,
                                                      std::function<void(std::vector<WordIsar>)> onDeck) const {
    auto db = co_await database();
    QPointer<QObject> guard(context);
    if (!guard) co_return;
    auto read = [db, pair, userId] {
        return withLinks(*db, db->collection<WordIsar>()
                                  .filter(WordIsarQuery::userIdEqualTo(userId) && liveCourseOfPair(pair))
                                  .findAll());
    };
    onDeck(read());
    db->collection<WordIsar>().watchLazy(context, [read, onDeck] { onDeck(read()); });
}

QCoro::Task<void> WordsRepository::listenTermWithLinks(std::int64_t id, QObject* context,
                                                       std::function<void(std::optional<WordIsar>)> onTerm) const {
    auto db = co_await database();
    QPointer<QObject> guard(context);
    if (!guard) co_return;
    // The information record the term links to now: an edit may store that record alone.
    auto linkedInformation = std::make_shared<std::optional<std::int64_t>>();
    auto emitTerm = [db, id, onTerm, linkedInformation] {
        std::optional<WordIsar> term = withLinks(*db, db->collection<WordIsar>().get(id));
        *linkedInformation = term && term->information ? std::optional<std::int64_t>(term->information->id) : std::nullopt;
        onTerm(std::move(term));
    };
    emitTerm();
    const QString terms = QString::fromStdString(db->collection<WordIsar>().name());
    const QString informations = QString::fromStdString(db->collection<TermInformation>().name());
    QObject::connect(db.get(), &isar::Isar::objectChanged, context,
                     [id, terms, informations, linkedInformation, emitTerm](const QString& collection, qint64 changed) {
                         if ((collection == terms && changed == id) ||
                             (collection == informations && *linkedInformation == changed)) {
                             isar::runListener(emitTerm);
                         }
                     });
}

QCoro::Task<std::optional<WordIsar>> WordsRepository::getTermByText(QString text, LanguagePair pair,
                                                                    QString userId) const {
    auto db = co_await database();
    co_return withLinks(*db, db->collection<WordIsar>()
                                 .filter(WordIsarQuery::userIdEqualTo(userId) && liveCourseOfPair(pair) &&
                                         WordIsarQuery::information(Condition::equalTo("text", text)))
                                 .findFirst());
}

QCoro::Task<std::optional<WordIsar>> WordsRepository::getTermByInformation(TermInformation information) const {
    auto db = co_await database();
    co_return withLinks(*db, db->collection<WordIsar>()
                                 .filter(WordIsarQuery::information(Condition::idEqualTo(information.id)))
                                 .findFirst());
}

QCoro::Task<std::optional<WordIsar>> WordsRepository::getTermByRemoteSenseIdForPair(LanguagePair pair,
                                                                                    std::int64_t senseId,
                                                                                    QString userId) const {
    auto db = co_await database();
    co_return withLinks(*db, db->collection<WordIsar>()
                                 .filter(WordIsarQuery::userIdEqualTo(userId) &&
                                         WordIsarQuery::remoteSenseIdEqualTo(senseId) && liveCourseOfPair(pair))
                                 .findFirst());
}

QCoro::Task<std::optional<std::int64_t>> WordsRepository::remoteSenseIdForText(std::int64_t courseId,
                                                                                QString text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) co_return std::nullopt;
    auto db = co_await database();
    const auto terms = db->collection<WordIsar>()
                           .filter(WordIsarQuery::course(LearningCourseQuery::idEqualTo(courseId)) &&
                                   WordIsarQuery::information(Condition::equalTo("text", trimmed)))
                           .findAll();
    std::set<std::optional<std::int64_t>> distinct;
    for (const auto& t : terms) distinct.insert(t.remoteSenseId);
    if (distinct.size() != 1) co_return std::nullopt;
    co_return std::as_const(*distinct.begin());
}

QCoro::Task<std::vector<WordIsar>> WordsRepository::getAllWordsByUser(QString userId) const {
    auto db = co_await database();
    co_return withLinks(*db, db->collection<WordIsar>().filter(WordIsarQuery::userIdEqualTo(userId)).findAll());
}

QCoro::Task<std::vector<WordIsar>> WordsRepository::getAllWordsByUserWithInfoPreloaded(QString userId) const {
    auto db = co_await database();
    const auto read = [&db, &userId] {
        return db->collection<WordIsar>().filter(WordIsarQuery::userIdEqualTo(userId) && noCourseOrLive()).findAll();
    };
    // A large user's information records are read by workers, in blocks of ids, each on a
    // read-only handle of its own, while this thread reads the terms and their links. The
    // workers' reads see the data as it stood when each began: a commit on this handle (the
    // only one that writes) while they run makes them read again, and after a second such
    // commit everything is read here.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto range = wordsInformationRangeOfUser(*db, userId);
        if (!range || range->count < kWordsInformationSideBySideFrom) break;
        const DeckChangeWatch watch(*db);
        auto blocks = readInformationBlocksInWorkers(*db, *range);
        auto terms = read();
        const auto courseOf = linkRows(*db, "_link_WordIsar_course");
        const auto informationOf = linkRows(*db, "_link_WordIsar_information");
        // The blocks hold disjoint id ranges, each in id order.
        std::vector<Informations::Row> rows;
        rows.reserve(range->count);
        bool complete = true;
        for (auto& block : blocks) {
            const std::optional<Informations> part = co_await block;
            if (!part) {
                complete = false;
                continue;
            }
            rows.insert(rows.end(), part->rows().begin(), part->rows().end());
        }
        if (!complete) break;
        const Informations informations = byIdKeepingLast(std::move(rows));
        if (!watch.changed()) {
            attachLinks(*db, termPointers(terms), courseOf, informationOf, informations);
            co_return terms;
        }
    }
    co_return withLinks(*db, read());
}

QCoro::Task<std::vector<WordIsar>> WordsRepository::getAllWordsByUserOnDeckWorker(QString userId) const {
    auto db = co_await database();
    QCoro::Task<std::vector<WordIsar>> reading = readOnDeckWorkerOrHere(*db, [userId](isar::Isar& handle) {
        return withLinks(handle,
                         handle.collection<WordIsar>().filter(WordIsarQuery::userIdEqualTo(userId) && noCourseOrLive()).findAll());
    });
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<WordIsar>> WordsRepository::getWordsByWordListId(std::int64_t wordListId) const {
    auto db = co_await database();
    auto lists = db->collection<WordList>();
    if (!lists.get(wordListId)) co_return std::vector<WordIsar>{};
    co_return withLinks(*db, lists.loadLinks<WordIsar>(wordListId, "words"));
}

QCoro::Task<QSet<QString>> WordsRepository::getUserWordDuplicateKeys(QString userId) const {
    const auto terms = co_await getAllWordsByUserWithInfoPreloaded(userId);
    QSet<QString> keys;
    for (const auto& t : terms)
        if (const auto parts = duplicatePartsOf(t))
            keys.insert(duplicateKey(t.userId, parts->courseKey, parts->text, parts->translation, parts->lexicalCategory));
    co_return keys;
}

std::optional<WordsRepository::DuplicateParts> WordsRepository::duplicatePartsOf(const WordIsar& t) {
    DuplicateParts parts;
    parts.text = t.information ? t.information->text : t.text;
    parts.translation = t.information ? t.information->translation : t.translation;
    if (parts.text.trimmed().isEmpty() || parts.translation.trimmed().isEmpty()) return std::nullopt;
    if (t.information) parts.lexicalCategory = t.information->lexicalCategory;
    parts.courseKey = courseKeyForWord(t);
    return parts;
}

QString WordsRepository::duplicateKey(const QString& userId, const QString& courseKey, const QString& text,
                                      const QString& translation, TermLexicalCategory lexicalCategory) {
    // One text, its parts escaped into it in place, joined by "|".
    const QString category = TermLexicalCategories::name(lexicalCategory);
    const QString* parts[] = {&userId, &courseKey, &text, &translation, &category};
    qsizetype size = static_cast<qsizetype>(std::size(parts)) - 1;
    for (const QString* part : parts) size += part->size();
    QString out;
    out.reserve(size + 8);  // room for a few escapes
    for (const QString* part : parts) {
        if (part != parts[0]) out += QLatin1Char('|');
        appendEscaped(out, *part);
    }
    return out;
}

QString WordsRepository::courseKeyForWord(const WordIsar& term) {
    if (term.course && !term.course->deletedAt) return term.course->courseKeyValue();
    if (!term.languagePairString.isEmpty()) return CourseLinking::normalizedPair(term.languagePairString);
    return CourseLinking::normalizedPair(LanguagePairX::stringValue(WordIsarX::languagePair(term)));
}

// ---- writing ----

void WordsRepository::ensureCoursesForWords(isar::Isar& db, std::vector<WordIsar>& terms) {
    CourseLinking::Resolver resolver(db);
    auto collection = db.collection<WordIsar>();
    // New terms of one pair and user, one after the other (an import), share the course the
    // first of them was given: the resolver would give each the same one.
    const WordIsar* previous = nullptr;
    for (auto& term : terms) {
        if (term.id == kUnsavedRecordId && !term.course && !term.languagePairString.isEmpty()) {
            if (previous && previous->languagePairString == term.languagePairString && previous->userId == term.userId) {
                term.course = previous->course;
                continue;
            }
            previous = &term;
        } else {
            previous = nullptr;
        }
        if (term.id != kUnsavedRecordId) term.course = collection.loadLink<LearningCourse>(term.id, "course");
        QString pairText = term.languagePairString;
        if (pairText.isEmpty()) {
            pairText = LanguagePairX::stringValue(term.course ? term.course->languagePair() : LanguagePair::defaultPair());
        }
        const QString normalized = CourseLinking::normalizedPair(pairText);
        if (term.course && term.course->id != kUnsavedRecordId &&
            CourseLinking::matches(*term.course, normalized, term.userId)) {
            continue;
        }
        if (auto course = resolver.courseFor(pairText, term.userId)) term.course = std::move(*course);
    }
}

QCoro::Task<std::int64_t> WordsRepository::save(WordIsar term) const {
    auto db = co_await database();
    WordsSyncRepository::markChanged(term);
    const std::int64_t id = db->writeTxn([&] {
        std::vector<WordIsar> one{std::move(term)};
        if (!WordsSyncRepository::keepSyncState(*db, one).empty()) return one.front().id;  // deleted meanwhile
        return db->collection<WordIsar>().put(one.front());
    });
    WordsSyncRepository::notifyLocalChange();
    co_return id;
}

QCoro::Task<std::vector<std::int64_t>> WordsRepository::saveList(std::vector<WordIsar> terms) const {
    auto db = co_await database();
    prepareList(*db, terms);
    auto ids = db->writeTxn([&] { return writeListWithin(*db, std::move(terms)); });
    WordsSyncRepository::notifyLocalChange();
    co_return ids;
}

void WordsRepository::writeProgressWithin(isar::Isar& db, std::vector<WordIsar> terms) {
    auto collection = db.collection<WordIsar>();
    auto informations = db.collection<TermInformation>();
    // A stored term whose information record and links are stored as they are needs its own
    // row only; any other goes the whole way.
    std::vector<WordIsar> rowOnly, whole;
    for (auto& t : terms) {
        bool asStored = t.id != kUnsavedRecordId;
        if (asStored && t.course) asStored = collection.linkedId(t.id, "course") == t.course->id;
        if (asStored && t.information) {
            asStored = t.information->id != kUnsavedRecordId &&
                       collection.linkedId(t.id, "information") == t.information->id &&
                       informations.get(t.information->id) == *t.information;
        }
        (asStored ? rowOnly : whole).push_back(std::move(t));
    }
    if (!whole.empty()) writeListWithin(db, std::move(whole));
    if (rowOnly.empty()) return;
    // Terms deleted meanwhile are not written again.
    const auto gone = WordsSyncRepository::keepSyncState(db, rowOnly);
    if (!gone.empty()) std::erase_if(rowOnly, [&](const WordIsar& t) { return gone.contains(t.id); });
    collection.updateAll(rowOnly);
}

void WordsRepository::prepareList(isar::Isar& db, std::vector<WordIsar>& terms) {
    ensureCoursesForWords(db, terms);
    const Instant now = clockPod().now();
    for (auto& t : terms) {
        t.syncPending = true;
        t.syncRejected = false;
        t.syncChangedAt = now;
    }
}

std::vector<std::int64_t> WordsRepository::writeListWithin(isar::Isar& db, std::vector<WordIsar> terms) {
    return writeListKeeping(db, terms);
}

const std::vector<int>& WordsRepository::preparedColumns() {
    static const std::vector<int> columns = [] {
        const auto& schema = WordIsar::isarSchema();
        std::vector<int> out;
        for (const auto& property : WordsSyncRepository::changeMarkProperties()) out.push_back(schema.columnIndex(property));
        std::sort(out.begin(), out.end());
        return out;
    }();
    return columns;
}

std::vector<std::int64_t> WordsRepository::writeListKeeping(isar::Isar& db, std::vector<WordIsar>& terms,
                                                            const std::vector<const isar::EncodedRow*>& informationRows,
                                                            const std::vector<const isar::EncodedRow*>& termRows) {
    // Terms deleted meanwhile keep their id in the answer but are not written again.
    const auto gone = WordsSyncRepository::keepSyncState(db, terms);
    std::vector<std::int64_t> order;
    order.reserve(terms.size());
    for (const auto& t : terms) order.push_back(t.id);
    std::vector<const isar::EncodedRow*> rowOf(terms.size(), nullptr), termRowOf(terms.size(), nullptr);
    std::copy_n(informationRows.begin(), std::min(informationRows.size(), terms.size()), rowOf.begin());
    for (std::size_t k = 0; k < terms.size() && k < termRows.size(); ++k) {
        if (terms[k].id == kUnsavedRecordId) termRowOf[k] = termRows[k];
    }
    if (!gone.empty()) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < terms.size(); ++k) {
            if (gone.contains(terms[k].id)) continue;
            if (kept != k) {
                terms[kept] = std::move(terms[k]);
                rowOf[kept] = rowOf[k];
                termRowOf[kept] = termRowOf[k];
            }
            ++kept;
        }
        terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(kept), terms.end());
    }
    termRowOf.resize(terms.size());
    std::vector<WordIsar*> withInfo;
    std::vector<const isar::EncodedRow*> rows;
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (!terms[k].information) continue;
        withInfo.push_back(&terms[k]);
        rows.push_back(rowOf[k]);
    }
    // The information records are written from the terms' own copies, which get no id.
    const auto infoIds = putInformationOf(db, withInfo, rows);
    auto collection = db.collection<WordIsar>();
    auto stored = collection.putAll(terms, termRowOf);
    std::vector<std::pair<std::int64_t, std::int64_t>> links;
    links.reserve(terms.size());
    for (std::size_t k = 0; k < withInfo.size(); ++k) links.emplace_back(withInfo[k]->id, infoIds[k]);
    collection.setLinks("information", links);
    links.clear();
    for (const auto& t : terms) {
        if (t.course) links.emplace_back(t.id, t.course->id);
    }
    collection.setLinks("course", links);
    if (gone.empty()) return stored;
    std::size_t next = 0;
    for (auto& id : order)
        if (!gone.contains(id)) id = stored[next++];
    return order;
}

QCoro::Task<WordIsar> WordsRepository::saveTermWithInformation(WordIsar term) const {
    auto db = co_await database();
    std::vector<WordIsar> one{std::move(term)};
    ensureCoursesForWords(*db, one);
    WordIsar result = db->writeTxn([&] {
        WordIsar& t = one.front();
        auto collection = db->collection<WordIsar>();
        if (t.remoteSenseId && t.course) {
            const Condition sameCourse =
                t.course->id != kUnsavedRecordId
                    ? LearningCourseQuery::idEqualTo(t.course->id)
                    : LearningCourseQuery::normalizedLanguagePairEqualTo(
                          CourseLinking::normalizedPair(t.languagePairString), false);
            auto existing = collection
                                .filter(WordIsarQuery::userIdEqualTo(t.userId) &&
                                        WordIsarQuery::remoteSenseIdEqualTo(*t.remoteSenseId) &&
                                        WordIsarQuery::course(sameCourse && liveCourse()))
                                .findFirst();
            if (existing) return *existing;
        }
        std::vector<WordIsar*> withInfo;
        if (t.information) withInfo.push_back(&t);
        putInformation(*db, withInfo);
        WordsSyncRepository::markChanged(t, true);
        collection.put(t);
        if (t.information) collection.setLink(t.id, "information", t.information->id);
        if (t.course) collection.setLink(t.id, "course", t.course->id);
        return t;
    });
    WordsSyncRepository::notifyLocalChange();
    if (!result.information || !result.course) WordIsarLinks::load(*db, result);
    co_return result;
}

QCoro::Task<void> WordsRepository::linkNewInformationToTerm(WordIsar term) const {
    auto db = co_await database();
    std::vector<WordIsar> one{std::move(term)};
    ensureCoursesForWords(*db, one);
    WordsSyncRepository::markChanged(one.front(), true);
    db->writeTxn([&] {
        if (!WordsSyncRepository::keepSyncState(*db, one).empty()) return;  // deleted meanwhile
        WordIsar& t = one.front();
        std::vector<WordIsar*> withInfo;
        if (t.information) withInfo.push_back(&t);
        putInformation(*db, withInfo);
        auto collection = db->collection<WordIsar>();
        collection.put(t);
        if (t.information) collection.setLink(t.id, "information", t.information->id);
        if (t.course) collection.setLink(t.id, "course", t.course->id);
    });
    WordsSyncRepository::notifyLocalChange();
}

}  // namespace tavirol
