/*
 * Chooses, maps and de-duplicates dictionary answers. For a lookup, selectBestSense picks one
 * sense, mapSelection builds its record, and mapBundle sets the records of mapAll beside it,
 * leaving out the one with the same identity. Sense details take a shorter path that yields a
 * single record and no alternatives. A selection holds raw pointers into the answer, so the answer
 * must stay alive and unmoved until the mapping is done.
 */
#include "shared/services/term_information/dictionary_term_information_mapper.h"

#include <QSet>
#include <algorithm>
#include <array>

namespace tavirol {

namespace {

// A form for comparing only; the text put into records keeps its own letter case.
QString normalized(const QString& s) { return s.trimmed().toLower(); }

std::optional<QString> nonEmpty(QString s) {
    if (s.isEmpty()) return std::nullopt;
    return s;
}

// The first translation stands for the sense as a whole. An empty list gives none, while a blank
// first entry gives an empty string, so a caller that needs words must test for both.
std::optional<QString> firstLexemeTranslation(const DictionarySense& sense) {
    if (sense.lexemeTranslations.empty()) return std::nullopt;
    return sense.lexemeTranslations.front().trimmed();
}

std::vector<TermTranscription> sortedTranscriptions(const TextMap& map) {
    std::vector<TermTranscription> out;
    for (const auto& [type, value] : map) {
        if (value.trimmed().isEmpty()) continue;
        out.push_back(TermTranscription::make(type, value));
    }
    // Types outside the priority list share index 8, so they follow the listed ones and are
    // ordered by name among themselves: "zz", "pinyin", "aa" becomes "pinyin", "aa", "zz". Types
    // that differ only in case or outer spaces compare equal and keep the map's order.
    std::stable_sort(out.begin(), out.end(), [](const TermTranscription& a, const TermTranscription& b) {
        const int ia = TranscriptionSelector::priorityIndex(a.type);
        const int ib = TranscriptionSelector::priorityIndex(b.type);
        if (ia != ib) return ia < ib;
        return a.type.trimmed().toLower() < b.type.trimmed().toLower();
    });
    return out;
}

// Builds a flat list in which a key is followed by its value: a feature "gender" with value
// "feminine" adds "grammar.gender", then "feminine". Blank values are skipped together with their
// key, which keeps the pairs aligned. For the same reason the list must not go through
// withoutRepeats, since dropping one repeated value would shift the pairs after it.
std::vector<QString> additionalInformations(const DictionaryResult& r) {
    std::vector<QString> out;
    for (const auto& [k, v] : r.grammarFeatures) {
        const QString value = v.trimmed();
        if (value.isEmpty()) continue;
        out.push_back(QStringLiteral("grammar.") + k);
        out.push_back(value);
    }
    for (const auto& [k, v] : r.formGrammarFeatures) {
        const QString value = v.trimmed();
        if (value.isEmpty()) continue;
        out.push_back(QStringLiteral("formGrammar.") + k);
        out.push_back(value);
    }
    const QString pos = r.posCode.trimmed();
    if (!pos.isEmpty()) {
        out.push_back(QStringLiteral("dictionary.pos"));  // not-a-key
        out.push_back(pos);
    }
    return out;
}

// Without an image the three picture fields stay as they were.
void setPicture(TermInformationDetails& d, const std::optional<PublicImage>& image) {
    if (!image) return;
    d.publicImageAssetId = image->assetId;
    d.publicImageFullUrl = image->fullUrl;
    d.publicImageThumbUrl = image->thumbUrl;
}

}  // namespace

namespace TranscriptionSelector {

int priorityIndex(const QString& type) {
    static const std::array<QString, 8> order{"simple_ipa", "simple_ipa_gb", "latin",    "cyrillic",
                                              "hangul",     "pinyin",        "katakana", "hiragana"};
    const QString t = type.trimmed().toLower();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == t) return static_cast<int>(i);
    }
    // One past the last index of the list, so an unlisted type sorts after the listed ones. It has
    // to grow with the list.
    return 8;
}

