/*
 * Translates lesson records to and from their wire form and derives the ids that tie the two
 * together. changeFor builds what is sent, and update overwrites a record with what was
 * downloaded. Terms are local numbers in a record and text on the wire; a downloaded term with no
 * known local id gets a negative number from standInWordId. findsMissingWords recomputes those
 * numbers to see whether such a term has since become known, so that the lesson can be taken
 * again. syncIdFor derives a lesson's id from its own data, without asking the backend.
 */
#include "shared/services/words_sync/lessons_sync_mapper.h"

#include <QUuid>
#include <set>

namespace tavirol {

namespace {
const QString kLocalWordPrefix = QStringLiteral("local:");

// An answer without a term id gives an empty text, which update reads back as no term id.
QString answerWord(const WordFlashcardsSessionStats& stats, const std::map<std::int64_t, QString>& termSyncIds) {
    if (!stats.wordIsarId) return {};
    if (const auto it = termSyncIds.find(*stats.wordIsarId); it != termSyncIds.end()) return it->second;
    return kLocalWordPrefix + QString::number(*stats.wordIsarId);
}
}  // namespace

UserLessonChange LessonsSyncMapper::changeFor(const FlashcardsSession& s, std::int64_t courseServerId,
                                              const std::map<std::int64_t, QString>& termSyncIds) {
    UserLessonChange c;
    c.clientId = s.syncId.value_or(QString());
    c.id = s.remoteId;
    c.learningCourseId = courseServerId;
    c.startedAt = s.sessionStartedAt;
    c.lastActivityAt = s.sessionUpdatedAt;
    c.completedAt = s.completedAt;
    c.timeZoneOffsetMinutes = s.timeZoneOffsetMinutes;
    c.plannedWords = s.plannedWordsCount;
    c.wordsAtStart = s.totalWordsOnSessionStart;
    c.status = SessionCompletionStatuses::toStored(s.completionStatus);
    c.answers.reserve(s.wordStats.size());
    for (const auto& stats : s.wordStats) {
        UserLessonAnswer a;
        a.word = answerWord(stats, termSyncIds);
        a.isNew = stats.isNewWord;
        // `outcome` decides when present; otherwise `wasRemembered` picks one of two texts, so
        // true goes out as "remember".
        a.outcome = stats.outcome ? LearningSessionWordOutcomes::toStored(*stats.outcome)
                                  : (stats.wasRemembered ? QStringLiteral("remember") : QStringLiteral("dontRemember"));
        a.answeredAt = stats.answeredAt;
        if (stats.cardType) a.cardType = RepetitionWordCardTypes::toStored(*stats.cardType);
        a.responseMs = stats.responseMs;
        a.notScheduled = stats.notScheduled.value_or(false);
        a.lastReviewAt = stats.lastReviewAt;
        a.dueAt = stats.dueAt;
        c.answers.push_back(std::move(a));
    }
    return c;
}

bool LessonsSyncMapper::update(FlashcardsSession& s, const UserLesson& lesson,
                               const std::map<QString, std::int64_t>& termIds) {
    if (!lesson.startedAt || !lesson.lastActivityAt) return false;
    s.sessionStartedAt = *lesson.startedAt;
    s.sessionUpdatedAt = *lesson.lastActivityAt;
    s.completedAt = lesson.completedAt;
    s.timeZoneOffsetMinutes = lesson.timeZoneOffsetMinutes;
    s.plannedWordsCount = lesson.plannedWords;
    s.completionStatus = SessionCompletionStatuses::fromStored(lesson.status);
    // The answers are replaced as a whole, not merged with those the record had.
    s.wordStats.clear();
    s.wordStats.reserve(lesson.answers.size());
    for (const auto& a : lesson.answers) {
        WordFlashcardsSessionStats stats;
        if (!a.word.isEmpty()) {
            const auto it = termIds.find(a.word);
            stats.wordIsarId = it != termIds.end() ? it->second : standInWordId(a.word);
        }
        // Any text other than "dontRemember" counts as remembered.
        stats.wasRemembered = a.outcome != QLatin1String("dontRemember");
        stats.isNewWord = a.isNew;
        stats.outcome = LearningSessionWordOutcomes::fromStored(a.outcome);
        stats.answeredAt = a.answeredAt;
        if (a.cardType) stats.cardType = RepetitionWordCardTypes::fromStored(*a.cardType);
        stats.responseMs = a.responseMs;
        // Without an answer time the flag stays unset, whatever the lesson says; changeFor sends
        // an unset flag as false.
        if (a.answeredAt) stats.notScheduled = a.notScheduled;
        stats.lastReviewAt = a.lastReviewAt;
        stats.dueAt = a.dueAt;
        s.wordStats.push_back(std::move(stats));
    }
    s.syncId = lesson.clientId;
    s.remoteId = lesson.id;
    s.syncPending = false;
    s.syncRejected = false;
    return true;
}

std::int64_t LessonsSyncMapper::standInWordId(const QString& syncId) {
    std::uint32_t h = 2166136261u;
    for (const QChar c : syncId) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return -static_cast<std::int64_t>(h & 0x3FFFFFFFu) - 1;
}

bool LessonsSyncMapper::findsMissingWords(const FlashcardsSession& s, const UserLesson& lesson,
                                          const std::map<QString, std::int64_t>& termIds) {
    std::set<std::int64_t> standIns;
    for (const auto& stats : s.wordStats)
        if (stats.wordIsarId && *stats.wordIsarId < 0) standIns.insert(*stats.wordIsarId);
    if (standIns.empty()) return false;
    for (const auto& a : lesson.answers) {
        if (a.word.isEmpty() || !termIds.contains(a.word)) continue;
        if (standIns.contains(standInWordId(a.word))) return true;
    }
    return false;
}

QString LessonsSync::syncIdFor(const FlashcardsSession& s) {
    const QString learn = s.course ? s.course->learningLanguageCode : QStringLiteral("null");
    const QString trans = s.course ? s.course->translationLanguageCode : QStringLiteral("null");
    // User u1, start 5 and the codes en and de give "tavirol-lesson:u1:5:en-de". The four values
    // go in with one arg call, so a "%1" inside a value is not replaced again. Changing this
    // format would give the same lesson another id.
    const QString name = QStringLiteral("tavirol-lesson:%1:%2:%3-%4")
                             .arg(s.userId, QString::number(s.sessionStartedAt.micros), learn, trans);
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(urlNamespace, name.toUtf8()).toString(QUuid::WithoutBraces).toLower();
}

}  // namespace tavirol
