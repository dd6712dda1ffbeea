// The word tiles of the collection sheet: word pick cards whose texts, picture and
// pronunciation button follow the word-list display choices.
#include "../../shared/repository_test_base.h"
#include "explore_fakes.h"
#include "shared/services/user_preference_service.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/test_environment.h"

#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Checks how one page of word tiles reacts to the user's display preferences. SetUp puts a fake
// word source and a fake deck behind the two pods, so they must be overridden before a test builds
// its view model. The test then stores a set of choices, loads the collection sheet over a fresh
// model and reads the first tile through the two static helpers. The source gives its words a
// transcription and a picture, so a part missing from a tile comes from the preferences and not
// from the data.
class ExploreWordTileScreenTest : public test::RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        ASSERT_TRUE(pictures.isValid());
        const QString picture = pictures.filePath(QStringLiteral("gato.png"));
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(QColor(0xE0, 0x90, 0x40));
        ASSERT_TRUE(image.save(picture));
        source = std::make_shared<test::PagedCollection>();
        source->perPage = 3;
        source->noDetails = true;
        // The closure holds its own copy of the url, because the source calls it after SetUp's
        // locals are gone.
        source->shape = [url = QUrl::fromLocalFile(picture).toString()](ExploreCollectionWordViewData& w) {
            w.transcription = QStringLiteral("paˈlaβɾa");
            w.image = PublicImage{1, url, url};
        };
        deck = std::make_shared<test::RecordingCollectionDeck>();
        // Senses count from 1 and tile names from 0, so sense 2 is the tile collection_word_1.
        deck->inDeck = {2};
        dictionaryWordsSourcePod.overrideWith(source);
        exploreCollectionDeckPod.overrideWith(deck);
    }

    // The visible item named `name` inside `tile`, or null.
    static QQuickItem* shownIn(QQuickItem* tile, const char* name) {
        // isVisible() is also false under a hidden parent. The loop goes on past hidden items,
        // since several may share the name.
        for (auto* item : tile->findChildren<QQuickItem*>(QString::fromLatin1(name)))
            if (item->isVisible()) return item;
        return nullptr;
    }
    // Every visible text of the tile, joined by "|".
    static QString textsOf(QQuickItem* tile) {
        QStringList out;
        for (auto* item : tile->findChildren<QQuickItem*>()) {
            const QVariant t = item->property("text");
            if (item->isVisible() && t.isValid() && !t.toString().isEmpty()) out << t.toString();
        }
        return out.join(QLatin1Char('|'));
    }

    // The directory is deleted with this member, so the picture file lasts as long as the fixture.
    QTemporaryDir pictures;
    std::shared_ptr<test::PagedCollection> source;
    std::shared_ptr<test::RecordingCollectionDeck> deck;
};

TEST_F(ExploreWordTileScreenTest, TheTilesFollowTheDisplayChoices) {
    struct Case {
        const char* name;
        bool translations, word, picture, partOfSpeech, pronunciation;
        const char* title;       // the heading
        bool translationShown;   // "Word1" anywhere on the tile
    };
    // The title follows from the first two flags: with the word shown "Palabra1" heads the tile,
    // and with it hidden "Word1" moves up from translation to heading.
    const Case cases[] = {
        {"everything shown", true, true, true, true, true, "Palabra1", true},
        {"translations off: the term heads, no translation", false, true, true, true, true, "Palabra1", false},
        {"the word hidden: the translation heads", true, false, true, true, true, "Word1", true},
        {"no picture, part of speech or pronunciation", true, true, false, false, false, "Palabra1", true},
    };
    DictionaryCollection collection;
    collection.id = QStringLiteral("7");
    collection.title = QStringLiteral("kitchen words");
    // Equal to the source's perPage, so one page holds the whole collection.
    collection.totalItems = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& prefs = userPreferencesPod();
        // Choices carry over from one case to the next. The second case leaves translations off
        // and the third hides the word, so turning translations on first avoids a moment with both
        // hidden. The case's own value follows once the word is set.
        test::runTask(prefs.setShowWordListTranslations(true));
        test::runTask(prefs.setWordCardDetailShown(WordCardDetail::word, c.word));
        test::runTask(prefs.setShowWordListTranslations(c.translations));
        test::runTask(prefs.setWordCardDetailShown(WordCardDetail::picture, c.picture));
        test::runTask(prefs.setWordCardDetailShown(WordCardDetail::partOfSpeech, c.partOfSpeech));
        test::runTask(prefs.setWordCardDetailShown(WordCardDetail::pronunciation, c.pronunciation));
        ASSERT_EQ(prefs.state().wordListPreferences.showTranslations, c.translations);

        // Declared before the harness and so destroyed after it: the QML holds only a raw pointer
        // to the model.
        auto model = std::make_unique<ExploreCollectionViewModel>(collection, LanguagePair::defaultPair());
        test::ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/explore/ExploreCollectionModal.qml"),
                                     {{"model", QVariant::fromValue(static_cast<QObject*>(model.get()))}}))
            << h.lastErrors().toStdString();
        // Index 2 is the last of the three tiles, so the page is filled before the first one is
        // read.
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("collection_word_2")) != nullptr; }));
        QQuickItem* tile = h.find(QStringLiteral("collection_word_0"));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->objectName(), QStringLiteral("collection_word_0"));
        ASSERT_TRUE(h.waitFor([&] {
            auto* title = shownIn(tile, "termTitle");
            return title && title->property("text").toString() == QString::fromLatin1(c.title);
        })) << textsOf(tile).toStdString();
        const QString texts = textsOf(tile);
        // Splitting compares whole texts, so a longer text that merely contains "Word1" does not
        // count. The transcription below is searched as a substring and may have other characters
        // around it.
        EXPECT_EQ(texts.split(QLatin1Char('|')).contains(QStringLiteral("Word1")), c.translationShown) << texts.toStdString();
        EXPECT_EQ(shownIn(tile, "termImageThumbnailView") != nullptr, c.picture);
        EXPECT_EQ(shownIn(tile, "termCategory") != nullptr, c.partOfSpeech) << texts.toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral("paˈlaβɾa")), c.pronunciation) << texts.toStdString();
        // The word is spoken whatever heads the card.
        EXPECT_NE(shownIn(tile, "termPlayAudioButton"), nullptr);
        // The pick states: the deck holds sense 2; the others can be picked.
        EXPECT_EQ(tile->property("pickState").toString(), QStringLiteral("pickable"));
        EXPECT_EQ(h.find(QStringLiteral("collection_word_1"))->property("pickState").toString(), QStringLiteral("have"));
        // Comparing addresses works because c is a reference into the array; only the first case
        // saves a picture.
        if (&c == &cases[0]) {
            h.waitForAnimations();
            h.savePng(QStringLiteral("explore_collection_tiles"));
        }
    }
}

}  // namespace
}  // namespace tavirol
