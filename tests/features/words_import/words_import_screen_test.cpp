// The import wizard's sheet through its steps in English, with a picture per step.
#include "../../shared/term_store_test_base.h"
#include "features/words_import/words_import_view_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_file_picker.h"
#include "support/fake_key_value_store.h"
#include "support/screen_harness.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class WordsImportScreenTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        uiTranslatorPod.overrideWith(i18nServicePod.get());
        debounceTimersPod.overrideWith(timers);
        filePickerPod.overrideWith(picker);
        const auto course = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        p.currentLearningCourseKey = course.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
    }
    WordsImportViewModel* open(ScreenHarness& h) {
        if (!h.loadModuleFile(QStringLiteral("features/words_import/WordsImportModal.qml"))) {
            ADD_FAILURE() << h.lastErrors().toStdString();
            return nullptr;
        }
        return h.find("wordsImportModal")->property("viewModel").value<WordsImportViewModel*>();
    }
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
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
    EXPECT_FALSE(h.find("importPairContinue")->isEnabled());
    ASSERT_TRUE(h.click("importPair_en-US_es-ES"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importPairContinue")->isEnabled(); }));
    h.savePng("words_import_pair");

    ASSERT_TRUE(h.click("importPairContinue"));
    ASSERT_TRUE(h.waitFor([&] { return h.find("importTextField") != nullptr; }));
    h.find("importTextField")->setProperty("text", QStringLiteral("dog, perro\ncat | gato"));
    timers->advance(WordsImportViewModel::kTextDebounceMs);
    ASSERT_TRUE(h.waitFor([&] { return vm->draftCount() == 2 && h.find("importTextContinue")->isEnabled(); }));
    h.savePng("words_import_text");

    ASSERT_TRUE(h.click("importTextContinue"));
    ASSERT_TRUE(h.waitFor([&] { return !vm->selectedWordListId().isEmpty(); }));  // the first row by default
    h.savePng("words_import_list");

    ASSERT_TRUE(h.click("importListContinue"));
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

    QFile f(path("bad.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Word,Meaning,Level\nhouse,casa,A1\n");
    f.close();
    picker->path = f.fileName();
    ASSERT_TRUE(h.click("importChooseFile"));
    ASSERT_TRUE(h.waitFor([&] { return !vm->errorMessage().isEmpty() && !vm->isLoading(); }));
    EXPECT_TRUE(vm->errorMessage().contains("Invalid CSV format"));
    h.savePng("words_import_file_error");
}

}  // namespace
}  // namespace tavirol::test
