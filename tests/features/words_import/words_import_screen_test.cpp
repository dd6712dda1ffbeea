// The import wizard's sheet through its steps in English, with a picture per step.
#include "../../shared/term_store_test_base.h"
#include "core/navigation/app_navigation.h"
#include "features/term_addition/photo_file_chooser.h"
#include "features/words_import/words_import_view_model.h"
#include "platform/clipboard.h"
#include "platform/file_picker.h"
#include "services/i18n/i18n_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_file_picker.h"
#include "support/fake_key_value_store.h"
#include "support/screen_harness.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Fixture for the wizard's sheet loaded by itself. SetUp swaps in test doubles for the key-value
// store, the debounce timers and the file picker, then signs in user u1 with an English to Spanish
// course. Tests build their own ScreenHarness afterwards, so the sheet is created with the
// overrides already in place.
class WordsImportScreenTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        uiTranslatorPod.overrideWith(i18nServicePod.get());
        debounceTimersPod.overrideWith(timers);
        filePickerPod.overrideWith(picker);
        course = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        // The course choice is stored before handleUserChange runs, so the preference is already
        // there when the profile takes up the user.
        p.currentLearningCourseKey = course.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
    }
    // Returns null after recording a failure, because gtest's ASSERT macros cannot be used in a
    // function that returns a value; callers therefore check the result with ASSERT_TRUE. The
    // pointer is borrowed from the sheet's viewModel property, so it must not be used once the
    // sheet is gone.
    WordsImportViewModel* open(ScreenHarness& h) {
        if (!h.loadModuleFile(QStringLiteral("features/words_import/WordsImportModal.qml"))) {
            ADD_FAILURE() << h.lastErrors().toStdString();
            return nullptr;
        }
        return h.find("wordsImportModal")->property("viewModel").value<WordsImportViewModel*>();
    }
    // The timers and the picker are made with the fixture, before SetUp hands them to the pods.
    // Sharing ownership lets a test move the clock or set the picked path while the wizard holds
    // the same object.
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    LearningCourse course;
};

