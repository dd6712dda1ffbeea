/*
 * Loads the map's words with their coordinates and joins them with dictionary texts and the
 * learning state of the user's deck. WordCoordinates parses the table once, withTexts fills in the
 * texts, and withLearningProgress looks those texts up in a WordsLearningProgress, a sorted array
 * made from the deck. The texts must come first, because a word without one stays unknown.
 * WordsLearningProgressSource holds the array for the current deck, discards it on each deck
 * change and rebuilds it on demand, either at once through value() or on a worker through
 * builtValue().
 */
#include "features/universe_map/models/universe_map_term.h"

#include "base/async/in_background.h"
#include "platform/host_assets.h"
#include "services/logger/logger_service.h"
#include "shared/models/text_display.h"
#include "shared/services/words_service.h"
#include "shared/utils/csv_reader.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace tavirol {

TermLexicalCategory UniverseMapTerm::lexicalCategory() const {
    // The part of speech follows the last underscore, so underscores inside the word do no harm:
    // "look_up_verb" gives "verb". A key without an underscore is passed on whole.
    const qsizetype at = dictionaryKey.lastIndexOf(QLatin1Char('_'));
    return TermLexicalCategories::fromString(at < 0 ? dictionaryKey : dictionaryKey.mid(at + 1));
}

bool UniverseMapTerm::isProductWord() const { return dictionaryKey == kUniverseMapProductKey; }

namespace {
// The part of a key made of a text of no key's form: no part of speech.
constexpr auto kNoCategory = static_cast<TermLexicalCategory>(-1);
}  // namespace

// Splits "2", a part of speech's name, "_3" and the text: with a part of speech named noun,
// "2noun_3house" gives the text "house". Whatever does not fit this form stays whole as the text
// with no category, so stringValue() returns it unchanged.
TermUniqueKey::TermUniqueKey(const QString& stringValue) : text(stringValue), category(kNoCategory) {
    if (!stringValue.startsWith(QLatin1Char('2'))) return;
    // The first "_3" separates, so a later one belongs to the text: "2noun_3a_3b" has the text
    // "a_3b".
    const qsizetype at = stringValue.indexOf(QLatin1String("_3"), 1);
    if (at < 0) return;
    const QStringView name = QStringView(stringValue).mid(1, at - 1);
    // Stored numbers are tried from 0 upwards until one is not given back by fromStored; a gap in
    // the numbering would hide the names after it.
    for (int i = 0;; ++i) {
        const auto c = static_cast<TermLexicalCategory>(i);
        if (TermLexicalCategories::fromStored(i) != c) return;  // past the last part of speech
        if (name == TermLexicalCategories::name(c)) {
            text = stringValue.mid(at + 2);
            category = c;
            return;
        }
    }
}

QString TermUniqueKey::stringValue() const {
    if (category == kNoCategory) return text;
    return QStringLiteral("2") + TermLexicalCategories::name(category) + QStringLiteral("_3") + text;
}

namespace {

// The order of the progress map's keys: the text's hash (fixed, not seeded per run), the part
// of speech, the text.
quint32 progressHash(const QString& text) { return static_cast<quint32>(qHash(text, 0)); }

// Different hashes settle the order without reading the texts; category and text decide ties, so
// two texts with the same hash remain separate keys. As a template it compares entries with each
// other and with a probe.
template <class A, class B>
bool progressKeyLess(const A& a, const B& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (a.category != b.category) return a.category < b.category;
    return a.text < b.text;
}

// Must test the same fields as progressKeyLess, or finish() would misjudge repeated keys and
// find() would miss entries.
template <class A, class B>
bool progressKeyEqual(const A& a, const B& b) {
    return a.hash == b.hash && a.category == b.category && a.text == b.text;
}

// A key prepared for one lookup. It borrows the text by reference, so it must not outlive the key
// it was made from.
struct ProgressProbe {
    const QString& text;
    quint32 hash;
    TermLexicalCategory category;
};

}  // namespace

WordsLearningProgress::Builder::Builder(std::size_t expected) { entries_.reserve(expected); }

// Repeated keys are simply appended; finish() keeps the last, so the order of the calls decides
// which mark wins.
void WordsLearningProgress::Builder::insert(const TermUniqueKey& key, const WordLearningMark& mark) {
    entries_.push_back(Entry{key.text, progressHash(key.text), key.category, mark});
}

