/*
 * Links records to a learning course by language pair and owner. A Resolver normalises the pair
 * text, looks in its own cache, then in the database, and stores a pending course when neither has
 * one. The cache lasts as long as the Resolver, which suits one pass over a batch of records.
 */
#include "shared/repositories/course_linking.h"

namespace tavirol::CourseLinking {

QString normalizedPair(const QString& pairText) { return LegacyLanguagePairNormalizer::normalize(pairText); }

bool matches(const LearningCourse& course, const QString& normalized, const QString& userId) {
    return !course.deletedAt && course.normalizedLanguagePair.toLower() == normalized.toLower() &&
           course.userId.value_or(QString()) == userId;
}

std::optional<LearningCourse> findLive(isar::Isar& db, const QString& normalized, const QString& userId) {
    return db.collection<LearningCourse>()
        .filter(LearningCourseQuery::normalizedLanguagePairEqualTo(normalized, false) &&
                LearningCourseQuery::userIdEqualTo(userId) && LearningCourseQuery::deletedAtIsNull())
        .findFirst();
}

LearningCourse newPending(const QString& pairText, const QString& userId) {
    LearningCourse c = LearningCourse::fromLanguagePair(LanguagePair::fromString(pairText), userId, pairText);
    c.syncStatus = LearningCourseSyncStatus::pendingCreate;
    return c;
}

// "en_de" passes; "en_" fails on its blank second part and "en_de_fr" on its three parts.
bool parses(const QString& pairText) {
    const QStringList parts = pairText.split(QLatin1Char('_'));
    return parts.size() == 2 && !parts.at(0).trimmed().isEmpty() && !parts.at(1).trimmed().isEmpty();
}

std::optional<LearningCourse> Resolver::courseFor(const QString& pairText, const QString& userId) {
    if (!parses(pairText)) return std::nullopt;
    const QString normalized = normalizedPair(pairText);
    // Lower-casing gives spellings that differ only in case the same entry, and the owner keeps
    // two users' courses for one pair apart.
    const QString key = normalized.toLower() + QLatin1Char('|') + userId;
    if (auto it = byKey_.constFind(key); it != byKey_.constEnd()) return *it;
    auto course = findLive(db_, normalized, userId);
    if (!course) {
        LearningCourse created = newPending(pairText, userId);
        db_.writeTxn([&] { db_.collection<LearningCourse>().put(created); });
        course = std::move(created);
    }
    // Found and newly made courses are both remembered, so the next record with this key needs
    // neither a query nor a write.
    byKey_.insert(key, *course);
    return *course;
}

}  // namespace tavirol::CourseLinking