std::optional<QString> pickPreferredValue(const TextMap& transcriptions) {
    if (transcriptions.empty()) return std::nullopt;
    static const std::array<QString, 8> order{"simple_ipa", "simple_ipa_gb", "latin",    "cyrillic",
                                              "hangul",     "pinyin",        "katakana", "hiragana"};
    // The priority list drives the outer loop, so a type's rank beats its place in the map. With a
    // blank "simple_ipa" and a filled "latin", the blank one is passed over and "latin" is
    // returned.
    for (const auto& type : order) {
        for (const auto& [k, v] : transcriptions) {
            if (k == type && !v.trimmed().isEmpty()) return v.trimmed();
        }
    }
    for (const auto& [k, v] : transcriptions) {
        if (!v.trimmed().isEmpty()) return v.trimmed();
    }
    return std::nullopt;
}

}  // namespace TranscriptionSelector

namespace DictionaryTermInformationMapper {

// The first spelling met is the one kept, and the order of the input stays: "Big", " big ", "",
// "large" becomes "Big", "large".
std::vector<QString> withoutRepeats(const std::vector<QString>& items) {
    std::vector<QString> out;
    QSet<QString> seen;
    for (const auto& item : items) {
        QString t = item.trimmed();
        if (t.isEmpty()) continue;
        const QString lower = t.toLower();
        if (seen.contains(lower)) continue;
        seen.insert(lower);
        out.push_back(std::move(t));
    }
    return out;
}

// Walks the senses once and remembers the first candidate of each rank; the ranks are compared
// only after the walk, so a later lemma match still beats an earlier sense that merely has
// content. For the query "bank", a first result "bench" and a second result "bank", the first
// sense of "bank" is chosen. The result is none only when no rank found a candidate.
std::optional<DictionarySenseSelection> selectBestSense(DictionaryLookupMode mode, const QString& query,
                                                        const DictionaryLookupResponse& response,
                                                        const std::optional<QString>& expectedTranslation) {
    const QString q = normalized(query);
    std::optional<QString> expected;
    if (expectedTranslation && !expectedTranslation->trimmed().isEmpty()) expected = normalized(*expectedTranslation);
    std::optional<DictionarySenseSelection> reverseMatch, lemmaMatch, firstWithContent;
    for (const auto& result : response.results) {
        const bool lemmaEqual = mode == DictionaryLookupMode::forward && !result.lemma.trimmed().isEmpty() &&
                                normalized(result.lemma) == q;
        for (const auto& sense : result.senses) {
            const DictionarySenseSelection here{&result, &sense};
            const auto first = firstLexemeTranslation(sense);
            // The expected translation outranks the other candidates, so the walk can stop here.
            // Only the first translation of a sense is compared, and letter case is ignored.
            if (expected && first && first->toLower() == *expected) return here;
            if (mode == DictionaryLookupMode::reverse && !expected && !reverseMatch && first &&
                first->toLower() == q)
                reverseMatch = here;
            // The lemma belongs to the result, so this keeps the first sense of the first result
            // whose headword equals the query, whether or not that sense has content.
            if (lemmaEqual && !lemmaMatch) lemmaMatch = here;
            if (!firstWithContent && (!sense.text.trimmed().isEmpty() || !sense.translation.trimmed().isEmpty() ||
                                      !sense.lexemeTranslations.empty()))
                firstWithContent = here;
        }
    }
    if (reverseMatch) return reverseMatch;
    if (lemmaMatch) return lemmaMatch;
    return firstWithContent;
}

// Builds the record of one sense, with the frequency as its score. Both pointers of the selection
// must be set. The headword wins over the typed query as the text, and the sense's first
// translation wins over the expected one; if both translations are blank, the record gets an empty
// translation.
std::pair<TermInformation, double> mapSelection(const DictionaryMappingContext& c, const DictionarySenseSelection& s) {
    const DictionaryResult& result = *s.result;
    const DictionarySense& sense = *s.sense;
    const QString lemma = result.lemma.trimmed();
    const QString text = lemma.isEmpty() ? c.query : lemma;
    QString translation;
    if (auto first = firstLexemeTranslation(sense); first && !first->isEmpty()) translation = *first;
    else if (c.expectedTranslation && !c.expectedTranslation->trimmed().isEmpty())
        translation = c.expectedTranslation->trimmed();

    TermInformationDetails d;
    d.lexicalCategory = TermLexicalCategories::fromString(result.posCode);
    d.transcription = TranscriptionSelector::pickPreferredValue(sense.transcriptions);
    d.transcriptionEntries = sortedTranscriptions(sense.transcriptions);
    d.definition = sense.text.trimmed();
    d.definitionTranslation = nonEmpty(sense.translation.trimmed());
    // The first example with text is taken, even when a later one has a translation;
    // selectBestExample ranks them instead. The id is kept only when it is 1 or more.
    for (const auto& e : sense.examples) {
        const QString t = e.text.trimmed();
        if (t.isEmpty()) continue;
        d.example = t;
        d.exampleTranslation = nonEmpty(e.translation.trimmed());
        if (e.id >= 1) d.dictionaryExampleId = e.id;
        break;
    }
    d.prefix = nonEmpty(result.prefix.trimmed());
    setPicture(d, sense.image);
    d.synonyms = withoutRepeats(sense.synonyms);
    d.antonyms = withoutRepeats(sense.antonyms);
    d.collocations = withoutRepeats(sense.collocations);
    d.translationAlternatives = withoutRepeats(sense.lexemeTranslations);
    d.additionalInformations = additionalInformations(result);
    // A headword that differs from what was typed, also only in letter case, is proposed.
    if (c.mode == DictionaryLookupMode::forward && !c.query.trimmed().isEmpty() && text != c.query.trimmed())
        d.termOverrideSuggestion = text;
    d.dictionaryResultId = result.id;
    d.dictionarySenseId = sense.id;
    return {TermInformation::create(c.languageCode, text, translation, c.translationLanguageCode, std::move(d)),
            sense.frequency};
}

// Used to tell records apart both inside mapAll and between the main record and its alternatives.
// Without a sense key, two senses with the same text, translation and definition count as one,
// even if their examples differ.
QString identityOf(const TermInformation& r) {
    if (auto key = r.dictionarySenseKey()) return *key;
    return normalized(r.text) + QLatin1Char('|') + normalized(r.translation) + QLatin1Char('|') + normalized(r.definition);
}

std::vector<TermInformation> mapAll(const DictionaryMappingContext& c, const DictionaryLookupResponse& response) {
    std::vector<std::pair<TermInformation, double>> scored;
    QSet<QString> seen;
    for (const auto& result : response.results) {
        for (const auto& sense : result.senses) {
            auto mapped = mapSelection(c, {&result, &sense});
            const QString id = identityOf(mapped.first);
            // Repeats are dropped before sorting, so the one that comes first in the answer
            // survives, also when a later repeat has a higher frequency.
            if (seen.contains(id)) continue;
            seen.insert(id);
            scored.push_back(std::move(mapped));
        }
    }
    // Frequencies 0.2, 0.9, 0.2 come out as 0.9 and then the two 0.2 records in the dictionary's
    // order.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<TermInformation> out;
    out.reserve(scored.size());
    for (auto& [record, score] : scored) out.push_back(std::move(record));
    return out;
}

DictionaryTermInformationBundle mapBundle(const DictionaryMappingContext& c, const DictionaryLookupResponse& response,
                                          const DictionarySenseSelection& selection) {
    // The main record is the chosen sense, which need not be the most frequent one. It is
    // therefore removed from the alternatives by identity and not by position.
    DictionaryTermInformationBundle bundle{mapSelection(c, selection).first, {}};
    const QString mainId = identityOf(bundle.main);
    for (auto& r : mapAll(c, response)) {
        if (identityOf(r) != mainId) bundle.alternatives.push_back(std::move(r));
    }
    return bundle;
}

}  // namespace DictionaryTermInformationMapper

