// Language pairs, locale codes, the course-key normaliser and the course key operations.
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::s;

TEST(LegacyLanguagePairNormalizer, NormalisesEachSideOfAKey) {
    // Each side is mapped alone: in "de-DE_en-GB" the first becomes "de" and the second stays. A
    // bare "en" gains a country while "de-DE" loses its own, so the canonical form differs by
    // language. Codes without a rule, such as "xx-YY" or upper-case "EN", pass unchanged, and so
    // does any text that is not exactly two parts.
    const std::pair<const char*, const char*> cases[] = {
        {"en_es", "en-US_es-ES"},         {"de-DE_en-GB", "de_en-GB"},   {"pt-BR_fr", "pt-BR_fr-FR"},
        {"zh-CN_en", "zh-Hans_en-US"},    {"no_de-AT", "nb_de"},         {"en-AU_es-MX", "en-US_es-MX"},
        {"sr-Latn-RS_en", "sr-Cyrl_en-US"}, {"fil-PH_xx-YY", "fil_xx-YY"}, {"EN_ES", "EN_ES"},
        {"en", "en"},                     {"en_es_fr", "en_es_fr"},      {"", ""},
        {"sr-Latn_nn", "sr-Latn_nn"},     {"iw_en", "iw_en-US"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(LegacyLanguagePairNormalizer::normalize(s(in)), s(out)) << in;
        // normalising a normalised key changes nothing
        EXPECT_EQ(LegacyLanguagePairNormalizer::normalize(s(out)), s(out)) << out;
    }
}

// Results are compared through stringValue, so these cases cover reading and writing back
// together. The default countries differ from the normaliser's: "de_fr" becomes "de-DE_fr-FR"
// here, but "de_fr-FR" as a course key. The two outputs must not be swapped.
TEST(LanguagePair, FromStringReadsStoredAndLegacyForms) {
    struct Case {
        const char* text;
        const char* stringValue;
    };
    const Case cases[] = {
        {"en_es", "en-US_es-ES"},        // bare codes get default countries, the first table wins
        {"de_xx", "de-DE_xx"},           // a code in neither table gets no country
        {"en-null_es", "en_es-ES"},      // "null" country is dropped
        {"en-US-POSIX_es", "en-US_es-ES"},  // the third subtag is ignored
        {"zh-Hans_en", "zh-Hans_en-US"},  // a script reads as a country and writes back the same
        {"iw_en", "he_en-US"},           // deprecated code prints canonically; lookup saw "iw"
        {"de_fr", "de-DE_fr-FR"},
        {"EN_es", "EN_es-ES"},           // lookups are case-sensitive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguagePairX::stringValue(LanguagePair::fromString(s(c.text))), s(c.stringValue)) << c.text;
    }
    const LanguagePair iw = LanguagePair::fromString(s("iw_en"));
    EXPECT_EQ(iw.originLanguage.languageCode, s("he"));
    // No default country was added because the lookup used the text as given, before "iw" was read
    // as "he". A lookup after that step could give another result.
    EXPECT_FALSE(iw.originLanguage.hasCountry());
    EXPECT_EQ(iw.originLanguage, LocaleCode(s("he")));
}

TEST(LanguagePair, FromStringRejectsTextsThatAreNotTwoParts) {
    // One part, three parts and an empty text. The message carries the rejected text unchanged, so
    // for the empty one it ends right after the colon and space.
    for (const char* bad : {"en", "a_b_c", ""}) {
        try {
            LanguagePair::fromString(s(bad));
            ADD_FAILURE() << bad;
        } catch (const InvalidLanguagePairError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid language pair string: ") + bad);
        }
    }
}

TEST(LanguagePair, CanonicalParserIsStrictAndAddsNoCountry) {
    // Blanks around each side are trimmed, and the bare "es" stays bare, where fromString would
    // make it "es-ES".
    const auto blanks = LanguagePair::tryFromCanonicalString(s(" en-US _ es "));
    // The optional must hold a value before it is dereferenced below, hence the fatal check.
    ASSERT_TRUE(blanks);
    EXPECT_EQ(LanguagePairX::stringValue(*blanks), s("en-US_es"));

    const auto script = LanguagePair::tryFromCanonicalString(s("sr-Latn_en"));
    ASSERT_TRUE(script);
    // Here the four-letter subtag is recognised as a script, unlike in fromString, which puts it
    // in the country's place.
    EXPECT_EQ(script->originLanguage.scriptCode, s("Latn"));
    EXPECT_FALSE(script->originLanguage.hasCountry());

    const auto full = LanguagePair::tryFromCanonicalString(s("zh-Hans-CN_en"));
    ASSERT_TRUE(full);
    // Language, script and country are all kept, whereas fromString ignores a third subtag.
    EXPECT_EQ(full->originLanguage, LocaleCode::fromSubtags(s("zh"), s("Hans"), s("CN")));
    EXPECT_EQ(LocaleX::fullLanguageCode(full->originLanguage), s("zh-Hans-CN"));

    // An empty side, a missing underscore and a third part are each refused with an empty
    // optional; the throwing variant below raises an error for the same kind of input.
    for (const char* bad : {"en_", "_es", "en es", "", "a_b_c"}) {
        EXPECT_FALSE(LanguagePair::tryFromCanonicalString(s(bad))) << bad;
    }
    EXPECT_THROW(LanguagePair::fromCanonicalString(s("en_")), InvalidLanguagePairError);
}

TEST(LanguagePair, DefaultPairTextsAndLegacyTest) {
    EXPECT_EQ(LanguagePairX::stringValue(LanguagePair::defaultPair()), s("en-US_es-ES"));
    // toString names the translation language first and joins locale parts with an underscore, the
    // reverse order of stringValue. It is a descriptive text, not a key to parse.
    EXPECT_EQ(LanguagePair::defaultPair().toString(),
              s("LanguagePair(translationLanguage: es_ES, originLanguage: en_US)"));
    // Legacy means exactly two parts with no country on either side; one country, as in
    // "en-US_es", is enough to make it false.
    EXPECT_TRUE(LanguagePairX::isLegacyFormat(s("en_es")));
    EXPECT_FALSE(LanguagePairX::isLegacyFormat(s("en-US_es")));
    EXPECT_FALSE(LanguagePairX::isLegacyFormat(s("en")));
    EXPECT_FALSE(LanguagePairX::isLegacyFormat(s("en_es_fr")));
    // The callback wraps the key it receives in angle brackets, so the result shows which
    // translation keys were asked for, and in which order.
    EXPECT_EQ(LanguagePairX::formatDisplayText(LanguagePair::fromLanguageCodes(s("de"), s("en")),
                                               [](const QString& key) { return QStringLiteral("<") + key + ">"; }),
              s("<languages_pages.languageNames.de> → <languages_pages.languageNames.en>"));
    EXPECT_TRUE(LocaleX::isScriptBased(LocaleCode(s("iw"))));  // reads as he
    EXPECT_TRUE(LocaleX::isScriptBased(LocaleCode(s("JA"))));
    EXPECT_FALSE(LocaleX::isScriptBased(LocaleCode(s("de"))));
}

// The codes are joined with an underscore first and normalised as one key: "de-DE" and "ru-RU"
// give "de-DE_ru-RU", then "de_ru". A code that itself contains an underscore, as in "a_b", makes
// three parts, so the text passes unchanged and is not a key that can be parsed.
TEST(LearningCourseKey, KeyValueForNormalisesTheJoinedCodes) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"en", "es", "en-US_es-ES"}, {"de", "en", "de_en-US"},     {"de-DE", "ru-RU", "de_ru"},
        {"pt-BR", "fr", "pt-BR_fr-FR"}, {"zh", "en-GB", "zh-Hans_en-GB"}, {"no", "es-MX", "nb_es-MX"},
        {"xx", "yy", "xx_yy"},       {"EN", "ES", "EN_ES"},        {"a_b", "c", "a_b_c"},
    };
    for (const auto& [l, t, key] : cases) EXPECT_EQ(LearningCourse::keyValueFor(s(l), s(t)), s(key)) << l << " " << t;
}

