// The statistics kit: periods, the count-up's frames and its reduced-motion jump, the
// statistics sentence's emphasis, and the learning-goal sheet's taps.
#include "base/errors/app_error.h"
#include "platform/haptics.h"
#include "platform/reduced_motion.h"
#include "shared/components/stats/stats_kit.h"
#include "support/fake_haptics.h"
#include "support/fake_reduced_motion.h"
#include "support/log_text.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// The fakes fail with these keys and the tests look for the same keys in the log, so each pair
// must share one constant.
const QString kMotionUnreadableKey = QStringLiteral("common.errors.settings_unreadable");
const QString kProfileUnreadableKey = QStringLiteral("common.errors.profile_unreadable");

TEST(StatsPeriodTest, PeriodsCarryTheirCountsAndLabels) {
    // The counts do not share one unit: the month's label speaks of 30 days, while the year has 12
    // steps.
    EXPECT_EQ(count(StatsPeriod::week), 7);
    EXPECT_EQ(count(StatsPeriod::month), 30);
    EXPECT_EQ(count(StatsPeriod::year), 12);
    EXPECT_EQ(labelKey(StatsPeriod::month), QStringLiteral("home_page.stats.period_30_days"));
    EXPECT_EQ(titleKey(StatsSheetKind::time), QStringLiteral("home_page.stats.time_learning"));
}

// Each test has its own folder, so the log it checks holds only its own lines.
class CountUpValueTest : public test::TempDirTest {};

TEST_F(CountUpValueTest, FramesEaseOutAndRoundToWholeNumbers) {
    struct Case { int from, to; double progress; int shown; };
    // The eased share is 1 − (1 − progress)³, applied to the distance and then rounded. Going down
    // from 50 to 20 at 0.5 gives 50 − 30 × 0.875 = 23.75, shown as 24. Progress has to be capped
    // at 1, since 1.7 would otherwise overshoot 10 and show 13.
    const Case cases[] = {
        {0, 100, 0, 0}, {0, 100, 1, 100}, {0, 100, 0.5, 88},  // 1 − 0.5³ = 0.875 -> 87.5 rounds to 88
        {0, 7, 0.2, 3},                                        // 0.488 × 7 = 3.4
        {50, 20, 0.5, 24}, {0, 0, 0.5, 0}, {0, 10, 1.7, 10},   // down, nothing, beyond the end
    };
    for (const auto& c : cases) EXPECT_EQ(CountUp::frame(c.from, c.to, c.progress), c.shown) << c.from << "->" << c.to;
}

TEST_F(CountUpValueTest, CountsUpFromZeroUnlessMotionIsReduced) {
    reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(false));
    {
        // From 0 to 0 there is nothing to count, so no animation may start.
        CountUpValue zero;
        zero.setValue(0);
        EXPECT_EQ(zero.shown(), 0);
        EXPECT_FALSE(zero.running());
    }
    CountUpValue counter;
    counter.setValue(120);
    // Setting the value only starts the count; the frames need the event loop, so 0 is still shown
    // here.
    EXPECT_EQ(counter.shown(), 0);
    EXPECT_TRUE(counter.running());
    // The spy is attached after the start, so it counts only the changes made while the counter
    // runs.
    QSignalSpy shown(&counter, &CountUpValue::shownChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counter.running(); }, 5000));
    EXPECT_EQ(counter.shown(), 120);
    EXPECT_GT(shown.count(), 2);  // it went through frames in between

    reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(true));
    CountUpValue reduced;
    reduced.setValue(42);
    // No events are processed between setting and checking, so under reduced motion the jump must
    // happen within the call itself.
    EXPECT_EQ(reduced.shown(), 42);
    EXPECT_FALSE(reduced.running());
}