namespace SenseDetailsMapper {

// Scores each example that has text: 4 for id and translation, 3 for id alone, 2 for translation
// alone, 1 for text alone. Only a strictly higher score replaces the current best, so the earlier
// example wins a tie. Given a translated example with id 0 and then an untranslated one with id 7,
// the scores are 2 and 3 and the second is returned. If no example has text, the result is none.
std::optional<DictionarySenseExample> selectBestExample(const std::vector<DictionarySenseExample>& examples) {
    std::optional<DictionarySenseExample> best;
    int bestScore = 0;
    for (const auto& e : examples) {
        if (e.text.trimmed().isEmpty()) continue;
        const bool id = e.id >= 1;
        const bool translated = !e.translation.trimmed().isEmpty();
        const int score = id && translated ? 4 : id ? 3 : translated ? 2 : 1;
        if (score > bestScore) {
            best = e;
            bestScore = score;
        }
    }
    return best;
}

// Values from the answer take precedence, and those of the request fill in for a blank headword,
// part of speech or language code, and for an empty translation list. The alternatives stay empty
// because the answer describes a single sense.
DictionaryTermInformationBundle mapSenseDetailsToBundle(std::optional<TermLexicalCategory> requestCategory,
                                                        const QString& requestText, const QString& requestTranslation,
                                                        const QString& originCode,
                                                        const DictionarySenseDetailsResponse& response,
                                                        const QString& translationCode) {
    const auto& sense = response.sense;
    const QString lemma = response.lemma.trimmed();
    const QString text = lemma.isEmpty() ? requestText.trimmed() : lemma;
    const QString translation =
        sense.lexemeTranslations.empty() ? requestTranslation.trimmed() : sense.lexemeTranslations.front().trimmed();
    TermInformationDetails d;
    if (!response.pos.trimmed().isEmpty()) d.lexicalCategory = TermLexicalCategories::fromString(response.pos);
    else d.lexicalCategory = requestCategory.value_or(TermLexicalCategory::unknown);
    const QString language = response.languageCode.trimmed().isEmpty() ? originCode : response.languageCode.trimmed();
    const QString translationLanguage = response.translationLanguageCode.trimmed().isEmpty()
                                            ? translationCode
                                            : response.translationLanguageCode.trimmed();
    d.transcription = TranscriptionSelector::pickPreferredValue(sense.transcriptions);
    for (const auto& [type, value] : sense.transcriptions) d.transcriptionEntries.push_back(TermTranscription::make(type, value));
    d.definition = sense.text.trimmed();
    d.definitionTranslation = nonEmpty(sense.senseTextTranslation.trimmed());
    if (auto e = selectBestExample(sense.examples)) {
        d.example = e->text.trimmed();
        d.exampleTranslation = nonEmpty(e->translation.trimmed());
        if (e->id > 0) d.dictionaryExampleId = e->id;
    }
    d.prefix = nonEmpty(response.prefix.trimmed());
    d.synonyms = DictionaryTermInformationMapper::withoutRepeats(sense.synonyms);
    d.antonyms = DictionaryTermInformationMapper::withoutRepeats(sense.antonyms);
    d.collocations = DictionaryTermInformationMapper::withoutRepeats(sense.collocations);
    d.translationAlternatives = DictionaryTermInformationMapper::withoutRepeats(sense.lexemeTranslations);
    // Ids below 1 count as missing, so the record does not claim a dictionary entry it cannot be
    // traced to.
    if (response.id >= 1) d.dictionaryResultId = response.id;
    if (sense.id >= 1) d.dictionarySenseId = sense.id;
    setPicture(d, sense.image);
    return {TermInformation::create(language, text, translation, translationLanguage, std::move(d)), {}};
}

}  // namespace SenseDetailsMapper

}  // namespace tavirol
