#pragma once
// One language pair that one user learns. The course key (normalizedLanguagePair) is the
// course's identity within one user's data and the source of truth for its languages.
#include "base/errors/app_error.h"
#include "base/time/instant.h"
#include "shared/models/language_pair.h"
#include "shared/models/record_id.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"

#include <QString>
#include <optional>
#include <utility>

namespace tavirol {

enum class LearningCourseSyncStatus { synced, pendingCreate, pendingUpdate, pendingDelete, error };

namespace LearningCourseSyncStatuses {
QString name(LearningCourseSyncStatus s);
// A name that names no value (or none) reads as synced.
LearningCourseSyncStatus fromName(const QString& name);
// "LearningCourseSyncStatus.<name>"
QString toString(LearningCourseSyncStatus s);
}  // namespace LearningCourseSyncStatuses

// Thrown by parseKeyValue: "Invalid learning course key: <key>".
class InvalidCourseKeyError : public AppError {
public:
    explicit InvalidCourseKeyError(const QString& key);
};

struct LearningCourse {
    std::int64_t id = kUnsavedRecordId;
    std::optional<Instant> deletedAt;
    bool isUnlimitedSessionV2 = true;
    QString learningLanguageCode;
    std::optional<QString> learningVoiceLanguageCode;
    std::optional<QString> learningVoiceName;
    std::optional<QString> learningVoiceSsmlGender;
    QString normalizedLanguagePair;  // the course key
    std::optional<QString> originalLegacyLanguagePair;
    QString preferencesJson = QStringLiteral("{}");
    std::optional<QString> remoteId;
    std::int64_t sessionWordsLimitV2 = 0;
    LearningCourseSyncStatus syncStatus = LearningCourseSyncStatus::synced;
    QString translationLanguageCode;
    std::optional<QString> translationVoiceLanguageCode;
    std::optional<QString> translationVoiceName;
    std::optional<QString> translationVoiceSsmlGender;
    Instant updatedAt;  // the time of construction for a new course (see create)
    std::optional<QString> userId;

    // A new course; updatedAt is initialUpdatedAt or the current time.
    static LearningCourse create(const QString& learningLanguageCode, const QString& normalizedLanguagePair,
                                 const QString& translationLanguageCode,
                                 std::optional<QString> userId = std::nullopt,
                                 std::optional<Instant> initialUpdatedAt = std::nullopt);
    static LearningCourse fromCodes(const QString& learningCode, const QString& translationCode,
                                    std::optional<QString> userId = std::nullopt);
    static LearningCourse fromLanguagePair(const LanguagePair& pair, std::optional<QString> userId = std::nullopt,
                                           std::optional<QString> originalLegacyString = std::nullopt);

    // Key operations.
    static QString keyValueFor(const QString& learningCode, const QString& translationCode);
    static std::pair<QString, QString> parseKeyValue(const QString& key);
    static std::optional<std::pair<QString, QString>> tryParseKeyValue(const QString& key);
    static bool keysEqual(const QString& a, const QString& b);

    // Derived values; the key first, the stored codes when the key does not parse.
    std::pair<QString, QString> canonicalCodes() const;
    QString courseKeyValue() const;
    LanguagePair languagePair() const;
    LocaleCode originLocale() const;
    LocaleCode translationLocale() const;
    std::pair<LocaleCode, LocaleCode> localeTuple() const { return {originLocale(), translationLocale()}; }

    bool isDeleted() const { return deletedAt.has_value(); }

    QString toString() const;

    static const isar::CollectionSchema<LearningCourse>& isarSchema();

    bool operator==(const LearningCourse&) const = default;
};

// Query conditions of the collection.
namespace LearningCourseQuery {
isar::Condition idEqualTo(std::int64_t id);
isar::Condition userIdEqualTo(const QString& userId);
isar::Condition normalizedLanguagePairEqualTo(const QString& key, bool caseSensitive = true);
isar::Condition learningLanguageCodeEqualTo(const QString& code);     // ignoring case
isar::Condition translationLanguageCodeEqualTo(const QString& code);  // ignoring case
isar::Condition remoteIdEqualTo(const QString& remoteId, bool caseSensitive = true);
isar::Condition remoteIdIsNull();
isar::Condition remoteIdIsNotNull();
isar::Condition syncStatusEqualTo(LearningCourseSyncStatus status);
isar::Condition deletedAtIsNull();
}  // namespace LearningCourseQuery

}  // namespace tavirol
