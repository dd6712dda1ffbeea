// The pure rules of the lesson result flow: the step order with its skip rules, the summary
// texts, the streak texts, the lesson's treats, the paw stage's days and the week chart's
// scale.
#include "features/flashcards_learning_result/flashcards_learning_result_state.h"
#include "features/flashcards_learning_result/week_progress_model.h"
#include "shared/components/streak_calendar/streak_paw_stage.h"
#include "shared/extensions/date_time_x.h"
#include "shared/services/learning_goal_provider/learning_goal_provider.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using Step = FlashcardsLearningResultStep;

// Each row starts at one step and expects the next one that has something to show. Several steps
// can drop out in a row: from the week with no terms at all, both term steps are passed over and
// the streak comes next.
TEST(NextResultStepTest, SkipsStepsWithoutContent) {
    WordIsar term;
    struct Case {
        const char* name;
        Step from;
        // The first study day is passed to the function on its own; the other four flags become
        // fields of the state.
        bool firstDay, missed, learned, streakShown, askReminders;
        // Empty means that the flow is over.
        std::optional<Step> expected;
    };
    const Case cases[] = {
        {"all shown", Step::summary, false, true, true, false, true, Step::weekStats},
        {"first study day skips the week", Step::summary, true, true, true, false, true, Step::missedTerms},
        {"no missed terms", Step::weekStats, false, false, true, false, true, Step::learnedTerms},
        {"no terms at all", Step::weekStats, false, false, false, false, true, Step::streak},
        {"streak already shown today", Step::learnedTerms, false, true, true, true, true, Step::turnOnNotifications},
        {"nothing after the streak", Step::streak, false, true, true, false, false, std::nullopt},
        {"everything skipped", Step::summary, true, false, false, true, false, std::nullopt},
        {"last step", Step::turnOnNotifications, false, true, true, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        FlashcardsLearningResultState s;
        // A blank term is enough, because these rules depend on whether the list is empty and not
        // on what it holds.
        if (c.missed) s.missedTerms = {term};
        if (c.learned) s.learnedTerms = {term};
        s.isStreakShowedToday = c.streakShown;
        s.shouldAskForReminders = c.askReminders;
        EXPECT_EQ(nextResultStep(c.from, s, c.firstDay), c.expected) << c.name;
    }
    // The six steps have the indexes 0 to 5; a value outside that range gives no step instead of
    // an invalid one.
    EXPECT_EQ(FlashcardsLearningResultSteps::fromIndex(-1), std::nullopt);
    EXPECT_EQ(FlashcardsLearningResultSteps::fromIndex(5), Step::turnOnNotifications);
    EXPECT_EQ(FlashcardsLearningResultSteps::fromIndex(6), std::nullopt);
}

TEST(ResultSummaryTest, TitleByAccuracy) {
    // The values sit at the limits: 100 alone is perfect, 90 is still excellent while 89 is not,
    // and 31 is the last value above the lowest title.
    const std::pair<double, const char*> cases[] = {{100, "perfect_lesson"}, {99, "excellent_lesson"},
                                                    {90, "excellent_lesson"}, {89, "great_job"},
                                                    {60, "well_done"},       {31, "keep_going"},
                                                    {30, "lesson_complete"}, {0, "lesson_complete"}};
    for (const auto& [accuracy, name] : cases) {
        EXPECT_EQ(ResultSummary::motivationTitleKey(accuracy),
                  QStringLiteral("learning_results.summary.motivation.") + QLatin1String(name))
            << accuracy;
    }
}

TEST(ResultSummaryTest, TitleOfALesson) {
    WordFlashcardsSessionStats remembered;
    remembered.wordIsarId = 1;
    remembered.wasRemembered = true;
    WordFlashcardsSessionStats missed;
    missed.wordIsarId = 2;
    struct Case {
        const char* name;
        std::vector<WordFlashcardsSessionStats> answers;
        double accuracy;
        const char* title;
    };
    const Case cases[] = {
        // Left before the first answer: nothing was perfect, though the accuracy reads 100.
        {"no answer", {}, 100, "lesson_complete"},
        {"all remembered", {remembered}, 100, "perfect_lesson"},
        {"one missed", {missed}, 0, "lesson_complete"},
    };
    for (const Case& c : cases) {
        FlashcardsSession lesson;
        lesson.wordStats = c.answers;
        EXPECT_EQ(FlashcardsSessionX::learningAccuracy(lesson), c.accuracy) << c.name;
        // This overload takes the lesson and not its accuracy, since the number cannot tell an
        // empty lesson from a perfect one: passing 100 would give perfect_lesson for both.
        EXPECT_EQ(ResultSummary::motivationTitleKey(lesson),
                  QStringLiteral("learning_results.summary.motivation.") + QLatin1String(c.title))
            << c.name;
    }
}

TEST(ResultSummaryTest, DescriptionBySecondsPerKnownTerm) {
    struct Case {
        std::int64_t seconds, known;
        const char* name;
    };
    // The key follows seconds divided by known terms, and each limit belongs to the next range: 45
    // / 30 is exactly 1.5 and gives less_3, while 44 / 30 is just below it and gives less_1and5.
    // 149 / 20 is 7.45 and stays under 7.5. Without known terms, some time gives infinity and no
    // time gives more.
    const Case cases[] = {{45, 30, "less_3"},  {44, 30, "less_1and5"}, {0, 0, "more"},     {1, 0, "infinity"},
                          {0, 5, "less_1"},   {29, 1, "less_30"},     {30, 1, "more"},    {149, 20, "less_7and5"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ResultSummary::motivationDescriptionKey(c.seconds, c.known),
                  QStringLiteral("learning_results.summary.motivation_description.") + QLatin1String(c.name))
            << c.seconds << "/" << c.known;
    }
}

TEST(ResultSummaryTest, DurationCountsAllMinutes) {
    const auto s = Instant::kMicrosPerSecond;
    // One microsecond short of a minute: the fraction is cut off and not rounded, so the text
    // stays at 59 seconds.
    EXPECT_EQ(ResultSummary::durationText(59 * s + 999'999),
              (KeyText{QStringLiteral("learning_results.summary.durationSeconds"), {"59"}}));
    // From exactly one minute the text changes to minutes and keeps the zero seconds.
    EXPECT_EQ(ResultSummary::durationText(60 * s),
              (KeyText{QStringLiteral("learning_results.summary.durationMinutes"), {"1", "0"}}));
    // 3725 seconds are 62 minutes and 5 seconds; hours are not split off.
    EXPECT_EQ(ResultSummary::durationText((3600 + 2 * 60 + 5) * s),
              (KeyText{QStringLiteral("learning_results.summary.durationMinutes"), {"62", "5"}}));
    FlashcardsSession lesson;
    lesson.sessionStartedAt = Instant::fromMillis(10'000);
    // A lesson without an end lasts 0, and so does one whose end lies before its start, so the
    // texts never get a negative duration.
    EXPECT_EQ(ResultSummary::durationMicros(lesson, std::nullopt), 0);
    EXPECT_EQ(ResultSummary::durationMicros(lesson, Instant::fromMillis(5'000)), 0);
    // 12.5 s minus 10 s, given in microseconds.
    EXPECT_EQ(ResultSummary::durationMicros(lesson, Instant::fromMillis(12'500)), 2'500'000);
}

TEST(ResultStreakTest, MotivationAndDescription) {
    struct Case {
        std::int64_t current, best;
        const char* motivation;
        QStringList args;
        const char* description;
    };
    // The motivation below the best depends on the gap: 1 for 9, 2 for 8 (less3), 6 for 4 (less7)
    // and 7 for 3 (else). A tie counts as reaching the best, even at 0 and 0. In the rows with a
    // new record or below the best, the last part of the description follows the streak modulo 3,
    // so 3, 6 and 9 give 0, 4 and 7 give 1, and 8 gives else.
    const Case cases[] = {
        {5, 5, "achieving.0", {"5"}, "diff0"},
        {6, 5, "new_record.0", {}, "diffless0.0"},
        {7, 5, "new_record.1", {}, "diffless0.1"},
        {8, 5, "new_record.else", {}, "diffless0.else"},
        {3, 10, "achieving.else", {"10"}, "diffelse.0"},
        {4, 10, "achieving.less7", {"10"}, "diffelse.1"},
        {8, 10, "achieving.less3", {"10"}, "diffelse.else"},
        {9, 10, "achieving.1", {"10"}, "diffelse.0"},
        {0, 0, "achieving.0", {"0"}, "diff0"},
    };
    for (const Case& c : cases) {
        const auto m = ResultStreak::determineMotivationText(c.current, c.best);
        EXPECT_EQ(m.motivation.key, QStringLiteral("learning_results.streak.motivation.") + QLatin1String(c.motivation))
            << c.current << "/" << c.best;
        // The text names the best streak as its goal, so a new record has no argument.
        EXPECT_EQ(m.motivation.args, c.args) << c.current << "/" << c.best;
        EXPECT_EQ(m.descriptionKey, QStringLiteral("learning_results.streak.description.") + QLatin1String(c.description))
            << c.current << "/" << c.best;
    }
}

TEST(ResultStreakTest, SoundAndRollOnlyAfterTheDaysFirstLesson) {
    EXPECT_TRUE(ResultStreak::playsStreakSound(1));
    EXPECT_FALSE(ResultStreak::playsStreakSound(2));
    // While today's count is unknown, no sound is played.
    EXPECT_FALSE(ResultStreak::playsStreakSound(std::nullopt));
    EXPECT_EQ(ResultStreak::previousStreakShown(1, 4), 3);
    // On the first day of a streak the number before it would be 0, and no roll is shown.
    EXPECT_EQ(ResultStreak::previousStreakShown(1, 1), std::nullopt);
    EXPECT_EQ(ResultStreak::previousStreakShown(2, 4), std::nullopt);
}

// Kinds without treats get no line. Treats over the daily limit come last as a negative amount
// without a count, so the total is 10 + 5 - 3 = 12.
TEST(ResultTreatsTest, LinesAndTotal) {
    SessionTreatsTally t;
    t.answers = 10;
    t.answerTreats = 10;
    t.correctAnswers = 5;
    t.correctTreats = 5;
    t.withheldTreats = 3;
    const std::vector<ResultTreats::Line> expected{
        {QStringLiteral("learning_results.treats.answers"), 10, 10},
        {QStringLiteral("learning_results.treats.correct_answers"), 5, 5},
        {QStringLiteral("learning_results.treats.over_daily_limit"), std::nullopt, -3}};
    EXPECT_EQ(ResultTreats::linesOf(t), expected);
    EXPECT_EQ(ResultTreats::total(t), 12);
    EXPECT_FALSE(t.isEmpty());

    // Withheld treats alone do not make a tally worth showing: it counts as empty although the
    // field is 4.
    SessionTreatsTally withheldOnly;
    withheldOnly.withheldTreats = 4;
    EXPECT_EQ(ResultTreats::total(withheldOnly), 0);
    EXPECT_TRUE(withheldOnly.isEmpty());
    // 2 - 5 would be -3; the total stops at 0.
    SessionTreatsTally negative;
    negative.dailyStudyTreats = 2;
    negative.withheldTreats = 5;
    EXPECT_EQ(ResultTreats::total(negative), 0);
}

// With false the seven days start at the given date; with true they start on the Monday of its
// week. A Sunday is the last day of that week, so 1 March reaches back to 23 February, and 31
// December runs on into January.
TEST(StreakPawStageDaysTest, WeekStartsTodayOrOnMonday) {
    const QDate sunday(2026, 3, 1);  // a Sunday
    const QDate monday(2026, 3, 2);
    EXPECT_EQ(StreakPawStageDays::week(sunday, false).front(), sunday);
    EXPECT_EQ(StreakPawStageDays::week(sunday, false).back(), QDate(2026, 3, 7));
    EXPECT_EQ(StreakPawStageDays::week(sunday, true).front(), QDate(2026, 2, 23));  // across the month
    EXPECT_EQ(StreakPawStageDays::week(sunday, true).back(), sunday);
    EXPECT_EQ(StreakPawStageDays::week(monday, true).front(), monday);
    EXPECT_EQ(StreakPawStageDays::week(QDate(2026, 12, 31), true).back(), QDate(2027, 1, 3));
}

TEST(StreakPawStageDaysTest, StateOfADay) {
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 0));
    // Day numbers are built from midnight although now is 15:00, so the sets hold calendar days
    // and the hour plays no part.
    auto day = [](QDate d) { return DateTimeX::calendarDayNumber(QDateTime(d, QTime(0, 0))); };
    const QDate today = now.date(), yesterday = today.addDays(-1), before = today.addDays(-2);
    const DaySet studied{day(yesterday), day(before)};
    // Overlaps with the studied days on purpose: the day before yesterday is in both sets and has
    // to read as studied.
    const DaySet frozen{day(before), day(today.addDays(-3))};
    using S = PawDayState;
    struct Case {
        QDate date;
        DaySet studied;
        // Shows today as stamped even though the studied days do not contain it yet.
        bool stamp;
        S expected;
    };
    const Case cases[] = {
        {today, studied, false, S::today},
        {today, studied, true, S::stampedToday},
        {today, DaySet{day(today)}, false, S::stampedToday},
        {today.addDays(1), studied, false, S::ahead},
        {yesterday, studied, false, S::studied},
        {before, studied, false, S::studied},  // studied and frozen
        {today.addDays(-3), studied, false, S::frozen},
        {today.addDays(-4), studied, false, S::missed},
        {yesterday, DaySet{}, false, S::missed},  // while the days load
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StreakPawStageDays::stateOf(c.date, now, c.studied, frozen, c.stamp), c.expected)
            << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(WeekChartGeometryTest, ScaleGoalAndIntervals) {
    WeekProgress week;
    week.days = {WeekDay{{}, DayWords{2, 3}}, WeekDay{{}, DayWords{0, 4}}};
    // The fullest day sets the scale: 2 + 3 = 5 words against 4.
    EXPECT_EQ(WeekChartGeometry::topValue(week), 5);
    // 30 of the height is kept free, so (190 - 30) / 5 = 32 per word.
    EXPECT_DOUBLE_EQ(WeekChartGeometry::wordHeight(190, week), 32);
    week.dailyWordsGoal = 20;  // a goal above every day sets the scale
    EXPECT_EQ(WeekChartGeometry::topValue(week), 20);
    EXPECT_DOUBLE_EQ(20 * WeekChartGeometry::wordHeight(190, week), 190 - 30);
    WeekProgress empty;
    empty.days = {WeekDay{}};
    // Never below 1, so a week without words does not divide the height by zero.
    EXPECT_EQ(WeekChartGeometry::topValue(empty), 1);

    // The last of the seven days finishes growing exactly when the whole animation ends.
    EXPECT_DOUBLE_EQ(WeekChartGeometry::growInterval(6).second, 1.0);
    EXPECT_DOUBLE_EQ(WeekChartGeometry::fadeInterval(0).first, 0.5 / 1.06);
    EXPECT_TRUE(WeekChartGeometry::showsInnerCount(DayWords{2, 3}, 16));
    // The limit lies between 15.9 and 16. In the row after this one the second number is 0, which
    // hides the inner count even at 100.
    EXPECT_FALSE(WeekChartGeometry::showsInnerCount(DayWords{2, 3}, 15.9));
    EXPECT_FALSE(WeekChartGeometry::showsInnerCount(DayWords{5, 0}, 100));

    // The daily goal is not stored but worked out from the monthly target of the chosen learning
    // time; these are the whole words per day that come out.
    const std::pair<LearningTime, std::int64_t> goals[] = {
        {LearningTime::fiveMinsDaily, 7}, {LearningTime::tenMinsDaily, 13}, {LearningTime::fifteenMinsOrMore, 20}};
    for (const auto& [time, perDay] : goals) {
        EXPECT_EQ(LearningStatsCalculations::dailyWordsGoal(LearningGoal::monthlyWordsTarget(time)), perDay);
    }
}

}  // namespace
}  // namespace tavirol
