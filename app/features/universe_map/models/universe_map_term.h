#pragma once
// The universe map's words: fixed dictionary words at fixed places, read from the host's
// coordinates file, coloured by the user's learning state.
//
// The map works in map units from −5000 to 5000 on both axes, y growing downwards. Every
// word carries the key of a local dictionary row ("ice_cream_noun"); the row gives its text
// in the map's language. A saved term of the current deck matches a word by its text or
// translation (case-folded) and its part of speech, or by text alone when the saved term
// has no part of speech.
#include "base/di/pod.h"
#include "base/errors/app_error.h"
#include "base/time/instant.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/dictionary_term.h"
#include "shared/models/locale_code.h"
#include "shared/models/word_isar.h"
#include "shared/utils/compact_optional.h"
#include "shared/utils/term_lexical_category.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

struct MapEntity {
    double x = 0;
    double y = 0;
    bool operator==(const MapEntity&) const = default;
};

// In this order: a saved term due for review, a saved term not yet due, no saved term.
enum class UniverseMapWordVariation { readyToLearn, freshInMemory, unknown };

struct UniverseMapTerm : MapEntity {
    QString dictionaryKey;
    UniverseMapWordVariation variation = UniverseMapWordVariation::unknown;
    std::optional<QString> text;
    std::optional<std::int64_t> deckTermId;

    // The part of speech named by the key's part after its last "_".
    TermLexicalCategory lexicalCategory() const;
    bool isProductWord() const;

    bool operator==(const UniverseMapTerm&) const = default;
};

// The product itself: the logo near the map's centre. Always shows "tavirol"; a tap on it
// opens nothing.
inline const QString kUniverseMapProductKey = QStringLiteral("tavirol_noun");
inline const QString kUniverseMapProductText = QStringLiteral("tavirol");

// A text and a part of speech, as "2<category>_3<text>" ("2noun_3house"). Two keys are equal
// when their string values are, that is when text and part of speech are (no part of speech's
// name holds "_3"); both compare and hash by the parts, so a key made of a record's text
// shares that text and adds no string of its own.
struct TermUniqueKey {
    QString text;
    TermLexicalCategory category = TermLexicalCategory::unknown;

    TermUniqueKey() = default;
    TermUniqueKey(QString text, TermLexicalCategory category) : text(std::move(text)), category(category) {}
    // The key whose string value this is; a text of no such form is a key equal to no key of
    // a text and a part of speech, and its string value is that text.
    TermUniqueKey(const QString& stringValue);  // NOLINT: implicit on purpose, keys read as texts

    QString stringValue() const;
    bool operator==(const TermUniqueKey& o) const { return category == o.category && text == o.text; }
};
inline size_t qHash(const TermUniqueKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, static_cast<int>(k.category));
}

// What the map reads of a saved term: which one it is and when it is due.
struct WordLearningMark {
    std::int64_t id = kUnsavedRecordId;
    Instant nextRepetitionDate;

    WordLearningMark() = default;
    WordLearningMark(const WordIsar& term)  // NOLINT: implicit on purpose
        : id(term.id), nextRepetitionDate(term.nextRepetitionDate) {}
    bool operator==(const WordLearningMark&) const = default;
};

// The saved term of each key: one list of keys and marks, sorted by key and each key once
// (a hash table of as many keys held about half as much again).
class WordsLearningProgress {
public:
    // Gathers keys in turn, a later mark of a key replacing an earlier one.
    class Builder {
    public:
        // Room for `expected` keys (at most as many are added).
        explicit Builder(std::size_t expected = 0);
        void insert(const TermUniqueKey& key, const WordLearningMark& mark);
        WordsLearningProgress finish() &&;

    private:
        friend class WordsLearningProgress;
        struct Entry {
            QString text;
            quint32 hash = 0;
            TermLexicalCategory category = TermLexicalCategory::unknown;
            WordLearningMark mark;
            bool operator==(const Entry&) const = default;
        };
        std::vector<Entry> entries_;
    };

    WordsLearningProgress() = default;
    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    // The mark of a key; none when the key has none.
    const WordLearningMark* find(const TermUniqueKey& key) const;
    bool contains(const TermUniqueKey& key) const { return find(key) != nullptr; }
    // The mark of a key; a default mark when the key has none.
    WordLearningMark value(const TermUniqueKey& key) const;
    bool operator==(const WordsLearningProgress&) const = default;

private:
    using Entry = Builder::Entry;
    std::vector<Entry> entries_;
};

