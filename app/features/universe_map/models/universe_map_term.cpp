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
#include <utility>

namespace tavirol {

TermLexicalCategory UniverseMapTerm::lexicalCategory() const {
    const qsizetype at = dictionaryKey.lastIndexOf(QLatin1Char('_'));
    return TermLexicalCategories::fromString(at < 0 ? dictionaryKey : dictionaryKey.mid(at + 1));
}

bool UniverseMapTerm::isProductWord() const { return dictionaryKey == kUniverseMapProductKey; }

namespace {
// The part of a key made of a text of no key's form: no part of speech.
constexpr auto kNoCategory = static_cast<TermLexicalCategory>(-1);
}  // namespace

TermUniqueKey::TermUniqueKey(const QString& stringValue) : text(stringValue), category(kNoCategory) {
    if (!stringValue.startsWith(QLatin1Char('2'))) return;
    const qsizetype at = stringValue.indexOf(QLatin1String("_3"), 1);
    if (at < 0) return;
    const QStringView name = QStringView(stringValue).mid(1, at - 1);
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

std::vector<UniverseMapTerm> parseCoordinates(const QByteArray& utf8) {
    const std::vector<QStringList> rows = readCsvRows(utf8);
    std::vector<UniverseMapTerm> out;
    if (rows.size() > 1) out.reserve(rows.size() - 1);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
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

void addToProgress(WordsLearningProgress& progress, const WordLearningMark& mark, TermLexicalCategory category,
                   const QString& text, const QString& translation) {
    for (const QString* side : {&text, &translation}) {
        const QString folded = side->trimmed().toCaseFolded();
        if (folded.isEmpty()) continue;
        progress.insert(TermUniqueKey{folded, category}, mark);
    }
}

void addToProgress(WordsLearningProgress& progress, const WordLearningSource& source) {
    if (const auto& details = source.information) {
        addToProgress(progress, source.mark, details->lexicalCategory, details->text, details->translation);
        return;
    }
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
    WordsLearningProgress progress;
    for (const WordIsar& term : deck) addToProgress(progress, learningSourceOf(term));
    return progress;
}

WordsLearningProgress buildProgress(const std::vector<WordRef>& deck) { return buildProgress(learningSourcesOf(deck)); }

WordsLearningProgress buildProgress(const std::vector<WordLearningSource>& sources) {
    WordsLearningProgress progress;
    progress.reserve(static_cast<qsizetype>(sources.size() * 2));
    for (const WordLearningSource& source : sources) addToProgress(progress, source);
    return progress;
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
        next.variation = UniverseMapWordVariation::unknown;
        next.deckTermId.reset();
        if (word.text) {
            const QString folded = word.text->toCaseFolded();
            auto it = progress.constFind(TermUniqueKey{folded, word.lexicalCategory()});
            if (it == progress.cend()) it = progress.constFind(TermUniqueKey{folded, TermLexicalCategory::unknown});
            if (it != progress.cend()) {
                next.deckTermId = it->id;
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
        stale_ = true;
        ++deckVersion_;
        // Nothing reads the previous map again.
        dropProgress(std::exchange(value_, {}));
        emit changed();
    });
}

const WordsLearningProgress& WordsLearningProgressSource::value() {
    if (stale_) {
        // The previous map goes first, so that the two are never held at once.
        value_ = {};
        value_ = UniverseMapWords::buildProgress(wordsServicePod().currentDeck());
        stale_ = false;
    }
    return value_;
}

const WordsLearningProgress* WordsLearningProgressSource::builtValue() {
    if (!stale_) return &value_;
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
        QCoro::Task<WordsLearningProgress> building =
            inDeckWorker([sources = std::move(sources)] { return UniverseMapWords::buildProgress(sources); });
        built = co_await std::move(building);
    } catch (const std::exception& e) {
        wordsLearningProgressLog().error(QStringLiteral("The progress map could not be built"), LogError(e));
    }
    if (!guard) co_return;
    if (building_ == deckVersion) building_.reset();
    if (!built) co_return;
    // A map of an earlier deck, or one built here meanwhile, is not kept.
    if (!stale_ || deckVersion != deckVersion_) {
        dropProgress(std::move(*built));
        co_return;
    }
    value_ = std::move(*built);
    stale_ = false;
    emit changed();
}

const Pod<WordsLearningProgressSource> wordsLearningProgressProvider(
    [] { return std::make_shared<WordsLearningProgressSource>(); });

}  // namespace tavirol
