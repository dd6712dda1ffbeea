// The import wizard's state: step order per mode, moving back, typed text with its pause,
// picking files (cancel, bad bytes), choosing the pair and executing the import.
#include "features/words_import/words_import_view_model.h"
#include "platform/clipboard.h"
#include "services/file_system/file_system_service.h"
#include "shared/components/toast_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/repository_test_base.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_file_picker.h"
#include "support/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Drives the import wizard's view model through both of its ways in, typed text and a picked file,
// and checks the step list, the parsed drafts, the messages and the stored words. The fixture
// replaces the debounce timers and the file picker before it builds the view model, so a test
// decides when the typing pause ends and what the user picks. Order matters in text mode: mode,
// language pair, text, word list, confirmation. Plain table tests cover the parts that need no
// fixture: step order, the import report and the sample lines of the text hint.
const QString kSpanishText = QStringLiteral("en-US_es-ES");

// The pair step comes before the text but after the file: typed text cannot bring a pair, while a
// file may, and that is known only once it is read. Lists already in the data drop the word list
// step, so a file with pairs and lists needs just method, file and confirmation.
TEST(WordsImportViewModelStateTest, StepOrderFollowsWhatTheDataLacks) {
    using S = WordsImportStep;
    const struct {
        const char* what;
        bool file, needsPair, hasLists;
        std::vector<S> steps;
    } cases[] = {
        {"text", false, true, false, {S::method, S::languagePair, S::text, S::wordList, S::confirmation}},
        {"file with pairs and lists", true, false, true, {S::method, S::file, S::confirmation}},
        {"file with neither", true, true, false, {S::method, S::file, S::languagePair, S::wordList, S::confirmation}},
        {"file with pairs, not all lists", true, false, false, {S::method, S::file, S::wordList, S::confirmation}},
        {"file with lists, no pairs", true, true, true, {S::method, S::file, S::languagePair, S::confirmation}},
    };
    for (const auto& c : cases) {
        WordsImportViewModelState s;
        s.isFileImport = c.file;
        s.needsLanguagePairSelection = c.needsPair;
        s.hasWordListsInData = c.hasLists;
        ASSERT_EQ(s.stepCount(), static_cast<int>(c.steps.size())) << c.what;
        for (int i = 0; i < s.stepCount(); ++i) EXPECT_EQ(s.stepAt(i), c.steps[i]) << c.what << " " << i;
        // An index past the end answers the first step instead of reading outside the list; the
        // longest list here has five steps, so 9 is out of range in every case.
        EXPECT_EQ(s.stepAt(9), S::method) << c.what;
    }
}

class WordsImportViewModelTest : public RepositoryTest {
protected:
    // The user is signed in and both overrides are set before the view model is built, so it meets
    // the fakes however early it looks them up.
    void SetUp() override {
        RepositoryTest::SetUp();
        signIn(QStringLiteral("u1"));
        debounceTimersPod.overrideWith(timers);
        filePickerPod.overrideWith(picker);
        vm = std::make_unique<WordsImportViewModel>();
    }
    // Moves the fake clock by exactly one full pause, then waits for the parse to end. Text that
    // starts no parse also leaves isLoading() false, so the wait returns for it too.
    void typeText(const QString& text) {
        vm->setTextContent(text);
        timers->advance(WordsImportViewModel::kTextDebounceMs);
        waitUntil([&] { return !vm->isLoading(); });
    }
    // Opening with WriteOnly truncates, so repeated calls with the default name replace the
    // earlier file. The QFile closes on return, which flushes the bytes before the caller can hand
    // the path to the picker. A failed open is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString writeFile(const QByteArray& bytes, const QString& name = QStringLiteral("words.csv")) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The test keeps its own handle on each fake to advance the clock or set the picked path. The
    // view model is declared last and therefore destroyed first, while both handles still exist.
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    std::unique_ptr<WordsImportViewModel> vm;
};

