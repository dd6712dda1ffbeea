// The universe map's words: the coordinates file, the key of a saved term, the texts in a
// language and the learning state taken from the current deck.
#include "features/universe_map/models/universe_map_term.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <map>

namespace tavirol {
namespace {

using namespace UniverseMapWords;

// A fixed instant stands in for the clock: savedTerm places its dates around it and
// withLearningProgress is given the same value, so whether a term is due never depends on when the
// tests run.
const Instant kNow = Instant::fromMillis(1'800'000'000'000);

// Sets only the key and the text. A test that needs an earlier variation or deckTermId has to set
// it on the result.
UniverseMapTerm mapWord(const char* key, std::optional<QString> text = std::nullopt) {
    UniverseMapTerm w;
    w.dictionaryKey = QString::fromUtf8(key);
    w.text = std::move(text);
    return w;
}

// Without detailsCategory the term gets no information at all, and buildProgress then files it
// under the unknown category, as in "2unknown_3cat".
WordIsar savedTerm(std::int64_t id, const char* text, const char* translation, bool due,
                   std::optional<TermLexicalCategory> detailsCategory = std::nullopt) {
    WordIsar w;
    w.id = id;
    w.text = QString::fromUtf8(text);
    w.translation = QString::fromUtf8(translation);
    // Due means one minute before kNow, not due three days after it. The exact moment of kNow is
    // not covered by either.
    w.nextRepetitionDate = due ? kNow.addSeconds(-60) : kNow.addDays(3);
    if (detailsCategory) {
        TermInformation info;
        info.text = w.text;
        info.translation = w.translation;
        info.lexicalCategory = *detailsCategory;
        w.information = info;
    }
    return w;
}

TEST(UniverseMapTermTest, KeysAndCategories) {
    // The string value is "2", the category's name, "_3" and the text, with blanks in the text
    // kept. The extra parentheses are needed because the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    EXPECT_EQ((TermUniqueKey{QStringLiteral("house"), TermLexicalCategory::noun}.stringValue()),
              QStringLiteral("2noun_3house"));
    EXPECT_EQ((TermUniqueKey{QStringLiteral("ice cream"), TermLexicalCategory::unknown}.stringValue()),
              QStringLiteral("2unknown_3ice cream"));
    // The ending of the key decides, so the earlier underscore in ice_cream_noun does no harm. A
    // key without an ending, or with one that names no category, gives unknown instead of an
    // error.
    EXPECT_EQ(mapWord("ice_cream_noun").lexicalCategory(), TermLexicalCategory::noun);
    EXPECT_EQ(mapWord("to_run_verb").lexicalCategory(), TermLexicalCategory::verb);
    EXPECT_EQ(mapWord("house").lexicalCategory(), TermLexicalCategory::unknown);
    EXPECT_EQ(mapWord("thing_xyz").lexicalCategory(), TermLexicalCategory::unknown);
}

TEST(UniverseMapTermTest, KeysAreEqualExactlyWhenTheirStringValuesAre) {
    // A key read from its string value is the key of those parts; a text of no key's form
    // keeps its text as its string value and equals no key of parts.
    const TermUniqueKey house{QStringLiteral("house"), TermLexicalCategory::noun};
    // The text itself holds "_3", so "2phrasalVerb_3a_3b" has the separator twice. Reading has to
    // split at the first one: split at the last, the category would be "phrasalVerb_3a", which
    // does not exist.
    const TermUniqueKey underscored{QStringLiteral("a_3b"), TermLexicalCategory::phrasalVerb};
    // parts is empty where the string is not of a key's form: a category that does not exist, no
    // leading "2", no "_3" separator, or nothing at all. An empty text after the separator is
    // still a proper key.
    struct Case {
        QString stringValue;
        std::optional<TermUniqueKey> parts;
    } cases[] = {
        {QStringLiteral("2noun_3house"), house},
        {QStringLiteral("2phrasalVerb_3a_3b"), underscored},
        {QStringLiteral("2unknown_3"), TermUniqueKey{QString(), TermLexicalCategory::unknown}},
        {QStringLiteral("2nouns_3house"), std::nullopt},
        {QStringLiteral("noun_3house"), std::nullopt},
        {QStringLiteral("2noun-house"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stringValue.toStdString());
        const TermUniqueKey read(c.stringValue);
        EXPECT_EQ(read.stringValue(), c.stringValue);
        EXPECT_EQ(read, TermUniqueKey(c.stringValue));
        if (c.parts) {
            EXPECT_EQ(read, *c.parts);
            // Equal keys must hash alike however they were made, or a hash lookup with one would
            // miss the other. Both calls need the same seed for the comparison to mean anything.
            EXPECT_EQ(qHash(read, 7), qHash(*c.parts, 7));
        }
        // Compares two yes-or-no answers, so it also checks that unequal strings give unequal
        // keys: "2nouns_3house" must differ from both.
        for (const TermUniqueKey& other : {house, underscored})
            EXPECT_EQ(read == other, c.stringValue == other.stringValue());
    }
}

TEST(UniverseMapTermTest, ReadsTheCoordinatesFile) {
    // The header is skipped whatever it holds; quotes, CR LF and extra columns are fine.
    const auto words = parseCoordinates(
        "whatever,names,here\r\n\"ice_cream_noun\",12.5,-40.25,extra\r\ntavirol_noun,0.0,10.0\r\napple_noun,-4999.9,.5\r\n");
    // Four lines give three words: the header adds none, and neither does the line end after the
    // last record.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].dictionaryKey, QStringLiteral("ice_cream_noun"));
    EXPECT_DOUBLE_EQ(words[0].x, 12.5);
    EXPECT_DOUBLE_EQ(words[0].y, -40.25);
    EXPECT_EQ(words[0].variation, UniverseMapWordVariation::unknown);
    // Reading the file leaves text and deck term empty; withTexts and withLearningProgress fill
    // them in later.
    EXPECT_FALSE(words[0].text);
    EXPECT_FALSE(words[0].deckTermId);
    EXPECT_TRUE(words[1].isProductWord());
    // A number may start with its decimal point: ".5" reads as 0.5.
    EXPECT_DOUBLE_EQ(words[2].y, 0.5);

    // A file with no records is an empty list, not an error.
    EXPECT_TRUE(parseCoordinates("key,x,y\r\n").empty());
    EXPECT_TRUE(parseCoordinates("").empty());

    // Any bad record fails the whole load.
    for (const char* bad : {"key,x,y\r\nhouse,12,4.0\r\n", "key,x,y\r\nhouse,1.0\r\n", "key,x,y\r\n,1.0,2.0\r\n",
                            "key,x,y\r\nhouse,1.0,north\r\n", "key,x,y\r\nok,1.0,2.0\r\nhouse,1e3,2.0\r\n"}) {
        // In turn: a whole number without a decimal point, a missing column, an empty key, a
        // coordinate that is no number, and an exponent. The last one follows a good record, which
        // must not be returned on its own.
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseCoordinates(bad), UniverseMapCoordinatesError);
    }
}

TEST(UniverseMapTermTest, AMissingFileFailsEveryTime) {
    WordCoordinates coordinates(QStringLiteral("/nonexistent/list_coordinates.csv"));
    EXPECT_THROW(coordinates.words(), UniverseMapCoordinatesError);
    // The second call must throw too: a failed load may not be remembered as an empty list of
    // words. The constructor stands outside the checks, so a missing file must show only when
    // words() is called.
    EXPECT_THROW(coordinates.words(), UniverseMapCoordinatesError);
}

TEST(UniverseMapWordsTest, TextsInALanguage) {
    auto house = std::make_shared<DictionaryTerm>(QStringLiteral("house"), QStringLiteral("house"),
                                                  QHash<QString, QString>{{QStringLiteral("de"), QStringLiteral("Haus")}});
    auto dog = std::make_shared<DictionaryTerm>(QStringLiteral("dog"), QStringLiteral("dog"));
    // Stands in for the dictionary, with null for a key that has no row. It captures by reference,
    // so house and dog must outlive it.
    const auto rows = [&](const QString& key) -> DictionaryTermRef {
        if (key == QStringLiteral("house")) return house;
        if (key == QStringLiteral("dog")) return dog;
        return nullptr;
    };
    std::vector<UniverseMapTerm> words{mapWord("house"), mapWord("dog"), mapWord("tavirol_noun"),
                                       mapWord("gone", QStringLiteral("was here"))};
    // Gives the word a learning state beforehand, to show that changing the texts leaves it alone.
    words[0].variation = UniverseMapWordVariation::readyToLearn;
    words[0].deckTermId = 7;

    const auto german = withTexts(words, rows, QStringLiteral("de"));
    EXPECT_EQ(german[0].text, QStringLiteral("Haus"));
    EXPECT_EQ(german[0].variation, UniverseMapWordVariation::readyToLearn);  // kept
    EXPECT_EQ(german[0].deckTermId, 7);
    EXPECT_FALSE(german[1].text);                                    // no German text yet
    EXPECT_EQ(german[2].text, QStringLiteral("tavirol"));           // in every language
    EXPECT_EQ(german[3].text, QStringLiteral("was here"));          // no row: as it was

    // Starts from the German list, not from the original words, as a change of language would. The
    // dog, left without a text there, must get one again.
    const auto english = withTexts(german, rows, QStringLiteral("en"));
    EXPECT_EQ(english[0].text, QStringLiteral("house"));
    EXPECT_EQ(english[1].text, QStringLiteral("dog"));
    EXPECT_EQ(english[0].variation, UniverseMapWordVariation::readyToLearn);  // until the next progress map
}

TEST(UniverseMapWordsTest, LearningStateFromTheDeck) {
    struct Case {
        const char* name;
        std::vector<WordIsar> deck;
        UniverseMapTerm word;
        UniverseMapWordVariation variation;
        std::optional<std::int64_t> termId;
    };
    // A map word is looked up by its lower-case text under its own category and also under
    // unknown. So run_noun finds a term stored as "2unknown_3run" but not one stored as
    // "2verb_3run". "cat" and " Cat " share one key once trimmed and lowered, which is why term 5
    // replaces term 4.
    const Case cases[] = {
        {"a saved noun Apple, due", {savedTerm(1, "Apple", "Apfel", true, TermLexicalCategory::noun)},
         mapWord("apple_noun", QStringLiteral("apple")), UniverseMapWordVariation::readyToLearn, 1},
        {"not yet due", {savedTerm(1, "Apple", "Apfel", false, TermLexicalCategory::noun)},
         mapWord("apple_noun", QStringLiteral("apple")), UniverseMapWordVariation::freshInMemory, 1},
        {"a verb is not the noun", {savedTerm(1, "run", "laufen", true, TermLexicalCategory::verb)},
         mapWord("run_noun", QStringLiteral("run")), UniverseMapWordVariation::unknown, std::nullopt},
        {"no details match any category", {savedTerm(2, "run", "laufen", true)},
         mapWord("run_noun", QStringLiteral("run")), UniverseMapWordVariation::readyToLearn, 2},
        {"by translation, the map in the other language", {savedTerm(3, "Haus", "house", false, TermLexicalCategory::unknown)},
         mapWord("house", QStringLiteral("HOUSE")), UniverseMapWordVariation::freshInMemory, 3},
        {"the later term wins",
         {savedTerm(4, "cat", "Katze", true), savedTerm(5, " Cat ", "Kater", false)},
         mapWord("cat", QStringLiteral("cat")), UniverseMapWordVariation::freshInMemory, 5},
        {"a word without text", {savedTerm(1, "cat", "Katze", true)}, mapWord("cat"),
         UniverseMapWordVariation::unknown, std::nullopt},
        {"the term was deleted", {}, [] {
             // The word starts with a state from an earlier deck, so the case shows that a missing
             // term resets both fields and does not merely leave them.
             UniverseMapTerm w = mapWord("cat", QStringLiteral("cat"));
             w.variation = UniverseMapWordVariation::readyToLearn;
             w.deckTermId = 9;
             return w;
         }(), UniverseMapWordVariation::unknown, std::nullopt},
        {"the product word matches like any other", {savedTerm(6, "Tavirol", "", false)},
         mapWord("tavirol_noun", QStringLiteral("tavirol")), UniverseMapWordVariation::freshInMemory, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = withLearningProgress({c.word}, buildProgress(c.deck), kNow);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].variation, c.variation);
        EXPECT_EQ(out[0].deckTermId, c.termId);
        EXPECT_EQ(out[0].text, c.word.text);  // the text stays
    }
}