// A term's own text and translation, for a term without dictionary details.
struct WordLearningTexts {
    QString text;
    QString translation;
};

// What the progress map reads of a saved term, taken from the deck on the thread that owns
// it, so that a worker can build the map while the deck's records change: the mark, the
// dictionary details (shared and never changed) and, for a term without them, its own texts
// (on the heap, as most terms have details).
struct WordLearningSource {
    WordLearningMark mark;
    Linked<TermInformation> information;
    CompactOptional<WordLearningTexts> ownTexts;
};

class UniverseMapCoordinatesError : public AppError {
public:
    using AppError::AppError;
};

namespace UniverseMapWords {

// The coordinates file: comma-separated, the header record skipped, then key, x, y (real
// numbers with a decimal point); further columns are ignored. Throws
// UniverseMapCoordinatesError for a record with an empty key or coordinates that are not
// such numbers; the whole load fails then.
std::vector<UniverseMapTerm> parseCoordinates(const QByteArray& utf8);

// One pass over the deck in deck order: each term under the keys of its trimmed, lower-cased
// text and translation (from its dictionary details when it has them); a later term with
// the same key replaces an earlier one.
WordsLearningProgress buildProgress(const std::vector<WordIsar>& deck);
// The same over the deck's own terms (null entries skipped), without copying them.
WordsLearningProgress buildProgress(const std::vector<WordRef>& deck);
// The same over what the map reads of the deck's terms (learningSourcesOf), the list freed
// once its keys are taken (before they are put in order).
WordsLearningProgress buildProgress(std::vector<WordLearningSource>&& sources);
// What the map reads of each of the deck's terms, in deck order (null entries skipped).
std::vector<WordLearningSource> learningSourcesOf(const std::vector<WordRef>& deck);

// The words' texts in `language` (a language code): "tavirol" for the product word, the
// dictionary row's translation otherwise; a word without a row or translation keeps the
// text it had. Variation and saved-term id stay.
std::vector<UniverseMapTerm> withTexts(const std::vector<UniverseMapTerm>& words,
                                       const std::function<DictionaryTermRef(const QString&)>& rowByKey,
                                       const QString& language);

// The words' learning state from the progress map: the word's shown text (case-folded) with
// its part of speech, else with the category unknown.
std::vector<UniverseMapTerm> withLearningProgress(const std::vector<UniverseMapTerm>& words,
                                                  const WordsLearningProgress& progress, Instant now);

}  // namespace UniverseMapWords

// The coordinates list, loaded once per run and shared by every universe map. A failed load
// stays failed for the run.
class WordCoordinates {
public:
    // Reads the host asset "data/list_coordinates.csv".
    WordCoordinates();
    // Reads the given file (tests).
    explicit WordCoordinates(QString path);
    // Loads on first use; throws the load's failure (again on every later call).
    const std::vector<UniverseMapTerm>& words();

private:
    QString path_;
    std::optional<std::vector<UniverseMapTerm>> words_;
    std::exception_ptr failure_;
};
extern const Pod<WordCoordinates> wordCoordinatesProvider;

// The progress map of the current deck. Rebuilt from scratch, on demand, after every change
// of the deck; `changed` tells that the deck changed (a new map is there to read) and that a
// map built on a worker arrived.
class WordsLearningProgressSource : public QObject {
    Q_OBJECT
public:
    WordsLearningProgressSource();
    // The map of the current deck, built here when it is not built yet.
    const WordsLearningProgress& value();
    // The map of the current deck when it is built; else none, and a deck worker builds it
    // from what the map reads of the deck's terms (`changed` follows when it arrives).
    const WordsLearningProgress* builtValue();

signals:
    void changed();

private:
    QCoro::Task<void> build(std::uint64_t deckVersion);

    WordsLearningProgress value_;
    bool stale_ = true;
    // Deck changes seen, and the one whose map a worker is building.
    std::uint64_t deckVersion_ = 0;
    std::optional<std::uint64_t> building_;
};
extern const Pod<WordsLearningProgressSource> wordsLearningProgressProvider;

}  // namespace tavirol
