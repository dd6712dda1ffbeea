/*
 * Runs the language list from the endpoint's reply to the entries the screens show, and checks the
 * naming and code rules on the way. Some tests load through the service over the scripted backend,
 * others pass models straight to the list builder or call the entry's own functions. A reply that
 * cannot be used leads to the bundled list, so a load still gives languages. The last test goes
 * through the pod that shares one load between readers of the same interface locale.
 */
#include "api/api_test_base.h"
#include "services/dotenv/dotenv_service.h"
#include "support/qt_printers.h"
#include "shared/services/languages_service/languages_service.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

const std::string kPath = "/api/v1/public/languages";

class LanguagesServiceTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // Runs after the base set-up because it needs the backend's address. The service then
        // reads its API base URL from these settings and so reaches the scripted backend.
        dotenvServicePod().loadFromText(QStringLiteral("PRIVACY_POLICY_URL=a\nTOS_URL=b\nAPI_URL=c\nAPI_ANON_KEY=d\nTAVIROL_API_URL=") +
                                        backend.baseUrl() + QLatin1Char('\n'));
    }
    std::vector<LearningLanguage> load(const QString& uiLocale = QStringLiteral("en-US")) {
        return run(languagesServicePod().load(uiLocale));
    }
    // Returns a reference into the given list, so the list must outlive it; the callers keep
    // theirs in a local variable. A missing code throws, which fails the test with the code in the
    // message.
    static const LearningLanguage& byCode(const std::vector<LearningLanguage>& list, const QString& code) {
        for (const auto& l : list)
            if (l.fullLanguageCode() == code) return l;
        throw std::runtime_error("no entry " + code.toStdString());
    }
    // Stops at the end of a shorter list, so a wrong size shows as a failed comparison rather than
    // a read past the end.
    static QStringList names(const std::vector<LearningLanguage>& list, std::size_t n) {
        QStringList out;
        for (std::size_t i = 0; i < n && i < list.size(); ++i) out << list[i].name;
        return out;
    }
};

TEST_F(LanguagesServiceTest, EndpointDownGivesTheBuiltInListPriorityFirst) {
    // A server error, a dropped connection and a valid reply of the wrong shape, an object where
    // an array is expected, must all end in the same list.
    for (auto answer : {ScriptedAnswer::empty(500), ScriptedAnswer::closed(), ScriptedAnswer::json({{"code", "fr"}})}) {
        backend.script("GET", kPath, answer);
        const auto list = load(QStringLiteral("de-DE"));
        ASSERT_EQ(list.size(), 120u);
        // These eleven are in a fixed order of their own, not by name, so they are checked apart
        // from the sorted rest.
        EXPECT_EQ(names(list, 11), (QStringList{"American English", "Spanish", "Japanese", "Korean", "French", "German", "Italian",
                                                "Portuguese", "Turkish", "Chinese", "Russian"}));
        for (const auto& l : list) EXPECT_FALSE(l.hasAudio()) << l.code.toStdString();
        // After the priority head, names go by code unit ("jv" and "jw" are both Javanese).
        for (std::size_t i = 12; i < list.size(); ++i) EXPECT_LE(list[i - 1].name, list[i].name);
        EXPECT_EQ(byCode(list, "pt-PT").nativeName, "Portuguese");
        // A code without a region leaves the country unset rather than empty.
        EXPECT_EQ(byCode(list, "ca").countryCode, std::nullopt);
        EXPECT_EQ(byCode(list, "zh-CN").name, "Chinese");
        EXPECT_EQ(byCode(list, "fr-FR").name, "French");
    }
    EXPECT_TRUE(logText().contains("Falling back to bundled learning languages"));
}

