// "Translate definition" of a term view against the development backend itself: a pair with
// a translator shows the definition in the translation language; a pair without one shows a
// failure and no translation.
#include "dev_backend/dev_backend_process.h"
#include "dev_backend/dictionary_fixture.h"
#include "features/term_view/term_translation.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Starts the backend on a small dictionary written for the test: one English word with a Spanish
// and a German sense, where the definitions are identical and only the pair differs.
class TermTranslationSectionModelLocalBackendTest : public DevBackendProcessTest {
protected:
    void SetUp() override {
        // The temporary folder is set up directly and the backend is started by hand in the last
        // step, because its arguments name a dictionary file that has to be written first.
        TempDirTest::SetUp();
        DictionaryFixture f;
        // The third value names a translator for the pair; English to German has none, which is
        // what makes its translation fail.
        f.pairs = {{"en", "es", "eng-spa"}, {"en", "de"}};
        f.lexemes = {
            {10, "en", "es", "dog", "noun",
             {{101, {"perro"}, 50, "A1", "noun.animal", "a domesticated carnivorous mammal"}}},
            {20, "en", "de", "dog", "noun",
             {{201, {"Hund"}, 50, "A1", "noun.animal", "a domesticated carnivorous mammal"}}},
        };
        writeDictionary(path("dictionary.sqlite"), f);
        extraArguments << "--dictionary" << path("dictionary.sqlite");
        startBackend();
    }

    static TermInformation record(const QString& translationLanguage, const QString& translation, std::int64_t senseId) {
        TermInformationDetails details;
        details.definition = QStringLiteral("a domesticated carnivorous mammal");
        TermInformation r = TermInformation::create(QStringLiteral("en-US"), QStringLiteral("dog"), translation,
                                                    translationLanguage, std::move(details));
        // The sense id has to match a sense in the fixture dictionary, 101 or 201.
        r.dictionarySenseId = senseId;
        return r;
    }
};

TEST_F(TermTranslationSectionModelLocalBackendTest, ADefinitionIsTranslatedWhereThePairHasATranslator) {
    // Without the translation program the Spanish case could not succeed, so the test is skipped,
    // not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("apertium")).isEmpty())
        GTEST_SKIP() << "apertium is installed by scripts/setup --data";
    struct Case {
        const char* translationLanguage;
        const char* translation;
        std::int64_t senseId;
        bool translated;
    };
    for (const Case c : {Case{"es-ES", "perro", 101, true}, Case{"de-DE", "Hund", 201, false}}) {
        SCOPED_TRACE(c.translationLanguage);
        const TermInformation r = record(QString::fromLatin1(c.translationLanguage), QString::fromUtf8(c.translation), c.senseId);
        TermTranslationSectionModel section;
        section.setContent(r, TermContentKind::definition, r.definition);
        section.toggle();
        // Either outcome ends the wait, a shown translation or an error, so the German case need
        // not run into the time limit.
        ASSERT_TRUE(waitUntil([&] { return !section.fetching() && (section.shown() || !section.error().isEmpty()); }, 20000));
        if (c.translated) {
            EXPECT_TRUE(section.shown());
            // One word is enough: the rest of the sentence is worded by the translator.
            EXPECT_TRUE(section.translation().contains(QString::fromUtf8("mamífero"))) << section.translation().toStdString();
            EXPECT_TRUE(section.error().isEmpty());
        } else {
            EXPECT_FALSE(section.shown());
            EXPECT_TRUE(section.translation().isEmpty());
            EXPECT_FALSE(section.error().isEmpty());
        }
    }
}

}  // namespace
}  // namespace tavirol::test
