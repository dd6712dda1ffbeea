// The debug menu's gate, its tools list, the database copy it shares and the deck seeding on
// a database file.
#include "features/profile/debug/debug_database_copy.h"
#include "features/profile/debug/debug_deck_seed_service.h"
#include "features/profile/debug/debug_menu.h"
#include "features/user_preferences/settings_menu_model.h"
#include "shared/repository_test_base.h"
#include "shared/services/words_service.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tavirol::test {
namespace {

// Covers the debug menu from its gate to the tools behind it. Access is first tested as a plain
// decision over inputs, then through a gate that listens to a fake source and hands a settings
// menu its opener. The tools are checked by their labels, by copying a live SQLite file, and by
// seeding decks through WordsService in a repository fixture with a signed-in user. The seeding
// tests identify a term by its number, which they recover from its due date, so that date rule
// ties seeding and checks together.
TEST(DebugMenuGateTest, WhoGetsTheMenu) {
    const QStringList list{"staff@example.com"};
    struct Case {
        const char* name;
        DebugMenuInputs in;
        bool allowed;
    };
    // The inputs are the profile flag, the test store, the e-mail and the list, in that order.
    // Either flag is enough by itself, whatever the e-mail; an address counts only when it equals
    // a whole entry, including upper and lower case.
    const std::vector<Case> cases = {
        {"ordinary user on a store install", {false, false, QStringLiteral("ann@example.com"), list}, false},
        {"profile flag", {true, false, std::nullopt, list}, true},
        {"test store", {false, true, std::nullopt, {}}, true},
        {"listed e-mail", {false, false, QStringLiteral("staff@example.com"), list}, true},
        {"e-mail in another case", {false, false, QStringLiteral("Staff@example.com"), list}, false},
        {"e-mail that only contains an entry", {false, false, QStringLiteral("xstaff@example.com"), list}, false},
        {"empty list still allows the flag", {true, false, QStringLiteral("ann@example.com"), {}}, true},
        {"no e-mail", {false, false, std::nullopt, list}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(debugMenuAllowed(c.in), c.allowed) << c.name;
    // Blanks around an entry are trimmed and the empty pieces after the last commas are dropped,
    // so a stray comma cannot add an empty entry to the list.
    EXPECT_EQ(parseWhiteList(QStringLiteral(" a@x.org, b@y.org ,,")), (QStringList{"a@x.org", "b@y.org"}));
    EXPECT_TRUE(parseWhiteList(QString()).isEmpty());
}

class FakeDebugSources final : public DebugMenuSources {
public:
    bool flag = false;
    bool store = false;
    std::optional<QString> email;
    int marks = 0;
    bool profileFlag() const override { return flag; }
    bool testStore() override { return store; }
    std::optional<QString> accountEmail() const override { return email; }
    void markTester() override { ++marks; }
    // The signal is what makes the gate look again. Writing flag, store or email directly changes
    // the answer without telling it.
    void set(bool f) {
        flag = f;
        emit changed();
    }
};

using DebugMenuTest = TempDirTest;

TEST_F(DebugMenuTest, TheGateHandsTheMenuItsOpenerAndMarksTheTesterPhone) {
    auto sources = std::make_shared<FakeDebugSources>();
    // Set before the gate is built, so that the gate finds the fake when it looks up its sources.
    debugMenuSourcesPod.overrideWith(sources);
    SettingsMenuModel menu;
    DebugMenuGate gate;
    gate.setMenu(&menu);
    EXPECT_FALSE(gate.useShowDebugModal().has_value());
    EXPECT_FALSE(menu.hasDebugAction());

    // The opener appears and disappears with the permission, while marking happens only on the
    // step from refused to allowed. The sequence true, true, false, true therefore gives 1, 1, 1
    // and 2 marks.
    sources->set(true);
    EXPECT_TRUE(gate.allowed());
    EXPECT_TRUE(menu.hasDebugAction());
    EXPECT_EQ(sources->marks, 1);
    sources->set(true);  // still allowed: no second mark
    EXPECT_EQ(sources->marks, 1);

    sources->set(false);
    EXPECT_FALSE(menu.hasDebugAction());
    sources->set(true);  // allowed again
    EXPECT_EQ(sources->marks, 2);
}

TEST_F(DebugMenuTest, TheSheetListsTheToolsInOrder) {
    QStringList labels;
    // Only the labels are read and no action is run, so empty arguments are enough here.
    for (const auto& a : debugActions({}, {})) labels << a.label;
    // One reset entry, one for each of the 24 interface languages and 27 other tools, 52 in all.
    // Adding a tool or a language means changing this sum.
    ASSERT_EQ(labels.size(), 1 + 24 + 27);
    EXPECT_EQ(labels.first(), QStringLiteral("UI language: reset phone-language auto-switch"));
    EXPECT_EQ(labels.at(1), QStringLiteral("UI language: English"));
    const int seed = static_cast<int>(labels.indexOf(QStringLiteral("Seed debug deck to 5737 words")));
    // indexOf gives -1 for a missing label; stopping here keeps mid from comparing an unrelated
    // stretch of the list.
    ASSERT_GT(seed, 0);
    // The larger sizes are multiples of the first: 2 x 5737 = 11474 and 5 x 5737 = 28685.
    EXPECT_EQ(labels.mid(seed, 4), (QStringList{"Seed debug deck to 5737 words", "Seed debug deck to 11474 words",
                                                "Seed debug deck to 28685 words", "Seed Chinese debug terms"}));
    EXPECT_TRUE(labels.contains(QStringLiteral("Treats: add 1000")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Treats: add 5000")));
    EXPECT_EQ(labels.last(), QStringLiteral("Delete dictionaries folder"));
    EXPECT_EQ(debugUiLanguages().size(), 24u);
}

TEST_F(DebugMenuTest, TheSharedDatabaseCopyHoldsCommitsStillInTheLog) {
    const QString live = path("live.isar");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live.toUtf8().constData(), &db), SQLITE_OK);
    // Automatic checkpoints are off so that SQLite does not move the two rows into the main file
    // by itself. A copy of the main file's bytes alone would then lack them.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x); INSERT INTO t VALUES (41), (42);",
                 nullptr, nullptr, nullptr);
    // the live connection stays open, so the rows are still in the write-ahead log
    copyDatabaseForSharing(live, path("copy.isar"));
    // Closed only after the copy is made, because closing the last connection normally checkpoints
    // the log and would hide the case under test.
    sqlite3_close(db);
    // The copy may have no log beside it or an empty one, but not one with content: the single
    // shared file has to be complete.
    EXPECT_FALSE(QFile::exists(path("copy.isar-wal")) && QFileInfo(path("copy.isar-wal")).size() > 0);

    sqlite3* copy = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("copy.isar").toUtf8().constData(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(copy, "SELECT count(*), max(x) FROM t", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    EXPECT_EQ(sqlite3_column_int(st, 1), 42);
    sqlite3_finalize(st);
    sqlite3_close(copy);
    // A missing source has to fail. SQLite's default open would create an empty database at that
    // path, and the user would share a copy with nothing in it.
    EXPECT_THROW(copyDatabaseForSharing(path("missing.isar"), path("copy2.isar")), AppError);
}

// The result holds the target, the count before and the count created. The deck figure in the text
// is before plus created over target, so {5737, 37, 5700} reads 5737/5737. With nothing created,
// the count before is reported instead, even when it is above the target.
TEST(DebugDeckSeedServiceTextTest, Toasts) {
    EXPECT_EQ(DebugDeckSeedService::resultText({5737, 6000, 0}, false, 0), QStringLiteral("Debug deck already has 6000 words"));
    EXPECT_EQ(DebugDeckSeedService::resultText({5737, 37, 5700}, false, 3),
              QStringLiteral("Created 5700 debug words. Deck: 5737/5737. Elapsed: 3s"));
    EXPECT_EQ(DebugDeckSeedService::resultText({10, 12, 0}, true, 0), QStringLiteral("Chinese debug deck already has 12 words"));
    EXPECT_EQ(DebugDeckSeedService::resultText({10, 3, 7}, true, 0),
              QStringLiteral("Created 7 Chinese debug words. Deck: 10/10. Elapsed: 0s"));
}

class DebugDeckSeedServiceTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        signIn(QStringLiteral("u1"));
    }
    // The stored terms of the pair by number (due k minutes ago).
    std::vector<WordIsar> storedByNumber(const LearningCourse& course) {
        auto terms = run(words.getDeckForCourse(course));
        // Term k is due k minutes ago, so the latest due date belongs to number 1 and sorting
        // downwards puts number k at index k - 1. This works only while all due dates differ,
        // since std::sort does not keep the order of equal ones.
        std::sort(terms.begin(), terms.end(),
                  [](const WordIsar& a, const WordIsar& b) { return a.nextRepetitionDate > b.nextRepetitionDate; });
        return terms;
    }
    WordsService words;
};

TEST_F(DebugDeckSeedServiceTest, TopsTheDeckUpInOneSave) {
    const LearningCourse course = LearningCourse::fromCodes(QStringLiteral("es"), QStringLiteral("en"));
    EXPECT_EQ(run(DebugDeckSeedService::fillCurrentCourseDeck(course, 37, words)), (DebugDeckSeedResult{37, 0, 37}));

    // The existing 37 terms count towards the target, so 5737 - 37 = 5700 are made and numbering
    // goes on at 38.
    EXPECT_EQ(run(DebugDeckSeedService::fillCurrentCourseDeck(course, 5737, words)), (DebugDeckSeedResult{5737, 37, 5700}));
    const auto terms = storedByNumber(course);
    ASSERT_EQ(terms.size(), 5737u);
    const Instant now = clock->now();
    const WordIsar& first = terms[37];  // number 38, the first new one and the oldest
    EXPECT_EQ(first.text, QStringLiteral("Debug load term 38"));
    EXPECT_EQ(first.translation, QStringLiteral("Debug load translation 38"));
    ASSERT_TRUE(first.information);
    EXPECT_EQ(first.information->example, QStringLiteral("Debug load term 38 is used to profile large decks."));
    EXPECT_EQ(first.repetitions, QStringLiteral("10101010101"));
    EXPECT_EQ(first.source, WordIsarSource::imported);
    // Creation times run the other way from due dates. The 5700 new terms are one minute apart and
    // end one minute ago, so number 38 was created 5700 minutes ago and number 5737 one minute
    // ago, yet number 38 is due later than number 5737.
    EXPECT_EQ(first.createdAt, now.addMinutes(-5700));
    EXPECT_EQ(first.lastRepetitionDate, now.addDays(-7));
    EXPECT_EQ(first.nextRepetitionDate, now.addMinutes(-38));
    EXPECT_EQ(terms.back().text, QStringLiteral("Debug load term 5737"));
    EXPECT_EQ(terms.back().createdAt, now.addMinutes(-1));

    // a deck at or over the target gets nothing
    EXPECT_EQ(run(DebugDeckSeedService::fillCurrentCourseDeck(course, 6000, words)).createdCount, 263);
    // The deck now holds 5737 + 263 = 6000 terms. Asking for fewer reports that count and removes
    // nothing.
    EXPECT_EQ(run(DebugDeckSeedService::fillCurrentCourseDeck(course, 5737, words)), (DebugDeckSeedResult{5737, 6000, 0}));
    EXPECT_EQ(run(words.getDeckForCourse(course)).size(), 6000u) << "nothing saved";
}

TEST_F(DebugDeckSeedServiceTest, TheChineseDeckTakesItsTextsFromTheTableInTurn) {
    const LearningCourse course = debugChineseDeckLearningCourse();
    EXPECT_EQ(course.languagePair().originLanguage.languageCode, QStringLiteral("zh"));
    // Three terms from the general seeding come first, so the Chinese fill has to count them and
    // add only 10 - 3 = 7.
    run(DebugDeckSeedService::fillCurrentCourseDeck(course, 3, words));
    EXPECT_EQ(run(DebugDeckSeedService::fillChineseDebugDeck(course, words)), (DebugDeckSeedResult{10, 3, 7}));
    const auto terms = storedByNumber(course);
    ASSERT_EQ(terms.size(), 10u);
    QStringList created;
    // Starts at index 3 to skip the terms of the general seeding, whose texts do not come from the
    // Chinese table.
    for (std::size_t i = 3; i < terms.size(); ++i) created << terms[i].text;
    EXPECT_EQ(created, (QStringList{"朋友", "城市", "早上", "喜欢", "时间", "你好", "谢谢"}));
    EXPECT_EQ(terms[9].translation, QStringLiteral("thank you"));
    EXPECT_EQ(terms[9].information->example, QStringLiteral("谢谢你的帮助。"));
}

TEST_F(DebugDeckSeedServiceTest, MissingTermsNeedASignedInUser) {
    signOut();
    const LearningCourse course = LearningCourse::fromCodes(QStringLiteral("es"), QStringLiteral("en"));
    try {
        // The deck is empty, so five terms are missing and the user is really needed.
        run(DebugDeckSeedService::fillCurrentCourseDeck(course, 5, words));
        // ADD_FAILURE records the failure without throwing AppError, so the catch below cannot
        // swallow it.
        ADD_FAILURE() << "seeded without a user";
    } catch (const AppError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("User must be authenticated to seed a debug deck"));
    }
}

}  // namespace
}  // namespace tavirol::test

#include "debug_menu_test.moc"
