#include "features/universe_map/models/universe_map_term.h"

#include "platform/host_assets.h"
#include "shared/services/words_service.h"
#include "shared/utils/csv_reader.h"

#include <QFile>
#include <QRegularExpression>

namespace tavirol {

TermLexicalCategory UniverseMapTerm::lexicalCategory() const {
    const qsizetype at = dictionaryKey.lastIndexOf(QLatin1Char('_'));
    return TermLexicalCategories::fromString(at < 0 ? dictionaryKey : dictionaryKey.mid(at + 1));
}

bool UniverseMapTerm::isProductWord() const { return dictionaryKey == kUniverseMapProductKey; }

QString TermUniqueKey::stringValue() const {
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

void addToProgress(WordsLearningProgress& progress, const WordIsar& term) {
    const bool hasDetails = term.information.has_value();
    const TermLexicalCategory category = hasDetails ? term.information->lexicalCategory : TermLexicalCategory::unknown;
    const QString text = hasDetails ? term.information->text : WordIsarX::displayText(term);
    const QString translation = hasDetails ? term.information->translation : WordIsarX::displayTranslation(term);
    const WordLearningMark mark(term);
    for (const QString& side : {text, translation}) {
        const QString folded = side.trimmed().toCaseFolded();
        if (folded.isEmpty()) continue;
        progress.insert(TermUniqueKey{folded, category}.stringValue(), mark);
    }
}

}  // namespace

WordsLearningProgress buildProgress(const std::vector<WordIsar>& deck) {
    WordsLearningProgress progress;
    for (const WordIsar& term : deck) addToProgress(progress, term);
    return progress;
}

WordsLearningProgress buildProgress(const std::vector<WordRef>& deck) {
    WordsLearningProgress progress;
    // Room for a text and a translation per term at once, so the table does not grow in steps.
    progress.reserve(static_cast<qsizetype>(deck.size() * 2));
    for (const WordRef& term : deck)
        if (term) addToProgress(progress, *term);
    return progress;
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
            auto it = progress.constFind(TermUniqueKey{folded, word.lexicalCategory()}.stringValue());
            if (it == progress.cend())
                it = progress.constFind(TermUniqueKey{folded, TermLexicalCategory::unknown}.stringValue());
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

WordsLearningProgressSource::WordsLearningProgressSource() {
    connect(&wordsServicePod(), &WordsService::changed, this, [this] {
        stale_ = true;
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

const Pod<WordsLearningProgressSource> wordsLearningProgressProvider(
    [] { return std::make_shared<WordsLearningProgressSource>(); });

}  // namespace tavirol
