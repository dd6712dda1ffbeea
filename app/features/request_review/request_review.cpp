/*
 * Runs the review prompts: opening the sheet, sending a detached review request, opening the store
 * page and showing the fallback dialog. The two store actions return before their work ends, so
 * their failures reach the log and not the caller. The fallback dialog is a coroutine instead, and
 * its end tells the awaiting caller that the dialog has closed.
 */
#include "features/request_review/request_review.h"

#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "platform/store_review.h"
#include "services/firebase/cloud_support.h"

#include <QCoroSignal>

namespace tavirol {

namespace {
DevLogger reviewLog() { return DevLogger(QStringLiteral("app_review_service")); }

QCoro::Task<void> openListing() {
    auto log = reviewLog();
    try {
        log.info(QStringLiteral("Opening store listing"));
        auto open = storeReviewPod().openStoreListing();
        co_await open;
        log.info(QStringLiteral("Store listing opened"));
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Error while opening store listing"), e);
    }
}
}  // namespace

void RequestReviewActions::requestReviewUnchecked() {
    cloud_support::startDetached(reviewServicePod().requestReview(false, {}), reviewLog(),
                                 QStringLiteral("Error while requesting review"));
}

// Dropping the task does not stop it: a QCoro task starts at once and runs on by itself, and
// openListing catches standard exceptions because nobody awaits it.
void RequestReviewActions::openStoreListing() { auto run = openListing(); }

void RequestReviewActions::openModalSheet() {
    appNavigationPod().openSheet(QUrl(QStringLiteral("qrc:/Tavirol/features/request_review/RequestReviewModalSheet.qml")),
                                 {}, ModalRouteNames::name(ModalRouteName::appStoreReviewRequest));
}

QCoro::Task<void> StoreListingDialog::open() {
    auto log = reviewLog();
    log.info(QStringLiteral("trying to open go to listing modal"));
    if (!appNavigationPod.isCreated() || !appNavigationPod().isStarted()) {
        log.error(QStringLiteral("context is null, impossible to open modal"));
        co_return;
    }
    auto& nav = appNavigationPod();
    const int key = nav.openSheet(QUrl(QStringLiteral("qrc:/Tavirol/features/request_review/StoreListingDialog.qml")), {},
                                  QStringLiteral("goToStoreListingDialog"), QStringLiteral("dialog"));
    // sheetClosed carries the key of the sheet that closed, so other sheets must be skipped: with
    // key 7, a close of 8 leads to another wait.
    while (true) {
        auto closed = qCoro(&nav, &AppNavigation::sheetClosed);
        const auto [closedKey, result] = co_await closed;
        Q_UNUSED(result);
        if (closedKey == key) break;
    }
}

}  // namespace tavirol
