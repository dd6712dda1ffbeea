// The term record: answer history, score, review curve, readiness, marks and display values.
#include "base/time/clock.h"
#include "shared/managers/spaced_repetition.h"
#include "shared/models/example_text_normalizer.h"
#include "shared/extensions/string_ext.h"
#include "shared/models/text_display.h"
#include "shared/models/word_isar.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::s;
// "1-0-0" -> "100"
QString hist(const char* hyphenated) { return s(hyphenated).remove(QLatin1Char('-')); }

// Gives the term tests a manual clock through the global pod, so that answer times and due dates
// can be stated exactly. The plain TEST cases in this group take their input as arguments and do
// without it.
class TermTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<ManualClock>(Instant::fromMicros(1'700'000'000'000'000));
        clockPod.overrideWith(clock_);
    }
    std::shared_ptr<ManualClock> clock_;
};

TEST(SpacedRepetitionCurve, ScoreToWaitTable) {
    // Low and negative scores share a floor of 5 minutes, and from 25 on the wait stays at 120666
    // minutes. In between it grows by roughly two thirds per point, as from 12 at score 6 to 20 at
    // score 7.
    const std::pair<double, std::int64_t> cases[] = {
        {0, 5},      {1, 5},       {2, 5},      {3, 5},      {4, 5},       {4.5, 6},     {5, 7},      {6.5, 16},
        {6, 12},     {7, 20},      {8, 33},     {9, 54},     {10, 88},     {12, 231},    {15, 980},
        {18, 4155},  {20, 10880},  {22, 28485}, {25, 120666}, {27, 120666}, {100, 120666}, {-3, 5},
    };
    const Instant from = Instant::fromMicros(0);
    for (const auto& [score, minutes] : cases) {
        EXPECT_EQ(SpacedRepetition::waitMinutes(score), minutes) << score;
        EXPECT_EQ(SpacedRepetition::calculateNextRepetitionDate(from, score), from.addMinutes(minutes)) << score;
    }
    // The curve itself returns fractions: 6.13 here becomes the 6 whole minutes of the table.
    EXPECT_DOUBLE_EQ(SpacedRepetition::calculateMinutes(4.5), 6.13);
    // The curve gives 0 for a negative score, so the floor of 5 minutes in the table is applied by
    // waitMinutes and not here.
    EXPECT_EQ(SpacedRepetition::calculateMinutes(-0.5), 0.0);
}

