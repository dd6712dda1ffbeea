#include "shared/managers/learning_manager_helper.h"

#include "base/time/clock.h"
#include "shared/managers/fsrs_memory.h"
#include "shared/managers/repetition_action.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace tavirol {

namespace {

using CardType = RepetitionWordCardType;

std::mt19937_64& rng() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

template <class T>
void shuffle(std::vector<T>& v) {
    std::shuffle(v.begin(), v.end(), rng());
}

bool hasVisibleChar(const QString& s) {
    for (QChar c : s) {
        if (!c.isSpace()) return true;
    }
    return false;
}

constexpr std::size_t kPrefetchAhead = 8;

void prefetchRecord(const WordIsar& w) {
    __builtin_prefetch(&w.memoryStability);
    __builtin_prefetch(&w.nextRepetitionDate);
    __builtin_prefetch(&w.repetitions);
    __builtin_prefetch(&w.text);
    __builtin_prefetch(&w.translation);
    __builtin_prefetch(&w.information);
    __builtin_prefetch(reinterpret_cast<const char*>(&w.information) + sizeof(w.information) - 1);
}

// What the due check and priorityCeiling read.
void prefetchPriorityFields(const WordIsar& w) {
    __builtin_prefetch(&w.memoryStability);
    __builtin_prefetch(&w.nextRepetitionDate);
}

void prefetchTexts(const WordIsar& w) {
    __builtin_prefetch(w.repetitions.constData());
    __builtin_prefetch(w.text.constData());
}

enum class TextState { blank, visible, holdsEntity };

// One pass over a text: blank, visible, or holding "&" (an entity may decode to a blank).
TextState quickTextState(const QString& s) {
    bool visible = false;
    for (QChar c : s) {
        if (c.unicode() == u'&') return TextState::holdsEntity;
        if (!visible && !c.isSpace()) visible = true;
    }
    return visible ? TextState::visible : TextState::blank;
}

// Whether the display form of a term text (information first, then the term's own) is not
// blank. Entity decoding is the only step that can blank a text, so the full display form
// is built only for texts that hold an entity.
bool hasDisplayText(const WordIsar& w, QString TermInformation::*infoField, const QString& own,
                    QString (*display)(const WordIsar&)) {
    const QString* source = &own;
    if (w.information && hasVisibleChar(w.information.value().*infoField)) source = &(w.information.value().*infoField);
    switch (quickTextState(*source)) {
        case TextState::blank: return false;
        case TextState::visible: return true;
        case TextState::holdsEntity: return hasVisibleChar(display(w));
    }
    return false;
}

bool hasTermText(const WordIsar& w) {
    return hasDisplayText(w, &TermInformation::text, w.text, &WordIsarX::displayText);
}
bool hasTranslationText(const WordIsar& w) {
    return hasDisplayText(w, &TermInformation::translation, w.translation, &WordIsarX::displayTranslation);
}

// The learned mark and the score of a history in one pass (the score as repetitionsScore).
struct HistoryScan {
    bool learned = false;
    double score = 0;
};

// The weight of each answer character in half points (every weight is a whole number of
// halves, so the sum in halves is exact and equals the sum of the weights), and the mark.
struct HistoryUnit {
    int halves;
    bool learned;
};

constexpr HistoryUnit historyUnitOf(char16_t c) {
    const TermRepetition r = TermRepetitions::fromChar(c);
    return {static_cast<int>(TermRepetitions::weight(r) * 2), r == TermRepetition::learned};
}

static_assert([] {
    for (const char16_t c : {u'0', u'1', u'2', u'3', u'9'}) {
        if (historyUnitOf(c).halves != TermRepetitions::weight(TermRepetitions::fromChar(c)) * 2) return false;
    }
    return true;
}());

constexpr auto kAsciiHistoryUnits = [] {
    std::array<HistoryUnit, 128> table{};
    for (char16_t c = 0; c < 128; ++c) table[c] = historyUnitOf(c);
    return table;
}();

HistoryScan scanHistory(const QString& history) {
    HistoryScan out;
    int halves = 0;
    const char16_t* c = reinterpret_cast<const char16_t*>(history.constData());
    const char16_t* const end = c + history.size();
    for (; c != end; ++c) {
        const HistoryUnit unit = *c < 128 ? kAsciiHistoryUnits[*c] : historyUnitOf(*c);
        out.learned |= unit.learned;
        halves = std::max(0, halves + unit.halves);
    }
    out.score = halves / 2.0;
    return out;
}

double minimumScore(CardType t) {
    switch (t) {
        case CardType::originFirst: return 0;
        case CardType::translationFirst: return 2;
        case CardType::soundOnly: return 4;
        case CardType::typingMode: return 10;
        case CardType::matchPairs: return 4;
        case CardType::oneOfFourTranslation: return 6;
        case CardType::oneOfFourTerm: return 8;
    }
    return 0;
}

// What a term has to show, worked out once per term of a plan.
struct TermFacts {
    bool text = false;
    bool translation = false;
    double score = 0;
};

bool playable(const TermFacts& f, CardType t) {
    switch (t) {
        case CardType::originFirst:
        case CardType::soundOnly: return f.text;
        case CardType::translationFirst: return f.translation;
        case CardType::typingMode:
        case CardType::matchPairs:
        case CardType::oneOfFourTranslation:
        case CardType::oneOfFourTerm: return f.text && f.translation;
    }
    return false;
}

bool suits(const TermFacts& f, CardType t) { return playable(f, t) && f.score >= minimumScore(t); }

TermFacts factsOf(const WordIsar& w) {
    return {hasTermText(w), hasTranslationText(w), scanHistory(w.repetitions).score};
}

std::optional<CardType> fallbackFor(const TermFacts& f, const std::vector<CardType>& baseTypes) {
    if (baseTypes.empty()) return std::nullopt;
    std::vector<CardType> ordered;
    for (CardType t : RepetitionWordCardTypes::kCanonicalOrder) {
        if (std::find(baseTypes.begin(), baseTypes.end(), t) != baseTypes.end()) ordered.push_back(t);
    }
    for (CardType t : ordered) {
        if (suits(f, t)) return t;
    }
    for (CardType t : ordered) {
        if (playable(f, t)) return t;
    }
    return std::nullopt;
}

// The usable card types of a lesson and, for each special type, the lesson terms that suit it
// (the basic cards ask each term's facts instead).
struct CardSuitabilityPlan {
    std::vector<CardType> baseTypes;
    std::vector<CardType> specialTypes;
    LearningManagerHelper::SuitableWords suitableWords;

