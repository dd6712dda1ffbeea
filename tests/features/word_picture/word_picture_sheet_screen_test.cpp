// The own-picture sheet: opened from a term's action sheet, its buttons by the term's
// pictures, one toast per outcome, and going back to the dictionary picture.
#include "base/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "features/word_picture/word_picture_sheet_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/term_actions_modal.h"
#include "shared/components/toast_service.h"
#include "shared/services/word_pictures/word_picture_files.h"
#include "shared/services/word_pictures/word_pictures_service.h"
#include "support/log_text.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QImage>
#include <QQmlProperty>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace tavirol::test {
namespace {

// The terms of the deck, their stored details kept in memory.
class MemoryStore final : public WordPicturesStore, public WordPictureSheetPorts, public TermActionsStore {
public:
    // Holds the live term objects by id. Edits made through updateInformation do not touch them;
    // they go to the separate table of stored details.
    std::map<std::int64_t, WordRef> terms;
    int reloads = 0;
    bool syncOn = true;
    // Empty stands for a guest, a value for an account user.
    std::optional<QString> syncUser;
    // When set, reading a term or the sync user throws an AppError with this key.
    QString failKey;

    // Edits a copy of the term's details, so a picture that later appears on the live term was put
    // there by the code under test. The id must be known, since at() throws otherwise, and the
    // term must have its information set, as addTerm ensures.
    QCoro::Task<bool> updateInformation(QString, std::int64_t termId, TermInformationEdit edit, bool) override {
        auto& term = terms.at(termId);
        TermInformation info = *term->information;
        // The edit reports whether it changed anything. Without a change nothing is written, so an
        // entry in the stored table proves a real write.
        const bool changed = edit(info);
        if (changed) stored[termId] = info;
        co_return changed;
    }
    QCoro::Task<std::vector<WordIsar>> wordsWithWaitingPictures(QString) override { co_return std::vector<WordIsar>{}; }
    QCoro::Task<std::set<QString>> filesInUse() override { co_return std::set<QString>{}; }

    // An unknown id gives null here, unlike in updateInformation, where it throws.
    WordRef findTerm(std::int64_t id) const override {
        failIfAsked();
        return terms.contains(id) ? terms.at(id) : nullptr;
    }
    // The co_return is what makes this function a coroutine; without it there would be no task to
    // return.
    QCoro::Task<void> reloadDeck() override {
        ++reloads;
        co_return;
    }
    bool isWordsSyncEnabled() const override {
        failIfAsked();
        return syncOn;
    }
    std::optional<QString> syncUserId() const override {
        failIfAsked();
        return syncUser;
    }
    QCoro::Task<void> markAsLearned(WordRef) override { co_return; }
    QCoro::Task<void> markAsRevisionNeeded(WordRef) override { co_return; }
    void deleteTerm(WordRef) override {}

