// The My words page's operations over fake term-store operations: one at a time, the export
// file and its share, the failures and the toasts (skipped once the page is gone).
#include "core/navigation/app_navigation.h"
#include "features/user_preferences/user_words_management_view_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Holds a step until the test opens it.
class StepGate : public QObject {
    Q_OBJECT
public:
    // Open by default, so steps pass straight through; a test that wants to hold one sets this to
    // false before it starts the operation.
    bool open = true;
    // Counts the steps now inside pass(). A test that waits for 1 knows the operation has reached
    // the gate and is held there.
    int waiting = 0;
    QCoro::Task<void> pass() {
        ++waiting;
        // The flag is checked again after each signal, so a step goes on because the gate is open
        // and not merely because it was woken.
        while (!open) {
            auto opened = qCoro(this, &StepGate::opened);
            co_await std::move(opened);
        }
        --waiting;
    }
    // The flag is set before the signal: a step resumed from within the emit checks it at once and
    // would otherwise wait again.
    void release() {
        open = true;
        emit opened();
    }
signals:
    void opened();
};

// Stands in for the term store, with public fields that set the answers. Sharing and the two
// deletions pass the gate, while exporting and resetting languages do not. The order of logging
// matters to the tests: an export is in calls before its share is held, but a held deletion
// appears there after the gate has opened.
class FakeDataManagement final : public DataManagementOperations {
public:
    std::optional<QString> user = QStringLiteral("u1");
    ExportResult exported = ExportResult::makeSuccess(QStringLiteral("a,b\nc,d\ne,f\n"), 3);
    bool shareAnswer = true;
    bool throwOnExport = false;
    bool failDeleteUserTerms = false;
    QString folder;
    StepGate gate;
    QStringList calls;
    struct Shared {
        QString path;
        QString subject;
        QByteArray bytes;
    };
    std::vector<Shared> shared;

    std::optional<QString> signedInUserId() const override { return user; }
    QCoro::Task<ExportResult> exportUserWords(QString userId) override {
        calls << "export " + userId;
        // Thrown inside a coroutine, so the failure reaches the caller when it awaits the task,
        // not at the call itself; the export is already logged by then.
        if (throwOnExport) throw AppError(QStringLiteral("the store is gone"));
        ExportResult r = exported;
        co_return r;
    }
    QCoro::Task<QString> temporaryDirectory() override {
        QString f = folder;
        co_return f;
    }
    QCoro::Task<bool> shareFile(QString path, QString subject) override {
        auto passing = gate.pass();
        co_await std::move(passing);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // The bytes are read while the share runs, so the checks do not depend on the file still
        // being on disk later. The entry is added even when the answer will be a refusal.
        shared.push_back({path, subject, file.readAll()});
        co_return std::as_const(shareAnswer);
    }
    QCoro::Task<void> deleteCurrentPairTerms() override {
        auto passing = gate.pass();
        co_await std::move(passing);
        calls << "delete pair terms";
    }
    QCoro::Task<void> resetLanguages() override {
        calls << "reset languages";
        co_return;
    }
    QCoro::Task<void> deleteUserTerms() override {
        auto passing = gate.pass();
        co_await std::move(passing);
        calls << "delete user terms";
        // Comes after the logging, so a failed deletion still shows in calls.
        if (failDeleteUserTerms) throw AppError(QString(), AppError::kUnknownKey);
    }
};

// Gives the text a toast is expected to carry, taken from the same translation table as the
// interface, with or without arguments.
QString dataManagementText(const QString& key, const QStringList& args = {}) {
    return args.isEmpty() ? i18nServicePod().translate(key) : i18nServicePod().translate(key, args);
}

class UserWordsManagementViewModelTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ops = std::make_shared<FakeDataManagement>();
        ops->folder = path("tmp");
        dataManagementOperationsPod.overrideWith(ops);
        QObject::connect(&toastServicePod(), &ToastService::currentChanged, &toastServicePod(), [this] {
            auto& t = toastServicePod();
            // The signal can come more than once for one toast, for example when it is hidden, so
            // a toast is logged while showing and when its serial is new. Starting lastSerial at
            // -1 makes a first serial of 0 count as new.
            if (t.showing() && t.serial() != lastSerial) toasts << t.kind() + ": " + t.text();
            lastSerial = t.serial();
        });
    }
    // The page model works through this same view model, so a test can start an action on the page
    // and read the state here.
    UserWordsManagementViewModel& vm() { return userWordsManagementViewModelProvider(); }
    std::shared_ptr<FakeDataManagement> ops;
    QStringList toasts;
    int lastSerial = -1;
};

TEST_F(UserWordsManagementViewModelTest, OneOperationAtATime) {
    // Closed before the export starts, so that it stops in the share step with the state still
    // exporting.
    ops->gate.open = false;
    auto first = vm().exportWords();
    ASSERT_TRUE(waitUntil([&] { return ops->gate.waiting == 1; }));
    EXPECT_EQ(vm().state(), DataManagementState::exporting);

    // every other call fails at once and leaves the running export alone
    EXPECT_FALSE(runTask(vm().exportWords()).success);
    EXPECT_FALSE(runTask(vm().resetCurrentDeck()));
    EXPECT_FALSE(runTask(vm().resetUserData()));
    EXPECT_EQ(vm().state(), DataManagementState::exporting);
    // The single entry shows that the three refused calls never reached the operations.
    EXPECT_EQ(ops->calls, QStringList{"export u1"});

    ops->gate.release();
    const ExportResult result = runTask(std::move(first));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(vm().state(), DataManagementState::idle);

    // a reset runs once the export is over; a thrown failure also ends idle
    ops->failDeleteUserTerms = true;
    EXPECT_FALSE(runTask(vm().resetUserData()));
    EXPECT_EQ(vm().state(), DataManagementState::idle);
    // Succeeds with failDeleteUserTerms still set, because this reset deletes the current pair's
    // terms and that step does not look at the flag.
    EXPECT_TRUE(runTask(vm().resetCurrentDeck()));
    EXPECT_EQ(vm().state(), DataManagementState::idle);
}

TEST_F(UserWordsManagementViewModelTest, ExportWritesTheFileWithAByteOrderMarkAndSharesIt) {
    DataManagementSectionModel page;
    page.exportWords();
    // Two toasts mark the end of the run: the progress message at the start and the outcome after
    // the share.
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; })) << toasts.join('\n').toStdString();
    ASSERT_EQ(ops->shared.size(), 1u);
    const auto& file = ops->shared.front();
    EXPECT_EQ(file.path, path("tmp") + "/tavirol_words_export.csv");
    EXPECT_EQ(file.subject, QStringLiteral("Tavirol Words Export"));
    // The first three bytes are the UTF-8 byte order mark, followed by the 12 bytes of the three
    // rows. The two literals stay apart because the "a" after \xBF would be read as another hex
    // digit of the escape.
    EXPECT_EQ(file.bytes, QByteArray("\xEF\xBB\xBF") + QByteArray("a,b\nc,d\ne,f\n"));
    EXPECT_EQ(toasts, (QStringList{"info: " + dataManagementText("userPreferences.dataManagement.export.progress"),
                                   "success: " + i18nServicePod().translatePlural(QStringLiteral("userPreferences.dataManagement.export.success"), 3, {QStringLiteral("3")})}));
}

