#pragma once
// WordIsar: one saved term of one user, with its answer history, review dates, memory
// state and sync bookkeeping. Stored as the collection "WordIsar"; field names differ from
// some stored names (createdAt is "createDate", text is "origin").
#include "base/time/instant.h"
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"
#include "shared/models/linked.h"
#include "shared/models/memory_state.h"
#include "shared/models/record_id.h"
#include "shared/models/term_information.h"
#include "shared/models/term_repetition.h"
#include "services/isar/isar.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

// Where a term came from; stored as one byte equal to the position.
enum class WordIsarSource {
    onboarding = 0,
    placementTest = 1,
    manual = 2,
    highlight = 3,
    dailyWord = 4,
    publicDeck = 5,
    collection = 6,
    universeMap = 7,
    unknown = 8,
    termsPicker = 9,
    imported = 10,
};

namespace WordIsarSources {
QString name(WordIsarSource s);
// "WordIsarSource.<name>"
QString toString(WordIsarSource s);
// A byte outside 0..10 reads as unknown.
WordIsarSource fromStored(int byte);
constexpr int toStored(WordIsarSource s) { return static_cast<int>(s); }
}  // namespace WordIsarSources

// Which text of a term, with the language it is in.
enum class WordIsarText { origin = 0, translation = 1, example = 2 };

namespace WordIsarTexts {
QString toString(WordIsarText t);  // "WordIsarText.<name>"
}

struct WordIsar {
    std::int64_t id = kUnsavedRecordId;
    Instant createdAt;                       // "createDate"
    QString englishText;                     // "englishText"
    QString exampleOfUse;                    // "exampleOfUse"
    QString languagePairString;              // "languagePairString"
    Instant lastRepetitionDate;              // "lastRepetitionDate"
    std::optional<double> memoryDifficulty;  // "memoryDifficulty"
    std::optional<double> memoryStability;   // "memoryStability"
    bool needsDictionaryDetails = false;     // "needsDictionaryDetails"
    Instant nextRepetitionDate;              // "nextRepetitionDate"
    QString text;                            // "origin"
    std::optional<std::int64_t> remoteId;        // "remoteId"
    std::optional<std::int64_t> remoteLexemeId;  // "remoteLexemeId"
    std::optional<std::int64_t> remoteSenseId;   // "remoteSenseId"
    QString repetitions;                     // "repetitions": the answer history, oldest first
    std::int64_t score = 0;                  // "score": older score, no operation here changes it
    WordIsarSource source = WordIsarSource::unknown;  // "source"
    std::optional<Instant> syncChangedAt;         // "syncChangedAt"
    std::optional<Instant> syncContentChangedAt;  // "syncContentChangedAt"
    CompactOptional<QString> syncId;              // "syncId"
    bool syncPending = false;                     // "syncPending"
    bool syncRejected = false;                    // "syncRejected"
    std::optional<std::int64_t> syncedContentHash;  // "syncedContentHash"
    CompactOptional<QString> syncedRepetitions;     // "syncedRepetitions"
    QString translation;                            // "translation"
    QString userId;                                 // "userId"

    // Single links. A value is present when the link holds a (loaded) target; copies of
    // the term share it.
    Linked<LearningCourse> course;        // link "course"
    Linked<TermInformation> information;  // link "information"

    struct Options {
        std::optional<LearningCourse> course{};
        QString englishText{};
        QString exampleOfUse{};
        std::optional<LanguagePair> languagePair{};  // none: the default pair
        std::optional<std::int64_t> remoteLexemeId{};
        std::optional<std::int64_t> remoteSenseId{};
        QString repetitions{};
        WordIsarSource source = WordIsarSource::unknown;
        QString text{};
        QString translation{};
    };

    // A new term of the user; the three dates are the current time, read once each.
    static WordIsar create(const QString& userId, Options options);
    static WordIsar create(const QString& userId) { return create(userId, Options{}); }
    // A placeholder that is never saved: user "unnecessary", empty texts, the given pair.
    static WordIsar temporary(const LanguagePair& pair);
    static WordIsar empty() { return temporary(LanguagePair::defaultPair()); }

