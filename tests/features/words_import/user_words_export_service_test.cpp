// Storing imported drafts (duplicates, lists, review dates, refusals) and the export of a
// user's terms back into the same file.
#include "features/words_import/user_words_export_service.h"
#include "shared/repository_test_base.h"
#include "shared/managers/spaced_repetition.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The first half of the canonical string is the side being studied: a term imported under this
// pair is stored with en-US as its language, which the test of review dates checks.
const LanguagePair kSpanishPair = LanguagePair::fromCanonicalString(QStringLiteral("en-US_es-ES"));
const LanguagePair kGermanPair = LanguagePair::fromCanonicalString(QStringLiteral("de-DE_en-US"));

// Passing std::nullopt as the pair gives a draft the import refuses; leaving the argument out
// gives the Spanish pair. The draft carries no category, so it can match a stored term of any
// category. Tests that need a category, lists, dates or a history set them on the returned copy.
WordDraft draft(const QString& study, const QString& native, std::optional<LanguagePair> pair = kSpanishPair) {
    return WordDraft::fromTxtLine(study, native).copyWithLanguagePair(pair);
}

// The signed-in user is part of the fixture's state. Each test starts as u1; one that needs data
// owned by u2 switches with signIn, and the export table test switches back before it goes on with
// u1.
class UserWordsExportServiceTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        signIn(QStringLiteral("u1"));
        service.emplace();  // over the test's database
    }
    // Reads the repository again at each call, so sizes taken before and after an import show what
    // it stored. The information objects are preloaded because the tests read texts and details
    // through them.
    std::vector<WordIsar> terms(const QString& user = QStringLiteral("u1")) {
        return run(WordsRepository().getAllWordsByUserWithInfoPreloaded(user));
    }
    // Takes the whole collection, whoever owns the lists. A test with two users has to filter by
    // userId, or it counts lists of the same name twice.
    std::vector<WordList> lists() {
        auto all = db().collection<WordList>().findAll();
        // The loop variable is a reference, so the loaded members end up in the vector that is
        // returned rather than in a copy.
        for (auto& l : all) WordListLinks::load(db(), l);
        return all;
    }
    // Compares names exactly, case included, and gives the first match or null. The pointer leads
    // into the caller's vector, so that vector has to outlive it; a temporary lasts only to the
    // end of the full expression.
    const WordList* listNamed(const std::vector<WordList>& all, const QString& name) {
        for (const auto& l : all) {
            if (l.wordListName == name) return &l;
        }
        return nullptr;
    }
    // Optional so that construction waits for SetUp. A plain member would be built together with
    // the fixture, before the base class has run its own set-up.
    std::optional<UserWordsExportService> service;
};

TEST_F(UserWordsExportServiceTest, RefusesBeforeAnyWork) {
    // Each case breaks one precondition and meets the others, so the single expected error can
    // come from one check alone. In the last case one of two drafts has no pair, hence "1 out of
    // 2".
    const struct {
        const char* what;
        std::vector<WordDraft> drafts;
        QString user;
        QString error;
    } cases[] = {
        {"blank user", {draft("a", "b")}, " ", "User ID is required"},
        {"no drafts", {}, "u1", "No drafts to import"},
        {"pairless drafts", {draft("a", "b"), draft("c", "d", std::nullopt)}, "u1",
         "Some drafts missing language pairs: 1 out of 2"},
    };
    for (const auto& c : cases) {
        const auto r = run(service->importWordDrafts(c.drafts, c.user));
        EXPECT_FALSE(r.success) << c.what;
        EXPECT_EQ(r.errors, QStringList{c.error}) << c.what;
    }
    // Covers all three cases at once. The pairless case also held a complete draft, a/b, so one
    // draft without a pair keeps the whole import from storing anything.
    EXPECT_TRUE(terms().empty());
}