TEST_F(WordsImportScreenTest, TypedPairsWalkThroughEveryStep) {
    ScreenHarness h;
    auto* vm = open(h);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(h.waitFor([&] { return h.find("importMethod_text") != nullptr; })) << h.lastErrors().toStdString();
    EXPECT_EQ(h.findAll("wordsImportStepBars").size(), 1);
    h.savePng("words_import_method");

    ASSERT_TRUE(h.click("importMethod_text"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importPair_en-US_es-ES") != nullptr; }));
    // Continue stays disabled until a language pair is picked, even when only one course is
    // stored.
    EXPECT_FALSE(h.find("importPairContinue")->isEnabled());
    ASSERT_TRUE(h.click("importPair_en-US_es-ES"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importPairContinue")->isEnabled(); }));
    h.savePng("words_import_pair");

    ASSERT_TRUE(h.click("importPairContinue"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importTextField") != nullptr; }));
    // The text is set as a property, without key presses. The two lines use different separators,
    // a comma and a pipe, and each must give one draft.
    h.find("importTextField")->setProperty("text", QStringLiteral("dog, perro\ncat | gato"));
    // Debounce time passes only when the test advances it, so without this call the two drafts
    // awaited next would not be parsed.
    timers->advance(WordsImportViewModel::kTextDebounceMs);
    // Waits for both the view model's count and the button, since the parse result and the
    // screen's state are separate things to settle.
    ASSERT_TRUE(h.waitFor([&] { return vm->draftCount() == 2 && h.find("importTextContinue")->isEnabled(); }));
    h.savePng("words_import_text");

    ASSERT_TRUE(h.click("importTextContinue"));
    ASSERT_TRUE(h.waitFor([&] { return !vm->selectedWordListId().isEmpty(); }));  // the first row by default
    h.savePng("words_import_list");

    ASSERT_TRUE(h.click("importListContinue"));
    // The button is absent until the confirmation step is built, so the null check has to come
    // before isEnabled.
    ASSERT_TRUE(h.waitFor([&] { return h.find("importExecute") && h.find("importExecute")->isEnabled(); }));
    EXPECT_TRUE(h.text("importSummary").contains("Importing"));
    h.savePng("words_import_confirm");
}

TEST_F(WordsImportScreenTest, AFileThatFailsShowsItsErrorInTheFileStep) {
    ScreenHarness h;
    auto* vm = open(h);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(h.waitFor([&] { return h.find("importMethod_file") != nullptr; }));
    ASSERT_TRUE(h.click("importMethod_file"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importChooseFile") != nullptr; }));
    h.savePng("words_import_file");

    // A header of word, translation and example is readable as CSV but has none of the column
    // names, such as Study Term, that the accepted files in these tests carry.
    QFile f(path("bad.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("word,translation,example\nhouse,casa,my house\n");
    // Closing flushes the bytes to disk, so the wizard reads the whole file when it opens the path
    // by itself.
    f.close();
    // The fake picker is already installed; setting its path now decides what the next click on
    // the choose button gives back.
    picker->path = f.fileName();
    ASSERT_TRUE(h.click("importChooseFile"));
    // Waiting for loading to end as well as for the message keeps the picture below from catching
    // the step halfway.
    ASSERT_TRUE(h.waitFor([&] { return !vm->errorMessage().isEmpty() && !vm->isLoading(); }));
    EXPECT_TRUE(vm->errorMessage().startsWith("This looks like a table of another program."))
        << vm->errorMessage().toStdString();
    h.savePng("words_import_file_error");
}

// A paste of a line longer than any term reaches the wizard whole; the field shows it cut,
// and the text step names the line left out.
TEST_F(WordsImportScreenTest, APasteOfALongLineShowsCutAndIsNamed) {
    // An in-memory clipboard, so the paste does not depend on what the desktop's clipboard holds.
    struct FixedClipboard final : Clipboard {
        QString value;
        void setText(const QString& t) override { value = t; }
        QString text() const override { return value; }
    };
    auto clipboard = std::make_shared<FixedClipboard>();
    // The first line is 11 characters with its line break. The second is 200,000 letters plus the
    // 3 of the separator and translation, 200,003 in all.
    clipboard->value = QStringLiteral("dog, perro\n") + QString(200'000, u'x') + QStringLiteral(", y");
    clipboardPod.overrideWith(clipboard);
    ScreenHarness h;
    auto* vm = open(h);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(h.waitFor([&] { return h.find("importMethod_text") != nullptr; }));
    ASSERT_TRUE(h.click("importMethod_text"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importPair_en-US_es-ES") != nullptr; }));
    ASSERT_TRUE(h.click("importPair_en-US_es-ES"));
    ASSERT_TRUE(h.click("importPairContinue"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importTextField") != nullptr; }));
    // The click gives the field keyboard focus; the key press below is sent to the window and
    // reaches whichever item has that focus.
    ASSERT_TRUE(h.click("importTextField"));
    QTest::keyClick(&h.view(), Qt::Key_V, Qt::ControlModifier);
    // The view model must hold all 200,014 characters, although the field displays far fewer.
    ASSERT_TRUE(h.waitFor([&] { return vm->importContent().size() == 11 + 200'003; }));
    // What the field shows is the untouched 11 characters of the first line, then kFieldLineChars
    // of the long one and a single character more.
    EXPECT_EQ(h.text("importTextField").size(), 11 + WordsImportViewModel::kFieldLineChars + 1);
    timers->advance(WordsImportViewModel::kTextDebounceMs);
    ASSERT_TRUE(h.waitFor([&] { return vm->draftCount() == 1 && h.find("importLeftOut_0") != nullptr; }));
    EXPECT_EQ(h.text("importLeftOut_0"), "Lines left out for a word too long to keep (over 1,000 bytes): 2");
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

// Rows of a file that give no word are named on the confirmation step, by number and
// reason, beside the pairs found.
TEST_F(WordsImportScreenTest, TheRowsLeftOutAreNamedWithTheirReasons) {
    ScreenHarness h;
    auto* vm = open(h);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(h.waitFor([&] { return h.find("importMethod_file") != nullptr; }));
    ASSERT_TRUE(h.click("importMethod_file"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importChooseFile") != nullptr; }));
    QFile f(path("left_out.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header counts as row 1, so house is row 2, tree with its empty Native Term is row 3, the
    // 1,200-byte term is row 4 and dog is row 5. Rows 3 and 4 are left out, which leaves two
    // drafts.
    f.write("Study Term,Native Term,Language Pair,Word Lists\nhouse,casa,en-US_es-ES,Home\ntree,,en-US_es-ES,Home\n" +
            QByteArray(1'200, 'a') + ",x,en-US_es-ES,Home\ndog,perro,en-US_es-ES,Home\n");
    f.close();
    picker->path = f.fileName();
    ASSERT_TRUE(h.click("importChooseFile"));
    // Each row names its language pair and word list, so the wizard goes from the file straight to
    // confirmation without asking for either.
    ASSERT_TRUE(h.waitFor([&] { return vm->stepName() == "confirmation" && !vm->isLoading(); }))
        << vm->errorMessage().toStdString();
    // Waiting for the second notice means both reasons are on screen before their texts are
    // compared.
    ASSERT_TRUE(h.waitFor([&] { return h.find("importLeftOut_1") != nullptr; }));
    EXPECT_EQ(h.text("importLeftOut_0"), "Rows left out for an empty Native Term: 3");
    EXPECT_EQ(h.text("importLeftOut_1"),
              "Rows left out for a text too long to keep (over 1,000 bytes, or 5,000 for a definition or an example): 4");
    EXPECT_EQ(vm->draftCount(), 2);
    // The sheet alone, without the frame it opens in, keeps the sheets' inset from both sides.
    for (const char* name : {"importExecute", "importLeftOut_1", "wordsImportStepBars"}) {
        // Maps the item's own rectangle into window coordinates. The bounds are inequalities
        // because an item may be narrower than the space between the two 24-pixel insets.
        const QRectF box = h.find(name)->mapRectToScene(QRectF(QPointF(0, 0), h.find(name)->size()));
        EXPECT_GE(box.left(), 24) << name;
        EXPECT_LE(box.right(), h.view().width() - 24) << name;
    }
    h.waitForAnimations();
    h.savePng("words_import_skipped");
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

// The create-list form as the list step opens it, with no list view anywhere: its refusal
// shows under the name.
TEST_F(WordsImportScreenTest, TheNewListFormShowsItsRefusalWithoutAListView) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/word_list/CreateWordListModal.qml")))
        << h.lastErrors().toStdString();
    // The slash is the one character here that is not a letter, space or number, so it alone must
    // cause the refusal.
    h.type(QStringLiteral("a/b"), QStringLiteral("createWordListName"));
    ASSERT_TRUE(h.click("createWordListSubmit"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("createWordListError") != nullptr; }));
    EXPECT_EQ(h.text("createWordListError"), "Name can only contain letters, spaces and numbers");
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

// Lists that cannot be read show the step's own message, not a list that never loads.
TEST_F(WordsImportScreenTest, AListStreamThatFailsShowsItsMessage) {
    // The table is dropped before the step loads, so its very first read meets the error.
    sql("DROP TABLE WordList;");  // reading the lists fails
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/words_import/WordListSelectionStep.qml")))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find("importListsFailed") != nullptr; }));
    EXPECT_EQ(h.text("importListsFailed"), "Your word lists could not be loaded");
}

// The sheet as the app opens it: over the root view, here on the list of all words.
class WordsImportModalScreenTest : public WordsImportScreenTest {
protected:
    void SetUp() override {
        // The base runs first because it creates the course that the word below is stored in.
        WordsImportScreenTest::SetUp();
        // With a scale of zero, page changes take no transition time.
        appNavigationPod().setTransitionScale(0);
        gato = storeTerm(course, "gato", "cat");
        // The deck is loaded after gato is stored, so the list starts with exactly one word.
        runTask(wordsServicePod().loadDeckForCourse(course, true));
    }
    // The root view on all words, and the sheet over it.
    WordsImportViewModel* openOverWords(ScreenHarness& h) {
        if (!h.loadRootView()) {
            ADD_FAILURE() << h.lastErrors().toStdString();
            return nullptr;
        }
        // The tile of gato is awaited before the sheet opens, which proves the list under it has
        // its data.
        appNavigationPod().pushNamed(QStringLiteral("wordList"));
        if (!h.waitFor([&] { return h.find("wordListTile_gato") != nullptr; })) {
            ADD_FAILURE() << "no list of words";
            return nullptr;
        }
        // A QCoro task starts running when called, so the sheet is already opening here. The task
        // is kept in the fixture and not awaited, because the test has to go on driving the sheet.
        sheet = std::make_unique<QCoro::Task<void>>(WordsImportModal::openModal());
        if (!h.waitFor([&] { return h.find("importMethod_file") != nullptr; })) {
            ADD_FAILURE() << "no import sheet";
            return nullptr;
        }
        // Positions measured and clicks made after this refer to the sheet at rest.
        h.waitForAnimations();
        return h.find("wordsImportModal")->property("viewModel").value<WordsImportViewModel*>();
    }
    // The file is closed as f goes out of scope, so its bytes are on disk when the caller gets the
    // path. A folder inside the name must exist already, since QFile does not create one.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Whether a visible item under `under` shows `text`.
    static bool shows(QQuickItem* under, const QString& text) {
        if (!under || !under->isVisible()) return false;
        if (under->property("text").toString() == text) return true;
        const auto children = under->childItems();
        return std::any_of(children.begin(), children.end(), [&](QQuickItem* c) { return shows(c, text); });
    }
    // The chooser's row of that text.
    static QQuickItem* chooserEntry(QQuickItem* under, const QString& text) {
        if (!under || !under->isVisible()) return nullptr;
        if (under->inherits("QQuickItemDelegate") && under->property("text").toString() == text) return under;
        for (auto* child : under->childItems()) {
            if (auto* found = chooserEntry(child, text)) return found;
        }
        return nullptr;
    }
    WordIsar gato;
    std::unique_ptr<QCoro::Task<void>> sheet;
};

// Choose file opens the desktop's chooser with nothing over it; the file tapped there is read
// and the wizard moves on.
TEST_F(WordsImportModalScreenTest, TheDesktopChooserTakesTheTapAndTheWizardMovesOn) {
    // Replaces the base fixture's fake picker with the desktop one, whose callback opens the app's
    // own chooser page. It has to happen before the sheet is opened.
    filePickerPod.overrideWith(std::make_shared<DesktopFilePicker>([](QStringList suffixes) {
        return chooseFile(std::move(suffixes), QStringLiteral("words_import.file.chooserTitle"));
    }));
    const QString folder = path("files");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile("files/words.csv", "Study Term,Native Term\nlobo,wolf\nzorro,fox\n");
    ScreenHarness h;
    auto* vm = openOverWords(h);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(h.click("importMethod_file"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importChooseFile") != nullptr; }));
    ASSERT_TRUE(h.click("importChooseFile"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("photoFileChooserPage") != nullptr; }));
    // While the chooser waits for a tap the wizard must not count as loading, or its loader could
    // cover the page.
    EXPECT_FALSE(vm->isLoading());
    auto* chooser = h.find("photoFileChooserPage")->findChild<PhotoFileChooserModel*>();
    ASSERT_TRUE(chooser);
    // The folder is set on the model directly, which spares the test from browsing to its
    // temporary directory.
    chooser->setFolder(folder);
    ASSERT_TRUE(h.waitFor([&] { return chooserEntry(h.find("photoFileChooserPage"), "words.csv") != nullptr; }));
    h.waitForAnimations();
    EXPECT_FALSE(h.find("withLoaderOverlay"));
    h.savePng("words_import_chooser");

    // The row is looked up again at the click, not kept from the wait above, since a list may
    // rebuild its delegates in between.
    ASSERT_TRUE(h.click(chooserEntry(h.find("photoFileChooserPage"), "words.csv")));
    // This file has only the two term columns, so the wizard must ask for the language pair, with
    // both drafts already read.
    ASSERT_TRUE(h.waitFor([&] { return vm->stepName() == "languagePair" && !vm->isLoading(); }))
        << vm->stepName().toStdString() << " " << vm->errorMessage().toStdString();
    EXPECT_EQ(vm->draftCount(), 2);
    EXPECT_TRUE(h.waitFor([&] { return h.find("photoFileChooserPage") == nullptr; }));
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

// The words of an import are in the list under the sheet, with its count, as it closes.
TEST_F(WordsImportModalScreenTest, ImportedWordsShowInTheListUnderTheSheetAtOnce) {
    ScreenHarness h;
    auto* vm = openOverWords(h);
    ASSERT_TRUE(vm);
    // The sheet's content keeps the sheets' inset from both sides of the window, once (the
    // sheet and its frame do not both inset it).
    const auto boxOf = [&](const char* name) {
        return h.find(name)->mapRectToScene(QRectF(QPointF(0, 0), h.find(name)->size()));
    };
    // If the sheet and its frame both applied the inset, the left edge would be at 48 and not 24.
    // The half pixel allows for fractional layout.
    EXPECT_NEAR(boxOf("importMethod_file").left(), 24, 0.5);
    EXPECT_NEAR(boxOf("importMethod_text").right(), h.view().width() - 24, 0.5);
    // Pins the count at 1 before the import, so that the 3 checked at the end can only come from
    // adding two words.
    ASSERT_TRUE(h.waitFor([&] { return h.find("pillTab_0") && h.find("pillTab_0")->property("count").toString() == "1"; }));
    ASSERT_TRUE(h.click("importMethod_text"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importPair_en-US_es-ES") != nullptr; }));
    ASSERT_TRUE(h.click("importPair_en-US_es-ES"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importPairContinue")->isEnabled(); }));
    ASSERT_TRUE(h.click("importPairContinue"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importTextField") != nullptr; }));
    h.find("importTextField")->setProperty("text", QStringLiteral("lobo, wolf\nzorro, fox"));
    timers->advance(WordsImportViewModel::kTextDebounceMs);
    ASSERT_TRUE(h.waitFor([&] { return vm->draftCount() == 2 && h.find("importTextContinue")->isEnabled(); }));
    // each step changes the sheet's height, which moves over 250 ms
    h.waitForAnimations();
    ASSERT_TRUE(h.click("importTextContinue"));
    ASSERT_TRUE(h.waitFor([&] { return !vm->selectedWordListId().isEmpty(); }));
    h.waitForAnimations();
    ASSERT_TRUE(h.click("importListContinue"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importExecute") && h.find("importExecute")->isEnabled(); }));
    h.waitForAnimations();
    ASSERT_TRUE(h.click("importExecute"));
    // Once the sheet has left the tree, vm may point to a destroyed object, so nothing below uses
    // it.
    ASSERT_TRUE(h.waitFor([&] { return h.find("wordsImportModal") == nullptr; }));
    // Closed: the new rows and the count are there already.
    auto* words = h.find("wordListScreen");
    ASSERT_TRUE(words);
    // These checks do not wait, on purpose: a list that refreshed some time after the sheet closed
    // would fail here. Finding gato shows that the earlier word was kept.
    EXPECT_TRUE(shows(words, "lobo") && shows(words, "zorro") && shows(words, "gato"));
    EXPECT_EQ(h.find("pillTab_0")->property("count").toString(), "3");
    // The toast counts only the imported words, 2, while the tab counts them together with gato.
    EXPECT_EQ(toastServicePod().text(), "Successfully imported 2 words");
    h.waitForAnimations();
    h.savePng("words_import_done");
}

}  // namespace
}  // namespace tavirol::test