    // Answer operations: append the answer, set lastRepetitionDate to now and the next
    // review from now and the new score. Memory, score and sync fields stay unchanged.
    void remember();
    void almostRemember();
    void matchPairsRemember();
    void dontRemember();
    void markAsLearned();
    // Only for a learned term: removes every "9", sets the next review from the unchanged
    // lastRepetitionDate and the new score, and clears the memory state.
    void markAsRevisionNeeded();

    // "WordIsar(id: ..., createdAt: ..., ...)"
    QString toString() const;

    static const isar::CollectionSchema<WordIsar>& isarSchema();

    bool operator==(const WordIsar&) const = default;

private:
    void answer(TermRepetition r);
};

namespace WordIsarX {
QString displayText(const WordIsar& w);
QString displayTranslation(const WordIsar& w);
QString displayExample(const WordIsar& w);
QString displayEnglishText(const WordIsar& w);
std::pair<QString, LocaleCode> getTextAndLanguage(const WordIsar& w, WordIsarText which);
// The course's pair, else the stored pair text, else the default pair. Throws
// InvalidLanguagePairError for a malformed non-empty pair text.
LanguagePair languagePair(const WordIsar& w);
bool isLearned(const WordIsar& w);
// nextRepetitionDate strictly before now.
bool isDueForReview(const WordIsar& w);
std::vector<TermRepetition> repetitionsList(const WordIsar& w);
double repetitionsScore(const WordIsar& w);
std::optional<MemoryState> memoryState(const WordIsar& w);
bool isReadyForConfidenceCheck(const WordIsar& w);
}  // namespace WordIsarX

// Query conditions, sorts and property queries of the collection.
namespace WordIsarQuery {
isar::Condition syncIdEqualTo(const QString& syncId);  // index "syncId"
isar::Condition remoteIdEqualTo(std::int64_t remoteId);  // index "remoteId"
isar::Condition idEqualTo(std::int64_t id);
isar::Condition userIdEqualTo(const QString& userId);
isar::Condition createdAtBetween(Instant lower, Instant upper);  // both ends included
isar::Condition remoteIdIsNull();
isar::Condition remoteSenseIdIsNull();
isar::Condition remoteSenseIdIsNotNull();
isar::Condition remoteSenseIdEqualTo(std::int64_t id);
isar::Condition needsDictionaryDetailsEqualTo();
isar::Condition syncPendingEqualTo();
// Not refused, and pending or never confirmed (read from the "syncWaiting" index).
isar::Condition waitsToBeSent();
// Needs its dictionary details and has a sense to read them by (the "detailsWaiting" index).
isar::Condition waitsForDetails();
isar::Condition syncRejectedEqualTo();
isar::Condition course(isar::Condition onCourse);
isar::Condition courseIsNull();
isar::Condition information(isar::Condition onInformation);
isar::Condition informationIsNull();
// "nextRepetitionDate" ascending.
isar::Query<WordIsar>& sortByNextRepetitionDate(isar::Query<WordIsar>& query);
// The "repetitions" texts of the matching terms.
std::vector<QString> repetitionsProperty(const isar::Query<WordIsar>& query);
// How many of those texts pass `counts`, read one at a time.
std::int64_t countRepetitions(const isar::Query<WordIsar>& query, const std::function<bool(const QString&)>& counts);
}  // namespace WordIsarQuery

// Saving and loading the term's links (inside the caller's transactions).
namespace WordIsarLinks {
// Puts the term and writes both single links; an unsaved linked record is put first.
std::int64_t putWithLinks(isar::Isar& db, WordIsar& term);
// Fills `course` and `information` from the stored links.
void load(isar::Isar& db, WordIsar& term);
}  // namespace WordIsarLinks

// The score of a history: weights added oldest first, the running sum clamped at 0 after
// every answer.
double repetitionsScoreOf(const QString& history);
// Ready for a confidence check: not learned; the newest six answers other than learned
// marks contain no "don't remember" and weigh at least 10.
bool isReadyForConfidenceCheckOf(const QString& history);

// An example text made ready to show: entities decoded, normalised, capitalised.
QString exampleForDisplay(const QString& example);

}  // namespace tavirol