TEST_F(CountUpValueTest, AnUnreadableMotionRequestIsLoggedAndTheNumberCountsUp) {
    // This fake stands for a motion setting that cannot be read. The counter must keep the failure
    // to itself, log its key and go on as if motion were allowed.
    reducedMotionPod.overrideWith(std::make_shared<test::UnreadableReducedMotion>(kMotionUnreadableKey));
    CountUpValue counter;
    ASSERT_NO_THROW(counter.setValue(30));
    EXPECT_EQ(counter.value(), 30);
    EXPECT_TRUE(counter.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counter.running(); }, 5000));
    EXPECT_EQ(counter.shown(), 30);
    // The log carries the key in square brackets, so the brackets are part of the search.
    EXPECT_TRUE(test::logText().contains(u'[' + kMotionUnreadableKey + u']'));
}

TEST(StatsRichTextTest, BoldPartsTakeTheEmphasisTheRestStaysAsWritten) {
    const QColor onSurface(0x16, 0x16, 0x13);
    // The colour is written with its alpha first, so 0x16, 0x16, 0x13 becomes #ff161613.
    EXPECT_EQ(statsRichText(QStringLiteral("You remembered **12** words"), onSurface),
              QStringLiteral("You remembered <b><font color=\"#ff161613\">12</font></b> words"));
    // A plain ampersand has to be escaped because the result is read as markup; the double square
    // brackets are dropped and their text kept.
    EXPECT_EQ(statsRichText(QStringLiteral("a _quiet_ week & [[more]]"), onSurface),
              QStringLiteral("a <i>quiet</i> week &amp; more"));
    // Lone stars and an empty bold pair enclose nothing to emphasise, so they must come through
    // unchanged.
    EXPECT_EQ(statsRichText(QStringLiteral("2 * 3 = 6 and ****"), onSurface), QStringLiteral("2 * 3 = 6 and ****"));
}

// A goal kept in memory whose save waits until the test lets it finish.
class FakeLearningGoal final : public LearningGoalAccess {
public:
    std::optional<LearningTime> goal;
    // Every call is recorded, so a second save would show up even if it stored the same goal.
    QList<LearningTime> saves;
    int saveMs = 50;
    std::optional<LearningTime> current() const override { return goal; }
    // The body runs up to its wait as soon as it is called, so the new goal and the changed signal
    // are there before the save has finished. That gap is the time in which a sheet should be
    // busy.
    QCoro::Task<void> save(LearningTime g) override {
        saves << g;
        goal = g;
        emit changed();
        QTimer wait;
        wait.setSingleShot(true);
        // The timer must be running before it is awaited; awaiting an inactive one would not wait,
        // and the save would end at once.
        wait.start(saveMs);
        co_await wait;
    }
};

class LearningGoalSheetModelTest : public test::TempDirTest {
protected:
    // The overrides are in place before a test builds its sheet, so the sheet works with these
    // fakes. The tests keep the same shared objects and can set the goal or read the calls
    // afterwards.
    void SetUp() override {
        test::TempDirTest::SetUp();
        learningGoalAccessPod.overrideWith(goal);
        hapticsPod.overrideWith(haptics);
    }
    std::shared_ptr<FakeLearningGoal> goal = std::make_shared<FakeLearningGoal>();
    std::shared_ptr<test::FakeHaptics> haptics = std::make_shared<test::FakeHaptics>();
};

TEST_F(LearningGoalSheetModelTest, WithoutAGoalNothingIsSelected) {
    LearningGoalSheetModel sheet;
    const QVariantList options = sheet.options();
    ASSERT_EQ(options.size(), 3);
    QStringList names;
    for (const auto& o : options) {
        names << o.toMap().value(QStringLiteral("name")).toString();
        EXPECT_FALSE(o.toMap().value(QStringLiteral("selected")).toBool());
    }
    // The order matters as well as the names: the taps below go by index, so 1 means tenMinsDaily
    // and 2 means fifteenMinsOrMore.
    EXPECT_EQ(names, (QStringList{"fiveMinsDaily", "tenMinsDaily", "fifteenMinsOrMore"}));
}