TEST_F(WordsImportViewModelTest, TypedTextParsesAfterThePauseWhenItLooksLikePairs) {
    vm->selectTextImportMode();
    vm->nextStep();
    vm->selectLanguagePair(kSpanishText);
    vm->nextStep();
    EXPECT_EQ(vm->stepName(), "text");

    // A line with a separator counts as a pair, but it is parsed only when the clock moves: zero
    // drafts right after typing, one after the pause.
    vm->setTextContent(QStringLiteral("dog, perro"));
    EXPECT_EQ(vm->draftCount(), 0);  // nothing before the pause
    timers->advance(WordsImportViewModel::kTextDebounceMs);
    waitUntil([&] { return vm->draftCount() == 1; });

    typeText(QStringLiteral("word"));  // one short line: the drafts stay
    EXPECT_EQ(vm->draftCount(), 1);
    typeText(QStringLiteral("a|b"));
    EXPECT_EQ(vm->draftCount(), 1);
    // The count is 1 before and after "a|b", so only the term itself shows that the new draft
    // replaced dog/perro rather than the old one being kept.
    EXPECT_EQ(vm->previewDrafts().value(0).toMap().value("nativeTerm"), "b");
    typeText(QStringLiteral("dog, perro\ncat | gato"));
    EXPECT_EQ(vm->draftCount(), 2);
    EXPECT_TRUE(vm->canProceedFromStep2());
    // Typed lines carry no pair of their own; each draft gets the one chosen two steps earlier.
    // The second draft is checked to show that it is not given to the first alone.
    EXPECT_EQ(vm->state().drafts()[1].languagePair, LanguagePair::fromCanonicalString(kSpanishText));

    // Two lines without a separator are treated as a failed list of pairs, unlike the single word
    // above: the old drafts are dropped and an error is shown.
    typeText(QStringLiteral("hello\nworld"));
    EXPECT_EQ(vm->draftCount(), 0);
    EXPECT_TRUE(vm->errorMessage().startsWith("Each line should contain a word pair"));

    // Back from the word list: the text stays, the drafts go until the text changes.
    typeText(QStringLiteral("dog, perro\ncat | gato"));
    vm->nextStep();
    vm->previousStep();
    EXPECT_EQ(vm->importContent(), QStringLiteral("dog, perro\ncat | gato"));
    EXPECT_EQ(vm->draftCount(), 0);
    EXPECT_FALSE(vm->canProceedFromStep2());
}

TEST_F(WordsImportViewModelTest, ImportingTypedPairsStoresThemAndToasts) {
    vm->selectTextImportMode();
    vm->nextStep();
    vm->selectLanguagePair(kSpanishText);
    vm->nextStep();
    typeText(QStringLiteral("dog, perro\ncat | gato"));
    vm->nextStep();
    WordListsRepository lists;
    WordList list = WordList::create("Animals", {.languagePair = LanguagePair::fromCanonicalString(kSpanishText),
                                                 .source = WordListSource::createdByUser});
    // The list has to be saved first, because the wizard selects it by the id the repository hands
    // out. It has the same language pair as the typed words.
    list.id = run(lists.save(list));
    vm->selectWordList(QString::number(list.id), "Animals");
    vm->nextStep();
    EXPECT_EQ(vm->stepName(), "confirmation");
    ASSERT_TRUE(vm->isReadyForImport());
    run(vm->executeImportTask());
    EXPECT_EQ(toastServicePod().text(), QStringLiteral("Successfully imported 2 words"));
    EXPECT_EQ(run(WordsRepository().getWordsByWordListId(list.id)).size(), 2u);

    // The same pairs again are already in the user's words: no failure.
    run(vm->executeImportTask());
    EXPECT_EQ(toastServicePod().text(), QStringLiteral("Imported 0 words, 2 already in your words"));
    EXPECT_EQ(toastServicePod().state(), ToastState::success);
}

// A new account whose profile lists no course yet can still choose its current pair.
TEST_F(WordsImportViewModelTest, AProfileWithoutCoursesOffersTheCurrentPair) {
    loadClosedLoopbackEnvironment();
    // Asserted first because a profile that already lists pairs would not exercise the empty case,
    // and the check below would say nothing about it.
    ASSERT_TRUE(profileServicePod().languagePairs().empty());
    EXPECT_EQ(vm->availableLanguagePairs(),
              QStringList{LanguagePairX::stringValue(profileServicePod().currentLanguagePair())});
}