TEST(UniverseMapWordsTest, ProgressKeysOfTextAndTranslation) {
    const auto progress = buildProgress({savedTerm(1, " Apple ", "Apfel", true, TermLexicalCategory::noun),
                                         savedTerm(2, "", "  ", true)});
    // The first term adds two keys, one for its text and one for its translation, both trimmed and
    // in lower case. The second adds none, because its text is empty and its translation only
    // blanks.
    EXPECT_EQ(progress.size(), 2);
    EXPECT_TRUE(progress.contains(QStringLiteral("2noun_3apple")));
    EXPECT_TRUE(progress.contains(QStringLiteral("2noun_3apfel")));
}

TEST(UniverseMapWordsTest, ProgressKeepsTheLastMarkOfEachKeyWhateverTheOrder) {
    // Many keys, some repeated far apart: each key once, with the mark added last; a key
    // added to none is missing; the same marks added in another order make an equal map.
    const auto mark = [](std::int64_t id) {
        WordLearningMark m;
        m.id = id;
        return m;
    };
    std::vector<std::pair<TermUniqueKey, WordLearningMark>> added;
    for (int i = 0; i < 500; ++i) {
        // 200 is even, so i and i % 200 are both odd or both even and a number keeps its category
        // each time it returns: "37" is a verb at 37, 237 and 437. That makes 200 different keys,
        // not 400.
        const TermLexicalCategory category = i % 2 ? TermLexicalCategory::verb : TermLexicalCategory::noun;
        // The mark's id is the position at which it was added, so it tells which one survived: 437
        // for "37", but 350 for "150", as 550 is past the end.
        added.emplace_back(TermUniqueKey{QString::number(i % 200), category}, mark(i));
    }
    WordsLearningProgress::Builder forwards(added.size());
    for (const auto& [key, m] : added) forwards.insert(key, m);
    const WordsLearningProgress progress = std::move(forwards).finish();
    // 200 keys, each added two or three times (i, i + 200, i + 400).
    std::map<QString, WordLearningMark> expected;
    // Assigning through the index overwrites, so this plain map holds the last mark of each key to
    // compare with.
    for (const auto& [key, m] : added) expected[key.stringValue()] = m;
    ASSERT_EQ(expected.size(), 200u);
    EXPECT_EQ(progress.size(), 200);
    for (const auto& [stringValue, m] : expected) {
        SCOPED_TRACE(stringValue.toStdString());
        ASSERT_TRUE(progress.contains(stringValue));
        EXPECT_EQ(progress.value(stringValue), m);
    }
    // "200" is never added, since the remainders end at 199. "1" was added only as a verb, and
    // contains does not match across categories.
    EXPECT_FALSE(progress.contains(TermUniqueKey{QStringLiteral("200"), TermLexicalCategory::noun}));
    EXPECT_FALSE(progress.contains(TermUniqueKey{QStringLiteral("1"), TermLexicalCategory::unknown}));
    // A missing key gives a default mark, so only contains can tell it from a stored one.
    EXPECT_EQ(progress.value(QStringLiteral("2noun_3200")), WordLearningMark());

    WordsLearningProgress::Builder lastMarksOnly;
    // Goes through the keys backwards, each once with its final mark. Equality must rest on the
    // contents, not on the order or number of insertions.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) lastMarksOnly.insert(it->first, it->second);
    EXPECT_EQ(std::move(lastMarksOnly).finish(), progress);
    EXPECT_TRUE(WordsLearningProgress::Builder().finish().isEmpty());
}