    const std::vector<WordRef>& suitableWordsFor(CardType t) const {
        static const std::vector<WordRef> kNone;
        auto it = suitableWords.find(t);
        return it == suitableWords.end() ? kNone : it->second;
    }
    bool hasSpecial(CardType t) const {
        return std::find(specialTypes.begin(), specialTypes.end(), t) != specialTypes.end();
    }
};

CardSuitabilityPlan buildCardSuitabilityPlan(const std::vector<WordRef>& words, const std::vector<TermFacts>& facts,
                                             const FlashcardLearningPreferences& prefs, bool isScriptBased) {
    CardSuitabilityPlan plan;
    for (CardType t : {CardType::originFirst, CardType::translationFirst, CardType::soundOnly, CardType::typingMode}) {
        if (!LearningManagerHelper::isCardTypeEnabled(prefs, t)) continue;
        if (t == CardType::typingMode && isScriptBased) continue;
        plan.baseTypes.push_back(t);
    }
    for (CardType t : {CardType::matchPairs, CardType::oneOfFourTranslation, CardType::oneOfFourTerm}) {
        if (LearningManagerHelper::isCardTypeEnabled(prefs, t)) plan.specialTypes.push_back(t);
    }
    for (CardType t : plan.specialTypes) {
        const auto suitable = static_cast<std::size_t>(
            std::count_if(facts.begin(), facts.end(), [t](const TermFacts& f) { return suits(f, t); }));
        auto& list = plan.suitableWords[t];
        list.reserve(suitable);
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (suits(facts[i], t)) list.push_back(words[i]);
        }
    }
    return plan;
}

std::vector<CardRef> distributeWords(const std::vector<WordRef>& words, const std::vector<TermFacts>& facts,
                                     const CardSuitabilityPlan& plan) {
    std::vector<CardRef> cards;
    if (plan.baseTypes.empty()) return cards;
    std::vector<double> weights;
    for (CardType t : plan.baseTypes) weights.push_back(RepetitionWordCardTypes::weight(t));
    const auto shares = LearningManagerHelper::recalculateProportions(weights);
    const std::size_t n = words.size();
    cards.reserve(n);
    std::size_t start = 0;
    for (std::size_t i = 0; i < plan.baseTypes.size() && start < n; ++i) {
        const auto count = static_cast<std::size_t>(std::max(0.0, std::ceil(static_cast<double>(n) * shares[i])));
        const std::size_t end = std::min(n, start + count);
        for (std::size_t j = start; j < end; ++j) {
            std::optional<CardType> type = plan.baseTypes[i];
            if (!suits(facts[j], *type)) type = fallbackFor(facts[j], plan.baseTypes);
            if (type) cards.push_back(LearningManagerHelper::createBaseCard(words[j], *type));
        }
        start = end;
    }
    return cards;
}

