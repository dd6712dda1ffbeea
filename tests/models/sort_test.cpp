// Answer statistics and the sixteen sort orders.
#include "shared/models/term_answer_stats.h"
#include "shared/extensions/string_ext.h"
#include "shared/models/text_display.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_isar_sort_by.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>
#include <memory>

#include <algorithm>
#include <string>

namespace tavirol {
namespace {

using test::s;

TEST(TermAnswerStats, CountsAndRates) {
    // A row holds a history, the three counts expected from it, the last answer, and the rate and
    // percentage, which are absent when no answer counts.
    struct Case {
        const char* history;
        std::int64_t correct, almost, wrong;
        std::optional<TermRepetition> last;
        std::optional<double> rate;
        std::optional<std::int64_t> percent;
    };
    // Each character is one entry: 1 and 3 count as correct, 2 as almost, 0 as wrong, and 9 is not
    // counted as an answer. In "129" the last answer is therefore almost. An almost is worth half:
    // "1120" gives (2 + 0.5) / 4 = 0.625. Histories without a counted answer have no rate, which
    // is different from the rate 0 of "0".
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
        // Comparing doubles exactly works because these rates, such as 0.75 and 0.625, have an
        // exact binary form. A new row with a rate like one third would need more care.
        EXPECT_EQ(st.successRate(), c.rate) << c.history;
        EXPECT_EQ(st.successPercent(), c.percent) << c.history;
        // Statistics from the raw text and from the parsed repetitions must agree, so a change to
        // one way of counting has to be made in the other.
        EXPECT_EQ(st, TermAnswerStats::fromRepetitions(TermRepetitions::fromString(s(c.history))));
    }
}

TEST(WordIsarSortBy, StoredFormsAndLabels) {
    // learnedBestToWorst shares the stored form of the success rate order, and the deck test
    // expects both to sort alike.
    EXPECT_EQ(WordIsarSortBys::value(WordIsarSortBy::learnedBestToWorst), s("successRate.desc"));
    EXPECT_EQ(WordIsarSortBys::value(WordIsarSortBy::lastPractisedAsc), s("lastPractised.asc"));
    EXPECT_TRUE(WordIsarSortBys::isByAnswers(WordIsarSortBy::learnedWorstToBest));
    EXPECT_FALSE(WordIsarSortBys::isByAnswers(WordIsarSortBy::nextRepetitionDateAsc));
    // Stored numbers are positions in the enumeration: 13 is timesPractisedAsc, and 16, one past
    // the end, falls back to createDateDesc. Moving an order within the enumeration would change
    // what saved numbers mean.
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
        // Ids count up from 1 in the order of adding, and the tie-break checks rely on that.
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
    // Its dates are traps: due at minute 1 and last practised at minute 50, it would rank near the
    // front in some date orders if its empty history were not considered.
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
    // By next date, bad (100) leads up to mixed (400), and new (1) and learned (500) follow as a
    // second group sorted the same way. By times practised ascending, those two lead with no
    // counted answers. Mixed then precedes perfect, both with two answers, because it was created
    // later. At rate 1.0, good comes before perfect in both directions although perfect is newer,
    // so creation time alone does not settle that tie.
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

// The list sorts its shared records in place: every order gives the indexes it gives over
// copies of the same records, ties included (equal keys, equal creation times).
TEST(WordIsarSortBy, SharedRecordsSortLikeCopies) {
    std::vector<WordIsar> copies;
    // The histories mix an empty one, learned marks and answers of all kinds, so both practised
    // and unpractised terms occur.
    const char* histories[] = {"", "1", "0", "12", "9", "1101", "30", "2", "00", "19"};
    // The remainders produce many ties. Terms whose numbers differ by 10 share the history and, as
    // 5 divides 10, the creation time as well, so six terms at a time can be told apart by id
    // alone in orders that use just these keys.
    for (int i = 0; i < 60; ++i) {
        WordIsar w;
        w.id = i + 1;
        w.text = QStringLiteral("t%1").arg((i * 7) % 13);
        w.repetitions = QString::fromLatin1(histories[i % 10]);
        w.createdAt = Instant::fromMicros((i % 5) * 1'000'000);
        w.lastRepetitionDate = Instant::fromMicros((i % 4) * 1'000'000);
        w.nextRepetitionDate = Instant::fromMicros((i % 6) * 1'000'000);
        copies.push_back(std::move(w));
    }
    std::vector<std::shared_ptr<WordIsar>> shared;
    for (const auto& w : copies) shared.push_back(std::make_shared<WordIsar>(w));
    for (const WordIsarSortBy order : WordIsarSortBys::all()) {
        // Positions are compared, not texts: 60 terms share 13 texts, so two swapped terms could
        // go unnoticed in a list of texts.
        EXPECT_EQ(WordIsarSortBys::sortedIndexes(order, shared), WordIsarSortBys::sortedIndexes(order, copies))
            << WordIsarSortBys::name(order).toStdString();
    }
}

TEST(WordIsarSortBy, SimpleOrdersAndTieBreaks) {
    Fixture f;
    f.add("zebra", "", 1, 0, 0);
    f.add("élan", "", 2, 0, 0);
    f.add("apple", "", 3, 0, 0);
    f.add("Banana", "", 4, 0, 0);
    const std::vector<WordIsar> original = f.terms;
    // The order follows the displayed text, which starts with a capital. "Apple" therefore
    // precedes "Banana", while the raw "Banana" would sort before "apple". Comparison goes by
    // character value, not by the rules of a language, so É comes after Z.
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
    // All three have the same rate. c was created last and leads; a and b share minute 5, so b
    // with id 2 comes before a with id 1.
    tie.add("a", "1", 5, 0, 0);
    tie.add("b", "1", 5, 0, 0);
    tie.add("c", "1", 9, 0, 0);
    EXPECT_EQ(textsOf(WordIsarSortBys::sort(WordIsarSortBy::successRateAsc, tie.terms)),
              (std::vector<QString>{s("c"), s("b"), s("a")}));
}

// The alphabetical orders and the display text against their plain definition: the dictionary
// text when it is not blank, else the term's text, trimmed, entities decoded, sentence case; the
// texts then ordered unit by unit (terms with equal texts in any order).
TEST(WordIsarSortBy, AlphabeticalOrdersFollowThePlainDisplayText) {
    // This is the reference that the faster forms are held to, and the order of its steps counts.
    // Trimming comes before decoding, so the space from "&nbsp;x" stays in front. A linked text is
    // judged blank after trimming, so the pair "b" and "   " shows "B", while "zzz" and "aaa"
    // shows "Aaa".
    auto plain = [](const WordIsar& w) {
        const QString linked = w.information ? w.information->text.trimmed() : QString();
        return TextDisplay::capitalizeString(
            StringExt::decodeHtmlEntities(linked.isEmpty() ? w.text.trimmed() : linked));
    };
    auto term = [](const QString& text, std::optional<QString> linked) {
        WordIsar w;
        w.text = text;
        if (linked) {
            TermInformation info;
            info.text = *linked;
            w.information = info;
        }
        return w;
    };
    // A zero character ends a C string, so it cannot be written inside the literals passed to s()
    // and is joined on separately.
    const QString nul(QChar(0));
    std::vector<WordIsar> terms;
    // nullptr means no dictionary entry at all, while "" and "   " mean an entry with blank text.
    // The surrogate pair literal is split before "bc" because b and c are hex digits and would
    // otherwise be read as part of the escape.
    const std::pair<const char*, const char*> table[] = {
        {"zebra", nullptr}, {"élan", nullptr}, {"Élan vital", nullptr}, {"ß", nullptr}, {"ßa", nullptr},
        {"ǆemper", nullptr}, {"Ǆ", nullptr}, {"İstanbul", nullptr}, {"ΟΔΟΣ", nullptr}, {"中文", nullptr},
        {"\xF0\x90\x90\x80" "bc", nullptr},  // a surrogate pair first
        {"  leading", nullptr}, {"\ttabbed \n", nullptr}, {"\xC2\xA0no-break", nullptr},
        {"&amp;Co", nullptr}, {"&AMP;", nullptr}, {"a&nbsp;b", nullptr}, {"&nbsp;x", nullptr},
        {"&lt;tag&gt; &quot;q&quot; &apos;", nullptr}, {"&#65;pple", nullptr}, {"&#x1F600; smile", nullptr},
        {"&amp", nullptr}, {"&#;", nullptr}, {"x. &amp;y. ßz", nullptr}, {"", nullptr}, {"   ", nullptr},
        {"apple. . x", nullptr}, {"one.two. three", nullptr}, {". lead", nullptr},
        {"internationalization", nullptr}, {"INTERNATIONALIZATION", nullptr}, {"internationalisation", nullptr},
        {"internationaliz", nullptr}, {"Internationalization. Again", nullptr},
        {"zzz", "aaa"}, {"b", "   "}, {"", ""}, {"&amp;", " élan "}, {"own", "&amp;linked"}, {"x", nullptr},
    };
    for (const auto& [text, linked] : table) {
        terms.push_back(term(s(text), linked ? std::optional<QString>(s(linked)) : std::nullopt));
    }
    terms.push_back(term(s("ab"), std::nullopt));
    terms.push_back(term(s("ab") + nul, std::nullopt));  // equal to "ab" when padded with zeros
    terms.push_back(term(s("ab") + nul + s("c"), std::nullopt));
    // Random texts from pieces that each take a different path, many sharing long stems.
    const QStringList pieces = {s("a"), s("Z"), s("é"), s("É"), s("ß"), s("ǆ"), s("İ"), s("Σ"), s("\xF0\x90\x90\x80"),
                                s(" "), s(". "), s("."), s("&amp;"), s("&lt;"), s("&#65;"), s("&nbsp;"), s("&"),
                                s("\t"), nul, s("1"), s("中"), s("internationaliz"), s("Straße")};
    // A fixed seed gives the same texts on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the shift drops the low bits, which vary least in this
    // kind of generator. Adding or moving a draw changes all texts after it.
    std::uint32_t seed = 11;
    auto next = [&seed](std::uint32_t bound) { return ((seed = seed * 1103515245u + 12345u) >> 16) % bound; };
    for (int n = 0; n < 3000; ++n) {
        // About a third of the texts start with the long stem, so many comparisons have to go past
        // a long common beginning before they are decided.
        QString t = next(3) == 0 ? s("internationaliz") : QString();
        for (std::uint32_t k = next(8); k > 0; --k) t += pieces.at(next(static_cast<std::uint32_t>(pieces.size())));
        std::optional<QString> linked;
        // About one term in five gets a linked text: half of these are a single space, which must
        // fall back to the term's own text, and the rest put a random piece in front of it.
        if (next(5) == 0) linked = next(2) ? s(" ") : pieces.at(next(static_cast<std::uint32_t>(pieces.size()))) + t;
        terms.push_back(term(t, linked));
    }

    std::vector<std::u16string> want;
    for (const WordIsar& w : terms) {
        const QString d = plain(w);
        EXPECT_EQ(WordIsarX::displayText(w), d) << w.text.toStdString();
        // The unit already in the buffer proves that the call appends and does not clear, so the
        // comparison below starts one unit later.
        std::vector<char16_t> units = {u'x'};  // appended after what is there
        TextDisplay::appendDisplayForm(w.information ? &w.information->text : nullptr, w.text, units);
        EXPECT_EQ(std::u16string(units.begin() + 1, units.end()), d.toStdU16String())
            << w.text.toStdString();
        want.push_back(d.toStdU16String());
    }
    // Sorting plain UTF-16 strings compares them unit by unit, which gives the expected order
    // without using the code under test.
    std::sort(want.begin(), want.end());
    for (const bool ascending : {true, false}) {
        const auto order = ascending ? WordIsarSortBy::alphabeticallyAtoZ : WordIsarSortBy::alphabeticallyZtoA;
        const std::vector<std::size_t> idx = WordIsarSortBys::sortedIndexes(order, terms);
        std::vector<std::size_t> seen = idx;
        std::sort(seen.begin(), seen.end());
        // No repeated index and the full count together show that no term was dropped or doubled.
        // The texts alone would not point to that directly.
        ASSERT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // each term once
        ASSERT_EQ(seen.size(), terms.size());
        std::vector<std::u16string> got;
        // Texts are compared, not indexes, because terms with equal texts may come in any order.
        for (const std::size_t i : idx) {
            const QString d = plain(terms[i]);
            got.push_back(d.toStdU16String());
        }
        // The descending result is turned round, so one expected list serves both directions.
        if (!ascending) std::reverse(got.begin(), got.end());
        EXPECT_EQ(got, want) << (ascending ? "asc" : "desc");
    }
}

}  // namespace
}  // namespace tavirol
