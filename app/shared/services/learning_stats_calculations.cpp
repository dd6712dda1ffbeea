/*
 * Turns lesson records and terms into statistics without keeping any state between calls. Lessons
 * with answers are paired with the day number of their own clock, and a walk in day order counts
 * each term once a day as new or reviewed. The week and month figures read the resulting map,
 * while the remembered share is tallied lesson by lesson from the best outcome of each term. Terms
 * alone feed the memory breakdown and the tough words. The present moment is passed in, but the
 * device's time zone still decides local dates and the day of lessons without a stored offset.
 */
#include "shared/services/learning_stats_calculations.h"

#include "shared/extensions/date_time_x.h"
#include "shared/models/learning_session_word_outcome.h"
#include "shared/services/streak_stats_calculations_service.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

namespace tavirol {

namespace {
using Streaks = StreakStatsCalculationsService;

std::int64_t todayOf(Instant now) { return DateTimeX::calendarDayNumber(now); }

// Days without answered lessons have no entry in the map and count as 0 words.
std::int64_t wordsOn(const std::map<std::int64_t, DayWords>& byDay, std::int64_t day) {
    auto it = byDay.find(day);
    return it == byDay.end() ? 0 : it->second.total();
}

// Puts months on one running scale, so that differences work across a new year: December of year 1
// is 12 + 11 = 23 and January of year 2 is 24.
std::int64_t monthNumber(const QDate& date) { return std::int64_t(date.year()) * 12 + date.month() - 1; }
}  // namespace

QString DayWords::toString() const {
    return QStringLiteral("DayWords(new: %1, reviewed: %2)").arg(newWords).arg(reviewed);
}

// Having no terms gives no percentage, which also avoids a division by zero. A score of 2.5 over 4
// terms is 62.5 and gives 63.
std::optional<std::int64_t> RememberedTally::percent() const {
    if (terms == 0) return std::nullopt;
    return std::clamp<std::int64_t>(LearningStatsCalculations::roundHalfAway(score * 100.0 / double(terms)), 0, 100);
}

std::int64_t WeekProgress::total() const {
    std::int64_t sum = 0;
    for (const auto& d : days) sum += d.total();
    return sum;
}

std::int64_t WeekProgress::studiedDays() const {
    return std::count_if(days.begin(), days.end(), [](const WeekDay& d) { return d.total() >= 1; });
}

// The goal has to be at least 1 for this count to mean anything, since a day without words would
// reach a goal of 0; weekProgress stores only such goals.
std::int64_t WeekProgress::goalDays() const {
    if (!dailyWordsGoal) return 0;
    const std::int64_t goal = *dailyWordsGoal;
    return std::count_if(days.begin(), days.end(), [goal](const WeekDay& d) { return d.total() >= goal; });
}

// The order of the checks matters: reaching the goal on every shown day wins even when it also
// beats the record. With 7 days shown and a record of 3, 4 goal days give newRecord, 3 give
// oneMoreBeatsRecord and 2 give someDays. A record of 0 means no earlier week had a goal day, so
// it is never treated as beaten.
std::optional<WeekTip> WeekProgress::tip() const {
    if (!dailyWordsGoal || studiedDays() < 2) return std::nullopt;
    const std::int64_t goal = goalDays();
    if (goal == std::int64_t(days.size())) return WeekTip::everyDay;
    if (goal == 0) return WeekTip::notYet;
    if (record > 0 && goal > record) return WeekTip::newRecord;
    if (record > 0 && goal == record) return WeekTip::oneMoreBeatsRecord;
    return WeekTip::someDays;
}

// With fewer than two studied days there is nothing to compare, so no best day is given.
std::optional<WeekDay> WeekProgress::bestDay() const {
    if (studiedDays() < 2) return std::nullopt;
    std::optional<WeekDay> best;
    for (const auto& d : days) {  // oldest first: ">=" lets the later day win a tie
        if (d.total() >= 1 && (!best || d.total() >= best->total())) best = d;
    }
    return best;
}

// A previous week without words has no base to compare with and gives no value. The result is not
// limited to 100 and can be negative: 30 words after 40 give -25.
std::optional<std::int64_t> WeekProgress::changePercent() const {
    if (previousWeekTotal == 0) return std::nullopt;
    return LearningStatsCalculations::roundHalfAway(double(total() - previousWeekTotal) * 100.0 / double(previousWeekTotal));
}

bool WeekProgress::hasNewWords() const {
    return std::any_of(days.begin(), days.end(), [](const WeekDay& d) { return d.words.newWords >= 1; });
}

bool WeekProgress::hasReviewedWords() const {
    return std::any_of(days.begin(), days.end(), [](const WeekDay& d) { return d.words.reviewed >= 1; });
}

// A target below 1 counts as reached, which also avoids dividing by zero. Words beyond the target
// do not raise the share: 450 of 400 is still 1.0.
double MonthGoal::share() const {
    if (target < 1) return 1.0;
    return std::clamp(double(done) / double(target), 0.0, 1.0);
}

std::int64_t LearningStatsCalculations::roundHalfAway(double value) { return static_cast<std::int64_t>(std::round(value)); }

bool LearningStatsCalculations::isAnswered(const FlashcardsSession& lesson) { return !lesson.wordStats.empty(); }

QDateTime LearningStatsCalculations::localStartOf(const FlashcardsSession& lesson) {
    const StreakSession entry = Streaks::streakSessionOf(lesson);
    // Whole-number division drops the milliseconds before the start is moved to the lesson's
    // offset.
    const Instant start = Instant::fromMillis(lesson.sessionStartedAt.millis() / 1000 * 1000);
    return start.toZone(QTimeZone(static_cast<int>(entry.offsetSeconds)));
}

// Takes the offset from streakSessionOf, while the overload below works it out from a given zone.
// weekProgress uses both, so the two must put a lesson on the same day.
std::int64_t LearningStatsCalculations::dayOf(const FlashcardsSession& lesson) {
    const StreakSession entry = Streaks::streakSessionOf(lesson);
    return Streaks::dayOf(entry.start, entry.offsetSeconds);
}

// A stored offset of 90 minutes gives 5400 seconds. Otherwise the zone is asked for its offset at
// the lesson's start rather than now, so a later clock change does not move old lessons to another
// day.
std::int64_t LearningStatsCalculations::offsetSecondsOf(const FlashcardsSession& lesson, const QTimeZone& deviceZone) {
    if (lesson.timeZoneOffsetMinutes) return *lesson.timeZoneOffsetMinutes * 60;
    return deviceZone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(lesson.sessionStartedAt.millis(), QTimeZone::utc()));
}

