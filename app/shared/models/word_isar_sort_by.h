#pragma once
// The sixteen sort orders of the word list and the current deck. The position is the
// stored value (one byte in the word-list preferences); the name travels in the synced
// settings; the label is "word_list_page.sortBy." + value().
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

struct WordIsar;

enum class WordIsarSortBy {
    alphabeticallyAtoZ = 0,
    alphabeticallyZtoA = 1,
    createDateDesc = 2,
    createDateAsc = 3,
    learnedBestToWorst = 4,
    learnedWorstToBest = 5,
    nextRepetitionDateAsc = 6,
    nextRepetitionDateDesc = 7,
    mistakesDesc = 8,
    mistakesAsc = 9,
    successRateAsc = 10,
    successRateDesc = 11,
    timesPractisedDesc = 12,
    timesPractisedAsc = 13,
    lastPractisedDesc = 14,
    lastPractisedAsc = 15,
};

namespace WordIsarSortBys {

inline constexpr int kCount = 16;
std::array<WordIsarSortBy, kCount> all();

// The label key suffix ("alphabet.asc", ...).
QString value(WordIsarSortBy s);
// Whether the word list shows answer statistics while this order is chosen.
bool isByAnswers(WordIsarSortBy s);
QString name(WordIsarSortBy s);
std::optional<WordIsarSortBy> fromName(const QString& name);
// "WordIsarSortBy.<name>"
QString toString(WordIsarSortBy s);
constexpr int toStored(WordIsarSortBy s) { return static_cast<int>(s); }
// A byte that names no order reads as createDateDesc.
WordIsarSortBy fromStored(int byte);

// A new sorted list; the given one is not changed. Keys are computed once per term.
std::vector<WordIsar> sort(WordIsarSortBy order, const std::vector<WordIsar>& terms);
// The order of indexes into `terms` that sort() applies.
std::vector<std::size_t> sortedIndexes(WordIsarSortBy order, const std::vector<WordIsar>& terms);
// The same order over shared records, read in place (no copy of the records).
std::vector<std::size_t> sortedIndexes(WordIsarSortBy order, const std::vector<std::shared_ptr<WordIsar>>& terms);

}  // namespace WordIsarSortBys

}  // namespace tavirol
