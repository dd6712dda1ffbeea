// The pick-terms flow: which words are offered (search and collection mode), the grid's
// cells, picking with its limits, saving, and one view model per parameters value.
#include "features/dictionary_pick_terms/dictionary_pick_terms_controller.h"
#include "features/dictionary_pick_terms/dictionary_pick_terms_mapper.h"
#include "features/dictionary_pick_terms/dictionary_pick_terms_view_model.h"
#include "fake_dictionary_words_source.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::page;
using test::runTask;
using test::word;
using test::words;

// Every test starts with new fakes. They are installed in the pods before any view model is
// opened, so a test scripts its pages first and opens the view model afterwards.
class DictionaryPickTermsViewModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        source = std::make_shared<test::FakeDictionaryWordsSource>();
        store = std::make_shared<test::FakePickTermsStore>();
        dictionaryWordsSourcePod.overrideWith(source);
        pickTermsStorePod.overrideWith(store);
    }
    // With the defaults this is search mode outside onboarding with a target of 15. A collection
    // id switches to collection mode. The language pair is fixed, so two calls with the same
    // arguments build equal values, which the lookup by parameters relies on.
    static DictionaryPickTermsParams params(int target = 15, std::optional<QString> collection = std::nullopt,
                                            bool onboarding = false) {
        DictionaryPickTermsParams p;
        p.targetCount = target;
        p.targetCollectionId = std::move(collection);
        p.isOnboarding = onboarding;
        p.learningLanguageCode = QStringLiteral("es");
        p.translationLanguageCode = QStringLiteral("en");
        return p;
    }
    // The wait is checked with EXPECT, so a load that does not end in time marks the test as
    // failed but still returns the view model. Script the source before calling this, because the
    // first page is requested during the wait at the latest.
    std::shared_ptr<DictionaryPickTermsViewModel> open(const DictionaryPickTermsParams& p) {
        auto vm = dictionaryTermsPickerPod(p);
        EXPECT_TRUE(test::waitUntil([&] { return !vm->isLoading(); }));
        return vm;
    }
    // Ids come out in grid order, repeats included, so a comparison checks both the filtering and
    // the order. Every suggestion must carry a collection item, as the pointer is followed
    // unchecked.
    static std::vector<std::int64_t> senseIds(const DictionaryPickTermsViewModelState& s) {
        std::vector<std::int64_t> out;
        for (const auto& x : s.suggestions) out.push_back(x->collectionItem->senseId);
        return out;
    }
    std::shared_ptr<test::FakeDictionaryWordsSource> source;
    std::shared_ptr<test::FakePickTermsStore> store;
};

TEST(PickTermsGridTest, CellsAreCardsThenPlaceholdersUntilTheEndThenThreeSpacers) {
    using C = PickTermsCell;
    // While more words may come, placeholders fill the last row of three, and a full last row gets
    // a whole row more. 4 cards take 2 placeholders to reach 6, 5 take 1, and 6 take 3 to reach 9.
    // Once all are shown there are none, even for an empty grid.
    const struct {
        int n;
        bool allShown;
        int placeholders;
    } cases[] = {{4, false, 2}, {6, false, 3}, {0, false, 3}, {5, false, 1}, {4, true, 0}, {0, true, 0}};
    for (const auto& c : cases) {
        const auto cells = PickTermsGrid::cells(c.n, c.allShown);
        // A fatal check, because the ranges below rest on it: begin + n and end - 3 lie inside the
        // vector in the right order only when the size is cards plus placeholders plus three.
        ASSERT_EQ(static_cast<int>(cells.size()), c.n + c.placeholders + 3) << c.n << c.allShown;
        EXPECT_EQ(std::count(cells.begin(), cells.begin() + c.n, C::card), c.n);
        EXPECT_EQ(std::count(cells.begin() + c.n, cells.end() - 3, C::placeholder), c.placeholders);
        EXPECT_EQ(std::count(cells.end() - 3, cells.end(), C::spacer), 3);
    }
}

