// The loaded dictionaries (joined entries, lookups, shared runs, failures) and the
// records made of the dictionary's senses.
#include "support/fake_cloud.h"
#include "support/run_task.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/collections/local_files_manager.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::FakeFileStorage;
using test::runTask;

const QString kFolder = QStringLiteral("dictionaries_v2/word_dictionaries/");

class CollectionNotifierTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        storage = std::make_shared<FakeFileStorage>();
        fileStoragePod.overrideWith(storage);
        localFilesPod.overrideWith(
            std::make_shared<LocalFilesManager>([this] { return path(QStringLiteral("support")); }));
        notifier = std::make_shared<CollectionNotifier>();
        put("en", "key,text,notes\r\n"
                  "house,house,\r\n"
                  "\r\n"
                  "ice-cream,Ice Cream,\r\n"
                  "dont-worry,don't worry,\r\n"
                  "cat,cat,\r\n");
        put("es", "key,translation,example\r\n"
                  "house,Casa,La casa es grande.\r\n"
                  "ice-cream,helado,\"Un helado, por favor.\"\r\n"
                  "dont-worry,no te preocupes &#39;ya&#39;,Es &#39;ok&#39;\r\n"
                  "ghost,fantasma,\r\n");
    }
    void put(const char* key, const QByteArray& bytes) {
        storage->objects[kFolder + key + ".csv"] = {bytes, Instant::fromMillis(QDateTime::currentMSecsSinceEpoch() + 60'000)};
    }
    std::shared_ptr<FakeFileStorage> storage;
    std::shared_ptr<CollectionNotifier> notifier;
    const LocaleCode es{QStringLiteral("es")};
    const LocaleCode en{QStringLiteral("en")};
};

TEST_F(CollectionNotifierTest, LoadsJoinedEntriesFromCrLfFiles) {
    test::signIn();
    runTask(notifier->ensureWordsForLocales({es}));
    EXPECT_EQ(notifier->wordsState(), DictionaryLoadingState::idle);
    const auto words = notifier->words();
    ASSERT_EQ(words->ordered.size(), 4u);  // the blank line and the unknown key "ghost" add nothing
    EXPECT_EQ(words->ordered[1]->key(), "ice-cream");
    const auto house = notifier->getWordById("house");
    ASSERT_TRUE(house);
    EXPECT_EQ(house->getTranslation("es"), "Casa");
    EXPECT_EQ(house->getExampleOfUse("es"), "La casa es grande.");
    EXPECT_EQ(house->getTranslation("en"), "house");
    EXPECT_EQ(notifier->getWordById("ice-cream")->getExampleOfUse("es"), "Un helado, por favor.");
    // "&#39;" reads as an apostrophe in translations only.
    EXPECT_EQ(notifier->getWordById("dont-worry")->getTranslation("es"), "no te preocupes 'ya'");
    EXPECT_EQ(notifier->getWordById("dont-worry")->getExampleOfUse("es"), "Es &#39;ok&#39;");
    EXPECT_FALSE(notifier->getWordById("cat")->hasTranslation("es"));
    EXPECT_TRUE(notifier->isDictionaryHealthyForPair(es, en));
    EXPECT_FALSE(notifier->isDictionaryHealthyForPair(LocaleCode(QStringLiteral("de")), en));
}

TEST_F(CollectionNotifierTest, FindsTermsByTextInEitherLanguage) {
    test::signIn();
    runTask(notifier->ensureWordsForLocales({es}));
    const struct {
        const char* text;
        const char* language;
        const char* key;  // nullptr: none
    } cases[] = {
        {"Ice Cream", "en", "ice-cream"}, {"HOUSE", "en", "house"},  {"casa", "en", nullptr},
        {"CASA", "es", "house"},          {"helado", "es", "ice-cream"}, {"no te preocupes 'ya'", "es", "dont-worry"},
        {"house", "es", nullptr},         {"casa", "de", nullptr},
    };
    for (const auto& c : cases) {
        const auto found = notifier->findTermByText(QString::fromUtf8(c.text), LocaleCode(QString::fromUtf8(c.language)));
        if (c.key)
            EXPECT_EQ(found ? found->key() : QString(), c.key) << c.text << " " << c.language;
        else
            EXPECT_FALSE(found) << c.text << " " << c.language;
    }
}

TEST_F(CollectionNotifierTest, WithoutASignedInUserNothingChanges) {
    test::signOut();
    runTask(notifier->ensureWordsForLocales({es}));
    EXPECT_EQ(notifier->wordsState(), DictionaryLoadingState::idle);
    EXPECT_FALSE(notifier->isDictionaryHealthy());
    EXPECT_TRUE(storage->calls.isEmpty());
}

TEST_F(CollectionNotifierTest, OverlappingRunsForTheSameDictionariesShareOneRun) {
    test::signIn();
    auto a = notifier->ensureWordsForLocales({es, en});
    auto b = notifier->ensureWordsForLocales({en, es});
    runTask(std::move(a));
    runTask(std::move(b));
    EXPECT_EQ(storage->calls.filter("download").size(), 2) << storage->calls.join(", ").toStdString();
    EXPECT_EQ(notifier->words()->ordered.size(), 4u);
}

TEST_F(CollectionNotifierTest, AFailedDownloadKeepsTheLoadedWordsAndTheOldFiles) {
    test::signIn();
    runTask(notifier->ensureWordsForLocales({es}));
    put("es", "key,translation,example\r\n");  // a header only
    EXPECT_THROW(runTask(notifier->ensureWordsForLocales({es})), AppError);
    EXPECT_EQ(notifier->wordsState(), DictionaryLoadingState::error);
    EXPECT_EQ(notifier->getWordById("house")->getTranslation("es"), "Casa");
    // The next good file refreshes translations of the same entries.
    put("es", "key,translation,example\nhouse,hogar\n");
    runTask(notifier->ensureWordsForLocales({es}));
    EXPECT_EQ(notifier->getWordById("house")->getTranslation("es"), "hogar");
    EXPECT_EQ(notifier->getWordById("house")->getExampleOfUse("es"), std::nullopt);
}

TEST_F(CollectionNotifierTest, EnglishRowsMakeEntriesOnlyForAnEmptyDictionary) {
    const std::vector<QStringList> english{{"a", "one"}, {"b"}, {"a", "uno"}, {"c", "three"}};
    const auto first = buildDictionaryWords(std::make_shared<LoadedDictionary>(), english, {});
    ASSERT_EQ(first->ordered.size(), 2u);
    EXPECT_EQ(first->ordered[0]->englishText(), "uno");  // the later row, in the earlier place
    const auto second = buildDictionaryWords(first, {{"d", "four"}}, {{"nb", {{"a", " en "}}}});
    EXPECT_EQ(second->ordered.size(), 2u);
    EXPECT_EQ(second->byKey.value("a")->getTranslation("nn"), "en");
    // The earlier map's entries are not changed under their readers.
    EXPECT_FALSE(first->byKey.value("a")->hasTranslation("no"));
}

TEST(CollectionWordsTest, LocaleSetKeys) {
    const auto l = [](const char* c) { return LocaleCode(QString::fromUtf8(c)); };
    EXPECT_EQ(CollectionWords::localesKey({}), "__none__");
    EXPECT_EQ(CollectionWords::localesKey({l("es"), l("en")}), "en|es");
    EXPECT_EQ(CollectionWords::localesKey({l("en"), l("es"), l("en")}), "en|es");
    EXPECT_EQ(CollectionWords::localesKey({l("nb"), l("nn"), l("iw")}), "he|no");
}

TEST(CollectionWordsTest, SenseDetailsChooseTheBestExampleAndFallBack) {
    const LanguagePair pair = LanguagePair::fromLanguageCodes("iw", "en");
    DictionarySenseDetailsResponse answer;
    answer.id = 7;
    answer.lemma = "שלום";
    answer.sense.id = 70;
    answer.sense.lexemeTranslations = {" peace ", "hello"};
    answer.sense.examples = {{5, "three", ""}, {6, "four", "4"}, {8, "four again", "4"}, {9, "  ", "blank"}};
    const auto info = CollectionWords::mapSenseDetailsToTermInformation(answer, pair, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->example, "four");
    EXPECT_EQ(info->dictionaryExampleId, 6);
    EXPECT_EQ(info->translation, "peace");
    EXPECT_EQ(info->language, "he");
    EXPECT_EQ(info->dictionarySenseId, 70);
    EXPECT_EQ(info->dictionaryResultId, 7);

    DictionarySenseDetailsResponse empty;
    empty.sense.id = 3;
    EXPECT_FALSE(CollectionWords::mapSenseDetailsToTermInformation(empty, pair, nullptr));
    ExploreCollectionWordViewData fallback;
    fallback.text = "casa";
    fallback.translation = "house";
    fallback.lexicalCategory = TermLexicalCategory::noun;
    const auto filled = CollectionWords::mapSenseDetailsToTermInformation(empty, pair, &fallback);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->text, "casa");
    EXPECT_EQ(filled->lexicalCategory, TermLexicalCategory::noun);
    EXPECT_EQ(filled->dictionaryExampleId, std::nullopt);
}

TEST(CollectionWordsTest, CollectionItemsBecomeKeyedDictionaryTerms) {
    ExploreCollectionWordViewData item;
    item.senseId = 42;
    item.text = "perro";
    item.translation = "dog";
    item.lexicalCategory = TermLexicalCategory::noun;
    const auto term = CollectionWords::toDictionaryTermFromCollectionItem(item, LanguagePair::fromLanguageCodes("es", "en"));
    EXPECT_EQ(term.key(), "sense_42_" + TermLexicalCategories::backendCode(TermLexicalCategory::noun));
    EXPECT_EQ(term.getTranslation("es"), "perro");
    EXPECT_EQ(term.getTranslation("en"), "dog");
    EXPECT_EQ(term.lexicalCategory(), TermLexicalCategory::noun);
}

}  // namespace
}  // namespace tavirol
