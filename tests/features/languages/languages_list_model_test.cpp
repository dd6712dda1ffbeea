// The searchable language list and the second step of adding a pair.
#include "base/errors/app_error.h"
#include "features/languages/language_choice_view_model.h"
#include "features/languages/language_pair_actions.h"
#include "features/ui_language/ui_language_offer_sheet.h"
#include "platform/haptics.h"
#include "platform/toast_presenter.h"
#include "shared/services/languages_service/languages_service.h"
#include "support/fake_haptics.h"
#include "support/log_text.h"
#include "support/qt_message_capture.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

LearningLanguage language(const char* code, const char* name, const char* native = "", std::vector<QString> groups = {"g"}) {
    return LanguagesService::buildFromPublicLanguages({{code, name, native, false, std::nullopt, std::move(groups)}},
                                                      QStringLiteral("en-US"))
        .front();
}

std::vector<LearningLanguage> catalogue() {
    return {language("en-US", "English"), language("es", "Spanish", "Español"), language("es-MX", "Mexican Spanish"),
            language("pt-PT", "Portuguese"), language("pt-BR", "Brazilian Portuguese", "Português"),
            language("eo", "Esperanto", "", {})};
}

QStringList codes(const std::vector<LearningLanguage>& list) {
    QStringList out;
    for (const auto& l : list) out << l.fullLanguageCode();
    return out;
}

class LanguageToasts final : public ToastPresenter {
public:
    QStringList infos;
    QStringList errorKeys;
    // When set, an info toast throws an AppError with this key.
    QString failKey;
    void showErrorToast(const QString&) override {}
    void showSuccessToast(const QString&) override {}
    void showInfoToast(const QString& text) override {
        if (!failKey.isEmpty()) throw AppError("the toasts cannot be shown", failKey);
        infos << text;
    }
    void showTranslatedErrorToast(const QString& key) override { errorKeys << key; }
};

class CountingSound final : public SelectSound {
public:
    int plays = 0;
    void play() override { ++plays; }
};

class LanguagesListModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        hapticsPod.overrideWith(haptics);
        toastPresenterPod.overrideWith(toasts);
        selectSoundPod.overrideWith(sound);
    }
    std::shared_ptr<test::FakeHaptics> haptics = std::make_shared<test::FakeHaptics>();
    std::shared_ptr<LanguageToasts> toasts = std::make_shared<LanguageToasts>();
    std::shared_ptr<CountingSound> sound = std::make_shared<CountingSound>();
};

TEST_F(LanguagesListModelTest, SearchLooksAtNamesEnglishNamesAndCodes) {
    const std::pair<const char*, QStringList> cases[] = {
        {"", {"en-US", "es", "es-MX", "pt-PT", "pt-BR", "eo"}},
        {"  ESP ", {"es", "eo"}},        // the native name Español, the name Esperanto
        {"pt-br", {"pt-BR"}},            // the full code
        {"portugu", {"pt-PT", "pt-BR"}},  // name and native name
        {"american", {"en-US"}},         // only the English table name of en-US says so
        {"klingon", {}},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(codes(LanguagesListModel::filtered(catalogue(), query)), expected) << query;
}

TEST_F(LanguagesListModelTest, ScrollTargetIsThePositionOfTheSelection) {
    LanguagesListModel model;
    model.setLanguages(catalogue());
    EXPECT_EQ(model.scrollTarget(), -1);
    model.setSelected(catalogue()[4]);
    EXPECT_EQ(model.scrollTarget(), 4 * 97);
    model.setSelected(catalogue()[0]);
    EXPECT_EQ(model.scrollTarget(), -1);  // the first row needs no scrolling
    // A search does not move the target: it is the position among all the languages.
    model.setSelected(catalogue()[4]);
    model.setQuery("pt");
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.scrollTarget(), 4 * 97);
}

// Typing moves rows in and out one by one: a list view keeps the rows that stay (a reset
// would rebuild them all, and a view making a row ahead cancels it by its old place).
TEST_F(LanguagesListModelTest, ASearchTakesRowsOutAndPutsThemBackWithoutAReset) {
    LanguagesListModel model;
    model.setLanguages(catalogue());
    test::QtMessageCapture log;  // the tester logs every broken rule of the model's signals
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const char* query : {"p", "pt", "portugu", "", "esp", "klingon", "s", ""}) {
        model.setQuery(QString::fromUtf8(query));
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row), LanguagesListModel::CodeRole).toString();
        EXPECT_EQ(shown, codes(LanguagesListModel::filtered(catalogue(), QString::fromUtf8(query)))) << query;
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(LanguagesListModelTest, TheMutedSpeakerNeverSelects) {
    LanguagesListModel model;
    model.setLanguages(catalogue());
    QSignalSpy picked(&model, &LanguagesListModel::picked);
    model.tapMuted(5);
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(toasts->infos, QStringList{"languages_pages.toasts.audioNotSupported"});
    EXPECT_EQ(sound->plays, 1);
    EXPECT_EQ(haptics->calls.count("selection"), 1);
    EXPECT_FALSE(model.data(model.index(5), LanguagesListModel::HasAudioRole).toBool());
    model.tap(1);
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(sound->plays, 2);
}

