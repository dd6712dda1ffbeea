#include "../../shared/term_store_test_base.h"
// The progress map follows the current deck: loading a deck tells the map, and the map then
// holds each saved term under the keys of its text and its translation.
#include "features/universe_map/models/universe_map_term.h"

#include <QSignalSpy>

namespace tavirol::test {
namespace {

class WordsLearningProgressSourceTest : public TermStoreTest {};

TEST_F(WordsLearningProgressSourceTest, FollowsTheCurrentDeck) {
    const LearningCourse course = storeCourse("en-US_es-ES", "u1");
    const WordIsar house = storeTerm(course, QStringLiteral("House"), QStringLiteral("casa"));
    storeTerm(course, QStringLiteral("dog"), QStringLiteral("perro"), {}, false);

    WordsLearningProgressSource& progress = wordsLearningProgressProvider();
    EXPECT_TRUE(progress.value().isEmpty());
    QSignalSpy changed(&progress, &WordsLearningProgressSource::changed);
    run(wordsServicePod().loadDeckForCourse(course, true));
    EXPECT_GE(changed.count(), 1);
    const WordsLearningProgress& map = progress.value();
    ASSERT_TRUE(map.contains(QStringLiteral("2unknown_3house")));
    EXPECT_EQ(map.value(QStringLiteral("2unknown_3house")).id, house.id);
    EXPECT_TRUE(map.contains(QStringLiteral("2unknown_3casa")));
    // A term stored without details counts by its own texts.
    EXPECT_TRUE(map.contains(QStringLiteral("2unknown_3dog")));
    EXPECT_TRUE(map.contains(QStringLiteral("2unknown_3perro")));
}

}  // namespace
}  // namespace tavirol::test
