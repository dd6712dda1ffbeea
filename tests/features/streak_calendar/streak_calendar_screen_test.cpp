// The streak calendar on screen: the header, the chips, the month card and its navigation,
// the milestone card and the activity grid, for a user with a history and a new user.
#include "features/streak_calendar/streak_calendar_view_model.h"
#include "features/streak_calendar/words_by_day.h"

#include "../streak_freeze/fake_streak_freeze.h"
#include "base/time/clock.h"
#include "shared/components/streak_calendar/streak_paw_stage.h"
#include "shared/extensions/date_time_x.h"
#include "support/failing_clock.h"
#include "support/log_text.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QQuickItem>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Delivers the words once per listen(), before that call returns. A test therefore fills words
// before it loads the screen; a later change would not reach it.
class FakeWordsByDay final : public WordsByDaySource {
public:
    WordsByDay words;
    void listen(QObject*, std::function<void(WordsByDay)> onWords) override { onWords(words); }
};

class StreakCalendarScreenTest : public TempDirTest {
protected:
    // The pods are replaced before a test builds a screen or a view model, so these pick up the
    // fakes. The day number comes from the manual clock, so today - 30 is a fixed date, 17 August.
    void SetUp() override {
        TempDirTest::SetUp();
        clockPod.overrideWith(clock);
        streakCalendarSourcePod.overrideWith(source);
        wordsByDayPod.overrideWith(words);
        today = DateTimeX::calendarDayNumber(clock->now());
    }
    bool load(ScreenHarness& h) {
        return h.loadModuleFile(QStringLiteral("features/streak_calendar/StreakCalendarScreen.qml"), {});
    }
    // The month title, for the navigation checks.
    static QString title(ScreenHarness& h) { return h.text(QStringLiteral("monthTitle")); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        Instant::fromDateTime(QDateTime(QDate(2027, 9, 16), QTime(12, 0), Qt::LocalTime)));
    std::shared_ptr<FakeStreakCalendarSource> source = std::make_shared<FakeStreakCalendarSource>();
    std::shared_ptr<FakeWordsByDay> words = std::make_shared<FakeWordsByDay>();
    std::int64_t today = 0;
};

TEST_F(StreakCalendarScreenTest, AHistoryOfStudiedFrozenAndMissedDays) {
    // A 7-day streak up to yesterday (one day frozen) after an earlier run in August.
    DaySet studied{today - 30, today - 29, today - 28};
    // Six studied days, 9 to 15 September without the 12th, join the three in August. That makes
    // the 9 days in the totals below; the skipped day is the frozen one and is not counted there.
    for (std::int64_t d = today - 7; d <= today - 1; ++d)
        if (d != today - 4) studied.insert(d);
    source->studied = studied;
    source->freeze = StreakFreezeState{{today - 4}, 1, 2};
    // The streak and the best come straight from the source, not from the days above, so a change
    // to the days needs these numbers changed by hand.
    source->current = 7;
    source->best = 12;
    words->words = {{today - 1, 30}, {today - 2, 12}, {today - 3, 4}};

    ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("streakCalendarBody")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("streakNumber")), "7");
    EXPECT_EQ(h.text(QStringLiteral("streakHint")), "7 more days to your next milestone");
    EXPECT_EQ(h.text(QStringLiteral("milestoneTitle")), "Next milestone: 14 days");
    EXPECT_EQ(h.text(QStringLiteral("milestoneCaption")), "7 of 14 days · then 30, 60, 100");
    EXPECT_TRUE(h.text(QStringLiteral("recentTotals")).contains(">9</font></b> days")) << h.text("recentTotals").toStdString();
    EXPECT_TRUE(h.find(QStringLiteral("freezesChip")) != nullptr);
    EXPECT_TRUE(h.find(QStringLiteral("legendFrozen")) != nullptr);
    EXPECT_TRUE(h.find(QStringLiteral("streakCalendarTodayMark")) != nullptr);
    EXPECT_EQ(title(h), "September 2027");
    h.savePng(QStringLiteral("streak_calendar"));

    // Back to August, the first month: previous is off; forward again, next is off.
    ASSERT_TRUE(h.click(QStringLiteral("previousMonth")));
    EXPECT_EQ(title(h), "August 2027");
    EXPECT_TRUE(h.find(QStringLiteral("streakCalendarTodayMark")) == nullptr) << "no today mark in another month";
    // The click on the switched-off button still reports success, so the title is what shows that
    // nothing moved. The earliest kept day, 17 August, makes August the first month.
    ASSERT_TRUE(h.click(QStringLiteral("previousMonth")));
    EXPECT_EQ(title(h), "August 2027");
    ASSERT_TRUE(h.click(QStringLiteral("nextMonth")));
    ASSERT_TRUE(h.click(QStringLiteral("nextMonth")));
    EXPECT_EQ(title(h), "September 2027");
}

TEST_F(StreakCalendarScreenTest, ANewUserSeesAnEmptyCalendarAndTheFirstMilestone) {
    // An empty set means loaded with no days, which shows the body; an unset one means still
    // loading and keeps it away.
    source->studied = DaySet{};
    ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("streakCalendarBody")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("streakNumber")), "0");
    EXPECT_EQ(h.text(QStringLiteral("streakHint")), "Study today to start a streak!");
    EXPECT_EQ(h.text(QStringLiteral("milestoneCaption")), "0 of 3 days · then 7, 14, 30");
    EXPECT_TRUE(h.find(QStringLiteral("freezesChip")) == nullptr);
    EXPECT_TRUE(h.find(QStringLiteral("legendFrozen")) == nullptr);
    // With no kept day the first month is also the current one, so both arrows are off at once;
    // 0.35 is the opacity of an arrow that is off.
    EXPECT_EQ(h.find(QStringLiteral("previousMonth"))->opacity(), 0.35);
    EXPECT_EQ(h.find(QStringLiteral("nextMonth"))->opacity(), 0.35);
    h.savePng(QStringLiteral("streak_calendar_new_user"));
}

