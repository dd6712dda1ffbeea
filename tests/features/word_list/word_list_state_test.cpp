// The word-list context record and notifier, the filter rules at their boundaries, search,
// and the selection helpers.
#include "features/word_list/word_list_context.h"
#include "features/word_list/word_list_state.h"
#include "support/time_zone.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Checks the word-list feature from its plain helpers up to a whole scope. TermSpec describes a
// term by offsets from a fixed noon, termOf turns it into a word, and passes runs the filters over
// that single word, so a table row names just the fields it changes. The search and context tests
// drive a notifier and read back its state, because the typed text is normalised there before the
// search helper gets it. The selection test compares id orders, and the last test shows that two
// scopes hold separate state and that draft terms reach the scope's derived lists.
constexpr std::int64_t kDay = 86400;

// 2026-03-10 12:00 local time in the zone of the test.
Instant stateTestNow() {
    // QDateTime reads this as local time, so the instant depends on the zone in force at the call.
    // Noon leaves twelve hours back to midnight, which the addedToday rows count on.
    return Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
}

// The defaults describe a quiet term: manual, unanswered, created 100 days ago and due tomorrow.
// Rows use designated initializers, which must follow the declaration order, so moving a field
// here can break the tables.
struct TermSpec {
    QString history;
    // 100 days is well past the 30-day limit, so a term that leaves this alone counts as added
    // earlier.
    std::int64_t createdAgoSeconds = kDay * 100;
    std::int64_t lastAnswerAgoSeconds = kDay;
    // Counts forward, unlike the two fields above: a positive value is still to come, and -1 means
    // the review fell due one second ago.
    std::int64_t nextReviewInSeconds = kDay;
    WordIsarSource source = WordIsarSource::manual;
};

// Builds a fresh word on each call, so a test may change one, as the search test does with its
// translations, without touching another.
WordRef termOf(const TermSpec& s, std::int64_t id = 1, QString text = QStringLiteral("word")) {
    auto w = std::make_shared<WordIsar>();
    const Instant now = stateTestNow();
    w->id = id;
    w->text = std::move(text);
    // Reads w->text because the parameter was moved from on the line before.
    w->translation = w->text + QStringLiteral("-t");
    w->repetitions = s.history;
    // Ages are subtracted from now and the next review is added to it, so a lastAnswerAgoSeconds
    // of 2592000 lands exactly 30 days back.
    w->createdAt = now.addSeconds(-s.createdAgoSeconds);
    w->lastRepetitionDate = now.addSeconds(-s.lastAnswerAgoSeconds);
    w->nextRepetitionDate = now.addSeconds(s.nextReviewInSeconds);
    w->source = s.source;
    return w;
}

// The list holds one term, so a size of 1 means the term was kept and 0 means it was dropped.
// termOf and this call use the same fixed instant, so a boundary row is exact to the second.
bool passes(const TermSpec& spec, std::vector<WordListFilter> filters) {
    return applyWordListFilters({termOf(spec)}, filters, stateTestNow()).size() == 1;
}

