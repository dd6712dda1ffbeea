#include "shared/models/word_isar_sort_by.h"

#include "shared/models/term_answer_stats.h"
#include "shared/models/text_display.h"
#include "shared/models/word_isar.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace tavirol::WordIsarSortBys {

namespace {

struct Info {
    const char* name;
    const char* value;
    bool byAnswers;
};

constexpr Info kInfo[kCount] = {
    {"alphabeticallyAtoZ", "alphabet.asc", false},
    {"alphabeticallyZtoA", "alphabet.desc", false},
    {"createDateDesc", "createDate.desc", false},
    {"createDateAsc", "createDate.asc", false},
    {"learnedBestToWorst", "successRate.desc", true},
    {"learnedWorstToBest", "successRate.asc", true},
    {"nextRepetitionDateAsc", "nextRepetitionDate.asc", false},
    {"nextRepetitionDateDesc", "nextRepetitionDate.desc", false},
    {"mistakesDesc", "mistakes.desc", true},
    {"mistakesAsc", "mistakes.asc", true},
    {"successRateAsc", "successRate.asc", true},
    {"successRateDesc", "successRate.desc", true},
    {"timesPractisedDesc", "timesPractised.desc", true},
    {"timesPractisedAsc", "timesPractised.asc", true},
    {"lastPractisedDesc", "lastPractised.desc", false},
    {"lastPractisedAsc", "lastPractised.asc", false},
};

// The keys of one term for the practice orders, computed once per sort.
struct PracticeKey {
    bool practised;
    std::int64_t wrong;
    double rate;  // success rate, 0 when not practised
    std::int64_t total;
    std::int64_t last;
    std::int64_t next;
    std::int64_t created;
    std::int64_t id;
    std::uint32_t index;
};

// -1, 0 or 1 for ascending order of a and b.
template <class T>
inline int cmp(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Negative when a comes first by the order's own keys, positive when b does, 0 when equal.
inline int compareKeys(WordIsarSortBy order, const PracticeKey& a, const PracticeKey& b) {
    int c = 0;
    switch (order) {
        case WordIsarSortBy::mistakesDesc:
            if ((c = cmp(b.wrong, a.wrong))) return c;
            return cmp(a.rate, b.rate);
        case WordIsarSortBy::mistakesAsc:
            if ((c = cmp(a.wrong, b.wrong))) return c;
            if ((c = cmp(b.rate, a.rate))) return c;
            return cmp(b.total, a.total);
        case WordIsarSortBy::successRateAsc:
        case WordIsarSortBy::learnedWorstToBest:
            if ((c = cmp(a.rate, b.rate))) return c;
            return cmp(b.total, a.total);
        case WordIsarSortBy::successRateDesc:
        case WordIsarSortBy::learnedBestToWorst:
            if ((c = cmp(b.rate, a.rate))) return c;
            return cmp(b.total, a.total);
        case WordIsarSortBy::timesPractisedDesc: return cmp(b.total, a.total);
        case WordIsarSortBy::timesPractisedAsc: return cmp(a.total, b.total);
        case WordIsarSortBy::lastPractisedDesc: return cmp(b.last, a.last);
        case WordIsarSortBy::lastPractisedAsc: return cmp(a.last, b.last);
        case WordIsarSortBy::nextRepetitionDateAsc: return cmp(a.next, b.next);
        case WordIsarSortBy::nextRepetitionDateDesc: return cmp(b.next, a.next);
        default: return 0;
    }
}

// The term at position i of a list of records or of shared records, read in place.
inline const WordIsar& termAt(const std::vector<WordIsar>& terms, std::size_t i) { return terms[i]; }
inline const WordIsar& termAt(const std::vector<std::shared_ptr<WordIsar>>& terms, std::size_t i) { return *terms[i]; }

// One sort per order, so that the order's own comparison is inlined into it.
template <WordIsarSortBy Order>
void sortPracticeKeysBy(std::vector<PracticeKey>& keys) {
    std::sort(keys.begin(), keys.end(), [](const PracticeKey& a, const PracticeKey& b) {
        if (a.practised != b.practised) return a.practised;
        if (const int c = compareKeys(Order, a, b)) return c < 0;
        if (a.created != b.created) return a.created > b.created;
        return a.id > b.id;
    });
}

void sortPracticeKeys(WordIsarSortBy order, std::vector<PracticeKey>& keys) {
    using S = WordIsarSortBy;
    switch (order) {
        case S::learnedBestToWorst: return sortPracticeKeysBy<S::learnedBestToWorst>(keys);
        case S::learnedWorstToBest: return sortPracticeKeysBy<S::learnedWorstToBest>(keys);
        case S::nextRepetitionDateAsc: return sortPracticeKeysBy<S::nextRepetitionDateAsc>(keys);
        case S::nextRepetitionDateDesc: return sortPracticeKeysBy<S::nextRepetitionDateDesc>(keys);
        case S::mistakesDesc: return sortPracticeKeysBy<S::mistakesDesc>(keys);
        case S::mistakesAsc: return sortPracticeKeysBy<S::mistakesAsc>(keys);
        case S::successRateAsc: return sortPracticeKeysBy<S::successRateAsc>(keys);
        case S::successRateDesc: return sortPracticeKeysBy<S::successRateDesc>(keys);
        case S::timesPractisedDesc: return sortPracticeKeysBy<S::timesPractisedDesc>(keys);
        case S::timesPractisedAsc: return sortPracticeKeysBy<S::timesPractisedAsc>(keys);
        case S::lastPractisedDesc: return sortPracticeKeysBy<S::lastPractisedDesc>(keys);
        case S::lastPractisedAsc: return sortPracticeKeysBy<S::lastPractisedAsc>(keys);
        default: return sortPracticeKeysBy<S::createDateDesc>(keys);  // by the shared tie-breaks alone
    }
}

template <class Terms>
std::vector<std::size_t> practiceOrder(WordIsarSortBy order, const Terms& terms) {
    const bool everyPractised =
        order == WordIsarSortBy::timesPractisedDesc || order == WordIsarSortBy::timesPractisedAsc;
    const bool historyPractised =
        order == WordIsarSortBy::lastPractisedDesc || order == WordIsarSortBy::lastPractisedAsc;
    std::vector<PracticeKey> keys;
    keys.reserve(terms.size());
    const std::size_t n = terms.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Records and their histories are spread over memory: fetching those a little ahead
        // keeps the pass from waiting on each in turn.
        if (i + 16 < n) __builtin_prefetch(&termAt(terms, i + 16).repetitions);
        if (i + 8 < n) __builtin_prefetch(termAt(terms, i + 8).repetitions.constData());
        const WordIsar& t = termAt(terms, i);
        const TermAnswerStats s = TermAnswerStats::fromHistory(t.repetitions);
        const bool practised = everyPractised ? true : historyPractised ? !t.repetitions.isEmpty() : s.isPractised();
        keys.push_back({practised, s.wrongCount, s.successRate().value_or(0.0), s.total(), t.lastRepetitionDate.micros,
                        t.nextRepetitionDate.micros, t.createdAt.micros, t.id, static_cast<std::uint32_t>(i)});
    }
    sortPracticeKeys(order, keys);
    std::vector<std::size_t> out;
    out.reserve(keys.size());
    for (const auto& k : keys) out.push_back(k.index);
    return out;
}

// The first eight UTF-16 units of a text of `size` units, most significant first, zero-padded:
// comparing these agrees with comparing the texts unit by unit whenever they differ. Reads
// eight units from `t` whatever the size.
std::pair<std::uint64_t, std::uint64_t> unitPrefix(const char16_t* t, std::size_t size) {
    std::uint16_t u[8];
    std::memcpy(u, t, sizeof u);
    for (std::size_t i = size; i < 8; ++i) u[i] = 0;
    auto four = [](const std::uint16_t* p) {
        return (std::uint64_t{p[0]} << 48) | (std::uint64_t{p[1]} << 32) | (std::uint64_t{p[2]} << 16) | p[3];
    };
    return {four(u), four(u + 4)};
}

struct TextKey {
    std::uint64_t hi, lo;  // unitPrefix of the units from 8 * level on
    std::uint32_t index;
    std::uint32_t size;  // the text's size, at most 8 * (level + 1)
};

// Stable least-significant-digit radix sort by (hi, lo), a byte at a time; a byte that is
// the same in every key costs no pass.
void radixSortByPrefix(std::vector<TextKey>& keys, std::vector<TextKey>& spare) {
    const std::size_t n = keys.size();
    auto byteOf = [](const TextKey& k, unsigned d) {
        return static_cast<unsigned>((d < 8 ? k.lo >> (8 * d) : k.hi >> (8 * (d - 8))) & 0xFF);
    };
    std::array<std::array<std::uint32_t, 256>, 16> counts{};
    for (const TextKey& k : keys) {
        for (unsigned d = 0; d < 8; ++d) ++counts[d][(k.lo >> (8 * d)) & 0xFF];
        for (unsigned d = 0; d < 8; ++d) ++counts[8 + d][(k.hi >> (8 * d)) & 0xFF];
    }
    spare.resize(n);
    for (unsigned d = 0; d < 16; ++d) {
        auto& count = counts[d];
        if (count[byteOf(keys[0], d)] == n) continue;
        std::uint32_t sum = 0;
        for (auto& c : count) sum += std::exchange(c, sum);
        for (const TextKey& k : keys) spare[count[byteOf(k, d)]++] = k;
        keys.swap(spare);
    }
}

// The alphabetical orders' working storage, kept between sorts so that a large deck does
// not fault in fresh pages every time.
struct TextSortScratch {
    std::vector<char16_t> units;         // every display text, one after the other, then 8 zeros
    std::vector<std::uint32_t> offsets;  // text i is units[offsets[i], offsets[i + 1])
    std::vector<TextKey> keys, spare;
    struct Run {
        TextKey* first;
        TextKey* last;
        std::uint32_t level;  // the texts agree in their first 8 * level units
    };
    std::vector<Run> runs;  // still to be ordered
};

// Orders each pending run by its texts. The next eight units (zero-padded) decide; where
// those are equal too, a text that ends in them is a prefix of the others and comes first,
// and the rest make a run for the eight units after.
void orderRuns(TextSortScratch& scratch) {
    while (!scratch.runs.empty()) {
        const auto [first, last, level] = scratch.runs.back();
        scratch.runs.pop_back();
        const std::uint32_t from = 8 * level, to = from + 8;
        for (TextKey* k = first; k != last; ++k) {
            const std::uint32_t begin = scratch.offsets[k->index], size = scratch.offsets[k->index + 1] - begin;
            const auto [hi, lo] = size > from ? unitPrefix(scratch.units.data() + begin + from, size - from)
                                              : std::pair<std::uint64_t, std::uint64_t>{};
            *k = {hi, lo, k->index, std::min(size, to)};
        }
        std::sort(first, last, [](const TextKey& a, const TextKey& b) {
            if (a.hi != b.hi) return a.hi < b.hi;
            if (a.lo != b.lo) return a.lo < b.lo;
            return a.size < b.size;
        });
        for (TextKey* i = first; i != last;) {
            TextKey* j = i + 1;
            while (j != last && j->hi == i->hi && j->lo == i->lo && j->size == i->size) ++j;
            if (j - i > 1 && i->size == to) scratch.runs.push_back({i, j, level + 1});
            i = j;
        }
    }
}

// The display texts side by side in one buffer, ordered unit by unit.
template <class Terms>
std::vector<std::size_t> alphabeticalOrder(bool ascending, const Terms& terms) {
    const std::size_t n = terms.size();
    std::vector<std::size_t> out(n);
    if (n == 0) return out;
    thread_local TextSortScratch scratch;
    auto& [units, offsets, keys, spare, runs] = scratch;
    units.clear();
    offsets.resize(n + 1);
    keys.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const WordIsar& w = termAt(terms, i);
        offsets[i] = static_cast<std::uint32_t>(units.size());
        // WordIsarX::displayText, without a QString per term
        TextDisplay::appendDisplayForm(w.information ? &w.information->text : nullptr, w.text, units);
    }
    offsets[n] = static_cast<std::uint32_t>(units.size());
    units.resize(units.size() + 8);  // so that every prefix can read eight units
    for (std::size_t i = 0; i < n; ++i) {
        const auto [hi, lo] = unitPrefix(units.data() + offsets[i], offsets[i + 1] - offsets[i]);
        keys[i] = {hi, lo, static_cast<std::uint32_t>(i), 0};
    }

