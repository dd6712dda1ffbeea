/*
 * Checks the values behind a term's heading and cards as plain data, without building a view. The
 * heading tests go from cleaning single strings, through splitting and merging them, to the set of
 * lines that TermHeading::lines derives from one input, and then to fitting a long word into a
 * width. The grid tests start from a term record and follow it into the data of a card, its key
 * and the languages of its related words. Both halves rely on the same rule for translations:
 * repeats are dropped without regard to case.
 */
#include "features/term_view/term_heading.h"
#include "features/term_view/term_view_grid_data.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Brackets, quotes and slashes around the transcription are stripped first, whatever their style,
// and only then are plain slashes put around the rest. A blank language code counts as none.
TEST(TermHeadingTest, TranscriptionsAreCleanedAndFramedOnlyWithALanguageCode) {
    struct Case {
        QString in;
        std::optional<QString> language;
        QString out;
    };
    // The "[ ]" case has a language but nothing left after cleaning, so the result must be empty
    // and not a bare pair of slashes.
    const Case cases[] = {
        {"[ˈbɛŋk]", "en", "/ˈbɛŋk/"},
        {"[ˈbɛŋk]", std::nullopt, "ˈbɛŋk"},
        {"[ˈbɛŋk]", "  ", "ˈbɛŋk"},
        {"  \\ˈkæt\\ ", "en-US", "/ˈkæt/"},
        {"／ˈkæt／", std::nullopt, "ˈkæt"},
        {"⁄ˈkæt∕", std::nullopt, "ˈkæt"},
        {"\"«(ˈkæt)»'`", std::nullopt, "ˈkæt"},
        {"{ˈkæt}", std::nullopt, "ˈkæt"},
        {"[ ]", "en", ""},
        {"", "en", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(TermHeading::normalizeTranscriptionForDisplay(c.in, c.language), c.out);
    }
}

TEST(TermHeadingTest, TranscriptionEntriesSplitAtBulletsAndTheCategoryStandsBesideASingleOne) {
    // Both bullet characters split, with or without spaces around them, and the blank piece after
    // the last one is dropped.
    EXPECT_EQ(TermHeading::transcriptionEntries("/a/ • /b/·/c/ ·  "), (QStringList{"/a/", "/b/", "/c/"}));
    EXPECT_TRUE(TermHeading::transcriptionEntries("").isEmpty());

    // Two entries need the room of the line, so the category is not placed beside them; they are
    // joined again with the middle dot, whichever bullet came in.
    TermHeading::Input in{.text = "bank", .lexicalCategoryLabel = "noun", .transcription = "/bæŋk/ • /bɛŋk/"};
    auto l = TermHeading::lines(in);
    EXPECT_TRUE(l.categoryLine);
    EXPECT_EQ(l.transcription, "/bæŋk/ · /bɛŋk/");
    EXPECT_FALSE(l.categoryBesideTranscription);
    in.transcription = "/bæŋk/";
    EXPECT_TRUE(TermHeading::lines(in).categoryBesideTranscription);
    // No entry: a category alone, or a placeholder beside it while loading.
    in.transcription.clear();
    EXPECT_FALSE(TermHeading::lines(in).transcriptionPlaceholder);
    in.isLoading = true;
    EXPECT_TRUE(TermHeading::lines(in).transcriptionPlaceholder);
}

// The first spelling met is the one kept, and entries are trimmed before they are compared.
TEST(TermHeadingTest, TranslationsDropRepeatsInAnotherCaseAndBlanks) {
    // "bank" repeats "Bank" and " ufer " repeats "Ufer" once trimmed, while the blank entry
    // disappears, which leaves two of the five.
    EXPECT_EQ(TermHeading::collectTranslations("Bank", {"bank", "Ufer", "  ", " ufer "}), (QStringList{"Bank", "Ufer"}));
    EXPECT_EQ(TermHeading::collectAlternativeTranslations({" a ", "", "b"}), "a, b");
    // The same merging feeds the footer. The title is the term "bank" with its first letter
    // raised; that it equals the translation here is a coincidence of the words.
    const auto l = TermHeading::lines({.text = "bank", .translation = "Bank", .translationAlternatives = {"bank", "Ufer"}});
    EXPECT_EQ(l.footerText, "Bank, Ufer");
    EXPECT_EQ(l.titleText, "Bank");
}

// An alternative is compared by its comma-separated parts, not only as a whole, so a joined
// translation does not bring back words it already contains.
TEST(TermHeadingTest, AnAlternativeWhosePartsAreAllListedIsLeftOut) {
    struct Case {
        const char* translation;
        QStringList alternatives;
        QStringList expected;
    };
    // In the last case "b, a" has both parts listed, "a," has one listed part and a blank, and " ,
    // " has no part at all, so none of the three is added. In the second, "gata" is the only new
    // word.
    const std::vector<Case> cases = {
        {"gato, minino", {"gato"}, {"gato, minino"}},  // an edited translation, the old one kept
        {"Gato, Minino", {"minino", "GATO", "gata"}, {"Gato, Minino", "gata"}},
        {"gato", {"gato, minino"}, {"gato", "gato, minino"}},  // a part not listed yet keeps it
        {"a, b", {"b, a", "a,", " , "}, {"a, b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translation);
        EXPECT_EQ(TermHeading::collectTranslations(QString::fromUtf8(c.translation), c.alternatives), c.expected);
    }
}

// An input without a mode gets the term heading. Which of term and translation is the title and
// which the footer depends on the mode, and loading decides whether a line with no text yet is
// still kept.
TEST(TermHeadingTest, LinesFollowTheHeadingModeAndLoading) {
    using M = TermViewHeadingMode;
    // Translation mode without a translation: no title, the footer shows the term.
    auto l = TermHeading::lines({.text = "haus", .prefix = "das", .mode = M::translation});
    EXPECT_FALSE(l.title);
    EXPECT_TRUE(l.footer);
    // The first letter is raised in the word itself, not in the bracketed prefix.
    EXPECT_EQ(l.footerText, "(das) Haus");
    // While loading the title shows the term instead.
    l = TermHeading::lines({.text = "haus", .isLoading = true, .mode = M::translation});
    EXPECT_TRUE(l.title);
    EXPECT_EQ(l.titleText, "Haus");
    // Term mode: the prefix before the title; no translations and not loading: no footer.
    l = TermHeading::lines({.text = "haus", .prefix = "das"});
    EXPECT_EQ(l.titlePrefix, "(das) ");
    EXPECT_FALSE(l.footer);
    EXPECT_FALSE(l.categoryLine);
    // Loading with nothing known: placeholders for title, category line and footer.
    l = TermHeading::lines({.isLoading = true});
    // A line that is present but empty is the placeholder, which differs from a line that is
    // absent; both halves of each check are needed to tell them apart.
    EXPECT_TRUE(l.title && l.titleText.isEmpty());
    EXPECT_TRUE(l.categoryLine && l.transcriptionPlaceholder);
    EXPECT_TRUE(l.footer && l.footerText.isEmpty());
    // Translation mode shows the alternatives as a subtitle.
    l = TermHeading::lines({.text = "bank", .translation = "Bank", .translationAlternatives = {" ufer", ""},
                            .mode = M::translation});
    EXPECT_EQ(l.titleText, "Bank");
    // The blank alternative is dropped and " ufer" is trimmed and capitalised like a title.
    EXPECT_EQ(l.subtitle, "Ufer");
}

// Only the widest single word matters, since a line can break between words but not inside one.
TEST(TermHeadingTest, TheLongestWordShrinksToFitButNotBelowSixtyPercent) {
    QFont font;
    font.setPixelSize(30);
    const QFontMetricsF m(font);
    // Measured with the same font at 30 pixels, so the widths passed below are fractions of the
    // true width on any machine, whatever font is installed. One unit more than this is a clear
    // fit.
    const qreal wide = m.horizontalAdvance(QStringLiteral("Donaudampfschifffahrt"));
    // Fits: unchanged; unbounded: unchanged.
    EXPECT_EQ(TermHeading::fitLongestWord("a Donaudampfschifffahrt b", font, wide + 1), 30);
    EXPECT_EQ(TermHeading::fitLongestWord("Donaudampfschifffahrt", font, std::numeric_limits<qreal>::infinity()), 30);
    // A little too narrow: scaled by width / widest x 0.98.
    const qreal fitted = TermHeading::fitLongestWord("x Donaudampfschifffahrt", font, wide * 0.9);
    // This gives 26.46, above the floor of 18, so the scaling formula is what is tested and not
    // the lower limit.
    EXPECT_NEAR(fitted, 30 * 0.9 * 0.98, 1e-6);
    // Far too narrow: 60 % of the size.
    EXPECT_DOUBLE_EQ(TermHeading::fitLongestWord("Donaudampfschifffahrt", font, 10), 18);
    // Point sizes are fitted the same way.
    QFont points;
    // A font set by point size reports a pixel size of -1, so the fit has to work from the point
    // size here; 60 % of 20 is 12.
    points.setPointSizeF(20);
    EXPECT_DOUBLE_EQ(TermHeading::fitLongestWord("Donaudampfschifffahrt", points, 1), 12);
}

// The main translation is left out of the further ones even when it returns in another case, as
// "bank" does here.
TEST(TermViewGridsTest, AlternativeCardsSplitTheTranslations) {
    TermInformation i;
    i.text = "bank";
    i.translation = "Bank";
    i.translationAlternatives = {"bank", "Ufer"};
    auto r = TermViewGrids::resolveTermTranslations(i);
    EXPECT_EQ(r.main, "Bank");
    EXPECT_EQ(r.further, QStringList{"Ufer"});
    i.translationAlternatives.clear();
    r = TermViewGrids::resolveTermTranslations(i);
    EXPECT_EQ(r.main, "Bank");
    EXPECT_TRUE(r.further.isEmpty());
    // An alternative grid takes them; the translation-headed one puts the translation first.
    i.translationAlternatives = {"Ufer"};
    const auto g = TermViewGridData::asAlternativeTermInformation(i, false);
    EXPECT_EQ(g.translation, "Bank");
    EXPECT_EQ(g.translationAlternatives, QStringList{"Ufer"});
    EXPECT_EQ(g.headingMode, TermViewHeadingMode::translation);
    EXPECT_FALSE(g.soundsLike);
    // The two factories take the same record but differ in the heading: this one keeps the term as
    // the title.
    EXPECT_EQ(TermViewGridData::asAlternativeForTranslationTermInformation(i, false).headingMode,
              TermViewHeadingMode::term);
}

// A sense needs both dictionary ids for its key. With only the result id 7 the key still falls
// back on the term id, and adding sense 9 gives "sense-7-9".
TEST(TermViewGridsTest, CardKeysPreferTheDictionarySense) {
    TermInformation i;
    i.id = 42;
    EXPECT_EQ(TermViewGrids::cardKey(i), "term-42");
    i.dictionaryResultId = 7;
    EXPECT_EQ(TermViewGrids::cardKey(i), "term-42");
    i.dictionarySenseId = 9;
    EXPECT_EQ(TermViewGrids::cardKey(i), "sense-7-9");
}

// Only the language part counts: region, letter case and the choice of hyphen or underscore make
// no difference. The codes "iw" and "he" are the old and new ones for Hebrew and must match in
// both directions. If either side is missing or empty, nothing opens.
TEST(TermViewGridsTest, RelatedWordsOpenOnlyInTheLanguageBeingLearned) {
    struct Case {
        std::optional<QString> code;
        std::optional<LocaleCode> locale;
        bool open;
    };
    const Case cases[] = {
        {"en-US", LocaleCode("en", "US"), true},
        {"EN_gb", LocaleCode("en"), true},
        {"iw", LocaleCode("he", "IL"), true},
        {"he-IL", LocaleCode("iw"), true},
        {"de-DE", LocaleCode("en", "US"), false},
        {std::nullopt, LocaleCode("en"), false},
        {"", LocaleCode("en"), false},
        {"en", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("(none)").toStdString());
        EXPECT_EQ(TermViewGrids::canOpenRelatedWordIn(c.code, c.locale), c.open);
    }
}

TEST(TermViewGridsTest, FactoriesTakeTheRecordsFieldsAndLanguages) {
    TermInformation i;
    i.text = "gato";
    i.language = "es-ES";
    i.translation = "cat";
    i.translationLanguage = "en-US";
    i.prefix = "el";
    // Both pictures are set so that the check on g.picture shows which one wins: the user's own.
    i.ownPictureFullUrl = "https://127.0.0.1/own.jpg";
    i.publicImageFullUrl = "https://127.0.0.1/dict.jpg";
    i.synonyms = {"minino"};
    const auto g = TermViewGridData::fromTermInformation(i, true);
    EXPECT_EQ(g.prefix, "el");
    EXPECT_EQ(g.locale, LocaleCode("es", "ES"));
    EXPECT_EQ(g.picture, "https://127.0.0.1/own.jpg");
    EXPECT_EQ(g.synonyms, QStringList{"minino"});
    EXPECT_TRUE(g.soundsLike && g.isLoading);
    EXPECT_EQ(g.relatedSourceLanguageCode(), "es-ES");
    EXPECT_EQ(g.relatedTranslationLanguageCode(), "en-US");

    // Bare text carries no record, so there is no category and no translation language, while the
    // source language comes from the locale, written with a hyphen.
    const auto text = TermViewGridData::fromText(false, LocaleCode("es", "ES"), "perro");
    EXPECT_FALSE(text.soundsLike);
    EXPECT_FALSE(text.lexicalCategoryLabel);
    EXPECT_EQ(text.relatedSourceLanguageCode(), "es-ES");
    EXPECT_FALSE(text.relatedTranslationLanguageCode());

    // The record still holds "gato" and "el", so the checks show that the passed text and prefix
    // replace its own values.
    const auto over = TermViewGridData::fromTermInformationWithOverrides(i, TermViewHeadingMode::translation, "Gata",
                                                                         "she-cat", {"kitty"}, "la", "label");
    EXPECT_EQ(over.text, "Gata");
    EXPECT_EQ(over.prefix, "la");
    EXPECT_EQ(over.pictureLabel, "label");
    EXPECT_FALSE(over.soundsLike);
}

}  // namespace
}  // namespace tavirol