    // The details last written for each term id, kept apart from the live terms so that tests can
    // tell saving from showing.
    std::map<std::int64_t, TermInformation> stored;

private:
    // Called by the three reading methods only; updating details and reloading the deck do not
    // fail through this switch.
    void failIfAsked() const {
        if (!failKey.isEmpty()) throw AppError("the deck cannot be read", failKey);
    }
};

class WordPictureSheetScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        // Has to run first, because the paths used below lie in the directory the base fixture
        // prepares.
        TempDirTest::SetUp();
        // Sheets then open and close without spending time on transitions.
        nav().setTransitionScale(0);
        test::loadClosedLoopbackEnvironment();
        // One object serves the picture sheet, the action sheet and the pictures service, so all
        // three work on the same terms and tests can observe them in one place.
        store = std::make_shared<MemoryStore>();
        wordPictureSheetPortsPod.overrideWith(store);
        termActionsStorePod.overrideWith(store);
        auto files = std::make_shared<WordPictureFiles>([this] { return path("docs"); });
        // The file store finishes its setup before anything can reach it through the pod.
        runTask(files->init());
        wordPictureFilesPod.overrideWith(files);
        // A real JPEG on disk, so the service has an image it can decode when the picker returns
        // this path.
        QImage photo(900, 600, QImage::Format_RGB32);
        photo.fill(Qt::darkYellow);
        photo.save(path("photo.jpg"), "JPEG");
        WordPicturesService::Operations ops;
        // Stands in for the device's picker and ignores the source and size arguments. The
        // captures of a lambda coroutine live in the closure, not in the coroutine frame, so the
        // stored operation must outlive a running pick.
        ops.pick = [this](PhotoSource, int) -> QCoro::Task<std::optional<QString>> {
            // Counted before the result is chosen, so a pick that is backed out of counts too.
            ++picks;
            // The explicit optional gives both branches a common type; nullopt and a bare QString
            // have none.
            co_return pickBacksOut ? std::nullopt : std::optional<QString>(path("photo.jpg"));
        };
        // No upload happens in these tests: the api is never reached without a user id.
        wordPicturesServicePod.overrideWith(std::make_shared<WordPicturesService>(store, nullptr, ops));
        // Term 1 has no own picture, term 2 has one known by its local file alone, and term 3 has
        // an uploaded one together with a dictionary picture to go back to.
        addTerm(1, {});
        addTerm(2, [](TermInformation& i) { i.ownPictureFile = "mine.jpg"; });
        addTerm(3, [](TermInformation& i) {
            i.ownPictureFullUrl = "https://cdn/user-pictures/p";
            i.ownPictureId = "p";
            i.publicImageFullUrl = "https://cdn/dictionary/dog.webp";
        });
    }
    static AppNavigation& nav() { return appNavigationPod(); }

    // Calling this again with a used id replaces the term with a new object, which is how a test
    // discards a picture set earlier.
    void addTerm(std::int64_t id, std::function<void(TermInformation&)> details) {
        auto term = std::make_shared<WordIsar>(WordIsar::create("user-1", {.text = QStringLiteral("dog")}));
        term->id = id;
        TermInformation info = TermInformation::create("en", "dog", "perro", "es");
        info.id = id;
        // Terms without special details pass an empty function, and calling that would throw.
        if (details) details(info);
        term->information = info;
        store->terms[id] = term;
    }

    // The picture sheet of a term, opened from its action sheet over the root view (loaded
    // on the first call).
    WordPictureSheetModel* openSheet(ScreenHarness& h, std::int64_t termId, const char* actionsPng = nullptr) {
        // The root view is loaded once per harness, so a test can open several sheets in turn with
        // the same harness.
        if (!h.root()) {
            signIn();
            if (!h.loadRootView()) {
                // ASSERT macros return void and cannot be used in this function, so it records the
                // failure and returns null; callers assert on the pointer.
                ADD_FAILURE() << h.lastErrors().toStdString();
                return nullptr;
            }
            EXPECT_TRUE(nav().go(QStringLiteral("/profile")));
        }
        nav().openSheet(QUrl(QStringLiteral("qrc:/Tavirol/shared/components/TermActionsModal.qml")),
                        {{QStringLiteral("termId"), QVariant::fromValue(termId)}}, QStringLiteral("termActionsMenu"));
        // The button does not exist until the action sheet has been created, so its presence is
        // the signal to go on.
        if (!h.waitFor([&] { return h.find(QStringLiteral("termActionPicture")) != nullptr; })) return nullptr;
        h.settle();
        if (actionsPng) h.savePng(QString::fromUtf8(actionsPng));
        EXPECT_TRUE(h.click(QStringLiteral("termActionPicture")));
        if (!h.waitFor([&] { return h.find(QStringLiteral("wordPictureSheet")) != nullptr; })) return nullptr;
        h.settle();
        // Dropping the root entry leaves the open sheets. The exact match also shows that the
        // action sheet has gone and does not lie beneath the picture sheet.
        EXPECT_EQ(nav().rootStackNames().mid(1), QStringList{QStringLiteral("wordPicture")});
        // The cast gives null if the property holds another type. Tests use the model only while
        // its sheet is open.
        return qvariant_cast<WordPictureSheetModel*>(QQmlProperty::read(h.find(QStringLiteral("wordPictureSheet")), "model"));
    }
    // Asks the navigation stack, where the sheet is named wordPicture; the visible item is found
    // under wordPictureSheet.
    bool sheetOpen() const { return nav().rootStackNames().contains(QStringLiteral("wordPicture")); }

    std::shared_ptr<MemoryStore> store;
    int picks = 0;
    bool pickBacksOut = false;
};