// A tap whose haptic, sound or toast fails still does its work; the failure is logged with
// its key and never reaches the screen.
TEST_F(LanguagesListModelTest, AFailingFeedbackOrToastIsLoggedNotThrown) {
    struct Case {
        const char* name;
        QString hapticsFailure;
        QString toastFailure;
        std::function<void(LanguagesListModel&)> call;
        int picks;
        QStringList infos;
    };
    const Case cases[] = {
        {"tap, haptics failing", "common.errors.haptics_tap", {}, [](LanguagesListModel& m) { m.tap(1); }, 1, {}},
        {"tapMuted, haptics failing", "common.errors.haptics_muted", {}, [](LanguagesListModel& m) { m.tapMuted(5); }, 0,
         {"languages_pages.toasts.audioNotSupported"}},
        {"tapMuted, toasts failing", {}, "common.errors.toasts_muted", [](LanguagesListModel& m) { m.tapMuted(5); }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        haptics->failKey = c.hapticsFailure;
        toasts->failKey = c.toastFailure;
        toasts->infos.clear();
        LanguagesListModel model;
        model.setLanguages(catalogue());
        QSignalSpy picked(&model, &LanguagesListModel::picked);
        ASSERT_NO_THROW(c.call(model));
        EXPECT_EQ(picked.count(), c.picks);
        EXPECT_EQ(toasts->infos, c.infos);
        const QString key = c.hapticsFailure.isEmpty() ? c.toastFailure : c.hapticsFailure;
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

// The courses as the screen sees them.
class FakePairActions final : public LanguagePairActions {
public:
    std::vector<LanguagePair> existing;
    std::vector<LanguagePair> added;
    // When set, reading the courses throws an AppError with this key.
    QString failKey;
    bool languagePairExists(const LanguagePair& pair) const override {
        if (!failKey.isEmpty()) throw AppError("the courses cannot be read", failKey);
        return std::find(existing.begin(), existing.end(), pair) != existing.end();
    }
    QCoro::Task<void> addLanguagePair(LanguagePair pair) override {
        added.push_back(pair);
        co_return;
    }
    QCoro::Task<void> setCurrentLanguagePair(LanguagePair) override { co_return; }
};

class RecordingOfferSheet final : public UiLanguageOfferSheet {
public:
    QStringList proposed;
    QCoro::Task<bool> open(ViewContext, UiLanguage, UiLanguage p) override {
        proposed << p.locale.tag();
        co_return false;
    }
};

class LanguagesTranslationViewModelTest : public LanguagesListModelTest {
protected:
    void SetUp() override {
        LanguagesListModelTest::SetUp();
        languagePairActionsPod.overrideWith(actions);
        uiLanguageOfferSheetPod.overrideWith(offers);
        learningLanguagesPod.overrideWith([](QString) -> QCoro::Task<std::vector<LearningLanguage>> { co_return catalogue(); });
    }
    std::shared_ptr<FakePairActions> actions = std::make_shared<FakePairActions>();
    std::shared_ptr<RecordingOfferSheet> offers = std::make_shared<RecordingOfferSheet>();
};

TEST_F(LanguagesTranslationViewModelTest, TheLearnedLanguageIsLeftOutButItsSiblingsStay) {
    LanguagesTranslationViewModel vm;
    vm.setOrigin("pt-PT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.loading(); }, 5000));
    EXPECT_EQ(codes(vm.list()->languages()), (QStringList{"en-US", "es", "es-MX", "pt-BR", "eo"}));
    vm.setOrigin("es");  // read once
    EXPECT_EQ(vm.origin(), "pt-PT");
}

TEST_F(LanguagesTranslationViewModelTest, ChoosingOffersTheInterfaceLanguageAndANewPairIsAdded) {
    LanguagesTranslationViewModel vm;
    vm.setOrigin("pt-PT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.loading(); }, 5000));
    vm.list()->tap(1);  // Spanish
    EXPECT_TRUE(vm.hasChoice());
    EXPECT_EQ(vm.list()->selectedCode(), "es");
    // The offer goes through the policy: selection is off here, so nothing is shown, but a
    // choice still never waits for it.
    vm.next();
    ASSERT_EQ(actions->added.size(), 1u);
    EXPECT_EQ(actions->added[0], LanguagePair::fromLanguageCodes("pt-PT", "es"));
}

TEST_F(LanguagesTranslationViewModelTest, AnExistingPairIsNotAddedAgain) {
    actions->existing = {LanguagePair::fromLanguageCodes("pt-PT", "es")};
    LanguagesTranslationViewModel vm;
    vm.setOrigin("pt-PT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.loading(); }, 5000));
    vm.list()->tap(1);
    vm.next();
    EXPECT_TRUE(actions->added.empty());
    EXPECT_EQ(vm.list()->selectedCode(), "es");  // the choice is kept
}

// Courses that cannot be read: the footer button shows the error and adds nothing; the
// choice stays for another try.
TEST_F(LanguagesTranslationViewModelTest, UnreadableCoursesAreShownNotThrown) {
    const QString key = QStringLiteral("common.errors.courses_unreadable");
    actions->failKey = key;
    LanguagesTranslationViewModel vm;
    vm.setOrigin("pt-PT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.loading(); }, 5000));
    vm.list()->tap(1);
    ASSERT_NO_THROW(vm.next());
    EXPECT_TRUE(actions->added.empty());
    EXPECT_EQ(toasts->errorKeys, QStringList{key});
    EXPECT_EQ(vm.list()->selectedCode(), "es");
    EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
}

}  // namespace
}  // namespace tavirol
