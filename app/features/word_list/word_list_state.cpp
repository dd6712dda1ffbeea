/*
 * Holds the rules that decide which terms a word list shows, and the names and translation keys of
 * its tabs, sections and filters. Filtering runs from applyWordListFilters(), which gathers the
 * answer statistics, through wordListFilterMask(), which combines the filters by section, to
 * WordListFilters::matches(), which tests one term against one filter. The functions over terms
 * leave their input untouched and return new vectors. The numeric values of the filter enum tie
 * the parts together: the name table and the limits in section() both depend on their order, so
 * they have to change together.
 */
#include "features/word_list/word_list_state.h"

#include "api/client_environment.h"
#include "shared/services/learning_stats_calculations.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <unordered_set>

namespace tavirol {

namespace {

// Both spans are in microseconds to be compared with Instant::micros. Seven days are 7 * 86400 =
// 604800 seconds, which in microseconds no longer fits into 32 bits.
constexpr std::int64_t kWordListSevenDaysMicros = 604800LL * Instant::kMicrosPerSecond;
constexpr std::int64_t kWordListThirtyDaysMicros = 2592000LL * Instant::kMicrosPerSecond;

// camelCase to snake_case, digits kept where they stand ("addedLast7Days" -> "added_last_7_days").
QString wordListSnakeName(const QString& name) {
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // An underscore goes before a capital and wherever digits begin or end, but not at the
        // start. In "addedLast30Days" the 3 opens a group, the 0 follows a digit and gets none,
        // and the D gets just one although two conditions hold: "added_last_30_days".
        const bool boundary = i > 0 && (c.isUpper() || (c.isDigit() && !name[i - 1].isDigit()) ||
                                        (!c.isDigit() && name[i - 1].isDigit()));
        if (boundary) out += QLatin1Char('_');
        out += c.toLower();
    }
    return out;
}

// Indexed by the enum value, so the order has to be that of WordListFilter. The names also serve
// fromName() and, in snake case, the translation keys, so renaming one changes both.
const char* const kWordListFilterNames[WordListFilters::kCount] = {
    "lastAnswerWrong", "wrongAtLeastOnce", "neverWrong",     "moreWrongThanRight", "practisedNever",
    "practisedOneToFour", "practisedFiveToNine", "practisedTenOrMore", "dueNow", "notPractisedForMonth",
    "addedToday",      "addedLast7Days",   "addedLast30Days", "addedEarlier",       "sourceMine",
    "sourceWordMap",   "sourceCollections", "sourceImported", "sourceOther"};

}  // namespace

// ---- special group ----

QString WordListSpecialGroupX::labelKey(WordListSpecialGroup) { return QStringLiteral("wordList.selector.allWords"); }
QString WordListSpecialGroupX::label(WordListSpecialGroup g) { return uiTranslatorPod().translate(labelKey(g)); }
// The group stands for all words, so nothing is dropped and the group argument is not looked at.
std::vector<WordRef> WordListSpecialGroupX::filterWords(WordListSpecialGroup, const std::vector<WordRef>& terms) {
    return terms;
}
QString WordListSpecialGroupX::toString(WordListSpecialGroup) { return QStringLiteral("WordListSpecialGroup.allWords"); }

// ---- status tabs ----

bool WordListStatusTabs::includes(WordListStatusTab tab, const WordIsar& term) {
    // Learning is the exact opposite of learned, so a term is on one of these two tabs and never
    // on both.
    switch (tab) {
        case WordListStatusTab::all: return true;
        case WordListStatusTab::learning: return !WordIsarX::isLearned(term);
        case WordListStatusTab::learned: return WordIsarX::isLearned(term);
    }
    // Reached only by a value outside the enum, which then hides nothing.
    return true;
}
// The name is also the end of the translation key and what fromName() looks for, so a new spelling
// affects all three.
QString WordListStatusTabs::name(WordListStatusTab tab) {
    switch (tab) {
        case WordListStatusTab::all: return QStringLiteral("all");
        case WordListStatusTab::learning: return QStringLiteral("learning");
        case WordListStatusTab::learned: return QStringLiteral("learned");
    }
    return QStringLiteral("all");
}
// Compares exactly, including case, and gives no value for an unknown name, so the caller chooses
// the default.
std::optional<WordListStatusTab> WordListStatusTabs::fromName(const QString& n) {
    for (auto t : kAll)
        if (name(t) == n) return t;
    return std::nullopt;
}
QString WordListStatusTabs::labelKey(WordListStatusTab tab) { return QStringLiteral("word_list_page.status.") + name(tab); }
QString WordListStatusTabs::toString(WordListStatusTab tab) { return QStringLiteral("WordListStatusTab.") + name(tab); }