TEST_F(WordPictureSheetScreenTest, TheThirdButtonShowsOnlyWithAnOwnPictureAndNamesWhatComesBack) {
    struct Case {
        std::int64_t term;
        bool reset;
        const char* label;
    };
    // Shared by all three cases, so each must close its sheet before the next opens one.
    ScreenHarness h;
    for (const auto& c : std::vector<Case>{{1, false, ""}, {2, true, "word_picture.remove"}, {3, true, "word_picture.use_tavirol"}}) {
        SCOPED_TRACE(c.term);
        auto* vm = openSheet(h, c.term, c.term == 1 ? "term_actions_own_picture" : nullptr);
        ASSERT_TRUE(vm);
        EXPECT_TRUE(h.find(QStringLiteral("wordPictureTakePhoto")));
        EXPECT_TRUE(h.find(QStringLiteral("wordPictureChoosePhoto")));
        // For term 1 the button must be absent from the item tree, not merely hidden.
        EXPECT_EQ(h.find(QStringLiteral("wordPictureReset")) != nullptr, c.reset);
        // The model hands out a translation key here, whereas the title below is compared as
        // translated text.
        if (c.reset) EXPECT_EQ(vm->resetLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(h.text(QStringLiteral("wordPictureTitle")), i18nServicePod().translate("word_picture.title"));
        if (c.term == 3) h.savePng(QStringLiteral("word_picture_sheet"));
        nav().closeSheet(nav().rootStack().back().key);
        // Without this wait the next openSheet could find the old sheet still present and return
        // the model of the previous term.
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("wordPictureSheet")) == nullptr; }));
    }
}

TEST_F(WordPictureSheetScreenTest, AChosenPictureShowsOneToastAndClosesTheSheet) {
    struct Case {
        const char* what;
        std::optional<QString> syncUser;
        bool syncOn;
        const char* toast;
    };
    const std::vector<Case> cases{
        {"guest", std::nullopt, true, "word_picture.toast.saved_guest"},
        // Sync switched off remotely: no upload is tried, and the account user is told so.
        {"account, sync off", QStringLiteral("user-1"), false, "word_picture.toast.saved_offline"},
    };
    ScreenHarness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->syncUser = c.syncUser;
        store->syncOn = c.syncOn;
        // The store outlives a case, so the count and the saved details start again; otherwise the
        // second case could pass on what the first one left.
        store->reloads = 0;
        store->stored.clear();
        // The first case leaves term 1 with an own picture, so it is replaced by a clean one.
        addTerm(1, {});
        // A toast left from the previous case must not be taken for this one's.
        toastServicePod().dismiss();
        auto* vm = openSheet(h, 1);
        ASSERT_TRUE(vm);
        ASSERT_TRUE(h.click(QStringLiteral("wordPictureTakePhoto")));
        ASSERT_TRUE(h.waitFor([&] { return !sheetOpen(); }));
        EXPECT_EQ(toastServicePod().text(), i18nServicePod().translate(QString::fromUtf8(c.toast)));
        EXPECT_EQ(toastServicePod().kind(), "info");
        EXPECT_EQ(store->reloads, 1);
        // Checked before the lookup below, because operator[] would insert default details for a
        // missing id.
        ASSERT_TRUE(store->stored.contains(1));
        EXPECT_TRUE(store->stored[1].ownPictureFile);
        EXPECT_TRUE(store->terms[1]->information->hasOwnPicture());  // shown from the phone at once
    }
}

TEST_F(WordPictureSheetScreenTest, BackingOutOfThePickerLeavesTheSheetOpenAndUsable) {
    pickBacksOut = true;
    ScreenHarness h;
    auto* vm = openSheet(h, 1);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(h.click(QStringLiteral("wordPictureChoosePhoto")));
    // The count rises as soon as the picker starts, so the model must also have stopped being busy
    // before the outcome can be judged.
    ASSERT_TRUE(h.waitFor([&] { return picks == 1 && !vm->busy(); }));
    // Gives a sheet that is wrongly closing the time to do so before the checks.
    h.settle();
    EXPECT_TRUE(sheetOpen());
    EXPECT_FALSE(toastServicePod().showing());
    EXPECT_EQ(store->reloads, 0);
    // A second pick shows that the cancelled one did not leave the buttons blocked.
    ASSERT_TRUE(h.click(QStringLiteral("wordPictureChoosePhoto")));
    ASSERT_TRUE(h.waitFor([&] { return picks == 2; }));
}