// The display name falls back in steps: the trimmed name, the trimmed native name, the English
// name of the code, and finally the code in capitals.
TEST_F(LanguagesServiceTest, EntriesFromTheEndpointSplitCodesAndNameThemselves) {
    backend.script("GET", kPath,
                   ScriptedAnswer::json(Json::array({
                       {{"code", "zh-Hant"}, {"name", " Traditional Chinese "}, {"native_name", "繁體中文"}},
                       {{"code", "sr-Latn-RS"}, {"name", ""}, {"native_name", " Srpski "}},
                       {{"code", "pt-br"}, {"name", ""}, {"native_name", ""}},
                       {{"code", "xx"}, {"name", "  "}},
                   })));
    const auto list = load();
    const auto& zh = byCode(list, "zh-Hant");
    EXPECT_EQ(zh.languageCode, "zh");
    // The four-letter second part is a script, not a country, so the country stays unset while the
    // locale keeps the script.
    EXPECT_EQ(zh.countryCode, std::nullopt);
    EXPECT_EQ(zh.name, "Traditional Chinese");
    EXPECT_EQ(zh.locale(), LocaleCode::fromSubtags("zh", "Hant", {}));
    const auto& sr = byCode(list, "sr-Latn-RS");
    EXPECT_EQ(sr.languageCode, "sr");
    EXPECT_EQ(sr.countryCode, "RS");
    EXPECT_EQ(sr.name, "Srpski");
    // Trimming applies to the copy used as the name; the native name stays as it was received.
    EXPECT_EQ(sr.nativeName, " Srpski ");
    const auto& pt = byCode(list, "pt-br");
    EXPECT_EQ(pt.languageCode, "pt");
    // The country is put in capitals, yet the entry is still found under "pt-br" because its full
    // code keeps the spelling it came with.
    EXPECT_EQ(pt.countryCode, "BR");
    EXPECT_EQ(pt.name, "Portuguese");
    EXPECT_EQ(pt.nativeName, "Portuguese");
    EXPECT_EQ(byCode(list, "xx").name, "XX");
}

// An entry without audio groups takes those of its nearest ancestor that has some: en-AU finds
// none on en-GB and goes on to en. Loops, such as a to b and back or an entry naming itself, must
// end with no groups, as must a parent that is not in the list.
TEST_F(LanguagesServiceTest, VariantsInheritTheirParentsVoicesAndCyclesEnd) {
    const std::vector<PublicLanguageModel> models = {
        {"en", "English", "", false, std::nullopt, {"en-voices"}},
        {"en-GB", "British English", "", false, QString("en"), {}},
        {"en-AU", "Australian English", "", false, QString("en-GB"), {}},
        {"a", "A", "", false, QString("b"), {}},
        {"b", "B", "", false, QString("a"), {}},
        {"self", "Self", "", false, QString("self"), {}},
        {"orphan", "Orphan", "", false, QString("missing"), {}},
        {"own", "Own", "", false, QString("en"), {"own-voices"}},
    };
    const auto list = LanguagesService::buildFromPublicLanguages(models, QStringLiteral("en-US"));
    ASSERT_EQ(list.size(), models.size());
    // The last entry has groups of its own, so it keeps them instead of taking those of its parent
    // en.
    const std::vector<std::vector<QString>> expected = {{"en-voices"}, {"en-voices"}, {"en-voices"}, {}, {}, {}, {}, {"own-voices"}};
    // Compared by position, so the builder must also return the models in the order given.
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].audioGroups, expected[i]) << list[i].code.toStdString();
}

// The lookup tries the variant key, then the base language key, then the English name.
TEST_F(LanguagesServiceTest, NamesInTheInterfaceLanguageFallThroughToEnglish) {
    translator->texts = {{"languages_pages.languageVariantNames.en_US", "Amerikanisches Englisch"},
                         {"languages_pages.languageNames.en", "Englisch"},
                         {"languages_pages.languageNames.fr", ""},
                         {"languages_pages.languageVariantNames.pt_BR", "languages_pages.languageVariantNames.pt_BR"},
                         {"languages_pages.languageNames.pt", "Portugiesisch"}};
    struct Case {
        const char* code;
        const char* ui;
        const char* expected;
    } cases[] = {
        {"en-US", "de-DE", "Amerikanisches Englisch"},  // variant key first
        {"en-GB", "de-DE", "Englisch"},                 // then the base key
        {"fr", "de-DE", "French"},                      // empty counts as missing
        {"pt-BR", "de-DE", "Portugiesisch"},            // the key itself counts as missing
        {"en-US", "en-GB", "American English"},         // an English interface keeps the display name
        {"en-US", "iw", "Amerikanisches Englisch"},
    };
    // The "iw" case has no English interface, so it must use the translations just as the German
    // one does.
    for (const auto& c : cases) {
        EXPECT_EQ(LearningLanguage::localizedName(c.code, LearningLanguage::displayNameForCode(c.code), c.ui), c.expected)
            << c.code << " in " << c.ui;
    }
    LearningLanguage en = LearningLanguage::fromLocale(LocaleCode("en", "US"));
    EXPECT_EQ(en.name, "American English");
    EXPECT_EQ(en.namedIn("de-DE").name, "Amerikanisches Englisch");
    // Only the name follows the interface language; the code must stay, because entries are
    // identified by it.
    EXPECT_EQ(en.namedIn("de-DE").code, "en-US");
}