// ---- filter sections ----

QString WordListFilterSections::name(WordListFilterSection s) {
    switch (s) {
        case WordListFilterSection::answers: return QStringLiteral("answers");
        case WordListFilterSection::timesPractised: return QStringLiteral("timesPractised");
        case WordListFilterSection::practice: return QStringLiteral("practice");
        case WordListFilterSection::added: return QStringLiteral("added");
        case WordListFilterSection::source: return QStringLiteral("source");
    }
    return {};
}
// The section name is put into snake case first: timesPractised becomes
// "word_list_page.filters.section.times_practised".
QString WordListFilterSections::labelKey(WordListFilterSection s) {
    return QStringLiteral("word_list_page.filters.section.") + wordListSnakeName(name(s));
}
QString WordListFilterSections::toString(WordListFilterSection s) { return QStringLiteral("WordListFilterSection.") + name(s); }
// Derived from section(), so a filter cannot turn up under two headings. Within a section the
// filters keep their enum order.
std::vector<WordListFilter> WordListFilterSections::filters(WordListFilterSection s) {
    std::vector<WordListFilter> out;
    for (auto f : WordListFilters::all())
        if (WordListFilters::section(f) == s) out.push_back(f);
    return out;
}

// ---- filters ----

std::array<WordListFilter, WordListFilters::kCount> WordListFilters::all() {
    std::array<WordListFilter, kCount> out{};
    // The cast needs enum values that run from 0 to kCount - 1 without a gap.
    for (int i = 0; i < kCount; ++i) out[i] = static_cast<WordListFilter>(i);
    return out;
}

// Sorts by position: each limit is the last index of its section, and the first one that fits
// wins. dueNow has index 8, which is above 7 and not above 9, so it belongs to practice. A filter
// inserted in the middle shifts the limits after it.
WordListFilterSection WordListFilters::section(WordListFilter f) {
    const int i = static_cast<int>(f);
    if (i <= 3) return WordListFilterSection::answers;
    if (i <= 7) return WordListFilterSection::timesPractised;
    if (i <= 9) return WordListFilterSection::practice;
    if (i <= 13) return WordListFilterSection::added;
    return WordListFilterSection::source;
}
// The value is used as an index without a check, so it has to be a real filter.
QString WordListFilters::name(WordListFilter f) { return QString::fromLatin1(kWordListFilterNames[static_cast<int>(f)]); }
std::optional<WordListFilter> WordListFilters::fromName(const QString& n) {
    for (auto f : all())
        if (name(f) == n) return f;
    return std::nullopt;
}
QString WordListFilters::labelKey(WordListFilter f) { return QStringLiteral("word_list_page.filters.") + wordListSnakeName(name(f)); }
QString WordListFilters::toString(WordListFilter f) { return QStringLiteral("WordListFilter.") + name(f); }

