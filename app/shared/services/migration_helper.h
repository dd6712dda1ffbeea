#pragma once
// MigrationHelper: brings data written by earlier versions into the current shape. Three
// repairs run at every opening of the database, before its handle is published (installed
// into IsarService through MigrationRepairs); the linking of older records to learning
// courses runs each time a signed-in user is bound. The one-shot steps keep their flags in
// the global AppSettings record. Logs go to the group "migration".
#include "services/isar/isar_service.h"

#include <QString>
#include <cstdint>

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
    // information their flag country, all in one write transaction. Only rows that can
    // need it are read, and only rows that change are written; a term information with a
    // bare code the table has no country for is counted though it stays as it is.
    static MigrationResult migrateLanguagePairFormats(isar::Isar& db);
    // Courses whose two codes disagree with their key get the key's codes; gives how many.
    static std::int64_t fixLearningCourseLanguageCodes(isar::Isar& db);
    // Lesson answer entries without an outcome get remember / don't remember from their
    // remembered flag, once (flag isFlashcardsSessionOutcomeMigratedV21); gives how many.
    static std::int64_t migrateFlashcardsSessionOutcome(isar::Isar& db);

    // The user's terms without a course are linked to the course of their pair (created
    // pending when missing); gives how many. 0 for an empty or "Unknown" user id.
    static std::int64_t migrateWordsToLearningCoursesForUser(isar::Isar& db, const QString& userId);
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

// The start-up repairs that IsarService runs at every opening.
class MigrationRepairs final : public IsarRepairs {
public:
    QCoro::Task<LanguagePairOutcome> migrateLanguagePairFormats(isar::Isar& db) override;
    QCoro::Task<std::int64_t> fixLearningCourseLanguageCodes(isar::Isar& db) override;
    QCoro::Task<std::int64_t> migrateFlashcardsSessionOutcome(isar::Isar& db) override;
};

}  // namespace tavirol
