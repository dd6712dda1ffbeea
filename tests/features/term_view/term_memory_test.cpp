/*
 * Pins the arithmetic behind a term's memory bar and its answer history, with plain values in and
 * out. Retention R comes from the review dates or, when a stability is given, from the FSRS model.
 * The same R then picks the label, colours and icon, while a separate drain time tells how long
 * the bar takes to run empty. The tests share one fixed start instant, so no result depends on the
 * clock. The last test turns a string of answer digits into dots and counted chips.
 */
#include "features/term_view/term_memory.h"
#include "shared/managers/fsrs_memory.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

constexpr std::int64_t kMinute = Instant::kMicrosPerMinute;
constexpr std::int64_t kDay = Instant::kMicrosPerDay;
// A fixed instant serves as both last review and "now", so elapsed times in the tests are exact
// offsets from it.
const Instant t0 = Instant::fromMicros(1'700'000'000'000'000);

TEST(TermMemoryTest, BucketsIncludeTheirUpperBound) {
    // A missing r stands for a new term, which differs from r = 0.0: the first gets the "new"
    // label, the second "learnAgain".
    struct Case {
        std::optional<double> r;
        const char* label;
        QColor bar;
        const char* icon;
    };
    // Values come in pairs around the limits: 0.25 still belongs to less25 and 0.2501 is the first
    // in less50. Zero is a bucket of its own, so 0.01 already leaves learnAgain although colour
    // and icon stay the same.
    const Case cases[] = {
        {std::nullopt, "term_view.progress.new", QColor(0xF2, 0xF1, 0xE4), "verified24"},
        {0.0, "term_view.progress.learnAgain", QColor(0xFE, 0x8E, 0x76), "warning12"},
        {0.01, "term_view.progress.less25", QColor(0xFE, 0x8E, 0x76), "warning12"},
        {0.25, "term_view.progress.less25", QColor(0xFE, 0x8E, 0x76), "warning12"},
        {0.2501, "term_view.progress.less50", QColor(0xD8, 0xBF, 0x42), "warning12"},
        {0.5, "term_view.progress.less50", QColor(0xD8, 0xBF, 0x42), "warning12"},
        {0.75, "term_view.progress.less75", QColor(0x82, 0x98, 0xEE), "warning12"},
        {0.7501, "term_view.progress.more75", QColor(0x66, 0xDE, 0x5D), "check16"},
        {1.0, "term_view.progress.more75", QColor(0x66, 0xDE, 0x5D), "check16"},
    };
    for (const auto& c : cases) {
        // The trace prints -1 for a missing R, a value no real retention takes, so a failing row
        // can be told apart from r = 0.0.
        SCOPED_TRACE(c.r ? *c.r : -1.0);
        const auto b = TermMemory::bucketOf(c.r, false);
        EXPECT_EQ(b.labelKey, c.label);
        EXPECT_TRUE(b.translated);
        EXPECT_EQ(b.barColor, c.bar);
        EXPECT_EQ(b.icon, c.icon);
    }
    // The new term's bar has the track's colour: it looks empty.
    EXPECT_EQ(TermMemory::bucketOf(std::nullopt, false).barColor, TermMemory::kTrackColor);
}

TEST(TermMemoryTest, ALearnedTermShowsAFullGreenBarLabelledLearnedWithTheTextColourOfR) {
    // Learned overrides label, bar colour and icon, but not the text colour. R = 0.4 would
    // otherwise give the less50 row with its warning icon.
    const auto b = TermMemory::bucketOf(0.4, true);
    EXPECT_EQ(b.labelKey, "Learned");
    // The label is literal text here, not a translation key, so a caller must not look it up.
    EXPECT_FALSE(b.translated);
    EXPECT_EQ(b.barColor, QColor(0x66, 0xDE, 0x5D));
    EXPECT_EQ(b.textColor, QColor(0xC9, 0xB0, 0x31));  // the 0.25..0.5 row's text colour
    EXPECT_EQ(b.icon, "check16");
}

TEST(TermMemoryTest, TheStandardCurveIsThreeQuartersAtTheNextReviewAndEmptyAtFourIntervals) {
    // With no stability the straight-line curve applies: R = 1 - elapsed / (4 × interval). For the
    // 7-day interval that is 1 - 7/28 = 0.75 at the next review.
    TermMemoryInputs in{t0, t0.addDays(7), std::nullopt, false, false};
    EXPECT_DOUBLE_EQ(*TermMemory::retention(in, t0), 1.0);
    EXPECT_DOUBLE_EQ(*TermMemory::retention(in, t0.addDays(7)), 0.75);
    // Exactly 0.75 lies on an inclusive upper limit, so a term that has just fallen due reads
    // less75, not more75.
    EXPECT_EQ(TermMemory::bucketOf(TermMemory::retention(in, t0.addDays(7)), false).labelKey,
              "term_view.progress.less75");
    EXPECT_DOUBLE_EQ(*TermMemory::retention(in, t0.addDays(28)), 0.0);
    // Past the 28th day the line would go negative (1 - 40/28), so R stays clamped at 0.
    EXPECT_DOUBLE_EQ(*TermMemory::retention(in, t0.addDays(40)), 0.0);
    EXPECT_EQ(TermMemory::bucketOf(TermMemory::retention(in, t0.addDays(28)), false).labelKey,
              "term_view.progress.learnAgain");
    // A 7-day interval drains over 28 days from the last review, beyond an int of milliseconds.
    EXPECT_EQ(TermMemory::drainMillis(in, t0), 28LL * 24 * 3600 * 1000);
    // The bar was empty two days earlier; the remaining time is 0 and not a negative number.
    EXPECT_EQ(TermMemory::drainMillis(in, t0.addDays(30)), 0);
    // A span under one second gives 0; a new term has no R.
    EXPECT_EQ(*TermMemory::retention({t0, t0, std::nullopt, false, false}, t0), 0.0);
    // The fourth input marks the term as new, which wins over its otherwise valid dates: there is
    // no R at all.
    EXPECT_FALSE(TermMemory::retention({t0, t0.addDays(1), std::nullopt, true, false}, t0));
}

TEST(TermMemoryTest, FsrsRetentionCountsWholeMinutesAndDrainsOverTheDefaultModel) {
    const FsrsMemory model;
    // A stability of 10.0 in the third input switches from the straight line to the FSRS curve;
    // the next review date plays no part in the expected values below.
    TermMemoryInputs in{t0, t0.addDays(3), 10.0, false, false};
    // 1 day, 30 minutes and 59 seconds: the seconds do not count.
    const Instant now = t0.addMicros(kDay + 30 * kMinute + 59 * Instant::kMicrosPerSecond);
    // Elapsed time is cut to 1470 whole minutes, which is 1470/1440, or about 1.0208 days, for the
    // model.
    EXPECT_DOUBLE_EQ(*TermMemory::retention(in, now), model.recall(10.0, (1440.0 + 30.0) / 1440.0));
    // The FSRS curve has no zero to run to, so its drain ends where recall has fallen to 10 %.
    // That interval is rounded to whole minutes and then turned into milliseconds.
    const double days = model.intervalDays(10.0, 0.1);
    EXPECT_EQ(TermMemory::drainMillis(in, t0), static_cast<std::int64_t>(std::round(days * 1440)) * 60000);

    // A strong memory drains over millions of days without overflow.
    TermMemoryInputs strong{t0, t0.addDays(3), 1.0, false, false};
    const double strongDays = model.intervalDays(1.0, 0.1);
    // The sign is checked apart from the exact value, since an overflow could wrap to a negative
    // time.
    EXPECT_GT(TermMemory::drainMillis(strong, t0), 0);
    EXPECT_EQ(TermMemory::drainMillis(strong, t0), static_cast<std::int64_t>(std::round(strongDays * 1440)) * 60000);

    // Below 10 % already (past the model's 10 % interval): still a drain of one minute.
    TermMemoryInputs weak{t0, t0.addDays(1), 0.01, false, false};
    // The cast cuts off the fraction of a day; the extra 10 days put the instant clearly behind
    // the 10 % point.
    const auto past = t0.addDays(static_cast<std::int64_t>(model.intervalDays(0.01, 0.1)) + 10);
    // The drain check below means something only while R is really under 10 %, so this stops the
    // test if the model moves.
    ASSERT_LT(*TermMemory::retention(weak, past), 0.1);
    EXPECT_EQ(TermMemory::drainMillis(weak, past), 60000);
}

TEST(TermMemoryTest, TheBarFallsLinearlyFromItsStartToEmpty) {
    // The fill is start × (1 - elapsed / drain): 0.8 × (1 - 500/1000) = 0.4. Elapsed times beyond
    // the drain stay at 0.
    EXPECT_DOUBLE_EQ(TermMemory::fillAt(0.8, 1000, 0), 0.8);
    EXPECT_DOUBLE_EQ(TermMemory::fillAt(0.8, 1000, 500), 0.4);
    EXPECT_DOUBLE_EQ(TermMemory::fillAt(0.8, 1000, 1000), 0.0);
    EXPECT_DOUBLE_EQ(TermMemory::fillAt(0.8, 1000, 5000), 0.0);
    // A drain of zero gives an empty bar straight away, without a division by zero.
    EXPECT_DOUBLE_EQ(TermMemory::fillAt(0.8, 0, 10), 0.0);
}

TEST(TermMemoryTest, RelativeLabelsOfTheNextReview) {
    struct Case {
        std::int64_t micros;
        const char* key;
        std::optional<std::int64_t> arg;
    };
    // Counts are cut down, not rounded: 90 minutes is 1 hour, and one microsecond short of a day
    // is 23 hours. Weeks run to 29 days (29 / 7 gives 4), and months begin at day 30. At 400 days
    // the count is 12, not the 13 that whole 30-day months would give.
    const Case cases[] = {
        {59 * Instant::kMicrosPerSecond, "term_view.progress.relative.lessThanMinute", std::nullopt},
        {kMinute, "term_view.progress.relative.minutes", 1},
        {59 * kMinute + 59 * Instant::kMicrosPerSecond, "term_view.progress.relative.minutes", 59},
        {90 * kMinute, "term_view.progress.relative.hours", 1},
        {kDay - 1, "term_view.progress.relative.hours", 23},
        {kDay, "term_view.progress.relative.days", 1},
        {7 * kDay - 1, "term_view.progress.relative.days", 6},
        {7 * kDay, "term_view.progress.relative.weeks", 1},
        {29 * kDay, "term_view.progress.relative.weeks", 4},
        {30 * kDay, "term_view.progress.relative.months", 1},
        {400 * kDay, "term_view.progress.relative.months", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.micros);
        EXPECT_EQ(TermMemory::relativeLabel(c.micros), (RelativeLabel{c.key, c.arg}));
    }
}

TEST(TermMemoryTest, TheNextReviewLineIsDueNowWhenPastAndAbsentForNewTermsOrWhenHidden) {
    TermMemoryInputs in{t0, t0.addDays(2), std::nullopt, false, false};
    // Now equals the next review exactly, and that instant already counts as due.
    EXPECT_EQ(TermMemory::nextReviewLine(in, true, t0.addDays(2))->key, "term_view.progress.nextReviewNow");
    const auto line = TermMemory::nextReviewLine(in, true, t0);
    EXPECT_EQ(line->key, "term_view.progress.nextReviewInAt");
    EXPECT_EQ(line->relative, (RelativeLabel{"term_view.progress.relative.days", 2}));
    EXPECT_FALSE(TermMemory::nextReviewLine(in, false, t0));
    // The dates stay in place, so the missing line below comes from the new flag alone.
    in.isNew = true;
    EXPECT_FALSE(TermMemory::nextReviewLine(in, true, t0));
}

TEST(TermHistoryTest, AHistoryGivesOneDotPerAnswerAndChipsOnlyAboveZero) {
    // Four answers in order: 1 and 3 share the green dot and count together as "remember", 0 is
    // "learnAgain", and 9 becomes a check mark.
    const auto answers = TermRepetitions::fromString(QStringLiteral("1309"));
    const auto dots = TermHistory::dots(answers);
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_EQ(dots[0], (HistoryDot{QColor(0xC1, 0xF8, 0xBD), false}));
    EXPECT_EQ(dots[1], (HistoryDot{QColor(0xC1, 0xF8, 0xBD), false}));
    EXPECT_EQ(dots[2], (HistoryDot{QColor(0xFF, 0xDA, 0xD2), false}));
    EXPECT_TRUE(dots[3].check);
    const auto chips = TermHistory::chips(answers);
    // Three chips, not four: no answer is a 2, and a count of zero yields no chip.
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].key, "term_view.sections.learningStatistics.remember");
    EXPECT_EQ(chips[0].count, 2);
    EXPECT_EQ(chips[1].key, "term_view.sections.learningStatistics.learnAgain");
    EXPECT_EQ(chips[1].count, 1);
    EXPECT_EQ(chips[2].key, "term_view.sections.learningStatistics.markedAsLearned");
    EXPECT_EQ(chips[2].count, 1);
    // The digit missing from the history above, 2, has a yellow dot of its own.
    EXPECT_EQ(TermHistory::dots(TermRepetitions::fromString("2"))[0].fill, QColor(0xE1, 0xCD, 0x66));
    EXPECT_TRUE(TermHistory::chips({}).empty());
}

}  // namespace
}  // namespace tavirol