TEST(DictionaryPickTermsStateTest, RequiredPicksAndSkipping) {
    // Outside onboarding one pick is enough for any target above zero. In onboarding the target
    // itself is required, capped at 100, so 150 becomes 100. A target of zero requires nothing in
    // both cases.
    const struct {
        int target;
        bool onboarding;
        int required;
    } cases[] = {{15, false, 1}, {150, false, 1}, {0, false, 0}, {15, true, 15}, {150, true, 100}, {0, true, 0}};
    for (const auto& c : cases) {
        DictionaryPickTermsViewModelState s;
        s.targetCount = c.target;
        s.isOnboarding = c.onboarding;
        EXPECT_EQ(s.requiredPickCount(), c.required) << c.target << c.onboarding;
        // These states hold no suggestions and thus no picks, so the flow counts as completed
        // exactly when nothing is required.
        EXPECT_EQ(s.isCompleted(), c.required == 0);
    }
    // The skip compares the suggestions with the target count, not the required count.
    DictionaryPickTermsViewModelState s;
    s.isOnboarding = true;
    s.targetCount = 150;
    s.allSuggestionsShown = true;
    // 120 suggestions lie between the required 100 and the target of 150. The picker is skipped
    // although the required picks could be made, which tells the two comparisons apart.
    s.suggestions.resize(120, std::make_shared<const DictionaryPickTermsSuggestion>());
    EXPECT_TRUE(s.shouldSkipOnboardingTermsPicker());
    // Growing without a value appends thirty null pointers. That serves here because the number of
    // entries decides: 150 is no longer below the target.
    s.suggestions.resize(150);
    EXPECT_FALSE(s.shouldSkipOnboardingTermsPicker());
}

TEST(DictionaryPickTermsMapperTest, SearchItemsPassOnlyOnce) {
    const LanguagePair pair = LanguagePair::fromLanguageCodes("es", "en");
    // Both sets are passed to every call and carry what earlier cases left in them, so the order
    // of the cases matters: the second item with sense 1 is refused because the first was
    // accepted.
    QSet<std::int64_t> seen;
    QSet<QString> keys;
    const QSet<std::int64_t> excluded{9};
    const struct {
        ExploreCollectionWordViewData item;
        bool accepted;
    } cases[] = {
        {word(1, "casa", "house"), true},   {word(1, "casa", "home"), false},  // a seen sense
        {word(2, " ", "blank"), false},     {word(3, "perro", "  "), false},   // blank text, blank translation
        {word(0, "cero", "zero"), false},   {word(-4, "menos", "minus"), false},
        {word(9, "excluido", "excluded"), false},
        {word(5, "gato", "cat"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictionaryPickTermsMapper::mapCollectionItemToSearchSuggestion(excluded, c.item, pair, seen, keys)
                      .has_value(),
                  c.accepted)
            << c.item.senseId << " " << c.item.text.toStdString();
    // The exclusions are empty this time but the sets are the used ones. Sense 6 still passes,
    // since no case above had its id or texts.
    const auto s = DictionaryPickTermsMapper::mapCollectionItemToSearchSuggestion({}, word(6, "sol", "sun"), pair, seen, keys);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)->getText("es"), "sol");
    EXPECT_EQ((*s)->getText("en"), "sun");
    EXPECT_FALSE((*s)->isPicked);
}

