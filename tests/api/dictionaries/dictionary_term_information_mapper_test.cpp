// Choosing the best sense, mapping senses into records and choosing transcriptions.
#include "shared/services/term_information/dictionary_term_information_mapper.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Leaves the sense's own translation field unset; tests that need it, or examples and
// transcriptions, set them afterwards.
DictionarySense sense(std::int64_t id, std::vector<QString> translations, QString text = {}, double frequency = 0) {
    DictionarySense s;
    s.id = id;
    s.lexemeTranslations = std::move(translations);
    s.text = std::move(text);
    s.frequency = frequency;
    return s;
}

DictionaryResult result(std::int64_t id, QString lemma, std::vector<DictionarySense> senses, QString pos = "noun") {
    DictionaryResult r;
    r.id = id;
    r.lemma = std::move(lemma);
    r.posCode = std::move(pos);
    r.senses = std::move(senses);
    return r;
}

using Mode = DictionaryLookupMode;
using DictionaryTermInformationMapper::selectBestSense;

// Reduces a selection to the id of its sense. The selection points into the response instead of
// holding a copy, so the response must outlive it.
std::optional<std::int64_t> chosen(Mode mode, const QString& query, const DictionaryLookupResponse& r,
                                   const std::optional<QString>& expected = {}) {
    const auto s = selectBestSense(mode, query, r, expected);
    return s ? std::optional(s->sense->id) : std::nullopt;
}

TEST(DictionaryTermInformationMapperTest, SelectBestSense) {
    DictionaryLookupResponse r;
    // Both lemmas equal "bank" when case is ignored, so order decides between them. Sense 11 is
    // padded and capitalised to show that translations are compared after trimming and without
    // case. Sense 20 has neither text nor translation and so counts as having no content.
    r.results = {result(1, "Bank", {sense(10, {"banco"}, "a bench"), sense(11, {" Orilla "})}),
                 result(2, "bank", {sense(20, {}, ""), sense(21, {"banca"})})};
    // The expected translation wins at once, over earlier content and lemma matches.
    EXPECT_EQ(chosen(Mode::forward, "bank", r, QStringLiteral(" orilla")), 11);
    // Forward without it: the first sense of the first result whose lemma equals the query in any case.
    EXPECT_EQ(chosen(Mode::forward, "BANK", r), 10);
    DictionaryLookupResponse later;
    // The first result has content, but its lemma only begins with the query. An equal lemma wins
    // even when it comes later, so 20 is chosen and not 10.
    later.results = {result(1, "banking", {sense(10, {"banca"}, "x")}), result(2, "Bank", {sense(20, {"banco"})})};
    EXPECT_EQ(chosen(Mode::forward, "bank", later), 20);
    // Reverse: a sense whose first translation is the query; else the first with content.
    EXPECT_EQ(chosen(Mode::reverse, "banca", r), 21);
    EXPECT_EQ(chosen(Mode::reverse, "zzz", r), 10);
    // Nothing with content and no lemma match: none.
    DictionaryLookupResponse empty;
    // A text of one blank is not content, and "other" does not equal the query, so neither rule
    // finds a sense.
    empty.results = {result(1, "other", {sense(1, {}, " ")})};
    EXPECT_EQ(chosen(Mode::forward, "bank", empty), std::nullopt);
}

