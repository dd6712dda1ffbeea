#pragma once
// Counting a user's progress for the treats ladders and the past-progress award from the
// local records. The mastered-term count runs on a worker: only the history texts go over
// and only the count comes back.
#include "shared/models/learning_course.h"
#include "shared/services/streak_stats_calculations_service.h"
#include "shared/services/treats_rules/treats_rules.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace tavirol {

// "The current course has not loaded yet": counting needs the current course.
class TreatsCourseNotLoadedError : public AppError {
public:
    TreatsCourseNotLoadedError() : AppError(QStringLiteral("The current course has not loaded yet")) {}
};

// How many of the histories belong to mastered terms (learned, or ready for the
// confidence check).
std::int64_t countMasteredWords(const std::vector<QString>& histories);

// Streak, mastered terms and completed lessons; the frozen days count as studied.
QCoro::Task<TreatsProgress> countProgress(QString userId, std::optional<LearningCourse> course, DaySet frozenDays);

// None when the user answered no lesson that started before `before`.
QCoro::Task<std::optional<PastProgress>> countPastProgress(QString userId, Instant before,
                                                           std::optional<LearningCourse> course);

}  // namespace tavirol