TEST_F(UserWordsExportServiceTest, SkipsDuplicatesWithinAndAcrossImports) {
    // Same texts as the plain draft, but with a category named. It has to follow the plain one in
    // the list: the stored plain term has no category and so is no duplicate of a noun, whereas a
    // plain draft after a stored noun would match it.
    auto noun = draft("bank", "banco");
    noun.lexicalCategory = TermLexicalCategory::noun;
    const std::vector<WordDraft> drafts{draft("bank", "banco"), draft("bank", "banco"), noun,
                                        draft("bank", "banco", kGermanPair), draft("", "x")};
    auto r = run(service->importWordDrafts(drafts, "u1"));
    EXPECT_TRUE(r.success) << r.errors.join(" | ").toStdString();
    // Of the five drafts the first, the noun and the German one are stored. The second repeats the
    // first and the last has no study text, which makes two skipped: one duplicate and one
    // refused.
    EXPECT_EQ(r.importedCount, 3);
    EXPECT_EQ(r.skippedCount, 2);
    EXPECT_EQ(r.duplicateCount, 1);
    EXPECT_EQ(r.refusedCount, 1);  // the blank study text
    EXPECT_TRUE(r.errors.isEmpty());
    // Five drafts give two pairs: a pair is reported once, in the order in which the drafts first
    // use it.
    EXPECT_EQ(r.languagePairs, (std::vector<LanguagePair>{kSpanishPair, kGermanPair}));
    // The same import again stores nothing and reports no error: every draft with texts is
    // already in the user's words.
    r = run(service->importWordDrafts(drafts, "u1"));
    EXPECT_EQ(r.importedCount, 0);
    // Skipped is the sum of the two counts below it: the four drafts with texts are duplicates
    // now, and the blank one is refused as before. A blank draft is counted without adding an
    // error text.
    EXPECT_EQ(r.skippedCount, 5);
    EXPECT_EQ(r.duplicateCount, 4);
    EXPECT_EQ(r.refusedCount, 1);
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(terms().size(), 3u);
}

// A draft without a category is the stored term of its pair with the same texts, trimmed and
// in any case, whatever that term's category; a draft that names a category is a duplicate
// only of a term of that category.
TEST_F(UserWordsExportServiceTest, ADraftWithoutCategoryMatchesAStoredTermOfAnyCategory) {
    auto cat = draft("Cat", "Gato");
    cat.lexicalCategory = TermLexicalCategory::noun;
    auto dog = draft("Dog", "Perro");
    dog.lexicalCategory = TermLexicalCategory::verb;
    // Leaves three stored terms to match against: a noun, a verb and one without a category. The
    // cases below depend on all three being there.
    ASSERT_EQ(run(service->importWordDrafts({cat, dog, draft("bird", "pájaro")}, "u1")).importedCount, 3);

    const auto withCategory = [](WordDraft d, TermLexicalCategory c) {
        d.lexicalCategory = c;
        return d;
    };
    // The cases share one store and run in order, so a case that is no duplicate adds a term the
    // later ones meet. Without a category, "cat" matches the stored "Cat"; with the noun named,
    // "cat" is a new term beside "Cat", since the texts are then compared as written. The last
    // case repeats the stored noun exactly and so is a duplicate.
    const struct {
        const char* what;
        WordDraft draft;
        bool duplicate;
    } cases[] = {
        {"lower case, no category", draft("cat", "gato"), true},
        {"spaces and upper case, no category", draft(" DOG ", "perro "), true},
        {"same texts, no category", draft("bird", "pájaro"), true},
        {"another translation", draft("cat", "gata"), false},
        {"another pair", draft("cat", "gato", kGermanPair), false},
        {"another category named", withCategory(draft("cat", "gato"), TermLexicalCategory::verb), false},
        {"the same category named, other case", withCategory(draft("cat", "gato"), TermLexicalCategory::noun), false},
        {"the same category and texts", withCategory(draft("Cat", "Gato"), TermLexicalCategory::noun), true},
    };
    for (const auto& c : cases) {
        // Taken anew for each case because the store grows: four of the eight cases add a term.
        const auto before = terms().size();
        const auto r = run(service->importWordDrafts({c.draft}, "u1"));
        ASSERT_TRUE(r.success) << c.what;
        EXPECT_EQ(r.duplicateCount, c.duplicate ? 1 : 0) << c.what;
        EXPECT_EQ(terms().size(), before + (c.duplicate ? 0 : 1)) << c.what;
    }
    // Within one import, too: the second draft meets the first.
    const auto r = run(service->importWordDrafts({draft("Owl", "Búho"), draft("owl", "búho")}, "u1"));
    EXPECT_EQ(r.importedCount, 1);
    EXPECT_EQ(r.duplicateCount, 1);
}

