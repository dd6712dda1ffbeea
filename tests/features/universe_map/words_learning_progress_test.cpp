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

TEST_F(WordsLearningProgressSourceTest, TheMapBuiltByAWorkerArrivesAndFollowsEachDeckChange) {
    const LearningCourse course = storeCourse("en-US_es-ES", "u1");
    const WordIsar house = storeTerm(course, QStringLiteral("House"), QStringLiteral("casa"));
    storeTerm(course, QStringLiteral(" Dog "), QStringLiteral("perro"), {}, false);
    run(wordsServicePod().loadDeckForCourse(course, true));

    WordsLearningProgressSource& progress = wordsLearningProgressProvider();
    QSignalSpy changed(&progress, &WordsLearningProgressSource::changed);
    // Not built yet: a worker builds it and tells when it is there.
    EXPECT_EQ(progress.builtValue(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1 && progress.builtValue(); }, 20000));
    const WordsLearningProgress built = *progress.builtValue();
    // The same map as one built here from the deck's own terms.
    EXPECT_EQ(built, UniverseMapWords::buildProgress(wordsServicePod().currentDeck()));
    EXPECT_EQ(built.value(QStringLiteral("2unknown_3casa")).id, house.id);
    EXPECT_TRUE(built.contains(QStringLiteral("2unknown_3dog")));

    // A change of the deck: the map is built again, from the new deck, also when the change
    // comes while a build is under way.
    const WordIsar cat = storeTerm(course, QStringLiteral("cat"), QStringLiteral("gato"));
    EXPECT_NE(progress.builtValue(), nullptr);
    run(wordsServicePod().reloadDeck());
    EXPECT_EQ(progress.builtValue(), nullptr);
    const WordIsar owl = storeTerm(course, QStringLiteral("owl"), QStringLiteral("búho"));
    run(wordsServicePod().reloadDeck());
    ASSERT_TRUE(waitUntil([&] { return progress.builtValue() != nullptr; }, 20000));
    const WordsLearningProgress rebuilt = *progress.builtValue();
    EXPECT_EQ(rebuilt.value(QStringLiteral("2unknown_3gato")).id, cat.id);
    EXPECT_EQ(rebuilt.value(QStringLiteral("2unknown_3búho")).id, owl.id);
    EXPECT_EQ(rebuilt, UniverseMapWords::buildProgress(wordsServicePod().currentDeck()));
    // What the map is given here is the worker's map.
    EXPECT_EQ(progress.value(), rebuilt);
}

}  // namespace
}  // namespace tavirol::test