// Tests one filter alone; combining several is left to wordListFilterMask(). The statistics have
// to belong to this same term, and the caller passes the time, so that one run measures all terms
// against the same moment.
bool WordListFilters::matches(WordListFilter f, const WordIsar& term, const TermAnswerStats& stats, Instant now) {
    const std::int64_t answers = stats.total();
    const auto src = term.source;
    switch (f) {
        case WordListFilter::lastAnswerWrong:
            // A term without a last answer does not match.
            return stats.lastAnswer && *stats.lastAnswer == TermRepetition::dontRemember;
        case WordListFilter::wrongAtLeastOnce: return stats.wrongCount >= 1;
        // Needs at least one answer, otherwise a term that was never practised would count as
        // faultless.
        case WordListFilter::neverWrong: return answers >= 1 && stats.wrongCount == 0;
        case WordListFilter::moreWrongThanRight: {
            const auto rate = stats.successRate();
            // A term without a rate does not match, and neither does one with exactly 0.5, since
            // being wrong as often as right is not more wrong than right.
            return rate && *rate < 0.5;
        }
        // This and the next three ranges join without gap or overlap: 0, 1 to 4, 5 to 9, 10 and
        // up. Four answers fall into the second, five into the third.
        case WordListFilter::practisedNever: return answers == 0;
        case WordListFilter::practisedOneToFour: return answers >= 1 && answers <= 4;
        case WordListFilter::practisedFiveToNine: return answers >= 5 && answers <= 9;
        case WordListFilter::practisedTenOrMore: return answers >= 10;
        case WordListFilter::dueNow: return LearningStatsCalculations::isDueForReview(term, now);
        case WordListFilter::notPractisedForMonth:
            // The test for an answer keeps out terms that were never practised, whatever their
            // repetition date holds.
            return answers >= 1 && term.lastRepetitionDate.micros < now.micros - kWordListThirtyDaysMicros;
        // Goes by the local calendar day, while the next filters count back from now. At 00:10 a
        // term added at 23:50 the evening before is no longer from today, but is still within the
        // last 7 days.
        case WordListFilter::addedToday: return term.createdAt.toLocal().date() == now.toLocal().date();
        // The limit itself is excluded: a term exactly seven days old no longer matches.
        case WordListFilter::addedLast7Days: return term.createdAt.micros > now.micros - kWordListSevenDaysMicros;
        case WordListFilter::addedLast30Days: return term.createdAt.micros > now.micros - kWordListThirtyDaysMicros;
        // The exact negation of addedLast30Days, so a term matches one of the two and not both.
        case WordListFilter::addedEarlier: return !(term.createdAt.micros > now.micros - kWordListThirtyDaysMicros);
        case WordListFilter::sourceMine: return src == WordIsarSource::manual || src == WordIsarSource::highlight;
        case WordListFilter::sourceWordMap: return src == WordIsarSource::universeMap;
        case WordListFilter::sourceCollections:
            return src == WordIsarSource::collection || src == WordIsarSource::publicDeck;
        case WordListFilter::sourceImported: return src == WordIsarSource::imported;
        // Takes what the four source filters above leave over. A source added to the enum lands
        // here until one of them names it, and then it has to be excluded here too.
        case WordListFilter::sourceOther:
            return src != WordIsarSource::manual && src != WordIsarSource::highlight && src != WordIsarSource::universeMap &&
                   src != WordIsarSource::collection && src != WordIsarSource::publicDeck &&
                   src != WordIsarSource::imported;
    }
    return false;
}

// ---- the context record ----

WordListContextState WordListContextState::copyWith(const Changes& c) const {
    // Starts from a full copy, so what Changes does not mention, such as currentSpecialGroup, is
    // carried over.
    WordListContextState s = *this;
    // What counts is whether a field is set, not what it holds: a search query set to an empty
    // string does replace the old one, while an unset field keeps it.
    if (c.currentWordListId) s.currentWordListId = *c.currentWordListId;
    if (c.newWordListError) s.newWordListError = *c.newWordListError;
    if (c.searchQuery) s.searchQuery = *c.searchQuery;
    if (c.statusTab) s.statusTab = *c.statusTab;
    if (c.filters) s.filters = *c.filters;
    return s;
}

bool WordListContextState::hasFilter(WordListFilter f) const {
    return std::find(filters.begin(), filters.end(), f) != filters.end();
}

QString WordListContextState::toString() const {
    QStringList fs;
    for (auto f : filters) fs << WordListFilters::toString(f);
    // All values go into a single arg() call, which replaces the markers in one pass, so a search
    // query that contains "%1" is printed as typed.
    return QStringLiteral("WordListContextState(currentWordListId: %1, currentSpecialGroup: %2, newWordListError: %3, "
                          "searchQuery: %4, statusTab: %5, filters: {%6})")
        .arg(currentWordListId ? QString::number(*currentWordListId) : QStringLiteral("null"),
             WordListSpecialGroupX::toString(currentSpecialGroup), newWordListError.value_or(QStringLiteral("null")),
             searchQuery, WordListStatusTabs::toString(statusTab), fs.join(QStringLiteral(", ")));
}