TEST_F(LearningGoalSheetModelTest, ASecondTapWhileSavingChangesNothingAndTheSheetClosesAfterTheSave) {
    goal->goal = LearningTime::fiveMinsDaily;
    LearningGoalSheetModel sheet;
    QSignalSpy closed(&sheet, &LearningGoalSheetModel::closeRequested);
    sheet.choose(1);
    // The tap returns while the save is still waiting on its timer, so the sheet is busy here and
    // the next tap falls into that time.
    EXPECT_TRUE(sheet.busy());
    sheet.choose(2);  // ignored while the first save runs
    EXPECT_EQ(closed.count(), 0);
    // Waiting for the signal runs the event loop, which lets the save's timer fire and the sheet
    // ask to close.
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_EQ(goal->saves, (QList<LearningTime>{LearningTime::tenMinsDaily}));
    EXPECT_FALSE(sheet.busy());
    EXPECT_TRUE(sheet.options().at(1).toMap().value(QStringLiteral("selected")).toBool());
    // One entry for two taps: the ignored tap must not be felt either.
    EXPECT_EQ(haptics->calls, QStringList{"selection"});
}

TEST_F(LearningGoalSheetModelTest, TappingTheCurrentGoalOnlyCloses) {
    goal->goal = LearningTime::tenMinsDaily;
    LearningGoalSheetModel sheet;
    QSignalSpy closed(&sheet, &LearningGoalSheetModel::closeRequested);
    sheet.choose(1);
    // With nothing to save, the close request comes within the tap itself, so no waiting is needed
    // before counting it.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(goal->saves.isEmpty());
    EXPECT_FALSE(sheet.busy());
}

// The goal's provider made to fail when it builds the goal (as the profile's goal does when
// the profile cannot be read) for the length of a test; the test programs leave it unbound.
struct UnbuildableLearningGoal {
    UnbuildableLearningGoal() {
        // The factory throws when the goal is asked for, not when it is bound, so the failure
        // surfaces inside the sheet.
        learningGoalAccessPod.bind([]() -> std::shared_ptr<LearningGoalAccess> {
            throw AppError("the profile cannot be read", kProfileUnreadableKey);
        });
    }
    // Unbinding in the destructor also covers a test that stops early at a failed assertion, so
    // later tests do not inherit the throwing factory.
    ~UnbuildableLearningGoal() { learningGoalAccessPod.bind({}); }
};

TEST_F(LearningGoalSheetModelTest, AnUnreadableGoalIsLoggedAndTheSheetOnlyCloses) {
    // Declared before the sheet, so it is destroyed after it and the failing provider stays bound
    // for the sheet's whole life. It is bound after the fixture's override, and the test relies on
    // it taking effect over that.
    const UnbuildableLearningGoal unbuildable;
    // The pointer lets the sheet be built inside the assertion and still be used after it.
    std::unique_ptr<LearningGoalSheetModel> sheet;
    ASSERT_NO_THROW(sheet = std::make_unique<LearningGoalSheetModel>());
    for (const auto& o : sheet->options()) EXPECT_FALSE(o.toMap().value(QStringLiteral("selected")).toBool());
    QSignalSpy closed(sheet.get(), &LearningGoalSheetModel::closeRequested);
    sheet->choose(2);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(sheet->busy());
    // The fixture's goal must stay untouched: without a readable goal, the tap closes the sheet
    // and saves nothing.
    EXPECT_TRUE(goal->saves.isEmpty());
    EXPECT_TRUE(test::logText().contains(u'[' + kProfileUnreadableKey + u']'));
}

class StatsKitScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        // Reduced motion makes the numbers show their end values at once, so texts and pictures do
        // not depend on when they are taken.
        reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(true));
        goal->goal = LearningTime::tenMinsDaily;
        learningGoalAccessPod.overrideWith(goal);
    }
    std::shared_ptr<FakeLearningGoal> goal = std::make_shared<FakeLearningGoal>();
};

