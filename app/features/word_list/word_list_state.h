#pragma once
// The vocabulary of a word-list view: the shown group, the status tabs, the filter sections
// with their nineteen filters, the context record (list, tab, filters, search text, form
// error), and the pure functions that filter, search and keep a selection of terms.
#include "base/time/instant.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/term_answer_stats.h"
#include "shared/models/word_isar.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

enum class WordListSpecialGroup { allWords };

namespace WordListSpecialGroupX {
QString labelKey(WordListSpecialGroup g);  // "wordList.selector.allWords"
QString label(WordListSpecialGroup g);     // translated
std::vector<WordRef> filterWords(WordListSpecialGroup g, const std::vector<WordRef>& terms);
QString toString(WordListSpecialGroup g);  // "WordListSpecialGroup.allWords"
}  // namespace WordListSpecialGroupX

enum class WordListStatusTab { all, learning, learned };

namespace WordListStatusTabs {
inline constexpr std::array<WordListStatusTab, 3> kAll{WordListStatusTab::all, WordListStatusTab::learning,
                                                      WordListStatusTab::learned};
bool includes(WordListStatusTab tab, const WordIsar& term);
QString name(WordListStatusTab tab);
std::optional<WordListStatusTab> fromName(const QString& name);
QString labelKey(WordListStatusTab tab);   // "word_list_page.status.<name>"
QString toString(WordListStatusTab tab);  // "WordListStatusTab.<name>"
}  // namespace WordListStatusTabs

enum class WordListFilterSection { answers, timesPractised, practice, added, source };

enum class WordListFilter {
    lastAnswerWrong,
    wrongAtLeastOnce,
    neverWrong,
    moreWrongThanRight,
    practisedNever,
    practisedOneToFour,
    practisedFiveToNine,
    practisedTenOrMore,
    dueNow,
    notPractisedForMonth,
    addedToday,
    addedLast7Days,
    addedLast30Days,
    addedEarlier,
    sourceMine,
    sourceWordMap,
    sourceCollections,
    sourceImported,
    sourceOther,
};

namespace WordListFilterSections {
inline constexpr std::array<WordListFilterSection, 5> kAll{
    WordListFilterSection::answers, WordListFilterSection::timesPractised, WordListFilterSection::practice,
    WordListFilterSection::added, WordListFilterSection::source};
QString name(WordListFilterSection s);
QString labelKey(WordListFilterSection s);  // "word_list_page.filters.section.<snake name>"
QString toString(WordListFilterSection s);  // "WordListFilterSection.<name>"
// The filters of the section in declaration order.
std::vector<WordListFilter> filters(WordListFilterSection s);
}  // namespace WordListFilterSections

namespace WordListFilters {
inline constexpr int kCount = 19;
std::array<WordListFilter, kCount> all();
WordListFilterSection section(WordListFilter f);
QString name(WordListFilter f);
std::optional<WordListFilter> fromName(const QString& name);
QString labelKey(WordListFilter f);  // "word_list_page.filters.<snake name>"
QString toString(WordListFilter f);  // "WordListFilter.<name>"
// The rule of one filter; `stats` are the term's, `now` the evaluation's one instant.
bool matches(WordListFilter f, const WordIsar& term, const TermAnswerStats& stats, Instant now);
}  // namespace WordListFilters

// The context of one list view. Equality by value; the filters keep their insertion order.
struct WordListContextState {
    std::optional<std::int64_t> currentWordListId;
    WordListSpecialGroup currentSpecialGroup = WordListSpecialGroup::allWords;
    std::optional<QString> newWordListError;
    QString searchQuery;
    WordListStatusTab statusTab = WordListStatusTab::all;
    std::vector<WordListFilter> filters;

    struct Changes {
        std::optional<std::optional<std::int64_t>> currentWordListId{};
        std::optional<std::optional<QString>> newWordListError{};
        std::optional<QString> searchQuery{};
        std::optional<WordListStatusTab> statusTab{};
        std::optional<std::vector<WordListFilter>> filters{};
    };
    WordListContextState copyWith(const Changes& c) const;
    bool hasFilter(WordListFilter f) const;

    // "WordListContextState(currentWordListId: ..., currentSpecialGroup: ..., ...)"
    QString toString() const;
    bool operator==(const WordListContextState&) const = default;
};

// The terms that pass every section that has a selected filter (any of its filters), in
// input order; all of them when nothing is selected.
std::vector<WordRef> applyWordListFilters(const std::vector<WordRef>& terms, const std::vector<WordListFilter>& filters,
                                          Instant now);
// The same with the stats computed already (one per term, in the same order); the keep
// flags come back in input order.
std::vector<bool> wordListFilterMask(const std::vector<WordRef>& terms, const std::vector<TermAnswerStats>& stats,
                                     const std::vector<WordListFilter>& filters, Instant now);
// The terms whose display text or display translation, lower-cased, contains the search
// text (trimmed and lower-cased already); all of them for an empty text.
std::vector<WordRef> searchWordListTerms(const std::vector<WordRef>& terms, const QString& searchQuery);

// The selected terms in the order of `terms`; empty when nothing is selected.
std::vector<WordRef> resolveSelectedWords(const std::vector<std::int64_t>& selectedIds, const std::vector<WordRef>& terms);
// The selected ids, in their order, that are ids of `terms`.
std::vector<std::int64_t> pruneSelectedWordIds(const std::vector<std::int64_t>& selectedIds,
                                               const std::vector<WordRef>& terms);

// An action on terms that the host of a list view offers beside the standard ones.
struct WordListExtraAction {
    QString label;                                   // in the action sheet of one term
    std::function<QString(std::int64_t)> selectionLabel;  // in the bulk-actions sheet
    QString iconPath;
    std::function<QCoro::Task<void>(std::vector<WordRef>)> onApply;
    bool replacesDefaultActions = false;
};

// The carrier of a host's extra action: the host screen (a deck screen) makes one and hands
// it to its list view and to the actions sheet of a single term, which read the action from
// it. It never changes: a host with another action hands another carrier.
class WordListExtraActions {
public:
    WordListExtraActions() = default;
    explicit WordListExtraActions(std::optional<WordListExtraAction> action) : action_(std::move(action)) {}

    const std::optional<WordListExtraAction>& action() const { return action_; }
    // The carrier's action; none without a carrier or when it holds none.
    static std::optional<WordListExtraAction> of(const WordListExtraActions* carrier) {
        return carrier ? carrier->action_ : std::nullopt;
    }

private:
    std::optional<WordListExtraAction> action_;
};

}  // namespace tavirol