TEST_F(UserWordsManagementViewModelTest, AFailedExportSharesNothing) {
    struct Case {
        const char* name;
        std::function<void(FakeDataManagement&)> arrange;
        std::size_t shared;
    };
    // The last number is how many shares are expected: the first four cases fail before there is a
    // file to share, while the refused one gets as far as the share, hence 1.
    const std::vector<Case> cases = {
        {"no terms", [](FakeDataManagement& o) { o.exported = ExportResult::makeSuccess(QString(), 0); }, 0},
        {"export failed", [](FakeDataManagement& o) { o.exported = ExportResult::error(); }, 0},
        {"export threw", [](FakeDataManagement& o) { o.throwOnExport = true; }, 0},
        {"nobody signed in", [](FakeDataManagement& o) { o.user.reset(); }, 0},
        {"share refused", [](FakeDataManagement& o) { o.shareAnswer = false; }, 1},
    };
    for (const auto& c : cases) {
        // A new fake for each case drops the switches and records of the one before, and it has to
        // be installed before the page asks for an export. The toast listener from SetUp stays
        // connected, so just its list is cleared.
        ops = std::make_shared<FakeDataManagement>();
        ops->folder = path("tmp");
        dataManagementOperationsPod.overrideWith(ops);
        c.arrange(*ops);
        toasts.clear();
        DataManagementSectionModel page;
        page.exportWords();
        // The progress toast comes first even when nobody is signed in, so a failure also ends
        // with two.
        ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; })) << c.name;
        EXPECT_EQ(toasts.last(), "error: " + dataManagementText("userPreferences.dataManagement.export.error")) << c.name;
        EXPECT_EQ(ops->shared.size(), c.shared) << c.name;
        EXPECT_EQ(vm().state(), DataManagementState::idle) << c.name;
    }
}

// Confirms the reset sheet the page opened.
bool confirmReset() {
    // The sheet opens some time after the tap, so its name is awaited on the stack; the top entry
    // then supplies the key that closeSheet() needs, and true is the confirming answer.
    if (!waitUntil([] { return appNavigationPod().rootStackNames().contains(QStringLiteral("confirmWordsReset")); })) return false;
    const int key = appNavigationPod().rootStack().back().key;
    appNavigationPod().closeSheet(key, true);
    return true;
}

TEST_F(UserWordsManagementViewModelTest, AFailedTermDeletionFailsResetAllWithItsOwnToastOnly) {
    // The confirmation is a sheet on the root stack, so this test needs a navigated app, unlike
    // the export tests.
    appNavigationPod().setTransitionScale(0);
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ops->failDeleteUserTerms = true;
    DataManagementSectionModel page;
    page.resetAll();
    ASSERT_TRUE(confirmReset());
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    // Languages are reset before the terms are deleted, so the failure comes in the second step,
    // with the first already done.
    EXPECT_EQ(ops->calls, (QStringList{"reset languages", "delete user terms"}));
    EXPECT_EQ(toasts, QStringList{"error: " + dataManagementText("userPreferences.dataManagement.resetAll.error")});
}

TEST_F(UserWordsManagementViewModelTest, LeavingThePageDuringAResetSkipsTheToastButTheResetCompletes) {
    appNavigationPod().setTransitionScale(0);
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ops->gate.open = false;
    // Held by a unique_ptr so that the page can be destroyed in the middle of the reset.
    auto page = std::make_unique<DataManagementSectionModel>();
    page->resetCurrent();
    ASSERT_TRUE(confirmReset());
    ASSERT_TRUE(waitUntil([&] { return ops->gate.waiting == 1; }));
    EXPECT_EQ(vm().state(), DataManagementState::resetting);
    // This is the pointer's reset(): it destroys the page model while the deletion is held at the
    // gate, and starts no data reset.
    page.reset();
    ops->gate.release();
    ASSERT_TRUE(waitUntil([&] { return vm().state() == DataManagementState::idle; }));
    // The deletion is logged after the gate, so this entry proves that it finished once the page
    // was gone.
    EXPECT_EQ(ops->calls, QStringList{"delete pair terms"});
    // Gives a toast that is still queued the chance to arrive before the list is checked for being
    // empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('\n').toStdString();
}

}  // namespace
}  // namespace tavirol::test

#include "user_words_management_view_model_test.moc"