// The terms of special cards of `type`: the suitable ones, or, when they are too few for a
// lesson without basic cards, every term that can show such a card (gathered into `playable`).
const std::vector<WordRef>& resolveSpecialCardWords(const std::vector<WordRef>& words, const std::vector<TermFacts>& facts,
                                                    bool noBasicCards, std::size_t minimum,
                                                    const std::vector<WordRef>& suitable, CardType type,
                                                    std::vector<WordRef>& playableWords) {
    if (suitable.size() >= minimum || !noBasicCards) return suitable;
    playableWords.clear();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (playable(facts[i], type)) playableWords.push_back(words[i]);
    }
    return playableWords;
}

// The question terms of one type walk through the shuffled candidates and start again from
// the beginning once all were asked. `cursor` remembers where the walk stands, so each call
// costs O(1) on average; the used set keeps the rule exact when a term appears twice.
struct QuestionWalk {
    std::unordered_set<const WordIsar*> used;
    std::size_t cursor = 0;
};

WordRef nextQuestionWord(const std::vector<WordRef>& candidates, QuestionWalk& walk) {
    if (walk.used.size() >= candidates.size()) {
        walk.used.clear();
        walk.cursor = 0;
    }
    for (; walk.cursor < candidates.size(); ++walk.cursor) {
        const WordRef& c = candidates[walk.cursor];
        if (!walk.used.contains(c.get())) {
            walk.used.insert(c.get());
            ++walk.cursor;
            return c;
        }
    }
    walk.used.insert(candidates.front().get());
    return candidates.front();
}

bool isSameTerm(const WordRef& a, const WordRef& b) {
    if (a->id == kUnsavedRecordId) return a.get() == b.get();
    return a->id == b->id;
}

// `count` candidates other than the question term, in random order: the first of a shuffle
// of all the others. Large candidate lists are sampled instead of shuffled whole.
std::vector<WordRef> pickDistractors(const std::vector<WordRef>& candidates, const WordRef& question,
                                     std::size_t count) {
    constexpr std::size_t kShuffleBelow = 64;
    std::vector<WordRef> out;
    if (candidates.size() < kShuffleBelow) {
        for (const auto& c : candidates) {
            if (!isSameTerm(question, c)) out.push_back(c);
        }
        shuffle(out);
        if (out.size() > count) out.resize(count);
        return out;
    }
    // With at least 64 candidates there are nearly always enough others; give up sampling
    // after many misses (a list made mostly of copies of one term) and fall back to a scan.
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    std::unordered_set<std::size_t> chosen;
    for (int attempts = 0; out.size() < count && attempts < 1000; ++attempts) {
        const std::size_t i = pick(rng());
        if (isSameTerm(question, candidates[i]) || !chosen.insert(i).second) continue;
        out.push_back(candidates[i]);
    }
    if (out.size() < count) {
        out.clear();
        for (const auto& c : candidates) {
            if (!isSameTerm(question, c)) out.push_back(c);
        }
        shuffle(out);
        if (out.size() > count) out.resize(count);
    }
    return out;
}

std::vector<TermFacts> factsOfAll(const std::vector<WordRef>& words) {
    std::vector<TermFacts> facts;
    facts.reserve(words.size());
    for (const auto& w : words) facts.push_back(factsOf(*w));
    return facts;
}

}  // namespace

void LearningManagerHelper::seedRandom(std::uint64_t seed) { rng().seed(seed); }
std::mt19937_64 LearningManagerHelper::randomState() { return rng(); }
void LearningManagerHelper::setRandomState(const std::mt19937_64& state) { rng() = state; }

bool LearningManagerHelper::isCardTypeEnabled(const FlashcardLearningPreferences& p, CardType type) {
    switch (type) {
        case CardType::originFirst: return p.cardTypeLearningText;
        case CardType::translationFirst: return p.cardTypeTranslationText;
        case CardType::soundOnly: return p.cardTypeSoundOnly;
        case CardType::matchPairs: return p.cardTypeMatchPairs;
        case CardType::oneOfFourTranslation: return p.cardTypeOneOfFourTranslation;
        case CardType::oneOfFourTerm: return p.cardTypeOneOfFourTerm;
        case CardType::typingMode: return p.cardTypeTypingMode;
    }
    return false;
}

bool LearningManagerHelper::hasDisplayableLearningContent(const WordIsar& word) {
    return hasTermText(word) || hasTranslationText(word);
}

bool LearningManagerHelper::hasDisplayableText(const WordIsar& word) { return hasTermText(word); }

bool LearningManagerHelper::hasDisplayableTranslation(const WordIsar& word) { return hasTranslationText(word); }

bool LearningManagerHelper::hasPlayableContentForCardType(const WordIsar& word, CardType type) {
    return playable(TermFacts{hasTermText(word), hasTranslationText(word), 0}, type);
}

bool LearningManagerHelper::isWordSuitableForCardType(const WordIsar& word, CardType type) {
    return suits(factsOf(word), type);
}

