/*
 * Opens the preview's sheets and sends a report for one of them. Sending runs as a coroutine that
 * may outlive its view model: it copies its input first, tells the outcome by toast, and touches
 * the model again only if the shared alive flag is still true. The sending flag locks the reason
 * and the details from the moment a report starts.
 */
#include "features/shared_list/report_deck.h"

#include "api/shared_lists/shared_lists_api.h"
#include "core/navigation/app_navigation.h"
#include "features/shared_list/shared_list_preview.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"

namespace tavirol {

void openReportDeckSheet(const QString& code, const QString& previewCode) {
    DynamicModalOptions options;
    options.bottomPadding = 0;
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/shared_list/ReportDeckSheet.qml")),
                      {{QStringLiteral("code"), code}, {QStringLiteral("previewCode"), previewCode}}};
    auto opening = appNavigationPod().openDynamicHeightModal(std::move(screen), ModalRouteName::reportDeck, options);
    Q_UNUSED(opening);
}

QCoro::Task<QVariant> openDeckMoreActionsSheet() {
    DynamicModalOptions options;
    options.bottomPadding = 16;
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/shared_list/DeckMoreActionsSheet.qml")), {}};
    // The task goes back to the caller, who can await the sheet's result; the other two sheets
    // drop theirs.
    return appNavigationPod().openDynamicHeightModal(std::move(screen), ModalRouteName::reportDeck, options);
}

void openDeckSortSheet(QObject* preview) {
    DynamicModalOptions options;
    options.bottomPadding = 40;
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/shared_list/DeckSortSheet.qml")),
                      {{QStringLiteral("preview"), QVariant::fromValue(preview)}}};
    auto opening = appNavigationPod().openDynamicHeightModal(std::move(screen), ModalRouteName::deckWordsSort, options);
    Q_UNUSED(opening);
}

ReportDeckViewModel::ReportDeckViewModel(QObject* parent) : QObject(parent) {}

// A running runSend holds its own reference to this flag, so it can still read it after the model
// is gone.
ReportDeckViewModel::~ReportDeckViewModel() { *alive_ = false; }

QStringList ReportDeckViewModel::reasons() const {
    // The position in this list is what setReason stores and what runSend uses as an index into
    // DeckReportReasons::all(), so both must keep the same order.
    return {QStringLiteral("shared_list.report.offensive"), QStringLiteral("shared_list.report.spam"),
            QStringLiteral("shared_list.report.wrong_words"), QStringLiteral("shared_list.report.something_else")};
}

void ReportDeckViewModel::setReason(int reason) {
    // Since -1 is refused, a reason can be changed but not cleared once chosen.
    if (sending_ || reason < 0 || reason >= static_cast<int>(DeckReportReasons::all().size()) || reason == reason_) return;
    reason_ = reason;
    emit changed();
}

void ReportDeckViewModel::setDetails(const QString& details) {
    if (sending_) return;
    // The limit counts UTF-16 units: 501 become 500, and shorter text stays as it is.
    const QString cut = details.left(kMaxDetails);
    if (cut == details_) return;
    details_ = cut;
    emit changed();
}

void ReportDeckViewModel::send() {
    if (!canSend()) return;
    // Set before the request starts, so a second tap finds canSend false and sends nothing.
    sending_ = true;
    emit changed();
    auto running = runSend();
    Q_UNUSED(running);
}

QCoro::Task<void> ReportDeckViewModel::runSend() {
    // The sheet may close during the await, so everything needed afterwards is copied into the
    // coroutine first.
    std::shared_ptr<bool> alive = alive_;
    const QString code = code_;
    const QString previewCode = previewCode_;
    const QString details = details_;
    const DeckReportReason reason = DeckReportReasons::all()[static_cast<std::size_t>(reason_)];
    enum class Outcome { sent, gone, failed } outcome = Outcome::failed;
    try {
        auto reporting = sharedListsApiPod().report(code, details, reason);
        co_await std::move(reporting);
        outcome = Outcome::sent;
    } catch (const SharedListNotFound&) {
        outcome = Outcome::gone;
    } catch (const std::exception&) {
        outcome = Outcome::failed;
    }
    // The user is told even when the sheet has closed, so this block uses locals and a logger of
    // its own, no members.
    guarded(DevLogger(QStringLiteral("shared-list")), QStringLiteral("Telling the outcome of a report"), [&] {
        auto& i18n = i18nServicePod();
        auto& toasts = toastPresenterPod();
        switch (outcome) {
        case Outcome::sent: toasts.showSuccessToast(i18n.translate(QStringLiteral("shared_list.report.sent"))); break;
        case Outcome::gone:
            toasts.showInfoToast(i18n.translate(QStringLiteral("shared_list.preview.not_found_title")));
            // Without a preview code, the reported code itself names the preview to load again.
            sharedListPreviewProvider.invalidate(previewCode.isEmpty() ? code : previewCode);
            break;
        case Outcome::failed: toasts.showErrorToast(i18n.translate(QStringLiteral("shared_list.report.error"))); break;
        }
    });
    if (!*alive) co_return;
    // A failure unlocks the form for another try. After the other outcomes sending_ stays true
    // while the sheet closes, so the same report cannot go out twice.
    if (outcome == Outcome::failed) {
        sending_ = false;
        emit changed();
    } else {
        emit closeRequested();
    }
}

}  // namespace tavirol
