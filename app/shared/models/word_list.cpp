/*
 * Creates, checks, stores and reloads a user's named word list. A list begins in create() as an
 * unsaved value, markForSync() flags a change on it in memory, and WordListLinks::putWithLinks()
 * writes it with its course and members. Links are stored apart from the properties, so load()
 * fills them in for a stored list. The strings in isarSchema() are the ones the WordListQuery
 * conditions name, so a rename has to be made in both places.
 */
#include "shared/models/word_list.h"

#include "api/client_environment.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "shared/extensions/string_ext.h"

#include <QRegularExpression>

namespace tavirol {

namespace {

// Indexed by the enum's value, so the order must follow WordListSource; a new source also needs
// the bounds in fromStored() and fromName() raised.
constexpr const char* kSourceNames[] = {"createdByUser", "createdByApp", "dailyWord", "publicDeck",
                                        "collection",    "unknown",      "recording"};

// The signed-in user's id, or "Unknown" when nobody is signed in.
QString signedInUserIdOrUnknown() { return currentUserPod().uid().value_or(QStringLiteral("Unknown")); }

isar::Json textsToJson(const std::vector<QString>& v) {
    auto arr = isar::Json::array();
    for (const auto& s : v) arr.push_back(s.toStdString());
    return arr;
}

// The outer and inner optional can each be empty; both cases, and a value that is not an array,
// give no list, whereas an empty array gives an empty list. An item that is not a string becomes a
// null QString, which keeps the count and positions: ["a", 3] reads as "a" and a null text.
std::optional<std::vector<QString>> textsFromJson(const std::optional<std::optional<isar::Json>>& j) {
    if (!j || !*j || !(*j)->is_array()) return std::nullopt;
    std::vector<QString> out;
    for (const auto& item : **j) out.push_back(item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString());
    return out;
}

}  // namespace

namespace WordListSources {
QString name(WordListSource s) { return QString::fromLatin1(kSourceNames[static_cast<int>(s)]); }
QString toString(WordListSource s) { return QStringLiteral("WordListSource.") + name(s); }
WordListSource fromStored(int byte) {
    if (byte < 0 || byte > 6) return WordListSource::unknown;
    return static_cast<WordListSource>(byte);
}
// The match is exact, case included. The result for an unmatched name is the same as for the name
// "unknown", so callers cannot tell the two apart.
WordListSource fromName(const QString& n) {
    for (int i = 0; i < 7; ++i) {
        if (n == QLatin1String(kSourceNames[i])) return static_cast<WordListSource>(i);
    }
    return WordListSource::unknown;
}
}  // namespace WordListSources

// The name is trimmed but not passed through validateName() or formatName(). The id stays
// kUnsavedRecordId and syncPending stays false until the list is put or marked.
WordList WordList::create(const QString& name, Options options) {
    WordList l;
    l.wordListName = name.trimmed();
    l.userId = signedInUserIdOrUnknown();
    l.languagePair = LanguagePairX::stringValue(options.languagePair.value_or(LanguagePair::defaultPair()));
    l.createDate = clockPod().now();
    l.source = options.source;
    l.sourceId = std::move(options.sourceId);
    l.course = std::move(options.course);
    return l;
}

// Clears an earlier rejection so that the changed list counts as pending again. This changes the
// object alone; the caller still has to put it.
void WordList::markForSync() {
    syncPending = true;
    syncRejected = false;
    syncChangedAt = clockPod().now();
}

void WordList::validateName(const QString& name) {
    // Tests in this order; the first that fails decides the message.
    if (name.isEmpty()) throw WordListException(QStringLiteral("Name cannot be empty"));
    // Counts UTF-16 units of the name as given, outer spaces included: 16 pass, 17 do not.
    if (name.size() > 16) throw WordListException(QStringLiteral("Name is too long"));
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Letters are ASCII ones, so "é" is refused, as is each surrogate half of an emoji. The
        // underscore passes, and isSpace() admits tabs and other Unicode spaces too.
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                        u == u'_' || c.isSpace();
        if (!ok) throw WordListException(QStringLiteral("Name can only contain letters, spaces and numbers"));
    }
    if (name == QLatin1String("All words") || name == QLatin1String("Favorites") ||
        name == QLatin1String("Marked as learned")) {
        throw WordListException(QStringLiteral("Name is reserved"));
    }
}

QString WordList::formatName(const QString& name) { return StringExt::capitalize(name.trimmed()); }

QString WordList::wordsOfTheDayName() {
    return uiTranslatorPod().translate(QStringLiteral("explore_pages.wordOfTheDay.title"));
}

// Compares exact text, and the word-of-the-day name is translated at each call, so the answer for
// that list depends on the translation in effect.
bool WordList::isPermanentGroup(const WordList& list) {
    const QString& n = list.wordListName;
    return n == QLatin1String("All words") || n == QLatin1String("Favorites") || n == wordsOfTheDayName() ||
           n == QLatin1String("Highlighted words");
}

namespace WordListX {
std::int64_t wordsCount(const WordList& list) { return static_cast<std::int64_t>(list.words.size()); }
// Scans the members loaded in memory and compares ids alone, so edited copies of one record still
// match.
bool hasTerm(const WordList& list, const WordIsar& term) {
    for (const auto& w : list.words) {
        if (w.id == term.id) return true;
    }
    return false;
}
}  // namespace WordListX