std::optional<RepetitionWordCardType> LearningManagerHelper::fallbackCardTypeForWord(
    const WordIsar& word, const std::vector<CardType>& baseTypes) {
    return fallbackFor(factsOf(word), baseTypes);
}

std::vector<WordRef> LearningManagerHelper::filterWordsForLearningMode(const std::vector<WordRef>& words,
                                                                       FlashcardLearningDeckFillingMode mode) {
    const Instant now = clockPod().now();
    std::vector<WordRef> out;
    out.reserve(words.size());
    for (const auto& w : words) {
        if (WordIsarX::isLearned(*w)) continue;
        if (mode == FlashcardLearningDeckFillingMode::spacedRepetition && !(w->nextRepetitionDate < now)) continue;
        out.push_back(w);
    }
    return out;
}

namespace {
double priorityWithScore(const WordIsar& word, double score, Instant now);
}  // namespace

double LearningManagerHelper::calculateWordPriority(const WordIsar& word, Instant now) {
    return priorityWithScore(word, word.memoryStability ? 0.0 : WordIsarX::repetitionsScore(word), now);
}

namespace {
double priorityWithScore(const WordIsar& word, double score, Instant now) {
    if (!word.memoryStability) {
        const std::int64_t overdueHours = (now.micros - word.nextRepetitionDate.micros) / Instant::kMicrosPerHour;
        return 0.5 * static_cast<double>(overdueHours) + 2.0 * std::clamp(25.0 - score, 0.0, 25.0) +
               (score == 0.0 ? 50.0 : 0.0);
    }
    // Default FSRS-6 weights, not the user's own parameters.
    static const FsrsMemory kDefaultMemory;
    const std::int64_t minutes = (now.micros - word.lastRepetitionDate.micros) / Instant::kMicrosPerMinute;
    const double recall = kDefaultMemory.recall(*word.memoryStability, static_cast<double>(minutes) / 1440.0);
    return 300.0 * (1.0 - recall);
}
}  // namespace

std::vector<WordRef> LearningManagerHelper::selectPriorityWords(const std::vector<WordRef>& words, std::size_t count) {
    const Instant now = clockPod().now();
    std::vector<std::pair<double, std::size_t>> ranked;
    ranked.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) ranked.emplace_back(calculateWordPriority(*words[i], now), i);
    count = std::min(count, ranked.size());
    const auto higher = [](const auto& a, const auto& b) { return a.first > b.first; };
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end(), higher);
    std::vector<WordRef> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(words[ranked[i].second]);
    return out;
}

namespace {

// The `limit` highest-priority entries of a stream of (priority, position), chosen and
// ordered exactly as std::partial_sort by higher priority over the whole stream leaves them:
// a heap of the first `limit` entries, each later entry above the heap's lowest taking its
// place the way the standard library's heap selection does, then a heap sort. It holds only
// `limit` entries. Until more than `limit` entries came they stay in their arrival order.
class PrioritySelection {
public:
    using Entry = std::pair<double, std::size_t>;

    explicit PrioritySelection(std::size_t limit) : limit_(limit) { entries_.reserve(limit); }

    // Whether an entry of at most this priority would change nothing: more than `limit`
    // entries came and the lowest kept one is not below it.
    bool ignores(double priority) const { return overflowed_ && !(priority > entries_.front().first); }

    void add(double priority, std::size_t position) {
        const Entry entry{priority, position};
        if (!overflowed_) {
            if (entries_.size() < limit_) {
                entries_.push_back(entry);
                return;
            }
            std::make_heap(entries_.begin(), entries_.end(), higher);
            overflowed_ = true;
        }
        if (higher(entry, entries_.front())) replaceLowest(entry);
    }

    // By priority, highest first, when more than `limit` entries came; else as they came.
    std::vector<Entry> take() && {
        if (overflowed_) std::sort_heap(entries_.begin(), entries_.end(), higher);
        return std::move(entries_);
    }

private:
    static bool higher(const Entry& a, const Entry& b) { return a.first > b.first; }

    // The heap's top (its lowest entry) leaves and `value` comes in: the hole walks down to a
    // leaf along the lower-ranked children, then `value` climbs back up from there. These are
    // the steps of the standard library's heap selection (libstdc++'s __adjust_heap), so
    // equal priorities end up where std::partial_sort would put them.
    void replaceLowest(const Entry& value) {
        Entry* const heap = entries_.data();
        const auto len = static_cast<std::ptrdiff_t>(entries_.size());
        std::ptrdiff_t hole = 0;
        std::ptrdiff_t child = 0;
        while (child < (len - 1) / 2) {
            child = 2 * (child + 1);
            if (higher(heap[child], heap[child - 1])) --child;
            heap[hole] = heap[child];
            hole = child;
        }
        if ((len & 1) == 0 && child == (len - 2) / 2) {
            child = 2 * (child + 1);
            heap[hole] = heap[child - 1];
            hole = child - 1;
        }
        std::ptrdiff_t parent = (hole - 1) / 2;
        while (hole > 0 && higher(heap[parent], value)) {
            heap[hole] = heap[parent];
            hole = parent;
            parent = (hole - 1) / 2;
        }
        heap[hole] = value;
    }

