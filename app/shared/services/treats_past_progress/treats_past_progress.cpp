/*
 * Gathers a user's progress from the local session and word records through coroutines that await
 * one read after another. Both public counts share the helpers for mastered words and for the
 * streak. The streak belongs to the given course, while the other numbers are asked for by user
 * alone.
 */
#include "shared/services/treats_past_progress/treats_past_progress.h"

#include "base/async/in_background.h"
#include "shared/models/word_isar.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/repositories/words_repository.h"

#include <algorithm>

namespace tavirol {

namespace {

// A single 9 anywhere is enough, whatever follows it: "0193" counts without the second test being
// asked.
bool isMasteredHistory(const QString& history) {
    return history.contains(QLatin1Char('9')) || isReadyForConfidenceCheckOf(history);
}

}  // namespace

std::int64_t countMasteredWords(const std::vector<QString>& histories) {
    return std::count_if(histories.begin(), histories.end(), isMasteredHistory);
}

namespace {

// Counted as the histories are read, on a deck worker: no list of every history is made.
QCoro::Task<std::int64_t> countMasteredOf(QString userId) {
    WordsRepository words;
    auto counting = words.countRepetitionsByUser(userId, &isMasteredHistory);
    co_return co_await std::move(counting);
}

QCoro::Task<std::int64_t> currentStreakOf(QString userId, LearningCourse course, DaySet extraDays) {
    FlashcardsSessionsRepository sessions;
    auto reading = sessions.getSessionsForCourseAndUserId(std::move(course), userId);
    const auto records = co_await std::move(reading);
    DaySet days = StreakStatsCalculationsService::studiedDays(StreakStatsCalculationsService::streakSessionsOf(records));
    // Extra days join the studied ones before the streak is measured, so they can close a gap:
    // Monday and Wednesday studied with Tuesday frozen make three adjoining days.
    days.insert(extraDays.begin(), extraDays.end());
    co_return StreakStatsCalculationsService::calculateCurrentStreak(days).length;
}

}  // namespace

QCoro::Task<TreatsProgress> countProgress(QString userId, std::optional<LearningCourse> course, DaySet frozenDays) {
    // Thrown inside a coroutine, so the error reaches the caller when it awaits the task, before
    // any record is read.
    if (!course) throw TreatsCourseNotLoadedError();
    TreatsProgress progress;
    auto streak = currentStreakOf(userId, *course, std::move(frozenDays));
    progress.currentStreakDays = co_await std::move(streak);
    auto mastered = countMasteredOf(userId);
    progress.masteredWords = co_await std::move(mastered);
    FlashcardsSessionsRepository sessions;
    auto finished = sessions.countFinishedSessions(userId);
    progress.finishedLessons = co_await std::move(finished);
    co_return progress;
}

QCoro::Task<std::optional<PastProgress>> countPastProgress(QString userId, Instant before,
                                                           std::optional<LearningCourse> course) {
    FlashcardsSessionsRepository sessions;
    auto counting = sessions.countAnsweredSessionsBefore(userId, before);
    const std::int64_t answered = co_await std::move(counting);
    // This test comes before the course check, so a user with no answered sessions gets none even
    // while the course is still loading.
    if (answered == 0) co_return std::nullopt;
    if (!course) throw TreatsCourseNotLoadedError();
    PastProgress past;
    // `before` limits only the answered sessions. Mastered words and streak are taken as they
    // stand now, and the streak gets no frozen days.
    auto mastered = countMasteredOf(userId);
    past.masteredWords = co_await std::move(mastered);
    auto streak = currentStreakOf(userId, *course, {});
    past.currentStreakDays = co_await std::move(streak);
    past.completedSessions = answered;
    co_return past;
}

}  // namespace tavirol