namespace WordListQuery {
using isar::Case;
using isar::Condition;
Condition userIdEqualTo(const QString& userId) { return Condition::equalTo("userId", userId); }
Condition wordListNameEqualTo(const QString& name, bool caseSensitive) {
    return Condition::equalTo("wordListName", name, caseSensitive ? Case::Sensitive : Case::Insensitive);
}
Condition remoteIdIsNull() { return Condition::isNull("remoteId"); }
Condition awaitingMembersIsNotNull() { return Condition::isNotNull("awaitingMembers"); }
Condition syncPendingEqualTo() { return Condition::equalTo("syncPending", true); }
Condition syncRejectedEqualTo() { return Condition::equalTo("syncRejected", true); }
Condition sourceIdEqualTo(const QString& sourceId) { return Condition::equalTo("sourceId", sourceId); }
Condition sourceEqualTo() { return sourceEqualTo(WordListSource::collection); }
Condition sourceEqualTo(WordListSource source) { return Condition::equalTo("source", WordListSources::toStored(source)); }
Condition syncIdEqualTo(const QString& syncId) { return Condition::equalTo("syncId", syncId); }
Condition remoteIdEqualTo(std::int64_t remoteId) { return Condition::equalTo("remoteId", remoteId); }
Condition course(Condition onCourse) { return Condition::link("course", std::move(onCourse)); }
Condition words(Condition onTerm) { return Condition::link("words", std::move(onTerm)); }
}  // namespace WordListQuery

const isar::CollectionSchema<WordList>& WordList::isarSchema() {
    using isar::Json;
    // Built on the first call and shared afterwards. A missing source byte is read as 5, which is
    // unknown.
    static const auto schema =
        isar::CollectionSchema<WordList>("WordList", &WordList::id)
            .property(
                "awaitingMembers",
                [](const WordList& l) -> std::optional<Json> {
                    // Absent and empty stay distinct in storage: no list writes no value, an empty
                    // one writes an empty array.
                    if (!l.awaitingMembers) return std::nullopt;
                    return textsToJson(*l.awaitingMembers);
                },
                [](WordList& l, std::optional<std::optional<Json>> j) { l.awaitingMembers = textsFromJson(j); })
            .property("createDate", &WordList::createDate)
            .property("languagePair", &WordList::languagePair)
            .property("remoteId", &WordList::remoteId)
            .property(
                "source", [](const WordList& l) { return WordListSources::toStored(l.source); },
                [](WordList& l, std::optional<int> b) { l.source = WordListSources::fromStored(b.value_or(5)); })
            .property("sourceId", &WordList::sourceId)
            .property("syncChangedAt", &WordList::syncChangedAt)
            .property("syncId", &WordList::syncId)
            .property("syncPending", &WordList::syncPending)
            .property("syncRejected", &WordList::syncRejected)
            .property(
                "syncedMembers",
                [](const WordList& l) -> std::optional<Json> {
                    if (!l.syncedMembers) return std::nullopt;
                    return textsToJson(*l.syncedMembers);
                },
                [](WordList& l, std::optional<std::optional<Json>> j) { l.syncedMembers = textsFromJson(j); })
            .property("syncedName", &WordList::syncedName)
            .property("userId", &WordList::userId)
            .property("wordListName", &WordList::wordListName)
            .index("remoteId", {{"remoteId"}})
            .index("syncId", {{"syncId"}})
            .link("course", "LearningCourse")
            .links("words", "WordIsar");
    return schema;
}

}  // namespace tavirol

namespace tavirol::WordListLinks {

std::int64_t putWithLinks(isar::Isar& db, WordList& list) {
    std::optional<std::int64_t> courseId;
    if (list.course) {
        // The course is put first because its link needs a real id; the copy that put() has
        // updated goes back into the list, and courseId is read from it.
        if (list.course->id == kUnsavedRecordId) {
            LearningCourse c = *list.course;
            db.collection<LearningCourse>().put(c);
            list.course = std::move(c);
        }
        courseId = list.course->id;
    }
    std::vector<std::int64_t> members;
    for (auto& w : list.words) {
        // Unsaved terms are put with their own links to obtain an id. Terms already saved
        // contribute their id alone, so edits to them are not written here.
        if (w.id == kUnsavedRecordId) WordIsarLinks::putWithLinks(db, w);
        members.push_back(w.id);
    }
    auto lists = db.collection<WordList>();
    // The list goes in before its links, which are keyed by the id returned here.
    const std::int64_t id = lists.put(list);
    lists.setLink(id, "course", courseId);
    // Replaces the stored members, so a stored list must have its words loaded before this call:
    // with words left empty, the stored membership would be emptied.
    lists.updateLinks(id, "words", members, {}, true);
    return id;
}

// Needs the id of a stored list, and overwrites whatever course and words the object held.
void load(isar::Isar& db, WordList& list) {
    auto lists = db.collection<WordList>();
    list.course = lists.loadLink<LearningCourse>(list.id, "course");
    list.words = lists.loadLinks<WordIsar>(list.id, "words");
}

}  // namespace tavirol::WordListLinks
