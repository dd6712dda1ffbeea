// Translations of a record's example and definition, fetched once and kept on the record.
#include "api/api_test_base.h"
#include "api/dictionaries/dictionaries_api.h"
#include "shared/models/term_information_translations.h"
#include "support/qt_printers.h"

namespace tavirol::test {
namespace {

class TermInformationTranslationsTest : public ApiTest {
protected:
    // The example has a double blank and a line break. It equals the backend's "The dog barks."
    // only once runs of white space are collapsed, which the id search relies on. No ids are set,
    // so each test adds just those it needs.
    static TermInformation record() {
        TermInformation i;
        i.language = "en-US";
        i.translationLanguage = "es-ES";
        i.example = "The  dog\nbarks.";
        i.definition = "an animal";
        return i;
    }
};

using namespace TermInformationTranslations;
const std::string kTranslations = "/api/v1/public/dictionaries/translations";

TEST_F(TermInformationTranslationsTest, NothingIsAskedWhenNothingCanBeAsked) {
    struct Case {
        const char* what;
        std::function<void(TermInformation&)> change;
        std::optional<QString> example;
        std::optional<QString> definition;
    };
    // Each case removes one condition for a request. The first already has its translations; the
    // second has a sense id, so only the empty texts can stop it; the third has texts but no id to
    // ask by.
    const std::vector<Case> cases{
        {"kept translations", [](TermInformation& i) { i.exampleTranslation = "E"; i.definitionTranslation = "D"; },
         QStringLiteral("E"), QStringLiteral("D")},
        {"empty texts", [](TermInformation& i) { i.example.clear(); i.definition.clear(); i.dictionarySenseId = 3; },
         std::nullopt, std::nullopt},
        {"no ids", [](TermInformation&) {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, because both the change and the calls write to it.
        TermInformation i = record();
        c.change(i);
        EXPECT_EQ(run(getExampleTranslated(i)), c.example) << c.what;
        EXPECT_EQ(run(getDefinitionTranslated(i)), c.definition) << c.what;
        EXPECT_EQ(i.exampleTranslation, c.example) << c.what;  // never moved out of the record
    }
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(TermInformationTranslationsTest, ExampleIdIsResolvedFromTheSenseFirst) {
    // The matching example is second on purpose: taking the first would store id 8 instead of 9.
    backend.script("GET", "/api/v1/public/dictionaries/senses/3",
                   ScriptedAnswer::json({{"sense", {{"examples", {{{"id", 8}, {"text", "Other."}},
                                                                  {{"id", 9}, {"text", " The dog barks. "},
                                                                   {"translation", " El perro ladra. "}}}}}}}));
    TermInformation i = record();
    i.dictionarySenseId = 3;
    EXPECT_EQ(run(getExampleTranslated(i)), QStringLiteral("El perro ladra."));
    // The id found through the sense is written back to the record along with the translation.
    EXPECT_EQ(i.dictionaryExampleId, 9);
    EXPECT_EQ(backend.requestCount(), 1u);  // the sense carried the translation: no translation request

    // Without a translation there, the example's translation is asked for by its id.
    backend.script("GET", "/api/v1/public/dictionaries/senses/3",
                   ScriptedAnswer::json({{"sense", {{"examples", {{{"id", 4}, {"text", "Something else."}}}}}}}));
    // The only example of this sense has a different text from the record's, so a text match alone
    // would find no id and this request would not be made.
    backend.script("POST", kTranslations, ScriptedAnswer::json({{"translation", "Otra cosa."}}));
    TermInformation j = record();
    j.dictionarySenseId = 3;
    EXPECT_EQ(run(getExampleTranslated(j)), QStringLiteral("Otra cosa."));  // the only example is taken
    EXPECT_EQ(backend.lastRequest().jsonBody()["target_id"], 4);
    EXPECT_EQ(j.exampleTranslation, QStringLiteral("Otra cosa."));
}

// A definition is asked for directly by the record's sense id, so unlike an example it needs no
// sense request first.
TEST_F(TermInformationTranslationsTest, DefinitionByTheSenseIdAndFailuresReachTheCaller) {
    backend.script("POST", kTranslations, ScriptedAnswer::json({{"translation", " un animal "}}));
    TermInformation i = record();
    i.dictionarySenseId = 3;
    EXPECT_EQ(run(getDefinitionTranslated(i)), QStringLiteral("un animal"));
    EXPECT_EQ(backend.lastRequest().jsonBody()["target"], "sense");
    EXPECT_EQ(i.definitionTranslation, QStringLiteral("un animal"));

    // An empty translation is reported as none, not as an empty text. The example id is already
    // set, so the sense is not fetched.
    backend.script("POST", kTranslations, ScriptedAnswer::json({{"translation", ""}}));
    TermInformation empty = record();
    empty.dictionaryExampleId = 2;
    EXPECT_EQ(run(getExampleTranslated(empty)), std::nullopt);

    // The same record is used again: the empty answer was not kept as a translation, so the next
    // call sends a new request and meets the 500.
    backend.script("POST", kTranslations, ScriptedAnswer::text("down", 500));
    EXPECT_THROW(run(getExampleTranslated(empty)), HttpException);
    // The failed request leaves the id in place, so the record can be asked about again.
    EXPECT_EQ(empty.dictionaryExampleId, 2);
}

}  // namespace
}  // namespace tavirol::test
