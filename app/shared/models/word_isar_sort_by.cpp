#include "shared/models/word_isar_sort_by.h"

#include "shared/models/term_answer_stats.h"
#include "shared/models/word_isar.h"

#include <algorithm>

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

std::vector<std::size_t> practiceOrder(WordIsarSortBy order, const std::vector<WordIsar>& terms) {
    const bool everyPractised =
        order == WordIsarSortBy::timesPractisedDesc || order == WordIsarSortBy::timesPractisedAsc;
    const bool historyPractised =
        order == WordIsarSortBy::lastPractisedDesc || order == WordIsarSortBy::lastPractisedAsc;
    std::vector<PracticeKey> keys;
    keys.reserve(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const WordIsar& t = terms[i];
        const TermAnswerStats s = TermAnswerStats::fromHistory(t.repetitions);
        const bool practised = everyPractised ? true : historyPractised ? !t.repetitions.isEmpty() : s.isPractised();
        keys.push_back({practised, s.wrongCount, s.successRate().value_or(0.0), s.total(), t.lastRepetitionDate.micros,
                        t.nextRepetitionDate.micros, t.createdAt.micros, t.id, static_cast<std::uint32_t>(i)});
    }
    std::sort(keys.begin(), keys.end(), [order](const PracticeKey& a, const PracticeKey& b) {
        if (a.practised != b.practised) return a.practised;
        if (const int c = compareKeys(order, a, b)) return c < 0;
        if (a.created != b.created) return a.created > b.created;
        return a.id > b.id;
    });
    std::vector<std::size_t> out;
    out.reserve(keys.size());
    for (const auto& k : keys) out.push_back(k.index);
    return out;
}

// The first eight UTF-16 units, most significant first, zero-padded: comparing these agrees
// with comparing the texts unit by unit whenever they differ.
std::pair<std::uint64_t, std::uint64_t> unitPrefix(const QString& t) {
    std::uint64_t hi = 0, lo = 0;
    for (qsizetype i = 0; i < 4; ++i) hi = (hi << 16) | (i < t.size() ? t.at(i).unicode() : 0u);
    for (qsizetype i = 4; i < 8; ++i) lo = (lo << 16) | (i < t.size() ? t.at(i).unicode() : 0u);
    return {hi, lo};
}

std::vector<std::size_t> alphabeticalOrder(bool ascending, const std::vector<WordIsar>& terms) {
    struct Key {
        std::pair<std::uint64_t, std::uint64_t> prefix;
        std::uint32_t index;
    };
    std::vector<QString> texts;
    texts.reserve(terms.size());
    std::vector<Key> keys;
    keys.reserve(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) {
        texts.push_back(WordIsarX::displayText(terms[i]));
        keys.push_back({unitPrefix(texts.back()), static_cast<std::uint32_t>(i)});
    }
    auto less = [&texts](const Key& a, const Key& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return texts[a.index] < texts[b.index];
    };
    if (ascending) {
        std::sort(keys.begin(), keys.end(), less);
    } else {
        std::sort(keys.begin(), keys.end(), [&less](const Key& a, const Key& b) { return less(b, a); });
    }
    std::vector<std::size_t> out;
    out.reserve(keys.size());
    for (const auto& k : keys) out.push_back(k.index);
    return out;
}

std::vector<std::size_t> createDateOrder(bool ascending, const std::vector<WordIsar>& terms) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> keys;
    keys.reserve(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) keys.emplace_back(terms[i].createdAt.micros, static_cast<std::uint32_t>(i));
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

std::vector<std::size_t> sortedIndexes(WordIsarSortBy order, const std::vector<WordIsar>& terms) {
    switch (order) {
        case WordIsarSortBy::alphabeticallyAtoZ: return alphabeticalOrder(true, terms);
        case WordIsarSortBy::alphabeticallyZtoA: return alphabeticalOrder(false, terms);
        case WordIsarSortBy::createDateAsc: return createDateOrder(true, terms);
        case WordIsarSortBy::createDateDesc: return createDateOrder(false, terms);
        default: return practiceOrder(order, terms);
    }
}

std::vector<WordIsar> sort(WordIsarSortBy order, const std::vector<WordIsar>& terms) {
    std::vector<WordIsar> out;
    out.reserve(terms.size());
    for (std::size_t i : sortedIndexes(order, terms)) out.push_back(terms[i]);
    return out;
}

}  // namespace tavirol::WordIsarSortBys
