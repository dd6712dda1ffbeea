/*
 * Builds learning courses, derives their keys and maps them to the local database. fromCodes and
 * fromLanguagePair both normalise a key and hand it to create, which sets the fields and the
 * update time. Later reads go through canonicalCodes, which prefers the codes inside the stored
 * key to the separate code fields, so the locales, the pair and courseKeyValue agree with one
 * another. The schema and the query conditions at the end refer to properties by the same text
 * names.
 */
#include "shared/models/learning_course.h"

#include "base/time/clock.h"

namespace tavirol {

namespace LearningCourseSyncStatuses {

// These names are what isarSchema stores and syncStatusEqualTo compares, so renaming one makes
// existing records read as synced through the fallback in fromName.
QString name(LearningCourseSyncStatus s) {
    switch (s) {
        case LearningCourseSyncStatus::synced: return QStringLiteral("synced");
        case LearningCourseSyncStatus::pendingCreate: return QStringLiteral("pendingCreate");
        case LearningCourseSyncStatus::pendingUpdate: return QStringLiteral("pendingUpdate");
        case LearningCourseSyncStatus::pendingDelete: return QStringLiteral("pendingDelete");
        case LearningCourseSyncStatus::error: return QStringLiteral("error");
    }
    return QStringLiteral("synced");
}

LearningCourseSyncStatus fromName(const QString& n) {
    // A new status must be added to this list as well as to name; otherwise its stored name would
    // read back as synced.
    for (auto s : {LearningCourseSyncStatus::synced, LearningCourseSyncStatus::pendingCreate,
                   LearningCourseSyncStatus::pendingUpdate, LearningCourseSyncStatus::pendingDelete,
                   LearningCourseSyncStatus::error}) {
        if (name(s) == n) return s;
    }
    return LearningCourseSyncStatus::synced;
}

QString toString(LearningCourseSyncStatus s) { return QStringLiteral("LearningCourseSyncStatus.") + name(s); }

}  // namespace LearningCourseSyncStatuses

InvalidCourseKeyError::InvalidCourseKeyError(const QString& key)
    : AppError(QStringLiteral("Invalid learning course key: ") + key) {}

// Stores the codes and the key as given, without normalising or comparing them, so the caller must
// pass a key that is already normalised. Fields not set here keep their defaults.
LearningCourse LearningCourse::create(const QString& learningLanguageCode, const QString& normalizedLanguagePair,
                                      const QString& translationLanguageCode, std::optional<QString> userId,
                                      std::optional<Instant> initialUpdatedAt) {
    LearningCourse c;
    c.learningLanguageCode = learningLanguageCode;
    c.normalizedLanguagePair = normalizedLanguagePair;
    c.translationLanguageCode = translationLanguageCode;
    c.userId = std::move(userId);
    // value_or evaluates its argument first, so the clock is read even when a time is given.
    c.updatedAt = initialUpdatedAt.value_or(clockPod().now());
    return c;
}

// The code fields keep the caller's spelling while the key is normalised: en and es are stored as
// they are, beside the key en-US_es-ES.
LearningCourse LearningCourse::fromCodes(const QString& learningCode, const QString& translationCode,
                                         std::optional<QString> userId) {
    return create(learningCode, keyValueFor(learningCode, translationCode), translationCode, std::move(userId));
}

LearningCourse LearningCourse::fromLanguagePair(const LanguagePair& pair, std::optional<QString> userId,
                                                std::optional<QString> originalLegacyString) {
    // A legacy text takes precedence over the pair, which then serves just to fill in a missing
    // translation code.
    const QString source = originalLegacyString ? *originalLegacyString : LanguagePairX::stringValue(pair);
    const QString key = LegacyLanguagePairNormalizer::normalize(source);
    const QStringList parts = key.split(QLatin1Char('_'));
    // QString::split always yields at least one part; an empty key gives one empty part.
    const QString learning = parts.isEmpty() ? pair.originLanguage.languageCode : parts.at(0);
    // A legacy text without an underscore passes through normalize unchanged and gives one part.
    // That part becomes the learning code, and the translation code comes from the pair.
    const QString translation = parts.size() < 2 ? pair.translationLanguage.languageCode : parts.at(1);
    LearningCourse c = create(learning, key, translation, std::move(userId));
    // Moved last, because the legacy text is still needed above to derive the key.
    c.originalLegacyLanguagePair = std::move(originalLegacyString);
    return c;
}

QString LearningCourse::keyValueFor(const QString& learningCode, const QString& translationCode) {
    return LegacyLanguagePairNormalizer::normalize(learningCode + QLatin1Char('_') + translationCode);
}

// Checks the form alone: en_es is accepted as it stands and not normalised, while en_ and en_es_fr
// give nullopt.
std::optional<std::pair<QString, QString>> LearningCourse::tryParseKeyValue(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('_'));
    if (parts.size() != 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty()) return std::nullopt;
    return std::pair{parts.at(0), parts.at(1)};
}

