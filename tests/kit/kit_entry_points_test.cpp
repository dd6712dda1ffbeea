// Entry points of the kit that QML calls, with their dependency failing: each call returns,
// logs the failure with its translation key, and shows the key where the user asked for it.
#include "base/errors/app_error.h"
#include "platform/toast_presenter.h"
#include "shared/components/motion.h"
#include "shared/components/term_actions_modal.h"
#include "support/fake_lesson_engine.h"
#include "support/fake_reduced_motion.h"
#include "support/log_text.h"
#include "support/temp_dir_fixture.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Puts failing doubles behind the pods, then calls the methods of TermActionsModel and MotionQml
// and checks that no exception leaves them. The store double throws an AppError with this key, the
// toast double collects the keys it is shown, and the log is searched for the key in square
// brackets. The doubles are set before the model or MotionQml is built.
const QString kStoreKey = QStringLiteral("common.errors.store_unreadable");

// Finding a term fails on request, deleting one fails on every call. So a test can load a term
// first and then fail at the deletion.
struct FailingTermStore final : TermActionsStore {
    bool failFind = false;
    WordRef findTerm(std::int64_t id) const override {
        if (failFind) throw AppError("the deck cannot be read", kStoreKey);
        return test::lessonTerm(id, QStringLiteral("cat"), QStringLiteral("kot"));
    }
    QCoro::Task<void> markAsLearned(WordRef) override { co_return; }
    QCoro::Task<void> markAsRevisionNeeded(WordRef) override { co_return; }
    void deleteTerm(WordRef) override { throw AppError("the term cannot be deleted", kStoreKey); }
};

// Keeps the keys of translated error toasts and drops the other kinds.
struct RecordedToasts final : ToastPresenter {
    QStringList errorKeys;
    void showErrorToast(const QString&) override {}
    void showInfoToast(const QString&) override {}
    void showSuccessToast(const QString&) override {}
    void showTranslatedErrorToast(const QString& key) override { errorKeys << key; }
};

class TermActionsModelTest : public test::TempDirTest {};
class MotionQmlTest : public test::TempDirTest {};

TEST_F(TermActionsModelTest, AFailingStoreIsLoggedAndShownNotThrown) {
    struct Case {
        const char* name;
        bool failFind;
        std::function<void(TermActionsModel&)> call;
        QStringList toasts;
    };
    // A failed load expects no toast, a failed deletion expects one; both expect the log entry.
    const Case cases[] = {
        {"setTermId", true, [](TermActionsModel& m) { m.setTermId(7); }, {}},
        {"confirmDelete", false, [](TermActionsModel& m) { m.confirmDelete(-1); }, {kStoreKey}},
    };
    for (const Case& c : cases) {
        auto store = std::make_shared<FailingTermStore>();
        store->failFind = c.failFind;
        termActionsStorePod.overrideWith(store);
        auto toasts = std::make_shared<RecordedToasts>();
        toastPresenterPod.overrideWith(toasts);
        TermActionsModel model;
        // The deletion needs a loaded term. The other case makes this call itself, against a store
        // that already fails.
        if (!c.failFind) model.setTermId(7);
        ASSERT_NO_THROW(c.call(model)) << c.name;
        EXPECT_EQ(toasts->errorKeys, c.toasts) << c.name;
        EXPECT_TRUE(test::logText().contains(u'[' + kStoreKey + u']')) << c.name;
    }
}

TEST_F(MotionQmlTest, AnUnreadableRequestIsNotReduced) {
    reducedMotionPod.overrideWith(std::make_shared<test::UnreadableReducedMotion>());
    MotionQml motion;
    // Starts as true, so the false checked below can only come from the call.
    bool reduced = true;
    ASSERT_NO_THROW(reduced = motion.reduced());
    EXPECT_FALSE(reduced);
    EXPECT_TRUE(test::logText().contains(u'[' + AppError::kUnknownKey + u']'));
}

}  // namespace
}  // namespace tavirol