    std::size_t limit_;
    bool overflowed_ = false;
    std::vector<Entry> entries_;
};

// No priority of the term is above this, and it needs only the memory state and the next
// review: an FSRS term's priority is 300 (1 - recall) with recall at least 0; for the others
// the history part, 2 clamp(25 - score) plus 50 for a score of 0, is at most 100, and a sum
// of larger parts never rounds below one of smaller parts.
double priorityCeiling(const WordIsar& w, Instant now) {
    if (w.memoryStability) return 300.0;
    const std::int64_t overdueHours = (now.micros - w.nextRepetitionDate.micros) / Instant::kMicrosPerHour;
    return 0.5 * static_cast<double>(overdueHours) + 50.0 + 50.0;
}

}  // namespace

std::vector<WordRef> LearningManagerHelper::prepareWordsByMode(const std::vector<WordRef>& words,
                                                               FlashcardLearningDeckFillingMode mode,
                                                               std::int64_t limit) {
    // One pass doing the filling mode, the content check and the priority, as
    // filterWordsForLearningMode, hasDisplayableLearningContent and calculateWordPriority.
    const Instant now = clockPod().now();
    const bool onlyDue = mode == FlashcardLearningDeckFillingMode::spacedRepetition;
    const std::size_t n = words.size();
    std::vector<WordRef> out;
    if (limit <= 0) {
        std::vector<std::size_t> kept;
        kept.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The deck is large and its records big; fetching the next records and their texts
            // ahead keeps the pass from waiting on memory one term at a time.
            if (i + 2 * kPrefetchAhead < n) prefetchRecord(*words[i + 2 * kPrefetchAhead]);
            if (i + kPrefetchAhead < n) prefetchTexts(*words[i + kPrefetchAhead]);
            const WordIsar& w = *words[i];
            if (onlyDue && !(w.nextRepetitionDate < now)) continue;
            if (scanHistory(w.repetitions).learned) continue;
            if (!hasTermText(w) && !hasTranslationText(w)) continue;
            kept.push_back(i);
        }
        out.reserve(kept.size());
        for (const std::size_t i : kept) out.push_back(words[i]);
        return out;
    }

    // A limited lesson keeps only its `limit` terms of highest priority. Once that many came,
    // a term whose priority cannot pass the lowest of them is passed over from its next
    // review and memory state alone, without reading its history or texts, and neither are
    // fetched ahead: on a large deck most terms end there.
    PrioritySelection top(std::min(static_cast<std::size_t>(limit), n));
    const auto mayEnter = [&](const WordIsar& w) {
        return (!onlyDue || w.nextRepetitionDate < now) && !top.ignores(priorityCeiling(w, now));
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 4 * kPrefetchAhead < n) prefetchPriorityFields(*words[i + 4 * kPrefetchAhead]);
        if (i + 2 * kPrefetchAhead < n) {
            const WordIsar& ahead = *words[i + 2 * kPrefetchAhead];
            if (mayEnter(ahead)) prefetchRecord(ahead);
        }
        if (i + kPrefetchAhead < n) {
            const WordIsar& ahead = *words[i + kPrefetchAhead];
            if (mayEnter(ahead)) prefetchTexts(ahead);
        }
        const WordIsar& w = *words[i];
        if (onlyDue && !(w.nextRepetitionDate < now)) continue;
        if (top.ignores(priorityCeiling(w, now))) continue;
        const HistoryScan history = scanHistory(w.repetitions);
        if (history.learned) continue;
        const double priority = priorityWithScore(w, history.score, now);
        if (top.ignores(priority)) continue;
        if (!hasTermText(w) && !hasTranslationText(w)) continue;
        top.add(priority, i);
    }
    const std::vector<PrioritySelection::Entry> chosen = std::move(top).take();
    out.reserve(chosen.size());
    for (const auto& [priority, i] : chosen) out.push_back(words[i]);
    return out;
}

std::vector<WordRef> LearningManagerHelper::orderWordsForSession(const std::vector<WordRef>& words,
                                                                 FlashcardLearningOrder order) {
    std::vector<WordRef> out = words;
    if (order == FlashcardLearningOrder::random) {
        shuffle(out);
        return out;
    }
    // Keys read once per term: new terms first, then by next review.
    std::vector<std::tuple<bool, std::int64_t, std::size_t>> keys;
    keys.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i + kPrefetchAhead < words.size()) prefetchRecord(*words[i + kPrefetchAhead]);
        keys.emplace_back(!words[i]->repetitions.isEmpty(), words[i]->nextRepetitionDate.micros, i);
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (std::size_t i = 0; i < keys.size(); ++i) out[i] = words[std::get<2>(keys[i])];
    return out;
}

