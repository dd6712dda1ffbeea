// The term information record: construction, the stored form through a real database file,
// the display getters, completeness, part-of-speech parsing and the typed queries.
#include "base/time/clock.h"
#include "services/isar/isar.h"
#include "shared/models/term_information.h"
#include "shared/services/word_pictures/word_picture_files.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::s;

// Follows a term's detail record from construction through a database file to the texts and
// pictures shown for it. The fixture puts a manual clock into the global clock pod before each
// test body runs, so creation times can be compared exactly. full() supplies a richly filled
// record, and open() reaches the same database file each time it is called within a test. Several
// tests go round the typed collection and use raw SQL, either to see what was really stored or to
// plant values that the record's own writer would not produce.
class TermInformationTest : public test::TempDirTest {
protected:
    void SetUp() override {
        // The base set-up has to be called by hand, because this override replaces it and open()
        // relies on the temporary path.
        TempDirTest::SetUp();
        // The time ends in 456 microseconds, so a creation time cut to milliseconds on its way
        // through the database would no longer compare equal.
        clock = std::make_shared<ManualClock>(Instant::fromMicros(1'700'000'000'123'456));
        clockPod.overrideWith(clock);
    }
    // Directory and name are the same on each call, so a second call after the first handle is
    // released finds the records written before.
    std::shared_ptr<isar::Isar> open() {
        return isar::Isar::open(
            {.directory = tempPath(), .name = QStringLiteral("isar_db"), .schemas = {&TermInformation::isarSchema()}});
    }
    // Many texts are padded with blanks on purpose, so that the record shows whether create trims
    // them. It takes its creation time from the clock pod, so it must be called after SetUp.
    static TermInformation full() {
        TermInformation i = TermInformation::create(
            s("de-DE"), s("  Hund "), s(" dog "), s("en-US"),
            {.lexicalCategory = TermLexicalCategory::onomatopoeia,
             .proficiency = TermProficiency::b2,
             .transcription = s(" hʊnt "),
             .transcriptionEntries = {{s(" simple_ipa "), s(" hʊnt ")}, {s("broad"), s("hunt")}},
             .definition = s(" a domestic animal "),
             .example = s(" Der Hund bellt. "),
             .prefix = s(" der "),
             .synonyms = {s("Köter")},
             .antonyms = {s("Katze")},
             .collocations = {s("Hund halten")},
             .englishEquivalent = s(" dog "),
             .publicImageAssetId = 42,
             .publicImageFullUrl = s("https://img/full.jpg"),
             .publicImageThumbUrl = s("https://img/thumb.jpg"),
             .definitionTranslation = s(" ein Haustier "),
             .exampleTranslation = s(" The dog barks. "),
             .additionalInformations = {s("grammar.gender"), s("masc")},
             .translationAlternatives = {s("hound")},
             .termOverrideSuggestion = s("Hund"),
             .dictionaryResultId = 12,
             .dictionarySenseId = 345,
             .dictionaryExampleId = 9});
        // The own-picture fields are not among the options given to create. They are assigned
        // afterwards and hold exactly these values.
        i.ownPictureId = s("pic-1");
        i.ownPictureFullUrl = s("https://x/user-pictures/full.jpg");
        i.ownPictureThumbUrl = s("https://x/user-pictures/thumb.jpg");
        i.ownPictureFile = s("waiting.jpg");
        // The single microsecond at the end would vanish if the time were stored in milliseconds;
        // the round trip test checks that it survives.
        i.ownPictureChangedAt = Instant::fromMicros(1'700'000'000'000'001);
        return i;
    }
    // Shared with the clock pod, so advancing it here also moves the time that the record code
    // reads.
    std::shared_ptr<ManualClock> clock;
};

TEST_F(TermInformationTest, CreateTrimsTextsAndKeepsLanguageCodes) {
    const TermInformation i = full();
    EXPECT_EQ(i.text, "Hund");
    EXPECT_EQ(i.translation, "dog");
    EXPECT_EQ(i.definition, "a domestic animal");
    EXPECT_EQ(i.example, "Der Hund bellt.");
    EXPECT_EQ(i.prefix, s("der"));
    EXPECT_EQ(i.exampleTranslation, s("The dog barks."));
    // Both halves of an entry are trimmed, the type as well as the value.
    EXPECT_EQ(i.transcriptions.front(), (TermTranscription{s("simple_ipa"), s("hʊnt")}));
    EXPECT_EQ(i.createdAt, clock->now());
    // Creating a record gives it no id; that happens only when it is put into a collection.
    EXPECT_EQ(i.id, kUnsavedRecordId);

    // Codes keep their blanks and their underscore as given, so a caller that passes a padded code
    // gets a record with a padded code.
    const TermInformation codes = TermInformation::create(s(" en-US "), s("a"), s("b"), s("es_ES "));
    EXPECT_EQ(codes.language, " en-US ");
    EXPECT_EQ(codes.translationLanguage, "es_ES ");
}

TEST_F(TermInformationTest, FullRecordRoundTripsThroughADatabaseFileWithoutLookupFields) {
    auto db = open();
    TermInformation written = full();
    // put writes the new id back into the object it is given, which is why the record is not const
    // and its id can be used for the read below.
    db->writeTxn([&] { db->collection<TermInformation>().put(written); });
    ASSERT_NE(written.id, kUnsavedRecordId);
    // Releases the test's only handle first, so that the read goes through a newly opened database
    // and not the instance that did the writing.
    db.reset();
    db = open();
    const auto read = db->collection<TermInformation>().get(written.id);
    ASSERT_TRUE(read);
    TermInformation expected = written;
    // These three fields live only in memory and come back empty. dictionaryExampleId is not reset
    // here, so the comparison also proves that it is stored.
    expected.termOverrideSuggestion.reset();
    expected.dictionaryResultId.reset();
    expected.dictionarySenseId.reset();
    EXPECT_EQ(*read, expected) << read->toString().toStdString();
    EXPECT_EQ(read->ownPictureChangedAt->micros, 1'700'000'000'000'001);  // to the microsecond

    // The embedded entries store their derived values too, and read only type and value.
    sqlite3_stmt* st = nullptr;
    // Raw SQL is needed because the record reader would hide the derived values. The table holds
    // one record, so no WHERE clause is required.
    ASSERT_EQ(sqlite3_prepare_v2(db->raw(), "SELECT transcriptions FROM TermInformation", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The column text belongs to the statement and is gone after finalize, so it is parsed into an
    // independent value first.
    const auto stored = isar::Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    EXPECT_EQ(stored[0]["displayLabel"], "IPA");
    EXPECT_EQ(stored[0]["hasValue"], true);
    EXPECT_EQ(stored[1]["normalizedType"], "broad");
}

TEST_F(TermInformationTest, StoredBytesAndMissingValuesReadTheirDefaults) {
    auto db = open();
    TermInformation i = TermInformation::create(s("en"), s("a"), s("b"), s("es"));
    db->writeTxn([&] { db->collection<TermInformation>().put(i); });
    // Plants values that a reader must survive: two enumeration bytes without a matching value,
    // NULL for a list and for a time, and a transcription entry that lacks its value key. Each has
    // to read as a default instead of failing.
    const std::string update = "UPDATE TermInformation SET lexicalCategory = 25, proficiency = 9, synonyms = NULL, "
                               "createdAt = NULL, transcriptions = '[{\"type\":\"pinyin\"}]' WHERE id = " +
                               std::to_string(i.id);
    ASSERT_EQ(sqlite3_exec(db->raw(), update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    const auto read = db->collection<TermInformation>().get(i.id);
    EXPECT_EQ(read->lexicalCategory, TermLexicalCategory::unknown);
    EXPECT_EQ(read->proficiency, TermProficiency::unknown);
    EXPECT_TRUE(read->synonyms.empty());
    EXPECT_EQ(read->createdAt, Instant{});
    EXPECT_EQ(read->transcriptions, (std::vector<TermTranscription>{{s("pinyin"), s("")}}));
    // The enumeration bytes that later values were given.
    EXPECT_EQ(TermLexicalCategories::toStored(TermLexicalCategory::unknown), 18);
    // The unknown value sits at 18, in front of two real categories. Renumbering any of them would
    // make rows already stored read as a different category.
    EXPECT_EQ(TermLexicalCategories::toStored(TermLexicalCategory::properNoun), 19);
    EXPECT_EQ(TermLexicalCategories::toStored(TermLexicalCategory::onomatopoeia), 20);
}

TEST_F(TermInformationTest, TranscriptionsAreStoredAndReadAsTheJsonWriterAndReaderDoIt) {
    // Transcriptions are written and read without building JSON: the stored text must be the
    // JSON writer's, byte for byte, and every stored text must read as the JSON reader reads it.
    const std::vector<std::vector<TermTranscription>> written = {
        {},
        {{s("simple_ipa"), s("hʊnt")}, {s("broad"), s(" hunt ")}},
        {{s(""), s("")}, {s("Narrow_Wide  kind"), s("\t")}},
        {{s("say \"hi\""), s("back\\slash")}, {s("line\nend\r"), s("ctl\x01\x1f\x7f")}},
        {{s("pinyin"), s("nǐ hǎo 🙂")}, {QString(QChar(0xD800)), s("lone surrogate")}},
    };
    auto db = open();
    auto records = db->collection<TermInformation>();
    // Fetches the column as it lies in the file, past the record reader. The text is copied into a
    // string before finalize, since the pointer dies with the statement.
    const auto storedText = [&](std::int64_t id) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db->raw(), "SELECT transcriptions FROM TermInformation WHERE id = ?", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, id);
        sqlite3_step(st);
        const std::string text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return text;
    };
    for (const auto& list : written) {
        SCOPED_TRACE(isar::Json(list).dump());
        TermInformation i = TermInformation::create(s("en"), s("a"), s("b"), s("es"));
        i.transcriptions = list;
        db->writeTxn([&] { records.put(i); });
        // First direction: the stored bytes must equal the JSON writer's output for the same list,
        // including its escapes and key order.
        EXPECT_EQ(storedText(i.id), isar::Json(list).dump());
        // The expected list goes through dump and parse instead of being the original, because a
        // lone surrogate has no valid UTF-8 form and cannot be relied on to return unchanged.
        EXPECT_EQ(records.get(i.id)->transcriptions, isar::Json::parse(isar::Json(list).dump()).get<std::vector<TermTranscription>>());
    }
    // Texts of other shapes (keys moved, escapes, other values, blanks) read as the JSON reader reads them.
    const char* stored[] = {
        R"([{"displayLabel":null,"hasValue":true,"normalizedType":"x","trimmedValue":"v","type":"x","value":"v"}])",
        R"([{"type":"x","value":"v","displayLabel":null,"hasValue":true,"normalizedType":"x","trimmedValue":"v"}])",
        R"([{"displayLabel":null,"hasValue":true,"normalizedType":"x","trimmedValue":"v","type":"\u0078\"","value":"v"}])",
        R"([{"displayLabel":null,"hasValue":true,"normalizedType":"x","trimmedValue":"v","type":1,"value":"v"}])",
        R"([{"displayLabel":"X","hasValue":false,"normalizedType":"x","trimmedValue":"v","type":"x","value":"v"},{}])",
        R"([ {"displayLabel":null,"hasValue":true,"normalizedType":"x","trimmedValue":"v","type":"x","value":"v"} ])",
        R"([{"displayLabel":null,"hasValue":true,"normalizedType":"x","trimmedValue":"v","type":"x","value":"v"}]x)",
        "[{\"displayLabel\":null,\"hasValue\":true,\"normalizedType\":\"x\",\"trimmedValue\":\"v\",\"type\":\"\xC3(\",\"value\":\"v\"}]",
    };
    // One record serves all the shapes; each pass overwrites its transcription column.
    TermInformation i = TermInformation::create(s("en"), s("a"), s("b"), s("es"));
    db->writeTxn([&] { records.put(i); });
    for (const char* text : stored) {
        SCOPED_TRACE(text);
        sqlite3_stmt* st = nullptr;
        // The text is planted with SQL, because put would write its own form of the list and never
        // one of these shapes.
        sqlite3_prepare_v2(db->raw(), "UPDATE TermInformation SET transcriptions = ? WHERE id = ?", -1, &st, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not
        // depend on how long the source lives.
        sqlite3_bind_text(st, 1, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, i.id);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        // Stays empty unless the whole text parses and converts. The text with an x after the
        // closing bracket, for example, is no valid JSON, so the record must read an empty list.
        std::vector<TermTranscription> expected;
        // With exceptions switched off, a malformed text yields a discarded value, which leaves
        // the catch below to deal only with valid JSON of the wrong shape.
        const auto j = isar::Json::parse(text, nullptr, false);
        if (!j.is_discarded()) {
            try {
                expected = j.get<std::vector<TermTranscription>>();
            } catch (const std::exception&) {
            }
        }
        EXPECT_EQ(records.get(i.id)->transcriptions, expected);
    }
}

TEST_F(TermInformationTest, TextQueriesFoldCaseAndLanguageQueriesDoNot) {
    auto db = open();
    // Takes the text first for readable rows, while create wants the language first; the arguments
    // are reordered here.
    auto make = [](const char* text, const char* lang, const char* translation) {
        return TermInformation::create(s(lang), s(text), s(translation), s("en-US"));
    };
    std::vector<TermInformation> all{make("Ärger", "de-DE", "Anger"), make("ärger", "de-de", "anger"),
                                     make("Hund", "de-DE", "dog")};
    // Only this record gets the field; the other two leave it null, which the two picture file
    // queries at the end tell apart.
    all[2].ownPictureFile = s("");
    // putAll also writes the ids back into the list, and the id query below depends on that.
    db->writeTxn([&] { db->collection<TermInformation>().putAll(all); });
    auto infos = db->collection<TermInformation>();
    using namespace TermInformationQuery;
    // The two spellings differ in a letter outside ASCII, so folding has to cover more than a to z
    // to find both.
    EXPECT_EQ(infos.filter(textEqualTo(s("ärger"))).count(), 2);
    EXPECT_EQ(infos.filter(translationEqualTo(s("ANGER"))).count(), 2);
    // The text matches two records, but the second one was stored as de-de, so the exact language
    // test leaves one.
    EXPECT_EQ(infos.filter(textEqualTo(s("ärger")) && languageEqualTo(s("de-DE"))).count(), 1);
    EXPECT_EQ(infos.filter(translationLanguageEqualTo(s("EN-US"))).count(), 0);
    EXPECT_EQ(infos.filter(idEqualTo(all[1].id)).findFirst()->text, "ärger");
    // Called without an argument, the query finds the one record whose field is set and not the
    // two where it is null.
    EXPECT_EQ(infos.filter(ownPictureFileEqualTo()).count(), 1);
    EXPECT_EQ(ownPictureFileProperty(infos.filter(ownPictureFileIsNotNull())), (std::vector<std::optional<QString>>{s("")}));
}

TEST_F(TermInformationTest, CopyIsANewRecordWithItsOwnLists) {
    TermInformation saved = full();
    // Poses as a saved record, so that a copy which kept the id would be noticed.
    saved.id = 7;
    // Moves the time on, so the copy's creation time can only match if it is read anew and not
    // taken from the source.
    clock->advanceSeconds(5);
    TermInformation c = saved.copy();
    EXPECT_EQ(c.id, kUnsavedRecordId);
    EXPECT_EQ(c.createdAt, clock->now());
    EXPECT_EQ(c.ownPictureFile, saved.ownPictureFile);
    EXPECT_EQ(c.ownPictureChangedAt, saved.ownPictureChangedAt);
    // Changes one list by editing an entry, one by appending and one by clearing. If the copy
    // shared any of them with its source, the checks on the source would fail.
    c.transcriptions.front().value = s("x");
    c.additionalInformations.push_back(s("k"));
    c.translationAlternatives.clear();
    EXPECT_EQ(saved.transcriptions.front().value, "hʊnt");
    EXPECT_EQ(saved.additionalInformations.size(), 2u);
    EXPECT_EQ(saved.translationAlternatives.size(), 1u);
    // Puts back each field that differs by now, so the final comparison proves that all the others
    // were copied. A new field that copy leaves out shows up here if full() sets it.
    c.createdAt = saved.createdAt;
    c.id = saved.id;
    c.transcriptions = saved.transcriptions;
    c.additionalInformations = saved.additionalInformations;
    c.translationAlternatives = saved.translationAlternatives;
    EXPECT_EQ(c, saved);
}

TEST_F(TermInformationTest, DisplayTranscriptions) {
    struct Case {
        const char* language;
        std::vector<TermTranscription> entries;
        std::optional<QString> transcription;
        std::optional<QString> shown;
    };
    const TermTranscription simple{s("simple_ipa"), s("ˈwɔːtər")};
    const TermTranscription broad{s("broad"), s("[wɔtɚ]")};
    // Padded and in capitals, so the British entry is only found if types are compared after
    // trimming and case folding.
    const TermTranscription british{s(" SIMPLE_IPA_GB "), s("ˈwɔːtə")};
    // For en-GB the British entry replaces the plain one and the broad one follows; for en-US the
    // British entry is dropped. Square brackets are removed and slashes added, but en_gb and ru
    // show their values without slashes. Entries with a blank value are skipped, so the de-DE row
    // joins only x and y. Of two values that differ only in case, the first spelling is kept.
    const std::vector<Case> cases{
        {"en-GB", {simple, broad, british}, {}, s("/ˈwɔːtə/ • /wɔtɚ/")},
        {"en-US", {simple, broad, british}, {}, s("/ˈwɔːtər/ • /wɔtɚ/")},
        // No British entry: the other IPA one; "_" is no separator of the slash rule.
        {"en_gb", {simple, broad}, {}, s("ˈwɔːtər • wɔtɚ")},
        {"en-US", {broad, {s("narrow"), s("[WƆTɚ]")}}, {}, s("/wɔtɚ/")},  // same value in another case
        {"de-DE", {{s("a"), s("x")}, {s("b"), s(" ")}, {s("c"), s("y")}}, {}, s("/x/ • /y/")},
        {"ru", {{s("cyrillic"), s("[вода]")}}, {}, s("вода")},
        {"en-US", {}, s("  "), std::nullopt},
        {"en-US", {{s("simple_ipa"), s(" ")}}, s("[kæt]"), s("/kæt/")},  // falls back to the one text
    };
    for (const auto& c : cases) {
        TermInformation i = TermInformation::create(s(c.language), s("t"), s("u"), s("es"));
        // Assigned directly instead of through create, so blank and padded values reach the getter
        // as they are.
        i.transcriptions = c.entries;
        i.transcription = c.transcription;
        EXPECT_EQ(i.displayTranscription(), c.shown) << c.language;
    }
}

TEST_F(TermInformationTest, TranslationsSenseKeyAndCheckedAt) {
    TermInformation i = TermInformation::create(s("en"), s("a"), s("House"), s("es"));
    i.translationAlternatives = {s("house"), s(" home "), s(""), s("HOME")};
    // The main translation comes first. "house" repeats it in another case and is dropped, " home
    // " is trimmed and kept, and "HOME" then repeats that one.
    EXPECT_EQ(i.allTranslations(), (std::vector<QString>{s("House"), s("home")}));

    i.dictionaryResultId = 12;
    // The key needs both ids. With 12 alone there is none; adding 345 gives sense-12-345.
    EXPECT_EQ(i.dictionarySenseKey(), std::nullopt);
    i.dictionarySenseId = 345;
    EXPECT_EQ(i.dictionarySenseKey(), s("sense-12-345"));

    struct Case {
        std::vector<QString> before;
        std::vector<QString> after;
    };
    const QString k = kDictionaryContextCheckedAtKey;
    // The list is flat, with each key followed by its value. An absent key is appended together
    // with its value, a key at the very end gets the value added behind it, and an existing value
    // is replaced in place without disturbing the pairs after it.
    const std::vector<Case> cases{
        {{}, {k, s("v")}},
        {{s("a"), s("b"), k}, {s("a"), s("b"), k, s("v")}},
        {{k, s("old"), s("x"), s("y")}, {k, s("v"), s("x"), s("y")}},
    };
    for (const auto& c : cases) {
        i.additionalInformations = c.before;
        // With no key given, the value goes under the dictionary check key, and the getter below
        // reads that same key by default.
        i.upsertAdditionalInformation(s("v"));
        EXPECT_EQ(i.additionalInformations, c.after);
        EXPECT_EQ(i.getAdditionalInformationValue(), s("v"));
    }
    // Nothing follows the key here, so the getter must report no value instead of reading past the
    // end of the list.
    i.additionalInformations = {s("a"), k};
    EXPECT_EQ(i.getAdditionalInformationValue(), std::nullopt);
}

TEST_F(TermInformationTest, Completeness) {
    // Has everything but a prefix, which makes the prefix the deciding field for the German noun
    // below.
    auto base = [] {
        TermInformation i = TermInformation::create(s("de-DE"), s("Hund"), s("dog"), s("en"));
        i.lexicalCategory = TermLexicalCategory::noun;
        i.definition = s("an animal");
        i.transcription = s("hʊnt");
        i.example = s("Der Hund bellt.");
        return i;
    };
    using namespace TermInformationCompleteness;
    TermInformation german = base();
    EXPECT_FALSE(isComplete(german));
    EXPECT_TRUE(needsEnhancement(german));
    // The only change between the two pairs of checks: this German noun counts as complete once it
    // has its article.
    german.prefix = s("der");
    EXPECT_TRUE(isComplete(german));
    EXPECT_FALSE(needsEnhancement(german));

    TermInformation english = base();
    english.language = s("en-US");
    // The English noun also has no prefix, so the missing example is what makes it incomplete.
    english.example.clear();
    EXPECT_FALSE(isComplete(english));
    // A recorded dictionary check stands in for the example: once it is known that the dictionary
    // was asked, the empty example no longer counts as missing.
    english.upsertAdditionalInformation(s("2024-05-01T10:00:00.000Z"));
    EXPECT_TRUE(isComplete(english));
    // The recorded check excuses only the example; an empty translation still asks for
    // enhancement.
    english.translation.clear();
    EXPECT_TRUE(needsEnhancement(english));
}

TEST_F(TermInformationTest, PicturesPreferTheOwnPictureOnceItsFolderIsKnown) {
    // The folder comes from a callback and counts as known only after init has run, so the test
    // can look at the record before and after.
    auto files = std::make_shared<WordPictureFiles>([this] { return path("docs"); });
    wordPictureFilesPod.overrideWith(files);
    TermInformation i = full();
    // Without a thumbnail address, the thumbnail getter has to show its fallbacks: the local file
    // first, then the full-size address.
    i.ownPictureThumbUrl.reset();
    EXPECT_TRUE(i.hasOwnPicture());
    // While the folder is unknown, the waiting file cannot be turned into a path, and the getter
    // gives the public thumbnail although an own full-size address is set.
    EXPECT_EQ(i.preferredThumbnailImageUrl(), s("https://img/thumb.jpg"));  // folder not known yet
    test::runTask(files->init());
    EXPECT_EQ(i.preferredThumbnailImageUrl(), path("docs") + "/word_pictures/waiting.jpg");
    // A blank file name counts as no file, so the own addresses take over.
    i.ownPictureFile = s(" ");
    EXPECT_EQ(i.preferredThumbnailImageUrl(), s("https://x/user-pictures/full.jpg"));
    EXPECT_EQ(i.preferredLargeImageUrl(), s("https://x/user-pictures/full.jpg"));
    // File name and both addresses are now blank or unset, which is what it takes for the record
    // to have no own picture.
    i.ownPictureFullUrl.reset();
    EXPECT_FALSE(i.hasOwnPicture());
    EXPECT_EQ(i.preferredLargeImageUrl(), s("https://img/full.jpg"));
    i.publicImageFullUrl = s(" ");
    EXPECT_EQ(i.dictionaryLargeImageUrl(), s("https://img/thumb.jpg"));
}

// Needs neither clock nor directory, because parsing and naming a category depend only on the
// arguments.
class TermLexicalCategoryTest : public ::testing::Test {};

TEST_F(TermLexicalCategoryTest, FromStringNamesCodesAndKebabNames) {
    using C = TermLexicalCategory;
    // Case, outer blanks, dots, hyphens, underscores and spaces make no difference to the match.
    // Some inputs are aliases, such as ja_part for auxiliaryVerb, and text that matches nothing
    // gives unknown instead of an error.
    const std::vector<std::pair<const char*, C>> cases{
        {"NOUN", C::noun},          {"prop_noun", C::properNoun}, {"prop-noun", C::properNoun},
        {"ordinal number", C::ordinalNumber}, {" Adj. ", C::adjective}, {"interjection", C::exclamation},
        {"ja_part", C::auxiliaryVerb}, {"phrasal-verb", C::phrasalVerb}, {"Pers.Pron", C::pronoun},
        {"unknown", C::unknown},    {"", C::unknown},             {"---", C::unknown},
        {"gibberish", C::unknown},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TermLexicalCategories::fromString(s(text)), expected) << text;
    }
}

TEST_F(TermLexicalCategoryTest, NamesAndBackendCodes) {
    using C = TermLexicalCategory;
    struct Case {
        C c;
        const char* display;
        const char* code;
    };
    // Display name and backend code are separate tables, and neither has to follow the enumerator:
    // auxiliaryVerb appears as particle in both, while article is shown as article but sent as
    // determiner.
    const std::vector<Case> cases{
        {C::article, "article", "determiner"},   {C::auxiliaryVerb, "particle", "particle"},
        {C::exclamation, "interjection", "interj"}, {C::properNoun, "proper noun", "prop_noun"},
        {C::ordinalNumber, "ordinal number", "num"}, {C::unknown, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TermLexicalCategories::displayName(c.c), s(c.display));
        EXPECT_EQ(TermLexicalCategories::backendCode(c.c), s(c.code));
    }
    EXPECT_EQ(TermLexicalCategories::toString(C::properNoun), "TermLexicalCategory.properNoun");
}

TEST_F(TermLexicalCategoryTest, DisplayedCategoryFallsBackToStoredGrammarFacts) {
    TermInformation i;
    // Read as pairs, this holds a gender, a blank part of speech and a usable one. The blank must
    // not end the search, so verb from the third pair is shown.
    i.additionalInformations = {s("grammar.gender"), s("f"), s("formGrammar.pos"), s(" "), s("grammar.pos"), s("verb")};
    EXPECT_EQ(i.displayLexicalCategory(), s("verb"));
    // A stored text that names no known category is not shown as it stands; the result is empty.
    i.additionalInformations = {s("dictionary.pos"), s("zzz")};
    EXPECT_EQ(i.displayLexicalCategory(), std::nullopt);
    // The unusable fact is still in the list, so this shows that the record's own category is
    // enough by itself.
    i.lexicalCategory = TermLexicalCategory::phrasalVerb;
    EXPECT_EQ(i.displayLexicalCategory(), s("phrasal verb"));
}

TEST(TermTranscriptionTest, DisplayLabels) {
    // Only simple_ipa itself becomes IPA; the British type goes the general way, where underscores
    // turn into blanks and a run of them into a single one. A blank type has no label.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {" Simple_IPA ", s("IPA")}, {"simple_ipa_gb", s("simple ipa gb")}, {"pinyin", s("Pinyin")},
        {"  ", std::nullopt},       {"foo__bar baz", s("foo bar baz")},
    };
    for (const auto& [type, label] : cases) {
        EXPECT_EQ((TermTranscription{s(type), s("v")}).displayLabel(), label) << type;
    }
    EXPECT_EQ(TermTranscription::make(s(" a "), s(" b ")).toString(), "TermTranscription(type: a, value: b)");
}

}  // namespace
}  // namespace tavirol