std::pair<QString, QString> LearningCourse::parseKeyValue(const QString& key) {
    auto codes = tryParseKeyValue(key);
    if (!codes) throw InvalidCourseKeyError(key);
    return *codes;
}

bool LearningCourse::keysEqual(const QString& a, const QString& b) {
    // Normalising has to come before lower-casing. In the other order en-GB would become en-gb,
    // miss the case-sensitive list of kept codes and turn into en-US, so two different courses
    // would compare as equal.
    return LegacyLanguagePairNormalizer::normalize(a).toLower() == LegacyLanguagePairNormalizer::normalize(b).toLower();
}

// The key's codes win because they are the normalised ones; the separate fields step in when the
// key does not split into two non-empty parts.
std::pair<QString, QString> LearningCourse::canonicalCodes() const {
    if (auto codes = tryParseKeyValue(normalizedLanguagePair)) return *codes;
    return {learningLanguageCode, translationLanguageCode};
}

// Normalises again, so a course whose stored key is still en_es reports en-US_es-ES. A key that is
// already normalised comes out the same.
QString LearningCourse::courseKeyValue() const {
    const auto [learning, translation] = canonicalCodes();
    return keyValueFor(learning, translation);
}

LanguagePair LearningCourse::languagePair() const {
    const auto [learning, translation] = canonicalCodes();
    // localeFromCode adds no default country, so a key such as en-US_de gives a translation locale
    // without one.
    return {LanguagePair::localeFromCode(learning), LanguagePair::localeFromCode(translation)};
}

LocaleCode LearningCourse::originLocale() const { return LanguagePair::localeFromCode(canonicalCodes().first); }
LocaleCode LearningCourse::translationLocale() const {
    return LanguagePair::localeFromCode(canonicalCodes().second);
}