TEST_F(TermTest, RetentionFallsLinearlyOverFourIntervals) {
    const Instant last = clock_->now();
    const Instant next = last.addSeconds(100);  // total 400 s
    // The interval is cut to whole seconds before it is multiplied: 100.999999 seconds count as
    // 100, and four times that is 400.
    EXPECT_EQ(SpacedRepetition::calculateTotalDuration(last, next.addMicros(999'999)), std::chrono::seconds(400));
    EXPECT_DOUBLE_EQ(SpacedRepetition::calculateCurrentRetentionRate(last, next), 1.0);
    // After 100 of the 400 seconds the rate is 1 - 100/400 = 0.75, and 300 seconds remain.
    clock_->advanceSeconds(100);
    EXPECT_DOUBLE_EQ(SpacedRepetition::calculateCurrentRetentionRate(last, next), 0.75);  // due: 0.75
    EXPECT_EQ(SpacedRepetition::calculateDurationToTotalRetention(last, next), std::chrono::seconds(300));
    // Now 600 seconds have passed, more than the whole span, so both results must stop at zero
    // instead of turning negative.
    clock_->advanceSeconds(500);
    EXPECT_DOUBLE_EQ(SpacedRepetition::calculateCurrentRetentionRate(last, next), 0.0);
    EXPECT_EQ(SpacedRepetition::calculateDurationToTotalRetention(last, next), std::chrono::seconds(0));
    // a zero span: rate 0, nothing left
    EXPECT_DOUBLE_EQ(SpacedRepetition::calculateCurrentRetentionRate(last, last), 0.0);
    EXPECT_EQ(SpacedRepetition::calculateDurationToTotalRetention(last, last), std::chrono::seconds(0));
}

TEST(TermScore, HistoriesClampAfterEveryAnswer) {
    // A 1 adds 2, a 3 adds 0.5, a 9 adds 25 and a 0 takes 1 away. The sum is held at zero after
    // each answer, so 0-0-0-1 ends at 2; clamping only once at the end would give 0 instead.
    const std::pair<const char*, double> cases[] = {
        {"", 0},        {"1", 2},          {"1-0", 1},      {"1-0-0", 0},  {"1-0-0-0", 0},
        {"0-0-0-1", 2}, {"3", 0.5},        {"1-9", 27},     {"0-0-1-1", 4}, {"1-1-0-0", 2},
        {"9", 25},      {"1-1-3", 4.5},    {"x", 0},        {"1-x", 1},    {"1-1-1-3", 6.5},
    };
    for (const auto& [h, score] : cases) EXPECT_DOUBLE_EQ(repetitionsScoreOf(hist(h)), score) << h;
    // A character that is no known answer counts as a wrong one, which is why 1-x scores 2 - 1 = 1
    // above.
    EXPECT_EQ(TermRepetitions::fromString(s("x19")),
              (std::vector{TermRepetition::dontRemember, TermRepetition::remember, TermRepetition::learned}));
}

TEST(TermReadiness, NewestSixAnswersWithoutLearnedMarks) {
    // Six answers are the minimum, and older ones drop out, so the leading 0 in 0-1-1-1-1-1-1 does
    // no harm. Two answers of kind 2 among the six still pass and three do not. A 9 rules the term
    // out even when it is older than the newest six.
    const std::pair<const char*, bool> cases[] = {
        {"1-1-1-1-1-1", true},   {"1-1-1-1-1-2", true},      {"1-1-1-1-2-2", true},
        {"0-1-1-1-1-1-1", true},  {"1-1-1-1-1", false},       {"1-1-1-2-2-2", false},
        {"1-1-1-1-1-0-1", false}, {"1-1-1-1-1-1-9", false},   {"3-3-3-3-3-3-1-1", false},
        {"9-1-1-1-1-1-1", false}, {"", false},
    };
    for (const auto& [h, ready] : cases) EXPECT_EQ(isReadyForConfidenceCheckOf(hist(h)), ready) << h;
}

TEST_F(TermTest, NewTermDefaults) {
    const WordIsar w = WordIsar::create(s("u1"));
    EXPECT_EQ(w.id, kUnsavedRecordId);
    EXPECT_EQ(w.userId, s("u1"));
    EXPECT_TRUE(w.text.isEmpty() && w.translation.isEmpty() && w.englishText.isEmpty() && w.exampleOfUse.isEmpty());
    EXPECT_EQ(w.source, WordIsarSource::unknown);
    EXPECT_TRUE(w.repetitions.isEmpty());
    // All three times are the same instant, so a new term is not yet due: being due requires a
    // date strictly before now.
    EXPECT_EQ(w.createdAt, clock_->now());
    EXPECT_EQ(w.lastRepetitionDate, clock_->now());
    EXPECT_EQ(w.nextRepetitionDate, clock_->now());
    EXPECT_EQ(w.score, 0);
    EXPECT_EQ(w.languagePairString, s("en-US_es-ES"));
    EXPECT_FALSE(w.course || w.information);
    // Bare language codes are completed with a region, so de_en is held as de-DE_en-US.
    const WordIsar placeholder = WordIsar::temporary(LanguagePair::fromString(s("de_en")));
    EXPECT_EQ(placeholder.userId, s("unnecessary"));
    EXPECT_EQ(placeholder.languagePairString, s("de-DE_en-US"));
}

TEST_F(TermTest, AnswersAppendAndScheduleFromTheNewScore) {
    WordIsar w = WordIsar::create(s("u1"));
    // Set only so that the check further down can show that answering does not touch them.
    w.memoryStability = 3.0;
    w.memoryDifficulty = 5.0;
    clock_->advanceSeconds(100);
    const Instant t1 = clock_->now();
    // The score cannot fall below zero, so a first wrong answer gives the shortest wait of 5
    // minutes.
    w.dontRemember();
    EXPECT_EQ(w.repetitions, s("0"));
    EXPECT_EQ(w.lastRepetitionDate, t1);
    EXPECT_EQ(w.nextRepetitionDate, t1.addMinutes(5));

    clock_->advanceSeconds(60);
    w.remember();
    w.remember();
    w.matchPairsRemember();
    w.almostRemember();
    EXPECT_EQ(w.repetitions, s("01132"));
    // Traced through 0, 1, 1, 3, 2 the score runs 0, 2, 4, 4.5, 5.5, so an almost remembered
    // answer is worth 1.
    EXPECT_DOUBLE_EQ(WordIsarX::repetitionsScore(w), 5.5);
    EXPECT_EQ(w.nextRepetitionDate, clock_->now().addMinutes(SpacedRepetition::waitMinutes(5.5)));
    EXPECT_EQ(WordIsarX::memoryState(w), (MemoryState{3.0, 5.0}));  // answers leave the memory state alone

    const Instant learnedAt = clock_->now().addSeconds(30);
    clock_->set(learnedAt);
    w.markAsLearned();
    EXPECT_TRUE(WordIsarX::isLearned(w));
    // The mark adds 25 to 5.5, which lies beyond the end of the curve and gives its longest wait.
    EXPECT_EQ(w.nextRepetitionDate, learnedAt.addMinutes(120666));
}

TEST_F(TermTest, MarkAsRevisionNeeded) {
    WordIsar w = WordIsar::create(s("u1"));
    // Two learned marks, one of them in the middle, show that both are removed and not just the
    // last.
    w.repetitions = hist("1-9-1-9");
    w.lastRepetitionDate = Instant::fromMicros(1'000'000);
    w.memoryStability = 1.0;
    w.memoryDifficulty = 2.0;
    w.markAsRevisionNeeded();
    EXPECT_EQ(w.repetitions, s("11"));
    EXPECT_EQ(w.lastRepetitionDate, Instant::fromMicros(1'000'000));
    // The new date counts from the last answer and not from now. The remaining 11 scores 4, which
    // gives 5 minutes.
    EXPECT_EQ(w.nextRepetitionDate, Instant::fromMicros(1'000'000).addMinutes(5));
    EXPECT_FALSE(w.memoryStability || w.memoryDifficulty);

    // an unlearned term is left alone, memory fields included
    WordIsar plain = WordIsar::create(s("u1"));
    plain.repetitions = s("110");
    plain.memoryStability = 1.0;
    plain.memoryDifficulty = 2.0;
    // A full copy taken beforehand lets a single comparison cover each field, the memory values
    // included.
    const WordIsar before = plain;
    plain.markAsRevisionNeeded();
    EXPECT_EQ(plain, before);

    // learned then revised: the learned mark's time stays the last answer
    WordIsar t = WordIsar::create(s("u1"));
    clock_->advanceSeconds(10);
    t.markAsLearned();
    const Instant markedAt = t.lastRepetitionDate;
    // An hour passes so that a date wrongly counted from now would differ from one counted from
    // the mark.
    clock_->advanceSeconds(3600);
    t.markAsRevisionNeeded();
    EXPECT_EQ(t.repetitions, s(""));
    EXPECT_EQ(t.lastRepetitionDate, markedAt);
    EXPECT_EQ(t.nextRepetitionDate, markedAt.addMinutes(5));
    EXPECT_FALSE(WordIsarX::isDueForReview(WordIsar::create(s("u1"))));  // due strictly before now
    // The next date is 5 minutes after the mark, long past after an hour, so dropping the mark
    // makes the term due at once.
    EXPECT_TRUE(WordIsarX::isDueForReview(t));
}

TEST_F(TermTest, DisplayValuesPreferTheDetailsAndCleanTheText) {
    WordIsar w = WordIsar::create(s("u1"));
    w.text = s("  hELLO wORLD. HOW are You  ");
    // Entities are decoded before the sentence case is applied, so the name after the ampersand
    // loses its capital.
    w.translation = s("Tom &amp; Jerry");
    w.englishText = s(" &amp;Keep ");
    w.exampleOfUse = s("[\"first example\", \"second\"]");
    EXPECT_EQ(WordIsarX::displayText(w), s("Hello world. How are you"));
    EXPECT_EQ(WordIsarX::displayTranslation(w), s("Tom & jerry"));
    // The English text is only trimmed; its entity and its capitals stay as they are.
    EXPECT_EQ(WordIsarX::displayEnglishText(w), s("&amp;Keep"));
    // The stored text is a list written as JSON; its first item is taken and then capitalised.
    EXPECT_EQ(WordIsarX::displayExample(w), s("First example"));

    TermInformation info;
    info.text = s("   ");  // blank: the term's own text is used
    info.translation = s("Salut");
    info.englishEquivalent = s("hi");
    w.information = info;
    EXPECT_EQ(WordIsarX::displayText(w), s("Hello world. How are you"));
    EXPECT_EQ(WordIsarX::displayTranslation(w), s("Salut"));
    EXPECT_EQ(WordIsarX::displayEnglishText(w), s("hi"));

    // Asking for the translation side gives the preferred text from the details, together with the
    // second language of the pair, es-ES by default.
    const auto [text, locale] = WordIsarX::getTextAndLanguage(w, WordIsarText::translation);
    EXPECT_EQ(text, s("Salut"));
    EXPECT_EQ(locale, LocaleCode(s("es"), s("ES")));
}

TEST_F(TermTest, LanguagePairComesFromCourseThenTextThenDefault) {
    WordIsar w = WordIsar::create(s("u1"));
    // An empty pair string means the default pair, unlike a malformed one, which throws at the end
    // of this test.
    w.languagePairString.clear();
    EXPECT_EQ(WordIsarX::languagePair(w), LanguagePair::defaultPair());
    w.languagePairString = s("de_en");
    EXPECT_EQ(LanguagePairX::stringValue(WordIsarX::languagePair(w)), s("de-DE_en-US"));
    // The course wins although the string still holds a valid pair.
    w.course = LearningCourse::fromCodes(s("ja"), s("en-GB"));
    EXPECT_EQ(LanguagePairX::stringValue(WordIsarX::languagePair(w)), s("ja_en-GB"));
    w.course.reset();
    w.languagePairString = s("broken");
    EXPECT_THROW(WordIsarX::languagePair(w), InvalidLanguagePairError);
}

TEST(ExampleTextNormalizer, ServesTheDisplayExample) {
    // Only the first item of a list survives, with or without its brackets. A code fence goes
    // together with its language tag, runs of blanks and line breaks become one blank, and input
    // made of nothing but quotes or fences gives an empty text.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {std::nullopt, ""},
        {s("   "), ""},
        {s("[\"Das ist gut.\", \"Other\"]"), "Das ist gut."},
        {s("\"One\", \"Two\""), "One"},
        {s("```json\nA fenced sentence\n```"), "A fenced sentence"},
        {s("```"), ""},
        {s("\"'\""), ""},
        {s("a  b\n\nc"), "a b c"},
        {s("こんにちは"), "こんにちは"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ExampleTextNormalizer::normalizeForDisplay(in), s(out)) << out;
}

}  // namespace
}  // namespace tavirol

namespace tavirol {
namespace {

TEST(TextDisplay, SentenceCaseAndEntities) {
    // A new sentence needs a dot followed by a blank, so the b in a.b stays small. A blank at the
    // very start keeps the first word small. Upper-casing can lengthen the text, as ß becomes SS,
    // so positions in input and result may drift apart.
    const std::pair<const char*, const char*> sentence[] = {
        {"", ""},
        {"hELLO wORLD. HOW are You", "Hello world. How are you"},
        {"ßa b", "SSa b"},
        {" lead. . x", " lead. . X"},
        {"İSTANBUL x", "İstanbul x"},
        {"élan VITAL", "Élan vital"},
        {"a.b. c", "A.b. C"},
    };
    for (const auto& [in, out] : sentence) {
        EXPECT_EQ(TextDisplay::capitalizeString(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
    // the one-pass form agrees with the general rule on random texts
    const QString alphabet = QString::fromUtf8("aZé É.ßİ. x ΣσQ");
    // The fixed seed yields the same texts on each run, so a failure can be repeated; unsigned
    // arithmetic wraps around by definition.
    std::uint32_t seed = 7;
    for (int n = 0; n < 3000; ++n) {
        QString t;
        // Takes the high bits, because the low bits of such a generator repeat after short
        // periods. Lengths run from 0 to 11, so empty texts occur as well.
        const int len = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 12;
        for (int k = 0; k < len; ++k) t += alphabet.at(((seed = seed * 1103515245u + 12345u) >> 16) % alphabet.size());
        // Stops at the first difference and prints the text that caused it.
        ASSERT_EQ(TextDisplay::capitalizeString(t), StringExt::capitalizeString(t)) << t.toStdString();
    }
    // Names are case sensitive and need their semicolon. Code 0 and 1114112, one past the last
    // Unicode code point, stay as written. Decoding is a single pass: &amp;lt; becomes &lt; and is
    // not decoded again.
    const std::pair<const char*, const char*> entities[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"}, {"&#65;&#x42;&#X43;", "ABC"},  {"&#0;&#1114112;", "&#0;&#1114112;"},
        {"&AMP; &nbsp", "&AMP; &nbsp"},     {"a&nbsp;b", "a b"},           {"&amp;lt;", "&lt;"},
    };
    for (const auto& [in, out] : entities) {
        EXPECT_EQ(StringExt::decodeHtmlEntities(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
}

}  // namespace
}  // namespace tavirol
