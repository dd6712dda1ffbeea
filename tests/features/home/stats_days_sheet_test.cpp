// The days sheet's model: choosing steps by tap and drag, periods, the headline, the steps of
// both kinds and the step names.
#include "features/home/stats_days_sheet.h"
#include "platform/haptics.h"
#include "support/fake_haptics.h"
#include "support/temp_dir_fixture.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace tavirol {

void PrintTo(const StatsStep& s, std::ostream* os) {
    *os << '{' << s.label.toStdString() << ", " << (s.share ? std::to_string(*s.share) : std::string("none")) << '}';
}

namespace {

using std::chrono::seconds;

const QDate kToday(2026, 6, 17);  // a Wednesday

PeriodStats period(StatsPeriod p, std::vector<RememberedTally> tallies, std::vector<LearningStatsCalculations::Duration> times) {
    PeriodStats s;
    s.period = p;
    const int n = count(p);
    for (int k = n - 1; k >= 0; --k)
        s.stepDates.push_back(p == StatsPeriod::year ? QDate(kToday.year(), kToday.month(), 1).addMonths(-k) : kToday.addDays(-k));
    tallies.resize(std::size_t(n));
    times.resize(std::size_t(n), LearningStatsCalculations::Duration{0});
    for (const auto& t : tallies) {
        s.periodTally.score += t.score;
        s.periodTally.terms += t.terms;
    }
    for (const auto& t : times) s.periodTime += t;
    s.stepTallies = tallies;
    s.stepTimes = times;
    return s;
}

std::shared_ptr<const SessionStats> stats(std::vector<RememberedTally> monthTallies = {{3, 4}, {}, {1, 1}}) {
    SessionStats s;
    s.periods.emplace(StatsPeriod::week, period(StatsPeriod::week, {}, {}));
    s.periods.emplace(StatsPeriod::month, period(StatsPeriod::month, std::move(monthTallies), {seconds(120)}));
    s.periods.emplace(StatsPeriod::year, period(StatsPeriod::year, {{1, 2}}, {seconds(60)}));
    return std::make_shared<const SessionStats>(std::move(s));
}

class StatsDaysSheetModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        hapticsPod.overrideWith(haptics);
        model.setStats(stats());
    }
    int clicks() const { return int(haptics->calls.count(QStringLiteral("selection"))); }
    std::shared_ptr<test::FakeHaptics> haptics = std::make_shared<test::FakeHaptics>();
    StatsDaysSheetModel model;
};

TEST_F(StatsDaysSheetModelTest, WeekChartTakesNoChoice) {
    model.pickAt(50, 300, true);
    model.pickAt(250, 300, false);
    EXPECT_EQ(model.chosen(), -1);
    EXPECT_FALSE(model.showHint());
    EXPECT_EQ(clicks(), 0);
}

// Taps and drags over the 30 bars of a chart 300 wide (10 per bar).
TEST_F(StatsDaysSheetModelTest, TapsAndDragsChooseSteps) {
    model.choosePeriod(int(StatsPeriod::month));
    EXPECT_TRUE(model.showHint());
    struct Step {
        double x;
        bool toggle;
        int chosen;
        int clicks;
    };
    const Step steps[] = {
        {25, true, 2, 1},      // a tap chooses the bar under it
        {27, false, 2, 1},     // a drag on the same bar changes nothing
        {35, false, 3, 2},     // a drag onto the next bar moves the choice
        {55, false, 5, 3},     // ... skipping bars, still one click per change
        {58, true, -1, 3},     // a second tap on the chosen bar clears it
        {-40, true, 0, 4},     // left of the chart: the first bar
        {900, false, 29, 5},   // a drag off the right side: the last bar
        {300, true, -1, 5},    // the right edge is the last bar, tapped again
    };
    for (const auto& s : steps) {
        model.pickAt(s.x, 300, s.toggle);
        EXPECT_EQ(model.chosen(), s.chosen) << s.x;
        EXPECT_EQ(clicks(), s.clicks) << s.x;
    }
}