TEST_F(StatsKitScreenTest, CardsNumbersSentencesAndGlyphs) {
    test::ScreenHarness h(QSize(390, 420));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 420
    color: Theme.pageBackground
    Column {
        x: 16; y: 16; spacing: 16
        Row {
            spacing: 12
            StatsCard {
                width: 171
                Column {
                    spacing: 6
                    Text { text: I18n.t("home_page.stats.remembered"); font: Theme.texts.labelMedium.font; color: Theme.colors.onSurfaceVariant }
                    CountUpText { objectName: "remembered"; value: 1284; formatter: function (n) { return n.toLocaleString(Qt.locale("en_US"), "f", 0); } }
                    Row { spacing: 6; StatsDot { color: "#66DE5D" } StatsDot { color: "#2F54E2" } StatsDot { color: "#FE7254" } }
                }
            }
            StatsCard {
                width: 171
                tappable: true
                Column {
                    spacing: 6
                    Text { text: I18n.t("home_page.stats.time_learning"); font: Theme.texts.labelMedium.font; color: Theme.colors.onSurfaceVariant }
                    CountUpText { objectName: "minutes"; value: 95; formatter: function (n) { return n + " min"; } }
                    StreakFlame { width: 20; height: 26 }
                }
            }
        }
        StatsCard {
            width: 354
            StatsRichText { objectName: "sentence"; width: 322; source: "You remembered **42** words in the last _7 days_. Keep going!" }
        }
        StatsCard {
            width: 354
            Row {
                spacing: 10
                Repeater {
                    model: ["#66DE5D", "#66DE5D", "#E0DCC8", "#66DE5D", "#2F54E2", "#E0DCC8", "#E0DCC8"]
                    delegate: StatsPawDot { required property string modelData; color: modelData }
                }
                PawPrint { width: 24; height: 24; color: "#2F54E2" }
            }
        }
    }
})")) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("remembered")), QStringLiteral("1,284"));  // reduced motion: the end at once
    EXPECT_EQ(h.text(QStringLiteral("minutes")), QStringLiteral("95 min"));
    // Only the tag is looked for; the exact markup, colour included, is covered by the rich text
    // test.
    EXPECT_TRUE(h.text(QStringLiteral("sentence")).contains(QStringLiteral("<b>")));
    h.savePng(QStringLiteral("stats_kit"));
}

TEST_F(StatsKitScreenTest, LearningGoalSheetShowsTheCurrentGoalChecked) {
    test::ScreenHarness h(QSize(390, 520));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 520
    color: Theme.colors.surface
    LearningGoalSheet { x: 24; y: 24; width: 342 }
})")) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("learningGoalTitle")), QStringLiteral("Your daily goal"));
    ASSERT_TRUE(h.find(QStringLiteral("learningGoalOption_tenMinsDaily")));
    // Each option has its own check mark, shown or not, so finding three says nothing about the
    // selection; the visible ones are counted next.
    EXPECT_EQ(h.findAll(QStringLiteral("learningGoalCheck")).size(), 3);
    int checks = 0;
    for (QQuickItem* c : h.findAll(QStringLiteral("learningGoalCheck"))) checks += c->isVisible();
    EXPECT_EQ(checks, 1);
    h.savePng(QStringLiteral("learning_goal_sheet"));

    ASSERT_TRUE(h.click(QStringLiteral("learningGoalOption_fifteenMinsOrMore")));
    // The fake records the goal at the start of a save, so this wait ends without the save having
    // to finish.
    ASSERT_TRUE(h.waitFor([&] { return !goal->saves.isEmpty(); }));
    EXPECT_EQ(goal->saves.front(), LearningTime::fifteenMinsOrMore);
}

}  // namespace
}  // namespace tavirol