QString LearningCourse::toString() const {
    return QStringLiteral("LearningCourse(id: %1, key: %2, userId: %3, syncStatus: %4, deleted: %5)")
        .arg(id)
        .arg(normalizedLanguagePair, userId.value_or(QStringLiteral("null")),
             LearningCourseSyncStatuses::toString(syncStatus),
             deletedAt ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace tavirol

namespace tavirol {

const isar::CollectionSchema<LearningCourse>& LearningCourse::isarSchema() {
    using isar::Case;
    // Built on the first call and shared afterwards. The property names are plain text that the
    // indexes below and LearningCourseQuery repeat, so a rename must be made in all of these
    // places; the compiler will not notice a mismatch.
    static const auto schema =
        isar::CollectionSchema<LearningCourse>("LearningCourse", &LearningCourse::id)
            .property("deletedAt", &LearningCourse::deletedAt)
            .property("isUnlimitedSessionV2", &LearningCourse::isUnlimitedSessionV2, false)
            .property("learningLanguageCode", &LearningCourse::learningLanguageCode)
            .property("learningVoiceLanguageCode", &LearningCourse::learningVoiceLanguageCode)
            .property("learningVoiceName", &LearningCourse::learningVoiceName)
            .property("learningVoiceSsmlGender", &LearningCourse::learningVoiceSsmlGender)
            .property("normalizedLanguagePair", &LearningCourse::normalizedLanguagePair)
            .property("originalLegacyLanguagePair", &LearningCourse::originalLegacyLanguagePair)
            .property("preferencesJson", &LearningCourse::preferencesJson, QStringLiteral("{}"))
            .property("remoteId", &LearningCourse::remoteId)
            .property("sessionWordsLimitV2", &LearningCourse::sessionWordsLimitV2, kUnsavedRecordId)
            .property(
                "syncStatus", [](const LearningCourse& c) { return LearningCourseSyncStatuses::name(c.syncStatus); },
                [](LearningCourse& c, std::optional<QString> n) {
                    // A missing value is passed on as an empty name, which fromName reads as
                    // synced.
                    c.syncStatus = LearningCourseSyncStatuses::fromName(n.value_or(QString()));
                })
            .property("translationLanguageCode", &LearningCourse::translationLanguageCode)
            .property("translationVoiceLanguageCode", &LearningCourse::translationVoiceLanguageCode)
            .property("translationVoiceName", &LearningCourse::translationVoiceName)
            .property("translationVoiceSsmlGender", &LearningCourse::translationVoiceSsmlGender)
            .property("updatedAt", &LearningCourse::updatedAt)
            .property("userId", &LearningCourse::userId)
            // One live course per key and user: a new course replaces a live one of its key,
            // never a soft-deleted one, which stays until its deletion reached the backend.
            .partialIndex("normalizedLanguagePair_userId",
                          {{"normalizedLanguagePair", Case::Insensitive}, {"userId", Case::Sensitive}},
                          R"("deletedAt" IS NULL)", true, true)
            .index("translationLanguageCode", {{"translationLanguageCode", Case::Insensitive}})
            .index("learningLanguageCode", {{"learningLanguageCode", Case::Insensitive}})
            .index("remoteId", {{"remoteId", Case::Insensitive}})
            .index("userId", {{"userId", Case::Insensitive}});
    return schema;
}

namespace LearningCourseQuery {
using isar::Case;
using isar::Condition;
Condition idEqualTo(std::int64_t id) { return Condition::idEqualTo(id); }
Condition userIdEqualTo(const QString& userId) { return Condition::equalTo("userId", userId); }
// The key is compared as given, not normalised here, so pass the result of keyValueFor: en_es does
// not find a course stored under en-US_es-ES.
Condition normalizedLanguagePairEqualTo(const QString& key, bool caseSensitive) {
    return Condition::equalTo("normalizedLanguagePair", key, caseSensitive ? Case::Sensitive : Case::Insensitive);
}
// Tests the separate code field, not the key. A course made by fromCodes from en and es is found
// under en, not under en-US.
Condition learningLanguageCodeEqualTo(const QString& code) {
    return Condition::equalTo("learningLanguageCode", code, Case::Insensitive);
}
Condition translationLanguageCodeEqualTo(const QString& code) {
    return Condition::equalTo("translationLanguageCode", code, Case::Insensitive);
}
Condition remoteIdEqualTo(const QString& remoteId, bool caseSensitive) {
    return Condition::equalTo("remoteId", remoteId, caseSensitive ? Case::Sensitive : Case::Insensitive);
}
Condition remoteIdIsNull() { return Condition::isNull("remoteId"); }
Condition remoteIdIsNotNull() { return Condition::isNotNull("remoteId"); }
// Compares the stored name, so a record with an unknown name does not match synced here although
// it loads as synced.
Condition syncStatusEqualTo(LearningCourseSyncStatus status) {
    return Condition::equalTo("syncStatus", LearningCourseSyncStatuses::name(status));
}
// The same test as the filter of the partial index in isarSchema, so it selects the courses to
// which the rule of one live course per key and user applies.
Condition deletedAtIsNull() { return Condition::isNull("deletedAt"); }
}  // namespace LearningCourseQuery

}  // namespace tavirol