std::vector<double> LearningManagerHelper::recalculateProportions(const std::vector<double>& weights) {
    if (weights.empty()) return {};
    double total = 0;
    for (double w : weights) total += w;
    if (total == 0) return std::vector<double>(weights.size(), 0.0);
    std::vector<double> shares;
    shares.reserve(weights.size());
    double sum = 0;
    for (double w : weights) {
        shares.push_back(w / total);
        sum += shares.back();
    }
    if (sum != 1.0) {
        const double corrected = shares.back() - (sum - 1.0);
        shares.back() = QString::number(corrected, 'f', 2).toDouble();
    }
    return shares;
}

CardRef LearningManagerHelper::createBaseCard(const WordRef& word, CardType type) {
    switch (type) {
        case CardType::originFirst: return std::make_shared<OriginFirstCard>(word);
        case CardType::translationFirst: return std::make_shared<TranslationFirstCard>(word);
        case CardType::soundOnly: return std::make_shared<SoundOnlyCard>(word);
        case CardType::typingMode: return std::make_shared<TypingModeCard>(word);
        default: break;
    }
    throw std::invalid_argument("type: Expected a base card type");
}

std::size_t LearningManagerHelper::calculateSpecialCardsCount(std::size_t wordsCount) {
    if (wordsCount == 0) return 0;
    return std::max<std::size_t>(wordsCount / 8, 1);
}

std::vector<CardRef> LearningManagerHelper::createMatchPairsCards(const std::vector<WordRef>& words,
                                                                  const FlashcardLearningPreferences& prefs,
                                                                  std::optional<std::size_t> cardsCount) {
    constexpr std::size_t kPerCard = 5;
    std::vector<CardRef> cards;
    if (!prefs.cardTypeMatchPairs || words.size() < kPerCard) return cards;
    std::vector<WordRef> shuffled = words;
    shuffle(shuffled);
    const std::size_t count = cardsCount.value_or(calculateSpecialCardsCount(words.size()));
    const std::size_t n = shuffled.size();
    for (std::size_t k = 0; k < count; ++k) {
        std::vector<WordRef> group;
        group.reserve(kPerCard);
        for (std::size_t j = 0; j < kPerCard; ++j) group.push_back(shuffled[(kPerCard * k + j) % n]);
        cards.push_back(std::make_shared<MatchPairsCard>(std::move(group)));
    }
    return cards;
}

namespace {

// The one-of-four cards over `words`; their facts, when given, are not worked out again.
std::vector<CardRef> oneOfFourCards(const std::vector<WordRef>& words, const std::vector<TermFacts>* wordFacts,
                                    const FlashcardLearningPreferences& prefs, bool noBasicCards,
                                    std::optional<std::size_t> cardsCount,
                                    const LearningManagerHelper::SuitableWords& suitableWords) {
    constexpr std::size_t kMinimumCandidates = 4;
    std::vector<CardRef> cards;
    std::vector<CardType> types;
    if (prefs.cardTypeOneOfFourTranslation) types.push_back(CardType::oneOfFourTranslation);
    if (prefs.cardTypeOneOfFourTerm) types.push_back(CardType::oneOfFourTerm);
    if (types.empty() || words.size() <= 3) return cards;

    const std::size_t count = cardsCount.value_or(LearningManagerHelper::calculateSpecialCardsCount(words.size()));
    std::vector<TermFacts> ownFacts;  // worked out only when a fallback needs them and none were given
    const std::vector<TermFacts>* facts = &ownFacts;
    std::map<CardType, std::vector<WordRef>> candidatesByType;
    std::map<CardType, QuestionWalk> walks;
    for (std::size_t k = 0; k < count; ++k) {
        const CardType type = types[k % types.size()];
        auto it = candidatesByType.find(type);
        if (it == candidatesByType.end()) {
            auto s = suitableWords.find(type);
            const std::vector<WordRef>& suitable = s == suitableWords.end() ? words : s->second;
            if (suitable.size() < kMinimumCandidates && noBasicCards && facts->empty()) {
                if (wordFacts) {
                    facts = wordFacts;
                } else {
                    ownFacts = factsOfAll(words);
                }
            }
            std::vector<WordRef> playableWords;
            std::vector<WordRef> candidates = resolveSpecialCardWords(words, *facts, noBasicCards, kMinimumCandidates,
                                                                      suitable, type, playableWords);
            shuffle(candidates);
            it = candidatesByType.emplace(type, std::move(candidates)).first;
        }
        const std::vector<WordRef>& candidates = it->second;
        if (candidates.size() <= 3) continue;

        const WordRef question = nextQuestionWord(candidates, walks[type]);
        const std::vector<WordRef> others = pickDistractors(candidates, question, 3);
        std::vector<WordRef> four{question};
        four.insert(four.end(), others.begin(), others.end());
        if (type == CardType::oneOfFourTranslation) {
            cards.push_back(std::make_shared<OneOfFourTranslationCard>(std::move(four)));
        } else {
            cards.push_back(std::make_shared<OneOfFourTermCard>(std::move(four)));
        }
    }
    return cards;
}

}  // namespace