TEST_F(DictionaryPickTermsViewModelTest, SearchSkipsKnownAndRepeatedSensesAcrossPages) {
    // The 0 is no usable sense id and must be dropped before the request: the exclusions recorded
    // for the first search are expected to hold 2 alone.
    store->known = {2, 0};
    // The fake returns sense 2 although it was excluded, so the view model has to filter the
    // answer as well. That leaves 1 and 3 from this page.
    source->searchPages[1] = page({word(1, "uno", "one"), word(2, "dos", "two"), word(3, "tres", "three")}, true, 1);
    source->searchPages[2] = page({word(3, "tres", "three"), word(1, "uno", "again")}, true, 2);  // nothing new
    source->searchPages[3] = page({word(4, "cuatro", "four")}, false, 3);
    auto vm = open(params());
    EXPECT_EQ(senseIds(vm->state()), (std::vector<std::int64_t>{1, 3}));
    EXPECT_FALSE(vm->state().allSuggestionsShown);
    vm->loadMoreSuggestions();  // page 2 is empty after filtering: the session goes on to page 3
    ASSERT_TRUE(test::waitUntil([&] { return vm->state().allSuggestionsShown; }));
    EXPECT_EQ(senseIds(vm->state()), (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(source->excludedBySearch.front(), (std::vector<std::int64_t>{2}));
    vm->loadMoreSuggestions();
    EXPECT_EQ(source->calls.filter("search").size(), 3);  // nothing after the end
}

TEST_F(DictionaryPickTermsViewModelTest, AFailedSearchEndsTheFlow) {
    source->failSearch = true;
    // The search throws, yet the state ends as a finished list without suggestions. In onboarding
    // 0 is below the target of 15, so the picker is skipped rather than leaving the user stuck.
    auto vm = open(params(15, std::nullopt, true));
    ASSERT_TRUE(test::waitUntil([&] { return vm->state().allSuggestionsShown; }));
    EXPECT_TRUE(vm->state().suggestions.empty());
    EXPECT_TRUE(vm->state().shouldSkipOnboardingTermsPicker());
}

TEST_F(DictionaryPickTermsViewModelTest, CollectionModeSkipsWordsTheUserHas) {
    // Each dropped word falls to another rule: 1 by its known id, "dos" by the text of an existing
    // term, the second 3 as a repeated sense, and 4 by its blank text. One word with sense 3
    // remains.
    store->known = {1};
    store->existingTexts = {"dos"};
    source->collectionPages[1] = page({word(1, "uno", "one"), word(2, "dos", "two"), word(3, "tres", "three"),
                                       word(3, "tres", "again"), word(4, "", "four")},
                                      false, 1);
    auto vm = open(params(15, QStringLiteral("42")));
    ASSERT_TRUE(test::waitUntil([&] { return vm->state().allSuggestionsShown; }));
    EXPECT_EQ(senseIds(vm->state()), (std::vector<std::int64_t>{3}));
    // The whole record is compared, so this also proves that collection mode sends no search
    // request.
    EXPECT_EQ(source->calls, QStringList{"collection 42 1"});
}

TEST_F(DictionaryPickTermsViewModelTest, PicksStopAtTheBatchLimitAndUnpicksKeepTheOrder) {
    source->searchPages[1] = page(words(1, 15), true, 1);
    // Page p starts at sense 1 + 15 * (p - 1): page 2 at 16, page 7 at 91. Seven pages give 105
    // words, enough for a pick beyond the limit of 100, and page 7 reports no next one.
    for (int p = 2; p <= 7; ++p) source->searchPages[p] = page(words(1 + 15 * (p - 1), 15), p < 7, p);
    auto vm = open(params());
    // Each round waits for its page before asking for the next. Six pages hold 90 words, so the
    // loop ends with the seventh, at 105.
    while (vm->state().suggestions.size() < 101) {
        vm->loadMoreSuggestions();
        ASSERT_TRUE(test::waitUntil([&] { return !vm->isLoading(); }));
    }
    const auto keys = [&] {
        std::vector<QString> k;
        for (const auto& s : vm->state().suggestions) k.push_back(s->key);
        return k;
    };
    // Copied before the first pick, as the reference for the final comparison: picking and
    // unpicking must not move a card.
    const auto order = keys();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(vm->toggleTermSelection(order[i])) << i;
    EXPECT_TRUE(vm->state().isBatchLimitReached());
    // The return value tells whether the term is picked after the call, so a refused pick and an
    // unpick both give false. The count of 100 on the next line shows that this one was refused.
    EXPECT_FALSE(vm->toggleTermSelection(order[100]));  // the 101st pick
    EXPECT_EQ(vm->state().pickedCount(), 100);
    EXPECT_FALSE(vm->toggleTermSelection(order[5]));  // an unpick
    // The unpick before left 99, so the term refused earlier now fits and brings the count back to
    // 100. The term at 5 is then the one refused.
    EXPECT_TRUE(vm->toggleTermSelection(order[100]));
    EXPECT_FALSE(vm->toggleTermSelection(order[5]));  // at the limit again
    EXPECT_EQ(keys(), order);
}

TEST_F(DictionaryPickTermsViewModelTest, SavingTakesOnlyThePicksWithDetails) {
    source->searchPages[1] = page(words(11, 4), false, 1);
    // Of the picked senses 11, 12 and 13, the batch has no details for 12. All three are asked
    // for, two are saved, and the result counts the saved ones. Sense 14 is never picked and so is
    // not in the request.
    source->detailsFor = {11, 13};
    auto vm = open(params());
    const auto& s = vm->state().suggestions;
    ASSERT_EQ(s.size(), 4u);
    for (int i : {0, 1, 2}) vm->toggleTermSelection(s[i]->key);
    EXPECT_EQ(runTask(vm->saveSelectedTerms(WordIsarSource::termsPicker)), 2);
    EXPECT_TRUE(source->calls.contains("batch 11,12,13"));
    ASSERT_EQ(store->saved.size(), 2u);
    EXPECT_EQ(store->saved[0].remoteSenseId, 11);
    // The fake gives each sense ten times its id as dictionary result id, so 110 shows that the
    // saved item was built from the fetched details.
    EXPECT_EQ(store->saved[0].remoteLexemeId, 110);
    EXPECT_EQ(store->saved[1].remoteSenseId, 13);
    EXPECT_EQ(store->lastSource, WordIsarSource::termsPicker);

    // A set naming an unrelated sense is needed here, because an empty set makes the fake answer
    // for every sense.
    source->detailsFor = {99};  // no details at all: nothing is saved
    store->saved.clear();
    EXPECT_EQ(runTask(vm->saveSelectedTerms(WordIsarSource::termsPicker)), 0);
    EXPECT_TRUE(store->saved.empty());
}

TEST_F(DictionaryPickTermsViewModelTest, OneViewModelPerParametersValue) {
    auto a = dictionaryTermsPickerPod(params());
    auto b = dictionaryTermsPickerPod(params());
    // The two parameter values were built separately, so the pod compares them by value and hands
    // out the same object.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, dictionaryTermsPickerPod(params(15, QStringLiteral("7"))));
    // Both holders have to go before the member can end; with one left, isAlive would still be
    // true.
    a.reset();
    b.reset();
    EXPECT_FALSE(dictionaryTermsPickerPod.isAlive(params()));
    // An onboarding member lives on without holders.
    dictionaryTermsPickerPod(params(15, std::nullopt, true));
    // The pointer returned above was dropped at once, so the pod itself must be keeping this
    // member alive.
    EXPECT_TRUE(dictionaryTermsPickerPod.isAlive(params(15, std::nullopt, true)));
}

TEST_F(DictionaryPickTermsViewModelTest, OnboardingPreloadsUntilTheRequiredCount) {
    // Three pages are on offer, but the target is 20: 15 words are too few and 30 are enough, so
    // loading stops after page 2 although page 3 is announced.
    for (int p = 1; p <= 3; ++p) source->searchPages[p] = page(words(1 + 15 * (p - 1), 15), true, p);
    auto vm = dictionaryTermsPickerPod(params(20, std::nullopt, true));
    // Whatever loading the opening has begun, this further request must not fetch a page twice:
    // two searches in all are expected below.
    auto again = vm->preloadUntilReady();
    // The task is moved because a QCoro task cannot be copied.
    runTask(std::move(again));
    EXPECT_EQ(vm->state().suggestions.size(), 30u);
    EXPECT_EQ(source->calls.filter("search").size(), 2);
}

}  // namespace
}  // namespace tavirol