    // By the first eight units, then each run that they leave tied by the units after them.
    radixSortByPrefix(keys, spare);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && keys[j].hi == keys[i].hi && keys[j].lo == keys[i].lo) ++j;
        if (j - i > 1) runs.push_back({keys.data() + i, keys.data() + j, 1});
        i = j;
    }
    orderRuns(scratch);

    if (ascending) {
        for (std::size_t i = 0; i < n; ++i) out[i] = keys[i].index;
    } else {
        for (std::size_t i = 0; i < n; ++i) out[n - 1 - i] = keys[i].index;
    }
    return out;
}

template <class Terms>
std::vector<std::size_t> createDateOrder(bool ascending, const Terms& terms) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> keys;
    keys.reserve(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) keys.emplace_back(termAt(terms, i).createdAt.micros, static_cast<std::uint32_t>(i));
    if (ascending) {
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    }
    std::vector<std::size_t> out;
    out.reserve(keys.size());
    for (const auto& k : keys) out.push_back(k.second);
    return out;
}

}  // namespace

std::array<WordIsarSortBy, kCount> all() {
    std::array<WordIsarSortBy, kCount> a{};
    for (int i = 0; i < kCount; ++i) a[static_cast<std::size_t>(i)] = static_cast<WordIsarSortBy>(i);
    return a;
}