// Counts of zero are left out of the sentence, and "Successfully" appears only when nothing was
// skipped. Of several errors only the first is quoted: with two refused drafts the text names
// Draft 3 and not Draft 5.
TEST(WordsImportReportTest, SaysWhatWasStoredWhatWasThereAndWhatWasRefused) {
    const struct {
        int imported, duplicates, refused;
        QStringList errors;
        QString text;
    } cases[] = {
        {3, 0, 0, {}, "Successfully imported 3 words"},
        {0, 23, 0, {}, "Imported 0 words, 23 already in your words"},
        {2, 1, 2, {"Draft 3: the study term is longer than 1000 bytes", "Draft 5: x"},
         "Imported 2 words, 1 already in your words, 2 refused (Draft 3: the study term is longer than 1000 bytes)"},
        {1, 0, 1, {}, "Imported 1 words, 1 refused"},
    };
    for (const auto& c : cases) {
        const auto result = ImportResult::makeSuccess(c.imported, c.duplicates, c.refused, c.errors, {});
        // Duplicates and refusals are added into one skipped count, 1 + 2 = 3 in the third case,
        // while the report still tells them apart.
        EXPECT_EQ(result.skippedCount, c.duplicates + c.refused);
        EXPECT_EQ(WordsImportViewModel::importReport(result), c.text);
    }
}

// The picker is asked with nothing over the window; the sheet works once a path is back.
TEST_F(WordsImportViewModelTest, NothingCoversTheChooserWhileItIsOpen) {
    // Notes the loading flag at the moment the chooser would open, then answers at once. An unset
    // path means the user backed out.
    struct WatchingPicker final : FilePicker {
        WordsImportViewModel* vm = nullptr;
        std::optional<QString> path;
        std::vector<bool> loadingWhileOpen;
        QCoro::Task<std::optional<QString>> pickFile(QStringList) override {
            loadingWhileOpen.push_back(vm->isLoading());
            co_return std::optional<QString>(path);
        }
    };
    auto watching = std::make_shared<WatchingPicker>();
    watching->vm = vm.get();
    // SetUp has already built the view model with the other picker, so this test relies on the
    // picker being looked up when a file is picked.
    filePickerPod.overrideWith(watching);
    vm->selectFileImportMode();
    vm->nextStep();
    bool loadingSeen = false;
    // Loading is on only for a short time, and a look after the task has ended would miss it.
    // Sampling on each change signal catches it even if it is on for a single signal.
    QObject::connect(vm.get(), &WordsImportViewModel::changed, vm.get(), [&] { loadingSeen |= vm->isLoading(); });
    run(vm->pickFileTask());  // backed out
    EXPECT_FALSE(loadingSeen);
    watching->path = writeFile(QByteArray("Study Term,Native Term\nhouse,casa\n"));
    run(vm->pickFileTask());
    // Two picks, one entry each: loading was off while the chooser was open both times. The second
    // pick turned it on only afterwards, for reading the file.
    EXPECT_EQ(watching->loadingWhileOpen, (std::vector<bool>{false, false}));
    EXPECT_TRUE(loadingSeen);
    EXPECT_EQ(vm->draftCount(), 1);
    EXPECT_FALSE(vm->isLoading());
}