WordsLearningProgress WordsLearningProgress::Builder::finish() && {
    const std::size_t n = entries_.size();
    // The entries in key order, equal keys in the order they came; of each key the last stays.
    std::vector<quint32> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<quint32>(i);
    // The arrival index breaks ties, which std::sort alone would leave in no fixed order; "the
    // last stays" depends on it.
    std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
        if (progressKeyLess(entries_[a], entries_[b])) return true;
        if (progressKeyLess(entries_[b], entries_[a])) return false;
        return a < b;
    });
    // Where each entry goes: the kept ones to the front in key order, the replaced ones behind.
    std::vector<quint32> target(n);
    // Kept entries are numbered from the front, replaced ones from the back. For arrivals A, B, A′
    // with A and A′ equal and A before B, the order is 0, 2, 1 and the targets become 2, 1, 0: A′
    // and B take the first two places and A goes last.
    quint32 kept = 0;
    auto replaced = static_cast<quint32>(n);
    for (std::size_t k = 0; k < n; ++k) {
        const quint32 i = order[k];
        const bool last = k + 1 == n || !progressKeyEqual(entries_[order[k + 1]], entries_[i]);
        target[i] = last ? kept++ : --replaced;
    }
    order = {};
    // Moved in place along the permutation's cycles.
    for (std::size_t i = 0; i < n; ++i) {
        // target[i] always belongs to the entry now at i, so both are swapped together. Each swap
        // puts one entry in its final place, so the loop ends without needing a second array of
        // entries.
        while (target[i] != i) {
            const quint32 j = target[i];
            std::swap(entries_[i], entries_[j]);
            std::swap(target[i], target[j]);
        }
    }
    entries_.resize(kept);
    // Much room left over (many empty or repeated texts) is given back.
    if (entries_.capacity() / 4 > entries_.size()) entries_.shrink_to_fit();
    WordsLearningProgress progress;
    progress.entries_ = std::move(entries_);
    return progress;
}

// Binary search over the sorted entries. The pointer leads into the map and is valid only until
// the map is replaced or destroyed.
const WordLearningMark* WordsLearningProgress::find(const TermUniqueKey& key) const {
    const ProgressProbe probe{key.text, progressHash(key.text), key.category};
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), probe,
                                     [](const Entry& e, const ProgressProbe& p) { return progressKeyLess(e, p); });
    // lower_bound gives the first entry not less than the probe, which may be another key or the
    // end.
    if (it == entries_.end() || !progressKeyEqual(*it, probe)) return nullptr;
    return &it->mark;
}

// A missing key gives a default mark, which looks like a stored default; use find() where the
// difference matters.
WordLearningMark WordsLearningProgress::value(const TermUniqueKey& key) const {
    const WordLearningMark* mark = find(key);
    return mark ? *mark : WordLearningMark();
}