TEST_F(LanguagesServiceTest, EnglishNamesOfCodes) {
    // Case does not matter, and a variant without a special name gets that of its language: en-GB
    // gives "English". An unknown code gives its language part in capitals, and an empty one stays
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"EN-us", "American English"}, {"en-GB", "English"}, {"zh-hant-TW", "Chinese"},
        {"jw", "Javanese"},            {"qq-QQ", "QQ"},      {"", ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(LearningLanguage::displayNameForCode(code), name) << code;
}

TEST_F(LanguagesServiceTest, CodesOfEntriesAndLocales) {
    LearningLanguage l;
    l.languageCode = "pt";
    // A country stored as the word null, in whatever case, counts as missing; otherwise the code
    // would come out as "pt-null".
    for (const char* none : {"null", "NULL", "Null"}) {
        l.countryCode = QString(none);
        EXPECT_EQ(l.fullLanguageCode(), "pt");
    }
    l.countryCode = QString("BR");
    EXPECT_EQ(l.fullLanguageCode(), "pt-BR");
    // A code that is set wins over the separate parts: the country is still BR here, but the
    // result is pt-PT.
    l.code = "pt-PT";
    EXPECT_EQ(l.fullLanguageCode(), "pt-PT");

    // Outdated subtags are replaced by their current ones, iw by he and DD by DE, so the entry
    // matches lists that use the current codes.
    const auto fromLocale = LearningLanguage::fromLocale(LocaleCode::fromSubtags("iw", "", "DD"));
    EXPECT_EQ(fromLocale.code, "he-DE");
    EXPECT_EQ(fromLocale.languageCode, "he");
    EXPECT_EQ(fromLocale.countryCode, "DE");
    EXPECT_EQ(fromLocale.name, "Hebrew");
    EXPECT_EQ(LearningLanguage::fromLocale(LocaleCode::fromSubtags("zh", "Hant", "TW")).code, "zh-Hant-TW");
}

// Language and country must both match. Removing pt-PT leaves pt-BR and the bare pt, although they
// share its language.
TEST_F(LanguagesServiceTest, FilteringALocaleKeepsItsSiblings) {
    const auto list = LanguagesService::buildFromPublicLanguages(
        {{"pt-PT", "Portuguese", "", false, std::nullopt, {}}, {"pt-BR", "Brazilian", "", false, std::nullopt, {}},
         {"pt", "Portuguese", "", false, std::nullopt, {}}},
        QStringLiteral("en-US"));
    const auto kept = LearningLanguageList::filterSomeLocales(list, {LocaleCode("pt", "PT")});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].code, "pt-BR");
    EXPECT_EQ(kept[1].code, "pt");
}

TEST_F(LanguagesServiceTest, OneLoadPerInterfaceLocaleIsShared) {
    backend.script("GET", kPath, ScriptedAnswer::json(Json::array({{{"code", "es"}, {"name", "Spanish"}}})));
    // Two screens ask for the same member while it loads.
    const auto first = learningLanguagesPod(QStringLiteral("en-US"));
    // The second read joins the load already running, and the request count of 1 further down
    // proves it.
    const auto second = learningLanguagesPod(QStringLiteral("en-US"));
    EXPECT_TRUE(first.loading);
    EXPECT_TRUE(second.loading);
    bool done = false;
    // The subscription is kept in a variable so that it is still active when the load ends and
    // sets the flag.
    auto sub = learningLanguagesPod.listen(QStringLiteral("en-US"), [&] { done = true; });
    detail::pumpUntil(done, 5000);
    const auto loaded = learningLanguagesPod(QStringLiteral("en-US"));
    ASSERT_TRUE(loaded.value.has_value());
    EXPECT_EQ(loaded.value->size(), 1u);
    EXPECT_EQ(backend.requestCount(), 1u);
    // Another interface locale loads again.
    (void)learningLanguagesPod(QStringLiteral("de-DE"));
    // The flag is still true from the first load; without the reset the next pump would stop at
    // once, before the second request was made.
    done = false;
    auto sub2 = learningLanguagesPod.listen(QStringLiteral("de-DE"), [&] { done = true; });
    detail::pumpUntil(done, 5000);
    EXPECT_EQ(backend.requestCount(), 2u);
}

}  // namespace
}  // namespace tavirol::test
