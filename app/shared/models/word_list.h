#pragma once
// A named group of one user's terms within one language pair: the user's own lists and
// decks, and the lists the application keeps ("Favorites", "Highlighted words", the word of
// the day, "Story words", lists made from decks and collections).
#include "base/errors/app_error.h"
#include "base/time/instant.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"
#include "shared/models/linked.h"
#include "shared/models/record_id.h"
#include "shared/models/word_isar.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

// Where a list comes from; stored as one byte equal to the position.
enum class WordListSource { createdByUser = 0, createdByApp = 1, dailyWord = 2, publicDeck = 3, collection = 4, unknown = 5, recording = 6 };

namespace WordListSources {
QString name(WordListSource s);
// "WordListSource.<name>"
QString toString(WordListSource s);
// A byte outside 0..6 reads as unknown.
WordListSource fromStored(int byte);
constexpr int toStored(WordListSource s) { return static_cast<int>(s); }
// A name that names no value reads as unknown.
WordListSource fromName(const QString& name);
}  // namespace WordListSources

// A list name the rules refuse, or a name already taken; the message is shown as is.
class WordListException : public AppError {
public:
    explicit WordListException(const QString& message) : AppError(message) {}
    const QString& message() const { return detail(); }
};

struct WordList {
    std::int64_t id = kUnsavedRecordId;
    std::optional<std::vector<QString>> awaitingMembers;  // sync ids of members not yet here
    Instant createDate;
    QString languagePair;  // the pair's stored text
    std::optional<std::int64_t> remoteId;
    WordListSource source = WordListSource::unknown;
    std::optional<QString> sourceId;
    std::optional<Instant> syncChangedAt;
    std::optional<QString> syncId;
    bool syncPending = false;
    bool syncRejected = false;
    std::optional<std::vector<QString>> syncedMembers;
    std::optional<QString> syncedName;  // the name last agreed with the backend
    QString userId;
    QString wordListName;

    // Links: a present value is a loaded (or pending) target.
    Linked<LearningCourse> course;  // link "course"
    std::vector<WordIsar> words;           // link "words"

    struct Options {
        std::optional<LearningCourse> course{};
        std::optional<LanguagePair> languagePair{};  // none: the default pair
        WordListSource source = WordListSource::unknown;
        std::optional<QString> sourceId{};
    };
    // A new list: the name trimmed, the owner the signed-in user ("Unknown" when nobody is
    // signed in), the pair's text, created now.
    static WordList create(const QString& name, Options options);
    static WordList create(const QString& name) { return create(name, Options{}); }

    // Marks the list as changed for the next push.
    void markForSync();

    // Throws WordListException unless the name is acceptable (see the .cpp for the rules).
    static void validateName(const QString& name);
    // Trimmed, then the first character upper case and the rest lower case.
    static QString formatName(const QString& name);
    // Whether the list's name is one of the built-in group names.
    static bool isPermanentGroup(const WordList& list);
    // The word-of-the-day list name ("explore_pages.wordOfTheDay.title") as uiTranslatorPod()
    // translates it.
    static QString wordsOfTheDayName();

    static const isar::CollectionSchema<WordList>& isarSchema();

    bool operator==(const WordList&) const = default;
};

// Saving and loading the list's links (inside the caller's transactions).
namespace WordListLinks {
// Puts the list and writes its course link and its members (replacing the stored ones);
// unsaved linked records are put first.
std::int64_t putWithLinks(isar::Isar& db, WordList& list);
// Fills `course` and `words` from the stored links.
void load(isar::Isar& db, WordList& list);
}  // namespace WordListLinks

namespace WordListX {
std::int64_t wordsCount(const WordList& list);
// Whether a term with the same record id is a member.
bool hasTerm(const WordList& list, const WordIsar& term);
}  // namespace WordListX

// Query conditions of the collection.
namespace WordListQuery {
isar::Condition userIdEqualTo(const QString& userId);
isar::Condition wordListNameEqualTo(const QString& name, bool caseSensitive = true);
isar::Condition remoteIdIsNull();
isar::Condition awaitingMembersIsNotNull();
isar::Condition syncPendingEqualTo();
isar::Condition syncRejectedEqualTo();
isar::Condition sourceIdEqualTo(const QString& sourceId);
// source is collection
isar::Condition sourceEqualTo();
isar::Condition sourceEqualTo(WordListSource source);
isar::Condition syncIdEqualTo(const QString& syncId);
isar::Condition remoteIdEqualTo(std::int64_t remoteId);
isar::Condition course(isar::Condition onCourse);
isar::Condition words(isar::Condition onTerm);
}  // namespace WordListQuery

}  // namespace tavirol
