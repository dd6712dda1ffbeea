/*
 * Builds, closes, stores and evaluates the record of one lesson. create() stamps a new record,
 * recordTermOutcome() appends an entry per answer, and endSession() sets the final status from the
 * distinct terms answered. Entries are kept raw, so a term answered twice has two of them; the
 * figures in FlashcardsSessionX first merge them per term through mergedWordStatsByWordId() and
 * then filter, count or average the result. Entries convert to and from JSON objects, and reading
 * tolerates missing values.
 */
#include "shared/models/flashcards_session.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "shared/utils/json.h"

#include <QDateTime>
#include <cmath>
#include <set>

namespace tavirol {

namespace SessionCompletionStatuses {

QString toStored(SessionCompletionStatus s) {
    switch (s) {
        case SessionCompletionStatus::inProgress: return QStringLiteral("inProgress");
        case SessionCompletionStatus::completed: return QStringLiteral("completed");
        case SessionCompletionStatus::partial: return QStringLiteral("partial");
        case SessionCompletionStatus::abandoned: return QStringLiteral("abandoned");
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return QStringLiteral("inProgress");
}

SessionCompletionStatus fromStored(const std::optional<QString>& name) {
    if (!name) return SessionCompletionStatus::inProgress;
    // Comparing against toStored() keeps reading and writing in step, but a status added to the
    // enum must be added to this list too, or its stored name would read back as inProgress.
    for (auto s : {SessionCompletionStatus::inProgress, SessionCompletionStatus::completed,
                   SessionCompletionStatus::partial, SessionCompletionStatus::abandoned}) {
        if (toStored(s) == *name) return s;
    }
    return SessionCompletionStatus::inProgress;
}

QString toString(SessionCompletionStatus s) { return QStringLiteral("SessionCompletionStatus.") + toStored(s); }

}  // namespace SessionCompletionStatuses

// ---- entries ----------------------------------------------------------------------------

WordFlashcardsSessionStats WordFlashcardsSessionStats::fromWordIsar(const WordIsar& word) {
    // The outcome stays empty, so resolvedOutcome() reads such an entry as dontRemember until one
    // is set.
    WordFlashcardsSessionStats s;
    s.wordIsarId = word.id;
    s.isNewWord = word.repetitions.isEmpty();
    s.wasRemembered = false;
    return s;
}

LearningSessionWordOutcome WordFlashcardsSessionStats::resolvedOutcome() const {
    if (outcome) return *outcome;
    return wasRemembered ? LearningSessionWordOutcome::remember : LearningSessionWordOutcome::dontRemember;
}

namespace {

// An absent value is written as an explicit null, so the key is present either way; a time is
// stored as its count of microseconds.
void putInstant(isar::Json& j, const char* key, const std::optional<Instant>& v) {
    if (v) j[key] = v->micros; else j[key] = nullptr;
}

std::optional<std::int64_t> readInt(const isar::Json& j, const char* key) { return json::storedInteger(j, key); }

std::optional<Instant> readInstant(const isar::Json& j, const char* key) {
    if (auto v = readInt(j, key)) return Instant::fromMicros(*v);
    return std::nullopt;
}

std::optional<bool> readBool(const isar::Json& j, const char* key) {
    auto it = j.find(key);
    // A value of another type, such as the number 1, counts as missing and is not converted.
    if (it == j.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}


}  // namespace

void to_json(isar::Json& j, const WordFlashcardsSessionStats& s) {
    j = isar::Json::object();
    putInstant(j, "answeredAt", s.answeredAt);
    if (s.cardType) j["cardType"] = RepetitionWordCardTypes::toStored(*s.cardType).toStdString();
    else j["cardType"] = nullptr;
    putInstant(j, "dueAt", s.dueAt);
    j["isNewWord"] = s.isNewWord;
    putInstant(j, "lastReviewAt", s.lastReviewAt);
    if (s.notScheduled) j["notScheduled"] = *s.notScheduled; else j["notScheduled"] = nullptr;
    if (s.outcome) j["outcome"] = LearningSessionWordOutcomes::toStored(*s.outcome).toStdString();
    else j["outcome"] = nullptr;
    if (s.responseMs) j["responseMs"] = *s.responseMs; else j["responseMs"] = nullptr;
    j["wasRemembered"] = s.wasRemembered;
    if (s.wordIsarId) j["wordIsarId"] = *s.wordIsarId; else j["wordIsarId"] = nullptr;
}

void from_json(const isar::Json& j, WordFlashcardsSessionStats& s) {
    // Resetting first means that nothing from an earlier use of the target survives, and that
    // input which is not an object yields a default entry.
    s = WordFlashcardsSessionStats{};
    if (!j.is_object()) return;
    s.answeredAt = readInstant(j, "answeredAt");
    if (auto t = json::storedText(j, "cardType")) s.cardType = RepetitionWordCardTypes::fromStored(*t);
    s.dueAt = readInstant(j, "dueAt");
    s.isNewWord = readBool(j, "isNewWord").value_or(false);
    s.lastReviewAt = readInstant(j, "lastReviewAt");
    s.notScheduled = readBool(j, "notScheduled");
    if (auto t = json::storedText(j, "outcome")) s.outcome = LearningSessionWordOutcomes::fromStored(*t);
    s.responseMs = readInt(j, "responseMs");
    s.wasRemembered = readBool(j, "wasRemembered").value_or(false);
    s.wordIsarId = readInt(j, "wordIsarId");
}

// ---- the record ---------------------------------------------------------------------------

QString FlashcardsSession::resolveUserId() { return currentUserPod().uid().value_or(kUnknownUserId); }

FlashcardsSession FlashcardsSession::create(const QString& languagePairString, Options options) {
    FlashcardsSession s;
    // One clock reading serves both times and the offset, so a new record starts with equal start
    // and update times. The offset is the one in force at that moment: at UTC+05:30 it is 19800 /
    // 60 = 330 minutes.
    const Instant now = clockPod().now();
    s.completionStatus = options.completionStatus;
    s.course = std::move(options.course);
    s.languagePairString = languagePairString;
    s.plannedWordsCount = options.plannedWordsCount;
    s.totalWordsOnSessionStart = options.totalWordsOnSessionStart;
    s.sessionStartedAt = now;
    s.sessionUpdatedAt = now;
    // Seconds / 60 truncates toward zero, as microseconds / 60,000,000 would.
    s.timeZoneOffsetMinutes = static_cast<std::int64_t>(now.toLocal().offsetFromUtc()) / 60;
    s.userId = resolveUserId();
    return s;
}

void FlashcardsSession::recordTermOutcome(const WordIsar& word, LearningSessionWordOutcome outcome,
                                          const AnswerDetails& details) {
    // Taken from the repetitions the term has now. If the answer were applied to the term first, a
    // new term would already have a history and be recorded as known.
    const bool hadHistory = !word.repetitions.isEmpty();
    WordFlashcardsSessionStats entry;
    entry.wordIsarId = word.id;
    entry.isNewWord = !hadHistory;
    // Derived from the same outcome that is stored below, so the flag and the outcome cannot
    // disagree within an entry.
    entry.wasRemembered = LearningSessionWordOutcomes::isRemembered(outcome);
    entry.outcome = outcome;
    entry.answeredAt = details.answeredAt;
    entry.cardType = details.cardType;
    entry.responseMs = details.responseMs;
    entry.notScheduled = details.notScheduled;
    // A term without repetitions has no earlier review to report, so both dates stay empty for it.
    if (hadHistory) {
        entry.lastReviewAt = word.lastRepetitionDate;
        entry.dueAt = word.nextRepetitionDate;
    }
    // No search for an earlier entry of the same term takes place; repeated answers stay separate
    // here and are merged only when figures are computed.
    wordStats.push_back(std::move(entry));
    sessionUpdatedAt = clockPod().now();
}

void FlashcardsSession::endSession() {
    const Instant now = clockPod().now();
    sessionUpdatedAt = now;
    completedAt = now;
    // Counts terms, not answers: with five planned, answers for ids 1, 2, 2 and 3 give three
    // distinct terms and the status partial. All entries without an id share one key and count as
    // a single term, as they do in the merge.
    std::set<std::optional<std::int64_t>> distinct;
    for (const auto& e : wordStats) distinct.insert(e.wordIsarId);
    const auto n = static_cast<std::int64_t>(distinct.size());
    // This test must come first: a lesson with zero planned words and no answers would otherwise
    // pass the comparison below and be marked completed. Whether the answers were right plays no
    // part in the status.
    if (n == 0) completionStatus = SessionCompletionStatus::abandoned;
    else if (n < plannedWordsCount) completionStatus = SessionCompletionStatus::partial;
    else completionStatus = SessionCompletionStatus::completed;
}

FlashcardsSession FlashcardsSession::copyWith(const QString& pair) const {
    // The id, times and entries are copied as well, so the result stands for the same record and
    // not for a new lesson.
    FlashcardsSession copy = *this;
    copy.languagePairString = pair;
    return copy;
}

QString FlashcardsSession::toString() const {
    auto instant = [](const std::optional<Instant>& i) {
        return i ? i->toLocal().toString(Qt::ISODateWithMs) : QStringLiteral("null");
    };
    // The arg() overload with several arguments takes strings only and fills %1 to %9 in one pass,
    // which is why numbers are converted first; the entry count then goes into %10 through a
    // second call.
    return QStringLiteral("FlashcardsSession(id: %1, userId: %2, languagePairString: %3, status: %4, "
                          "startedAt: %5, updatedAt: %6, completedAt: %7, plannedWordsCount: %8, "
                          "totalWordsOnSessionStart: %9, entries: %10)")
        .arg(id == isar::kAutoIncrement ? QStringLiteral("unsaved") : QString::number(id), userId, languagePairString,
             SessionCompletionStatuses::toString(completionStatus), instant(sessionStartedAt),
             instant(sessionUpdatedAt), instant(completedAt), QString::number(plannedWordsCount),
             QString::number(totalWordsOnSessionStart))
        .arg(wordStats.size());
}

const isar::CollectionSchema<FlashcardsSession>& FlashcardsSession::isarSchema() {
    // The property names are the stored ones, independent of the C++ members. The status needs a
    // getter and a setter of its own because it is stored as its name, not as a number.
    static const auto schema =
        isar::CollectionSchema<FlashcardsSession>("FlashcardsSession", &FlashcardsSession::id)
            .property("completedAt", &FlashcardsSession::completedAt)
            .property(
                "completionStatus",
                [](const FlashcardsSession& s) { return SessionCompletionStatuses::toStored(s.completionStatus); },
                [](FlashcardsSession& s, std::optional<QString> v) {
                    // A record without a status, or with an unknown one, loads as inProgress.
                    s.completionStatus = SessionCompletionStatuses::fromStored(v);
                })
            .property("languagePairString", &FlashcardsSession::languagePairString)
            .property("plannedWordsCount", &FlashcardsSession::plannedWordsCount)
            .property("remoteId", &FlashcardsSession::remoteId)
            .property("sessionStartedAt", &FlashcardsSession::sessionStartedAt)
            .property("sessionUpdatedAt", &FlashcardsSession::sessionUpdatedAt)
            .property("syncId", &FlashcardsSession::syncId)
            .property("syncPending", &FlashcardsSession::syncPending)
            .property("syncRejected", &FlashcardsSession::syncRejected)
            .property("timeZoneOffsetMinutes", &FlashcardsSession::timeZoneOffsetMinutes)
            .property("totalWordsOnSessionStart", &FlashcardsSession::totalWordsOnSessionStart)
            .property("userId", &FlashcardsSession::userId)
            .embedded("wordStats", &FlashcardsSession::wordStats)
            .link("course", "LearningCourse");
    return schema;
}

namespace FlashcardsSessionQuery {
isar::Condition userIdEqualTo(const QString& userId) { return isar::Condition::equalTo("userId", userId); }
}  // namespace FlashcardsSessionQuery

// ---- derived figures ----------------------------------------------------------------------

namespace FlashcardsSessionX {

std::vector<WordFlashcardsSessionStats> mergedWordStatsByWordId(const FlashcardsSession& s) {
    std::vector<WordFlashcardsSessionStats> merged;
    std::map<std::optional<std::int64_t>, std::size_t> index;
    for (const auto& e : s.wordStats) {
        // The map holds each term's position in the result. emplace() leaves an existing position
        // alone, so answers for ids 7, 3, 7 give two entries, 7 at position 0 and 3 at position 1,
        // with the last answer merged into position 0.
        auto [it, inserted] = index.emplace(e.wordIsarId, merged.size());
        if (inserted) {
            merged.push_back(e);
            continue;
        }
        const WordFlashcardsSessionStats& earlier = merged[it->second];
        const LearningSessionWordOutcome a = earlier.resolvedOutcome();
        const LearningSessionWordOutcome b = e.resolvedOutcome();
        // Starts from an empty entry, so a merged term has no answer time, card type, response
        // time or review dates. A term answered once is copied whole and keeps them.
        WordFlashcardsSessionStats m;
        m.wordIsarId = e.wordIsarId;
        // The ranking is the numeric order of the enumerators, so reordering
        // LearningSessionWordOutcome would change which answer wins.
        m.outcome = static_cast<int>(b) > static_cast<int>(a) ? b : a;  // a tie keeps the earlier one
        // One entry marked new is enough, so a term that was new at its first answer stays new
        // although its later entries are not marked.
        m.isNewWord = earlier.isNewWord || e.isNewWord;
        m.wasRemembered = LearningSessionWordOutcomes::isRemembered(*m.outcome);
        merged[it->second] = m;
    }
    return merged;
}

namespace {
template <class Pred>
std::vector<WordFlashcardsSessionStats> mergedWhere(const FlashcardsSession& s, Pred pred) {
    std::vector<WordFlashcardsSessionStats> out;
    // The merged list is a temporary that lives until the loop ends, so its entries can be moved
    // out without touching the session.
    for (auto& e : mergedWordStatsByWordId(s)) {
        if (pred(e)) out.push_back(std::move(e));
    }
    return out;
}
}  // namespace

std::vector<WordFlashcardsSessionStats> uniqueMissedTerms(const FlashcardsSession& s) {
    // Judged on the best answer of the term: one that was missed first and remembered later is not
    // listed.
    return mergedWhere(s, [](const auto& e) { return e.resolvedOutcome() == LearningSessionWordOutcome::dontRemember; });
}

std::vector<WordFlashcardsSessionStats> learnedWords(const FlashcardsSession& s) {
    return mergedWhere(s, [](const auto& e) { return LearningSessionWordOutcomes::isRemembered(e.resolvedOutcome()); });
}

std::vector<WordFlashcardsSessionStats> uniqueNewTerms(const FlashcardsSession& s) {
    return mergedWhere(s, [](const auto& e) { return e.isNewWord; });
}

std::int64_t totalUniqueTerms(const FlashcardsSession& s) {
    // The merge is repeated on each call, here and in the other figures, so the result follows the
    // current entries; a caller that needs several figures pays for it each time.
    return static_cast<std::int64_t>(mergedWordStatsByWordId(s).size());
}
std::int64_t totalNewTerms(const FlashcardsSession& s) { return static_cast<std::int64_t>(uniqueNewTerms(s).size()); }
std::int64_t totalKnownTerms(const FlashcardsSession& s) { return static_cast<std::int64_t>(learnedWords(s).size()); }

double learningAccuracy(const FlashcardsSession& s) {
    const auto merged = mergedWordStatsByWordId(s);
    // Returning early also avoids dividing zero by zero.
    if (merged.empty()) return 100.0;
    double sum = 0;
    for (const auto& e : merged) sum += LearningSessionWordOutcomes::score(e.resolvedOutcome());
    // Each term weighs the same however often it was answered. Scores adding up to 2 over three
    // terms give 66.67, rounded to 67.
    const double value = std::round(100.0 * sum / static_cast<double>(merged.size()));
    return std::isfinite(value) ? value : 100.0;
}

}  // namespace FlashcardsSessionX

}  // namespace tavirol