TEST_F(UserWordsExportServiceTest, ALongFileKeepsItsOrderOfChecksAndNumbersAcrossItsWholeLength) {
    // Far more drafts than are worked out at a time: repeats of drafts thousands of rows
    // before, texts too long to sync and blank rows all along the file.
    std::vector<WordDraft> drafts;
    // The test's own record of which drafts must be stored, one entry per draft, so both vectors
    // share their index. A repeat may only be expected where the earlier draft really was stored.
    std::vector<bool> stored;
    QStringList expectedErrors;
    int expectedImported = 0, expectedSkipped = 0;
    for (int i = 0; i < 6'500; ++i) {
        const int number = i + 1;
        const QString text = QStringLiteral("w%1").arg(i), translation = QStringLiteral("t%1").arg(i);
        bool storedNow = false;
        // Blank rows come first among the branches, at i = 999, 1999 and so on up to 5999. They
        // count as skipped and add no error text.
        if (i % 1'000 == 999) {
            drafts.push_back(draft("", "blank"));
            ++expectedSkipped;
        } else if (i >= 3'000 && i % 7 == 0 && stored[static_cast<std::size_t>(i - 2'999)]) {
            // At i = 3003 this repeats draft 4, a distance of 2,999 drafts. At i = 3500 the
            // earlier draft would be 501, which was too long and never stored, so the condition
            // fails and a new plain draft is added instead.
            drafts.push_back(drafts[static_cast<std::size_t>(i - 2'999)]);
            ++expectedSkipped;  // the same as a draft stored earlier
        } else if (i % 501 == 0) {
            // The translation has at least two characters of its own, so with 1,000 more it passes
            // the limit of 1,000 bytes. This first happens at i = 0. At i = 3507, also a multiple
            // of 501, the branch above wins and the draft counts as a repeat without an error.
            drafts.push_back(draft(text, translation + QString(1'000, u'x')));
            // The number is the draft's place in the whole list, starting at 1 and counting blank
            // and repeated drafts too. Numbers that started again with each block of work would
            // fail here.
            expectedErrors << QStringLiteral("Draft %1: the native term is longer than 1000 bytes").arg(number);
            ++expectedSkipped;
        } else {
            drafts.push_back(draft(text, translation));
            ++expectedImported;
            storedNow = true;
        }
        stored.push_back(storedNow);
    }
    const auto r = run(service->importWordDrafts(drafts, "u1"));
    // Refused drafts do not make the import fail: the result is a success that lists errors for
    // the drafts left out.
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.importedCount, expectedImported);
    EXPECT_EQ(r.skippedCount, expectedSkipped);
    // Compares the order as well as the texts, so errors have to come out in the order of the
    // drafts however the work is divided.
    EXPECT_EQ(r.errors, expectedErrors);
    EXPECT_EQ(terms().size(), static_cast<std::size_t>(expectedImported));
}

TEST_F(UserWordsExportServiceTest, ReviewDatesComeFromTheDraftOrTheHistory) {
    auto withHistory = draft("one", "uno");
    withHistory.repetitions = QStringLiteral("111");
    // Two days before the test's clock. The draft gives no next date, so that date has to be
    // worked out from this one and the score of "111".
    withHistory.lastRepetitionDate = clock->now().addDays(-2);
    run(service->importWordDrafts({withHistory, draft("two", "dos")}, "u1"));
    const auto stored = terms();
    ASSERT_EQ(stored.size(), 2u);
    // Nothing here relies on the order in which terms are read back: the text decides which is
    // which. The size check above makes both indexes valid.
    const auto& one = stored[0].information->text == "one" ? stored[0] : stored[1];
    const auto& two = stored[0].information->text == "one" ? stored[1] : stored[0];
    EXPECT_EQ(one.nextRepetitionDate, SpacedRepetition::calculateNextRepetitionDate(*withHistory.lastRepetitionDate,
                                                                                   repetitionsScoreOf("111")));
    // With neither a history nor a date in the draft, the term is due at the moment of the import.
    EXPECT_EQ(two.nextRepetitionDate, clock->now());
    EXPECT_EQ(two.information->translation, QStringLiteral("dos"));
    EXPECT_EQ(two.information->language, QStringLiteral("en-US"));
    // An imported term keeps its texts in the information object and leaves its own text field
    // empty.
    EXPECT_TRUE(two.text.isEmpty());
}

TEST_F(UserWordsExportServiceTest, PutsTermsIntoNamedOrChosenLists) {
    WordListsRepository listsRepo;
    WordList chosen = WordList::create("Chosen", {.languagePair = kSpanishPair, .source = WordListSource::createdByUser});
    // The id is known only after saving. The import receives it as text, which is why it is kept
    // on the local object and converted below.
    chosen.id = run(listsRepo.save(chosen));
    auto earlier = draft("old", "viejo");
    run(service->importWordDrafts({earlier}, "u1", QString::number(chosen.id)));

    auto named = draft("house", "casa");
    // The second name differs from the stored "Chosen" only in case, and is expected to find that
    // list instead of making another.
    named.wordLists = {QStringLiteral("home basics"), QStringLiteral("chosen")};
    // Names a list typed in the app could not have: each keeps its term and is made as given.
    const struct {
        const char* study;
        QString list;
    } unusual[] = {
        {"tree", QStringLiteral("<script>")},
        {"word", QStringLiteral("Palabra del día")},
        {"deck", QStringLiteral("A public deck with a long name")},
        {"comma", QStringLiteral("Food, drinks")},
        {"daily", QStringLiteral("Daily Words")},
    };
    std::vector<WordDraft> drafts{named, draft("cat", "gato")};
    for (const auto& u : unusual) {
        auto d = draft(QString::fromUtf8(u.study), QStringLiteral("x"));
        d.wordLists = {u.list};
        drafts.push_back(std::move(d));
    }
    // The chosen list is for drafts that name no list. Of the seven drafts here, "cat" alone goes
    // there by the id; "house" gets there by its own list name.
    const auto r = run(service->importWordDrafts(drafts, "u1", QString::number(chosen.id)));
    EXPECT_TRUE(r.success) << r.errors.join(" | ").toStdString();
    EXPECT_EQ(r.importedCount, static_cast<int>(drafts.size()));
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(" | ").toStdString();

    const auto all = lists();
    // Two lists, "Chosen" and "home basics", plus one for each unusual name. A second "chosen", or
    // "Food, drinks" split at its comma, would change the count.
    ASSERT_EQ(all.size(), 2u + std::size(unusual));
    const WordList* created = listNamed(all, "home basics");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->words.size(), 1u);
    const WordList* kept = listNamed(all, "Chosen");
    ASSERT_TRUE(kept);
    // The chosen list keeps its earlier member and gains "house" (by name) and "cat".
    EXPECT_EQ(kept->words.size(), 3u);
    const auto stored = terms();
    for (const auto& u : unusual) {
        const WordList* list = listNamed(all, u.list);
        ASSERT_TRUE(list) << u.list.toStdString();
        ASSERT_EQ(list->words.size(), 1u) << u.list.toStdString();
        const auto term = std::find_if(stored.begin(), stored.end(), [&](const WordIsar& t) {
            return t.information && t.information->text == QString::fromUtf8(u.study);
        });
        ASSERT_NE(term, stored.end()) << u.study;
        // Compares ids, so a list of the right name that holds some other term fails.
        EXPECT_EQ(list->words[0].id, term->id) << u.list.toStdString();
    }

    // A term stored already is passed over: a duplicate, not a refusal.
    auto again = draft("house", "casa");
    again.wordLists = {QStringLiteral("<script>")};
    const auto repeated = run(service->importWordDrafts({again}, "u1"));
    EXPECT_EQ(repeated.duplicateCount, 1);
    EXPECT_EQ(repeated.refusedCount, 0);
    EXPECT_TRUE(repeated.errors.isEmpty());

    // A chosen id that is no number, or names no list, leaves the terms outside any list.
    EXPECT_TRUE(run(service->importWordDrafts({draft("sun", "sol")}, "u1", QStringLiteral("x"))).success);
    EXPECT_TRUE(run(service->importWordDrafts({draft("moon", "luna")}, "u1", QStringLiteral("999"))).success);
    // Still "old", "house" and "cat": neither "sun" nor "moon" was added.
    EXPECT_EQ(listNamed(lists(), "Chosen")->words.size(), 3u);
}

// A list made by name is in the pair the file gave, as written, not in the term's pair read
// back with default countries.
TEST_F(UserWordsExportServiceTest, AListMadeByNameTakesTheDraftsPairText) {
    // One pair without countries and one with countries other than the usual ones, so that filling
    // in or replacing a country would show in the list's pair.
    for (const QString pairText : {QStringLiteral("pt_en"), QStringLiteral("de-AT_en-GB")}) {
        // The pair's text is part of both the term and the list name, which keeps the two rounds
        // from meeting each other's data in the shared store.
        auto d = draft("casa " + pairText, "house", LanguagePair::fromCanonicalString(pairText));
        d.wordLists = {"Trip " + pairText};
        const auto r = run(service->importWordDrafts({d}, "u1"));
        ASSERT_EQ(r.importedCount, 1) << r.errors.join(" | ").toStdString();
        const auto all = lists();
        const WordList* list = listNamed(all, "Trip " + pairText);
        ASSERT_TRUE(list) << pairText.toStdString();
        EXPECT_EQ(list->languagePair, LanguagePairX::stringValue(*d.languagePair)) << pairText.toStdString();
        EXPECT_EQ(list->words.size(), 1u) << pairText.toStdString();
    }
}

TEST_F(UserWordsExportServiceTest, EachTermIsWrittenAsItsRowOfTheExportTable) {
    // The export writes wall times without an offset, so the zone has to be fixed for the times
    // chosen below to fall around a change of clocks.
    ScopedTimeZone zone("Europe/Berlin");
    // Berlin's clocks go forward at 2024-03-31T01:00Z.
    const Instant change = Instant::fromMillis(1'711'846'800'000);
    // One day after the start of year 1 in UTC, near the lower end of the years that have four
    // plain digits.
    const Instant yearOne = Instant::fromMillis(-62'135'596'800'000 + 86'400'000);
    const Instant yearZero = Instant::fromMillis(-62'150'000'000'000);
    const Instant year10000 = Instant::fromMillis(253'402'300'800'000 + 1000);
    std::vector<WordDraft> drafts;
    // The shape function runs after the texts are set and may replace them, as the loop of plain
    // terms below does.
    const auto add = [&](const char* study, const char* native, const std::function<void(WordDraft&)>& shape) {
        WordDraft d = draft(QString::fromUtf8(study), QString::fromUtf8(native));
        shape(d);
        drafts.push_back(std::move(d));
    };
    // Cells to quote, to guard as formulas (past any "'") and to escape; histories of every
    // padding and one beyond ASCII; times around a change of clocks and outside the years
    // 1 to 9999.
    add("=1+1", "uno", [&](WordDraft& d) {
        d.definition = QStringLiteral("say \"hi\", twice");
        d.example = QStringLiteral("\tindented");
        d.repetitions = QStringLiteral("1");
        // One millisecond before the change Berlin shows 01:59:59.999; at the change it shows
        // 03:00. The last repetition, seven microseconds after it, therefore needs the other
        // offset within the same row.
        d.createdAt = change.addMicros(-1000);
        d.lastRepetitionDate = change.addMicros(7);
        d.nextRepetitionDate = yearOne;
    });
    add("'+x", "''-y", [&](WordDraft& d) {
        d.definition = QStringLiteral("line\r\nbreak");
        d.example = QStringLiteral("\rstart");
        // The joiner and the escape character inside items: unless both are escaped, "x, y" could
        // not be told from two synonyms.
        d.synonyms = {QStringLiteral("a\\b"), QStringLiteral("x, y"), QStringLiteral("@z")};
        d.antonyms = {QStringLiteral("\"quoted\"")};
        d.collocations = {QStringLiteral("one"), QStringLiteral("two")};
        d.translationAlternatives = {QStringLiteral("p; q"), QStringLiteral("r\\s")};
        d.transcriptions = {TermTranscription::make("ipa", "a;b"), TermTranscription::make("broad", " "),
                            TermTranscription::make("x=y", "=v")};
        d.repetitions = QStringLiteral("10");
        d.createdAt = yearZero;
        d.lastRepetitionDate = year10000;
        // A year and five microseconds before 1970. The count is negative with a part below the
        // millisecond, so rounding towards zero in place of down would give wrong digits.
        d.nextRepetitionDate = Instant::fromMicros(-31'536'000'000'005);
        d.lexicalCategory = TermLexicalCategory::phrasalVerb;
        d.proficiency = TermProficiency::c2;
        d.source = WordIsarSource::manual;
    });
    add("@home", "casa", [&](WordDraft& d) {
        d.repetitions = QStringLiteral("101");
        d.definitionTranslation = QStringLiteral("-minus");
        d.exampleTranslation = QStringLiteral("plain");
        d.prefix = QStringLiteral("la,");
        d.transcription = QStringLiteral("\"t\"");
        d.lexicalCategory = TermLexicalCategory::exclamation;
        d.wordLists = {QStringLiteral("Basics"), QStringLiteral("Travel")};
    });
    add("über", "sobre", [&](WordDraft& d) {
        d.repetitions = QStringLiteral("1011");
        d.lexicalCategory = TermLexicalCategory::auxiliaryVerb;
        d.wordLists = {QStringLiteral("Travel")};
    });
    add("ñu", "gnu", [&](WordDraft& d) { d.repetitions = QStringLiteral("é1"); });
    // Enough plain terms for the rows to be written in more than one block.
    for (int i = 0; i < 9000; ++i) {
        add("", "", [&](WordDraft& d) {
            d.studyTerm = QStringLiteral("w%1").arg(i);
            d.nativeTerm = QStringLiteral("p%1").arg(i);
            // Steps of 97 seconds spread the 9,000 terms over about ten days after the change,
            // while the histories go round lengths of one to four.
            d.createdAt = change.addSeconds(i * 97);
            d.repetitions = QString(i % 4 + 1, u'1');
            if (i % 3 == 0) d.wordLists = {QStringLiteral("Basics")};
        });
    }
    // Placed after the plain terms so that a row with quoting and a list also falls in the last
    // block.
    add("last, one", "último", [&](WordDraft& d) { d.wordLists = {QStringLiteral("Travel")}; });
    ASSERT_EQ(run(service->importWordDrafts(drafts, "u1")).importedCount, static_cast<int>(drafts.size()));
    // A term without a course or details, a list whose name holds the joiner and a backslash,
    // and another user's list with one of the terms.
    WordIsar bare = WordIsar::create("u1", {.languagePair = kGermanPair, .repetitions = "0", .text = " bare ",
                                            .translation = "nackt"});
    const std::int64_t bareId = run(WordsRepository().save(bare));
    WordListsRepository listsRepo;
    const std::int64_t oddList =
        run(listsRepo.save(WordList::create("Odd, \\ one", {.languagePair = kSpanishPair, .source = WordListSource::createdByUser})));
    // The list has to be saved while u2 is signed in to belong to that user. It then receives one
    // of u1's terms, and its name must not turn up in u1's export.
    signIn(QStringLiteral("u2"));
    const std::int64_t otherList = run(listsRepo.save(WordList::create("Other", {.languagePair = kSpanishPair})));
    signIn(QStringLiteral("u1"));
    const auto stored = terms();
    run(listsRepo.addWordIdsToWordLists({{oddList, {bareId, stored[1].id}}, {otherList, {stored[0].id}}}));

    const auto exported = run(service->exportUserWords("u1"));
    ASSERT_TRUE(exported.success) << logText().toStdString();
    // The same table made cell by cell from each term's export row.
    std::vector<UserWordExportRow> rows;
    const auto all = lists();
    for (const auto& term : terms()) {
        UserWordExportRow row = UserWordExportRow::fromWordIsar(term);
        QStringList names;
        // List names go into the cell in the order the lists are read, so the expected table
        // follows that order too.
        for (const auto& list : all) {
            if (list.userId != "u1") continue;
            for (const auto& member : list.words) {
                if (member.id == term.id) {
                    // Backslashes are doubled before commas are escaped. The other way round, the
                    // backslash just put before a comma would be doubled as well and the comma
                    // would look like a joiner again.
                    names << QString(list.wordListName).replace("\\", "\\\\").replace(",", "\\,");
                }
            }
        }
        row.wordLists = names.join(", ");
        rows.push_back(std::move(row));
    }
    // The 9,006 imported drafts and the bare term, saved apart from the import.
    ASSERT_EQ(exported.count, static_cast<int>(rows.size()));
    const QString expected = UserWordsExportService::generateTavirolCSV(rows);
    // Comparing line by line names the first difference instead of printing the whole table. One
    // cell holds a CR LF itself, so these line numbers can run ahead of the row numbers, equally
    // on both sides.
    const QStringList got = exported.content->split(QStringLiteral("\r\n"));
    const QStringList want = expected.split(QStringLiteral("\r\n"));
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i;
    EXPECT_EQ(*exported.content, expected);
}

TEST_F(UserWordsExportServiceTest, AnExportImportsBackIntoAnEmptyUser) {
    ScopedTimeZone zone("Europe/Berlin");
    // A user without terms gets content that is present but empty, without even the header line.
    EXPECT_EQ(run(service->exportUserWords("u1")).content, QString());

    auto full = draft("=HYPERLINK(\"http://x\")", "casa, hogar");
    full.source = WordIsarSource::imported;
    full.repetitions = QStringLiteral("1209");
    // The seven microseconds show whether times survive the file at full precision.
    full.createdAt = clock->now().addDays(-30).addMicros(7);
    full.lastRepetitionDate = clock->now().addDays(-1);
    full.nextRepetitionDate = clock->now().addDays(3);
    full.definition = QStringLiteral("a building\nfor living");
    full.synonyms = {QStringLiteral("home, sweet home"), QStringLiteral("dwelling")};
    full.proficiency = TermProficiency::b1;
    full.lexicalCategory = TermLexicalCategory::noun;
    // Names a list typed in the app could not have: beyond ASCII, long, with a comma.
    full.wordLists = {QStringLiteral("Basics"), QStringLiteral("Favorites"), QStringLiteral("Palabra del día"),
                      QStringLiteral("Everyday words from the first public deck"), QStringLiteral("Food, drinks")};
    full.transcriptions = {TermTranscription::make("ipa", "haʊs")};
    ASSERT_EQ(run(service->importWordDrafts({full, draft("tree", "árbol", kGermanPair)}, "u1")).importedCount, 2);

    const auto exported = run(service->exportUserWords("u1"));
    ASSERT_TRUE(exported.success) << logText().toStdString();
    EXPECT_EQ(exported.count, 2);
    EXPECT_TRUE(exported.content->startsWith(QStringLiteral("Study Term,Native Term,Language Pair,")));
    // The last row has no line end after it.
    EXPECT_FALSE(exported.content->endsWith(QStringLiteral("\r\n")));
    // Guarding comes before quoting: the apostrophe stands inside the quotes, and the cell's own
    // quotes are doubled.
    EXPECT_TRUE(exported.content->contains(QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\"")));

    // No pair is chosen for the parser, so both pairs have to come back from the file's own
    // column.
    const auto parsed = UserWordsImportParser::instance().parseContent(*exported.content);
    signIn(QStringLiteral("u2"));
    const auto r = run(service->importWordDrafts(parsed.drafts, "u2"));
    ASSERT_EQ(r.importedCount, 2);
    const auto before = terms("u1");
    const auto after = terms("u2");
    ASSERT_EQ(after.size(), 2u);
    for (const auto& a : after) {
        // The two users' terms have different ids and no promised order, so they are matched by
        // study text, which is unique here.
        const auto b = std::find_if(before.begin(), before.end(),
                                    [&](const WordIsar& w) { return w.information->text == a.information->text; });
        ASSERT_NE(b, before.end()) << a.information->text.toStdString();
        EXPECT_EQ(a.information->translation, b->information->translation);
        EXPECT_EQ(a.information->definition, b->information->definition);
        EXPECT_EQ(a.information->synonyms, b->information->synonyms);
        EXPECT_EQ(a.information->proficiency, b->information->proficiency);
        EXPECT_EQ(a.information->lexicalCategory, b->information->lexicalCategory);
        EXPECT_EQ(a.information->transcriptions, b->information->transcriptions);
        EXPECT_EQ(a.repetitions, b->repetitions);
        EXPECT_EQ(a.source, b->source);
        EXPECT_EQ(a.createdAt, b->createdAt);
        EXPECT_EQ(a.lastRepetitionDate, b->lastRepetitionDate);
        EXPECT_EQ(a.nextRepetitionDate, b->nextRepetitionDate);
        EXPECT_EQ(WordsRepository::courseKeyForWord(a), WordsRepository::courseKeyForWord(*b));
    }
    QStringList names;
    for (const auto& l : lists()) {
        // Both users now own lists of the same names; without the filter each name would appear
        // twice. Lists without words are left out.
        if (l.userId == "u2" && !l.words.empty()) names << l.wordListName;
    }
    names.sort();
    // "Food, drinks" comes back as one name, so its comma was escaped on the way out and read back
    // as part of the name.
    EXPECT_EQ(names, (QStringList{"Basics", "Everyday words from the first public deck", "Favorites",
                                  "Food, drinks", "Palabra del día"}));
}

}  // namespace
}  // namespace tavirol::test