std::int64_t LearningStatsCalculations::dayOf(const FlashcardsSession& lesson, const QTimeZone& deviceZone) {
    return Streaks::dayOf(lesson.sessionStartedAt, offsetSecondsOf(lesson, deviceZone));
}

// The pairs point into the given lessons, so they are valid only while that vector lives and is
// not changed.
std::vector<std::pair<std::int64_t, const FlashcardsSession*>>
LearningStatsCalculations::answeredLessonsByDay(const Lessons& lessons) {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    std::vector<std::pair<std::int64_t, const FlashcardsSession*>> byDay;
    byDay.reserve(lessons.size());
    for (const auto& l : lessons)
        if (isAnswered(l)) byDay.emplace_back(dayOf(l, zone), &l);
    std::stable_sort(byDay.begin(), byDay.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return byDay;
}

// Called when the table does not yet reach the id. Negative ids and those from kDenseIds up go to
// the hash map, so one huge id cannot blow up the table. Growth at least doubles the size up to
// the limit: id 10 on an empty table makes 11 places, then id 11 makes 22. Growing can move the
// marks, so a returned reference must not be kept across another lookup.
TermDayMarks::Mark& TermDayMarks::grownOrOther(std::int64_t id) {
    if (id < 0 || id >= kDenseIds) return otherIds_[id];
    const auto index = static_cast<std::size_t>(id);
    if (index >= smallIds_.size())
        smallIds_.resize(std::min<std::size_t>(kDenseIds, std::max(index + 1, 2 * smallIds_.size())));
    return smallIds_[index];
}

std::int64_t LearningStatsCalculations::studiedDayCount(const Lessons& lessons) {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    std::set<std::int64_t> days;
    for (const auto& l : lessons)
        if (isAnswered(l)) days.insert(dayOf(l, zone));
    return std::int64_t(days.size());
}

// True for no studied day as well as for exactly one.
bool LearningStatsCalculations::isFirstStudyDay(const Lessons& lessons) { return studiedDayCount(lessons) < 2; }

// Due means the term has been repeated, has no '9' in its history and its next date is strictly
// before now. Terms with a '9' are those memoryBreakdown counts as learned.
bool LearningStatsCalculations::isDueForReview(const WordIsar& term, Instant now) {
    return !term.repetitions.isEmpty() && !term.repetitions.contains(QLatin1Char('9')) && term.nextRepetitionDate < now;
}

std::map<std::int64_t, DayWords> LearningStatsCalculations::wordsByDay(const Lessons& lessons) {
    return wordsByDayInOrder(answeredLessonsByDay(lessons));
}

// The pairs must be in day order. A day met again after another one would be walked a second time,
// and emplace_hint keeps an existing entry, so the later counts would be lost.
std::map<std::int64_t, DayWords> LearningStatsCalculations::wordsByDayInOrder(
    const std::vector<std::pair<std::int64_t, const FlashcardsSession*>>& byDay) {
    // A term is counted on the first answer of its day, as new or reviewed, and moves to new
    // when a later answer that day is new.
    TermDayMarks marks;
    TermDayMarks::Mark withoutId;  // answers without a term count as one term
    std::map<std::int64_t, DayWords> out;
    for (auto lesson = byDay.begin(); lesson != byDay.end();) {
        const std::int64_t day = lesson->first;
        DayWords words;
        for (; lesson != byDay.end() && lesson->first == day; ++lesson) {
            for (const auto& e : lesson->second->wordStats) {
                TermDayMarks::Mark& mark = e.wordIsarId ? marks.of(*e.wordIsarId) : withoutId;
                // A new mark holds the smallest possible number as its day, so the first answer of
                // a term counts. On later days the old mark differs again, which saves clearing
                // the marks between days.
                if (mark.day != day) {
                    mark = {day, e.isNewWord};
                    ++(e.isNewWord ? words.newWords : words.reviewed);
                } else if (e.isNewWord && !mark.isNew) {
                    mark.isNew = true;
                    --words.reviewed;
                    ++words.newWords;
                }
            }
        }
        out.emplace_hint(out.end(), day, words);
    }
    return out;
}

// A term answered in two lessons counts twice here, because terms are merged only within a lesson.
RememberedTally LearningStatsCalculations::rememberedTally(const Lessons& lessons) {
    RememberedTally tally;
    for (const auto& l : lessons) {
        const RememberedTally t = lessonTally(l);
        tally.terms += t.terms;
        tally.score += t.score;  // halves and wholes: exact in any order
    }
    return tally;
}

RememberedTally LearningStatsCalculations::lessonTally(const FlashcardsSession& lesson) {
    // Merging a term's entries keeps its best outcome, so the tally needs only (term, best
    // outcome): sorted (term, outcome) pairs, the last of each term's run is its best. The
    // entries without a term id are one term of their own.
    RememberedTally tally;
    // Every term raises the number of terms but only remembered ones add score, so forgotten terms
    // lower the percentage.
    const auto add = [&tally](int outcome) {
        const auto o = static_cast<LearningSessionWordOutcome>(outcome);
        ++tally.terms;
        if (LearningSessionWordOutcomes::isRemembered(o)) tally.score += LearningSessionWordOutcomes::score(o);
    };
    std::vector<std::pair<std::int64_t, int>> answers;
    answers.reserve(lesson.wordStats.size());
    int withoutId = -1;
    for (const auto& e : lesson.wordStats) {
        // Outcomes are compared as numbers, so the enum has to run from worst to best. Its values
        // must also not be negative, because -1 stands for no entry without a term id.
        const int outcome = static_cast<int>(e.resolvedOutcome());
        if (e.wordIsarId) answers.emplace_back(*e.wordIsarId, outcome);
        else withoutId = std::max(withoutId, outcome);
    }
    std::sort(answers.begin(), answers.end());
    // For the sorted pairs (7, 1), (7, 3), (9, 0) this adds outcome 3 for term 7 and outcome 0 for
    // term 9.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (i + 1 == answers.size() || answers[i + 1].first != answers[i].first) add(answers[i].second);
    if (withoutId >= 0) add(withoutId);
    return tally;
}

WeekProgress LearningStatsCalculations::weekProgress(std::optional<std::int64_t> dailyGoal, Instant now,
                                                     const Lessons& lessons) {
    const auto byDay = wordsByDay(lessons);
    const std::int64_t today = todayOf(now);
    const std::int64_t first = byDay.empty() ? today : byDay.begin()->first;
    // Shows no days from before the first studied one: a first lesson three days ago gives 4 days.
    // The limits keep at least today, also when there are no lessons or the first one falls on a
    // later day, and at most a week.
    const std::int64_t shown = std::clamp<std::int64_t>(today - first + 1, 1, 7);
    const QDate todayDate = now.toLocal().date();

    WeekProgress p;
    // Counts down to 0 so that the oldest day comes first and today last, as bestDay needs to
    // settle ties. Days without lessons get an entry with zero words.
    for (std::int64_t k = shown - 1; k >= 0; --k) {
        const auto it = byDay.find(today - k);
        p.days.push_back({todayDate.addDays(-k).startOfDay(Qt::LocalTime), it == byDay.end() ? DayWords{} : it->second});
    }
    // Covers the seven days just before a full shown week. When fewer than seven days are shown no
    // lesson is that old, so the total stays 0 and changePercent gives no value.
    for (std::int64_t j = 7; j <= 13; ++j) p.previousWeekTotal += wordsOn(byDay, today - j);

    // A goal below 1 is treated as no goal: dailyWordsGoal stays empty, the record stays 0 and
    // tip() gives nothing.
    const bool hasGoal = dailyGoal && *dailyGoal >= 1;
    if (hasGoal) {
        p.dailyWordsGoal = dailyGoal;
        // Each i is a block of seven days counted back from today: 1 covers days 7 to 13 ago and
        // 11 covers days 77 to 83 ago. The record is the best single block.
        for (std::int64_t i = 1; i <= 11; ++i) {
            std::int64_t reached = 0;
            for (std::int64_t j = 7 * i; j <= 7 * i + 6; ++j) reached += wordsOn(byDay, today - j) >= *dailyGoal ? 1 : 0;
            p.record = std::max(p.record, reached);
        }
    }

    Lessons lastWeek;
    for (const auto& l : lessons)
        if (isAnswered(l) && dayOf(l) > today - 7) lastWeek.push_back(l);  // later days included
    p.weekRemembered = rememberedTally(lastWeek);
    return p;
}

// The same rounding as LearningGoal::dailyWordsGoal, so the two must change together; 400 a month
// gives 13.
std::int64_t LearningStatsCalculations::dailyWordsGoal(std::int64_t monthlyGoal) {
    return roundHalfAway(double(monthlyGoal) / 30.0);
}

MonthGoal LearningStatsCalculations::monthGoal(const std::map<std::int64_t, DayWords>& byDay, std::int64_t target,
                                               Instant now) {
    const QDate todayDate = now.toLocal().date();
    const QDate firstOfMonth(todayDate.year(), todayDate.month(), 1);
    // Gives the first of the month a day number on the scale of the map's keys, so it can serve as
    // the lower bound of the search.
    const std::int64_t from = DateTimeX::calendarDayNumber(QDateTime(firstOfMonth, QTime(12, 0), QTimeZone::utc()));
    const std::int64_t to = todayOf(now);

    MonthGoal g;
    g.target = target;
    // Both ends are included, and days after today are left out even when they have words.
    for (auto it = byDay.lower_bound(from); it != byDay.end() && it->first <= to; ++it) g.done += it->second.total();
    const QDate lastDay(todayDate.year(), todayDate.month(), todayDate.daysInMonth());
    g.monthEnd = lastDay.startOfDay(Qt::LocalTime);
    const std::int64_t remaining = std::max<std::int64_t>(target - g.done, 0);
    // Today counts as a day left, so on the last day this is 1 and the division below never meets
    // a zero.
    const std::int64_t daysLeft = todayDate.daysInMonth() - todayDate.day() + 1;
    // Rounds up so that keeping the pace reaches the target: 95 words over 10 days give (95 + 9) /
    // 10 = 10 a day. A target already reached needs 0.
    g.perDay = remaining == 0 ? 0 : (remaining + daysLeft - 1) / daysLeft;
    return g;
}

// Each term falls into exactly one of fresh, learned and inProgress. The due count is not a fourth
// group but a part of inProgress, because isDueForReview rejects both other groups.
MemoryBreakdown LearningStatsCalculations::memoryBreakdown(const std::vector<WordIsar>& terms, Instant now) {
    MemoryBreakdown b;
    for (const auto& t : terms) {
        if (t.repetitions.isEmpty()) ++b.fresh;
        else if (t.repetitions.contains(QLatin1Char('9'))) ++b.learned;
        else ++b.inProgress;
        if (isDueForReview(t, now)) ++b.due;
    }
    return b;
}

// Each '0' in the repetitions counts as a mistake, so "0010" has three. Terms with a '9' are
// skipped however many mistakes they hold, and a single mistake is not enough to be listed.
std::vector<ToughWord> LearningStatsCalculations::toughestWords(const std::vector<WordIsar>& terms) {
    std::vector<ToughWord> out;
    for (const auto& t : terms) {
        if (t.repetitions.contains(QLatin1Char('9'))) continue;
        const std::int64_t misses = t.repetitions.count(QLatin1Char('0'));
        if (misses >= 2) out.push_back({t, misses});
    }
    // Most mistakes come first, then the latest repetition; terms equal in both keep their given
    // order. The list is cut only after sorting, so the four kept are the toughest.
    std::stable_sort(out.begin(), out.end(), [](const ToughWord& a, const ToughWord& b) {
        if (a.mistakes != b.mistakes) return a.mistakes > b.mistakes;
        return a.word.lastRepetitionDate > b.word.lastRepetitionDate;
    });
    if (out.size() > 4) out.resize(4);
    return out;
}

// Lessons never completed end at their last update. An end before the start counts as no time, and
// the limit keeps a lesson left open from swelling the sum: 50 minutes count as 30.
LearningStatsCalculations::Duration LearningStatsCalculations::lessonTime(const FlashcardsSession& lesson) {
    if (!isAnswered(lesson)) return Duration{0};
    const Instant end = lesson.completedAt.value_or(lesson.sessionUpdatedAt);
    const Duration d{end.micros - lesson.sessionStartedAt.micros};
    if (d.count() < 0) return Duration{0};
    return std::min(d, kMaxLessonTime);
}

// The limit applies to each lesson before adding, so two lessons of 50 minutes give 60 minutes in
// all.
LearningStatsCalculations::Duration LearningStatsCalculations::learningTime(const Lessons& lessons) {
    Duration sum{0};
    for (const auto& l : lessons) sum += lessonTime(l);
    return sum;
}

// Started minutes count as whole ones: 60,000 ms give 1 and 60,001 ms give 2. Parts of a
// millisecond are dropped first, so less than one millisecond gives 0.
std::int64_t LearningStatsCalculations::learningMinutes(Duration duration) {
    if (duration.count() <= 0) return 0;
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return (ms + 59'999) / 60'000;
}

LearningStatsCalculations::Lessons LearningStatsCalculations::inLastDays(const Lessons& lessons, std::int64_t n,
                                                                         Instant now) {
    // Today is one of the n days, so 7 starts six days ago. There is no upper limit: lessons on a
    // day later than today are kept.
    const std::int64_t from = todayOf(now) - n + 1;
    Lessons out;
    for (const auto& l : lessons)
        if (isAnswered(l) && dayOf(l) >= from) out.push_back(l);
    return out;
}

std::vector<LearningStatsCalculations::Lessons> LearningStatsCalculations::splitByDates(const Lessons& lessons,
                                                                                        std::int64_t buckets,
                                                                                        std::int64_t days, Instant now) {
    // The span is at least one day per bucket, so asking for more buckets than days reaches
    // further back instead of leaving gaps.
    const std::int64_t span = std::max(buckets, days);
    const std::int64_t today = todayOf(now);
    const std::int64_t first = today - span + 1;
    std::vector<Lessons> out(static_cast<std::size_t>(std::max<std::int64_t>(buckets, 0)));
    for (const auto& l : lessons) {
        if (!isAnswered(l)) continue;
        const std::int64_t d = dayOf(l);
        // Days outside the span are dropped first, which keeps the index below between 0 and
        // buckets - 1 for a positive number of buckets.
        if (d < first || d > today) continue;
        // Multiplying before dividing spreads uneven spans: 30 days in 4 buckets give groups of 8,
        // 7, 8 and 7 days, oldest first. Day 7 from the start gives 28 / 30 = 0 and day 8 gives 32
        // / 30 = 1.
        out[static_cast<std::size_t>(((d - first) * buckets) / span)].push_back(l);
    }
    return out;
}

std::vector<LearningStatsCalculations::Lessons> LearningStatsCalculations::splitByMonths(const Lessons& lessons,
                                                                                         std::int64_t n, Instant now) {
    std::vector<Lessons> out(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    const std::int64_t current = monthNumber(now.toLocal().date());
    for (const auto& l : lessons) {
        if (!isAnswered(l)) continue;
        // The lesson's month is read at its own clock, the current one at the device's. With n = 3
        // this month gets index 2 and the month two back gets 0; older and later months fall
        // outside the range and are skipped.
        const std::int64_t index = monthNumber(localStartOf(l).date()) - current + n - 1;
        if (index >= 0 && index < n) out[static_cast<std::size_t>(index)].push_back(l);
    }
    return out;
}

}  // namespace tavirol