std::vector<CardRef> LearningManagerHelper::createOneOfFourCards(const std::vector<WordRef>& words,
                                                                 const FlashcardLearningPreferences& prefs,
                                                                 bool noBasicCards,
                                                                 std::optional<std::size_t> cardsCount,
                                                                 const SuitableWords& suitableWords) {
    return oneOfFourCards(words, nullptr, prefs, noBasicCards, cardsCount, suitableWords);
}

std::vector<CardRef> LearningManagerHelper::mergeSpecialCards(const std::vector<CardRef>& cards,
                                                              const std::vector<CardRef>& specialCards) {
    if (specialCards.empty()) return cards;
    if (cards.empty()) return specialCards;
    constexpr std::size_t kEvery = 8;
    std::vector<CardRef> out;
    out.reserve(cards.size() + specialCards.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i > 0 && i % kEvery == 0 && next < specialCards.size()) out.push_back(specialCards[next++]);
        out.push_back(cards[i]);
    }
    out.insert(out.end(), specialCards.begin() + static_cast<std::ptrdiff_t>(next), specialCards.end());
    return out;
}

std::vector<WordRef> LearningManagerHelper::extractScheduledWords(const std::vector<CardRef>& cards) {
    std::vector<WordRef> saved;
    // Open addressing: one allocation per span of ids instead of one node per id.
    QSet<qint64> ids;
    ids.reserve(static_cast<qsizetype>(cards.size()));
    std::vector<WordRef> unsaved;
    std::unordered_set<const WordIsar*> objects;
    auto visit = [&](const WordRef& w) {
        if (!w) return;
        if (w->id != kUnsavedRecordId) {
            const qsizetype before = ids.size();
            ids.insert(w->id);
            if (ids.size() != before) saved.push_back(w);
        } else if (saved.empty() && objects.insert(w.get()).second) {
            unsaved.push_back(w);
        }
    };
    for (const auto& card : cards) {
        visit(card->word());
        if (auto words = card->words()) {
            for (const auto& w : *words) visit(w);
        }
    }
    return saved.empty() ? unsaved : saved;
}

namespace {

// The plan over terms that all have a text or a translation to show, with their facts.
LearningStackPlan stackPlanOf(const std::vector<WordRef>& words, const std::vector<TermFacts>& facts,
                              const FlashcardLearningPreferences& prefs, bool isScriptBasedLanguage) {
    using Helper = LearningManagerHelper;
    const CardSuitabilityPlan plan = buildCardSuitabilityPlan(words, facts, prefs, isScriptBasedLanguage);
    std::vector<CardRef> merged = distributeWords(words, facts, plan);
    const bool noBasicCards = merged.empty();

    std::vector<CardRef> matchPairsCards;
    std::vector<WordRef> playableMatchWords;
    const std::vector<WordRef>& matchWords =
        resolveSpecialCardWords(words, facts, noBasicCards, 5, plan.suitableWordsFor(CardType::matchPairs),
                                CardType::matchPairs, playableMatchWords);
    if (plan.hasSpecial(CardType::matchPairs)) {
        std::optional<std::size_t> count;
        if (noBasicCards) {
            const std::size_t n = matchWords.size();
            count = n >= 5 ? (n + 4) / 5 : 0;
        }
        matchPairsCards = Helper::createMatchPairsCards(matchWords, prefs, count);
    }

    std::vector<CardRef> oneOfFour;
    if (plan.hasSpecial(CardType::oneOfFourTranslation) || plan.hasSpecial(CardType::oneOfFourTerm)) {
        oneOfFour = oneOfFourCards(words, &facts, prefs, noBasicCards,
                                   noBasicCards ? std::optional(words.size()) : std::nullopt, plan.suitableWords);
    }

    // Each merge lets go of the lists it was made of (the basic cards are merged in place).
    for (std::vector<CardRef>* special : {&matchPairsCards, &oneOfFour}) {
        if (!special->empty()) merged = Helper::mergeSpecialCards(merged, *special);
        std::vector<CardRef>().swap(*special);
    }
    LearningStackPlan result;
    result.scheduledWords = Helper::extractScheduledWords(merged);
    result.cards = std::move(merged);
    return result;
}

}  // namespace