TEST(DictionaryTermInformationMapperTest, MapSelectionFillsTheRecord) {
    DictionaryResult r = result(12, " Bank ", {}, "prop_noun");
    r.prefix = " the ";
    r.grammarFeatures = {{"gender", " m "}, {"number", " "}};
    r.formGrammarFeatures = {{"pos", "noun"}};
    // The list holds a repeat in other case and a blank. Trimming, dropping blanks and keeping the
    // first spelling leave "banco" and "orilla", and the first of them becomes the record's
    // translation.
    DictionarySense s = sense(345, {" banco ", "Banco", "orilla", " "}, " a financial place ", 0.5);
    s.translation = " ";
    s.transcriptions = {{"latin", " "}, {"simple_ipa_gb", "bæŋk-gb"}, {"simple_ipa", "bæŋk"}, {"zz", "z"}, {"aa", "a"}};
    // The first example has an id and a translation but a blank text, so it is passed over. The
    // second is used, and its id 0 is stored as no id.
    s.examples = {{7, " ", "x"}, {0, " I went to the bank. ", " Fui al banco. "}};
    s.synonyms = {" depository ", "DEPOSITORY", ""};
    s.image = PublicImage{5, "https://i/f.jpg", "https://i/t.jpg"};
    // Copies the sense into the result, so it must be complete by now. The selection below takes
    // the address of this copy; changing the list afterwards could leave that pointer dangling.
    r.senses = {s};
    const DictionaryMappingContext c{Mode::forward, "bank", std::nullopt, "en-US", "es-ES"};
    const auto [record, score] = DictionaryTermInformationMapper::mapSelection(c, {&r, &r.senses[0]});
    // The score beside the record is the frequency of the sense.
    EXPECT_EQ(score, 0.5);
    EXPECT_EQ(record.text, "Bank");
    EXPECT_EQ(record.translation, "banco");
    EXPECT_EQ(record.language, "en-US");
    EXPECT_EQ(record.lexicalCategory, TermLexicalCategory::properNoun);
    EXPECT_EQ(record.transcription, QStringLiteral("bæŋk"));
    std::vector<QString> types;
    for (const auto& t : record.transcriptions) types.push_back(t.type);
    // The blank "latin" entry is gone. Known types come first in order of preference, then the
    // unknown ones by name, so "aa" stands before "zz" although it was given after it.
    EXPECT_EQ(types, (std::vector<QString>{"simple_ipa", "simple_ipa_gb", "aa", "zz"}));
    EXPECT_EQ(record.definition, "a financial place");
    EXPECT_EQ(record.definitionTranslation, std::nullopt);
    EXPECT_EQ(record.example, "I went to the bank.");
    EXPECT_EQ(record.exampleTranslation, QStringLiteral("Fui al banco."));
    EXPECT_EQ(record.dictionaryExampleId, std::nullopt);
    EXPECT_EQ(record.prefix, QStringLiteral("the"));
    EXPECT_EQ(record.publicImageThumbUrl, QStringLiteral("https://i/t.jpg"));
    EXPECT_EQ(record.synonyms, std::vector<QString>{"depository"});
    EXPECT_EQ(record.translationAlternatives, (std::vector<QString>{"banco", "orilla"}));
    // A flat list in which each label is followed by its value, so entries must be added or
    // removed in pairs. The blank "number" feature drops its label too, and the raw code
    // "prop_noun" is kept beside the mapped category.
    EXPECT_EQ(record.additionalInformations,
              (std::vector<QString>{"grammar.gender", "m", "formGrammar.pos", "noun", "dictionary.pos", "prop_noun"}));
    EXPECT_EQ(record.termOverrideSuggestion, QStringLiteral("Bank"));
    // Built from the result id 12 and the sense id 345, in that order.
    EXPECT_EQ(record.dictionarySenseKey(), QStringLiteral("sense-12-345"));

    // Override suggestions: only forward, only when the headword differs after normalising.
    const auto suggestion = [&](Mode mode, const char* query) {
        return DictionaryTermInformationMapper::mapSelection({mode, query, std::nullopt, "en", "es"}, {&r, &r.senses[0]})
            .first.termOverrideSuggestion;
    };
    EXPECT_EQ(suggestion(Mode::forward, "bank"), QStringLiteral("Bank"));
    // Normalising trims the headword " Bank " but keeps its case, so "Bank" needs no suggestion
    // while "bank" does.
    EXPECT_EQ(suggestion(Mode::forward, "Bank"), std::nullopt);
    EXPECT_EQ(suggestion(Mode::reverse, "banco"), std::nullopt);
}

TEST(DictionaryTermInformationMapperTest, BundleHasEachSenseOnceAndNeverTheMainAmongAlternatives) {
    DictionaryLookupResponse r;
    // Senses with ids are recognised by the ids: the second 1/10 is dropped although its text and
    // frequency differ. Senses with id 0 are compared by content, trimmed and without case, so
    // "banca"/"c" and " BANCA "/" C " are one.
    r.results = {result(1, "bank", {sense(10, {"banco"}, "a", 0.2), sense(11, {"orilla"}, "b", 0.9)}),
                 result(1, "bank", {sense(10, {"banco"}, "a again", 0.5)}),  // same ids: once
                 result(0, "bank", {sense(0, {"banca"}, "c", 0.7), sense(0, {" BANCA "}, " C ", 0.1)})};
    const DictionaryMappingContext c{Mode::forward, "bank", std::nullopt, "en-US", "es-ES"};
    const auto all = DictionaryTermInformationMapper::mapAll(c, r);
    std::vector<QString> definitions;
    for (const auto& i : all) definitions.push_back(i.definition);
    // Ordered by falling frequency: b 0.9, c 0.7, a 0.2. The "a" shows that the first copy of a
    // repeated sense stays.
    EXPECT_EQ(definitions, (std::vector<QString>{"b", "c", "a"}));

    const auto selection = selectBestSense(Mode::forward, "bank", r);
    const auto bundle = DictionaryTermInformationMapper::mapBundle(c, r, *selection);
    // The main record follows the selection and not the frequency: sense 10 is the first under the
    // matching lemma, though it scores lowest. The alternatives keep the order of mapAll without
    // it.
    EXPECT_EQ(bundle.main.definition, "a");
    std::vector<QString> alternatives;
    for (const auto& i : bundle.alternatives) alternatives.push_back(i.definition);
    EXPECT_EQ(alternatives, (std::vector<QString>{"b", "c"}));
}