TEST(WordListFilterTest, EachRuleAtItsBoundaries) {
    // Must stand before the loop that builds the terms: addedToday turns on local midnight. 11 *
    // 3600 seconds before noon is 01:00 on the same day, while 12 * 3600 + 60 is 23:59 on the day
    // before.
    ScopedTimeZone zone("Europe/Berlin");
    using F = WordListFilter;
    // 30 and 7 days of 86400 seconds. The month is a fixed length and not a calendar month, so the
    // rows can step one second to either side of it.
    constexpr std::int64_t month = 2592000, week = 604800;
    // Histories: 1 remember, 2 almost, 0 don't remember, 9 learned.
    const struct {
        const char* what;
        // History is read from left to right with the newest mark last. In "09" the 9 is passed
        // over and the 0 before it decides, so the last answer counts as wrong; in "01" the 1
        // decides.
        TermSpec term;
        F filter;
        // The expected values fix which side owns each boundary: exactly 30 days ago is outside
        // addedLast30Days and inside addedEarlier, and a review due exactly now is not yet due.
        bool expected;
    } cases[] = {
        {"last answer wrong", {.history = "10"}, F::lastAnswerWrong, true},
        {"wrong then right", {.history = "01"}, F::lastAnswerWrong, false},
        {"learned mark after a wrong answer is skipped", {.history = "09"}, F::lastAnswerWrong, true},
        {"no answers, last wrong", {}, F::lastAnswerWrong, false},
        {"one wrong", {.history = "110"}, F::wrongAtLeastOnce, true},
        {"no wrong", {.history = "12"}, F::wrongAtLeastOnce, false},
        {"never wrong with answers", {.history = "12"}, F::neverWrong, true},
        {"never wrong without answers", {.history = "9"}, F::neverWrong, false},
        {"only almost: rate 0.5", {.history = "2"}, F::moreWrongThanRight, false},
        {"only wrong: rate 0", {.history = "0"}, F::moreWrongThanRight, true},
        {"no answers: no rate", {}, F::moreWrongThanRight, false},
        {"learned marks never count as practice", {.history = "99"}, F::practisedNever, true},
        {"one answer", {.history = "1"}, F::practisedNever, false},
        {"1 of 1..4", {.history = "1"}, F::practisedOneToFour, true},
        {"4 of 1..4", {.history = "1111"}, F::practisedOneToFour, true},
        {"5 of 1..4", {.history = "11111"}, F::practisedOneToFour, false},
        {"5 of 5..9", {.history = "11111"}, F::practisedFiveToNine, true},
        {"9 of 5..9", {.history = "111111111"}, F::practisedFiveToNine, true},
        {"10 of 5..9", {.history = "1111111111"}, F::practisedFiveToNine, false},
        {"10 of ten or more", {.history = "1111111111"}, F::practisedTenOrMore, true},
        {"9 of ten or more", {.history = "111111111"}, F::practisedTenOrMore, false},
        {"due one second ago", {.history = "1", .nextReviewInSeconds = -1}, F::dueNow, true},
        {"due exactly now is not before now", {.history = "1", .nextReviewInSeconds = 0}, F::dueNow, false},
        {"learned is never due", {.history = "19", .nextReviewInSeconds = -kDay}, F::dueNow, false},
        {"no history is never due", {.nextReviewInSeconds = -kDay}, F::dueNow, false},
        {"answered a month and a second ago", {.history = "1", .lastAnswerAgoSeconds = month + 1}, F::notPractisedForMonth, true},
        {"answered exactly a month ago", {.history = "1", .lastAnswerAgoSeconds = month}, F::notPractisedForMonth, false},
        {"never answered, old date", {.lastAnswerAgoSeconds = month * 2}, F::notPractisedForMonth, false},
        {"created this morning", {.createdAgoSeconds = 11 * 3600}, F::addedToday, true},
        {"created yesterday 23:59", {.createdAgoSeconds = 12 * 3600 + 60}, F::addedToday, false},
        {"created yesterday 23:59 is within 7 days", {.createdAgoSeconds = 12 * 3600 + 60}, F::addedLast7Days, true},
        {"created exactly 7 days ago", {.createdAgoSeconds = week}, F::addedLast7Days, false},
        {"created 7 days less a second ago", {.createdAgoSeconds = week - 1}, F::addedLast7Days, true},
        {"created exactly 30 days ago: not last 30", {.createdAgoSeconds = month}, F::addedLast30Days, false},
        {"created exactly 30 days ago: earlier", {.createdAgoSeconds = month}, F::addedEarlier, true},
        {"created 30 days less a second ago: last 30", {.createdAgoSeconds = month - 1}, F::addedLast30Days, true},
        {"created 30 days less a second ago: not earlier", {.createdAgoSeconds = month - 1}, F::addedEarlier, false},
        {"manual is mine", {.source = WordIsarSource::manual}, F::sourceMine, true},
        {"highlight is mine", {.source = WordIsarSource::highlight}, F::sourceMine, true},
        {"word map", {.source = WordIsarSource::universeMap}, F::sourceWordMap, true},
        {"collection", {.source = WordIsarSource::collection}, F::sourceCollections, true},
        {"public deck is a collection", {.source = WordIsarSource::publicDeck}, F::sourceCollections, true},
        {"imported", {.source = WordIsarSource::imported}, F::sourceImported, true},
        {"imported is not other", {.source = WordIsarSource::imported}, F::sourceOther, false},
        {"daily word is other", {.source = WordIsarSource::dailyWord}, F::sourceOther, true},
        {"daily word is not mine", {.source = WordIsarSource::dailyWord}, F::sourceMine, false},
        {"onboarding is other", {.source = WordIsarSource::onboarding}, F::sourceOther, true},
    };
    // The terms are built here, one per row, while the zone set above is in force. The label is
    // printed on failure, since the bare booleans would not tell which row it was.
    for (const auto& c : cases) EXPECT_EQ(passes(c.term, {c.filter}), c.expected) << c.what;
}