TEST_F(WordPictureSheetScreenTest, GoingBackToTheDictionaryPictureClosesWithoutAToast) {
    ScreenHarness h;
    auto* vm = openSheet(h, 3);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(h.click(QStringLiteral("wordPictureReset")));
    ASSERT_TRUE(h.waitFor([&] { return !sheetOpen(); }));
    EXPECT_FALSE(toastServicePod().showing());
    EXPECT_EQ(store->stored[3].ownPictureId, QString());
    EXPECT_FALSE(store->stored[3].ownPictureFullUrl);
    // Going back changes what the deck shows, so it reloads once, just as saving a picture does.
    EXPECT_EQ(store->reloads, 1);
}

// A deck or a sync user that cannot be read: the sheet stays usable and not busy, a choice
// ends with the error toast of the key, and the key is logged.
class WordPictureSheetModelTest : public WordPictureSheetScreenTest {};

TEST_F(WordPictureSheetModelTest, AFailingStoreIsLoggedAndShownNotThrown) {
    struct Case {
        // Different in each case, so the log check at the end cannot be met by a line from an
        // earlier case.
        const char* key;
        bool termFirst;  // the term is found before the store fails
        std::function<void(WordPictureSheetModel&)> call;
        bool ownPicture;
        bool toast;
    };
    const Case cases[] = {
        {"common.errors.deck_termId", false, [](WordPictureSheetModel& m) { m.setTermIdValue(2); }, false, false},
        {"common.errors.deck_takePhoto", true, [](WordPictureSheetModel& m) { m.takePhoto(); }, true, true},
        {"common.errors.deck_choosePhoto", true, [](WordPictureSheetModel& m) { m.choosePhoto(); }, true, true},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key);
        toastServicePod().dismiss();
        // Reading works again while the model loads its term; the failure is switched on just
        // before the call under test.
        store->failKey = {};
        WordPictureSheetModel m;
        if (c.termFirst) m.setTermIdValue(2);
        store->failKey = key;
        ASSERT_NO_THROW(c.call(m));
        // Checked straight after the call with no waiting, so the failure has to be handled before
        // the call returns.
        EXPECT_FALSE(m.busy());
        // When loading itself fails there is no own picture to report. When a later choice fails,
        // what was loaded for term 2 stays.
        EXPECT_EQ(m.hasOwnPicture(), c.ownPicture);
        // A failed load is only logged, while a failed choice by the user also shows a toast.
        EXPECT_EQ(toastServicePod().showing(), c.toast);
        if (c.toast) {
            EXPECT_EQ(toastServicePod().kind(), "error");
            EXPECT_EQ(toastServicePod().text(), key);
        }
        // The store fails before the picker is opened, so the user is not asked for a photo that
        // could not be kept.
        EXPECT_EQ(picks, 0);
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

TEST(WordPictureToastTest, EachOutcomeHasItsToast) {
    using O = WordPictureOutcome;
    struct Case {
        O outcome;
        bool account;
        std::optional<WordPictureToast> toast;
    };
    // The account flag matters for savedForLater, which appears with both values: a guest and an
    // account user get different texts. A cancelled choice gives no toast at all.
    const std::vector<Case> cases{
        {O::cancelled, true, std::nullopt},
        {O::saved, true, WordPictureToast{"success", "word_picture.toast.saved"}},
        {O::savedForLater, false, WordPictureToast{"info", "word_picture.toast.saved_guest"}},
        {O::savedForLater, true, WordPictureToast{"info", "word_picture.toast.saved_offline"}},
        {O::dailyLimit, true, WordPictureToast{"info", "word_picture.toast.daily_limit"}},
        {O::totalLimit, true, WordPictureToast{"error", "word_picture.toast.total_limit"}},
        {O::unreadable, false, WordPictureToast{"error", "word_picture.toast.unreadable"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wordPictureToastFor(c.outcome, c.account), c.toast) << toString(c.outcome).toStdString();
}

}  // namespace
}  // namespace tavirol::test