TEST(TranscriptionSelectorTest, PriorityAndFallback) {
    // Preference beats position: simple_ipa wins although it is listed last, and broad wins over
    // the unknown type "aa". A blank value takes its type out of the choice, and a map with only
    // blanks gives nothing.
    const std::vector<std::pair<TextMap, std::optional<QString>>> cases{
        {{{"latin", " "}, {"simple_ipa_gb", "gb"}, {"simple_ipa", " us "}}, QStringLiteral("us")},
        {{{"zz", " "}, {"broad", " b "}, {"aa", "a"}}, QStringLiteral("b")},
        {{{"hiragana", "ひ"}, {"katakana", "カ"}}, QStringLiteral("カ")},
        {{{"Simple_IPA", "x"}}, QStringLiteral("x")},  // exact type only, then the first non-blank
        {{}, std::nullopt},
        {{{"a", " "}}, std::nullopt},
    };
    for (const auto& [map, expected] : cases) EXPECT_EQ(TranscriptionSelector::pickPreferredValue(map), expected);
    // Unlike the pick above, the index is found after trimming and without regard to case. A lower
    // index is preferred, so simple_ipa_gb at 1 goes well before broad at 8.
    EXPECT_EQ(TranscriptionSelector::priorityIndex(" Simple_IPA_GB "), 1);
    EXPECT_EQ(TranscriptionSelector::priorityIndex("broad"), 8);
}

TEST(SenseDetailsMapperTest, BestExampleAndRecordFromDetails) {
    using E = DictionarySenseExample;
    // An example with an id, a text and a translation is best, which gives 7. Without such a one,
    // the first with an id and a text is taken, which gives 5. Last comes one with only a text,
    // even with id 0; an example with a blank text is passed over whatever else it has.
    const std::vector<std::pair<std::vector<E>, std::int64_t>> cases{
        {{{0, "a", "t"}, {5, "b", ""}, {7, "c", "t"}}, 7},
        {{{5, "b", ""}, {7, "c", ""}}, 5},
        {{{9, " ", "t"}, {0, "d", ""}}, 0},
    };
    for (const auto& [examples, id] : cases) {
        // The result is used without a check, so each case must hold at least one example with a
        // text.
        EXPECT_EQ(SenseDetailsMapper::selectBestExample(examples)->id, id);
    }
    EXPECT_FALSE(SenseDetailsMapper::selectBestExample({{1, " ", "t"}}));

    DictionarySenseDetailsResponse details;
    details.sense.transcriptions = {{"zz", "z"}, {"simple_ipa", "s"}};
    details.sense.examples = {{5, " ex ", ""}};
    // Word, translation, category and languages come from the arguments, the first two trimmed;
    // the details supply only what belongs to the sense.
    const auto bundle = SenseDetailsMapper::mapSenseDetailsToBundle(TermLexicalCategory::verb, " run ", " correr ",
                                                                    "en-US", details, "es-ES");
    const auto& m = bundle.main;
    EXPECT_TRUE(bundle.alternatives.empty());
    EXPECT_EQ(m.text, "run");
    EXPECT_EQ(m.translation, "correr");
    EXPECT_EQ(m.lexicalCategory, TermLexicalCategory::verb);
    EXPECT_EQ(m.language, "en-US");
    // The preferred transcription is still chosen by type, although the list itself is not
    // reordered here.
    EXPECT_EQ(m.transcription, QStringLiteral("s"));
    EXPECT_EQ(m.transcriptions.front().type, "zz");  // the map's order, not sorted
    EXPECT_EQ(m.example, "ex");
    EXPECT_EQ(m.dictionaryExampleId, 5);
    EXPECT_EQ(m.dictionarySenseKey(), std::nullopt);  // ids 0: none
}

}  // namespace
}  // namespace tavirol