namespace UniverseMapWords {

namespace {

std::optional<double> universeMapCoordinate(const QString& field) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]*\\.[0-9]+$"));
    if (!decimal.match(field).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = field.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace

// The first record is taken as the header and skipped. One bad record throws and discards the
// whole table; fields after the third are ignored. The words keep the file's order.
std::vector<UniverseMapTerm> parseCoordinates(const QByteArray& utf8) {
    const std::vector<QStringList> rows = readCsvRows(utf8);
    std::vector<UniverseMapTerm> out;
    // For an empty table the unsigned size() − 1 would wrap round to a huge reservation.
    if (rows.size() > 1) out.reserve(rows.size() - 1);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        // Records are counted from 1 with the header included, so i = 1 is reported as record 2.
        const QString where = QStringLiteral(" in record ") + QString::number(i + 1);
        if (row.size() < 3) throw UniverseMapCoordinatesError(QStringLiteral("too few fields") + where);
        if (row[0].isEmpty()) throw UniverseMapCoordinatesError(QStringLiteral("no key") + where);
        const auto x = universeMapCoordinate(row[1]);
        const auto y = universeMapCoordinate(row[2]);
        if (!x || !y) throw UniverseMapCoordinatesError(QStringLiteral("coordinates are not decimal numbers") + where);
        UniverseMapTerm term;
        term.x = *x;
        term.y = *y;
        term.dictionaryKey = row[0];
        out.push_back(std::move(term));
    }
    return out;
}

namespace {

void addToProgress(WordsLearningProgress::Builder& progress, const WordLearningMark& mark, TermLexicalCategory category,
                   const QString& text, const QString& translation) {
    // Both sides are entered under the same mark, so a map word is found whether its text is the
    // term's text or its translation.
    for (const QString* side : {&text, &translation}) {
        // withLearningProgress folds the case of the map's text too; unfolded keys here would miss
        // capitalised words. Blank sides are skipped so that they do not make an empty key.
        const QString folded = side->trimmed().toCaseFolded();
        if (folded.isEmpty()) continue;
        progress.insert(TermUniqueKey{folded, category}, mark);
    }
}

void addToProgress(WordsLearningProgress::Builder& progress, const WordLearningSource& source) {
    if (const auto& details = source.information) {
        addToProgress(progress, source.mark, details->lexicalCategory, details->text, details->translation);
        return;
    }
    // A source with neither details nor own texts adds nothing. Own texts go in under the unknown
    // part of speech, the key that withLearningProgress tries second.
    if (!source.ownTexts) return;
    // The term's own texts as it shows them (WordIsarX::displayText of a term without details).
    addToProgress(progress, source.mark, TermLexicalCategory::unknown,
                  TextDisplay::displayForm(nullptr, source.ownTexts->text),
                  TextDisplay::displayForm(nullptr, source.ownTexts->translation));
}

// What the map reads of one term: its details when it has them, else its own texts.
WordLearningSource learningSourceOf(const WordIsar& term) {
    WordLearningSource source;
    source.mark = WordLearningMark(term);
    if (term.information) {
        source.information = term.information;
    } else {
        source.ownTexts = WordLearningTexts{term.text, term.translation};
    }
    return source;
}

}  // namespace

WordsLearningProgress buildProgress(const std::vector<WordIsar>& deck) {
    // Each term adds at most two entries, its text and its translation, so the builder's storage
    // need not grow.
    WordsLearningProgress::Builder progress(deck.size() * 2);
    for (const WordIsar& term : deck) addToProgress(progress, learningSourceOf(term));
    return std::move(progress).finish();
}

WordsLearningProgress buildProgress(const std::vector<WordRef>& deck) { return buildProgress(learningSourcesOf(deck)); }

WordsLearningProgress buildProgress(std::vector<WordLearningSource>&& sources) {
    WordsLearningProgress::Builder progress(sources.size() * 2);
    for (const WordLearningSource& source : sources) addToProgress(progress, source);
    // Frees the copied sources before finish() allocates its sorting tables, which lowers the peak
    // of memory; clear() would keep the storage.
    std::vector<WordLearningSource>().swap(sources);
    return std::move(progress).finish();
}

std::vector<WordLearningSource> learningSourcesOf(const std::vector<WordRef>& deck) {
    std::vector<WordLearningSource> out;
    out.reserve(deck.size());
    for (const WordRef& term : deck)
        if (term) out.push_back(learningSourceOf(*term));
    return out;
}

std::vector<UniverseMapTerm> withTexts(const std::vector<UniverseMapTerm>& words,
                                       const std::function<DictionaryTermRef(const QString&)>& rowByKey,
                                       const QString& language) {
    const QString code = LocaleCode::canonicalLanguage(language);
    std::vector<UniverseMapTerm> out;
    out.reserve(words.size());
    for (const UniverseMapTerm& word : words) {
        // Works on a copy, so a word with no dictionary row or no translation keeps the text it
        // came in with. The product word has one fixed text for all languages.
        UniverseMapTerm next = word;
        if (word.isProductWord()) {
            next.text = kUniverseMapProductText;
        } else if (const DictionaryTermRef row = rowByKey ? rowByKey(word.dictionaryKey) : nullptr) {
            if (auto translated = row->getTranslation(code)) next.text = *translated;
        }
        out.push_back(std::move(next));
    }
    return out;
}

std::vector<UniverseMapTerm> withLearningProgress(const std::vector<UniverseMapTerm>& words,
                                                  const WordsLearningProgress& progress, Instant now) {
    std::vector<UniverseMapTerm> out;
    out.reserve(words.size());
    for (const UniverseMapTerm& word : words) {
        UniverseMapTerm next = word;
        // The old state is cleared first, so a word that has left the deck becomes unknown again.
        next.variation = UniverseMapWordVariation::unknown;
        next.deckTermId.reset();
        if (word.text) {
            const QString folded = word.text->toCaseFolded();
            const WordLearningMark* it = progress.find(TermUniqueKey{folded, word.lexicalCategory()});
            // The exact part of speech has priority; the unknown one then catches deck terms
            // stored without details.
            if (!it) it = progress.find(TermUniqueKey{folded, TermLexicalCategory::unknown});
            if (it) {
                next.deckTermId = it->id;
                // Due means strictly before now: a repetition at exactly now still counts as
                // fresh. The state is fixed at this moment, so it has to be computed again as time
                // passes.
                next.variation = it->nextRepetitionDate.micros < now.micros ? UniverseMapWordVariation::readyToLearn
                                                                           : UniverseMapWordVariation::freshInMemory;
            }
        }
        out.push_back(std::move(next));
    }
    return out;
}

}  // namespace UniverseMapWords

