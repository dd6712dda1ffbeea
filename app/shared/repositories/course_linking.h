#pragma once
// Finding the live course of a pair and owner for records that must be linked to one
// (terms, lesson records, older data), and making the pending course when there is none.
// Keys are compared ignoring case; soft-deleted courses never match.
#include "services/isar/isar.h"
#include "shared/models/learning_course.h"

#include <QHash>
#include <QString>
#include <optional>

namespace tavirol::CourseLinking {

// LegacyLanguagePairNormalizer of the pair text.
QString normalizedPair(const QString& pairText);
// Not soft-deleted, the key equal to `normalized` ignoring case, and owned by `userId`
// (an unset owner counts as "").
bool matches(const LearningCourse& course, const QString& normalized, const QString& userId);
// The first live course of that key and owner.
std::optional<LearningCourse> findLive(isar::Isar& db, const QString& normalized, const QString& userId);
// A new course for the pair text (parsed leniently; throws InvalidLanguagePairError for a
// text that is not two parts), owned by `userId`, remembering the text as its legacy pair,
// waiting to be created on the backend. Not stored.
LearningCourse newPending(const QString& pairText, const QString& userId);
// Whether the pair text names two languages: two parts split on "_", neither of them empty.
bool parses(const QString& pairText);

// The courses found or made during one call, by normalised key and owner, so that records
// of one pair and owner share one course and one query.
class Resolver {
public:
    explicit Resolver(isar::Isar& db) : db_(db) {}
    // The live course of the pair text and owner; a new pending one is stored in a write
    // transaction of its own (it stays when the caller's transaction fails later). None for
    // a pair text that does not parse: no course is made of it, and the caller keeps the
    // record's course as it is. Must not be called inside a write transaction.
    std::optional<LearningCourse> courseFor(const QString& pairText, const QString& userId);

private:
    isar::Isar& db_;
    QHash<QString, LearningCourse> byKey_;
};

}  // namespace tavirol::CourseLinking
