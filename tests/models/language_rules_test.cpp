// The fixed language rules: transcription systems and their display form, scripts, and the
// languages that put an article before nouns.
#include "shared/models/language_rules.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::s;

// The text is stripped of blanks and enclosing marks, and some languages then get a fresh pair of
// slashes. Both sides are optional because "no transcription" differs from an empty one.
TEST(LanguageTranscriptionConfigTest, FormatTranscription) {
    struct Case {
        std::optional<QString> text;
        const char* language;
        std::optional<QString> shown;
    };
    // " /a/b/ " loses its blanks and outer slashes to become "a/b", then gains new slashes.
    // Russian is only stripped. When nothing remains between the marks, Spanish still gets "//"
    // and Turkish an empty text, but input that is blank from the start gives no value at all.
    const std::vector<Case> cases{
        {s("[ˈwɔːtər]"), "en-US", s("/ˈwɔːtər/")},
        {s("[vɐˈda]"), "ru-RU", s("vɐˈda")},
        {s("\\ˈhʊnt\\"), "de", s("/ˈhʊnt/")},
        {s("／ˈhʊnt／"), "de", s("/ˈhʊnt/")},
        {s(" /a/b/ "), "fr", s("/a/b/")},  // inner slashes stay
        {s("«\"[( )]\"»"), "es", s("//")},
        {s("«\"[( )]\"»"), "tr", s("")},
        {s("  "), "en", std::nullopt},
        {std::nullopt, "en", std::nullopt},
        {s("ˈnuː"), "nb-NO", s("/ˈnuː/")},
        {s("ˈnuː"), "NN", s("/ˈnuː/")},
        {s("merhaba"), "tr-TR", s("merhaba")},
        {s("zdravo"), "sr", s("zdravo")},
        {s("xin chào"), "vi", s("xin chào")},
        {s("salam"), "ar", s("salam")},
        {s("ˈhʊnt"), "DE-de", s("ˈhʊnt")},  // upper-case base code: not in the table
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageTranscriptionConfig::formatTranscription(c.text, s(c.language)), c.shown)
            << c.language << " " << c.text.value_or(s("<none>")).toStdString();
    }
}

TEST(LanguageTranscriptionConfigTest, SystemsByBaseCode) {
    using T = LanguageTranscriptionType;
    // The part before the first hyphen decides: "zh-Hant-TW" is looked up as "zh". Codes outside
    // the table, including upper-case "EN", fall back to transliteration.
    const std::vector<std::pair<const char*, T>> cases{
        {"en-US", T::ipa},  {"uk", T::cyrillic}, {"zh-Hant-TW", T::pinyin}, {"ja", T::hiraganaKatakana},
        {"ko-KR", T::hangul}, {"nn-NO", T::ipa}, {"EN", T::transliteration}, {"th", T::transliteration},
    };
    for (const auto& [code, type] : cases) {
        EXPECT_EQ(LanguageTranscriptionConfig::getTranscriptionType(s(code)), type) << code;
    }
    EXPECT_EQ(LanguageTranscriptionTypes::toString(T::hiraganaKatakana), "LanguageTranscriptionType.hiraganaKatakana");
}

TEST(LanguageScriptConfigTest, ScriptsOfLocalesAndTexts) {
    EXPECT_TRUE(LanguageScriptConfig::isScriptBasedLocale(QLocale(s("iw"))));
    EXPECT_TRUE(LanguageScriptConfig::isScriptBasedLocale(QLocale(s("zh_Hant"))));
    EXPECT_FALSE(LanguageScriptConfig::isScriptBasedLocale(QLocale(s("en"))));
    // Russian is not counted as script-based although it is written in Cyrillic, so the test does
    // not mean "non-Latin".
    EXPECT_FALSE(LanguageScriptConfig::isScriptBasedLocale(QLocale(s("ru"))));
    // Upper case is accepted here, unlike in the transcription lookup above.
    EXPECT_TRUE(LanguageScriptConfig::isScriptBasedLanguageCode(s("KO")));

    // One matching character is enough, as in "abc 猫 def". Korean is false in both columns because
    // it puts spaces between words.
    const std::vector<std::tuple<const char*, bool, bool>> texts{
        // text, written without spaces, attaches prefixes
        {"abc 猫 def", true, false}, {"한국어 텍스트", false, false}, {"ภาษาไทย", true, false},
        {"かな", true, false},      {"שלום", false, true},         {"abc سلام", false, true},
        {"plain", false, false},
    };
    for (const auto& [text, unspaced, prefixes] : texts) {
        EXPECT_EQ(LanguageScriptConfig::isWrittenWithoutSpaces(s(text)), unspaced) << text;
        EXPECT_EQ(LanguageScriptConfig::attachesPrefixesToWords(s(text)), prefixes) << text;
    }
}

TEST(LanguagePrefixConfigTest, LanguagesWithArticles) {
    EXPECT_TRUE(LanguagePrefixConfig::languageSupportsPrefix(s("de-DE")));
    EXPECT_TRUE(LanguagePrefixConfig::languageSupportsPrefix(s("fr")));
    // English is false even though it has articles, so the result follows a fixed list of
    // languages. The lookup uses the base code and is case-sensitive: "de-DE" matches, "DE-de"
    // does not.
    EXPECT_FALSE(LanguagePrefixConfig::languageSupportsPrefix(s("en-US")));
    EXPECT_FALSE(LanguagePrefixConfig::languageSupportsPrefix(s("DE-de")));
}

}  // namespace
}  // namespace tavirol