// ---- pure functions over terms ----

std::vector<bool> wordListFilterMask(const std::vector<WordRef>& terms, const std::vector<TermAnswerStats>& stats,
                                     const std::vector<WordListFilter>& filters, Instant now) {
    // Starts with each term kept and only ever takes terms out. stats has to run parallel to
    // terms, as entry i of one is tested with entry i of the other. Without filters stats is not
    // read.
    std::vector<bool> keep(terms.size(), true);
    if (filters.empty()) return keep;
    // Section -> its selected filters, in the selection's order.
    std::array<std::vector<WordListFilter>, 5> bySection;
    // The section's enum value is the index, so it has to lie between 0 and 4.
    for (auto f : filters) bySection[static_cast<int>(WordListFilters::section(f))].push_back(f);
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const WordIsar& term = *terms[i];
        for (const auto& alternatives : bySection) {
            // A section without a selected filter makes no demand on the term.
            if (alternatives.empty()) continue;
            // Within a section one match is enough, but each section in use needs one. With
            // wrongAtLeastOnce, lastAnswerWrong and dueNow selected, a term answered wrongly once
            // passes the answers section, yet is dropped if it is not due.
            bool any = false;
            for (auto f : alternatives)
                if (WordListFilters::matches(f, term, stats[i], now)) {
                    any = true;
                    break;
                }
            if (!any) {
                keep[i] = false;
                break;
            }
        }
    }
    return keep;
}

std::vector<WordRef> applyWordListFilters(const std::vector<WordRef>& terms, const std::vector<WordListFilter>& filters,
                                          Instant now) {
    // Returns before the statistics are gathered, since that work covers each term and would be
    // wasted here.
    if (filters.empty()) return terms;
    std::vector<TermAnswerStats> stats;
    stats.reserve(terms.size());
    // Added in the order of the terms, which the mask function relies on.
    for (const auto& t : terms) stats.push_back(TermAnswerStats::of(*t));
    const auto keep = wordListFilterMask(terms, stats, filters, now);
    std::vector<WordRef> out;
    for (std::size_t i = 0; i < terms.size(); ++i)
        if (keep[i]) out.push_back(terms[i]);
    return out;
}

std::vector<WordRef> searchWordListTerms(const std::vector<WordRef>& terms, const QString& searchQuery) {
    // An empty query means no search, so all terms stay.
    if (searchQuery.isEmpty()) return terms;
    std::vector<WordRef> out;
    for (const auto& t : terms) {
        // Only the term's texts are put into lower case, so the query has to arrive that way:
        // "Haus" would not find "haus". A hit in either the text or the translation is enough.
        if (WordIsarX::displayText(*t).toLower().contains(searchQuery) ||
            WordIsarX::displayTranslation(*t).toLower().contains(searchQuery))
            out.push_back(t);
    }
    return out;
}

// The result follows the order of the terms, not of the selection: ids {7, 3} over terms 3, 5, 7
// give 3, 7. Ids without a term are left out.
std::vector<WordRef> resolveSelectedWords(const std::vector<std::int64_t>& selectedIds, const std::vector<WordRef>& terms) {
    if (selectedIds.empty()) return {};
    const std::unordered_set<std::int64_t> ids(selectedIds.begin(), selectedIds.end());
    std::vector<WordRef> out;
    for (const auto& t : terms)
        if (ids.contains(t->id)) out.push_back(t);
    return out;
}

// The counterpart that returns ids and keeps the selection's order: {7, 3, 9} over terms 3, 5, 7
// becomes {7, 3}. With no terms at all the selection ends up empty.
std::vector<std::int64_t> pruneSelectedWordIds(const std::vector<std::int64_t>& selectedIds,
                                               const std::vector<WordRef>& terms) {
    if (selectedIds.empty()) return {};
    std::unordered_set<std::int64_t> present;
    for (const auto& t : terms) present.insert(t->id);
    std::vector<std::int64_t> out;
    for (auto id : selectedIds)
        if (present.contains(id)) out.push_back(id);
    return out;
}

}  // namespace tavirol