LearningStackPlan LearningManagerHelper::buildStackPlan(const std::vector<WordRef>& orderedWords,
                                                        const FlashcardLearningPreferences& prefs,
                                                        bool isScriptBasedLanguage) {
    std::vector<WordRef> words;
    std::vector<TermFacts> facts;
    words.reserve(orderedWords.size());
    facts.reserve(orderedWords.size());
    for (std::size_t i = 0; i < orderedWords.size(); ++i) {
        if (i + 2 * kPrefetchAhead < orderedWords.size()) prefetchRecord(*orderedWords[i + 2 * kPrefetchAhead]);
        if (i + kPrefetchAhead < orderedWords.size()) prefetchTexts(*orderedWords[i + kPrefetchAhead]);
        const WordRef& w = orderedWords[i];
        TermFacts f = factsOf(*w);
        if (!f.text && !f.translation) continue;
        words.push_back(w);
        facts.push_back(f);
    }
    return stackPlanOf(words, facts, prefs, isScriptBasedLanguage);
}

LearningStackPlan LearningManagerHelper::buildStackPlan(const std::vector<WordRef>& orderedWords,
                                                        const std::vector<TermPlanFacts>& planFacts,
                                                        const FlashcardLearningPreferences& prefs,
                                                        bool isScriptBasedLanguage) {
    if (planFacts.size() != orderedWords.size()) throw std::invalid_argument("planFacts: one per term expected");
    const auto shows = [](const TermPlanFacts& f) { return f.text || f.translation; };
    // The terms given mostly all have something to show: then they are planned on as given.
    const bool allShow = std::all_of(planFacts.begin(), planFacts.end(), shows);
    std::vector<WordRef> words;
    std::vector<TermFacts> facts;
    if (!allShow) words.reserve(orderedWords.size());
    facts.reserve(orderedWords.size());
    for (std::size_t i = 0; i < orderedWords.size(); ++i) {
        const TermPlanFacts& f = planFacts[i];
        if (!shows(f)) continue;
        if (!allShow) words.push_back(orderedWords[i]);
        facts.push_back({f.text, f.translation, f.score});
    }
    return stackPlanOf(allShow ? orderedWords : words, facts, prefs, isScriptBasedLanguage);
}

LearningManagerHelper::TermPlanFacts LearningManagerHelper::planFactsOf(const WordIsar& word) {
    const HistoryScan history = scanHistory(word.repetitions);
    return {word.nextRepetitionDate, history.score, history.learned, hasTermText(word), hasTranslationText(word)};
}

std::vector<LearningManagerHelper::TermPlanFacts> LearningManagerHelper::planFactsOf(const std::vector<WordRef>& words) {
    std::vector<TermPlanFacts> out;
    out.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i + 2 * kPrefetchAhead < words.size()) prefetchRecord(*words[i + 2 * kPrefetchAhead]);
        if (i + kPrefetchAhead < words.size()) prefetchTexts(*words[i + kPrefetchAhead]);
        out.push_back(planFactsOf(*words[i]));
    }
    return out;
}

std::vector<std::size_t> LearningManagerHelper::unlimitedLessonPositions(const std::vector<TermPlanFacts>& facts,
                                                                        FlashcardLearningDeckFillingMode mode) {
    const Instant now = clockPod().now();
    const bool onlyDue = mode == FlashcardLearningDeckFillingMode::spacedRepetition;
    std::vector<std::size_t> kept;
    kept.reserve(facts.size());
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const TermPlanFacts& f = facts[i];
        if (onlyDue && !(f.nextRepetitionDate < now)) continue;
        if (f.learned) continue;
        if (!f.text && !f.translation) continue;
        kept.push_back(i);
    }
    return kept;
}

std::optional<std::size_t> LearningManagerHelper::nextDueForReviewPosition(const std::vector<TermPlanFacts>& facts) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const TermPlanFacts& f = facts[i];
        if (f.learned || !(f.text || f.translation)) continue;
        if (!best || !(facts[*best].nextRepetitionDate < f.nextRepetitionDate)) best = i;
    }
    return best;
}

WordRef LearningManagerHelper::findNextWordDueForReview(const std::vector<WordRef>& words) {
    WordRef best;
    for (const auto& w : words) {
        if (WordIsarX::isLearned(*w) || !hasDisplayableLearningContent(*w)) continue;
        if (!best || !(best->nextRepetitionDate < w->nextRepetitionDate)) best = w;
    }
    return best;
}

std::vector<LearningSessionWordOutcome> LearningManagerHelper::resolveMatchPairsOutcomes(
    const std::vector<WordRef>& words, const std::map<std::int64_t, int>& mistakesByWordId) {
    return RepetitionActions::resolveMatchPairsOutcomes(words, mistakesByWordId);
}

}  // namespace tavirol