TEST(UniverseMapWordsTest, ProgressOfTheDeckListMatchesProgressOfItsTerms) {
    // The deck's own list (with a null entry, skipped) gives the map its terms give; a later
    // term of a key replaces an earlier one either way.
    const std::vector<WordIsar> terms{savedTerm(1, " Apple ", "Apfel", true, TermLexicalCategory::noun),
                                      savedTerm(2, "cat", "Katze", false), savedTerm(3, "Cat", "Kater", true)};
    std::vector<WordRef> deck;
    for (const WordIsar& t : terms) {
        deck.push_back(std::make_shared<WordIsar>(t));
        deck.push_back(nullptr);
    }
    const WordsLearningProgress fromList = buildProgress(deck);
    EXPECT_EQ(fromList, buildProgress(terms));
    ASSERT_TRUE(fromList.contains(QStringLiteral("2unknown_3cat")));
    EXPECT_EQ(fromList.value(QStringLiteral("2unknown_3cat")).id, 3);
    EXPECT_EQ(fromList.value(QStringLiteral("2unknown_3cat")).nextRepetitionDate, terms[2].nextRepetitionDate);
    // Replacement goes key by key, not term by term: term 3 takes over "cat", while term 2 keeps
    // its own translation key.
    EXPECT_EQ(fromList.value(QStringLiteral("2unknown_3katze")).id, 2);
}

}  // namespace
}  // namespace tavirol
