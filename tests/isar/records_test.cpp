/*
 * Checks how stored values become C++ values and back: reveal codes through a table, embedded JSON
 * objects with damaged numbers, and whole records through a database in a temporary folder. The
 * first two tests need no database; the fixture opens one with the two schemas its tests use. A
 * common rule runs through them: a missing or unreadable value reads as the field's default and
 * does not make the whole record fail.
 */
#include "shared/models/app_settings.h"
#include "shared/models/feature_reveal.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/user_preference.h"
#include "support/temp_dir_fixture.h"

namespace tavirol {
namespace {

using H = HighlightedWidget;
using C = FeatureRevealCode;

TEST(FeatureRevealCodeTest, TableOfCodes) {
    struct Row {
        C code;
        QString text;
        std::int64_t order;
        std::vector<H> widgets;
    };
    // Rows must stand in the order of FeatureRevealCodes::all(), which is not the reveal order:
    // the first row has order 10 and the second has 0.
    const std::vector<Row> rows = {
        {C::publicDeckCreateWithoutReward, "public_deck_create_without_reward", 10, {}},
        {C::wordOfTheDay, "word_of_the_day", 0, {H::exploreNavigationTabButton}},
        {C::exploreGroups, "explore_groups", 1, {H::exploreNavigationTabButton}},
        {C::typeNecessaryWord, "type_necessary_word", 2, {H::addWordTabButton}},
        {C::listOfWords, "list_of_words", 3, {H::homeMenuTileWords}},
        {C::manageWords, "manage_words", 4, {H::homeMenuTileWords}},
        {C::groupsSelection, "groups_selection", 5, {H::homeMenuTileWords}},
        {C::createStory, "create_story", 6, {H::audioNavigationTabButton, H::createStoryWidget}},
        {C::createList, "create_list", 7, {H::audioNavigationTabButton, H::createAudioListWidget}},
        {C::publicDeckToView, "public_deck_to_view", 8, {H::exploreNavigationTabButton, H::exploreScreenPublicDeckTab}},
        {C::publicDeckCreate, "public_deck_create", 9, {H::exploreNavigationTabButton, H::exploreScreenPublicDeckTab}},
    };
    // Has to stop the test on a mismatch, since the loop indexes all() by row number and a shorter
    // list would be read past its end.
    ASSERT_EQ(FeatureRevealCodes::all().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(FeatureRevealCodes::all()[i], r.code);
        EXPECT_EQ(FeatureRevealCodes::toStored(r.code), r.text);
        EXPECT_EQ(FeatureRevealCodes::fromStored(r.text), r.code);
        EXPECT_EQ(FeatureRevealCodes::orderToReveal(r.code), r.order);
        EXPECT_EQ(FeatureRevealCodes::highlightedWidget(r.code), r.widgets);
    }
    EXPECT_EQ(FeatureRevealCodes::toString(C::wordOfTheDay), "FeatureRevealCode.wordOfTheDay");
    // Stored texts match exactly, including case; an unknown or empty text gives an empty
    // optional, not some fallback code.
    EXPECT_FALSE(FeatureRevealCodes::fromStored("WORD_OF_THE_DAY"));
    EXPECT_FALSE(FeatureRevealCodes::fromStored(""));
}

// The embedded objects of stored records read a damaged number (a fraction where an
// integer belongs, a value beyond the field's range) as the field's default, and keep the
// rest of the object.
TEST(StoredRecordNumbersTest, DamagedNumbersInEmbeddedObjectsReadAsDefaults) {
    struct Case {
        const char* number;
        std::int64_t sessionWordsLimit;  // default 25
        FlashcardLearningOrder order;    // default recommended; 1 is random
        std::optional<std::int64_t> responseMs;
    };
    using O = FlashcardLearningOrder;
    // 18446744073709551615 is 2^64 - 1 and too large for a signed 64-bit field. 4294967297 is 2^32
    // + 1: it fits the 64-bit fields and is kept there, but cut to 32 bits it would become 1. A
    // number written as 1.0 has no fractional part and counts as the integer 1.
    const Case cases[] = {
        {"1e300", 25, O::recommended, std::nullopt},
        {"-1e19", 25, O::recommended, std::nullopt},
        {"18446744073709551615", 25, O::recommended, std::nullopt},
        {"4294967297", 4294967297, O::recommended, 4294967297},  // no int: not random by wrapping to 1
        {"1.5", 25, O::recommended, std::nullopt},
        {"1.0", 1, O::random, 1},
        {"1", 1, O::random, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string n = c.number;
        // The number is pasted in as raw JSON text, so the parser itself decides whether it is an
        // integer or a floating-point value, as it would for stored text. The undamaged flag shows
        // that one bad field does not discard the rest.
        const auto prefs = Json::parse(R"({"sessionWordsLimit": )" + n + R"(, "order": )" + n +
                                       R"(, "playTranslation": true})")
                               .get<FlashcardLearningPreferences>();
        EXPECT_EQ(prefs.sessionWordsLimit, c.sessionWordsLimit);
        EXPECT_EQ(prefs.order, c.order);
        EXPECT_TRUE(prefs.playTranslation);

        const auto stats = Json::parse(R"({"responseMs": )" + n + R"(, "wordIsarId": )" + n +
                                       R"(, "answeredAt": )" + n + R"(, "wasRemembered": true})")
                               .get<WordFlashcardsSessionStats>();
        EXPECT_EQ(stats.responseMs, c.responseMs);
        EXPECT_EQ(stats.wordIsarId, c.responseMs);
        // Only presence is compared, because the field holds a point in time and not the plain
        // number.
        EXPECT_EQ(stats.answeredAt.has_value(), c.responseMs.has_value());
        EXPECT_TRUE(stats.wasRemembered);
    }
}

class StoredRecordsTest : public test::TempDirTest {
protected:
    std::shared_ptr<isar::Isar> open() {
        return isar::Isar::open({.directory = tempPath(), .name = "db",
                                 .schemas = {&FeatureReveal::isarSchema(), &AppSettings::isarSchema()}});
    }
};

TEST_F(StoredRecordsTest, FeatureRevealsOfAUserInRevealOrder) {
    auto db = open();
    auto reveals = db->collection<FeatureReveal>();
    // The final 1 is a single microsecond; storing the date in milliseconds would lose it and fail
    // the comparison further down.
    const Instant t = Instant::fromMicros(1'700'000'000'000'001);
    db->writeTxn([&] {
        // Put in with reveal orders 6, 0 and 10, so neither insertion order nor id order can pass
        // for the sorted result.
        for (C c : {C::createStory, C::wordOfTheDay, C::publicDeckCreateWithoutReward}) {
            FeatureReveal r("u1", t, FeatureRevealCodes::toStored(c), FeatureRevealCodes::orderToReveal(c));
            reveals.put(r);
        }
        FeatureReveal other("unknown", t, "word_of_the_day", 0);
        reveals.put(other);
    });
    auto query = reveals.filter(FeatureRevealQuery::userIdEqualTo("u1"));
    // Changes the query in place, so both the property read and the later findAll come back
    // sorted.
    FeatureRevealQuery::sortByOrderToReveal(query);
    EXPECT_EQ(FeatureRevealQuery::orderToRevealProperty(query),
              (std::vector<std::optional<std::int64_t>>{0, 6, 10}));
    const auto all = query.findAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].codeString, "word_of_the_day");
    EXPECT_EQ(all[0].revealDate, t);
    EXPECT_EQ(reveals.filter(FeatureRevealQuery::userIdEqualTo("u1") && FeatureRevealQuery::codeStringEqualTo("CREATE_STORY")).count(), 0);
    // Without the user condition the code matches twice, once for "u1" and once for "unknown".
    EXPECT_EQ(reveals.filter(FeatureRevealQuery::codeStringEqualTo("word_of_the_day")).count(), 2);

    // A row with missing values reads the documented defaults.
    sqlite3_exec(db->raw(), "INSERT INTO \"FeatureReveal\"(id) VALUES(99)", nullptr, nullptr, nullptr);
    // The row was inserted with plain SQL and has only an id, which a put of a whole object would
    // not produce.
    const auto bare = reveals.get(99);
    ASSERT_TRUE(bare);
    // The right side is a default object with nothing but its id set to 99, so every compared
    // field except the id must have its default.
    EXPECT_EQ(*bare, (FeatureReveal{} = [] { FeatureReveal r; r.id = 99; return r; }()));
    EXPECT_EQ(bare->revealDate, Instant::fromMicros(0));
    // A missing order stays empty and does not turn into 0, which is a real position, that of
    // word_of_the_day.
    EXPECT_FALSE(bare->orderToReveal);
}

TEST_F(StoredRecordsTest, AppSettingsIsOneRecordWithIdOne) {
    auto db = open();
    // Loading from an empty collection must give a usable default object, already carrying the
    // fixed id 1.
    const AppSettings none = AppSettings::load(*db);
    EXPECT_EQ(none, AppSettings{});  // every migration reads as not yet run
    EXPECT_EQ(none.id, 1);
    AppSettings s = none;
    s.isFlashcardsSessionOutcomeMigratedV21 = true;
    db->writeTxn([&] { db->collection<AppSettings>().put(s); });
    // Loads again before setting the second flag, because put replaces the whole record: starting
    // from a fresh default object would reset the first flag to false. Both puts use id 1, so the
    // count stays at 1.
    AppSettings again = AppSettings::load(*db);
    again.isWordListsLinkedToLearningCoursesV22 = true;
    db->writeTxn([&] { db->collection<AppSettings>().put(again); });
    EXPECT_EQ(db->collection<AppSettings>().count(), 1);
    const AppSettings stored = AppSettings::load(*db);
    EXPECT_TRUE(stored.isFlashcardsSessionOutcomeMigratedV21);
    EXPECT_TRUE(stored.isWordListsLinkedToLearningCoursesV22);
    EXPECT_FALSE(stored.isAudioRecordingsLinkedToLearningCoursesV22);
}

}  // namespace
}  // namespace tavirol
