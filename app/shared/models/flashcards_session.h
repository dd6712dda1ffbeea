#pragma once
// FlashcardsSession: the stored record of one lesson (who, which course, when, how many
// terms it planned, one entry per answered term and card, and how it ended). Stored as
// the collection "FlashcardsSession" with the embedded entries WordFlashcardsSessionStats.
#include "base/time/instant.h"
#include "services/isar/isar.h"
#include "shared/managers/repetition_word_card_type.h"
#include "shared/managers/word_progress_snapshot.h"
#include "shared/models/learning_course.h"
#include "shared/models/learning_session_word_outcome.h"
#include "shared/models/word_isar.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

enum class SessionCompletionStatus { inProgress, completed, partial, abandoned };

namespace SessionCompletionStatuses {
QString toStored(SessionCompletionStatus s);  // the name
// An unknown or missing name reads as inProgress.
SessionCompletionStatus fromStored(const std::optional<QString>& name);
QString toString(SessionCompletionStatus s);  // "SessionCompletionStatus.<name>"
}  // namespace SessionCompletionStatuses

// One answer of a lesson for one term (embedded in the lesson record).
struct WordFlashcardsSessionStats {
    std::optional<Instant> answeredAt;              // "answeredAt"
    std::optional<RepetitionWordCardType> cardType;  // "cardType", by name
    std::optional<Instant> dueAt;                   // "dueAt": next review just before the answer
    bool isNewWord = false;                         // "isNewWord"
    std::optional<Instant> lastReviewAt;            // "lastReviewAt": last review just before the answer
    std::optional<bool> notScheduled;               // "notScheduled"
    std::optional<LearningSessionWordOutcome> outcome;  // "outcome", by name
    std::optional<std::int64_t> responseMs;         // "responseMs"
    bool wasRemembered = false;                     // "wasRemembered"
    std::optional<std::int64_t> wordIsarId;         // "wordIsarId"

    bool operator==(const WordFlashcardsSessionStats&) const = default;

    // Only the term id, whether it is new, and not remembered.
    static WordFlashcardsSessionStats fromWordIsar(const WordIsar& word);
    // The outcome, or for older entries remember / don't remember by wasRemembered.
    LearningSessionWordOutcome resolvedOutcome() const;
};

void to_json(isar::Json& j, const WordFlashcardsSessionStats& s);
void from_json(const isar::Json& j, WordFlashcardsSessionStats& s);

struct FlashcardsSession {
    static inline const QString kUnknownUserId = QStringLiteral("Unknown");

    isar::Id id = isar::kAutoIncrement;
    std::optional<Instant> completedAt;                                    // "completedAt"
    SessionCompletionStatus completionStatus = SessionCompletionStatus::inProgress;  // "completionStatus"
    QString languagePairString;                                            // "languagePairString"
    std::int64_t plannedWordsCount = 0;                                    // "plannedWordsCount"
    std::optional<std::int64_t> remoteId;                                  // "remoteId"
    Instant sessionStartedAt;                                              // "sessionStartedAt"
    Instant sessionUpdatedAt;                                              // "sessionUpdatedAt"
    std::optional<QString> syncId;                                         // "syncId"
    std::optional<bool> syncPending;                                       // "syncPending"
    std::optional<bool> syncRejected;                                      // "syncRejected"
    std::optional<std::int64_t> timeZoneOffsetMinutes;                     // "timeZoneOffsetMinutes"
    std::int64_t totalWordsOnSessionStart = 0;                             // "totalWordsOnSessionStart"
    QString userId;                                                        // "userId"
    std::vector<WordFlashcardsSessionStats> wordStats;                     // "wordStats"

    // Single link "course"; present when the link holds a (loaded) course.
    std::optional<LearningCourse> course;

    bool operator==(const FlashcardsSession&) const = default;

    struct Options {
        SessionCompletionStatus completionStatus = SessionCompletionStatus::inProgress;
        std::optional<LearningCourse> course;
        std::int64_t plannedWordsCount = 0;
        std::int64_t totalWordsOnSessionStart = 0;
    };

    // A new lesson record: started and updated now, the device's offset from UTC, the
    // signed-in user (or "Unknown"), no entries.
    static FlashcardsSession create(const QString& languagePairString, Options options);
    static FlashcardsSession create(const QString& languagePairString) { return create(languagePairString, {}); }

    // The signed-in user's id (currentUserPod()), or "Unknown" when nobody is signed in.
    static QString resolveUserId();

    // Appends the entry of one answer; called before the answer is applied to the term, so
    // the term still shows its earlier dates.
    void recordTermOutcome(const WordIsar& word, LearningSessionWordOutcome outcome, const AnswerDetails& details);
    // Closes the lesson: abandoned without entries, partial below the planned count of
    // distinct terms, completed otherwise.
    void endSession();
    // The same lesson under another language-pair text.
    FlashcardsSession copyWith(const QString& languagePairString) const;

    QString toString() const;

    static const isar::CollectionSchema<FlashcardsSession>& isarSchema();
};

// Derived figures of one lesson, over its entries merged per term.
namespace FlashcardsSessionX {
// One entry per term (a missing id is a key of its own), in order of first answer; later
// answers of a term merge into an entry with the better outcome.
std::vector<WordFlashcardsSessionStats> mergedWordStatsByWordId(const FlashcardsSession& s);
std::vector<WordFlashcardsSessionStats> uniqueMissedTerms(const FlashcardsSession& s);
std::vector<WordFlashcardsSessionStats> learnedWords(const FlashcardsSession& s);
std::vector<WordFlashcardsSessionStats> uniqueNewTerms(const FlashcardsSession& s);
std::int64_t totalUniqueTerms(const FlashcardsSession& s);
std::int64_t totalNewTerms(const FlashcardsSession& s);
std::int64_t totalKnownTerms(const FlashcardsSession& s);
// Percent, rounded half away from zero; 100 without entries.
double learningAccuracy(const FlashcardsSession& s);
}  // namespace FlashcardsSessionX

// Generated-style query helpers of the collection.
namespace FlashcardsSessionQuery {
isar::Condition userIdEqualTo(const QString& userId);
// For each matching record, its stored list of entries (read without the other columns).
inline std::vector<std::vector<WordFlashcardsSessionStats>> wordStatsProperty(
    const isar::Query<FlashcardsSession>& query) {
    return query.property("wordStats", &FlashcardsSession::wordStats);
}
}  // namespace FlashcardsSessionQuery

}  // namespace tavirol
