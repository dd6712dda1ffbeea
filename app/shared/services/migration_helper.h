#pragma once
// MigrationHelper: brings data written by earlier versions into the current shape. Three
// repairs run at every opening of the database, before its handle is published (installed
// into IsarService through MigrationRepairs); the pair-text repair runs there on workers, in
// chunks. The linking of older records to learning courses runs each time a signed-in user
// is bound. The one-shot steps keep their flags in the global AppSettings record. Logs go to
// the group "migration".
#include "services/isar/isar_service.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavirol {

struct MigrationResult {
    std::int64_t words = 0;
    std::int64_t profiles = 0;
    std::int64_t wordLists = 0;
    std::int64_t flashcardsSessions = 0;
    std::int64_t recordings = 0;
    std::int64_t audioListParts = 0;
    std::int64_t audioStoryParts = 0;
    std::int64_t termInformations = 0;
    std::int64_t learningCourses = 0;  // never filled

    // The sum of the first eight counts.
    std::int64_t total() const;
    bool hasMigrations() const { return total() >= 1; }
    // "MigrationResult(words: 1, profiles: 0, ..., learningCourses: 0, total: 1)"
    QString toString() const;

    bool operator==(const MigrationResult&) const = default;
};

class MigrationHelper {
public:
    // Rewrites legacy pair texts (two bare codes, "en_es") into their stored form
    // ("en-US_es-ES") in every kind of record, and gives bare language codes of term
    // information their flag country: every chunk of LanguagePairRepair, on the caller's
    // thread. Only rows that can need it are read, and only rows that change are written; a
    // term information with a bare code the table has no country for is counted though it
    // stays as it is.
    static MigrationResult migrateLanguagePairFormats(isar::Isar& db);
    // Courses whose two codes disagree with their key get the key's codes; gives how many.
    static std::int64_t fixLearningCourseLanguageCodes(isar::Isar& db);
    // Lesson answer entries without an outcome get remember / don't remember from their
    // remembered flag, once (flag isFlashcardsSessionOutcomeMigratedV21); gives how many.
    static std::int64_t migrateFlashcardsSessionOutcome(isar::Isar& db);

    // The user's terms without a course are linked to the course of their pair (created
    // pending when missing); gives how many. 0 for an empty or "Unknown" user id.
    static std::int64_t migrateWordsToLearningCoursesForUser(isar::Isar& db, const QString& userId);
    // Whether the user has a term without a course, the terms the call above links. A pass
    // over all the user's terms: a deck worker makes it on a read-only handle of its own on
    // the database of `db` (it sees every commit made before it starts). True when that
    // handle cannot be opened, false for an unusable user id.
    static QCoro::Task<bool> hasWordsWithoutCourseOfUser(const isar::Isar& db, QString userId);
    // The three link passes over every user's records, each once (its AppSettings flag).
    static std::int64_t linkWordListsToLearningCoursesIfNeeded(isar::Isar& db);
    static std::int64_t linkFlashcardsSessionsToLearningCoursesIfNeeded(isar::Isar& db);
    static std::int64_t linkAudioRecordingsToLearningCoursesIfNeeded(isar::Isar& db);
    // The same passes without the flag.
    static std::int64_t linkWordListsToLearningCourses(isar::Isar& db);
    static std::int64_t linkFlashcardsSessionsToLearningCourses(isar::Isar& db);
    static std::int64_t linkAudioRecordingsToLearningCourses(isar::Isar& db);

    // Set, not empty and not "Unknown".
    static bool isUsableUserId(const QString& userId);
};

// The pair-text repair, chunk by chunk: each chunk repairs up to `chunkSize` records of one
// kind, the changed ones written in a write transaction of its own. The candidates are the
// records still in an older form, so a pass cut off after some chunks (the process ended)
// goes on where it stopped when it runs again, and leaves the same records as a pass that
// was never cut off. Successive chunks may run on different threads, one at a time.
class LanguagePairRepair {
public:
    static constexpr std::size_t kChunkSize = 1000;
    explicit LanguagePairRepair(std::size_t chunkSize = kChunkSize);

    // Repairs the next chunk; false when nothing was left.
    bool runChunk(isar::Isar& db);
    // The counts of the chunks run so far.
    const MigrationResult& result() const { return result_; }

private:
    std::size_t chunkSize_;
    std::size_t kind_ = 0;  // the kind of record being repaired
    bool listed_ = false;   // its candidates are in ids_
    std::vector<std::int64_t> ids_;
    std::size_t next_ = 0;
    MigrationResult result_;
};

// The start-up repairs that IsarService runs at every opening.
class MigrationRepairs final : public IsarRepairs {
public:
    explicit MigrationRepairs(std::size_t chunkSize = LanguagePairRepair::kChunkSize) : chunkSize_(chunkSize) {}

    // Runs the chunks of LanguagePairRepair one after the other on workers; the handle is
    // theirs meanwhile (it is not published yet), and they share its ownership.
    QCoro::Task<LanguagePairOutcome> migrateLanguagePairFormats(isar::Isar& db) override;
    QCoro::Task<std::int64_t> fixLearningCourseLanguageCodes(isar::Isar& db) override;
    QCoro::Task<std::int64_t> migrateFlashcardsSessionOutcome(isar::Isar& db) override;

private:
    std::size_t chunkSize_;
};

}  // namespace tavirol
