// Answer statistics and the sixteen sort orders.
#include "shared/models/term_answer_stats.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_isar_sort_by.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

TEST(TermAnswerStats, CountsAndRates) {
    struct Case {
        const char* history;
        std::int64_t correct, almost, wrong;
        std::optional<TermRepetition> last;
        std::optional<double> rate;
        std::optional<std::int64_t> percent;
    };
    const Case cases[] = {
        {"", 0, 0, 0, std::nullopt, std::nullopt, std::nullopt},
        {"99", 0, 0, 0, std::nullopt, std::nullopt, std::nullopt},
        {"129", 1, 1, 0, TermRepetition::almost, 0.75, 75},
        {"0", 0, 0, 1, TermRepetition::dontRemember, 0.0, 0},
        {"33", 2, 0, 0, TermRepetition::matchPairs, 1.0, 100},
        {"1120", 2, 1, 1, TermRepetition::dontRemember, 0.625, 63},  // 62.5 rounds away from zero
    };
    for (const auto& c : cases) {
        const auto st = TermAnswerStats::fromHistory(s(c.history));
        EXPECT_EQ(st.correctCount, c.correct) << c.history;
        EXPECT_EQ(st.almostCount, c.almost) << c.history;
        EXPECT_EQ(st.wrongCount, c.wrong) << c.history;
        EXPECT_EQ(st.lastAnswer, c.last) << c.history;
        EXPECT_EQ(st.successRate(), c.rate) << c.history;
        EXPECT_EQ(st.successPercent(), c.percent) << c.history;
        EXPECT_EQ(st, TermAnswerStats::fromRepetitions(TermRepetitions::fromString(s(c.history))));
    }
}

TEST(WordIsarSortBy, StoredFormsAndLabels) {
    EXPECT_EQ(WordIsarSortBys::value(WordIsarSortBy::learnedBestToWorst), s("successRate.desc"));
    EXPECT_EQ(WordIsarSortBys::value(WordIsarSortBy::lastPractisedAsc), s("lastPractised.asc"));
    EXPECT_TRUE(WordIsarSortBys::isByAnswers(WordIsarSortBy::learnedWorstToBest));
    EXPECT_FALSE(WordIsarSortBys::isByAnswers(WordIsarSortBy::nextRepetitionDateAsc));
    EXPECT_EQ(WordIsarSortBys::fromStored(16), WordIsarSortBy::createDateDesc);
    EXPECT_EQ(WordIsarSortBys::fromStored(13), WordIsarSortBy::timesPractisedAsc);
    EXPECT_EQ(WordIsarSortBys::fromName(s("mistakesAsc")), WordIsarSortBy::mistakesAsc);
    EXPECT_EQ(WordIsarSortBys::toString(WordIsarSortBy::mistakesAsc), s("WordIsarSortBy.mistakesAsc"));
}

// Unpractised terms come after practised ones in every direction, and among themselves
// follow the order's keys. A small deck: each term with its text, history, dates (in minutes) and id.
struct Fixture {
    std::vector<WordIsar> terms;
    void add(const char* text, const char* history, int created, int last, int next) {
        WordIsar w;
        w.id = static_cast<std::int64_t>(terms.size()) + 1;
        w.text = s(text);
        w.repetitions = s(history);
        w.createdAt = Instant::fromMicros(0).addMinutes(created);
        w.lastRepetitionDate = Instant::fromMicros(0).addMinutes(last);
        w.nextRepetitionDate = Instant::fromMicros(0).addMinutes(next);
        terms.push_back(w);
    }
};

std::vector<QString> textsOf(const std::vector<WordIsar>& ts) {
    std::vector<QString> out;
    for (const auto& t : ts) out.push_back(t.text);
    return out;
}

Fixture deck() {
    Fixture f;
    f.add("new", "", 50, 50, 1);          // unpractised, due earliest, newest
    f.add("good", "111", 10, 40, 300);    // rate 1.0, 3 answers
    f.add("perfect", "11", 20, 30, 200);  // rate 1.0, 2 answers
    f.add("bad", "000", 30, 20, 100);     // rate 0, 3 mistakes
    f.add("mixed", "10", 40, 10, 400);    // rate 0.5, 1 mistake
    f.add("learned", "9", 5, 60, 500);    // learned only: counts only for the last-practised orders
    return f;
}