// Filters of one section widen the result and filters of different sections narrow it. Never with
// ten-or-more takes 0 or 10 answers but not 3; never with imported needs both to hold, so an
// imported word with one answer is dropped.
TEST(WordListFilterTest, SectionsCombineAlternativesWithinAndAllAcross) {
    using F = WordListFilter;
    const struct {
        const char* what;
        TermSpec term;
        // The row with an empty vector keeps its term whatever the history holds: without filters
        // nothing is ruled out.
        std::vector<F> filters;
        bool expected;
    } cases[] = {
        {"never, in never-or-ten", {}, {F::practisedNever, F::practisedTenOrMore}, true},
        {"ten, in never-or-ten", {.history = "1111111111"}, {F::practisedNever, F::practisedTenOrMore}, true},
        {"three, in never-or-ten", {.history = "111"}, {F::practisedNever, F::practisedTenOrMore}, false},
        {"imported and never", {.source = WordIsarSource::imported}, {F::practisedNever, F::sourceImported}, true},
        {"manual and never", {.source = WordIsarSource::manual}, {F::practisedNever, F::sourceImported}, false},
        {"imported but practised", {.history = "1", .source = WordIsarSource::imported},
         {F::practisedNever, F::sourceImported}, false},
        {"no filters keep all", {.history = "3"}, {}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(passes(c.term, c.filters), c.expected) << c.what;

    // addedLast30Days and addedEarlier split any set of terms between them.
    const std::int64_t agos[] = {0, 2591999, 2592000, 2592001, kDay * 400};
    // The values sit one second before, on and one second after the 30-day limit of 2592000, with
    // both extremes added.
    for (std::int64_t ago : agos) {
        const TermSpec t{.createdAgoSeconds = ago};
        // Two booleans differ when exactly one is true, so this catches both an overlap and a gap.
        // At 2592000 seconds addedLast30Days gives false and addedEarlier gives true.
        EXPECT_NE(passes(t, {F::addedLast30Days}), passes(t, {F::addedEarlier})) << ago;
    }
}

// Label keys and text forms are two separate vocabularies: the keys are in snake case under
// word_list_page.filters, the text forms keep the enumerator's own spelling behind its type.
TEST(WordListFilterTest, VocabularyKeysAndTextForms) {
    // Spelled out in full so that renaming an enumerator cannot silently change the key. The digit
    // stands as a word of its own: last_7_days.
    EXPECT_EQ(WordListFilters::labelKey(WordListFilter::addedLast7Days), "word_list_page.filters.added_last_7_days");
    EXPECT_EQ(WordListFilters::labelKey(WordListFilter::practisedTenOrMore), "word_list_page.filters.practised_ten_or_more");
    EXPECT_EQ(WordListFilters::labelKey(WordListFilter::sourceWordMap), "word_list_page.filters.source_word_map");
    EXPECT_EQ(WordListFilterSections::labelKey(WordListFilterSection::timesPractised),
              "word_list_page.filters.section.times_practised");
    EXPECT_EQ(WordListFilters::toString(WordListFilter::dueNow), "WordListFilter.dueNow");
    // The same form appears inside the context's toString, which a later test compares as a whole.
    EXPECT_EQ(WordListStatusTabs::toString(WordListStatusTab::learned), "WordListStatusTab.learned");
    std::size_t total = 0;
    for (auto s : WordListFilterSections::kAll) {
        const auto fs = WordListFilterSections::filters(s);
        // section() gives one answer per filter, so a filter listed under two sections would fail
        // here in one of them.
        for (auto f : fs) EXPECT_EQ(WordListFilters::section(f), s);
        total += fs.size();
    }
    // A filter counted in kCount but put in no section would leave the sum short.
    EXPECT_EQ(total, std::size_t(WordListFilters::kCount));
    // Vectors compare by position, so this fixes the order within the section as well as its
    // members.
    EXPECT_EQ(WordListFilterSections::filters(WordListFilterSection::practice),
              (std::vector{WordListFilter::dueNow, WordListFilter::notPractisedForMonth}));
}

TEST(WordListSearchTest, MatchesTextOrTranslationAsSubstringInAnyCase) {
    auto a = termOf({}, 1, QStringLiteral("Haus"));
    a->translation = QStringLiteral("House");
    auto b = termOf({}, 2, QStringLiteral("Maus"));
    b->translation = QStringLiteral("mouse");
    auto c = termOf({}, 3, QStringLiteral("Baum"));
    c->translation = QStringLiteral("tree");
    const std::vector<WordRef> terms{a, b, c};
    // The query goes through the notifier because that is where it is trimmed and lower-cased: "
    // AUS " is stored as "aus", which is then found in both Haus and Maus.
    WordListContextStateNotifier ctx;
    const struct {
        QString typed;
        // Ids are expected in the order of the terms. "OUSE" matches by translation alone, and an
        // empty query keeps all three.
        std::vector<std::int64_t> ids;
    } cases[] = {{"  AUS ", {1, 2}}, {"OUSE", {1, 2}}, {"tree", {3}}, {"", {1, 2, 3}}, {"x", {}}};
    // This c is a table row and hides the term c above, which the terms vector already holds.
    for (const auto& c : cases) {
        // One notifier serves all rows, since each call replaces the query of the row before.
        ctx.setSearchQuery(c.typed);
        std::vector<std::int64_t> ids;
        for (const auto& t : searchWordListTerms(terms, ctx.state().searchQuery)) ids.push_back(t->id);
        EXPECT_EQ(ids, c.ids) << c.typed.toStdString();
    }
    ctx.setSearchQuery("  Haus  ");
    EXPECT_EQ(ctx.state().searchQuery, "haus");
}

// Each operation has to leave the other fields alone, so the tab, a filter and a query are set
// first and checked again after every change of list.
TEST(WordListContextStateNotifierTest, OperationsChangeOnlyTheirField) {
    WordListContextStateNotifier ctx;
    // Both spies are connected before the first operation, so the counts further down include the
    // set-up calls too.
    QSignalSpy lists(&ctx, &WordListContextStateNotifier::listChanged);
    QSignalSpy searches(&ctx, &WordListContextStateNotifier::searchChanged);
    ctx.setStatusTab(WordListStatusTab::learned);
    ctx.toggleFilter(WordListFilter::dueNow);
    ctx.setSearchQuery("abc");

    const struct {
        // The order of the rows matters for the signal count: the two that store nothing come
        // first, while the id is still empty.
        std::optional<std::int64_t> given;
        // A negative id is stored as no list, but 0 is a real id and is kept.
        std::optional<std::int64_t> stored;
    } ids[] = {{std::nullopt, std::nullopt}, {-1, std::nullopt}, {0, 0}, {7, 7}};
    for (const auto& c : ids) {
        ctx.setCurrentWordListId(c.given);
        EXPECT_EQ(ctx.state().currentWordListId, c.stored);
        EXPECT_EQ(ctx.state().statusTab, WordListStatusTab::learned);
        EXPECT_EQ(ctx.state().filters, std::vector{WordListFilter::dueNow});
        EXPECT_EQ(ctx.state().searchQuery, "abc");
    }
    // The first two rows leave the id empty as it was, so they raise nothing. The tab and filter
    // changes above are not counted either.
    EXPECT_EQ(lists.count(), 2);  // to 0, then to 7
    // Raised once, for "abc"; changing the list does not touch the search.
    EXPECT_EQ(searches.count(), 1);
    // Choosing a group drops the list id, here 7, so the two are not set together. Called without
    // an argument it leaves allWords, as the toString below shows.
    ctx.setCurrentSpecialGroup();
    EXPECT_EQ(ctx.state().currentWordListId, std::nullopt);

    // A re-toggled filter goes to the end.
    ctx.toggleFilter(WordListFilter::sourceMine);
    // dueNow has been on since the start of the test, so this call takes it off: the filters go
    // from dueNow, sourceMine to sourceMine alone, and the next toggle appends it.
    ctx.toggleFilter(WordListFilter::dueNow);
    EXPECT_EQ(ctx.state().filters, std::vector{WordListFilter::sourceMine});
    ctx.toggleFilter(WordListFilter::dueNow);
    EXPECT_EQ(ctx.state().filters, (std::vector{WordListFilter::sourceMine, WordListFilter::dueNow}));
    ctx.clearFilters();
    EXPECT_TRUE(ctx.state().filters.empty());

    ctx.setNewWordListError(QStringLiteral("Name is too long"));
    // Shows the state left by the steps above: the query and the tab have survived the list
    // changes, an absent id prints as null and cleared filters print as empty braces.
    EXPECT_EQ(ctx.state().toString(),
              "WordListContextState(currentWordListId: null, currentSpecialGroup: WordListSpecialGroup.allWords, "
              "newWordListError: Name is too long, searchQuery: abc, statusTab: WordListStatusTab.learned, filters: {})");
    ctx.reset();
    // Compared with a default record, so the error, the query and the tab set above must all be
    // gone.
    EXPECT_EQ(ctx.state(), WordListContextState{});
}

TEST(WordListSelectionTest, ResolveAndPruneKeepTheirOrders) {
    const std::vector<WordRef> terms{termOf({}, 1), termOf({}, 2), termOf({}, 3)};
    // Reduces words to their ids so that a comparison shows both which words came back and in
    // which order.
    auto ids = [](const std::vector<WordRef>& ts) {
        std::vector<std::int64_t> out;
        for (const auto& t : ts) out.push_back(t->id);
        return out;
    };
    EXPECT_TRUE(resolveSelectedWords({}, terms).empty());
    // The result follows the terms and not the selection: 3, 1, 9 gives 1, 3. An id without a
    // term, here 9, is dropped.
    EXPECT_EQ(ids(resolveSelectedWords({3, 1, 9}, terms)), (std::vector<std::int64_t>{1, 3}));
    EXPECT_TRUE(pruneSelectedWordIds({}, terms).empty());
    // Pruning returns ids and keeps the order of the selection: 3, 9, 1 gives 3, 1.
    EXPECT_EQ(pruneSelectedWordIds({3, 9, 1}, terms), (std::vector<std::int64_t>{3, 1}));
}

TEST(WordListScopeTest, TwoScopesKeepSeparateState) {
    // a opens on list 5 and b on no list. Each is then changed in fields the other leaves alone,
    // so shared state would show up in the checks.
    WordListScope a(5), b;
    a.context().setStatusTab(WordListStatusTab::learned);
    a.context().toggleFilter(WordListFilter::neverWrong);
    b.context().setSearchQuery("x");
    EXPECT_EQ(a.context().state().currentWordListId, 5);
    EXPECT_EQ(b.context().state().currentWordListId, std::nullopt);
    EXPECT_EQ(b.context().state().statusTab, WordListStatusTab::all);
    EXPECT_TRUE(b.context().state().filters.empty());
    EXPECT_EQ(a.context().state().searchQuery, "");

    // Draft terms flow through a scope's own chain.
    WordListScope draft(std::nullopt, std::vector<WordRef>{termOf({.history = "19"}, 1), termOf({}, 2)});
    // Of the two draft terms the one with history "19" is learned and the one without answers is
    // still being learned, so this tab shows one.
    draft.context().setStatusTab(WordListStatusTab::learning);
    // Stops the test when there is no list yet, because the next line dereferences it.
    ASSERT_TRUE(draft.derived().visibleTerms());
    EXPECT_EQ(draft.derived().visibleTerms()->size(), 1u);
    // The counts cover both draft terms, although the chosen tab leaves one visible.
    EXPECT_EQ(draft.derived().statusCounts(), (WordListStatusCounts{2, 1}));
}

}  // namespace
}  // namespace tavirol::test