// A pasted line longer than any term goes to the typed text whole, but the field shows it
// cut; the line is left out and named.
TEST_F(WordsImportViewModelTest, APastedLongLineIsCutInTheFieldAndLeftOut) {
    // Holds the text in memory, so the test neither reads nor changes the real clipboard of the
    // machine.
    struct FixedClipboard final : Clipboard {
        QString value;
        void setText(const QString& t) override { value = t; }
        QString text() const override { return value; }
    };
    auto clipboard = std::make_shared<FixedClipboard>();
    clipboard->value = QStringLiteral("cat, gato\n") + QString(200'000, u'x') + QStringLiteral(", y");
    clipboardPod.overrideWith(clipboard);
    vm->selectTextImportMode();
    vm->nextStep();
    vm->selectLanguagePair(kSpanishText);
    vm->nextStep();
    vm->setTextContent(QStringLiteral("dog, perro\n"));
    // "dog, perro" and its line break take 11 characters, so 11 to 11 is an empty selection at the
    // end and the paste replaces nothing.
    const int at = vm->pasteText(11, 11);
    // 11 typed characters, 10 for "cat, gato" with its line break and 200,000 + 3 for the long
    // line: the content keeps all of them, although the field shows fewer.
    EXPECT_EQ(vm->importContent().size(), 11 + 10 + 200'003);
    EXPECT_EQ(vm->fieldText(), QStringLiteral("dog, perro\ncat, gato\n") +
                                   QString(WordsImportViewModel::kFieldLineChars, u'x') + QChar(0x2026));
    // The returned cursor position counts in the shortened field text, not in the full content.
    // Using the content's length would put the cursor far past the end of the field.
    EXPECT_EQ(at, vm->fieldText().size());
    timers->advance(WordsImportViewModel::kTextDebounceMs);
    waitUntil([&] { return !vm->isLoading(); });
    EXPECT_EQ(vm->draftCount(), 2);
    EXPECT_EQ(vm->leftOutGroups(),
              (QVariantList{QVariantMap{{"key", "words_import.leftOut.tooLongLines"}, {"numbers", "3"}}}));
}

TEST_F(WordsImportViewModelTest, PickingAFileParsesItCancelChangesNothingBadBytesShowTheError) {
    vm->selectFileImportMode();
    vm->nextStep();
    // The fake picker has no path yet, which is how a cancel looks. The wizard stays on step 1,
    // the file step, as steps are counted from 0.
    run(vm->pickFileTask());  // cancelled
    EXPECT_EQ(vm->currentStep(), 1);
    EXPECT_FALSE(vm->isLoading());
    EXPECT_TRUE(vm->errorMessage().isEmpty());
    EXPECT_EQ(picker->calls.front(), (QStringList{"csv", "txt"}));

    // The byte E9 is é in Latin-1, but in UTF-8 it must be followed by continuation bytes. A comma
    // follows, so decoding fails and the user gets advice instead of garbled words.
    picker->path = writeFile(QByteArray("caf\xE9, coffee\n"));
    run(vm->pickFileTask());
    EXPECT_EQ(vm->errorMessage(),
              QStringLiteral("FormatException: Could not decode file. Save it as UTF-8 CSV/TXT and try again."));

    // The first row names a pair and the second leaves that column empty, hence the 1 and 1 in the
    // message. The whole file is refused and the wizard does not move on.
    picker->path = writeFile(QByteArray("Front,Back,Language Pair\nhouse,casa,en-US_es-ES\ntree,árbol,\n"));
    run(vm->pickFileTask());
    EXPECT_TRUE(vm->errorMessage().startsWith(
        QStringLiteral("Mixed language pairs detected. CSV file must contain language pairs for all words or none. "
                       "Found 1 words with language pairs and 1 words without.")));
    EXPECT_EQ(vm->currentStep(), 1);

    // The file starts with a UTF-8 byte order mark and uses Windows line ends; neither may become
    // part of a heading or a term. The row "tree," has no native term and is skipped. It is
    // reported as 3 because the heading row counts as 1.
    picker->path = writeFile(QByteArray("\xEF\xBB\xBFStudy Term,Native Term\r\nhouse,casa\r\ntree,\r\n"));
    run(vm->pickFileTask());
    EXPECT_TRUE(vm->errorMessage().isEmpty());
    EXPECT_EQ(vm->draftCount(), 1);
    EXPECT_EQ(vm->skippedRowsText(), "3");
    EXPECT_EQ(vm->stepName(), "languagePair");  // moved on by itself
    // The file has neither pairs nor lists, so both questions stay in: method, file, language
    // pair, word list, confirmation.
    EXPECT_EQ(vm->stepCount(), 5);
    vm->selectLanguagePair(kSpanishText);
    // The drafts exist already, so choosing again has to rewrite the pair on them and not just the
    // selection.
    vm->selectLanguagePair(QStringLiteral("de-DE_en-US"));  // the second choice holds
    EXPECT_EQ(vm->state().drafts()[0].languagePair, LanguagePair::fromCanonicalString("de-DE_en-US"));
}

TEST_F(WordsImportViewModelTest, TheTemplateIsTwoLinesWithQuotedLists) {
    const QString csv = WordsImportViewModel::templateCsv();
    const auto lines = csv.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Study Term,Native Term,Definition,"));
    EXPECT_TRUE(lines[1].startsWith("Hello,Hola,A greeting word,\"Hello there, how are you?\","));
    EXPECT_TRUE(lines[1].contains("\"Hi, Hey\""));
    // Reading the template back with the real parser keeps the two in step: the quoted "Favorites,
    // Daily Words" must come out as one field and then split into two lists.
    const auto r = UserWordsImportParser::instance().parseContent(csv);
    ASSERT_EQ(r.drafts.size(), 1u);
    EXPECT_EQ(r.drafts[0].wordLists, (std::vector<QString>{"Favorites", "Daily Words"}));
}

TEST_F(WordsImportViewModelTest, TheTemplateFileHoldsExactlyTheMarkAndTheTwoRows) {
    // Compared as bytes, so a changed encoding, line end or quote fails here even where the
    // decoded text would look alike. The leading mark lets spreadsheet programs recognise the file
    // as UTF-8. No line break follows the last row.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "Study Term,Native Term,Definition,Example,Lexical Category,Transcription,Synonyms,Antonyms,"
        "Collocations,Word Lists\r\n"
        "Hello,Hola,A greeting word,\"Hello there, how are you?\",interjection,/h\xC9\x99\xCB\x88lo\xCA\x8A/,"
        "\"Hi, Hey\",\"Goodbye, Bye\",\"Say hello, Hello world\",\"Favorites, Daily Words\"";
    EXPECT_EQ(WordsImportViewModel::templateFileBytes(), expected);

    runTask(vm->downloadTemplateTask());
    EXPECT_EQ(vm->errorMessage(), "");
    QFile written(QDir(fileSystemServicePod().appTemporaryDirectory()).filePath("tavirol_import_template.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);
}

TEST(WordsImportTextHintTest, SampleLinesComeFromTheFirstThreeDictionaryRowsOfThePair) {
    // Each row is an id and the English word; the translations are joined to it by id. The taxi
    // row is the same in Spanish and dog is the fourth row, so these two must not show up in any
    // hint.
    const std::vector<QStringList> english = {{"hello_i", "hello"}, {"taxi_n", "taxi"}, {"tree_n", "tree"}, {"dog_n", "dog"}};
    const auto loaded = buildDictionaryWords(std::make_shared<LoadedDictionary>(), english,
                                             {{"es", {{"hello_i", "hola"}, {"taxi_n", "taxi"}, {"tree_n", "árbol"}, {"dog_n", "perro"}}},
                                              {"de", {{"hello_i", "hallo"}}}});
    const auto empty = std::make_shared<LoadedDictionary>();
    const auto sameSides = buildDictionaryWords(std::make_shared<LoadedDictionary>(), {{"taxi_n", "taxi"}},
                                                {{"es", {{"taxi_n", "taxi"}}}});
    const QString fallback = WordsImportViewModel::kDefaultTextHint;
    const struct {
        const char* what;
        std::optional<QString> pair;
        const LoadedDictionary* dictionary;
        QString hint;
    } cases[] = {
        {"no pair", std::nullopt, loaded.get(), fallback},
        {"nothing loaded", "en-US_es-ES", nullptr, fallback},
        {"empty dictionary", "en-US_es-ES", empty.get(), fallback},
        {"english to spanish, equal sides left out, fourth row unread", "en-US_es-ES", loaded.get(),
         "hello, hola\ntree, árbol"},
        {"spanish learned from english", "es-ES_en-US", loaded.get(), "hola, hello\nárbol, tree"},
        {"a missing translation falls back to english", "de-DE_es-ES", loaded.get(),
         "hallo, hola\ntree, árbol"},
        {"every row equal", "en-US_es-ES", sameSides.get(), fallback},
    };
    for (const auto& c : cases) {
        // A case without a pair has to stay without one, because passing an empty string through
        // the parser would test something else.
        const auto pair = c.pair ? std::optional(LanguagePair::fromCanonicalString(*c.pair)) : std::nullopt;
        EXPECT_EQ(WordsImportViewModel::textHintFor(pair, c.dictionary), c.hint) << c.what;
    }
}

}  // namespace
}  // namespace tavirol::test