TEST(WordIsarSortBy, PracticeOrdersOnASmallDeck) {
    const Fixture f = deck();
    using V = std::vector<QString>;
    const std::pair<WordIsarSortBy, V> cases[] = {
        {WordIsarSortBy::nextRepetitionDateAsc, {"bad", "perfect", "good", "mixed", "new", "learned"}},
        {WordIsarSortBy::nextRepetitionDateDesc, {"mixed", "good", "perfect", "bad", "learned", "new"}},
        {WordIsarSortBy::timesPractisedAsc, {"new", "learned", "mixed", "perfect", "bad", "good"}},
        {WordIsarSortBy::timesPractisedDesc, {"bad", "good", "mixed", "perfect", "new", "learned"}},
        {WordIsarSortBy::successRateDesc, {"good", "perfect", "mixed", "bad", "new", "learned"}},
        {WordIsarSortBy::learnedBestToWorst, {"good", "perfect", "mixed", "bad", "new", "learned"}},
        {WordIsarSortBy::successRateAsc, {"bad", "mixed", "good", "perfect", "new", "learned"}},
        {WordIsarSortBy::mistakesDesc, {"bad", "mixed", "perfect", "good", "new", "learned"}},
        {WordIsarSortBy::mistakesAsc, {"good", "perfect", "mixed", "bad", "new", "learned"}},
        {WordIsarSortBy::lastPractisedDesc, {"learned", "good", "perfect", "bad", "mixed", "new"}},
        {WordIsarSortBy::lastPractisedAsc, {"mixed", "bad", "perfect", "good", "learned", "new"}},
    };
    for (const auto& [order, expected] : cases) {
        V want;
        for (const auto& e : expected) want.push_back(e);
        EXPECT_EQ(textsOf(WordIsarSortBys::sort(order, f.terms)), want) << WordIsarSortBys::name(order).toStdString();
    }
}

TEST(WordIsarSortBy, SimpleOrdersAndTieBreaks) {
    Fixture f;
    f.add("zebra", "", 1, 0, 0);
    f.add("élan", "", 2, 0, 0);
    f.add("apple", "", 3, 0, 0);
    f.add("Banana", "", 4, 0, 0);
    const std::vector<WordIsar> original = f.terms;
    EXPECT_EQ(textsOf(WordIsarSortBys::sort(WordIsarSortBy::alphabeticallyAtoZ, f.terms)),
              (std::vector<QString>{s("apple"), s("Banana"), s("zebra"), s("élan")}));
    EXPECT_EQ(textsOf(WordIsarSortBys::sort(WordIsarSortBy::alphabeticallyZtoA, f.terms)),
              (std::vector<QString>{s("élan"), s("zebra"), s("Banana"), s("apple")}));
    EXPECT_EQ(textsOf(WordIsarSortBys::sort(WordIsarSortBy::createDateAsc, f.terms)),
              (std::vector<QString>{s("zebra"), s("élan"), s("apple"), s("Banana")}));
    EXPECT_EQ(textsOf(WordIsarSortBys::sort(WordIsarSortBy::createDateDesc, f.terms)),
              (std::vector<QString>{s("Banana"), s("apple"), s("élan"), s("zebra")}));
    EXPECT_EQ(f.terms, original);  // the given list keeps its order
    EXPECT_TRUE(WordIsarSortBys::sort(WordIsarSortBy::successRateDesc, {}).empty());

    // equal keys: newer first, then the higher id
    Fixture tie;
    tie.add("a", "1", 5, 0, 0);
    tie.add("b", "1", 5, 0, 0);
    tie.add("c", "1", 9, 0, 0);
    EXPECT_EQ(textsOf(WordIsarSortBys::sort(WordIsarSortBy::successRateAsc, tie.terms)),
              (std::vector<QString>{s("c"), s("b"), s("a")}));
}

}  // namespace
}  // namespace tavirol