WordCoordinates::WordCoordinates() : WordCoordinates(hostAssetsPod().path(QStringLiteral("data/list_coordinates.csv"))) {}

WordCoordinates::WordCoordinates(QString path) : path_(std::move(path)) {}

// The file is read on the first call only. The outcome is kept either way: later calls get the
// same list or the same exception, even if the file has changed since. The reference is valid as
// long as this object lives.
const std::vector<UniverseMapTerm>& WordCoordinates::words() {
    if (failure_) std::rethrow_exception(failure_);
    if (words_) return *words_;
    try {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            throw UniverseMapCoordinatesError(QStringLiteral("cannot read ") + path_ + QStringLiteral(": ") +
                                              file.errorString());
        words_ = UniverseMapWords::parseCoordinates(file.readAll());
    } catch (...) {
        failure_ = std::current_exception();
        throw;
    }
    return *words_;
}

const Pod<WordCoordinates> wordCoordinatesProvider([] { return std::make_shared<WordCoordinates>(); });

namespace {

// Frees a map that nobody reads any more: a large one on a deck worker.
void dropProgress(WordsLearningProgress progress) {
    constexpr qsizetype kFreedByWorkerFrom = 4000;
    // A small map is freed right here, when the parameter goes out of scope.
    if (progress.size() < kFreedByWorkerFrom) return;
    deckWork([progress = std::move(progress)]() mutable { progress = {}; });
}

const DevLogger& wordsLearningProgressLog() {
    static const DevLogger log(QStringLiteral("WordsLearningProgress"));
    return log;
}

}  // namespace

WordsLearningProgressSource::WordsLearningProgressSource() {
    connect(&wordsServicePod(), &WordsService::changed, this, [this] {
        // Everything is marked out of date before the signal goes out, so a listener that reads in
        // its slot gets the new deck. Marks found in the old map must not be used after this.
        stale_ = true;
        ++deckVersion_;
        // Nothing reads the previous map again.
        dropProgress(std::exchange(value_, {}));
        emit changed();
    });
}

// Builds on the calling thread when out of date, without emitting changed. If the build throws,
// stale_ stays set and the next call tries again.
const WordsLearningProgress& WordsLearningProgressSource::value() {
    if (stale_) {
        // The previous map goes first, so that the two are never held at once.
        value_ = {};
        value_ = UniverseMapWords::buildProgress(wordsServicePod().currentDeck());
        stale_ = false;
    }
    return value_;
}

// Never waits: returns null while the map is out of date, and changed() tells when to ask again.
const WordsLearningProgress* WordsLearningProgressSource::builtValue() {
    if (!stale_) return &value_;
    // The version is noted before build() starts, so repeated calls start no second worker for the
    // same deck. The dropped task runs on by itself.
    if (building_ != deckVersion_) {
        building_ = deckVersion_;
        [[maybe_unused]] QCoro::Task<void> started = build(deckVersion_);
    }
    return nullptr;
}

QCoro::Task<void> WordsLearningProgressSource::build(std::uint64_t deckVersion) {
    QPointer<WordsLearningProgressSource> guard(this);
    // Taken here, where the deck's records may change; the worker reads only these copies.
    std::vector<WordLearningSource> sources = UniverseMapWords::learningSourcesOf(wordsServicePod().currentDeck());
    std::optional<WordsLearningProgress> built;
    try {
        // The lambda is mutable so that the copies can be moved into buildProgress and released on
        // the worker.
        QCoro::Task<WordsLearningProgress> building = inDeckWorker(
            [sources = std::move(sources)]() mutable { return UniverseMapWords::buildProgress(std::move(sources)); });
        built = co_await std::move(building);
    } catch (const std::exception& e) {
        wordsLearningProgressLog().error(QStringLiteral("The progress map could not be built"), LogError(e));
    }
    // The object may have been destroyed during the await; no member may be touched before this
    // test.
    if (!guard) co_return;
    // A newer deck may have its own build under way, whose number must stay. After a failure the
    // cleared number lets the next builtValue() try again.
    if (building_ == deckVersion) building_.reset();
    if (!built) co_return;
    // A map of an earlier deck, or one built here meanwhile, is not kept.
    if (!stale_ || deckVersion != deckVersion_) {
        dropProgress(std::move(*built));
        co_return;
    }
    // The map is in place and marked current before the signal, so listeners calling builtValue()
    // get it at once.
    value_ = std::move(*built);
    stale_ = false;
    emit changed();
}

const Pod<WordsLearningProgressSource> wordsLearningProgressProvider(
    [] { return std::make_shared<WordsLearningProgressSource>(); });

}  // namespace tavirol