QString value(WordIsarSortBy s) { return QString::fromLatin1(kInfo[static_cast<int>(s)].value); }
bool isByAnswers(WordIsarSortBy s) { return kInfo[static_cast<int>(s)].byAnswers; }
QString name(WordIsarSortBy s) { return QString::fromLatin1(kInfo[static_cast<int>(s)].name); }
QString toString(WordIsarSortBy s) { return QStringLiteral("WordIsarSortBy.") + name(s); }

std::optional<WordIsarSortBy> fromName(const QString& n) {
    for (int i = 0; i < kCount; ++i) {
        if (n == QLatin1String(kInfo[i].name)) return static_cast<WordIsarSortBy>(i);
    }
    return std::nullopt;
}

WordIsarSortBy fromStored(int byte) {
    if (byte < 0 || byte >= kCount) return WordIsarSortBy::createDateDesc;
    return static_cast<WordIsarSortBy>(byte);
}

namespace {

template <class Terms>
std::vector<std::size_t> indexesInOrder(WordIsarSortBy order, const Terms& terms) {
    switch (order) {
        case WordIsarSortBy::alphabeticallyAtoZ: return alphabeticalOrder(true, terms);
        case WordIsarSortBy::alphabeticallyZtoA: return alphabeticalOrder(false, terms);
        case WordIsarSortBy::createDateAsc: return createDateOrder(true, terms);
        case WordIsarSortBy::createDateDesc: return createDateOrder(false, terms);
        default: return practiceOrder(order, terms);
    }
}

}  // namespace

std::vector<std::size_t> sortedIndexes(WordIsarSortBy order, const std::vector<WordIsar>& terms) {
    return indexesInOrder(order, terms);
}

std::vector<std::size_t> sortedIndexes(WordIsarSortBy order, const std::vector<std::shared_ptr<WordIsar>>& terms) {
    return indexesInOrder(order, terms);
}

std::vector<WordIsar> sort(WordIsarSortBy order, const std::vector<WordIsar>& terms) {
    std::vector<WordIsar> out;
    out.reserve(terms.size());
    for (std::size_t i : sortedIndexes(order, terms)) out.push_back(terms[i]);
    return out;
}

}  // namespace tavirol::WordIsarSortBys