TEST_F(StatsDaysSheetModelTest, HeadlineFollowsTheChoiceAndThePeriod) {
    model.choosePeriod(int(StatsPeriod::month));
    EXPECT_EQ(model.headlineValue(), QStringLiteral("80%"));  // 4 of 5
    EXPECT_EQ(model.headlineCaption(), QStringLiteral("of 5 words"));

    model.pickAt(0, 300, true);  // the first step: 3 of 4
    EXPECT_EQ(model.headlineValue(), QStringLiteral("75%"));
    EXPECT_EQ(model.headlineCaption(), QStringLiteral("Tue, May 19 · of 4 words"));
    EXPECT_FALSE(model.showHint());
    EXPECT_TRUE(model.bars()[1].toMap().value(QStringLiteral("dimmed")).toBool());
    EXPECT_FALSE(model.bars()[0].toMap().value(QStringLiteral("dimmed")).toBool());

    model.pickAt(15, 300, true);  // a step without data
    EXPECT_EQ(model.headlineValue(), QStringLiteral("No lessons"));
    EXPECT_EQ(model.headlineCaption(), QStringLiteral("Wed, May 20"));

    model.pickAt(295, 300, true);  // today
    EXPECT_EQ(model.headlineCaption(), QStringLiteral("Today"));

    model.choosePeriod(int(StatsPeriod::year));
    EXPECT_EQ(model.chosen(), -1);
    EXPECT_EQ(model.headlineValue(), QStringLiteral("50%"));
    EXPECT_EQ(model.headlineCaption(), QStringLiteral("of 2 words"));
    model.pickAt(0, 300, true);
    EXPECT_EQ(model.headlineCaption(), QStringLiteral("July 2025 · of 2 words"));
}

TEST_F(StatsDaysSheetModelTest, RememberedPeriodWithoutTerms) {
    model.setStats(stats({}));
    model.choosePeriod(int(StatsPeriod::month));
    EXPECT_EQ(model.headlineValue(), QStringLiteral("0%"));
    EXPECT_EQ(model.headlineCaption(), QStringLiteral("of 0 words"));
    for (const auto& b : model.bars()) {
        EXPECT_EQ(b.toMap().value(QStringLiteral("tone")).toString(), QStringLiteral("none"));
        EXPECT_EQ(b.toMap().value(QStringLiteral("height")).toDouble(), 6);
    }
}

// Labels round minutes up; shares divide milliseconds, so a longest step under a second
// still gives bars within 6 and 106.
TEST_F(StatsDaysSheetModelTest, TimeSteps) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::vector<LearningStatsCalculations::Duration> times;
        std::vector<StatsStep> steps;
    };
    const Case cases[] = {
        {"59 seconds beside 118", {seconds(59), seconds(118), seconds(0)}, {{"1 min", 0.5}, {"2 min", 1.0}, {}}},
        {"under a second", {milliseconds(400), milliseconds(800)}, {{"1 min", 0.5}, {"1 min", 1.0}}},
        {"under a millisecond", {microseconds(300), microseconds(0)}, {{"0 min", 1.0}, {}}},
    };
    for (const auto& c : cases) {
        PeriodStats p;
        p.stepTimes = c.times;
        EXPECT_EQ(StatsDaysSheet::timeSteps(p), c.steps) << c.name;
    }
    const std::pair<std::optional<double>, double> heights[] = {{std::nullopt, 6}, {0.0, 6}, {0.01, 6}, {0.5, 53}, {1.0, 106}};
    for (const auto& [share, height] : heights) EXPECT_DOUBLE_EQ(StatsDaysSheet::barHeight(share), height);

    model.setKindName(QStringLiteral("time"));
    model.choosePeriod(int(StatsPeriod::month));
    EXPECT_EQ(model.headlineValue(), QStringLiteral("2 min"));
    EXPECT_EQ(model.headlineCaption(), QString());
}

TEST_F(StatsDaysSheetModelTest, StepNames) {
    const auto texts = [&] {
        QStringList out;
        for (const auto& n : model.stepNames()) out << n.toMap().value(QStringLiteral("text")).toString();
        return out;
    };
    EXPECT_EQ(texts(), (QStringList{"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Today"}));
    model.choosePeriod(int(StatsPeriod::month));
    EXPECT_EQ(texts(), (QStringList{"May 19", "Jun 2", "Today"}));
    model.choosePeriod(int(StatsPeriod::year));
    EXPECT_EQ(texts(), (QStringList{"Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar", "Apr", "May", "Jun"}));
    EXPECT_TRUE(model.stepNames().back().toMap().value(QStringLiteral("bold")).toBool());
}

}  // namespace
}  // namespace tavirol