TEST(LearningCourseKey, ParseAndCompareKeys) {
    EXPECT_EQ(LearningCourse::parseKeyValue(s("de_en-US")), std::pair(s("de"), s("en-US")));
    for (const char* bad : {"en_", "_es", "a_b_c", "en"}) {
        // tryParseKeyValue returns empty for the same inputs on which parseKeyValue throws, so
        // callers can choose between testing and catching.
        EXPECT_FALSE(LearningCourse::tryParseKeyValue(s(bad))) << bad;
        try {
            LearningCourse::parseKeyValue(s(bad));
            ADD_FAILURE() << bad;
        } catch (const InvalidCourseKeyError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid learning course key: ") + bad);
        }
    }
    // Equality covers both normalising and case: "en_es" stands for "en-US_es-ES", which then
    // matches the upper-case text. Countries still count, so en-US and en-GB remain different
    // courses.
    EXPECT_TRUE(LearningCourse::keysEqual(s("en_es"), s("EN-US_ES-ES")));
    EXPECT_TRUE(LearningCourse::keysEqual(s("de_en-US"), s("DE_EN-US")));
    EXPECT_FALSE(LearningCourse::keysEqual(s("de_en-US"), s("de_en-GB")));
}

TEST(LearningCourseKey, FactoriesAndDerivedValues) {
    const LearningCourse fromCodes = LearningCourse::fromCodes(s("de-DE"), s("en"));
    // The codes are kept as given, while the key holds their canonical form; canonicalCodes
    // returns the parts of the key, "de" and "en-US".
    EXPECT_EQ(fromCodes.learningLanguageCode, s("de-DE"));
    EXPECT_EQ(fromCodes.translationLanguageCode, s("en"));
    EXPECT_EQ(fromCodes.normalizedLanguagePair, s("de_en-US"));
    EXPECT_EQ(fromCodes.canonicalCodes(), std::pair(s("de"), s("en-US")));
    EXPECT_TRUE(fromCodes.isUnlimitedSessionV2);
    // Zero goes together with the unlimited flag above, so it must not be read alone as a limit of
    // no words.
    EXPECT_EQ(fromCodes.sessionWordsLimitV2, 0);
    EXPECT_EQ(fromCodes.preferencesJson, s("{}"));

    const LearningCourse def = LearningCourse::fromLanguagePair(LanguagePair::defaultPair(), s("u1"));
    EXPECT_EQ(def.normalizedLanguagePair, s("en-US_es-ES"));
    EXPECT_EQ(def.learningLanguageCode, s("en-US"));
    EXPECT_EQ(def.translationLanguageCode, s("es-ES"));
    EXPECT_FALSE(def.originalLegacyLanguagePair);

    const LearningCourse legacy =
        LearningCourse::fromLanguagePair(LanguagePair::defaultPair(), std::nullopt, s("de_fr"));
    // The legacy text takes precedence over the pair: the default pair is English and Spanish, yet
    // "de_fr" gives the key "de_fr-FR" and both codes come from that key. The original text is
    // kept beside it.
    EXPECT_EQ(legacy.normalizedLanguagePair, s("de_fr-FR"));
    EXPECT_EQ(legacy.learningLanguageCode, s("de"));
    EXPECT_EQ(legacy.translationLanguageCode, s("fr-FR"));
    EXPECT_EQ(legacy.originalLegacyLanguagePair, s("de_fr"));

    // a malformed key falls back to the stored codes
    LearningCourse broken = LearningCourse::create(s("ja"), s(""), s("en-GB"));
    EXPECT_EQ(LanguagePairX::stringValue(broken.languagePair()), s("ja_en-GB"));
    // Three parts cannot be split into two codes, so the key is rebuilt from "ja" and "en-GB".
    broken.normalizedLanguagePair = s("a_b_c");
    EXPECT_EQ(broken.courseKeyValue(), s("ja_en-GB"));
    // The locales follow the key, not the stored codes: "de-DE" yields plain "de", and "en" yields
    // en-US.
    EXPECT_EQ(fromCodes.originLocale(), LocaleCode(s("de")));
    EXPECT_EQ(fromCodes.translationLocale(), LocaleCode(s("en"), s("US")));
}

TEST(LearningCourse, SyncStatusNames) {
    EXPECT_EQ(LearningCourseSyncStatuses::fromName(s("pendingDelete")), LearningCourseSyncStatus::pendingDelete);
    // An unknown name reads as synced instead of failing, so a misspelt status would pass for a
    // finished one.
    EXPECT_EQ(LearningCourseSyncStatuses::fromName(s("bogus")), LearningCourseSyncStatus::synced);
    EXPECT_EQ(LearningCourseSyncStatuses::toString(LearningCourseSyncStatus::error), s("LearningCourseSyncStatus.error"));
}

}  // namespace
}  // namespace tavirol