TEST_F(StreakCalendarScreenTest, TheBodyStaysEmptyWhileTheStudiedDaysLoad) {
    ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    EXPECT_TRUE(h.find(QStringLiteral("streakCalendarBody")) == nullptr);
    // The days are set before update(), because the signal carries no data and the listener reads
    // them back from the source.
    source->studied = DaySet{today};
    source->update();
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("streakCalendarBody")) != nullptr; }));
}

TEST_F(StreakCalendarScreenTest, SwipesFasterThanTheLimitChangeTheMonthWithinItsRange) {
    // That is 8 July, so the months run from July to September.
    source->studied = DaySet{today - 70};  // in July
    StreakCalendarViewModel model;
    const QDate september(2027, 9, 1);
    struct Case {
        double velocity;
        QDate shown;
    };
    // One model goes through the cases in turn, so each starts at the month the one before left. A
    // positive velocity goes back: 150 is too slow, 250 reaches August, then July, where a further
    // 250 stays. Forwards, -199 does nothing and -201 moves, which puts the limit at about 200;
    // the last -900 stays at September.
    for (const Case c : {Case{150, september}, Case{250, september.addMonths(-1)}, Case{250, september.addMonths(-2)},
                         Case{250, september.addMonths(-2)}, Case{-199, september.addMonths(-2)},
                         Case{-201, september.addMonths(-1)}, Case{-900, september}, Case{-900, september}}) {
        model.swipe(c.velocity);
        EXPECT_EQ(model.shown(), c.shown) << c.velocity;
    }
}

// A clock that cannot be read is logged; the calendar shows the system's present instead.
class StreakCalendarViewModelTest : public StreakCalendarScreenTest {};

TEST_F(StreakCalendarViewModelTest, AnUnreadableClockIsLoggedAndThePresentShown) {
    using M = StreakCalendarViewModel;
    source->studied = DaySet{};
    // The fallback is the system's date, not the manual clock's, so the expected month is taken
    // from the real date.
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    struct Case {
        const char* name;
        std::function<bool(M&)> callShowsThePresent;
    };
    // The checks must hold in whatever month the test runs, so they look at sizes and limits
    // rather than dates: a month grid has at least 28 cells, and without kept days the current
    // month is both first and last, so neither going back nor a fast swipe forward leaves it.
    const Case cases[] = {
        {"monthTitle", [](M& m) { return !m.monthTitle().isEmpty(); }},
        {"canNext", [](M& m) { return !m.canNext(); }},
        {"canPrevious", [](M& m) { return !m.canPrevious(); }},
        {"previousMonth", [&thisMonth](M& m) {
             m.previousMonth();
             return m.shown() == thisMonth;
         }},
        {"swipe", [&thisMonth](M& m) {
             m.swipe(-900);
             return m.shown() == thisMonth;
         }},
        {"monthCells", [](M& m) { return m.monthCells().size() >= 28; }},
        {"recentEntries", [](M& m) { return m.recentEntries().size() == StreakCalendarModel::kRecentWeeks * 7; }},
        {"recentDays", [](M& m) { return m.recentDays() == 0; }},
        {"recentWords", [](M& m) { return m.recentWords() == 0; }},
        {"recentMonthLabels", [](M& m) { return m.recentMonthLabels().size() < StreakCalendarModel::kRecentWeeks; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call has its own key, so a line logged by one case cannot satisfy another. The
        // brackets in the check below match the whole key and not just its start.
        const QString key = QStringLiteral("calendar.errors.") + QString::fromLatin1(c.name);
        clockPod.overrideWith(std::make_shared<FailingClock>(key));
        M m;
        bool present = false;
        ASSERT_NO_THROW(present = c.callShowsThePresent(m));
        EXPECT_TRUE(present);
        EXPECT_TRUE(logText().contains(u'[' + key + u']'));
    }
}

// The paw stage's strip with a clock that cannot be read: the system's week, logged.
class StreakPawStageModelTest : public TempDirTest {};

TEST_F(StreakPawStageModelTest, AnUnreadableClockIsLoggedAndThePresentShown) {
    using M = StreakPawStageModel;
    struct Case {
        const char* name;
        std::function<QVariant(M&)> read;
        QVariant shown;
    };
    // The values do not depend on the weekday of the run: seven days, today at index 0 and not
    // stamped. QVariant lets one table hold both numbers and a flag.
    const Case cases[] = {
        {"days", [](M& m) { return QVariant(int(m.days().size())); }, 7},
        {"todayIndex", [](M& m) { return QVariant(m.todayIndex()); }, 0},
        {"todayStamped", [](M& m) { return QVariant(m.todayStamped()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("paw.errors.") + QString::fromLatin1(c.name);
        clockPod.overrideWith(std::make_shared<FailingClock>(key));
        M m;
        QVariant value;
        ASSERT_NO_THROW(value = c.read(m));
        EXPECT_EQ(value, c.shown);
        EXPECT_TRUE(logText().contains(u'[' + key + u']'));
    }
}

}  // namespace
}  // namespace tavirol::test
