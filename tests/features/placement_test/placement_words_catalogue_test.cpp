// The placement test drawn from the word dictionaries that ship with the host (English and
// Spanish), through the collection store: five cards with their words, then the end.
#include "features/placement_test/placement_words_catalogue.h"
#include "shared/managers/learning_manager_ports.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/collections/local_files_manager.h"
#include "support/build_paths.h"
#include "support/fake_cloud.h"
#include "support/run_task.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

QByteArray shippedDictionary(const char* language) {
    QFile file(sourceDir() + QStringLiteral("/host/assets/storage/dictionaries_v2/word_dictionaries/") +
               QString::fromLatin1(language) + QStringLiteral(".csv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CollectionPlacementWordsTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        auto storage = std::make_shared<FakeFileStorage>();
        for (const char* language : {"en", "es"}) {
            const QByteArray bytes = shippedDictionary(language);
            ASSERT_FALSE(bytes.isEmpty()) << language;
            storage->objects[QStringLiteral("dictionaries_v2/word_dictionaries/") + QString::fromLatin1(language) + ".csv"] = {
                bytes, Instant::fromMillis(QDateTime::currentMSecsSinceEpoch() + 60'000)};
        }
        fileStoragePod.overrideWith(storage);
        localFilesPod.overrideWith(std::make_shared<LocalFilesManager>([this] { return path(QStringLiteral("support")); }));
        placementWordsCataloguePod.overrideWith(std::make_shared<CollectionPlacementWords>());
        signIn();
    }
};

TEST_F(CollectionPlacementWordsTest, TheShippedDictionariesDealFiveCards) {
    const LanguagePair pair = LanguagePair::fromCanonicalString(QStringLiteral("es-ES_en-US"));
    auto test = placementTestPod(pair);
    runTask(test->initialize());
    ASSERT_TRUE(test->isInitialized());
    ASSERT_FALSE(test->isFetchingTermsFailed());
    const auto words = placementWordsCataloguePod().loadedWords();
    ASSERT_GE(words.size(), 10u);
    EXPECT_TRUE(words.front().getTranslation("es").has_value());
    EXPECT_EQ(words.front().getTranslation("en"), words.front().text) << "English is a translation too";

    QStringList dealt;
    for (int answer = 0; answer < 5; ++answer) {
        ASSERT_GT(test->cardCount(), 0) << "card " << answer + 1;
        EXPECT_FALSE(test->topText().isEmpty());
        EXPECT_FALSE(test->topTranslation().isEmpty()) << "a Spanish word with its English translation";
        // The shipped Spanish has one text for two words ("mañana": morning and tomorrow), so
        // a card is the text with its translation; the shuffle decides which words come.
        dealt << test->topText() + QStringLiteral(" = ") + test->topTranslation();
        if (answer % 2 == 0) test->swipeTopAsKnown();
        else test->swipeTopAsUnknown();
    }
    EXPECT_EQ(dealt.size(), 5);
    EXPECT_EQ(dealt.removeDuplicates(), 0) << dealt.join(", ").toStdString();
    EXPECT_TRUE(test->isCompleted());
}

}  // namespace
}  // namespace tavirol::test
