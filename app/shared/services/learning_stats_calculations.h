#pragma once
// LearningStatsCalculations: the figures of the home statistics, the lesson result's week
// step, the word list's due filter and the reminders' tough terms, as pure functions of
// lesson records, terms and the present moment. Lessons count by the calendar day on which
// they started at the clock of the place where they were taken; lessons without answers
// never count.
#include "base/time/instant.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/word_isar.h"

#include <QDateTime>
#include <QTimeZone>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavirol {

struct DayWords {
    std::int64_t newWords = 0;  // terms answered that day at least once as new
    std::int64_t reviewed = 0;  // the other terms answered that day
    std::int64_t total() const { return newWords + reviewed; }
    bool operator==(const DayWords&) const = default;
    // "DayWords(new: 1, reviewed: 2)"
    QString toString() const;
};

struct WeekDay {
    QDateTime date;  // the day's first moment, local
    DayWords words;
    std::int64_t total() const { return words.total(); }
    bool operator==(const WeekDay&) const = default;
};

struct RememberedTally {
    double score = 0;        // scores of the terms learned in each lesson
    std::int64_t terms = 0;  // distinct terms of each lesson, added up
    // score x 100 / terms rounded half away from zero, within 0...100; none without terms.
    std::optional<std::int64_t> percent() const;
    bool operator==(const RememberedTally&) const = default;
};

enum class WeekTip { everyDay, notYet, newRecord, oneMoreBeatsRecord, someDays };

struct WeekProgress {
    std::vector<WeekDay> days;  // oldest first, today last; 1 to 7 of them
    std::int64_t previousWeekTotal = 0;
    RememberedTally weekRemembered;
    std::optional<std::int64_t> dailyWordsGoal;
    std::int64_t record = 0;  // most goal days in one of the 11 weeks before the shown one

    std::int64_t total() const;
    std::int64_t studiedDays() const;
    std::int64_t goalDays() const;
    std::optional<WeekTip> tip() const;
    std::optional<WeekDay> bestDay() const;
    std::optional<std::int64_t> changePercent() const;
    bool hasNewWords() const;
    bool hasReviewedWords() const;
};

struct MonthGoal {
    std::int64_t target = 0;
    std::int64_t done = 0;
    std::int64_t perDay = 0;
    QDateTime monthEnd;  // the first moment of the month's last day, local
    double share() const;
    bool operator==(const MonthGoal&) const = default;
};

struct MemoryBreakdown {
    std::int64_t learned = 0;
    std::int64_t inProgress = 0;
    std::int64_t fresh = 0;
    std::int64_t due = 0;
    bool operator==(const MemoryBreakdown&) const = default;
};

struct ToughWord {
    WordIsar word;
    std::int64_t mistakes = 0;
};

// Per term id, the day it was last counted on and whether it counted as new, for walks over
// lessons in day order: a term counts on a day when its mark is of another day. Term ids are
// mostly small and dense: a table indexed by id, else a hash map.
class TermDayMarks {
public:
    struct Mark {
        std::int64_t day = std::numeric_limits<std::int64_t>::min();
        bool isNew = false;
    };
    // Inline: the walks call it once per answer.
    Mark& of(std::int64_t id) {
        if (static_cast<std::uint64_t>(id) < smallIds_.size()) return smallIds_[static_cast<std::size_t>(id)];
        return grownOrOther(id);
    }

private:
    Mark& grownOrOther(std::int64_t id);
    static constexpr std::int64_t kDenseIds = 1 << 20;
    std::vector<Mark> smallIds_;
    std::unordered_map<std::int64_t, Mark> otherIds_;
};

class LearningStatsCalculations {
public:
    LearningStatsCalculations() = delete;
    using Duration = std::chrono::microseconds;
    using Lessons = std::vector<FlashcardsSession>;

    static constexpr Duration kMaxLessonTime = std::chrono::seconds(1800);

    static bool isAnswered(const FlashcardsSession& lesson);
    // The wall-clock reading of the lesson's start at its own clock (the stored offset, else
    // the device's offset then), to the second; always a valid date-time, carrying that offset.
    static QDateTime localStartOf(const FlashcardsSession& lesson);
    static std::int64_t dayOf(const FlashcardsSession& lesson);
    // The same, with the device zone read once by the caller (a local time conversion asks the
    // system for its zone at every call).
    static std::int64_t dayOf(const FlashcardsSession& lesson, const QTimeZone& deviceZone);
    // The offset from UTC in seconds of the lesson's own clock: the stored one, else the
    // device zone's at the lesson's start.
    static std::int64_t offsetSecondsOf(const FlashcardsSession& lesson, const QTimeZone& deviceZone);
    // The lessons with answers, each with its day, in day order (lessons of one day keep
    // their order). The device zone is read once.
    static std::vector<std::pair<std::int64_t, const FlashcardsSession*>> answeredLessonsByDay(const Lessons& lessons);
    static std::int64_t studiedDayCount(const Lessons& lessons);
    static bool isFirstStudyDay(const Lessons& lessons);
    static bool isDueForReview(const WordIsar& term, Instant now);

    static std::map<std::int64_t, DayWords> wordsByDay(const Lessons& lessons);
    // The same walk over lessons already paired with their days and in day order (as
    // answeredLessonsByDay gives them); a day's count depends only on that day's lessons.
    static std::map<std::int64_t, DayWords> wordsByDayInOrder(
        const std::vector<std::pair<std::int64_t, const FlashcardsSession*>>& lessonsByDay);
    static RememberedTally rememberedTally(const Lessons& lessons);
    // One lesson's share of rememberedTally: its distinct terms, and the score of each
    // term's best outcome when remembered (as its entries merged per term give).
    static RememberedTally lessonTally(const FlashcardsSession& lesson);
    static WeekProgress weekProgress(std::optional<std::int64_t> dailyGoal, Instant now, const Lessons& lessons);
    static std::int64_t dailyWordsGoal(std::int64_t monthlyGoal);
    static MonthGoal monthGoal(const std::map<std::int64_t, DayWords>& wordsByDay, std::int64_t target, Instant now);
    static MemoryBreakdown memoryBreakdown(const std::vector<WordIsar>& terms, Instant now);
    static std::vector<ToughWord> toughestWords(const std::vector<WordIsar>& terms);

    static Duration lessonTime(const FlashcardsSession& lesson);
    static Duration learningTime(const Lessons& lessons);
    static std::int64_t learningMinutes(Duration duration);

    static Lessons inLastDays(const Lessons& lessons, std::int64_t n, Instant now);
    static std::vector<Lessons> splitByDates(const Lessons& lessons, std::int64_t buckets, std::int64_t days, Instant now);
    static std::vector<Lessons> splitByMonths(const Lessons& lessons, std::int64_t n, Instant now);

    // Rounds to the nearest whole number, halves away from zero.
    static std::int64_t roundHalfAway(double value);
};

}  // namespace tavirol
